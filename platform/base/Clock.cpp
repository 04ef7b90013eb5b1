#include "platform/base/Clock.h"

#include <algorithm>
#include <ctime>
#include <thread>

namespace {

using Steady = std::chrono::steady_clock;

class SystemClock : public IClock {
public:
    DWORD Milliseconds() override
    {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now().time_since_epoch());
        return static_cast<DWORD>(ms.count());
    }
    std::int64_t Counter() override
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now().time_since_epoch()).count();
    }
    std::int64_t CounterFrequency() override { return 1000000000; }
    SYSTEMTIME LocalTime() override
    {
        auto now = std::chrono::system_clock::now();
        std::time_t t = std::chrono::system_clock::to_time_t(now);
        std::tm tm{};
        localtime_r(&t, &tm);
        SYSTEMTIME st;
        st.wYear = static_cast<WORD>(tm.tm_year + 1900);
        st.wMonth = static_cast<WORD>(tm.tm_mon + 1);
        st.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
        st.wDay = static_cast<WORD>(tm.tm_mday);
        st.wHour = static_cast<WORD>(tm.tm_hour);
        st.wMinute = static_cast<WORD>(tm.tm_min);
        st.wSecond = static_cast<WORD>(tm.tm_sec);
        st.wMilliseconds = static_cast<WORD>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
        return st;
    }

    ClockTime Now() override { return std::chrono::duration_cast<ClockTime>(Steady::now().time_since_epoch()); }
    void SleepUntil(ClockTime deadline) override { std::this_thread::sleep_until(Steady::time_point(deadline)); }
    bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cond, ClockTime deadline,
                   WaitCondition condition) override
    {
        return cond.wait_until(lock, Steady::time_point(deadline), condition);
    }
};

SystemClock g_SystemClock;
std::atomic<IClock*> g_Clock{&g_SystemClock};

// Reads of an installed clock are counted, so that a clock that leaves can wait until no thread
// uses it any more. Each read counts itself in the slot of the current epoch; a clock that leaves
// uninstalls itself, starts a new epoch and waits until the slot of the old one is empty. Reads
// that start meanwhile count in the other slot and find the clock that is installed now.
// The system clock never leaves: a read that finds it installed is not counted, so that the
// threads that read the time for every message do not share a counter.
std::atomic<unsigned> g_Epoch{0};
std::atomic<int> g_Reads[2];
std::mutex g_DrainLock;  // one leaving clock at a time

class ClockRead {
public:
    ClockRead()
    {
        m_Clock = g_Clock.load();
        if (m_Clock == &g_SystemClock)
            return;
        for (;;) {
            m_Slot = g_Epoch.load() & 1;
            g_Reads[m_Slot].fetch_add(1);
            if ((g_Epoch.load() & 1) == m_Slot)
                break;
            g_Reads[m_Slot].fetch_sub(1);
        }
        m_Clock = g_Clock.load();
    }
    ~ClockRead()
    {
        if (m_Slot != kUncounted)
            g_Reads[m_Slot].fetch_sub(1);
    }
    ClockRead(const ClockRead&) = delete;
    ClockRead& operator=(const ClockRead&) = delete;
    IClock* operator->() const { return m_Clock; }
    IClock* Get() const { return m_Clock; }

private:
    static constexpr unsigned kUncounted = 2;
    unsigned m_Slot = kUncounted;
    IClock* m_Clock;
};

// After the clock has been uninstalled: returns once no read that may have found it is running.
void DrainReads()
{
    std::lock_guard<std::mutex> lock(g_DrainLock);
    unsigned old = g_Epoch.fetch_add(1) & 1;
    while (g_Reads[old].load() != 0)
        std::this_thread::yield();
}

// The installed clock, counted as used (AddUser) until the end of the scope.
class ClockUse {
public:
    ClockUse()
    {
        ClockRead read;
        m_Clock = read.Get();
        m_Clock->AddUser();
    }
    ~ClockUse() { m_Clock->RemoveUser(); }
    ClockUse(const ClockUse&) = delete;
    ClockUse& operator=(const ClockUse&) = delete;
    IClock* operator->() const { return m_Clock; }

private:
    IClock* m_Clock;
};

} // namespace

void SetClock(IClock* clock)
{
    g_Clock = clock ? clock : &g_SystemClock;
}

IClock& GetClock()
{
    return *g_Clock.load();
}

DWORD timeGetTime()
{
    return ClockRead()->Milliseconds();
}

void GetLocalTime(SYSTEMTIME* time)
{
    if (time)
        *time = ClockRead()->LocalTime();
}

bool QueryPerformanceCounter(std::int64_t* count)
{
    if (!count)
        return false;
    *count = ClockRead()->Counter();
    return true;
}

bool QueryPerformanceFrequency(std::int64_t* frequency)
{
    if (!frequency)
        return false;
    *frequency = ClockRead()->CounterFrequency();
    return true;
}

ClockTime ClockNow()
{
    return ClockRead()->Now();
}

ClockTime ClockDeadline(DWORD milliseconds)
{
    return ClockRead()->Now() + std::chrono::milliseconds(milliseconds);
}

void ClockSleepUntil(ClockTime deadline)
{
    ClockUse clock;
    clock->SleepUntil(deadline);
}

bool ClockWaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cond, ClockTime deadline,
                    WaitCondition condition)
{
    ClockUse clock;
    return clock->WaitUntil(lock, cond, deadline, condition);
}

ManualClock::ManualClock()
{
    m_Local.wYear = 2026;
    m_Local.wMonth = 1;
    m_Local.wDay = 1;
}

ManualClock::~ManualClock()
{
    if (g_Clock.load() == this)
        SetClock(nullptr);
    // No thread starts to use this clock from here on; those that use it wake and leave.
    DrainReads();
    m_Retired = true;
    WakeAll();
    std::unique_lock<std::mutex> lock(m_WaitLock);
    m_WaitChanged.wait(lock, [this] { return m_Users == 0 && m_Waiters.empty(); });
}

void ManualClock::Advance(DWORD milliseconds)
{
    m_Ms += milliseconds;
    WakeAll();
}

void ManualClock::SetMilliseconds(DWORD ms)
{
    m_Ms = ms;
    WakeAll();
}

void ManualClock::SetLocalTime(const SYSTEMTIME& time)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Local = time;
}

SYSTEMTIME ManualClock::LocalTime()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Local;
}

void ManualClock::AddUser()
{
    std::lock_guard<std::mutex> lock(m_WaitLock);
    ++m_Users;
}

void ManualClock::RemoveUser()
{
    std::lock_guard<std::mutex> lock(m_WaitLock);
    --m_Users;
    m_WaitChanged.notify_all();
}

void ManualClock::WakeAll()
{
    // Each waiter's mutex is taken before its condition is notified: a waiter holds it from its
    // look at the time until it sleeps, so the wake-up cannot fall between the two. The registry's
    // lock is not held meanwhile (a waiter takes it with its own mutex held); the count of
    // notifications keeps each waiter registered, and so alive, until it is done.
    std::vector<Waiter*> waiters;
    {
        std::lock_guard<std::mutex> lock(m_WaitLock);
        waiters = m_Waiters;
        for (Waiter* w : waiters)
            ++w->notifying;
    }
    for (Waiter* w : waiters) {
        std::lock_guard<std::mutex> lock(*w->mutex);
        w->cond->notify_all();
    }
    std::lock_guard<std::mutex> lock(m_WaitLock);
    for (Waiter* w : waiters)
        --w->notifying;
    m_WaitChanged.notify_all();
}

bool ManualClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cond, ClockTime deadline,
                            WaitCondition condition)
{
    for (;;) {
        if (condition())
            return true;
        if (Now() >= deadline || m_Retired)
            return false;
        Waiter waiter{lock.mutex(), &cond, deadline, 0};
        {
            std::lock_guard<std::mutex> registry(m_WaitLock);
            m_Waiters.push_back(&waiter);
            m_WaitChanged.notify_all();
        }
        // The waiter's mutex is held from here until the wait releases it, and Advance takes it
        // before it notifies: a step of the clock cannot be missed.
        while (!condition() && Now() < deadline && !m_Retired)
            cond.wait(lock);
        // Leave the registry without the waiter's mutex, which Advance may be waiting for.
        lock.unlock();
        {
            std::unique_lock<std::mutex> registry(m_WaitLock);
            m_WaitChanged.wait(registry, [&waiter] { return waiter.notifying == 0; });
            m_Waiters.erase(std::find(m_Waiters.begin(), m_Waiters.end(), &waiter));
            m_WaitChanged.notify_all();
        }
        lock.lock();
    }
}

void ManualClock::SleepUntil(ClockTime deadline)
{
    std::mutex mutex;
    std::condition_variable cond;
    std::unique_lock<std::mutex> lock(mutex);
    WaitUntil(lock, cond, deadline, [] { return false; });
}

size_t ManualClock::Waiters() const
{
    ClockTime now = std::chrono::milliseconds(m_Ms.load());
    std::lock_guard<std::mutex> lock(m_WaitLock);
    return static_cast<size_t>(
        std::count_if(m_Waiters.begin(), m_Waiters.end(), [now](const Waiter* w) { return w->deadline > now; }));
}

bool ManualClock::WaitForWaiters(size_t count, DWORD realTimeoutMs) const
{
    return WaitForCount(count, realTimeoutMs, false);
}

bool ManualClock::WaitForBoundedWaiters(size_t count, DWORD realTimeoutMs) const
{
    return WaitForCount(count, realTimeoutMs, true);
}

bool ManualClock::WaitForCount(size_t count, DWORD realTimeoutMs, bool boundedOnly) const
{
    auto until = Steady::now() + std::chrono::milliseconds(realTimeoutMs);
    std::unique_lock<std::mutex> lock(m_WaitLock);
    return m_WaitChanged.wait_until(lock, until, [&] {
        ClockTime now = std::chrono::milliseconds(m_Ms.load());
        return static_cast<size_t>(std::count_if(m_Waiters.begin(), m_Waiters.end(), [&](const Waiter* w) {
                   return w->deadline > now && (!boundedOnly || w->deadline != ClockTime::max());
               })) >= count;
    });
}
