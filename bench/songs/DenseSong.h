// The dense song of the playback benchmarks: 16 channels, on each a note event every 8 ms (a
// note-on, then its note-off 8 ms later: 2,000 events a second in all) for 10 seconds, at one tick
// a millisecond; and the lateness of its note events at the far end.
#pragma once

#include <cstdint>
#include <vector>

#include "app/songs/CPlayThread.h"
#include "bench/midi/Arrivals.h"
#include "suite/CEventMIDI.h"

constexpr int kDenseChannels = 16;
constexpr int kDenseEventsPerTrack = 1250;
constexpr int kDenseTempo = 125;
constexpr int kDenseResolution = 480;  // with the tempo: 1 tick a millisecond
constexpr size_t kDenseEvents = static_cast<size_t>(kDenseChannels) * kDenseEventsPerTrack;
constexpr size_t kDenseNoteOns = kDenseEvents / 2;

inline int DenseSongTick(int channel, int k)
{
    return 8 * k + channel % 8;
}

// Event k of a channel: a note-on for even k, its note-off for odd k.
inline CEventMIDI DenseSongEvent(int channel, int k)
{
    CEventMIDI e;
    e.m_Ticks = DenseSongTick(channel, k);
    e.m_Status = static_cast<unsigned char>((k % 2 ? 0x80 : 0x90) | channel);
    e.m_Data1 = static_cast<unsigned char>(36 + (k / 2) % 48);
    e.m_Data2 = static_cast<unsigned char>(k % 2 ? 0 : 90);
    return e;
}

// The lateness in microseconds of the note events that arrived (only the note-ons with
// noteOnsOnly), each matched to the one due by its channel and its place among that channel's
// arrivals: its arrival after the loop's start zero (nanoseconds of the steady clock) plus the time
// of its tick. Arrivals that are not the note due there are counted in *mismatched.
inline std::vector<double> DenseSongLateness(const CMessageArrivals& arrivals, std::int64_t zero, bool noteOnsOnly,
                                             size_t* mismatched)
{
    const std::int64_t ticksPerMinute = static_cast<std::int64_t>(kDenseTempo) * kDenseResolution;
    std::vector<double> lateness;
    lateness.reserve(noteOnsOnly ? kDenseNoteOns : kDenseEvents);
    int seen[kDenseChannels] = {};
    size_t wrong = 0;
    for (size_t n = 0; n < arrivals.Noted(); ++n) {
        const CMessageArrivals::Arrival& a = arrivals.At(n);
        const int kind = a.bytes[0] & 0xF0;
        if (a.length != 3 || (kind != 0x80 && kind != 0x90))
            continue;
        const bool on = kind == 0x90 && a.bytes[2] != 0;
        if (noteOnsOnly && !on)
            continue;
        const int channel = a.bytes[0] & 0x0F;
        const int k = noteOnsOnly ? 2 * seen[channel] : seen[channel];
        ++seen[channel];
        if (k >= kDenseEventsPerTrack)
            continue;
        const CEventMIDI due = DenseSongEvent(channel, k);
        if (a.bytes[1] != due.m_Data1 || on != (k % 2 == 0))
            ++wrong;
        const std::int64_t at = zero + PlayTimeOfTicks(due.m_Ticks, ticksPerMinute).count();
        lateness.push_back(static_cast<double>(a.time - at) / 1000.0);
    }
    if (mismatched)
        *mismatched = wrong;
    return lateness;
}
