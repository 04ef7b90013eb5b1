#include "platform/base/Files.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Native(const char* path)
{
    return path ? std::string(path) : std::string();
}

} // namespace

DirResult CreateDirectoryOne(const char* path)
{
    std::string p = Native(path);
    if (p.empty())
        return DirResult::Failed;
    if (::mkdir(p.c_str(), 0777) == 0)
        return DirResult::Created;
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
    for (size_t i = 1; i <= p.size(); ++i) {
        if (i == p.size() || p[i] == '/') {
            std::string part = p.substr(0, i);
            if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
                return false;
        }
    }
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
    std::string path(buffer, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return CString(slash == std::string::npos ? std::string(".") : path.substr(0, slash));
}

AtomicFile::~AtomicFile()
{
    Abandon();
}

bool AtomicFile::Open(const char* targetPath)
{
    Abandon();
    if (!targetPath || !*targetPath)
        return false;
    m_Target = targetPath;
    m_Temp = m_Target + ".tmp-XXXXXX";
    int fd = ::mkstemp(m_Temp.data());
    if (fd < 0) {
        m_Temp.clear();
        return false;
    }
    ::fchmod(fd, 0666 & ~[] { mode_t m = ::umask(0); ::umask(m); return m; }());
    m_Stream = ::fdopen(fd, "wb");
    if (!m_Stream) {
        ::close(fd);
        ::unlink(m_Temp.c_str());
        m_Temp.clear();
        return false;
    }
    return true;
}

bool AtomicFile::Commit()
{
    if (!m_Stream)
        return false;
    bool ok = std::fflush(m_Stream) == 0 && !std::ferror(m_Stream) && ::fsync(::fileno(m_Stream)) == 0;
    ok = (std::fclose(m_Stream) == 0) && ok;
    m_Stream = nullptr;
    if (ok)
        ok = ::rename(m_Temp.c_str(), m_Target.c_str()) == 0;
    if (!ok)
        ::unlink(m_Temp.c_str());
    m_Temp.clear();
    return ok;
}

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
}
