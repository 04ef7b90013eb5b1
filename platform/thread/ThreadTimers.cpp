#include "platform/thread/ThreadTimers.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/thread/CWinThread.h"
#include "platform/thread/ThreadMessages.h"
#include "platform/thread/ThreadState.h"

namespace {

struct Timer {
    UINT_PTR id;
    DWORD owner;
    ClockTime interval;
    ClockTime due;  // on the installed clock
    TIMERPROC procedure;
    bool pending;  // a WM_TIMER is queued
};

// One service thread posts the WM_TIMER messages of all timers. It keeps time with the installed
// clock, so a test's manual clock steps the timers.
class TimerService {
public:
    ~TimerService()
    {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Stop = true;
            m_Changed = true;
            m_Cond.notify_all();
        }
        if (m_Thread.joinable())
            m_Thread.join();
    }

    UINT_PTR Set(DWORD owner, UINT_PTR id, UINT elapse, TIMERPROC procedure)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Without a service thread no timer fires: the timer is not set, and the next one tries again.
        if (!m_Thread.joinable() && !StartThread())
            return 0;
        ClockTime interval = std::chrono::milliseconds(elapse ? elapse : 1);
        m_Changed = true;
        m_Cond.notify_all();
        for (Timer& t : m_Timers) {
            if (t.id == id && t.owner == owner) {
                t.interval = interval;
                t.due = ClockNow() + interval;
                t.procedure = procedure;
                return id;
            }
        }
        UINT_PTR newId = ++m_LastId;
        m_Timers.push_back(Timer{newId, owner, interval, ClockNow() + interval, procedure, false});
        return newId;
    }

    bool Kill(DWORD owner, UINT_PTR id)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (size_t i = 0; i < m_Timers.size(); ++i) {
            if (m_Timers[i].id == id && m_Timers[i].owner == owner) {
                m_Timers.erase(m_Timers.begin() + static_cast<std::ptrdiff_t>(i));
                m_Changed = true;
                m_Cond.notify_all();
                return true;
            }
        }
        return false;
    }

    void OwnerEnded(DWORD owner)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (std::erase_if(m_Timers, [owner](const Timer& t) { return t.owner == owner; }) > 0) {
            m_Changed = true;
            m_Cond.notify_all();
        }
    }

    // On the owner: the WM_TIMER arrived. The procedure of a live timer, or null.
    TIMERPROC Arrived(DWORD owner, UINT_PTR id)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (Timer& t : m_Timers) {
            if (t.id == id && t.owner == owner) {
                t.pending = false;
                return t.procedure;
            }
        }
        return nullptr;
    }

private:
    bool StartThread()
    {
        try {
            m_Thread = std::thread([this] { Loop(); });
            return true;
        } catch (const std::system_error& error) {
            LogWrite(LogCategory::Thread, "The timer thread cannot start (%s): no timer is set", error.what());
        } catch (const std::bad_alloc&) {
            LogWrite(LogCategory::Thread, "The timer thread cannot start (no memory): no timer is set");
        }
        CountRefusedThreadStart();
        return false;
    }

    void Loop()
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        while (!m_Stop) {
            m_Changed = false;
            ClockTime now = ClockNow();
            ClockTime next = now + std::chrono::hours(1);
            for (size_t i = 0; i < m_Timers.size();) {
                Timer& t = m_Timers[i];
                if (t.due <= now) {
                    // The next due time after now; ticks missed meanwhile are not made up.
                    t.due += ((now - t.due) / t.interval + 1) * t.interval;
                    if (!t.pending) {
                        t.pending = true;
                        if (!PostThreadMessage(t.owner, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.procedure))) {
                            m_Timers.erase(m_Timers.begin() + static_cast<std::ptrdiff_t>(i));
                            continue;
                        }
                    }
                }
                if (t.due < next)
                    next = t.due;
                ++i;
            }
            // Without timers the service waits for one to be set, not on the clock.
            if (m_Timers.empty())
                m_Cond.wait(lock, [this] { return m_Changed; });
            else
                ClockWaitUntil(lock, m_Cond, next, [this] { return m_Changed; });
        }
    }

    std::mutex m_Lock;
    std::condition_variable m_Cond;
    std::vector<Timer> m_Timers;
    UINT_PTR m_LastId = 0;
    bool m_Stop = false;
    bool m_Changed = false;  // a timer was set, or the service stops
    std::thread m_Thread;
};

TimerService& Service()
{
    static TimerService service;
    return service;
}

} // namespace

namespace vexa_thread {

void TimersOfThreadEnded(DWORD id)
{
    Service().OwnerEnded(id);
}

bool DispatchTimer(const MSG& msg)
{
    if (msg.message != WM_TIMER || !msg.lParam)
        return false;
    TIMERPROC procedure = Service().Arrived(GetCurrentThreadId(), msg.wParam);
    if (procedure)
        procedure(nullptr, WM_TIMER, msg.wParam, timeGetTime());
    return true;
}

} // namespace vexa_thread

UINT_PTR SetTimer(std::nullptr_t, UINT_PTR id, UINT elapse, TIMERPROC procedure)
{
    if (!procedure)
        return 0;
    CurrentThreadQueue();  // the timer posts to it
    return Service().Set(GetCurrentThreadId(), id, elapse, procedure);
}

bool KillTimer(std::nullptr_t, UINT_PTR id)
{
    return Service().Kill(GetCurrentThreadId(), id);
}
