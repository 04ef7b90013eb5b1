#include "tests/peers/CPeerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

#ifndef VEXA_PEER_PROGRAM
#define VEXA_PEER_PROGRAM "vexa_peer"
#endif

namespace {

using Steady = std::chrono::steady_clock;

bool EndsAnswer(const std::string& line)
{
    return line == "ok" || line == "end" || line.compare(0, 6, "error ") == 0;
}

// Writes all of text; false when the program is gone. A program that has ended must not end the
// test with SIGPIPE: the signal is held back on this thread and taken away again.
bool WriteAll(int fd, const std::string& text)
{
    sigset_t pipe;
    sigset_t previous;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &previous);
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    if (done < text.size()) {
        timespec none{0, 0};
        sigtimedwait(&pipe, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return done == text.size();
}

} // namespace

// The pause before a program that ended at its start is started again.
constexpr auto kRestartPause = std::chrono::milliseconds(200);
// The program's exit status when it could not open its client or its ports.
constexpr int kExitWithoutPorts = 1;

bool CPeerProcess::Start(const std::vector<std::string>& options, DWORD timeoutMs)
{
    // A program that ended before it had its ports (its client refused by a server that is slow to
    // answer on a busy machine) is started again, as a user would, until the bound.
    const auto deadline = Steady::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
        bool ended = false;
        if (StartOnce(options, static_cast<DWORD>(std::max<long long>(left, 1)), &ended))
            return true;
        if (!ended || Steady::now() + kRestartPause >= deadline)
            return false;
        std::this_thread::sleep_for(kRestartPause);
    }
}

bool CPeerProcess::StartOnce(const std::vector<std::string>& options, DWORD timeoutMs, bool* ended)
{
    Stop();
    m_Error.clear();
    int toChild[2];
    int fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0) {
        m_Error = "no pipe";
        return false;
    }
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        m_Error = "no pipe";
        return false;
    }
    // Everything the child needs is made before the fork: after it only exec may follow.
    std::vector<std::string> command{VEXA_PEER_PROGRAM};
    command.insert(command.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& w : command)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
        if (getppid() != parent)
            _exit(125);
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    if (pid < 0) {
        close(toChild[1]);
        close(fromChild[0]);
        m_Error = "cannot start a process";
        return false;
    }
    m_Pid = pid;
    m_ToChild = toChild[1];
    m_FromChild = fromChild[0];
    m_Buffer.clear();
    std::string line;
    if (!ReadLine(&line, timeoutMs)) {
        // Its output closed: the program ended (it said why on the standard error stream). Only an
        // end for want of its client or ports (status 1) is worth another start; a refused option
        // (status 2) is not.
        pollfd out{m_FromChild, POLLIN, 0};
        char byte = 0;
        int status = -1;
        if (poll(&out, 1, 0) == 1 && read(m_FromChild, &byte, 1) == 0) {
            for (int i = 0; i < 50 && status < 0; ++i) {
                int raw = 0;
                if (waitpid(m_Pid, &raw, WNOHANG) == m_Pid)
                    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128;
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        *ended = status == kExitWithoutPorts;
        m_Error = std::string(VEXA_PEER_PROGRAM) + " did not get its ports " +
                  (status >= 0 ? "(it ended with status " + std::to_string(status) + ")"
                               : "within " + std::to_string(timeoutMs) + " ms");
        if (status >= 0) {
            // Already waited for: nothing left for Stop to wait for.
            close(m_ToChild);
            m_ToChild = -1;
            close(m_FromChild);
            m_FromChild = -1;
            m_Pid = 0;
        }
        Stop();
        return false;
    }
    std::istringstream first(line);
    std::string ready;
    if (!(first >> ready >> m_InPort >> m_OutPort) || ready != "ready") {
        m_Error = "unexpected start: " + line;
        Stop();
        return false;
    }
    return true;
}

void CPeerProcess::Stop()
{
    if (m_Pid <= 0)
        return;
    WriteAll(m_ToChild, "quit\n");  // gone already when it fails; waited for below
    close(m_ToChild);
    m_ToChild = -1;
    bool ended = false;
    for (int i = 0; i < 50 && !ended; ++i) {
        ended = waitpid(m_Pid, nullptr, WNOHANG) == m_Pid;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!ended) {
        std::fprintf(stderr, "vexa_peer did not end within 5 s: killed\n");
        kill(m_Pid, SIGKILL);
        waitpid(m_Pid, nullptr, 0);
    }
    close(m_FromChild);
    m_FromChild = -1;
    m_Pid = 0;
}

bool CPeerProcess::ReadLine(std::string* line, DWORD timeoutMs)
{
    auto deadline = Steady::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        size_t end = m_Buffer.find('\n');
        if (end != std::string::npos) {
            *line = m_Buffer.substr(0, end);
            m_Buffer.erase(0, end + 1);
            return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
        if (left <= 0 || m_FromChild < 0)
            return false;
        pollfd fd{m_FromChild, POLLIN, 0};
        int ready = poll(&fd, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char chunk[4096];
        ssize_t got = read(m_FromChild, chunk, sizeof(chunk));
        if (got <= 0)
            return false;  // the program ended
        m_Buffer.append(chunk, static_cast<size_t>(got));
    }
}

std::vector<std::string> CPeerProcess::Command(const std::string& line, DWORD timeoutMs)
{
    std::vector<std::string> answer;
    if (m_Pid <= 0)
        return answer;
    if (!WriteAll(m_ToChild, line + "\n"))
        return answer;
    auto deadline = Steady::now() + std::chrono::milliseconds(timeoutMs);
    std::string got;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
        if (left < 0 || !ReadLine(&got, static_cast<DWORD>(left)))
            return {};
        answer.push_back(got);
        if (EndsAnswer(got))
            return answer;
    }
}

bool CPeerProcess::Send(const std::vector<BYTE>& bytes)
{
    std::string line = "send";
    char hex[4];
    for (BYTE b : bytes) {
        std::snprintf(hex, sizeof(hex), " %02X", b);
        line += hex;
    }
    std::vector<std::string> answer = Command(line);
    return answer.size() == 1 && answer[0] == "ok";
}

bool CPeerProcess::Report(PeerProgramReport* report)
{
    std::vector<std::string> lines = Command("trace");
    if (lines.size() < 2 || lines.back() != "end")
        return false;
    *report = PeerProgramReport{};
    for (size_t i = 0; i + 2 < lines.size(); ++i) {
        std::istringstream words(lines[i]);
        long long us;
        std::string direction;
        if (!(words >> us >> direction))
            return false;
        PeerTraceEntry entry{std::chrono::microseconds(us),
                             direction == "in" ? PeerDirection::Received : PeerDirection::Sent, {}};
        unsigned value;
        while (words >> std::hex >> value)
            entry.bytes.push_back(static_cast<BYTE>(value));
        report->trace.push_back(std::move(entry));
    }
    std::string word;
    std::istringstream counts(lines[lines.size() - 2]);
    return static_cast<bool>(counts >> word >> word >> report->checked >> word >> report->wrong >> word >>
                             report->malformed >> word >> report->unsent);
}
