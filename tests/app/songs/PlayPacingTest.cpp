// The playback loop's pacing: the spin margin follows how late its sleeps wake, within its bounds,
// and spin passes that lost the processor to another thread several times within a second make the
// loop sleep right up to its events for a while; a single such pass (another thread ran once), or a
// long pass without such a loss (the whole machine paused), does not.
#include <gtest/gtest.h>

#include <vector>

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

// Long passes of the spin, each lostProcessor, ending at the given times (microseconds).
void SpinLongPasses(CPlayPacing* pacing, const std::vector<long long>& endsUs, bool lostProcessor, long long passUs)
{
    for (long long end : endsUs) {
        pacing->Spun(ClockTime(-1), Us(end - passUs), lostProcessor);  // the first pass after a sleep
        pacing->Spun(Us(end - passUs), Us(end), lostProcessor);
    }
}

TEST(PlayPacing, PassesThatLostTheProcessorSeveralTimesWithinASecondMeanSleepingUpToTheEventForAWhile)
{
    CPlayPacing pacing;
    const ClockTime start = Us(5'000'000);
    // Passes close together, and the first pass after a sleep (no previous reading): not loaded.
    pacing.Spun(ClockTime(-1), start, true);
    pacing.Spun(start, start + Us(150), true);
    EXPECT_FALSE(pacing.Loaded(start + Us(150)));
    EXPECT_GT(pacing.SpinAhead(start), ClockTime(0));

    // 850 us between two passes, three times within a second.
    SpinLongPasses(&pacing, {5'010'000, 5'400'000}, true, 850);
    EXPECT_FALSE(pacing.Loaded(Us(5'400'000)));
    SpinLongPasses(&pacing, {5'900'000}, true, 850);
    const ClockTime late = Us(5'900'000);
    EXPECT_TRUE(pacing.Loaded(late));
    EXPECT_EQ(ClockTime(0), pacing.SpinAhead(late));
    EXPECT_TRUE(pacing.Loaded(late + CPlayPacing::kLoadedFor - Us(1)));
    EXPECT_FALSE(pacing.Loaded(late + CPlayPacing::kLoadedFor));
    EXPECT_GT(pacing.SpinAhead(late + CPlayPacing::kLoadedFor), ClockTime(0));
}

TEST(PlayPacing, OnlyLongPassesThatLostTheProcessorToAnotherThreadOftenCountAsLoad)
{
    struct Row {
        const char* what;
        std::vector<long long> endsUs;  // when each long pass ended
        long long passUs;
        bool lostProcessor;
        bool loaded;  // after the last pass
    };
    const Row rows[] = {
        {"three losses within a second", {1'000'000, 1'300'000, 1'990'000}, 850, true, true},
        {"three whole-machine pauses", {1'000'000, 1'300'000, 1'990'000}, 850, false, false},
        {"long pauses of the whole machine", {1'000'000, 1'001'000, 1'002'000, 1'003'000}, 5000, false, false},
        {"short passes with losses", {1'000'000, 1'001'000, 1'002'000, 1'003'000}, 150, true, false},
        {"one loss", {1'000'000}, 5000, true, false},
        {"two losses", {1'000'000, 1'000'900}, 850, true, false},
        {"three losses over more than a second", {1'000'000, 1'600'000, 2'100'000}, 850, true, false},
        {"the last three of four within a second", {1'000'000, 2'500'000, 2'800'000, 3'400'000}, 850, true, true},
    };
    for (const Row& row : rows) {
        CPlayPacing pacing;
        SpinLongPasses(&pacing, row.endsUs, row.lostProcessor, row.passUs);
        const ClockTime last = Us(row.endsUs.back());
        EXPECT_EQ(row.loaded, pacing.Loaded(last)) << row.what;
        EXPECT_EQ(row.loaded, pacing.SpinAhead(last) == ClockTime(0)) << row.what;
    }
}

} // namespace
