// A JACK server of the test's own: jackd with the dummy driver (no sound card), under a name of
// its own, which becomes the default server of this process and of the programs it starts.
// It runs in synchronous mode: without real-time scheduling on a busy machine a client is late now
// and then, and in the asynchronous mode the server would drop what that client wrote in the
// cycle (a writer clears its port buffer in its next cycle before the late reader read it).
// Each cycle waits for every client, up to 5 s: a late client delays the MIDI but never loses it,
// which keeps the tests about the program, not about the machine's load.
// Where jackd is missing or cannot start, Start says why, so that the test can skip with it.
#pragma once

#include <fcntl.h>
#include <jack/jack.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/midi/CJackClient.h"

class JackDummyServer {
public:
    JackDummyServer() = default;
    JackDummyServer(const JackDummyServer&) = delete;
    JackDummyServer& operator=(const JackDummyServer&) = delete;
    ~JackDummyServer() { Stop(); }

    // Frames a period, unless a start asks for another.
    static constexpr int kPeriod = 128;

    // Empty once a client can connect (within 10 s), else the reason. realtime: the server and its
    // clients' process threads with real-time scheduling (where the system grants it); period: its
    // frames a period.
    // The name comes from a pool of 8, a new one for each start: a server stopped before may leave
    // its files behind for a while. JACK keeps a registry of at most 8 servers, and the entry of a
    // server that ended without leaving it is freed only when a server of the same name starts, so
    // names that come again keep the registry from filling up over many runs. A test program holds
    // a lock on the name of its server while it runs (test programs that run at once never share
    // one, or the client probe could reach another program's server); a name locked by another
    // program, or whose server answers without us: the next one.
    std::string Start(bool realtime = false, int period = kPeriod)
    {
        Stop();
        static int starts = 0;
        std::string reason = kDidNotStart;
        for (int tried = 0; tried < kNames; ++tried) {
            const int number = (static_cast<int>(getpid()) + starts++) % kNames + 1;
            const std::string name = "vexa-test-" + std::to_string(number);
            if (!LockName(name))
                continue;
            setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
            if (CJackClient::Open("vexa-probe", false, nullptr)) {
                UnlockName();  // a server of this name runs already, not ours
                continue;
            }
            reason = StartAs(name, realtime, period);
            if (reason.empty())
                return reason;
            UnlockName();
            if (reason != kDidNotStart)
                return reason;
        }
        return reason;
    }

    // Ends the server: SIGTERM, SIGKILL after 15 s (a busy machine's jackd may take seconds to
    // let its clients go).
    void Stop()
    {
        EndServer();
        UnlockName();
    }

    bool Running() const { return m_Pid > 0; }
    // The server's process (0 when none runs): a test stops and continues it to make it late.
    pid_t Pid() const { return m_Pid; }

private:
    static constexpr int kNames = 8;
    static constexpr const char* kDidNotStart = "jackd (dummy driver) did not start";

    // Takes the lock file of a server name in the temporary folder; false when another program holds it.
    bool LockName(const std::string& name)
    {
        const char* folder = std::getenv("TMPDIR");
        const std::string path = std::string(folder && *folder ? folder : "/tmp") + "/" + name + ".lock";
        m_LockFd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_LockFd < 0)
            return true;  // no lock to be had: go on as before
        if (flock(m_LockFd, LOCK_EX | LOCK_NB) == 0)
            return true;
        UnlockName();
        return false;
    }
    void UnlockName()
    {
        if (m_LockFd >= 0)
            close(m_LockFd);
        m_LockFd = -1;
    }

    void EndServer()
    {
        if (m_Pid <= 0)
            return;
        kill(m_Pid, SIGTERM);
        for (int i = 0; i < 150; ++i) {
            if (waitpid(m_Pid, nullptr, WNOHANG) == m_Pid) {
                m_Pid = 0;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        std::fprintf(stderr, "jackd did not end within 15 s: killed (its entry stays in JACK's server registry "
                             "until a server of its name starts)\n");
        kill(m_Pid, SIGKILL);
        waitpid(m_Pid, nullptr, 0);
        m_Pid = 0;
    }

    std::string StartAs(const std::string& name, bool realtime, int period)
    {
        setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        const std::string frames = std::to_string(period);
        pid_t pid = fork();
        if (pid == 0) {
            // Never outlives the test, and ends as a server should: a killed jackd stays in JACK's
            // registry of servers until a server of its name starts again.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
                _exit(126);
            execlp("jackd", "jackd", realtime ? "--realtime" : "--no-realtime", "-S", "--timeout", "5000", "-n",
                   name.c_str(), "-d", "dummy", "-r", "48000", "-p", frames.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid < 0)
            return "cannot start a process for jackd";
        m_Pid = pid;
        for (int i = 0; i < 100; ++i) {
            int status;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                m_Pid = 0;
                return WIFEXITED(status) && WEXITSTATUS(status) == 127 ? "jackd is not installed" : kDidNotStart;
            }
            // Through the program's client, so that the probe never opens while a client of the
            // stopped server is being closed (libjack deadlocks on that).
            if (CJackClient::Open("vexa-probe", false, nullptr))
                return "";
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EndServer();
        return "no JACK server answered within 10 s";
    }

    pid_t m_Pid = 0;
    int m_LockFd = -1;
};
