// Thread priorities on the system: real-time scheduling for the levels above highest where the
// process may have it (else time-shared and one log line), time-sharing again below, threads
// started by a real-time thread time-shared, and the switch that keeps everything time-shared.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/utsname.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Log.h"
#include "platform/thread/Thread.h"
#include "platform/thread/ThreadPriority.h"

namespace {

class CIdle : public CWinThread {};

struct Scheduling {
    int policy = -1;
    int priority = -1;
    int nice = 99;
    bool resetOnFork = false;  // threads it starts are time-shared at nice 0
};

#ifndef SCHED_RESET_ON_FORK
#define SCHED_RESET_ON_FORK 0x40000000
#endif

// The calling thread's scheduling as the system has it (pthread_getschedparam may answer from a
// copy of its own).
Scheduling Current()
{
    Scheduling seen;
    sched_param param{};
    const int policy = sched_getscheduler(0);
    seen.policy = policy & ~SCHED_RESET_ON_FORK;
    seen.resetOnFork = (policy & SCHED_RESET_ON_FORK) != 0;
    sched_getparam(0, &param);
    seen.priority = param.sched_priority;
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);  // the calling thread's
    if (errno == 0)
        seen.nice = nice;
    return seen;
}

// What read() gives on the thread: how the thread sees itself.
template <typename Read>
auto ReadInside(CWinThread* thread, Read read)
{
    decltype(read()) seen{};
    CEvent done{true, false};
    EXPECT_TRUE(PostThreadCall(thread->m_nThreadID, [&] {
        seen = read();
        done.SetEvent();
    }));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(&done, 10000));
    return seen;
}

// The scheduling of the thread as it sees itself.
Scheduling Inside(CWinThread* thread)
{
    return ReadInside(thread, Current);
}

// Whether this process may have real-time scheduling at all (a probe thread asks).
bool RealTimePermitted()
{
    bool permitted = false;
    std::thread probe([&] {
        sched_param param{};
        param.sched_priority = 1;
        permitted = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
    });
    probe.join();
    return permitted;
}

// The lowest nice value this process may give a thread (-20 where it may raise priorities at will;
// else what its nice limit allows, at least 0 down to its own).
int LowestPermittedNice()
{
    static const int lowest = [] {
        int found = 0;
        std::thread probe([&] {
            for (found = -20; found < 0; ++found)
                if (setpriority(PRIO_PROCESS, 0, found) == 0)
                    break;
        });
        probe.join();
        return found;
    }();
    return lowest;
}

// The nice value a thread at nice previous has after asking for wanted: a lower value than the
// process may set is refused, and the thread keeps its own.
int NiceAfter(int previous, int wanted)
{
    return wanted >= previous || wanted >= LowestPermittedNice() ? wanted : previous;
}

class Lines : public ILogSink {
public:
    void Write(LogCategory, const char* text) override
    {
        std::lock_guard<std::mutex> lock(m);
        lines.emplace_back(text);
    }
    std::mutex m;
    std::vector<std::string> lines;
};

CWinThread* Started()
{
    auto* thread = new CIdle;
    thread->m_bAutoDelete = false;
    EXPECT_TRUE(thread->CreateThread());
    return thread;
}

void End(CWinThread* thread)
{
    std::shared_ptr<CEvent> ended = thread->m_hThread;
    ASSERT_TRUE(PostThreadCall(thread->m_nThreadID, [] { PostQuitMessage(0); }));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ended.get(), 10000));
    delete thread;
}

TEST(ThreadPriority, ValuesMapToNiceValuesAndRealTimeLevels)
{
    struct Row {
        int priority;
        int realTime;
        int nice;
    };
    for (Row row : {Row{THREAD_PRIORITY_IDLE, 0, 19}, Row{THREAD_PRIORITY_LOWEST, 0, 10}, Row{THREAD_PRIORITY_NORMAL, 0, 0},
                    Row{THREAD_PRIORITY_HIGHEST, 0, -10}, Row{3, 3, -10}, Row{14, 14, -10},
                    Row{THREAD_PRIORITY_TIME_CRITICAL, 15, -15}}) {
        EXPECT_EQ(row.realTime, ThreadRealTimePriority(row.priority)) << row.priority;
        EXPECT_EQ(row.nice, ThreadNiceValue(row.priority)) << row.priority;
    }
}

TEST(ThreadPriority, LevelsAboveHighestRunRealTimeWherePermittedAndTimeSharedBelow)
{
    Lines log;
    ILogSink* previous = SetLogSink(&log);
    const bool permitted = RealTimePermitted();
    CWinThread* thread = Started();

    thread->SetThreadPriority(13);
    Scheduling seen = Inside(thread);
    if (permitted) {
        EXPECT_EQ(SCHED_FIFO, seen.policy);
        EXPECT_EQ(13, seen.priority);
        EXPECT_TRUE(seen.resetOnFork);
        // A thread it starts is time-shared.
        Scheduling child;
        CEvent done{true, false};
        ASSERT_TRUE(PostThreadCall(thread->m_nThreadID, [&] {
            std::thread([&] { child = Current(); }).join();
            done.SetEvent();
        }));
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(&done, 10000));
        EXPECT_EQ(SCHED_OTHER, child.policy);
    } else {
        EXPECT_EQ(SCHED_OTHER, seen.policy);
        thread->SetThreadPriority(THREAD_PRIORITY_TIME_CRITICAL);
        std::lock_guard<std::mutex> lock(log.m);
        ASSERT_EQ(1u, log.lines.size());  // once, however often it is refused
        EXPECT_NE(std::string::npos, log.lines[0].find("real-time scheduling is not permitted"));
    }
    thread->SetThreadPriority(THREAD_PRIORITY_TIME_CRITICAL);
    if (permitted)
        EXPECT_EQ(15, Inside(thread).priority);
    thread->SetThreadPriority(THREAD_PRIORITY_LOWEST);
    const Scheduling low = Inside(thread);
    EXPECT_EQ(SCHED_OTHER, low.policy);
    EXPECT_EQ(ThreadNiceValue(THREAD_PRIORITY_LOWEST), low.nice);
    // Time-shared again, threads it starts are still time-shared at nice 0.
    if (permitted)
        EXPECT_TRUE(low.resetOnFork);
    End(thread);
    SetLogSink(previous);
}

TEST(ThreadPriority, SwitchedOffEveryThreadStaysTimeShared)
{
    ThreadAllowRealTime(false);
    CWinThread* thread = Started();
    const int nice = Inside(thread).nice;
    thread->SetThreadPriority(THREAD_PRIORITY_TIME_CRITICAL);
    const Scheduling seen = Inside(thread);
    EXPECT_EQ(SCHED_OTHER, seen.policy);
    EXPECT_EQ(NiceAfter(nice, ThreadNiceValue(THREAD_PRIORITY_TIME_CRITICAL)), seen.nice);
    EXPECT_EQ(THREAD_PRIORITY_TIME_CRITICAL, thread->GetThreadPriority());
    End(thread);
    ThreadAllowRealTime(true);
}

// The calling thread's slice in ns as the system shows it; 0 where it shows none.
std::uint64_t ShownSlice()
{
    std::ifstream in("/proc/thread-self/sched");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("se.slice", 0) == 0 && line.find(':') != std::string::npos)
            return std::stoull(line.substr(line.find(':') + 1));
    return 0;
}

// Whether the kernel gives a time-shared thread a slice of its own (from 6.12 on).
bool SlicesOfTheirOwn()
{
    utsname name{};
    int major = 0;
    int minor = 0;
    return uname(&name) == 0 && std::sscanf(name.release, "%d.%d", &major, &minor) == 2 &&
           (major > 6 || (major == 6 && minor >= 12));
}

// A time-shared thread of highest priority or above asks for the shortest slice, so that woken it
// need not wait out the slice of a thread of normal priority; below highest the usual slice again.
TEST(ThreadPriority, TimeSharedThreadsOfHighestPriorityAndAboveGetAShortSlice)
{
    constexpr std::uint64_t kShort = 100'000;
    if (!SlicesOfTheirOwn() || ShownSlice() == 0)
        GTEST_SKIP() << "the kernel gives no slices of their own or does not show them";
    const std::uint64_t usual = ShownSlice();
    ASSERT_NE(kShort, usual);
    ThreadAllowRealTime(false);  // time-critical time-shared too
    CWinThread* thread = Started();
    // Threads it starts time-shared at nice 0, as for a thread that ran real-time before: the slice
    // leaves that as it leaves the nice value.
    ASSERT_TRUE(ReadInside(thread, [] {
        sched_param param{};
        return sched_setscheduler(0, SCHED_OTHER | SCHED_RESET_ON_FORK, &param) == 0;
    }));
    int nice = Inside(thread).nice;
    struct Row {
        int priority;
        std::uint64_t slice;
    };
    for (Row row : {Row{THREAD_PRIORITY_HIGHEST, kShort}, Row{THREAD_PRIORITY_NORMAL, usual},
                    Row{THREAD_PRIORITY_TIME_CRITICAL, kShort}, Row{THREAD_PRIORITY_LOWEST, usual},
                    Row{THREAD_PRIORITY_ABOVE_NORMAL, usual}}) {
        thread->SetThreadPriority(row.priority);
        const Scheduling seen = Inside(thread);
        nice = NiceAfter(nice, ThreadNiceValue(row.priority));
        EXPECT_EQ(SCHED_OTHER, seen.policy) << row.priority;
        EXPECT_EQ(nice, seen.nice) << row.priority;
        EXPECT_TRUE(seen.resetOnFork) << row.priority;
        EXPECT_EQ(row.slice, ReadInside(thread, ShownSlice)) << row.priority;
    }
    // Set by the thread for itself, as the play thread does.
    CEvent set{true, false};
    ASSERT_TRUE(PostThreadCall(thread->m_nThreadID, [&] {
        thread->SetThreadPriority(THREAD_PRIORITY_HIGHEST);
        set.SetEvent();
    }));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(&set, 10000));
    EXPECT_EQ(kShort, ReadInside(thread, ShownSlice));
    const Scheduling self = Inside(thread);
    EXPECT_EQ(NiceAfter(nice, ThreadNiceValue(THREAD_PRIORITY_HIGHEST)), self.nice);
    EXPECT_TRUE(self.resetOnFork);
    End(thread);
    ThreadAllowRealTime(true);
}

// The first processor this process may run on, alone in *one.
void FirstProcessorOnly(cpu_set_t* one)
{
    cpu_set_t allowed;
    ASSERT_EQ(0, sched_getaffinity(0, sizeof(allowed), &allowed));
    int cpu = 0;
    while (!CPU_ISSET(cpu, &allowed))
        ++cpu;
    CPU_ZERO(one);
    CPU_SET(cpu, one);
}

// Two threads that want one processor take it from each other: each loses it involuntarily. A
// thread that only sleeps gives it up of its own accord, which is not counted.
TEST(ThreadPriority, InvoluntarySwitchesCountOnlyAProcessorLostToAnotherThread)
{
    cpu_set_t one;
    ASSERT_NO_FATAL_FAILURE(FirstProcessorOnly(&one));
    constexpr std::uint64_t kSleeps = 50;

    std::uint64_t lost[2] = {};
    auto spinner = [&](int i) {
        pthread_setaffinity_np(pthread_self(), sizeof(one), &one);
        const std::uint64_t before = ThreadInvoluntarySwitches();
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < until) {
        }
        lost[i] = ThreadInvoluntarySwitches() - before;
    };
    std::uint64_t sleeperLost = kSleeps;
    std::thread sleeper([&] {
        const std::uint64_t before = ThreadInvoluntarySwitches();
        for (std::uint64_t i = 0; i < kSleeps; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sleeperLost = ThreadInvoluntarySwitches() - before;
    });
    std::thread a(spinner, 0);
    std::thread b(spinner, 1);
    a.join();
    b.join();
    sleeper.join();
    EXPECT_GT(lost[0] + lost[1], 0u) << "two threads spun on one processor";
    // Counted, each sleep would be one; a busy machine may take its processor now and then.
    EXPECT_LT(sleeperLost, kSleeps / 2);
}

// A real-time thread on its poster's processor runs at once when a post wakes it, or the end of a
// batch of posts. Woken while the poster still held the queue's lock, it would sleep again at once
// until the poster let go: two sleeps for each post where one does.
TEST(ThreadPriority, ARealTimeThreadOnItsPostersProcessorSleepsOnceForEachPost)
{
    if (!RealTimePermitted())
        GTEST_SKIP() << "real-time scheduling is not permitted here";
    cpu_set_t one;
    ASSERT_NO_FATAL_FAILURE(FirstProcessorOnly(&one));
    for (bool batched : {false, true}) {
        CWinThread* thread = Started();
        thread->SetThreadPriority(THREAD_PRIORITY_TIME_CRITICAL);
        ASSERT_EQ(SCHED_FIFO, Inside(thread).policy);
        CEvent pinned{true, false};
        ASSERT_TRUE(PostThreadCall(thread->m_nThreadID, [&] {
            pthread_setaffinity_np(pthread_self(), sizeof(one), &one);
            pinned.SetEvent();
        }));
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(&pinned, 10000));

        static constexpr int kPosts = 40;  // static: the nested call names it without a capture
        std::vector<long> sleeps(kPosts + 1, -1);  // the thread's own switches when each call ran
        CEvent last{true, false};
        std::thread poster([&] {
            pthread_setaffinity_np(pthread_self(), sizeof(one), &one);
            for (int i = 0; i <= kPosts; ++i) {
                // Long enough for the thread to have stopped waiting actively and to sleep.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                auto call = [&sleeps, &last, i] {
                    rusage usage{};
                    getrusage(RUSAGE_THREAD, &usage);
                    sleeps[i] = usage.ru_nvcsw;
                    if (i == kPosts)
                        last.SetEvent();
                };
                if (batched) {
                    CPostBatch batch;
                    PostThreadCall(thread->m_nThreadID, call);
                } else {
                    PostThreadCall(thread->m_nThreadID, call);
                }
            }
        });
        poster.join();
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(&last, 10000)) << batched;
        ASSERT_GE(sleeps[0], 0);
        // One sleep between two posts; now and then a second (another wait of the thread's own).
        EXPECT_LE(sleeps[kPosts] - sleeps[0], kPosts + kPosts / 4) << (batched ? "in a batch" : "one by one");
        End(thread);
    }
}

} // namespace
