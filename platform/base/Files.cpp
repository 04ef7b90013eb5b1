/*
 * Wraps POSIX file calls for testing, creating, reading, appending and deleting, and replaces
 * files as a whole through AtomicFile. A save goes through Open, writes to the stream and Commit:
 * Open claims a locked temporary file in the target's folder, and Commit renames it over the
 * target. Abandon drops an unfinished save. The lock on a temporary file tells a running save from
 * a leftover, which later saves remove. Commits share one observer, guarded by a reader-writer
 * lock.
 */
#include "platform/base/Files.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <mutex>
#include <shared_mutex>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

std::string Native(const char* path)
{
    return path ? std::string(path) : std::string();
}

constexpr size_t kNameMax = 255;   // bytes of one name on the usual file systems
constexpr int kTempSlots = 8;      // saves of one target that may run at once
constexpr int kLinkHops = 40;

// Commits hold this shared while they call the observer; changing the observer takes it
// exclusively. A callback must therefore not call SetFileReplaceObserver, which would wait for the
// lock its own commit holds.
std::shared_mutex g_ObserverLock;
FileReplaceObserver* g_Observer = nullptr;

int RefusedKind(mode_t mode)
{
    return S_ISDIR(mode) ? EISDIR : EINVAL;
}

// The path with the symbolic links of its last part followed; a missing final target is the
// path of the file a save creates.
bool FollowLinks(std::string path, std::string& resolved)
{
    // Hop 0 looks at the given path itself, so 40 links are followed and a 41st ends in ELOOP,
    // which also stops links that point at each other.
    for (int hop = 0;; ++hop) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT)
                return false;
            resolved = path;
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            resolved = path;
            return true;
        }
        if (hop >= kLinkHops) {
            errno = ELOOP;
            return false;
        }
        // The extra byte makes a cut-off result visible: a 10-byte link gets an 11-byte buffer,
        // and readlink returning 10 proves that it all fitted. A result that fills the buffer may
        // be incomplete, so the buffer doubles and the link is read again.
        std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        ssize_t n;
        while ((n = ::readlink(path.c_str(), link.data(), link.size())) >= static_cast<ssize_t>(link.size()))
            link.resize(link.size() * 2);
        if (n < 0)
            return false;
        if (n == 0) {
            errno = ENOENT;
            return false;
        }
        link.resize(static_cast<size_t>(n));
        if (link[0] == '/') {
            path = link;
        } else {
            // A relative link counts from the folder that holds it: "/data/a.txt" pointing to
            // "real/b.txt" becomes "/data/real/b.txt".
            size_t slash = path.rfind('/');
            path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + link;
        }
    }
}

// The result becomes part of a file name, so it must be the same in each run; otherwise a later
// save would not find the leftovers of an earlier one. The multiplication wraps at 32 bits by
// design.
uint32_t NameHash(const std::string& name)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : name)
        h = (h ^ c) * 16777619u;
    return h;
}

// The temporary file of one save slot of the target: ".<name>.tmp-vexa<slot>" in the target's
// folder. A name too long for that keeps its start (whole UTF-8 characters) and adds "~<hash>".
std::string TempPath(const std::string& folder, const std::string& name, int slot)
{
    std::string tail = ".tmp-vexa" + std::to_string(slot);
    // With a one-digit slot the tail has 10 bytes, so names up to 244 bytes fit unshortened: 1 +
    // 244 + 10 = 255.
    if (1 + name.size() + tail.size() <= kNameMax)
        return folder + "." + name + tail;
    char hash[16];
    std::snprintf(hash, sizeof hash, "~%08x", static_cast<unsigned>(NameHash(name)));
    // For a one-digit slot this is 255 - 1 - 9 - 10 = 235 bytes of the name. If byte 235 continues
    // a UTF-8 character, the cut moves back to that character's first byte, which is then left out
    // as well.
    size_t keep = kNameMax - 1 - std::strlen(hash) - tail.size();
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    return folder + "." + name.substr(0, keep) + hash + tail;
}

// Takes the lock of a temporary file just made; false when a sweep of another save got there
// first and removed it. A file system without locks is used without one.
bool LockNewTemp(int fd)
{
    // Only EWOULDBLOCK means that somebody else holds the file; other errors count as a file
    // system without locks.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno != EWOULDBLOCK;
    struct stat st;
    // A sweep may have locked, unlinked and closed the file before our lock succeeded. The
    // descriptor still works then, but its link count is 0 and there is no name left to rename.
    return ::fstat(fd, &st) == 0 && st.st_nlink > 0;
}

} // namespace

// Deletes a regular file only if its lock can be taken at once, which shows that no running save
// holds it. A file that is already gone counts as removed.
bool RemoveUnheldFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT;
    struct stat held, named;
    // The name is compared with the open file after locking, because it may have come to stand for
    // another file since the open. Equal device and inode numbers show that the unlink hits the
    // file that was locked.
    bool removed = ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                   ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
                   held.st_ino == named.st_ino && ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

DirResult CreateDirectoryOne(const char* path)
{
    std::string p = Native(path);
    if (p.empty())
        return DirResult::Failed;
    if (::mkdir(p.c_str(), 0777) == 0)
        return DirResult::Created;
    // mkdir reports EEXIST for anything of that name, so Exists does not prove that it is a
    // folder.
    return errno == EEXIST ? DirResult::Exists : DirResult::Failed;
}

bool CreateDirectoryTree(const char* path)
{
    std::string p = Native(path);
    if (p.empty())
        return false;
    for (char& c : p)
        if (c == '\\')
            c = '/';
    // Starting at 1 skips a leading slash. For "a/b" the loop makes "a" at i = 1 and "a/b" at i =
    // 3.
    for (size_t i = 1; i <= p.size(); ++i) {
        if (i == p.size() || p[i] == '/') {
            std::string part = p.substr(0, i);
            if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
                return false;
        }
    }
    // EEXIST was accepted above even for a plain file, so the end result is checked here.
    return DirectoryExists(p.c_str());
}

bool FileExists(const char* path)
{
    struct stat st;
    return path && ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const char* path)
{
    struct stat st;
    return path && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteFileAt(const char* path)
{
    return path && ::unlink(path) == 0;
}

CString UserDataDirectory()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg)
        return CString(std::string(xdg) + "/VEXA");
    const char* home = std::getenv("HOME");
    return CString(std::string(home && *home ? home : ".") + "/.local/share/VEXA");
}

CString ExecutableDirectory()
{
    char buffer[4096];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return CString(".");
    // readlink writes no terminating zero, so the length must come from n.
    std::string path(buffer, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return CString(slash == std::string::npos ? std::string(".") : path.substr(0, slash));
}

// Returns a descriptor for a regular file, or -1 with errno set. The type is checked before the
// open, so that a device or FIFO is not opened needlessly, and again on the descriptor, because
// the path may have changed in between.
int OpenForReading(const char* path)
{
    if (!path || !*path) {
        errno = ENOENT;
        return -1;
    }
    struct stat st;
    if (::stat(path, &st) != 0)
        return -1;
    if (!S_ISREG(st.st_mode)) {
        errno = RefusedKind(st.st_mode);
        return -1;
    }
    // Non-blocking, so that a FIFO put in its place meanwhile cannot stall the open.
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // If fstat failed, st still holds the regular file seen by stat, so errno is the reason;
        // otherwise the new type is.
        int error = S_ISREG(st.st_mode) ? errno : RefusedKind(st.st_mode);
        ::close(fd);
        errno = error;
        return -1;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

FILE* FOpenForReading(const char* path)
{
    int fd = OpenForReading(path);
    if (fd < 0)
        return nullptr;
    FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

// Appends to bytes without clearing it first. After a failure, the part read so far may remain in
// it.
bool ReadWholeFile(const char* path, std::vector<unsigned char>* bytes)
{
    FILE* file = FOpenForReading(path);
    if (!file)
        return false;
    unsigned char block[1 << 16];
    size_t got;
    bool ok = true;
    try {
        // Room for the whole file at once, so that the bytes are not copied again and again.
        struct stat info;
        // The size is only a hint for the reservation; the loop reads to the end even if the file
        // reports 0 or grows meanwhile.
        if (::fstat(::fileno(file), &info) == 0 && info.st_size > 0)
            bytes->reserve(bytes->size() + static_cast<size_t>(info.st_size));
        while ((got = std::fread(block, 1, sizeof block, file)) > 0)
            bytes->insert(bytes->end(), block, block + got);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    ok = ok && !std::ferror(file);
    std::fclose(file);
    return ok;
}

// Hands the text over in one write in append mode, repeated only when a signal interrupted it
// before anything was written. A short write returns false, but the part already written stays in
// the file.
bool AppendWholeText(const char* path, const std::string& text)
{
    int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0)
        return false;
    ssize_t written;
    do {
        written = ::write(fd, text.data(), text.size());
    } while (written < 0 && errno == EINTR);
    bool ok = written == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && ok;
}

AtomicFile::~AtomicFile()
{
    Abandon();
}

std::string FollowedPath(const char* path)
{
    std::string resolved;
    if (!path || !FollowLinks(path, resolved))
        return path ? path : "";
    return resolved;
}

// Waits for commits that are in their observer calls, so once this returns the previous observer
// is no longer called and its owner may destroy it.
FileReplaceObserver* SetFileReplaceObserver(FileReplaceObserver* observer)
{
    std::unique_lock<std::shared_mutex> lock(g_ObserverLock);
    FileReplaceObserver* previous = g_Observer;
    g_Observer = observer;
    return previous;
}

// Drops any save still open on this object, then prepares a new one. The target's contents stay
// untouched until Commit.
bool AtomicFile::Open(const char* targetPath)
{
    Abandon();
    if (!targetPath || !*targetPath) {
        errno = ENOENT;
        return false;
    }
    if (!FollowLinks(targetPath, m_Target))
        return false;
    size_t slash = m_Target.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : m_Target.substr(0, slash + 1);
    std::string name = m_Target.substr(folder.size());
    if (name.empty()) {
        errno = EISDIR;
        return false;
    }

    // The target as opening it for writing would find it. A folder is left to the rename, which
    // fails without touching it.
    struct stat st;
    bool exists = ::stat(m_Target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT)
        return false;
    if (exists && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        errno = EINVAL;
        return false;
    }
    m_Replaces = exists && S_ISREG(st.st_mode);
    if (m_Replaces) {
        // A rename needs write permission on the folder only, so without this probe a save would
        // replace a read-only file. There is no O_TRUNC, so the contents survive.
        int probe = ::open(m_Target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (probe < 0)
            return false;
        ::close(probe);
        m_Mode = st.st_mode & 07777;
        m_Uid = st.st_uid;
        m_Gid = st.st_gid;
    }

    // A replacement stays private until Commit gives it the target's mode; a new file gets the
    // umask's mode from the kernel.
    const mode_t createMode = m_Replaces ? 0600 : 0666;
    int fd = -1;
    int slot = 0;
    for (; slot < kTempSlots && fd < 0; ++slot) {
        std::string temp = TempPath(folder, name, slot);
        // The first attempt may meet a leftover; once that is removed, the second can create the
        // file. A name still in use leads on to the next slot.
        for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
            fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, createMode);
            if (fd >= 0) {
                if (!LockNewTemp(fd)) {
                    ::close(fd);
                    fd = -1;
                    break;
                }
                m_Temp = temp;
            } else if (errno != EEXIST) {
                // Errors such as a missing folder would hit the other slots too, so the search
                // ends here.
                return false;
            } else if (!RemoveUnheldFile(temp)) {
                break;  // in use by another save
            }
        }
    }
    if (fd < 0) {
        errno = EBUSY;
        return false;
    }
    // The loop's increment has already run after the successful slot: a save that took slot 2
    // arrives with 3 and sweeps slots 3 to 7. Files of running saves survive, as their locks are
    // held.
    for (int other = slot; other < kTempSlots; ++other)
        RemoveUnheldFile(TempPath(folder, name, other));

    // A duplicate shares the flock with the original descriptor, so closing the stream in Commit
    // does not release it. Otherwise another save could sweep the temporary file away before the
    // rename.
    m_LockFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    m_Stream = m_LockFd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!m_Stream) {
        int error = errno;
        ::close(fd);
        Abandon();
        errno = error;
        return false;
    }
    return true;
}

bool AtomicFile::Commit(Sync sync)
{
    if (!m_Stream)
        return false;
    int fd = ::fileno(m_Stream);
    bool ok = std::fflush(m_Stream) == 0 && !std::ferror(m_Stream);
    // The owner is set before the mode because changing the owner can clear the set-user-ID and
    // set-group-ID bits, which fchmod then restores.
    if (ok && m_Replaces) {
        // Best effort: a file system without owners or modes keeps its own.
        if ((m_Uid != ::geteuid() || m_Gid != ::getegid()) && ::fchown(fd, m_Uid, m_Gid) != 0)
            (void)::fchown(fd, static_cast<uid_t>(-1), m_Gid);
        (void)::fchmod(fd, m_Mode);
    }
    // Syncing before the rename keeps a crash from leaving the target's name on contents that
    // never reached the disk. It must follow the fflush, since fsync knows nothing of bytes still
    // in the stream's buffer.
    ok = ok && (sync == Sync::Unsynced || ::fsync(fd) == 0);
    ok = std::fclose(m_Stream) == 0 && ok;  // the lock stays with m_LockFd
    m_Stream = nullptr;
    if (ok) {
        // Held across both calls, so the observer that got Replacing is also the one that gets
        // Replaced. When the rename fails, Replacing has no matching Replaced.
        std::shared_lock<std::shared_mutex> observing(g_ObserverLock);
        if (g_Observer)
            g_Observer->Replacing(m_Target);
        ok = ::rename(m_Temp.c_str(), m_Target.c_str()) == 0;
        // Saved at once because the observer's callback may change errno.
        const int renamed = errno;
        if (ok && g_Observer)
            g_Observer->Replaced(m_Target);
        errno = renamed;
    }
    int error = errno;
    // The unlink comes before the lock is released; afterwards another save could own a file of
    // the same name, and this would delete it.
    if (!ok)
        ::unlink(m_Temp.c_str());
    m_Temp.clear();
    ::close(m_LockFd);
    m_LockFd = -1;
    errno = error;
    return ok;
}

// Can be called repeatedly, since each part is reset once it is released. The target is never
// touched.
void AtomicFile::Abandon()
{
    if (m_Stream) {
        std::fclose(m_Stream);
        m_Stream = nullptr;
    }
    if (!m_Temp.empty()) {
        ::unlink(m_Temp.c_str());
        m_Temp.clear();
    }
    if (m_LockFd >= 0) {
        ::close(m_LockFd);
        m_LockFd = -1;
    }
}
