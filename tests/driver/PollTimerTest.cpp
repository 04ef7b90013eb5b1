// The poll timer and the worker thread: stop means stopped, also while the DPC runs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <random>
#include <thread>

#include "driver/CDeviceContext.h"
#include "platform/base/Clock.h"
#include "platform/kernel/KernelAudit.h"
#include "platform/kernel/Pool.h"

using namespace tqmx;

namespace {

CDeviceContext* NewContext()
{
    void* memory = ExAllocatePool(NonPagedPool, sizeof(CDeviceContext));
    auto* context = new (memory) CDeviceContext;
    context->Usb.DeviceState = DeviceRunning;
    return context;
}

void DeleteContext(CDeviceContext* context)
{
    context->~CDeviceContext();
    ExFreePool(context);
}

} // namespace

// On the system clock the DPC runs every 800 microseconds; stops fall at any point of it. Once a
// stop returns, the timer is not set and its context may go (the sanitizers watch the rest).
TEST(PollTimer, AStopWhileTheDpcRunsLeavesNoDpcAndNoTimer)
{
    std::mt19937 random(7);
    for (int i = 0; i < 150; ++i) {
        CDeviceContext* context = NewContext();
        {
            CSpinLockGuard guard(&context->Usb.Out().Lock);
            context->Usb.Out().Error = 1;  // the DPC has something to count
        }
        PollTimerArm(&context->PollTimer);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
        PollTimerStop(&context->PollTimer);
        EXPECT_EQ(KmTimersSet(), 0u);
        EXPECT_EQ(context->PollTimer.Armed.load(), 0u);
        DeleteContext(context);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    EXPECT_EQ(KmTimersSet(), 0u);
}

// The timer has expired and its DPC waits in the queue when the stop comes: the stop returns only
// after that DPC has run, so nothing of the timer touches its context afterwards.
TEST(PollTimer, AStopWaitsForADpcThatIsAlreadyQueued)
{
    ManualClock clock;
    clock.Install();
    CDeviceContext* context = NewContext();
    CBulkOut& out = context->Usb.Out();
    {
        CSpinLockGuard guard(&out.Lock);
        out.Error = 1;
    }
    PollTimerArm(&context->PollTimer);
    KmHoldDpcs(true);
    clock.Advance(1);
    ASSERT_TRUE([] {
        for (int i = 0; i < 5000 && !KmQueuedDpcs(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return KmQueuedDpcs();
    }());
    std::atomic<bool> stopped{false};
    ULONG countAtStop = 0;
    std::thread stopper([&] {
        PollTimerStop(&context->PollTimer);
        CSpinLockGuard guard(&out.Lock);
        countAtStop = out.ErrorCount;
        stopped = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(stopped.load());
    KmHoldDpcs(false);
    stopper.join();
    ASSERT_TRUE(KmSettleTimers());
    CSpinLockGuard guard(&out.Lock);
    EXPECT_EQ(out.ErrorCount, 1u);
    EXPECT_EQ(countAtStop, out.ErrorCount);
    guard.Release();
    EXPECT_EQ(KmTimersSet(), 0u);
    DeleteContext(context);
}

TEST(PollTimer, ArmingTwiceSetsOneTimerAndStoppingTwiceDoesNothing)
{
    ManualClock clock;  // the timer never expires while it is counted
    clock.Install();
    CDeviceContext* context = NewContext();
    PollTimerArm(&context->PollTimer);
    EXPECT_TRUE(PollTimerArm(&context->PollTimer));
    EXPECT_EQ(KmTimersSet(), 1u);
    PollTimerStop(&context->PollTimer);
    PollTimerStop(&context->PollTimer);
    EXPECT_EQ(KmTimersSet(), 0u);
    DeleteContext(context);
}

TEST(WorkerThread, StartClearsATerminateLeftFromBeforeAndStopJoins)
{
    CDeviceContext* context = NewContext();
    CWorkerThread& worker = context->Usb.Ports().Worker;
    EXPECT_FALSE(worker.Stop());
    // A stop of streams that never started leaves Terminate set.
    KeSetEvent(&worker.Terminate, 0, FALSE);
    ASSERT_TRUE(worker.Start());
    EXPECT_FALSE(worker.Start());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(KmThreadsRunning(), 1u);  // it did not end at its first wait
    KeSetEvent(&worker.Terminate, 0, FALSE);
    EXPECT_TRUE(worker.Stop());
    EXPECT_EQ(KmThreadsRunning(), 0u);
    EXPECT_EQ(worker.Started.load(), 0u);
    // Started again after a stop.
    ASSERT_TRUE(worker.Start());
    KeSetEvent(&worker.Terminate, 0, FALSE);
    EXPECT_TRUE(worker.Stop());
    DeleteContext(context);
    EXPECT_EQ(KmHandlesOpen(), 0u);
}
