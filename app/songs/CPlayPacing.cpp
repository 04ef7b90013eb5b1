/*
 * Remembers how late recent sleeps woke and when spin passes last lost the processor, and derives
 * from both the playback loop's margin.
 */
#include "app/songs/CPlayPacing.h"

#include <algorithm>

ClockTime CPlayPacing::SpinAhead(ClockTime now) const
{
    if (Loaded(now))
        return ClockTime(0);
    // A lateness of 40'000 ns gives 40'000 + 10'000 + 10'000 = 60'000 ns; one of 500'000 gives
    // 635'000, cut to 500'000.
    return std::clamp(m_Late + m_Late / 4 + ClockTime(10'000), kMinSpin, kMaxSpin);
}

void CPlayPacing::Woke(ClockTime target, ClockTime woke)
{
    const ClockTime late = std::max(ClockTime(0), woke - target);
    // The largest recent lateness: a new one counts at once, old ones fade by 1/64 a sleep.
    m_Late = std::max(late, m_Late - m_Late / 64);
}

void CPlayPacing::Spun(ClockTime previous, ClockTime now, bool lostProcessor)
{
    if (!lostProcessor || previous.count() < 0 || now - previous <= kPreempted)
        return;
    // When full, the oldest time drops out, so m_Losses[0] is the third last loss.
    if (m_LossCount == kLossesLoaded)
        std::move(m_Losses + 1, m_Losses + kLossesLoaded, m_Losses);
    else
        ++m_LossCount;
    m_Losses[m_LossCount - 1] = now;
    if (m_LossCount == kLossesLoaded && now - m_Losses[0] <= kLossWindow)
        m_LoadedUntil = now + kLoadedFor;
}
