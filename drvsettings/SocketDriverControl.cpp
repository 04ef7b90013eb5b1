/*
 * Opens a driver link as a connected local socket and carries each device request over it as one
 * bounded exchange. Open finds the socket, checks its owner and its peer, and takes the open reply
 * before a CSocketDevice receives the descriptor and becomes its owner. DeviceIoControl then sends
 * header, input and attached bytes in that order and reads the reply header and its output. The
 * descriptor is non-blocking, so SendAll and ReceiveAll try the call first and turn to WaitFor
 * only when it would block. A transfer that fails part way ends the connection for good.
 */
#include "drvsettings/SocketDriverControl.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/base/Log.h"
#include "tools/tqmx-host/ControlProtocol.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// Socket I/O against a deadline: false on error, end of stream or time-out (logged by the caller).
class CDeadline {
public:
    explicit CDeadline(int ms) : m_End(SteadyClock::now() + std::chrono::milliseconds(ms)) {}

    // Milliseconds left, 0 when past.
    int Left() const
    {
        // The cast drops fractions, so less than one full millisecond left already counts as
        // expired.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_End - SteadyClock::now()).count();
        return left > 0 ? static_cast<int>(left) : 0;
    }

private:
    // Fixed at construction, so all waits that share the object draw on one allowance: when
    // sending took 4000 of 5000 ms, 1000 ms remain for the reply.
    SteadyClock::time_point m_End;
};

// A time-out is kept apart from other failures because Why and Open report it differently.
enum class IoResult { Done, Failed, TimedOut };

// Sleeps until the descriptor is ready for events or the deadline passes. An interrupted poll
// starts again with the time then left, so signals cannot stretch the wait.
IoResult WaitFor(int fd, short events, const CDeadline& deadline)
{
    for (;;) {
        int left = deadline.Left();
        if (left == 0)
            return IoResult::TimedOut;
        pollfd p{fd, events, 0};
        int n = ::poll(&p, 1, left);
        // Hang-up and error count as ready too: the caller's next send or recv then meets the
        // actual condition. Other results, such as POLLNVAL, fail here.
        if (n > 0)
            return (p.revents & (events | POLLHUP | POLLERR)) ? IoResult::Done : IoResult::Failed;
        if (n == 0)
            return IoResult::TimedOut;
        if (errno != EINTR)
            return IoResult::Failed;
    }
}

// Repeats send until all bytes are taken, since a stream socket may accept only part of them. The
// deadline is looked at only when the socket would block; a size of 0 is Done at once.
IoResult SendAll(int fd, const uint8_t* bytes, size_t size, const CDeadline& deadline)
{
    while (size > 0) {
        // Without MSG_NOSIGNAL, writing to a host that has gone would raise SIGPIPE, which ends
        // the process by default; with it the call just returns an error.
        ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (n > 0) {
            bytes += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            IoResult wait = WaitFor(fd, POLLOUT, deadline);
            if (wait != IoResult::Done)
                return wait;
            continue;
        }
        return IoResult::Failed;
    }
    return IoResult::Done;
}

// Counterpart of SendAll: fills exactly size bytes, however the stream splits them. An end of
// stream before that is a failure, even if some bytes have arrived.
IoResult ReceiveAll(int fd, uint8_t* bytes, size_t size, const CDeadline& deadline)
{
    while (size > 0) {
        ssize_t n = ::recv(fd, bytes, size, 0);
        if (n > 0) {
            bytes += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n == 0)
            return IoResult::Failed;  // the host closed
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            IoResult wait = WaitFor(fd, POLLIN, deadline);
            if (wait != IoResult::Done)
                return wait;
            continue;
        }
        return IoResult::Failed;
    }
    return IoResult::Done;
}

const char* Why(IoResult result)
{
    return result == IoResult::TimedOut ? "no answer in time" : "connection lost";
}

// One open connection. It owns m_Fd, closes it on destruction, and holds -1 there once Break has
// run, which keeps the descriptor from being closed twice.
class CSocketDevice : public CDriverDevice {
public:
    CSocketDevice(int fd, std::string path, int timeoutMs) : m_Fd(fd), m_Path(std::move(path)), m_TimeoutMs(timeoutMs) {}
    ~CSocketDevice() override
    {
        if (m_Fd >= 0)
            ::close(m_Fd);
    }

    // Returns true once the whole reply has been read; the host's own result is in reply->Status,
    // so true does not mean that the request succeeded there. On false, reply is left untouched.
    bool DeviceIoControl(uint32_t code, std::span<const uint8_t> input, uint32_t outputLength, DriverIoReply* reply,
                         std::span<const uint8_t> attached) override
    {
        if (m_Fd < 0) {
            LogWrite(LogCategory::Driver, "Control %s: request 0x%X on a broken connection", m_Path.c_str(), code);
            return false;
        }
        // Checked before any byte is sent, so an oversized request is refused without losing the
        // connection. The limits also keep the casts to 32 bits below from cutting a length.
        if (input.size() > tqmxctl::kMaxInputLength || outputLength > tqmxctl::kMaxOutputLength ||
            attached.size() > tqmxctl::kMaxAttachedLength) {
            LogWrite(LogCategory::Driver, "Control %s: request 0x%X too long (%zu in, %u out, %zu attached)",
                     m_Path.c_str(), code, input.size(), outputLength, attached.size());
            return false;
        }
        tqmxctl::ControlRequestHeader header;
        header.Code = code;
        header.InputLength = static_cast<uint32_t>(input.size());
        header.OutputLength = outputLength;
        header.AttachedLength = static_cast<uint32_t>(attached.size());
        auto head = tqmxctl::EncodeRequestHeader(header);
        // One deadline covers both directions of the exchange; it is not renewed for each part.
        CDeadline deadline(m_TimeoutMs);
        IoResult io = SendAll(m_Fd, head.data(), head.size(), deadline);
        if (io == IoResult::Done && !input.empty())
            io = SendAll(m_Fd, input.data(), input.size(), deadline);
        if (io == IoResult::Done && !attached.empty())
            io = SendAll(m_Fd, attached.data(), attached.size(), deadline);
        if (io != IoResult::Done)
            return Break(code, Why(io));

        std::array<uint8_t, tqmxctl::kReplyHeaderSize> answer{};
        io = ReceiveAll(m_Fd, answer.data(), answer.size(), deadline);
        if (io != IoResult::Done)
            return Break(code, Why(io));
        tqmxctl::ControlReplyHeader replyHeader;
        // The requested output length goes in for checking the header. If it is not accepted, the
        // place where the next reply starts is unknown, so the connection has to go.
        if (!tqmxctl::DecodeReplyHeader(answer.data(), answer.size(), outputLength, &replyHeader))
            return Break(code, "reply not understood");
        std::vector<uint8_t> output(replyHeader.OutputLength);
        if (!output.empty()) {
            io = ReceiveAll(m_Fd, output.data(), output.size(), deadline);
            if (io != IoResult::Done)
                return Break(code, Why(io));
        }
        // Filled in only now, so the caller never sees a status without its output.
        reply->Status = replyHeader.Status;
        reply->Information = replyHeader.Information;
        reply->Output = std::move(output);
        return true;
    }

private:
    // A connection that lost its place in the stream is closed; later requests fail.
    bool Break(uint32_t code, const char* why)
    {
        LogWrite(LogCategory::Driver, "Control %s: request 0x%X failed: %s", m_Path.c_str(), code, why);
        ::close(m_Fd);
        m_Fd = -1;
        return false;
    }

    int m_Fd;
    std::string m_Path;
    int m_TimeoutMs;
};

}  // namespace

// A limit of zero or less is stored as 1 ms.
CSocketDriverControl::CSocketDriverControl(std::string folder, int timeoutMs)
    : m_Folder(std::move(folder)), m_TimeoutMs(timeoutMs > 0 ? timeoutMs : 1)
{
}

// Null stands for every failure to open. Each return after the socket is created closes fd first,
// except the last, which hands it to the device.
std::unique_ptr<CDriverDevice> CSocketDriverControl::Open(std::u16string_view link)
{
    std::string folder = m_Folder.empty() ? tqmxctl::ControlSocketFolder() : m_Folder;
    std::string path = tqmxctl::ControlSocketPath(link, folder);
    if (path.empty()) {
        LogWrite(LogCategory::Driver, "Control: no socket for a link in \"%s\"", folder.c_str());
        return nullptr;
    }
    // Not there: quietly none, as a device that is not plugged in.
    struct stat st;
    // lstat does not follow a symbolic link, so a link placed at the path fails the S_ISSOCK test
    // below.
    if (::lstat(path.c_str(), &st) != 0)
        return nullptr;
    if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) {
        LogWrite(LogCategory::Driver, "Control %s: not a socket of this user, not used", path.c_str());
        return nullptr;
    }

    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        LogWrite(LogCategory::Driver, "Control %s: no socket (%s)", path.c_str(), std::strerror(errno));
        return nullptr;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int connected;
    do {
        connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    } while (connected != 0 && errno == EINTR);
    if (connected != 0) {
        // A socket left behind by a host that ended refuses: no device.
        if (errno != ECONNREFUSED && errno != ENOENT)
            LogWrite(LogCategory::Driver, "Control %s: cannot connect (%s)", path.c_str(), std::strerror(errno));
        ::close(fd);
        return nullptr;
    }
    // The file's owner says nothing about who is listening now, so the kernel is asked for the
    // credentials of the peer as well.
    ucred peer{};
    socklen_t peerSize = sizeof(peer);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) != 0 || peer.uid != ::geteuid()) {
        LogWrite(LogCategory::Driver, "Control %s: served by another user, not used", path.c_str());
        ::close(fd);
        return nullptr;
    }

    // The host speaks first after a connect. This reply must be consumed here, or its bytes would
    // be taken for the start of the first request's reply.
    std::array<uint8_t, tqmxctl::kOpenReplySize> answer{};
    CDeadline deadline(m_TimeoutMs);
    IoResult io = ReceiveAll(fd, answer.data(), answer.size(), deadline);
    uint32_t status = 0;
    if (io != IoResult::Done || !tqmxctl::DecodeOpenReply(answer.data(), answer.size(), &status)) {
        // A refused open closes without a word when the host has none to give; only a time-out
        // and a wrong answer are worth a line.
        if (io == IoResult::TimedOut)
            LogWrite(LogCategory::Driver, "Control %s: open not answered in time", path.c_str());
        else if (io == IoResult::Done)
            LogWrite(LogCategory::Driver, "Control %s: open answer not understood", path.c_str());
        ::close(fd);
        return nullptr;
    }
    // The host answered but refused the open; this is passed on as no device, without a log line.
    if (status != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<CSocketDevice>(fd, std::move(path), m_TimeoutMs);
}
