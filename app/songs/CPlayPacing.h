// How the playback loop waits for its next event: it sleeps until a margin before the event and
// spins the rest, so that the event goes out on time. The margin follows how late the sleeps wake
// (the largest lateness seen lately, a little more, at most half a millisecond), so that a thread
// that wakes on time hardly spins. When the machine is loaded, seen as a pass of the spin that took
// longer than a wake-up would because the thread lost its processor to another thread, spinning
// only loses more: for a while the loop sleeps right up to the event and does not yield. A long
// pass without such a loss (the whole machine paused, as a virtual machine's host may hold it) is
// no load that sleeping would avoid.
#pragma once

#include "platform/base/Clock.h"

class CPlayPacing {
public:
    static constexpr ClockTime kMaxSpin{500'000};      // the margin is at most 0.5 ms
    static constexpr ClockTime kMinSpin{30'000};       // and at least 30 us
    static constexpr ClockTime kPreempted{200'000};    // a spin pass this long: the thread lost its processor
    static constexpr ClockTime kLoadedFor{2'000'000'000};  // the loaded state lasts 2 s after that

    // The margin before a due time at which the loop stops sleeping (0 while loaded).
    ClockTime SpinAhead(ClockTime now) const;
    bool Loaded(ClockTime now) const { return now < m_LoadedUntil; }
    // A sleep meant to end at target ended at woke.
    void Woke(ClockTime target, ClockTime woke);
    // Two passes of the spin read the clock at previous and now (previous negative: the first pass);
    // lostProcessor: the thread lost its processor to another thread between them.
    void Spun(ClockTime previous, ClockTime now, bool lostProcessor);

private:
    ClockTime m_Late{kMaxSpin};  // the lateness of the sleeps, decaying
    ClockTime m_LoadedUntil{0};
};
