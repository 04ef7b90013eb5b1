// A program started as a child process, with environment settings of its own and optionally a limit
// on its address space or another user id, and its end: waited for within a bound that only guards
// against a hang.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/ThreadLimit.h"

extern char** environ;

class ChildProgram {
public:
    struct End {
        bool ended = false;   // false: still running after the bound (it was killed then)
        bool exited = false;  // ended through exit, not by a signal
        int code = 0;         // the exit code, or the signal
    };

    ChildProgram() = default;
    ~ChildProgram() { Kill(); }
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    // The prefix of the test runner's settings, which a child does not inherit.
    static constexpr const char* kRunnerPrefix = "GTEST_";

    // The exit code of a child that could not take the user id it was to run as.
    static constexpr int kUserRefused = 124;

    // What the child writes to stderr goes into the file (made anew) instead of the test's stderr.
    void SendErrorsTo(const std::string& path) { m_ErrorFile = path; }

    // Starts argv[0] with the test's environment plus the settings "NAME=value", less the test
    // runner's own settings (GTEST_*): a child runs the one case it is given once, whatever this
    // run was asked to repeat, shuffle or shard, and writes no report of this run. With a user id
    // (only root may give one) the child runs as that user and group, which need not exist, and
    // still reads and writes every file the test can: the limits of an ordinary user hold for it,
    // the permissions of the test's folders do not stand in its way. kOwnUserNamespace keeps the
    // user in a user namespace of its own (ThreadLimit.h). threads limits the threads of the
    // child's user (RLIMIT_NPROC).
    bool Start(std::vector<std::string> argv, const std::vector<std::string>& settings,
               rlim_t addressSpace = RLIM_INFINITY, uid_t user = 0, rlim_t threads = RLIM_INFINITY)
    {
        // Everything the child needs is made before the fork: after it only exec may follow.
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            bool replaced = entry.rfind(kRunnerPrefix, 0) == 0;
            for (const std::string& s : settings)
                replaced = replaced || entry.compare(0, s.find('=') + 1, s, 0, s.find('=') + 1) == 0;
            if (!replaced)
                environment.push_back(entry);
        }
        environment.insert(environment.end(), settings.begin(), settings.end());
        std::vector<char*> args;
        for (std::string& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        if (addressSpace != RLIM_INFINITY)
            limit.rlim_cur = addressSpace;
        const int errors =
            m_ErrorFile.empty() ? -1 : open(m_ErrorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (!m_ErrorFile.empty() && errors < 0)
            return false;
        const pid_t parent = getpid();
        m_Ended = End{};
        m_Pid = fork();
        if (m_Pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
            if (getppid() != parent)
                _exit(125);
            if (errors >= 0 && dup2(errors, STDERR_FILENO) < 0)
                _exit(126);
            setrlimit(RLIMIT_AS, &limit);
            if (user == kOwnUserNamespace ? !EnterOwnUserNamespace() : user != 0 && !BecomeUser(user))
                _exit(kUserRefused);
            if (threads != RLIM_INFINITY) {
                rlimit own{};
                getrlimit(RLIMIT_NPROC, &own);
                own.rlim_cur = threads;
                setrlimit(RLIMIT_NPROC, &own);
            }
            execve(args[0], args.data(), envp.data());
            _exit(127);
        }
        if (errors >= 0)
            close(errors);
        return m_Pid > 0;
    }

    // Waits for the end, at most bound; a child still running then is killed.
    End Wait(std::chrono::seconds bound)
    {
        if (m_Pid <= 0)
            return m_Ended;
        const auto until = std::chrono::steady_clock::now() + bound;
        int status = 0;
        pid_t done = 0;
        while ((done = waitpid(m_Pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (done != m_Pid) {
            Kill();
            return End{};
        }
        m_Pid = -1;
        return EndOf(status);
    }

    // Whether the child still runs; one that ended is reaped, and Wait tells how it ended.
    bool Running()
    {
        if (m_Pid <= 0)
            return false;
        int status = 0;
        if (waitpid(m_Pid, &status, WNOHANG) == 0)
            return true;
        m_Pid = -1;
        m_Ended = EndOf(status);
        return false;
    }

    // Holds the child still (SIGSTOP) until it is killed.
    void Pause()
    {
        if (m_Pid > 0)
            kill(m_Pid, SIGSTOP);
    }

    void Kill()
    {
        if (m_Pid <= 0)
            return;
        kill(m_Pid, SIGKILL);
        waitpid(m_Pid, nullptr, 0);
        m_Pid = -1;
    }

private:
    // The end of a child that waitpid reported with the status.
    static End EndOf(int status)
    {
        End end;
        end.ended = true;
        end.exited = WIFEXITED(status);
        end.code = end.exited ? WEXITSTATUS(status) : WTERMSIG(status);
        return end;
    }

    // Gives up root for the user, keeping only the right to pass file permissions (as ambient
    // capabilities, so that they outlive exec). Only system calls: it runs between fork and exec.
    static bool BecomeUser(uid_t user)
    {
        if (prctl(PR_SET_KEEPCAPS, 1) != 0 || setgroups(0, nullptr) != 0 || setresgid(user, user, user) != 0 ||
            setresuid(user, user, user) != 0)
            return false;
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        const unsigned files = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        data[0].effective = data[0].permitted = data[0].inheritable = files;
        if (syscall(SYS_capset, &header, data) != 0)
            return false;
        return prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, CAP_DAC_OVERRIDE, 0, 0) == 0 &&
               prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, CAP_DAC_READ_SEARCH, 0, 0) == 0;
    }

    pid_t m_Pid = -1;
    End m_Ended;  // of a child that Running found ended
    std::string m_ErrorFile;
};
