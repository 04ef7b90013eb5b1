/*
 * Converts between ticks and nanoseconds through segments sorted by tick, each holding one tempo
 * as a ratio of nanoseconds to ticks. The constructors build the segments and anchor them at tick
 * 0; Anchor stores the time at which each later segment begins, so that TimeOf and TickAt need one
 * binary search and one division. Times round up and ticks round down, so the tick found at the
 * time of a tick is never an earlier one. Segments changed without a new call of Anchor would
 * leave the stored times stale.
 */
#include "app/songs/CPlayTempo.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <utility>

#include "suite/CTrackMIDI.h"

namespace {

constexpr std::int64_t kNanosecondsPerMinute = 60'000'000'000LL;
constexpr std::int64_t kMicrosecondsPerMinute = 60'000'000;
constexpr std::int64_t kNanosecondsPerMicrosecond = 1000;
constexpr unsigned char kMetaStatus = 0xFF;
constexpr unsigned char kTempoMeta = 0x51;
// A quarter of the range, so that adding an ordinary anchor or segment tick to it cannot overflow.
constexpr std::int64_t kFarTick = LLONG_MAX / 4;

} // namespace

std::int64_t CPlayTempo::TicksIn(ClockTime time, std::int64_t nanos, std::int64_t ticks)
{
    if (time.count() <= 0 || nanos <= 0 || ticks <= 0)
        return 0;
    // The product of two 64-bit values needs the wider type. At 120 beats and 480 ticks per
    // quarter, 500'000'000 x 57'600 / 60'000'000'000 gives 480 ticks.
    const unsigned __int128 count = static_cast<unsigned __int128>(time.count()) * static_cast<unsigned __int128>(ticks) /
                                    static_cast<unsigned __int128>(nanos);
    return count >= static_cast<unsigned __int128>(kFarTick) ? kFarTick : static_cast<std::int64_t>(count);
}

ClockTime CPlayTempo::TimeOfTicks(std::int64_t count, std::int64_t nanos, std::int64_t ticks)
{
    // Checked before the ratio: no ticks take no time even without a valid tempo, while any
    // positive count then never arrives.
    if (count <= 0)
        return ClockTime(0);
    if (nanos <= 0 || ticks <= 0)
        return kNever;
    // Rounded up: at the time given the ticks are reached.
    const unsigned __int128 time =
        (static_cast<unsigned __int128>(count) * static_cast<unsigned __int128>(nanos) + static_cast<unsigned __int128>(ticks) - 1) /
        static_cast<unsigned __int128>(ticks);
    return time >= static_cast<unsigned __int128>(kNever.count()) ? kNever : ClockTime(static_cast<std::int64_t>(time));
}

CPlayTempo::CPlayTempo(std::int64_t ticksPerMinute)
{
    // Beginning at LLONG_MIN, the one segment also covers negative ticks, as a count-in before
    // tick 0 has them. A tempo that is not positive adds no segment, and IsValid stays false.
    if (ticksPerMinute > 0)
        Add(LLONG_MIN, kNanosecondsPerMinute, ticksPerMinute);
    Anchor(0);
}

CPlayTempo::CPlayTempo(const CTrackMIDI& track, int resolution, int tempo)
{
    if (resolution <= 0 || tempo <= 0)
        return;
    // The tempo events in the order of their ticks; at one tick the last one counts.
    std::vector<std::pair<std::int64_t, std::int64_t>> events;  // tick, microseconds per quarter
    std::int64_t shown = 0;  // the whole beats per minute of the first, as the song took it
    for (POSITION pos = track.m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& e = track.m_EventList.GetNext(pos);
        if (e.m_Status != kMetaStatus || e.m_Data2 != kTempoMeta || !e.m_DataExtended || e.m_SizeDataExtended < 3)
            continue;
        const unsigned char* p = e.m_DataExtended;
        // Three bytes, highest first: 07 A1 20 gives 500'000 microseconds per quarter.
        const std::int64_t microseconds = p[0] << 16 | p[1] << 8 | p[2];
        if (microseconds <= 0)
            continue;
        // Taken from the first event in list order, before the sorting, and cut to whole beats:
        // 495'868 microseconds give 120, not 121.
        if (shown == 0)
            shown = kMicrosecondsPerMinute / microseconds;
        events.emplace_back(e.m_Ticks, microseconds);
    }
    if (events.empty() || shown <= 0) {
        *this = CPlayTempo(static_cast<std::int64_t>(tempo) * resolution);
        return;
    }
    // The sort must be stable: events at one tick keep their list order, so the last of them
    // decides.
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // A quarter of q microseconds at the shown tempo takes q x shown / tempo microseconds.
    const std::int64_t ticks = static_cast<std::int64_t>(resolution) * tempo;
    for (size_t i = 0; i < events.size(); ++i) {
        // With 500'000 microseconds (shown 120), tempo 60 and resolution 480, a segment has
        // 60'000'000'000 ns per 28'800 ticks. Its quarter lasts 1 s, twice the file's 0.5 s.
        const std::int64_t nanos = events[i].second * kNanosecondsPerMicrosecond * shown;
        const std::int64_t tick = i == 0 ? LLONG_MIN : events[i].first;
        if (!m_Segments.empty() && m_Segments.back().Tick == tick)
            m_Segments.back().Nanos = nanos;
        else
            Add(tick, nanos, ticks);
    }
    Anchor(0);
}

void CPlayTempo::Add(std::int64_t tick, std::int64_t nanos, std::int64_t ticks)
{
    SEGMENT segment;
    segment.Tick = tick;
    segment.Nanos = nanos;
    segment.Ticks = ticks;
    m_Segments.push_back(segment);
}

size_t CPlayTempo::AnchorSegment() const
{
    const auto after = std::upper_bound(m_Segments.begin(), m_Segments.end(), m_Anchor,
                                        [](std::int64_t t, const SEGMENT& s) { return t < s.Tick; });
    // The first segment begins at LLONG_MIN, so the 0 is chosen only when there are no segments.
    return after == m_Segments.begin() ? 0 : static_cast<size_t>(after - m_Segments.begin()) - 1;
}

void CPlayTempo::Anchor(std::int64_t tick)
{
    m_Anchor = tick;
    m_AnchorSegment = AnchorSegment();
    ClockTime time(0);
    std::int64_t from = tick;
    for (size_t k = m_AnchorSegment + 1; k < m_Segments.size(); ++k) {
        const SEGMENT& before = m_Segments[k - 1];
        // Both terms are at most a quarter of the range, so the sum cannot overflow before it is
        // capped. Segments up to the anchor's own get no time, and the searches below do not read
        // theirs.
        time = std::min(kNever, time + TimeOfTicks(m_Segments[k].Tick - from, before.Nanos, before.Ticks));
        m_Segments[k].Time = time;
        from = m_Segments[k].Tick;
    }
}

ClockTime CPlayTempo::TimeOf(std::int64_t tick) const
{
    if (!IsValid())
        return kNever;
    if (tick <= m_Anchor)
        return ClockTime(0);
    // The last segment that begins at or before the tick.
    const auto after = std::upper_bound(m_Segments.begin() + static_cast<std::ptrdiff_t>(m_AnchorSegment) + 1,
                                        m_Segments.end(), tick,
                                        [](std::int64_t t, const SEGMENT& s) { return t < s.Tick; });
    // The search begins behind the anchor's segment, so k is never below m_AnchorSegment.
    const size_t k = static_cast<size_t>(after - m_Segments.begin()) - 1;
    const SEGMENT& s = m_Segments[k];
    const std::int64_t from = k == m_AnchorSegment ? m_Anchor : s.Tick;
    const ClockTime base = k == m_AnchorSegment ? ClockTime(0) : s.Time;
    return std::min(kNever, base + TimeOfTicks(tick - from, s.Nanos, s.Ticks));
}

std::int64_t CPlayTempo::TickAt(ClockTime time) const
{
    if (!IsValid())
        return m_Anchor;
    const SEGMENT& anchor = m_Segments[m_AnchorSegment];
    // Before the anchor its own tempo holds throughout, even where an earlier segment has another
    // one.
    if (time.count() < 0)
        return m_Anchor - TicksIn(-time, anchor.Nanos, anchor.Ticks);
    // The last segment that has begun at the time.
    const auto after = std::upper_bound(m_Segments.begin() + static_cast<std::ptrdiff_t>(m_AnchorSegment) + 1,
                                        m_Segments.end(), time,
                                        [](ClockTime t, const SEGMENT& s) { return t < s.Time; });
    const size_t k = static_cast<size_t>(after - m_Segments.begin()) - 1;
    const SEGMENT& s = m_Segments[k];
    const std::int64_t from = k == m_AnchorSegment ? m_Anchor : s.Tick;
    const ClockTime base = k == m_AnchorSegment ? ClockTime(0) : s.Time;
    return from + TicksIn(time - base, s.Nanos, s.Ticks);
}

std::int64_t PlayTicksAt(ClockTime elapsed, std::int64_t ticksPerMinute)
{
    return CPlayTempo::TicksIn(elapsed, kNanosecondsPerMinute, ticksPerMinute);
}

ClockTime PlayTimeOfTicks(std::int64_t ticks, std::int64_t ticksPerMinute)
{
    return CPlayTempo::TimeOfTicks(ticks, kNanosecondsPerMinute, ticksPerMinute);
}
