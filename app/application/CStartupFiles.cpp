#include "app/application/CStartupFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/base/Files.h"
#include "platform/base/Log.h"

void CStartupFiles::NoteFile(const CString& path)
{
    if (path.IsEmpty())
        return;
    const std::string name = path.GetString();
    for (const File& file : m_Files)
        if (file.path == name)
            return;
    File file;
    file.path = name;
    struct stat status {};
    if (lstat(name.c_str(), &status) == 0) {
        file.existed = true;
    } else if (errno != ENOENT) {
        // Whether it is there cannot be told: left as it is.
        LogWrite(LogCategory::Files, "\"%s\" cannot be looked at before the start (%s): it is not put back",
                 name.c_str(), std::strerror(errno));
        return;
    }
    if (file.existed && !ReadWholeFile(name.c_str(), &file.bytes)) {
        // What cannot be read cannot be put back either: left as it is.
        LogWrite(LogCategory::Files, "\"%s\" cannot be read before the start: it is not put back", name.c_str());
        return;
    }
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
    // The outermost first, so that the deepest come last.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (std::find(m_MadeFolders.begin(), m_MadeFolders.end(), *it) == m_MadeFolders.end())
            m_MadeFolders.push_back(*it);
}

bool CStartupFiles::Restore()
{
    bool ok = true;
    for (const File& file : m_Files) {
        if (!file.existed) {
            if (unlink(file.path.c_str()) != 0 && errno != ENOENT) {
                LogWrite(LogCategory::Files, "\"%s\", made by the start, cannot be removed (%s)", file.path.c_str(),
                         std::strerror(errno));
                ok = false;
            }
            continue;
        }
        std::vector<unsigned char> now;
        if (ReadWholeFile(file.path.c_str(), &now) && now == file.bytes)
            continue;
        AtomicFile out;
        const bool written = out.Open(file.path.c_str()) &&
                             std::fwrite(file.bytes.data(), 1, file.bytes.size(), out.Stream()) == file.bytes.size() &&
                             out.Commit();
        if (!written) {
            LogWrite(LogCategory::Files, "\"%s\", changed by the start, cannot be put back (%s)", file.path.c_str(),
                     std::strerror(errno));
            ok = false;
        }
    }
    // A folder that holds anything else (the log of the start) stays.
    for (auto it = m_MadeFolders.rbegin(); it != m_MadeFolders.rend(); ++it)
        rmdir(it->c_str());
    Clear();
    return ok;
}

void CStartupFiles::Clear()
{
    m_Files.clear();
    m_MadeFolders.clear();
}
