// Giving a reader a FIFO: the reader must refuse it rather than wait for a writer that never comes.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// A FIFO at path (made here, removed by the caller's folder).
inline bool MakeFifo(const std::string& path)
{
    return ::mkfifo(path.c_str(), 0644) == 0;
}

// Runs read on a worker thread; true when it returns without blocking on the FIFO. A reader that
// blocks is released (the FIFO is opened for writing and closed, so that it sees the end) after a
// generous bound, and the result is false: a hung reader fails the test instead of stalling it.
template <class Read>
bool ReturnsWithoutBlocking(const std::string& fifo, Read read)
{
    auto done = std::async(std::launch::async, read);
    if (done.wait_for(std::chrono::seconds(20)) == std::future_status::ready) {
        done.get();
        return true;
    }
    for (int attempt = 0; done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready; ++attempt) {
        if (attempt == 400) {
            std::fprintf(stderr, "reader of the FIFO %s cannot be released\n", fifo.c_str());
            std::_Exit(1);
        }
        int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }
    done.get();
    return false;
}

inline bool IsFifo(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}
