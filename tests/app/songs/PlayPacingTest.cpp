// The playback loop's pacing: the spin margin follows how late its sleeps wake, within its bounds,
// and a spin pass that lost the processor to another thread makes the loop sleep right up to its
// events for a while; a long pass without such a loss (the whole machine paused) does not.
#include <gtest/gtest.h>

#include "app/songs/CPlayPacing.h"

namespace {

constexpr ClockTime Us(long long us)
{
    return ClockTime(us * 1000);
}

TEST(PlayPacing, TheMarginFollowsTheLatenessOfTheSleepsWithinItsBounds)
{
    struct Row {
        long long lateUs;    // every sleep wakes this late
        long long marginUs;  // the margin after many such sleeps
    };
    for (Row row : {Row{0, 30}, Row{8, 30}, Row{40, 60}, Row{100, 135}, Row{380, 485}, Row{2000, 500}}) {
        CPlayPacing pacing;
        const ClockTime now = Us(1'000'000);
        EXPECT_EQ(CPlayPacing::kMaxSpin, pacing.SpinAhead(now));  // before the first sleep
        for (int i = 0; i < 2000; ++i)
            pacing.Woke(now, now + Us(row.lateUs));
        EXPECT_EQ(Us(row.marginUs), pacing.SpinAhead(now)) << row.lateUs;
    }
}

TEST(PlayPacing, OneLateWakeWidensTheMarginAtOnceAndItNarrowsSlowly)
{
    CPlayPacing pacing;
    const ClockTime now = Us(1'000'000);
    for (int i = 0; i < 2000; ++i)
        pacing.Woke(now, now);
    ASSERT_EQ(Us(30), pacing.SpinAhead(now));
    pacing.Woke(now, now + Us(200));
    EXPECT_EQ(Us(260), pacing.SpinAhead(now));
    pacing.Woke(now, now);
    EXPECT_GT(pacing.SpinAhead(now), Us(250));
    for (int i = 0; i < 1000; ++i)
        pacing.Woke(now, now);
    EXPECT_EQ(Us(30), pacing.SpinAhead(now));
}

TEST(PlayPacing, ASpinPassThatLostTheProcessorMeansSleepingUpToTheEventForAWhile)
{
    CPlayPacing pacing;
    const ClockTime start = Us(5'000'000);
    // Passes close together, and the first pass after a sleep (no previous reading): not loaded.
    pacing.Spun(ClockTime(-1), start, true);
    pacing.Spun(start, start + Us(150), true);
    EXPECT_FALSE(pacing.Loaded(start + Us(150)));
    EXPECT_GT(pacing.SpinAhead(start), ClockTime(0));

    const ClockTime late = start + Us(1000);
    pacing.Spun(start + Us(150), late, true);  // 850 us between two passes
    EXPECT_TRUE(pacing.Loaded(late));
    EXPECT_EQ(ClockTime(0), pacing.SpinAhead(late));
    EXPECT_TRUE(pacing.Loaded(late + CPlayPacing::kLoadedFor - Us(1)));
    EXPECT_FALSE(pacing.Loaded(late + CPlayPacing::kLoadedFor));
    EXPECT_GT(pacing.SpinAhead(late + CPlayPacing::kLoadedFor), ClockTime(0));
}

TEST(PlayPacing, OnlyALongPassThatLostTheProcessorToAnotherThreadCountsAsLoad)
{
    struct Row {
        long long passUs;
        bool lostProcessor;
        bool loaded;
    };
    for (Row row : {Row{850, true, true}, Row{850, false, false}, Row{5000, false, false}, Row{150, true, false}}) {
        CPlayPacing pacing;
        const ClockTime start = Us(5'000'000);
        pacing.Spun(ClockTime(-1), start, row.lostProcessor);
        pacing.Spun(start, start + Us(row.passUs), row.lostProcessor);
        EXPECT_EQ(row.loaded, pacing.Loaded(start + Us(row.passUs))) << row.passUs << " " << row.lostProcessor;
        EXPECT_EQ(row.loaded, pacing.SpinAhead(start + Us(row.passUs)) == ClockTime(0)) << row.passUs;
    }
}

} // namespace
