#include "platform/thread/UIThread.h"

#include <atomic>

#include "platform/thread/CEvent.h"
#include "platform/thread/CWinThread.h"
#include "platform/thread/ThreadLog.h"
#include "platform/thread/ThreadMessages.h"

namespace {
std::atomic<CWinThread*> g_UIThread{nullptr};
}

void UIThreadAttach(CWinThread* thread)
{
    if (thread)
        thread->AttachToCurrentThread();
    g_UIThread = thread;
}

void UIThreadDetach()
{
    if (CWinThread* thread = g_UIThread.exchange(nullptr))
        thread->DetachFromCurrentThread();
}

CWinThread* GetUIThread()
{
    return g_UIThread.load();
}

DWORD GetUIThreadId()
{
    CWinThread* thread = g_UIThread.load();
    return thread ? thread->m_nThreadID : 0;
}

bool IsUIThread()
{
    CWinThread* thread = g_UIThread.load();
    return thread && CWinThread::Current() == thread;
}

int RunPendingCalls(CMessageQueue* queue)
{
    int count = 0;
    while (CMessageQueue::CallRequest* request = queue->TakeCall()) {
        int result = (*request->function)();
        queue->Finish(request, result);
        ++count;
    }
    return count;
}

int RunPendingUICalls()
{
    CWinThread* thread = CWinThread::Current();
    return thread ? RunPendingCalls(&thread->Queue()) : 0;
}

int UIThreadCall(const std::function<int()>& function, int refused)
{
    CWinThread* ui = g_UIThread.load();
    if (!ui || CWinThread::Current() == ui)
        return function();
    CMessageQueue& queue = ui->Queue();
    CMessageQueue::CallRequest request;
    request.function = &function;
    if (!queue.Submit(&request))
        return refused;
    DWORD bound = GetInfiniteWaitBound();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(bound);
    if (queue.WaitFinished(&request, deadline))
        return request.result;
    if (queue.Cancel(&request)) {
        ThreadLogWrite("The UI thread did not take a call within %u ms", bound);
        return refused;
    }
    // It runs (a box the user has not answered yet): wait for it.
    while (!queue.WaitFinished(&request, std::chrono::steady_clock::now() + std::chrono::hours(24))) {
    }
    return request.result;
}

int PumpUIThread()
{
    CWinThread* ui = g_UIThread.load();
    if (!ui || CWinThread::Current() != ui)
        return 0;
    return ui->PumpMessages();
}

void SetUIWakeCallback(CMessageQueue::WakeFunction wake, void* context)
{
    if (CWinThread* ui = g_UIThread.load())
        ui->Queue().SetWakeCallback(wake, context);
}
