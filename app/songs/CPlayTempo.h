// Where the ticks of a play fall in time. A song keeps the tempo of its file: the microseconds per
// quarter of each tempo event (meta 0x51) of its control track, from the first one on (which also
// holds before it). The song's whole beats per minute, the tempo shown and set by the user, scale
// them: at the tempo the file gave the song its notes fall at the file's own times. Without tempo
// events the song's beats per minute alone give the time. Times count from an anchor tick (the
// start of the play), exact for any length of playing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/Clock.h"

class CTrackMIDI;

class CPlayTempo {
public:
    // A time no play reaches.
    static constexpr ClockTime kNever = ClockTime::max() / 4;

    // No tempo: nothing is ever reached.
    CPlayTempo() = default;
    // One tempo throughout: ticks per minute (beats per minute x ticks per quarter).
    explicit CPlayTempo(std::int64_t ticksPerMinute);
    // The track's tempo events at the resolution, scaled by the tempo (beats per minute) against the
    // whole beats per minute of the file's first tempo; without tempo events the tempo alone.
    CPlayTempo(const CTrackMIDI& track, int resolution, int tempo);

    bool IsValid() const { return !m_Segments.empty(); }
    // The times below count from this tick.
    void Anchor(std::int64_t tick);
    std::int64_t GetAnchor() const { return m_Anchor; }
    // The time after the anchor at which the tick is reached (rounded up, at most kNever); 0 for a
    // tick at or before the anchor.
    ClockTime TimeOf(std::int64_t tick) const;
    // The tick reached at a time after the anchor (rounded down); before it (a negative time) back
    // from the anchor at the tempo there.
    std::int64_t TickAt(ClockTime time) const;

    // At nanos nanoseconds per ticks ticks: the ticks in a time (rounded down) and the time of ticks
    // (rounded up, at most kNever); 0 for what is not positive.
    static std::int64_t TicksIn(ClockTime time, std::int64_t nanos, std::int64_t ticks);
    static ClockTime TimeOfTicks(std::int64_t count, std::int64_t nanos, std::int64_t ticks);

private:
    struct SEGMENT {
        std::int64_t Tick;   // where it begins (the first: at any tick before the next)
        std::int64_t Nanos;  // nanoseconds per Ticks ticks
        std::int64_t Ticks;
        ClockTime Time{0};   // of its beginning after the anchor (the segments after the anchor's)
    };
    // The anchor's segment: the last that begins at or before the anchor.
    size_t AnchorSegment() const;
    void Add(std::int64_t tick, std::int64_t nanos, std::int64_t ticks);

    std::vector<SEGMENT> m_Segments;
    std::int64_t m_Anchor = 0;
    size_t m_AnchorSegment = 0;
};

// At one tempo, exact for any length of playing: the ticks reached after a time, and the time at
// which a number of ticks is reached (ticks per minute = tempo x resolution).
std::int64_t PlayTicksAt(ClockTime elapsed, std::int64_t ticksPerMinute);
ClockTime PlayTimeOfTicks(std::int64_t ticks, std::int64_t ticksPerMinute);
