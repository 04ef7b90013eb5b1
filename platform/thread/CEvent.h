// Events for hand-shakes between threads: manual reset (stays set until reset) or auto reset (one
// successful wait resets it).
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/base/Clock.h"
#include "platform/thread/ThreadTypes.h"

class CMessageQueue;

class CEvent {
public:
    explicit CEvent(bool manualReset = false, bool initialState = false);
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    bool SetEvent();
    bool ResetEvent();
    // Waits as WaitForSingleObject does (pumping on the UI thread).
    DWORD Lock(DWORD timeout = INFINITE);
    bool IsManualReset() const { return m_Manual; }

    // A plain wait up to the deadline of the installed clock, without pumping.
    DWORD WaitRaw(ClockTime deadline);
    // Consumes the event when it is set (auto reset); true when it was set.
    bool TryConsume();
    bool IsSet();
    // A queue whose waiter is woken when the event is set (the UI thread's pumping wait).
    CMessageQueue* Watch(CMessageQueue* queue) { return m_Watcher.exchange(queue); }

private:
    std::mutex m_Lock;
    std::condition_variable m_Cond;
    bool m_State;
    const bool m_Manual;
    std::atomic<CMessageQueue*> m_Watcher{nullptr};
};

// Waits for the event. timeout in ms of the installed clock; INFINITE waits up to the bound of waits
// without limit, then writes a log line and returns WAIT_TIMEOUT. On the UI thread the wait keeps running the calls
// that other threads hand to it (UIThreadCall), so it cannot deadlock on a thread that waits for
// such a call. Returns WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED (null event).
DWORD WaitForSingleObject(CEvent* event, DWORD timeout);
inline bool SetEvent(CEvent* event) { return event && event->SetEvent(); }
inline bool ResetEvent(CEvent* event) { return event && event->ResetEvent(); }

// The bound of a wait without time limit (default 60000 ms of the installed clock); returns the
// previous bound.
DWORD SetInfiniteWaitBound(DWORD milliseconds);
DWORD GetInfiniteWaitBound();

// Suspends the calling thread for the given milliseconds of the installed clock (0: yields).
void Sleep(DWORD milliseconds);
