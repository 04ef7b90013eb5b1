/*
 * Keeps an event as a flag under a mutex and offers two ways to wait for it. An ordinary thread
 * blocks on the event's own condition variable in WaitRaw. The UI thread sleeps on its message
 * queue instead, registered as the event's watcher so that SetEvent can wake it there, and between
 * sleeps it runs the calls other threads handed to it. Even an INFINITE wait ends, at a bound
 * shared by the whole process.
 */
#include "platform/thread/CEvent.h"

#include <thread>

#include "platform/base/Log.h"
#include "platform/thread/CMessageQueue.h"
#include "platform/thread/CWinThread.h"
#include "platform/thread/UIThread.h"

namespace {
std::atomic<DWORD> g_InfiniteBound{60000};
}

CEvent::CEvent(bool manualReset, bool initialState) : m_State(initialState), m_Manual(manualReset)
{
}

bool CEvent::SetEvent()
{
    // The watcher is read under the lock: once it is released, a waiter may return and destroy the
    // event, so nothing of it is touched afterwards.
    CMessageQueue* queue;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_State = true;
        if (m_Manual)
            m_Cond.notify_all();
        else
            m_Cond.notify_one();
        queue = m_Watcher.load();
    }
    if (queue)
        queue->Notify();
    return true;
}

bool CEvent::ResetEvent()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_State = false;
    return true;
}

DWORD CEvent::Lock(DWORD timeout)
{
    return WaitForSingleObject(this, timeout);
}

bool CEvent::TryConsume()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_State)
        return false;
    // Test and reset share one lock, so with auto reset a single SetEvent satisfies only one
    // taker.
    if (!m_Manual)
        m_State = false;
    return true;
}

bool CEvent::IsSet()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_State;
}

DWORD CEvent::WaitRaw(ClockTime deadline)
{
    std::unique_lock<std::mutex> lock(m_Lock);
    if (!ClockWaitUntil(lock, m_Cond, deadline, [this] { return m_State; }))
        return WAIT_TIMEOUT;
    if (!m_Manual)
        m_State = false;
    return WAIT_OBJECT_0;
}

DWORD SetInfiniteWaitBound(DWORD milliseconds)
{
    return g_InfiniteBound.exchange(milliseconds);
}

DWORD GetInfiniteWaitBound()
{
    return g_InfiniteBound.load();
}

DWORD WaitForSingleObject(CEvent* event, DWORD timeout)
{
    if (!event)
        return WAIT_FAILED;
    bool unbounded = timeout == INFINITE;
    // The bound is read once, so changing it does not affect a wait already under way.
    DWORD limit = unbounded ? g_InfiniteBound.load() : timeout;
    ClockTime deadline = ClockDeadline(limit);
    DWORD result;
    CMessageQueue* ui = IsUIThread() ? &GetUIThread()->Queue() : nullptr;
    if (!ui) {
        result = event->WaitRaw(deadline);
    } else {
        // The pumping wait: run calls handed to the UI thread until the event is set.
        CMessageQueue* previous = event->Watch(ui);
        // The queue was registered before this first check: an earlier SetEvent is seen by
        // TryConsume, and a later one finds the queue and notifies it.
        for (;;) {
            if (event->TryConsume()) {
                result = WAIT_OBJECT_0;
                break;
            }
            if (RunPendingUICalls() > 0)
                continue;
            if (ClockNow() >= deadline) {
                result = WAIT_TIMEOUT;
                break;
            }
            // Only looks at the flag; the event is consumed at the top of the loop, and if another
            // waiter took it first, this one goes on waiting.
            ui->WaitActivity([event] { return event->IsSet(); }, deadline);
        }
        // A call run above may itself wait for this event; putting the previous watcher back keeps
        // the outer wait registered.
        event->Watch(previous);
    }
    if (result == WAIT_TIMEOUT && unbounded)
        LogWrite(LogCategory::Thread, "A wait without time limit ended after %u ms", limit);
    return result;
}

void Sleep(DWORD milliseconds)
{
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        ClockSleepUntil(ClockDeadline(milliseconds));
}
