// A virtual X server (Xvfb) of the test's own, on the first free display it finds, the leak
// suppressions of a child on it, and the lookup of a program on the PATH.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/main/ChildProgram.h"

// A program of the PATH, or empty.
inline std::string OnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0)
            return folder + "/" + name;
    return {};
}

// What a command (an X tool) prints, with its errors.
inline std::string CommandOutput(const std::string& command)
{
    std::string text;
    if (FILE* out = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[512];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof(buffer), out)) > 0)
            text.append(buffer, n);
        pclose(out);
    }
    return text;
}

class XServer {
public:
    // Bound against a hang only: of the server's start.
    static constexpr auto kServerBound = std::chrono::seconds(30);

    ~XServer() { m_Server.Kill(); }
    // Empty once it runs, else why not. options: Xvfb's own beside the screen and the display.
    std::string Start(const std::vector<std::string>& options = {})
    {
        const std::string program = OnPath("Xvfb");
        if (program.empty())
            return "Xvfb is not installed";
        int ends[2];
        if (pipe(ends) != 0)
            return "no pipe";
        std::vector<std::string> argv{program, "-displayfd", std::to_string(ends[1]), "-screen", "0",
                                      "1280x1024x24", "-nolisten", "tcp"};
        argv.insert(argv.end(), options.begin(), options.end());
        m_Server.SendErrorsTo("/dev/null");  // its notes on the displays it tried
        const bool started = m_Server.Start(argv, {});
        close(ends[1]);
        std::string number;
        const auto until = std::chrono::steady_clock::now() + kServerBound;
        char c = 0;
        while (started && std::chrono::steady_clock::now() < until) {
            pollfd wait{ends[0], POLLIN, 0};
            if (poll(&wait, 1, 100) <= 0)
                continue;
            if (read(ends[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(ends[0]);
        if (!started || number.empty() || c != '\n')
            return "Xvfb did not start";
        m_Display = ":" + number;
        return {};
    }
    // Starts the server on the display (":N") with these options alone, as a user starts one, and
    // does not wait for it; false when it cannot be started.
    bool StartOn(const std::string& display, const std::vector<std::string>& options)
    {
        const std::string program = OnPath("Xvfb");
        if (program.empty())
            return false;
        std::vector<std::string> argv{program, display};
        argv.insert(argv.end(), options.begin(), options.end());
        m_Server.SendErrorsTo("/dev/null");
        m_Display = display;
        return m_Server.Start(argv, {});
    }
    const std::string& Display() const { return m_Display; }
    // Whether the server still runs.
    bool Running() { return m_Server.Running(); }
    // Ends the server at once (SIGKILL), as a crash would.
    void Kill() { m_Server.Kill(); }

private:
    ChildProgram m_Server;
    std::string m_Display;
};

// The leak suppressions of a child on an X server, in a file of their own while the object lives:
// Qt on X11 talks to the session bus, whose library keeps a buffer to the end.
class XChildLeaks {
public:
    XChildLeaks()
    {
        const int file = mkstemp(m_Path);
        const std::string leak = "leak:libdbus-1.so\n";
        m_Made = file >= 0 && write(file, leak.data(), leak.size()) == static_cast<ssize_t>(leak.size());
        if (file >= 0)
            close(file);
    }
    ~XChildLeaks() { unlink(m_Path); }
    XChildLeaks(const XChildLeaks&) = delete;
    XChildLeaks& operator=(const XChildLeaks&) = delete;

    bool Made() const { return m_Made; }
    // The child's setting that names them.
    std::string Setting() const { return std::string("LSAN_OPTIONS=suppressions=") + m_Path + ":print_suppressions=0"; }

private:
    char m_Path[32] = "/tmp/vexa-x11-leaks-XXXXXX";
    bool m_Made = false;
};
