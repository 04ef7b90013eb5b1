#include "platform/thread/ThreadPriority.h"

#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/base/Log.h"
#include "platform/thread/ThreadTypes.h"

#ifndef SCHED_RESET_ON_FORK
#define SCHED_RESET_ON_FORK 0x40000000
#endif

namespace {

// The kernel's scheduling attributes, as sched_getattr and sched_setattr take them (their first
// version).
struct SchedAttr {
    std::uint32_t size;
    std::uint32_t policy;
    std::uint64_t flags;
    std::int32_t nice;
    std::uint32_t priority;
    std::uint64_t runtime;  // for a time-shared thread its slice in ns, 0 for the usual one
    std::uint64_t deadline;
    std::uint64_t period;
};
constexpr std::uint64_t kSchedResetOnForkFlag = 0x01;  // SCHED_FLAG_RESET_ON_FORK
constexpr std::uint64_t kShortSlice = 100'000;        // ns: the shortest the kernel grants

std::atomic<int> g_Allowed{-1};  // -1: from the environment on first use
std::atomic<bool> g_RefusalLogged{false};

bool RealTimeAllowed()
{
    int allowed = g_Allowed.load();
    if (allowed < 0) {
        const char* value = std::getenv("VEXA_REALTIME");
        allowed = value && std::strcmp(value, "0") == 0 ? 0 : 1;
        g_Allowed.store(allowed);
    }
    return allowed != 0;
}

// The highest real-time priority the user may set: the soft limit, unbounded when none is set.
int RealTimeLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_RTPRIO, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 99;
    return static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 99));
}

// A time-shared thread of highest priority or above asks for a short slice: woken, it takes its
// processor from a thread of normal priority at once instead of after the rest of that thread's
// slice (up to 3 ms). Below highest the usual slice again. A kernel without slices of its own for
// time-shared threads keeps the usual one.
void ApplySlice(int tid, int priority)
{
    SchedAttr attr{};
    if (syscall(SYS_sched_getattr, tid, &attr, sizeof attr, 0) != 0 || attr.policy != SCHED_OTHER)
        return;
    attr.size = sizeof attr;
    attr.flags &= kSchedResetOnForkFlag;
    attr.priority = 0;
    attr.runtime = priority >= THREAD_PRIORITY_HIGHEST ? kShortSlice : 0;
    attr.deadline = 0;
    attr.period = 0;
    syscall(SYS_sched_setattr, tid, &attr, 0);  // a refusal is no error: the usual slice stays
}

} // namespace

int ThreadRealTimePriority(int priority)
{
    if (priority <= THREAD_PRIORITY_HIGHEST)
        return 0;
    return std::min(priority, 99);
}

int ThreadNiceValue(int priority)
{
    if (priority <= THREAD_PRIORITY_IDLE)
        return 19;
    if (priority < THREAD_PRIORITY_BELOW_NORMAL)
        return 10;
    if (priority == THREAD_PRIORITY_BELOW_NORMAL)
        return 5;
    if (priority == THREAD_PRIORITY_NORMAL)
        return 0;
    if (priority == THREAD_PRIORITY_ABOVE_NORMAL)
        return -5;
    if (priority < THREAD_PRIORITY_TIME_CRITICAL)
        return -10;
    return -15;
}

bool ThreadApplyPriority(int tid, int priority)
{
    if (!tid)
        return false;
    // A thread of highest priority or above wakes from its timed waits on time: 1 us of timer
    // slack instead of the usual 50 us (only a thread's own slack can be set).
    if (tid == static_cast<int>(syscall(SYS_gettid)))
        prctl(PR_SET_TIMERSLACK, priority >= THREAD_PRIORITY_HIGHEST ? 1000UL : 0UL, 0, 0, 0);
    const int wanted = ThreadRealTimePriority(priority);
    if (wanted > 0 && RealTimeAllowed()) {
        // Without a limit of its own (0) a privileged process may still have real-time scheduling.
        const int limit = RealTimeLimit();
        sched_param param{};
        param.sched_priority = limit > 0 ? std::min(wanted, limit) : wanted;
        // Threads this one creates start time-shared, whatever they are.
        if (sched_setscheduler(tid, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0)
            return true;
        const int error = errno;
        if (!g_RefusalLogged.exchange(true))
            LogWrite(LogCategory::Thread,
                     "Thread priorities: real-time scheduling is not permitted (%s; real-time limit %d); "
                     "time-critical threads stay time-shared",
                     std::strerror(error), limit);
    } else {
        // Back to time-sharing (a thread that was real-time before).
        sched_param param{};
        if (sched_getscheduler(tid) != SCHED_OTHER)
            sched_setscheduler(tid, SCHED_OTHER | SCHED_RESET_ON_FORK, &param);
    }
    setpriority(PRIO_PROCESS, static_cast<id_t>(tid), ThreadNiceValue(priority));  // a refusal is no error
    ApplySlice(tid, priority);
    return false;
}

void ThreadAllowRealTime(bool allowed)
{
    g_Allowed.store(allowed ? 1 : 0);
}

std::uint64_t ThreadInvoluntarySwitches()
{
    rusage usage{};
    if (getrusage(RUSAGE_THREAD, &usage) != 0)
        return 0;
    return static_cast<std::uint64_t>(usage.ru_nivcsw);
}
