// Sleeps, event waits, queue time-outs, the bound of waits without limit and thread timers follow
// the installed clock: a test with a manual clock steps them without waiting.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/thread/Thread.h"

namespace {

class ManualTime : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Clock.SetMilliseconds(5000);
        m_Clock.Install();
    }
    ManualClock m_Clock;
};

} // namespace

TEST_F(ManualTime, ALoopThatSleepsTenMinutesIsSteppedWithoutWaiting)
{
    // A playback loop: one step per second of song time, 600 steps.
    std::atomic<int> steps{0};
    std::vector<DWORD> times;  // the clock at each step, seen by the loop
    std::thread player([&] {
        for (int i = 0; i < 600; ++i) {
            Sleep(1000);
            times.push_back(timeGetTime());
            ++steps;
        }
    });
    for (int i = 0; i < 600; ++i) {
        ASSERT_TRUE(m_Clock.WaitForWaiters(1)) << "step " << i;
        EXPECT_EQ(i, steps.load());  // the loop waits for the clock, not for real time
        m_Clock.Advance(400);
        m_Clock.Advance(600);
    }
    player.join();
    ASSERT_EQ(600u, times.size());
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_EQ(5000u + 1000u * static_cast<DWORD>(i + 1), times[i]);
}

TEST_F(ManualTime, TheStartUpWaitForAReadyEventEndsAtItsTimeOrWhenSet)
{
    CEvent ready(true, false);
    std::atomic<DWORD> result{0};
    std::thread starter([&] { result = WaitForSingleObject(&ready, 7500); });
    ASSERT_TRUE(m_Clock.WaitForWaiters(1));
    m_Clock.Advance(7499);
    ASSERT_TRUE(m_Clock.WaitForWaiters(1));  // one millisecond short: still waiting
    m_Clock.Advance(1);
    starter.join();
    EXPECT_EQ(WAIT_TIMEOUT, result.load());

    std::thread second([&] { result = WaitForSingleObject(&ready, 7500); });
    ASSERT_TRUE(m_Clock.WaitForWaiters(1));
    m_Clock.Advance(3000);
    ready.SetEvent();
    second.join();
    EXPECT_EQ(WAIT_OBJECT_0, result.load());
}

TEST_F(ManualTime, AWaitWithoutLimitEndsAtTheBoundOfTheClockWithALogLine)
{
    LogCapture log;
    CEvent never(true, false);
    std::atomic<DWORD> result{0};
    std::thread waiter([&] { result = WaitForSingleObject(&never, INFINITE); });
    ASSERT_TRUE(m_Clock.WaitForWaiters(1));
    m_Clock.Advance(59999);
    ASSERT_TRUE(m_Clock.WaitForWaiters(1));
    EXPECT_EQ(0u, log.Count());
    m_Clock.Advance(1);
    waiter.join();
    EXPECT_EQ(WAIT_TIMEOUT, result.load());
    EXPECT_EQ((std::vector<std::string>{"A wait without time limit ended after 60000 ms"}),
              log.Texts(LogCategory::Thread));
}

TEST_F(ManualTime, QueueTimeOutsFollowTheClock)
{
    std::atomic<int> got{-1};
    std::thread reader([&] {
        MSG msg;
        CMessageQueue* queue = CurrentThreadQueue();
        got = queue->Get(&msg, 250) ? 1 : 0;
    });
    ASSERT_TRUE(m_Clock.WaitForWaiters(1));
    m_Clock.Advance(250);
    reader.join();
    EXPECT_EQ(0, got.load());
}

namespace {
std::atomic<int> g_Ticks{0};
std::vector<DWORD> g_TickTimes;  // written before g_Ticks counts the tick
void OnTick(void*, UINT, UINT_PTR, DWORD time)
{
    g_TickTimes.push_back(time);
    ++g_Ticks;
}
} // namespace

TEST_F(ManualTime, ThreadTimersFireAsTheClockIsStepped)
{
    g_Ticks = 0;
    g_TickTimes.clear();
    std::atomic<bool> armed{false};
    std::atomic<bool> done{false};
    std::thread owner([&] {
        UINT_PTR id = SetTimer(nullptr, 0, 100, OnTick);
        armed = true;
        MSG msg;
        while (!done) {
            while (PeekMessage(&msg, PM_REMOVE))
                DispatchMessage(&msg);
            std::this_thread::yield();
        }
        KillTimer(nullptr, id);
    });
    while (!armed)
        std::this_thread::yield();
    // The service waits for the first due time, 100 ms ahead.
    ASSERT_TRUE(m_Clock.WaitForWaiters(1));
    EXPECT_EQ(0, g_Ticks.load());
    for (int i = 1; i <= 5; ++i) {
        m_Clock.Advance(100);
        while (g_Ticks < i)
            std::this_thread::yield();
        ASSERT_TRUE(m_Clock.WaitForWaiters(1));
    }
    // A step over many intervals gives one tick, not one per interval missed.
    m_Clock.Advance(100000);
    while (g_Ticks < 6)
        std::this_thread::yield();
    ASSERT_TRUE(m_Clock.WaitForWaiters(1));
    EXPECT_EQ(6, g_Ticks.load());
    done = true;
    owner.join();
    EXPECT_EQ((std::vector<DWORD>{5100, 5200, 5300, 5400, 5500, 105500}), g_TickTimes);
}

TEST(ManualClockEnd, ThreadsStillSleepingOnARemovedClockWakeUp)
{
    std::atomic<bool> woke{false};
    std::thread sleeper;
    {
        ManualClock clock;
        clock.Install();
        sleeper = std::thread([&] {
            Sleep(3600000);
            woke = true;
        });
        ASSERT_TRUE(clock.WaitForWaiters(1));
        EXPECT_FALSE(woke.load());
    }  // the clock goes, with a thread asleep on it
    sleeper.join();
    EXPECT_TRUE(woke.load());
}
