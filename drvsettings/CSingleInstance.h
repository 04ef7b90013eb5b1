// One running DriverSettings per program file. The first start of a program file holds a lock
// and listens on a local socket, both named after the program's whole path, in a folder of the
// user's own (mode 0700); a later start of the same file finds the lock taken and asks the first,
// through the socket, to raise its window. Copies in other folders have other names and run side by
// side. Other programs' windows are never searched.
#pragma once

#include <functional>
#include <memory>
#include <string>

class QLocalServer;

class CSingleInstance {
public:
    enum class State { First, Running, Unavailable };

    explicit CSingleInstance(std::string programPath);
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // Takes the lock. First: this start runs, and onRaise runs on the UI thread whenever a later
    // start asks. Running: another start of the same file holds it. Unavailable: no lock can be
    // had (no private folder); the start runs without one, as the first would.
    State Claim(std::function<void()> onRaise);
    // Asks the running start to raise its window; false when it could not be asked (logged).
    bool AskRunningToRaise(int boundMs = 2000);

    // The name of the lock and the socket: the program's whole path, hashed.
    static std::string NameOf(const std::string& programPath);
    // "$XDG_RUNTIME_DIR/DriverSettings", else "DriverSettings" in the user's data directory.
    static std::string Folder();

    const std::string& SocketPath() const { return m_SocketPath; }

private:
    std::string m_ProgramPath;
    std::string m_SocketPath;
    std::string m_LockPath;
    int m_LockFd = -1;
    std::unique_ptr<QLocalServer> m_Server;
};

// Brings the windows of this program to the front: the dialog (restored when minimised) and the
// modal window on top of it.
void RaiseAppletWindows();
