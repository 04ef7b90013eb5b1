// The worker thread, the pattern of VEXA's threads: start with a bounded wait for ready, work by
// messages (plain and owned), bounded stop; a derived worker adds to the message map.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/thread/Thread.h"

namespace {

// The answers that arrive at the calling thread's queue.
bool Answer(MSG* msg, ThreadPayload* payload = nullptr)
{
    return CurrentThreadQueue()->Get(msg, 5000, payload);
}

// A worker that holds each handler at a gate until the test opens it, and counts its ends.
class CGatedWorker : public CWorkerThread {
public:
    explicit CGatedWorker(std::shared_ptr<CEvent> gate) : m_Gate(std::move(gate)) {}
    void OnGatedInit(WPARAM wParam, LPARAM lParam)
    {
        WaitForSingleObject(m_Gate.get(), 10000);
        OnInit(wParam, lParam);
    }
    void OnGatedEcho(WPARAM wParam, LPARAM lParam)
    {
        WaitForSingleObject(m_Gate.get(), 10000);
        OnEcho(wParam, lParam);
    }

private:
    std::shared_ptr<CEvent> m_Gate;
    DECLARE_THREAD_MESSAGE_MAP()
};

BEGIN_THREAD_MESSAGE_MAP(CGatedWorker, CWorkerThread)
    ON_THREAD_MESSAGE(TM_WORKER_INIT, OnGatedInit)
    ON_THREAD_MESSAGE(TM_WORKER_ECHO, OnGatedEcho)
END_THREAD_MESSAGE_MAP()

class CFailingWorker : public CWorkerThread {
protected:
    bool InitInstance() override { return false; }
};

} // namespace

TEST(WorkerThread, StartsReadyAnswersAndStops)
{
    CurrentThreadQueue();
    CWorkerThread* worker = CWorkerThread::Start(GetCurrentThreadId(), THREAD_PRIORITY_BELOW_NORMAL);
    ASSERT_NE(nullptr, worker);
    EXPECT_TRUE(worker->IsReady());
    EXPECT_EQ(THREAD_PRIORITY_BELOW_NORMAL, worker->GetThreadPriority());
    DWORD id = worker->m_nThreadID;

    for (WPARAM i = 0; i < 100; ++i)
        ASSERT_TRUE(worker->PostThreadMessage(TM_WORKER_ECHO, i, 0));
    MSG msg;
    for (WPARAM i = 0; i < 100; ++i) {
        ASSERT_TRUE(Answer(&msg));
        EXPECT_EQ(TM_WORKER_ECHOED, msg.message);
        EXPECT_EQ(i, msg.wParam);
        EXPECT_EQ(static_cast<LPARAM>(id), msg.lParam);
    }

    // A text goes there and back as one owned object, never copied.
    auto text = std::make_unique<CString>("Style \"Bossa 1\"");
    const CString* sent = text.get();
    ASSERT_TRUE(worker->PostThreadPayload(TM_WORKER_TEXT, 7, std::move(text)));
    ThreadPayload payload;
    ASSERT_TRUE(Answer(&msg, &payload));
    EXPECT_EQ(TM_WORKER_TEXTED, msg.message);
    EXPECT_EQ(7u, msg.wParam);
    std::unique_ptr<CString> back = payload.Release<CString>();
    ASSERT_TRUE(back);
    EXPECT_EQ(sent, back.get());
    EXPECT_EQ("Style \"Bossa 1\"", std::string(*back));

    EXPECT_TRUE(CWorkerThread::Stop(worker));
    EXPECT_EQ(nullptr, worker);
    EXPECT_FALSE(ThreadExists(id));
    EXPECT_FALSE(PostThreadText(id, TM_WORKER_TEXT, 0, "after the end"));  // freed, not lost
    EXPECT_TRUE(CWorkerThread::Stop(worker));  // null: nothing to do
}

TEST(WorkerThread, AWorkerThatCannotStartIsReportedAtOnce)
{
    // The thread ends in InitInstance: the owner must not wait out the ready bound. The clock does
    // not move, so only the end of the thread can release the owner.
    ManualClock clock;
    clock.Install();
    LogCapture log;
    auto started = std::async(std::launch::async, [] { return CWorkerThread::Start<CFailingWorker>(0); });
    bool returned = started.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!returned)
        clock.Advance(CWorkerThread::kReadyBound);
    EXPECT_TRUE(returned);
    EXPECT_EQ(nullptr, started.get());
    EXPECT_EQ(1u, log.CountContaining("did not report ready within 7500 ms"));
}

TEST(WorkerThread, ALateWorkerIsToldToEndAndAStuckOneIsReported)
{
    ManualClock clock;
    clock.Install();
    LogCapture log;
    auto gate = std::make_shared<CEvent>(true, false);

    // Ready too late: Start gives up at the bound, and the worker ends once it gets going.
    auto started = std::async(std::launch::async, [gate] {
        return CWorkerThread::Start<CGatedWorker>(0, THREAD_PRIORITY_NORMAL, CWorkerThread::kReadyBound, gate);
    });
    ASSERT_TRUE(clock.WaitForWaiters(2));  // the owner, and the gate inside the worker
    clock.Advance(CWorkerThread::kReadyBound);
    ASSERT_TRUE(clock.WaitForWaiters(2));  // the owner now waits for the end
    gate->SetEvent();
    EXPECT_EQ(nullptr, started.get());
    EXPECT_EQ(1u, log.CountContaining("did not report ready within 7500 ms"));

    // Busy in a handler: Stop gives up at its bound with a log line; the worker ends later.
    CurrentThreadQueue();
    auto* worker = CWorkerThread::Start<CGatedWorker>(GetCurrentThreadId(), THREAD_PRIORITY_NORMAL,
                                                      CWorkerThread::kReadyBound, gate);
    ASSERT_NE(nullptr, worker);
    gate->ResetEvent();
    worker->PostThreadMessage(TM_WORKER_ECHO, 1, 0);
    DWORD id = worker->m_nThreadID;
    std::shared_ptr<CEvent> ended = worker->m_hThread;
    auto stopped = std::async(std::launch::async, [&worker] { return CWorkerThread::Stop(worker); });
    ASSERT_TRUE(clock.WaitForWaiters(2));  // Stop's wait, and the gate
    clock.Advance(CWorkerThread::kStopBound);
    EXPECT_FALSE(stopped.get());
    EXPECT_EQ(1u, log.CountContaining("did not end within 5000 ms"));
    EXPECT_TRUE(ThreadExists(id));
    gate->SetEvent();
    EXPECT_EQ(WAIT_OBJECT_0, ended->WaitRaw(ClockNow() + std::chrono::hours(1)));
    EXPECT_FALSE(ThreadExists(id));
    MSG msg;
    ASSERT_TRUE(CurrentThreadQueue()->Get(&msg, 0));  // the echo it was busy with
    EXPECT_EQ(TM_WORKER_ECHOED, msg.message);
}
