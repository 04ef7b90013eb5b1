// The lock that one running program holds on its profile folder: a lock file beside the profile,
// locked (flock) from Take until the object goes or the process ends, so that a second program on
// the same profile finds it held, even after the first one ended without cleaning up.
#pragma once

#include <functional>
#include <string>

class CInstanceLock {
public:
    enum Result {
        LOCK_TAKEN,   // this program holds it
        LOCK_HELD,    // another process holds it
        LOCK_NO_FILE  // the lock file cannot be made or locked: no other program is known
    };

    CInstanceLock() = default;
    ~CInstanceLock();
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

    // Locks the file (made, with its folder, when missing) without waiting. Taking it again while
    // held gives LOCK_TAKEN. A lock got on a file that its holder removed meanwhile (a start that
    // ended removes the lock file it made) is taken again on the file now at the path.
    Result Take(const std::string& path);
    void Release();
    bool IsTaken() const { return m_Fd >= 0; }

    // For tests: runs with the path before every Take that is not already held, so that a test
    // can act at that point (another program ending); returns the hook it replaces.
    using TakeHook = std::function<void(const std::string& path)>;
    static TakeHook SetTakeHook(TakeHook hook);

private:
    int m_Fd = -1;
};
