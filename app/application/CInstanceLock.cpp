#include "app/application/CInstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

CInstanceLock::TakeHook g_TakeHook;

} // namespace

CInstanceLock::TakeHook CInstanceLock::SetTakeHook(TakeHook hook)
{
    std::swap(hook, g_TakeHook);
    return hook;
}

CInstanceLock::~CInstanceLock()
{
    Release();
}

CInstanceLock::Result CInstanceLock::Take(const std::string& path)
{
    if (m_Fd >= 0)
        return LOCK_TAKEN;
    if (g_TakeHook)
        g_TakeHook(path);
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    // A program that ends may remove the lock file it made while it holds it: a lock taken on a file
    // that is no longer the one at the path is taken again on the new one.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return LOCK_NO_FILE;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool held = errno == EWOULDBLOCK;
            ::close(fd);
            return held ? LOCK_HELD : LOCK_NO_FILE;
        }
        struct stat locked {};
        struct stat named {};
        if (::fstat(fd, &locked) == 0 && ::stat(path.c_str(), &named) == 0 && locked.st_dev == named.st_dev &&
            locked.st_ino == named.st_ino) {
            m_Fd = fd;
            return LOCK_TAKEN;
        }
        ::close(fd);
    }
    return LOCK_NO_FILE;
}

void CInstanceLock::Release()
{
    if (m_Fd < 0)
        return;
    ::flock(m_Fd, LOCK_UN);
    ::close(m_Fd);
    m_Fd = -1;
}
