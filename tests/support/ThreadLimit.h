// The limit on the threads of a user (RLIMIT_NPROC), for tests of what runs short of threads. The
// limit counts every thread of the process's real user id, and the system does not hold root to
// it: a test that runs as root starts its child under a user id of its own (UnusedUserId), so that
// every thread of that user is the child's.
#pragma once

#include <dirent.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

// The real user id and the number of threads of each process, from /proc/<pid>/status.
template <class Visit>
void ForEachProcessOwner(Visit visit)
{
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return;
    while (dirent* entry = ::readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        std::ifstream status(std::string("/proc/") + entry->d_name + "/status");
        std::string line;
        long user = -1;
        int threads = 0;
        while (std::getline(status, line)) {
            if (line.rfind("Uid:", 0) == 0)
                user = std::strtol(line.c_str() + 4, nullptr, 10);
            else if (line.rfind("Threads:", 0) == 0)
                threads = std::atoi(line.c_str() + 8);
        }
        if (user >= 0)
            visit(static_cast<uid_t>(user), threads);
    }
    ::closedir(proc);
}

// The threads that run under the real user id: what the limit holds against.
inline int ThreadsOfUser(uid_t user)
{
    int count = 0;
    ForEachProcessOwner([&](uid_t owner, int threads) {
        if (owner == user)
            count += threads;
    });
    return count;
}

// Limits the threads of this process's user to count (RLIM_INFINITY: back to the hard limit);
// false when refused.
inline bool LimitThreads(rlim_t count)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NPROC, &limit) != 0)
        return false;
    limit.rlim_cur = count == RLIM_INFINITY || count > limit.rlim_max ? limit.rlim_max : count;
    return setrlimit(RLIMIT_NPROC, &limit) == 0;
}

// A user id that no process has and that the user namespace maps: one of its own for each test
// process (taken from its process id), so that tests running at once do not share a limit.
inline uid_t UnusedUserId()
{
    // The ids the namespace maps: "inside outside count" lines.
    uid_t first = 0, last = 0;
    std::ifstream map("/proc/self/uid_map");
    std::string line;
    while (std::getline(map, line)) {
        std::istringstream fields(line);
        unsigned long inside = 0, outside = 0, count = 0;
        if (fields >> inside >> outside >> count && count > last - first) {
            first = static_cast<uid_t>(inside);
            last = static_cast<uid_t>(inside + count - 1);
        }
    }
    std::set<uid_t> used;
    ForEachProcessOwner([&](uid_t owner, int) { used.insert(owner); });
    constexpr uid_t kFirstOwn = 200000;
    uid_t candidate = kFirstOwn + static_cast<uid_t>(::getpid()) % 1000000;
    if (candidate < first || candidate > last)
        candidate = last > first + 1 ? last - 1 : first;
    while (used.count(candidate) && candidate > first + 1)
        --candidate;
    return candidate;
}
