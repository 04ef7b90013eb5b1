// A file in memory that readers open by path: the bytes in an anonymous memory file, named
// "/proc/self/fd/<n>" (a regular file to every reader).
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

class MemoryFile {
public:
    MemoryFile(const std::uint8_t* data, size_t size) : m_Fd(memfd_create("fuzz", MFD_CLOEXEC))
    {
        if (m_Fd < 0)
            return;
        for (size_t done = 0; done < size;) {
            const ssize_t n = write(m_Fd, data + done, size - done);
            if (n <= 0)
                return;
            done += static_cast<size_t>(n);
        }
        m_Path = "/proc/self/fd/" + std::to_string(m_Fd);
    }
    ~MemoryFile()
    {
        if (m_Fd >= 0)
            close(m_Fd);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // Empty when the file could not be made.
    const std::string& Path() const { return m_Path; }

private:
    int m_Fd;
    std::string m_Path;
};
