// What a start may change in the user's folders before it is sure to run: the profile with its
// lock files, the system data files and the folders that hold them. A noted file is watched while
// the start runs: before the start first replaces it, what was there is kept (a second name for the
// file, ".<name>.start-<pid>", no copy of its bytes where the folder allows one), under a shared
// lock (flock) that the start holds until the name goes. A start that ends puts back what it
// changed itself: a file it replaced as it was before (removed when there was none), unless another
// program has written it since; then the lock files it made are removed, the instance lock last; a
// folder made meanwhile is removed once it is empty again (what else is in it, such as the log,
// stays). A file the start never wrote is left as it is. Noting a file removes the second names of
// it that no process holds: those of starts that were killed.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/Files.h"

class CStartupFiles : private FileReplaceObserver {
public:
    CStartupFiles() = default;
    ~CStartupFiles();
    CStartupFiles(const CStartupFiles&) = delete;
    CStartupFiles& operator=(const CStartupFiles&) = delete;

    // Watches the file for the start's writes (once, however often it is noted).
    void NoteFile(const CString& path);
    // A lock file that this program holds; existed: whether it was there before the program took it.
    void NoteLockFile(const CString& path, bool existed);
    // Notes the folder and every folder above it that is not there.
    void NoteFolder(const CString& path);
    // Puts back what was noted and forgets it; false when something could not be put back.
    bool Restore();
    void Clear();

    // For tests: runs with the path of each file that Restore is about to put back, after it was
    // found as the start left it; kept by Clear.
    void SetPutBackHook(std::function<void(const std::string& path)> hook) { m_PutBackHook = std::move(hook); }

private:
    // Which file stands at a path: none, or its device, inode, size and change times.
    struct IDENTITY {
        bool present = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        timespec changed{};
        bool operator==(const IDENTITY& other) const;
        // The same file, its change time aside (a rename sets it).
        bool SameFile(const IDENTITY& other) const;
    };
    static IDENTITY IdentityOf(const std::string& path);

    struct FILE_NOTE {
        std::string path;    // as AtomicFile names it (FollowedPath)
        bool lock = false;   // a lock file: removed when it was not there
        bool existed = false;
        bool written = false;   // the start replaced it
        IDENTITY wrote;         // what the start's last write left at the path
        bool wasThere = false;  // a file stood there before the start's first write
        std::string kept;       // the second name of that file ("" none)
        int keptLock = -1;      // holds the shared lock on it
        bool inMemory = false;  // its bytes are held instead (no second name could be made)
        std::vector<unsigned char> bytes;
    };

    void Replacing(const std::string& target) override;
    void Replaced(const std::string& target) override;
    FILE_NOTE* Find(const std::string& path);
    void Watch();
    bool PutBack(FILE_NOTE& file);
    bool RemoveLockFile(const FILE_NOTE& file);
    static void DropKept(FILE_NOTE& file);

    std::function<void(const std::string& path)> m_PutBackHook;
    std::mutex m_Lock;
    bool m_Watching = false;
    std::vector<FILE_NOTE> m_Files;
    std::vector<std::string> m_MadeFolders;  // not there when noted; the deepest last
};
