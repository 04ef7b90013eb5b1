/*
 * One server thread polls a wake descriptor, the listening sockets and the open connections, and
 * carries each request to the control device. Bytes go from Receive into In, Process cuts requests
 * out of them, Execute runs each on the connection's own open of the device, and Flush sends the
 * answer. Whether Out is empty steers all of this: a connection with an answer pending is polled
 * for writing only and takes no further request. While the thread runs, the connections and the
 * log table are its own; Stop touches them after joining it. Other threads read only the counters,
 * through a lock or an atomic.
 */
#include "tools/tqmx-host/CControlServer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "driver/control/ControlRequests.h"
#include "platform/base/Log.h"
#include "platform/kernel/Client.h"
#include "tools/tqmx-host/ControlRequestReader.h"

namespace {

// Works for one digit only, as the number is added to the character '0': 1 gives
// "\\.\Tqmx4402001".
std::u16string LinkOf(int number)
{
    return u"\\\\.\\Tqmx440200" + std::u16string(1, static_cast<char16_t>(u'0' + number));
}

// Makes the folder (and its parents) when missing; it must be a folder of this user that nobody
// else may enter.
bool PrivateFolder(const std::string& folder)
{
    if (folder.empty() || folder[0] != '/')
        return false;
    // Each round makes one prefix of the path: "/a/b/c" gives "/a", "/a/b" and, when no slash is
    // left, "/a/b/c". A part that exists already is passed over.
    for (size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
        std::string part = at == std::string::npos ? folder : folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            LogWrite(LogCategory::Driver, "Control sockets: folder %s cannot be made (%s)", part.c_str(),
                     std::strerror(errno));
            return false;
        }
        if (at == std::string::npos)
            break;
    }
    struct stat st;
    // lstat does not follow a symbolic link, so a link standing where the folder should be fails
    // the directory test, wherever it leads.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        LogWrite(LogCategory::Driver, "Control sockets: %s is no folder of this user, not used", folder.c_str());
        return false;
    }
    // The mask picks the rights of group and others: 0755 leaves 055 and is changed to 0700, while
    // 0700 leaves 0 and is kept.
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
        LogWrite(LogCategory::Driver, "Control sockets: %s cannot be made private", folder.c_str());
        return false;
    }
    return true;
}

// A socket file left by a host that ended is removed; one that still answers belongs to a host
// that runs, and anything else is not ours to remove.
bool FreeSocketPath(const std::string& path)
{
    struct stat st;
    // A path that does not exist is free; another lstat error leaves its state unknown and counts
    // as not free.
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) {
        LogWrite(LogCategory::Driver, "Control sockets: %s is in the way and not ours, not replaced", path.c_str());
        return false;
    }
    int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The terminating zero is copied too, so the path must be shorter than sun_path, which is 108
    // bytes on Linux.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // A socket file whose host has ended stays on disk but refuses connections, which tells it
    // from one that is served.
    bool answers = probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    if (probe >= 0)
        ::close(probe);
    if (answers) {
        LogWrite(LogCategory::Driver, "Control sockets: %s is served by another host", path.c_str());
        return false;
    }
    return ::unlink(path.c_str()) == 0;
}

// Returns the listening descriptor, or -1 with nothing left open. It is non-blocking, so a client
// that gives up between poll and accept cannot hold up the server thread.
int Listen(const std::string& path)
{
    if (!FreeSocketPath(path))
        return -1;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // The folder keeps everyone else out while the socket's own mode is set.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::chmod(path.c_str(), 0600) != 0 ||
        ::listen(fd, 8) != 0) {
        LogWrite(LogCategory::Driver, "Control sockets: %s cannot be served (%s)", path.c_str(), std::strerror(errno));
        ::close(fd);
        ::unlink(path.c_str());
        return -1;
    }
    return fd;
}

} // namespace

// An answer in Out blocks the next request, while In may already hold bytes of later ones. Close
// releases the handles but leaves the object in m_Open; the caller removes it.
struct CControlServer::Connection {
    int Fd = -1;
    int Number = 0;
    // Null when the device refused the open; such a connection lives only until its open answer is
    // sent.
    HANDLE File = nullptr;
    HANDLE Event = nullptr;  // the event its private readers name, made at the first one
    bool Closing = false;    // ends once the pending bytes are out
    CControlRequestReader Reader;
    std::vector<uint8_t> In;   // received, not yet taken by the reader
    std::vector<uint8_t> Out;  // the answer being sent
    size_t Sent = 0;
    std::chrono::steady_clock::time_point Active = std::chrono::steady_clock::now();  // last progress
};

CControlServer::CControlServer(std::string folder, int stallBound, int idleBound)
    : m_Folder(folder.empty() ? tqmxctl::ControlSocketFolder() : std::move(folder)), m_StallBound(stallBound),
      m_IdleBound(idleBound)
{
}

CControlServer::~CControlServer()
{
    // A thread still joinable when its std::thread is destroyed would end the process.
    Stop();
}

// A second call while the thread exists changes nothing. One usable socket is enough: a link whose
// path or socket fails is skipped and the others are served.
bool CControlServer::Start()
{
    if (m_Thread.joinable())
        return true;
    if (!PrivateFolder(m_Folder))
        return false;
    bool any = false;
    for (int i = 0; i < kLinks; ++i) {
        m_Paths[i] = tqmxctl::ControlSocketPath(LinkOf(i + 1), m_Folder);
        m_Listeners[i] = m_Paths[i].empty() ? -1 : Listen(m_Paths[i]);
        if (m_Listeners[i] < 0)
            m_Paths[i].clear();
        any = any || m_Listeners[i] >= 0;
    }
    if (!any)
        return false;
    // Made before the thread starts, because Run puts it first in its poll set and Stop has no
    // other way to end a wait without a time limit.
    m_Wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_Wake < 0) {
        // Stop also works without a thread; here it closes the listeners and removes their socket
        // files.
        Stop();
        return false;
    }
    LogWrite(LogCategory::Driver, "Control sockets in %s", m_Folder.c_str());
    m_Thread = std::thread([this] { Run(); });
    return true;
}

// The thread is joined before anything is closed, since it uses the connections, listeners and log
// table without a lock. Descriptors go back to -1, so a second call finds nothing to close.
void CControlServer::Stop()
{
    if (m_Thread.joinable()) {
        // The added count makes the eventfd readable. Run never reads it, so the signal cannot be
        // lost, even if the thread is busy with a request now.
        uint64_t one = 1;
        (void)!::write(m_Wake, &one, sizeof(one));
        m_Thread.join();
    }
    for (auto& connection : m_Open)
        Close(*connection);
    m_Open.clear();
    FlushOften();
    for (int i = 0; i < kLinks; ++i) {
        if (m_Listeners[i] >= 0) {
            ::close(m_Listeners[i]);
            ::unlink(m_Paths[i].c_str());
        }
        m_Listeners[i] = -1;
    }
    if (m_Wake >= 0)
        ::close(m_Wake);
    m_Wake = -1;
}

unsigned CControlServer::Served(int number, uint32_t code) const
{
    std::lock_guard<std::mutex> lock(m_CountLock);
    // Looked up with find, so asking for a pair that was never served gives 0 without adding an
    // entry.
    auto it = m_Served.find({number, code});
    return it == m_Served.end() ? 0 : it->second;
}

void CControlServer::Run()
{
    for (;;) {
        std::vector<pollfd> fds;
        // The order of the entries is fixed: the wake descriptor, the listeners that exist, then
        // the connections. The loops below find their entries by position.
        fds.push_back({m_Wake, POLLIN, 0});
        for (int i = 0; i < kLinks; ++i)
            if (m_Listeners[i] >= 0)
                fds.push_back({m_Listeners[i], POLLIN, 0});
        // Must come before the connections are added, as it can remove some of them. Its result
        // limits the poll, so the next stall is noticed even when no socket stirs.
        int wait = EndStalled();
        size_t first = fds.size();
        // While an answer is pending, new requests stay in the socket's buffer, so a client that
        // does not read its answers cannot make In grow.
        for (auto& c : m_Open)
            fds.push_back({c->Fd, static_cast<short>(c->Out.empty() ? POLLIN : POLLOUT), 0});
        if (::poll(fds.data(), fds.size(), wait) < 0) {
            if (errno == EINTR)
                continue;
            LogWrite(LogCategory::Driver, "Control sockets: poll failed (%s)", std::strerror(errno));
            return;
        }
        if (fds[0].revents)
            return;
        // The connections first: the poll entries follow m_Open, which an accept changes.
        std::vector<Connection*> ended;
        for (size_t k = first; k < fds.size(); ++k) {
            Connection& c = *m_Open[k - first];
            // Hang-ups and errors are reported without being asked for; they also lead into
            // Receive or Flush, where the socket call shows that the connection is over.
            if (!fds[k].revents)
                continue;
            // Once the answer is out, Process must look at In again: requests already received
            // there would not be announced by another poll.
            bool keep = c.Out.empty() ? Receive(c) : (Flush(c) && Process(c));
            c.Active = std::chrono::steady_clock::now();
            // Only noted here, because erasing from m_Open now would shift the connections against
            // their poll entries.
            if (!keep)
                ended.push_back(&c);
        }
        for (Connection* c : ended) {
            Close(*c);
            std::erase_if(m_Open, [c](const std::unique_ptr<Connection>& p) { return p.get() == c; });
        }
        m_Connections = m_Open.size();
        // Moves on only for links that have a listener: if link 2 has none, link 1 is at entry 1
        // and link 3 at entry 2.
        size_t at = 1;
        for (int i = 0; i < kLinks; ++i)
            if (m_Listeners[i] >= 0 && fds[at++].revents & POLLIN)
                Accept(i + 1, m_Listeners[i]);
    }
}

void CControlServer::Accept(int number, int listener)
{
    int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return;
    ucred peer{};
    socklen_t size = sizeof(peer);
    const std::string link = "Control Tqmx440200" + std::to_string(number);
    // The kernel supplies the peer's user id for the connected socket, so it does not rest on
    // anything the client sends.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid()) {
        LogOften(link + " other user", link + ": a program of another user was turned away");
        ::close(fd);
        return;
    }
    if (m_Open.size() >= kMaxConnections && !EndIdle()) {
        LogOften(link + " full", link + ": " + std::to_string(m_Open.size()) + " connections already, one more turned away");
        ::close(fd);
        return;
    }
    auto connection = std::make_unique<Connection>();
    connection->Fd = fd;
    connection->Number = number;
    NTSTATUS status = KmOpenFile(LinkOf(number), &connection->File);
    // The status is sent for a refused open too. Closing then keeps the connection just long
    // enough for those bytes to leave.
    auto answer = tqmxctl::EncodeOpenReply(static_cast<uint32_t>(status));
    connection->Out.assign(answer.begin(), answer.end());
    if (!NT_SUCCESS(status)) {
        connection->File = nullptr;
        connection->Closing = true;
    }
    m_Open.push_back(std::move(connection));
    m_Connections = m_Open.size();  // counted before the client can act on its open answer
    Connection& c = *m_Open.back();
    // Sent at once rather than after another poll. False means that a refused connection has its
    // whole answer out, or that the socket failed; an answer sent in part stays and waits for
    // POLLOUT.
    if (!Flush(c)) {
        Close(c);
        m_Open.pop_back();
        m_Connections = m_Open.size();
    }
}

bool CControlServer::Receive(Connection& c)
{
    uint8_t buffer[4096];
    ssize_t n = ::recv(c.Fd, buffer, sizeof(buffer), 0);
    // Zero bytes mean that the client has closed its sending side.
    if (n == 0)
        return false;
    if (n < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    c.In.insert(c.In.end(), buffer, buffer + n);
    return Process(c);
}

// Takes requests from what arrived while no answer is on its way; one at a time.
bool CControlServer::Process(Connection& c)
{
    while (c.Out.empty() && !c.Closing) {
        size_t used = 0;
        CControlRequestReader::State state = c.Reader.Feed(c.In.data(), c.In.size(), &used);
        // Bytes the reader took are dropped from In, so a request that came in part lives on in
        // the reader. Bytes after a complete request stay for the next round.
        c.In.erase(c.In.begin(), c.In.begin() + static_cast<long>(used));
        if (state == CControlRequestReader::State::Broken) {
            const std::string link = "Control Tqmx440200" + std::to_string(c.Number);
            LogOften(link + " broken", link + ": a request broke the format, disconnected");
            return false;
        }
        if (state == CControlRequestReader::State::NeedMore)
            return true;
        // The request is carried out before Next readies the reader for the following one.
        c.Out = Execute(c, c.Reader.Request());
        c.Sent = 0;
        c.Reader.Next();
        if (!Flush(c))
            return false;
    }
    return true;
}

// Sends what it can of the pending answer; false when the connection is to end.
bool CControlServer::Flush(Connection& c)
{
    while (c.Sent < c.Out.size()) {
        // Without MSG_NOSIGNAL, sending to a client that has gone would raise SIGPIPE and could
        // end the whole host.
        ssize_t n = ::send(c.Fd, c.Out.data() + c.Sent, c.Out.size() - c.Sent, MSG_NOSIGNAL);
        if (n > 0) {
            c.Sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A full socket buffer keeps the connection with Sent at the place to go on from; other
        // failures end it.
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    c.Out.clear();
    c.Sent = 0;
    return !c.Closing;
}

int CControlServer::EndStalled()
{
    const auto now = std::chrono::steady_clock::now();
    const auto bound = std::chrono::milliseconds(m_StallBound);
    int wait = -1;
    std::vector<Connection*> stalled;
    for (auto& c : m_Open) {
        if (c->In.empty() && c->Out.empty() && !c->Reader.Started())
            continue;  // between requests: not stalled
        // With a bound of 10000 ms and the last progress 4000 ms ago, 6000 ms are left. The
        // smallest such value becomes the poll's time limit.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(c->Active + bound - now).count();
        if (left <= 0)
            stalled.push_back(c.get());
        else if (wait < 0 || left < wait)
            wait = static_cast<int>(left);
    }
    for (Connection* c : stalled) {
        const std::string link = "Control Tqmx440200" + std::to_string(c->Number);
        LogOften(link + " stalled", link + ": a connection stalled inside a request, ended");
        Close(*c);
        std::erase_if(m_Open, [c](const std::unique_ptr<Connection>& p) { return p.get() == c; });
    }
    if (!stalled.empty())
        m_Connections = m_Open.size();
    return wait;
}

bool CControlServer::EndIdle()
{
    const auto now = std::chrono::steady_clock::now();
    // The earliest Active wins among those at least m_IdleBound old: with 60000 ms, connections
    // idle for 61 s and 90 s give up the second, and one idle for 59 s is kept.
    Connection* longest = nullptr;
    for (auto& c : m_Open)
        if (c->In.empty() && c->Out.empty() && now - c->Active >= std::chrono::milliseconds(m_IdleBound) &&
            (!longest || c->Active < longest->Active))
            longest = c.get();
    if (!longest)
        return false;
    const std::string link = "Control Tqmx440200" + std::to_string(longest->Number);
    LogOften(link + " idle", link + ": the connection idle the longest was ended for a new one");
    Close(*longest);
    std::erase_if(m_Open, [longest](const std::unique_ptr<Connection>& p) { return p.get() == longest; });
    m_Connections = m_Open.size();
    return true;
}

void CControlServer::LogOften(const std::string& key, const std::string& text)
{
    const auto now = std::chrono::steady_clock::now();
    auto it = m_Often.find(key);
    // The minute runs from the last line told, not the last one counted. Events at 0, 10, 20 and
    // 70 s give a line at 0 s, then at 70 s the count of 2 and a new line.
    if (it != m_Often.end() && now - it->second.since < std::chrono::minutes(1)) {
        ++it->second.more;
        return;
    }
    if (it != m_Often.end() && it->second.more > 0)
        LogWrite(LogCategory::Driver, "%s (and %u more times within a minute)", it->second.text.c_str(), it->second.more);
    LogWrite(LogCategory::Driver, "%s", text.c_str());
    m_Often[key] = Often{now, 0, text};
}

// Stop calls this after the join, so the table needs no lock.
void CControlServer::FlushOften()
{
    for (auto& [key, often] : m_Often)
        if (often.more > 0)
            LogWrite(LogCategory::Driver, "%s (and %u more times within a minute)", often.text.c_str(), often.more);
    m_Often.clear();
}

// Handles are cleared as they go, so closing twice does no harm. The device is closed before the
// event that its read requests named.
void CControlServer::Close(Connection& c)
{
    if (c.File)
        KmCloseFile(c.File);
    c.File = nullptr;
    if (c.Event)
        ZwClose(c.Event);
    c.Event = nullptr;
    if (c.Fd >= 0)
        ::close(c.Fd);
    c.Fd = -1;
}

std::vector<uint8_t> CControlServer::Execute(Connection& c, const ControlRequest& request)
{
    const tqmxctl::ControlRequestHeader& header = request.Header;
    // A copy, because pointers inside the record are replaced below.
    std::vector<uint8_t> input = request.Input;
    std::vector<uint8_t> output(header.OutputLength, 0);
    // The attached bytes are the caller's memory for this request; the record points at them here
    // and goes back pointing into the caller's own memory.
    std::vector<uint8_t> attached = request.Attached;
    const auto base = reinterpret_cast<uint64_t>(attached.data());
    // The size test makes sure the Data field lies inside the input before it is read and
    // replaced.
    bool bytesRequest = header.Code == tqmx::IOCTL_OUT_BYTES && input.size() >= sizeof(tqmx::OUT_BYTES_REQUEST);
    uint64_t callerData = 0;
    if (bytesRequest) {
        callerData = tqmxctl::GetU64(&input[offsetof(tqmx::OUT_BYTES_REQUEST, Data)]);
        tqmxctl::PutU64(&input[offsetof(tqmx::OUT_BYTES_REQUEST, Data)], base);
    }
    bool openRequest = header.Code == tqmx::IOCTL_IN_OPEN &&
                       input.size() >= offsetof(tqmx::IN_OPEN_REQUEST, Event) + sizeof(uint64_t);
    uint64_t callerEvent = 0;
    if (openRequest) {
        callerEvent = tqmxctl::GetU64(&input[offsetof(tqmx::IN_OPEN_REQUEST, Event)]);
        // Any event the caller names stands for the connection's own; none stays none.
        if (callerEvent && !c.Event)
            c.Event = KmCreateEventHandle(NotificationEvent, FALSE);
        if (callerEvent)
            tqmxctl::PutU64(&input[offsetof(tqmx::IN_OPEN_REQUEST, Event)], reinterpret_cast<uint64_t>(c.Event));
    }
    ULONG returned = 0;
    NTSTATUS status;
    {
        // The scope has a block of its own, so it ends as soon as the control call returns.
        KmUserMemoryScope memory(attached.data(), attached.size());
        status = KmDeviceIoControl(c.File, header.Code, input.empty() ? nullptr : input.data(), header.InputLength,
                                   output.empty() ? nullptr : output.data(), header.OutputLength, &returned);
    }
    // The count sizes the copy into the answer, so it may not pass the buffer: 24 reported for a
    // buffer of 16 becomes 16.
    if (returned > output.size())
        returned = static_cast<ULONG>(output.size());
    const size_t dataEnd = offsetof(tqmx::OUT_BYTES_REQUEST, Data) + sizeof(uint64_t);
    if (NT_SUCCESS(status) && bytesRequest && returned >= dataEnd) {
        // The distance from the host's buffer is carried over to the caller's: base 0x1000, a
        // returned 0x1040 and a caller's 0x7000 give 0x7040. One past the last byte still counts
        // as inside.
        uint64_t data = tqmxctl::GetU64(&output[offsetof(tqmx::OUT_BYTES_REQUEST, Data)]);
        if (data >= base && data - base <= attached.size())
            tqmxctl::PutU64(&output[offsetof(tqmx::OUT_BYTES_REQUEST, Data)], callerData + (data - base));
    }
    // Only an answer that covers the whole Event field is changed; the caller then finds its own
    // event value there instead of the host's handle.
    const size_t eventEnd = offsetof(tqmx::IN_OPEN_REQUEST, Event) + sizeof(uint64_t);
    if (NT_SUCCESS(status) && openRequest && returned >= eventEnd)
        tqmxctl::PutU64(&output[offsetof(tqmx::IN_OPEN_REQUEST, Event)], callerEvent);
    {
        std::lock_guard<std::mutex> lock(m_CountLock);
        ++m_Served[{c.Number, header.Code}];
    }
    tqmxctl::ControlReplyHeader reply;
    reply.Status = static_cast<uint32_t>(status);
    reply.Information = returned;
    reply.OutputLength = returned;
    auto head = tqmxctl::EncodeReplyHeader(reply);
    // Only the bytes the driver returned are sent, not the full length that was asked for.
    std::vector<uint8_t> bytes(head.size() + returned);
    std::memcpy(bytes.data(), head.data(), head.size());
    if (returned)
        std::memcpy(bytes.data() + head.size(), output.data(), returned);
    return bytes;
}
