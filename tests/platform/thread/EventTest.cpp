// Events and waits, the UI thread's queue and its pumping wait, thread timers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Log.h"
#include "platform/thread/Thread.h"
#include "tests/support/AddressSpace.h"

namespace {

using Clock = std::chrono::steady_clock;

class BoundGuard {
public:
    explicit BoundGuard(DWORD ms) : m_Previous(SetInfiniteWaitBound(ms)) {}
    ~BoundGuard() { SetInfiniteWaitBound(m_Previous); }

private:
    DWORD m_Previous;
};

constexpr UINT TM_UI_X = WM_APP + 7;

class CApp : public CWinThread {
public:
    void OnX(WPARAM w, LPARAM) { got.push_back(w); }
    std::vector<WPARAM> got;
    DECLARE_THREAD_MESSAGE_MAP()
};

BEGIN_THREAD_MESSAGE_MAP(CApp, CWinThread)
    ON_THREAD_MESSAGE(TM_UI_X, OnX)
END_THREAD_MESSAGE_MAP()

// Makes an application object the UI thread of the test for its lifetime.
class UIFixture : public ::testing::Test {
protected:
    void SetUp() override { UIThreadAttach(&app); }
    void TearDown() override { UIThreadDetach(); }
    CApp app;
};

} // namespace

TEST(Event, ManualResetStaysSetAutoResetReleasesOneWait)
{
    struct Case {
        bool manual;
        DWORD secondWait;
    } cases[] = {{true, WAIT_OBJECT_0}, {false, WAIT_TIMEOUT}};
    for (const Case& c : cases) {
        CEvent e(c.manual, false);
        EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(&e, 0));
        e.SetEvent();
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(&e, 0));
        EXPECT_EQ(c.secondWait, WaitForSingleObject(&e, 0));
        e.ResetEvent();
        EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(&e, 0));
    }
    CEvent initiallySet(true, true);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(&initiallySet, 0));
    EXPECT_EQ(WAIT_FAILED, WaitForSingleObject(nullptr, 0));
}

TEST(Event, TimedWaitEndsAtItsTimeOrWhenSetByAnotherThread)
{
    CEvent e(false, false);
    auto start = Clock::now();
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(&e, 40));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(40));

    std::thread setter([&] {
        Sleep(20);
        SetEvent(&e);
    });
    start = Clock::now();
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(&e, 5000));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(4000));
    setter.join();
}

TEST(Event, AWaitWithoutLimitEndsAtTheBoundWithALogLine)
{
    LogCapture log;
    BoundGuard bound(50);
    CEvent e(true, false);
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(&e, INFINITE));
    auto lines = log.Texts(LogCategory::Thread);
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("A wait without time limit ended after 50 ms", lines[0]);
}

TEST(Event, AWaiterMayDestroyTheEventAsSoonAsItIsSet)
{
    // The setter touches nothing of the event once a waiter can return from its wait.
    for (int round = 0; round < 2000; ++round) {
        auto* event = new CEvent(true, false);
        std::thread setter([event] { event->SetEvent(); });
        WaitForSingleObject(event, 10000);
        delete event;
        setter.join();
    }
}

TEST_F(UIFixture, PostsToTheUIThreadWaitUntilPumpedAndWakeTheEventLoopOnce)
{
    static std::atomic<int> wakes{0};
    wakes = 0;
    SetUIWakeCallback([](void*) { ++wakes; }, nullptr);
    EXPECT_TRUE(IsUIThread());
    EXPECT_EQ(app.m_nThreadID, GetUIThreadId());
    EXPECT_EQ(app.m_nThreadID, GetCurrentThreadId());
    std::thread poster([&] {
        EXPECT_FALSE(IsUIThread());
        for (int i = 0; i < 3; ++i)
            PostThreadMessage(GetUIThreadId(), TM_UI_X, static_cast<WPARAM>(i), 0);
    });
    poster.join();
    EXPECT_TRUE(app.got.empty());
    EXPECT_EQ(1, wakes.load());
    EXPECT_EQ(3, PumpUIThread());
    EXPECT_EQ((std::vector<WPARAM>{0, 1, 2}), app.got);
    PostThreadMessage(GetUIThreadId(), TM_UI_X, 9, 0);
    EXPECT_EQ(2, wakes.load());
    SetUIWakeCallback(nullptr, nullptr);
    EXPECT_EQ(1, PumpUIThread());
}

TEST_F(UIFixture, UIWaitRunsCallsOfTheThreadItWaitsFor)
{
    // The worker asks the UI thread for a box, then sets the event the UI thread waits on. The
    // UI thread's wait must run the box, or both would wait for ever.
    CEvent done(true, false);
    std::atomic<DWORD> boxThread{0};
    std::atomic<int> answer{0};
    std::thread worker([&] {
        answer = UIThreadCall([&] {
            boxThread = GetCurrentThreadId();
            return 6;
        });
        done.SetEvent();
    });
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(&done, 5000));
    worker.join();
    EXPECT_EQ(6, answer.load());
    EXPECT_EQ(app.m_nThreadID, boxThread.load());
}

TEST_F(UIFixture, ACallTheUIThreadNeverTakesIsRefusedAtTheBound)
{
    LogCapture log;
    BoundGuard bound(50);
    std::atomic<int> answer{0};
    std::atomic<bool> ran{false};
    std::thread worker([&] {
        answer = UIThreadCall(
            [&] {
                ran = true;
                return 1;
            },
            -5);
    });
    worker.join();  // the UI thread does not pump meanwhile
    EXPECT_EQ(-5, answer.load());
    EXPECT_EQ(0, PumpUIThread());
    EXPECT_FALSE(ran.load());
    EXPECT_EQ(1u, log.CountContaining("did not take a call within 50 ms"));
}

TEST(UIThread, WithoutAUIThreadACallRunsAtOnce)
{
    EXPECT_EQ(nullptr, GetUIThread());
    EXPECT_EQ(4, UIThreadCall([] { return 4; }));
}

namespace {
std::atomic<int> g_Ticks{0};
std::atomic<UINT_PTR> g_LastTimer{0};
void OnTick(void* window, UINT message, UINT_PTR id, DWORD)
{
    EXPECT_EQ(nullptr, window);
    EXPECT_EQ(WM_TIMER, message);
    g_LastTimer = id;
    ++g_Ticks;
}
} // namespace

TEST(Timer, ATimerWithoutWindowRunsItsProcedureOnTheThreadsLoop)
{
    constexpr UINT kPeriod = 50;
    g_Ticks = 0;
    std::thread owner([] {
        // A period long beside the drain below, so that no tick falls due while it runs, even on a
        // busy machine.
        UINT_PTR id = SetTimer(nullptr, 0, kPeriod, OnTick);
        ASSERT_NE(0u, id);
        // Nothing is pumped for ten periods: only one WM_TIMER waits.
        Sleep(10 * kPeriod);
        MSG msg;
        int queued = 0;
        while (PeekMessage(&msg, PM_REMOVE)) {
            ++queued;
            DispatchMessage(&msg);
        }
        EXPECT_EQ(1, queued);
        EXPECT_EQ(1, g_Ticks.load());
        EXPECT_EQ(id, g_LastTimer.load());
        while (g_Ticks < 4 && GetMessage(&msg) > 0)
            DispatchMessage(&msg);
        EXPECT_TRUE(KillTimer(nullptr, id));
        EXPECT_FALSE(KillTimer(nullptr, id));
        int ticks = g_Ticks;
        Sleep(30);
        while (PeekMessage(&msg, PM_REMOVE))
            DispatchMessage(&msg);
        EXPECT_EQ(ticks, g_Ticks.load());
    });
    owner.join();
}

// Short of memory, the timer thread cannot start: the timer is not set (0) and the program goes on;
// the next timer, with memory again, starts the thread and fires.
TEST(Timer, ATimerWhoseThreadCannotStartIsNotSet)
{
    if (!AddressSpaceCanBeLimited())
        GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            g_Ticks = 0;
            // Room for small allocations, none for a thread's stack.
            if (!LimitAddressSpace(AddressSpaceInUse() + 1024 * 1024))
                std::_Exit(2);
            UINT_PTR refused = SetTimer(nullptr, 0, 5, OnTick);
            LimitAddressSpace(RLIM_INFINITY);
            if (refused != 0)
                std::_Exit(3);
            UINT_PTR id = SetTimer(nullptr, 0, 5, OnTick);
            MSG msg;
            while (id != 0 && g_Ticks == 0 && GetMessage(&msg) > 0)
                DispatchMessage(&msg);
            std::_Exit(id != 0 && KillTimer(nullptr, id) ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}
