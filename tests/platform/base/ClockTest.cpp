// Sleeps and timed waits of the clock: the system clock on steady time, the manual clock that
// wakes its sleepers and waiters exactly when it is stepped past their time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/Clock.h"

using namespace std::chrono_literals;

TEST(SystemClock, DeadlinesAreExactAndHoursAheadDoNotOverflow)
{
    ClockTime now = ClockNow();
    EXPECT_GE(ClockNow(), now);
    // The longest timed wait there is, 49.7 days, lies ahead of now.
    EXPECT_GT(ClockDeadline(0xFFFFFFFE) - ClockNow(), std::chrono::hours(24 * 49));

    ClockTime deadline = ClockDeadline(15);
    ClockSleepUntil(deadline);
    EXPECT_GE(ClockNow(), deadline);  // never early

    std::mutex m;
    std::condition_variable cond;
    bool flag = false;
    std::unique_lock<std::mutex> lock(m);
    deadline = ClockDeadline(10);
    EXPECT_FALSE(ClockWaitUntil(lock, cond, deadline, [&] { return flag; }));
    EXPECT_GE(ClockNow(), deadline);
    std::thread setter([&] {
        std::lock_guard<std::mutex> l(m);
        flag = true;
        cond.notify_all();
    });
    EXPECT_TRUE(ClockWaitUntil(lock, cond, ClockDeadline(60000), [&] { return flag; }));
    lock.unlock();
    setter.join();
}

TEST(ManualClock, SleepersWakeExactlyAtTheirTimeAsTheClockIsStepped)
{
    // Eight sleepers with different deadlines; the clock moves a millisecond at a time, and after
    // each step exactly those whose time has come are awake.
    ManualClock clock;
    clock.Install();
    constexpr int kSleepers = 8;
    std::atomic<int> awake{0};
    std::vector<std::atomic<std::int64_t>> wokeAt(kSleepers);
    std::vector<std::thread> sleepers;
    for (int k = 0; k < kSleepers; ++k) {
        wokeAt[static_cast<size_t>(k)] = -1;
        sleepers.emplace_back([&, k] {
            ClockSleepUntil(ClockTime(std::chrono::milliseconds(7 * (k + 1))));
            wokeAt[static_cast<size_t>(k)] = std::chrono::duration_cast<std::chrono::milliseconds>(ClockNow()).count();
            ++awake;
        });
    }
    ASSERT_TRUE(clock.WaitForWaiters(kSleepers));
    for (int ms = 1; ms <= 7 * kSleepers; ++ms) {
        clock.Advance(1);
        int due = ms / 7;
        ASSERT_TRUE(clock.WaitForWaiters(static_cast<size_t>(kSleepers - due))) << ms;
        auto until = std::chrono::steady_clock::now() + 10s;
        while (awake < due && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        ASSERT_EQ(due, awake.load()) << "at " << ms << " ms";
    }
    for (std::thread& t : sleepers)
        t.join();
    for (int k = 0; k < kSleepers; ++k)
        EXPECT_EQ(7 * (k + 1), wokeAt[static_cast<size_t>(k)].load());
}

TEST(ManualClock, CountsOnOverThe32BitWrapOfTimeGetTime)
{
    ManualClock clock;
    clock.SetMilliseconds(0xFFFFFF00);
    clock.Install();
    std::atomic<bool> woke{false};
    std::thread sleeper([&] {
        ClockSleepUntil(ClockDeadline(1000));
        woke = true;
    });
    ASSERT_TRUE(clock.WaitForWaiters(1));
    clock.Advance(999);
    ASSERT_TRUE(clock.WaitForWaiters(1));
    EXPECT_FALSE(woke.load());
    EXPECT_EQ(0x2E7u, timeGetTime());  // wrapped
    clock.Advance(1);
    sleeper.join();
    EXPECT_TRUE(woke.load());
    std::int64_t counter = 0;
    QueryPerformanceCounter(&counter);
    EXPECT_EQ((0xFFFFFF00LL + 1000) * 1000, counter);  // the counter does not wrap
}

TEST(ManualClock, AWaitEndsWhenItsConditionIsMetWithoutTheClockMoving)
{
    ManualClock clock;
    clock.Install();
    std::mutex m;
    std::condition_variable cond;
    bool flag = false;
    std::atomic<int> result{-1};
    std::thread waiter([&] {
        std::unique_lock<std::mutex> lock(m);
        result = ClockWaitUntil(lock, cond, ClockDeadline(1000), [&] { return flag; }) ? 1 : 0;
    });
    ASSERT_TRUE(clock.WaitForWaiters(1));
    {
        std::lock_guard<std::mutex> lock(m);
        flag = true;
    }
    cond.notify_all();
    waiter.join();
    EXPECT_EQ(1, result.load());
    EXPECT_EQ(0u, timeGetTime());
    EXPECT_EQ(0u, clock.Waiters());

    // Unmet, it ends when the clock reaches the deadline.
    flag = false;
    std::thread second([&] {
        std::unique_lock<std::mutex> lock(m);
        result = ClockWaitUntil(lock, cond, ClockDeadline(1000), [&] { return flag; }) ? 1 : 0;
    });
    ASSERT_TRUE(clock.WaitForWaiters(1));
    clock.Advance(5000);
    second.join();
    EXPECT_EQ(0, result.load());
}

TEST(ManualClock, MayLeaveWhileOtherThreadsReadTheTime)
{
    // Readers never stop while manual clocks come and go; each clock leaves once a reader has seen
    // its time. A read of a clock that has gone is what the address and thread sanitizers report.
    std::atomic<bool> running{true};
    std::atomic<DWORD> lastSeen{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&] {
            while (running) {
                lastSeen = timeGetTime();
                (void)ClockNow();
            }
        });
    int seen = 0;
    for (int k = 1; k <= 200; ++k) {
        auto clock = std::make_unique<ManualClock>();
        const DWORD time = static_cast<DWORD>(k * 1000 + 7);
        clock->SetMilliseconds(time);
        clock->Install();
        auto until = std::chrono::steady_clock::now() + 10s;
        bool found = false;
        while (!(found = lastSeen == time) && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        seen += found ? 1 : 0;
    }  // each clock goes while the readers go on
    running = false;
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(200, seen);
}

// A wait without end (a message loop's) is a waiter but no bounded one: a test that steps a
// bounded wait over finds exactly that wait.
TEST(ManualClock, BoundedWaitersLeaveOutWaitsWithoutEnd)
{
    ManualClock clock;
    clock.Install();
    std::mutex m;
    std::condition_variable cond;
    bool done = false;
    std::thread endless([&] {
        std::unique_lock<std::mutex> lock(m);
        ClockWaitUntil(lock, cond, ClockTime::max(), [&] { return done; });
    });
    ASSERT_TRUE(clock.WaitForWaiters(1));
    EXPECT_FALSE(clock.WaitForBoundedWaiters(1, 50));
    std::atomic<bool> woke{false};
    std::thread bounded([&] {
        ClockSleepUntil(ClockDeadline(100));
        woke = true;
    });
    ASSERT_TRUE(clock.WaitForBoundedWaiters(1));
    clock.Advance(100);
    bounded.join();
    EXPECT_TRUE(woke.load());
    {
        std::lock_guard<std::mutex> lock(m);
        done = true;
    }
    cond.notify_all();
    endless.join();
}
