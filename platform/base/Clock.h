// The one clock of the process: milliseconds (timeGetTime), a high-resolution counter, the local
// time, and the sleeps and timed waits of every thread. Tests replace it with a ManualClock, which
// moves only when told to and wakes the threads that sleep or wait on it when it does.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/base/Types.h"

// A point on the time line of a clock, in nanoseconds from the clock's own start; 64 bits last for
// centuries, so deadlines hours ahead cannot overflow.
using ClockTime = std::chrono::nanoseconds;

// The condition of a timed wait, evaluated with the waiter's lock held. Refers to a callable that
// outlives the wait (it allocates nothing).
class WaitCondition {
public:
    template <class F>
    WaitCondition(const F& condition)  // NOLINT: converts from any callable
        : m_Object(&condition), m_Call([](const void* object) { return static_cast<bool>((*static_cast<const F*>(object))()); })
    {
    }
    bool operator()() const { return m_Call(m_Object); }

private:
    const void* m_Object;
    bool (*m_Call)(const void*);
};

class IClock {
public:
    virtual ~IClock() = default;
    virtual DWORD Milliseconds() = 0;         // wraps after about 49.7 days
    virtual std::int64_t Counter() = 0;       // high-resolution ticks
    virtual std::int64_t CounterFrequency() = 0;  // ticks per second
    virtual SYSTEMTIME LocalTime() = 0;

    // The monotonic time of this clock.
    virtual ClockTime Now() = 0;
    // Suspends the calling thread until Now() reaches deadline.
    virtual void SleepUntil(ClockTime deadline) = 0;
    // As condition_variable::wait_until with a predicate: lock (locked, on the mutex that guards the
    // condition) is released while waiting on cond. Returns condition() once it holds or Now() has
    // reached deadline. Whoever makes the condition true notifies cond.
    virtual bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cond, ClockTime deadline,
                           WaitCondition condition) = 0;

    // Called around every ClockSleepUntil and ClockWaitUntil, so that a clock knows whether a thread
    // still sleeps or waits on it.
    virtual void AddUser() {}
    virtual void RemoveUser() {}
};

// Installs a clock (null: the system clock again). The caller keeps it alive while installed; a
// ManualClock may be destroyed while other threads read the time or wait (it waits for them).
void SetClock(IClock* clock);
// The installed clock, for a caller that knows it stays installed; the functions below are safe
// against a clock that leaves meanwhile.
IClock& GetClock();

DWORD timeGetTime();
void GetLocalTime(SYSTEMTIME* time);
bool QueryPerformanceCounter(std::int64_t* count);
bool QueryPerformanceFrequency(std::int64_t* frequency);

// Sleeps and waits on the installed clock. A deadline is a point of the clock installed when it was
// taken (ClockNow, ClockDeadline).
ClockTime ClockNow();
ClockTime ClockDeadline(DWORD milliseconds);  // now + milliseconds
void ClockSleepUntil(ClockTime deadline);
bool ClockWaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cond, ClockTime deadline,
                    WaitCondition condition);

// A clock that moves only when told to; for tests. Its milliseconds are 64-bit inside, so it
// counts hours of test time without wrapping before the 32-bit timeGetTime does.
class ManualClock : public IClock {
public:
    ManualClock();
    // Uninstalls itself when installed; threads still sleeping or waiting on it wake up as if their
    // time had come, and it is gone only once they have left it.
    ~ManualClock() override;
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void Install() { SetClock(this); }
    // Moves the time on and wakes the threads whose sleep or wait has come to its end.
    void Advance(DWORD milliseconds);
    void SetMilliseconds(DWORD ms);
    void SetLocalTime(const SYSTEMTIME& time);

    // Threads that sleep or wait on this clock for a time still ahead.
    size_t Waiters() const;
    // Waits, in real time up to realTimeoutMs, until at least count threads sleep or wait on this
    // clock for a time still ahead; true when they do. A test steps a loop with it: wait for the
    // sleeper, advance, wait for it again.
    bool WaitForWaiters(size_t count, DWORD realTimeoutMs = 10000) const;
    // The same, counting only the waits with an end (not those until ClockTime::max(), as a
    // message loop's wait for its next message): a test that steps a bounded wait over finds it
    // among idle threads.
    bool WaitForBoundedWaiters(size_t count, DWORD realTimeoutMs = 10000) const;

    DWORD Milliseconds() override { return static_cast<DWORD>(m_Ms.load()); }
    std::int64_t Counter() override { return m_Ms.load() * 1000; }
    std::int64_t CounterFrequency() override { return 1000000; }
    SYSTEMTIME LocalTime() override;

    ClockTime Now() override { return std::chrono::milliseconds(m_Ms.load()); }
    void SleepUntil(ClockTime deadline) override;
    bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cond, ClockTime deadline,
                   WaitCondition condition) override;
    void AddUser() override;
    void RemoveUser() override;

private:
    struct Waiter {
        std::mutex* mutex;
        std::condition_variable* cond;
        ClockTime deadline;
        int notifying;  // Advance is about to lock its mutex
    };
    void WakeAll();
    bool WaitForCount(size_t count, DWORD realTimeoutMs, bool boundedOnly) const;

    std::atomic<std::int64_t> m_Ms{0};
    std::atomic<bool> m_Retired{false};
    std::mutex m_Lock;  // the local time
    SYSTEMTIME m_Local;
    mutable std::mutex m_WaitLock;  // the waiters and the users
    mutable std::condition_variable m_WaitChanged;
    std::vector<Waiter*> m_Waiters;
    int m_Users = 0;
};
