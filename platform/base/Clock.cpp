#include "platform/base/Clock.h"

#include <chrono>
#include <ctime>

namespace {

class SystemClock : public IClock {
public:
    DWORD Milliseconds() override
    {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
        return static_cast<DWORD>(ms.count());
    }
    std::int64_t Counter() override
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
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
};

SystemClock g_SystemClock;
std::atomic<IClock*> g_Clock{&g_SystemClock};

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
    return GetClock().Milliseconds();
}

void GetLocalTime(SYSTEMTIME* time)
{
    if (time)
        *time = GetClock().LocalTime();
}

bool QueryPerformanceCounter(std::int64_t* count)
{
    if (!count)
        return false;
    *count = GetClock().Counter();
    return true;
}

bool QueryPerformanceFrequency(std::int64_t* frequency)
{
    if (!frequency)
        return false;
    *frequency = GetClock().CounterFrequency();
    return true;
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
}

void ManualClock::Advance(DWORD milliseconds)
{
    m_Ms += milliseconds;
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
