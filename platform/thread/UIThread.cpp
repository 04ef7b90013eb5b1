/*
 * Keeps one shared pointer to the UI thread's object and routes work to it. A blocking call is
 * submitted to that thread's queue as a request and waited for; a posted call goes by thread id
 * and returns at once. The UI thread serves the waiting requests through RunPendingCalls. Until
 * UIThreadAttach has run, UIThreadCall runs its function on the calling thread and UIThreadPost
 * refuses.
 */
#include "platform/thread/UIThread.h"

#include <atomic>

#include "platform/base/Log.h"
#include "platform/thread/CEvent.h"
#include "platform/thread/CWinThread.h"
#include "platform/thread/ThreadMessages.h"
#include "platform/thread/ThreadPayload.h"

namespace {
std::atomic<CWinThread*> g_UIThread{nullptr};
}

void UIThreadAttach(CWinThread* thread)
{
    // Attaching comes before publishing, so a thread that reads the pointer finds the object
    // already attached.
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
        // The request lives on the waiting caller's stack and may vanish once finished, so nothing
        // here may touch it afterwards.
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
    if (queue.WaitFinished(&request, ClockDeadline(bound)))
        return request.result;
    // A successful cancel means the call was not taken and will not run. Otherwise the UI thread
    // still uses the request and the function it points to, so this frame must stay alive.
    if (queue.Cancel(&request)) {
        LogWrite(LogCategory::Thread, "The UI thread did not take a call within %u ms", bound);
        return refused;
    }
    // It runs (a box the user has not answered yet): wait for it.
    while (!queue.WaitFinished(&request, ClockDeadline(24 * 3600 * 1000))) {
    }
    return request.result;
}

bool UIThreadPost(std::function<void()> call)
{
    DWORD ui = GetUIThreadId();
    return ui && PostThreadCall(ui, std::move(call));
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
