// The one clock of the process: milliseconds (timeGetTime), a high-resolution counter and the
// local time. Tests replace it with a ManualClock.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/base/Types.h"

class IClock {
public:
    virtual ~IClock() = default;
    virtual DWORD Milliseconds() = 0;         // wraps after about 49.7 days
    virtual std::int64_t Counter() = 0;       // high-resolution ticks
    virtual std::int64_t CounterFrequency() = 0;  // ticks per second
    virtual SYSTEMTIME LocalTime() = 0;
};

// Installs a clock (null: the system clock again). The caller keeps it alive while installed.
void SetClock(IClock* clock);
IClock& GetClock();

DWORD timeGetTime();
void GetLocalTime(SYSTEMTIME* time);
bool QueryPerformanceCounter(std::int64_t* count);
bool QueryPerformanceFrequency(std::int64_t* frequency);

// A clock that moves only when told to; for tests.
class ManualClock : public IClock {
public:
    ManualClock();
    ~ManualClock() override;  // uninstalls itself when installed

    void Install() { SetClock(this); }
    void Advance(DWORD milliseconds);
    void SetMilliseconds(DWORD ms) { m_Ms = ms; }
    void SetLocalTime(const SYSTEMTIME& time);

    DWORD Milliseconds() override { return m_Ms; }
    std::int64_t Counter() override { return static_cast<std::int64_t>(m_Ms.load()) * 1000; }
    std::int64_t CounterFrequency() override { return 1000000; }
    SYSTEMTIME LocalTime() override;

private:
    std::atomic<DWORD> m_Ms{0};
    std::mutex m_Lock;
    SYSTEMTIME m_Local;
};
