// The limit on the threads of a user (RLIMIT_NPROC), for tests of what runs short of threads. The
// limit counts every thread of the process's real user id, also those of other programs that run
// meanwhile (other tests), and the system does not hold root to it. So the child of a test counts
// its own threads alone: run by root it takes a user id of its own (UnusedUserId); run by another
// user it stays that user in a user namespace of its own (kOwnUserNamespace), where the limit
// counts the threads of the namespace's user, which are the child's.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

// The user to give a child whose threads are limited: "the same user, in a namespace of its own".
constexpr uid_t kOwnUserNamespace = static_cast<uid_t>(-2);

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

// The threads of this process.
inline int ThreadsOfProcess()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0)
            return std::atoi(line.c_str() + 8);
    return 0;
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

// The user a child runs as when its threads are limited: an unused one when the test runs as root,
// else the same user in a user namespace of its own (see EnterOwnUserNamespace).
inline uid_t ThreadLimitUser()
{
    return ::geteuid() == 0 ? UnusedUserId() : kOwnUserNamespace;
}

// Makes the calling process (it must have one thread only) the same user in a user namespace of its
// own, whose threads the limit then counts apart from the user's others. Only system calls: it may
// run between fork and exec. False when the system allows no such namespace.
inline bool EnterOwnUserNamespace()
{
    const uid_t user = ::getuid();
    const gid_t group = ::getgid();
    if (::unshare(CLONE_NEWUSER) != 0)
        return false;
    // "inside outside 1\n", the same id on both sides.
    auto line = [](unsigned long id, char* out) {
        char digits[24];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + id % 10);
            id /= 10;
        } while (id != 0);
        int length = 0;
        for (int side = 0; side < 2; ++side) {
            for (int i = n - 1; i >= 0; --i)
                out[length++] = digits[i];
            out[length++] = ' ';
        }
        out[length++] = '1';
        out[length++] = '\n';
        return length;
    };
    auto write = [](const char* path, const char* text, int length) {
        const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool written = ::write(fd, text, static_cast<size_t>(length)) == length;
        ::close(fd);
        return written;
    };
    char text[64];
    return write("/proc/self/setgroups", "deny", 4) && write("/proc/self/gid_map", text, line(group, text)) &&
           write("/proc/self/uid_map", text, line(user, text));
}

// Makes the limit count the threads of this process alone, as for a child (the process must have one
// thread only); false when it cannot.
inline bool CountOwnThreadsOnly()
{
    if (::geteuid() != 0)
        return EnterOwnUserNamespace();
    const uid_t user = UnusedUserId();
    return ::setresgid(user, user, user) == 0 && ::setresuid(user, user, user) == 0;
}
