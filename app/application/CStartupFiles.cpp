#include "app/application/CStartupFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/base/Log.h"

namespace {

// The second names of a file that starts replace: hidden, beside it, one for each process
// (".<name>.start-<pid>"); this is the path up to the pid.
std::string KeptPrefix(const std::string& path)
{
    const size_t cut = path.find_last_of('/');
    const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    return folder + "." + name + ".start-";
}

std::string KeptName(const std::string& path)
{
    return KeptPrefix(path) + std::to_string(getpid());
}

// Removes the second names of the file that no process holds: those of starts that were killed
// (a start holds its own from before it is made until it goes, however its pid is used later).
void RemoveLeftKeptNames(const std::string& path)
{
    const std::string prefix = KeptPrefix(path);
    const size_t cut = prefix.find_last_of('/');
    const std::string folder = cut == std::string::npos ? std::string(".") : prefix.substr(0, cut);
    const std::string start = cut == std::string::npos ? prefix : prefix.substr(cut + 1);
    const std::string own = KeptName(path);
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() <= start.size() || name.compare(0, start.size(), start) != 0 ||
            !std::all_of(name.begin() + static_cast<std::ptrdiff_t>(start.size()), name.end(),
                         [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const std::string found = prefix.substr(0, cut + 1) + name;
        if (found != own && RemoveUnheldFile(found))
            LogWrite(LogCategory::Files, "\"%s\", left by a start that no longer runs, is removed", found.c_str());
    }
    closedir(dir);
}

// A shared lock on the file at the path, or -1 when none can be had. Another process may hold it
// alone for a moment (a start that looks for second names to remove, a save that just renamed it).
int HoldShared(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0)
            return fd;
        if (errno != EWOULDBLOCK && errno != EINTR)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::close(fd);
    return -1;
}

// Swaps the files of the two names in one step; false (errno) when it could not, EINVAL among
// others when the file system cannot swap.
bool Exchange(const std::string& a, const std::string& b)
{
    return renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

// The file system has no swap of two names, or no rename that keeps a file standing there.
bool Unsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

bool SameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

bool CStartupFiles::IDENTITY::operator==(const IDENTITY& other) const
{
    return SameFile(other) && (!present || SameTime(changed, other.changed));
}

bool CStartupFiles::IDENTITY::SameFile(const IDENTITY& other) const
{
    if (present != other.present)
        return false;
    return !present || (device == other.device && inode == other.inode && size == other.size &&
                        SameTime(modified, other.modified));
}

CStartupFiles::IDENTITY CStartupFiles::IdentityOf(const std::string& path)
{
    IDENTITY identity;
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0)
        return identity;
    identity.present = true;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    identity.size = status.st_size;
    identity.modified = status.st_mtim;
    identity.changed = status.st_ctim;
    return identity;
}

CStartupFiles::~CStartupFiles()
{
    Clear();
}

CStartupFiles::FILE_NOTE* CStartupFiles::Find(const std::string& path)
{
    for (FILE_NOTE& file : m_Files)
        if (file.path == path)
            return &file;
    return nullptr;
}

void CStartupFiles::Watch()
{
    if (m_Watching)
        return;
    SetFileReplaceObserver(this);
    m_Watching = true;
}

void CStartupFiles::NoteFile(const CString& path)
{
    if (path.IsEmpty())
        return;
    const std::string name = FollowedPath(path.GetString());
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (Find(name))
            return;
        FILE_NOTE file;
        file.path = name;
        file.existed = IdentityOf(name).present;
        m_Files.push_back(std::move(file));
    }
    RemoveLeftKeptNames(name);
    Watch();
}

void CStartupFiles::NoteLockFile(const CString& path, bool existed)
{
    if (path.IsEmpty())
        return;
    const std::string name = path.GetString();
    std::lock_guard<std::mutex> lock(m_Lock);
    if (FILE_NOTE* known = Find(name)) {
        known->lock = true;
        known->existed = existed;
        return;
    }
    FILE_NOTE file;
    file.path = name;
    file.lock = true;
    file.existed = existed;
    m_Files.push_back(std::move(file));
}

void CStartupFiles::NoteFolder(const CString& path)
{
    std::string folder = path.GetString();
    while (folder.size() > 1 && IsPathSeparator(folder.back()))
        folder.pop_back();
    std::vector<std::string> missing;
    while (!folder.empty() && folder != "/" && !DirectoryExists(folder.c_str())) {
        missing.push_back(folder);
        const size_t cut = folder.find_last_of("/\\");
        if (cut == std::string::npos)
            break;
        folder.resize(cut);
    }
    std::lock_guard<std::mutex> lock(m_Lock);
    // The outermost first, so that the deepest come last.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (std::find(m_MadeFolders.begin(), m_MadeFolders.end(), *it) == m_MadeFolders.end())
            m_MadeFolders.push_back(*it);
}

void CStartupFiles::Replacing(const std::string& target)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    FILE_NOTE* file = Find(target);
    if (!file || file->written || !file->kept.empty() || file->inMemory)
        return;
    // The file as it is before the start's first write: a second name keeps it whole, since the
    // write puts a new file in its place and leaves this one as it is.
    file->wasThere = IdentityOf(target).present;
    if (!file->wasThere)
        return;
    // Held before it has the second name: a start that removes the names of killed starts never
    // finds this one unheld.
    const std::string kept = KeptName(target);
    const int held = HoldShared(target);
    unlink(kept.c_str());
    if (held >= 0 && link(target.c_str(), kept.c_str()) == 0) {
        file->kept = kept;
        file->keptLock = held;
        return;
    }
    if (held >= 0)
        close(held);
    if (ReadWholeFile(target.c_str(), &file->bytes)) {
        file->inMemory = true;
        return;
    }
    // What cannot be kept cannot be put back either: left as the write leaves it.
    LogWrite(LogCategory::Files, "\"%s\" cannot be kept before the start writes it (%s): it is not put back",
             target.c_str(), std::strerror(errno));
    file->bytes.clear();
}

void CStartupFiles::Replaced(const std::string& target)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    FILE_NOTE* file = Find(target);
    if (!file)
        return;
    if (file->wasThere && file->kept.empty() && !file->inMemory) {
        // Not kept: this write is the start's no more than another program's.
        m_Files.erase(m_Files.begin() + (file - m_Files.data()));
        return;
    }
    file->written = true;
    file->wrote = IdentityOf(target);
}

bool CStartupFiles::RemoveLockFile(const FILE_NOTE& file)
{
    // Made by this program and still held by it.
    if (!file.existed && unlink(file.path.c_str()) != 0 && errno != ENOENT) {
        LogWrite(LogCategory::Files, "\"%s\", made by the start, cannot be removed (%s)", file.path.c_str(),
                 std::strerror(errno));
        return false;
    }
    return true;
}

bool CStartupFiles::PutBack(FILE_NOTE& file)
{
    if (!file.written)
        return true;
    auto otherWrote = [&file] {
        LogWrite(LogCategory::Files, "\"%s\" was written by another program after the start: it stays as it is",
                 file.path.c_str());
    };
    if (!(IdentityOf(file.path) == file.wrote)) {
        otherWrote();
        return true;
    }
    if (m_PutBackHook)
        m_PutBackHook(file.path);
    // Where the file system allows, the file is put back in one step that hands out what stood
    // there: another program's save, made since the comparison, goes back in place.
    bool ok = true;
    if (!file.kept.empty()) {
        if (Exchange(file.kept, file.path)) {
            if (!IdentityOf(file.kept).SameFile(file.wrote)) {
                otherWrote();
                ok = Exchange(file.kept, file.path);
            }
        } else {
            ok = Unsupported(errno) && rename(file.kept.c_str(), file.path.c_str()) == 0;
            if (ok)
                file.kept.clear();
        }
    } else if (file.inMemory) {
        AtomicFile out;
        ok = out.Open(file.path.c_str()) &&
             std::fwrite(file.bytes.data(), 1, file.bytes.size(), out.Stream()) == file.bytes.size() && out.Commit();
    } else {
        // Made by the start: taken out of the way under the second name, then looked at.
        file.kept = KeptName(file.path);
        if (rename(file.path.c_str(), file.kept.c_str()) != 0) {
            ok = errno == ENOENT;
            file.kept.clear();
        } else if (!IdentityOf(file.kept).SameFile(file.wrote)) {
            otherWrote();
            // Back in place, unless a later save stands there already.
            ok = renameat2(AT_FDCWD, file.kept.c_str(), AT_FDCWD, file.path.c_str(), RENAME_NOREPLACE) == 0 ||
                 errno == EEXIST || (Unsupported(errno) && rename(file.kept.c_str(), file.path.c_str()) == 0);
        }
    }
    if (!ok)
        LogWrite(LogCategory::Files, "\"%s\", changed by the start, cannot be put back (%s)", file.path.c_str(),
                 std::strerror(errno));
    DropKept(file);
    return ok;
}

bool CStartupFiles::Restore()
{
    // No write of the start from here on: what is put back is not watched.
    if (m_Watching) {
        SetFileReplaceObserver(nullptr);
        m_Watching = false;
    }
    bool ok = true;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (FILE_NOTE& file : m_Files)
            if (!file.lock)
                ok = PutBack(file) && ok;
        // The lock files once every file is back, in the reverse order of their taking: the
        // instance lock, taken first, goes last, while this program still holds it.
        for (auto it = m_Files.rbegin(); it != m_Files.rend(); ++it)
            if (it->lock)
                ok = RemoveLockFile(*it) && ok;
        // A folder that holds anything else (the log of the start) stays.
        for (auto it = m_MadeFolders.rbegin(); it != m_MadeFolders.rend(); ++it)
            rmdir(it->c_str());
    }
    Clear();
    return ok;
}

void CStartupFiles::DropKept(FILE_NOTE& file)
{
    // The name first, then its lock: it is never there unheld.
    if (!file.kept.empty())
        unlink(file.kept.c_str());
    file.kept.clear();
    if (file.keptLock >= 0)
        close(file.keptLock);
    file.keptLock = -1;
}

void CStartupFiles::Clear()
{
    if (m_Watching) {
        SetFileReplaceObserver(nullptr);
        m_Watching = false;
    }
    std::lock_guard<std::mutex> lock(m_Lock);
    for (FILE_NOTE& file : m_Files)
        DropKept(file);
    m_Files.clear();
    m_MadeFolders.clear();
}
