#include "app/application/CStartupFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/base/Log.h"

namespace {

// The second name of a file that the start replaces: hidden, beside it, of this process.
std::string KeptName(const std::string& path)
{
    const size_t cut = path.find_last_of('/');
    const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    return folder + "." + name + ".start-" + std::to_string(getpid());
}

bool SameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

bool CStartupFiles::IDENTITY::operator==(const IDENTITY& other) const
{
    if (present != other.present)
        return false;
    return !present || (device == other.device && inode == other.inode && size == other.size &&
                        SameTime(modified, other.modified) && SameTime(changed, other.changed));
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
    const std::string kept = KeptName(target);
    unlink(kept.c_str());
    if (link(target.c_str(), kept.c_str()) == 0) {
        file->kept = kept;
        return;
    }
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

bool CStartupFiles::PutBack(FILE_NOTE& file)
{
    if (file.lock) {
        // Made by this program and still held by it.
        if (!file.existed && unlink(file.path.c_str()) != 0 && errno != ENOENT) {
            LogWrite(LogCategory::Files, "\"%s\", made by the start, cannot be removed (%s)", file.path.c_str(),
                     std::strerror(errno));
            return false;
        }
        return true;
    }
    if (!file.written)
        return true;
    if (!(IdentityOf(file.path) == file.wrote)) {
        LogWrite(LogCategory::Files, "\"%s\" was written by another program after the start: it stays as it is",
                 file.path.c_str());
        return true;
    }
    bool ok = true;
    if (!file.kept.empty()) {
        ok = rename(file.kept.c_str(), file.path.c_str()) == 0;
        if (ok)
            file.kept.clear();
    } else if (file.inMemory) {
        AtomicFile out;
        ok = out.Open(file.path.c_str()) &&
             std::fwrite(file.bytes.data(), 1, file.bytes.size(), out.Stream()) == file.bytes.size() && out.Commit();
    } else {
        ok = unlink(file.path.c_str()) == 0 || errno == ENOENT;
    }
    if (!ok)
        LogWrite(LogCategory::Files, "\"%s\", changed by the start, cannot be put back (%s)", file.path.c_str(),
                 std::strerror(errno));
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
            ok = PutBack(file) && ok;
        // A folder that holds anything else (the log of the start) stays.
        for (auto it = m_MadeFolders.rbegin(); it != m_MadeFolders.rend(); ++it)
            rmdir(it->c_str());
    }
    Clear();
    return ok;
}

void CStartupFiles::DropKept()
{
    for (FILE_NOTE& file : m_Files)
        if (!file.kept.empty())
            unlink(file.kept.c_str());
}

void CStartupFiles::Clear()
{
    if (m_Watching) {
        SetFileReplaceObserver(nullptr);
        m_Watching = false;
    }
    std::lock_guard<std::mutex> lock(m_Lock);
    DropKept();
    m_Files.clear();
    m_MadeFolders.clear();
}
