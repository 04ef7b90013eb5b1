// How the playback loop waits for its next event: it sleeps until a margin before the event and
// spins the rest, so that the event goes out on time. The margin follows how late the sleeps wake
// (the largest lateness seen lately, a little more, at most half a millisecond), so that a thread
// that wakes on time hardly spins. When the machine is loaded, seen as passes of the spin that took
// longer than a wake-up would because the thread lost its processor to another thread, several
// within a second, spinning only loses more: for a while the loop sleeps right up to the event and
// does not yield. One such pass (another thread ran once) is no load, nor is a long pass without
// such a loss (the whole machine paused, as a virtual machine's host may hold it).
#pragma once

#include "platform/base/Clock.h"

class CPlayPacing {
public:
    static constexpr ClockTime kMaxSpin{500'000};      // the margin is at most 0.5 ms
    static constexpr ClockTime kMinSpin{30'000};       // and at least 30 us
    static constexpr ClockTime kPreempted{200'000};    // a spin pass this long that lost the processor
    static constexpr int kLossesLoaded = 3;              // so many of them
    static constexpr ClockTime kLossWindow{1'000'000'000};  // within 1 s: the machine is loaded
    static constexpr ClockTime kLoadedFor{2'000'000'000};   // for 2 s after the last of them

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
    ClockTime m_Losses[kLossesLoaded]{};  // when the last passes that lost the processor ended, oldest first
    int m_LossCount{0};
};
