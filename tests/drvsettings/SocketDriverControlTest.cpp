// The client of the driver host's control sockets against a small server in the test that speaks
// the wire format: opens answered, refused and left unanswered, requests and replies byte for byte,
// replies that break the format, time-outs, bounds; and the wire format's own encoders, decoders
// and socket names.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include <optional>

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "drvsettings/SocketDriverControl.h"
#include "platform/base/Log.h"
#include "tools/tqmx-host/ControlProtocol.h"

namespace {

using namespace tqmxctl;

// Runs the socket client against a scripted server on a thread of its own, then checks the wire
// format's functions directly. TestServer accepts one connection at a time, answers the open as
// ServerScript says, then reads header, input and attached bytes of each request, records them as
// a ReceivedRequest and sends the bytes the script's function returns. The list of requests is
// shared between the server thread and the test, so a mutex guards it. A pipe ends the thread:
// every blocking wait also watches it. The server must be listening before a client opens a link,
// which its constructor sees to.
struct ReceivedRequest {
    ControlRequestHeader header;
    std::vector<uint8_t> input;
    std::vector<uint8_t> attached;
};

// What the server does with a connection: the open answer, then each request's reply bytes.
struct ServerScript {
    // Silent holds the connection without a word, Garbage sends eight meaningless bytes and
    // closes, CloseAtOnce closes without sending. Only Answer uses openStatus and can go on to
    // requests.
    enum class Open { Answer, Silent, Garbage, CloseAtOnce } open = Open::Answer;
    uint32_t openStatus = 0;
    // The whole reply to send (header and output); empty: send nothing and keep the connection.
    std::function<std::vector<uint8_t>(const ReceivedRequest&)> reply;
};

// UINT32_MAX for claimedLength means the true size of the output. Any other value goes into the
// header as it stands, so the two can disagree: output {1, 2} with 8 claimed promises eight bytes
// and delivers two.
std::vector<uint8_t> Reply(uint32_t status, uint64_t information, const std::vector<uint8_t>& output,
                           uint32_t claimedLength = UINT32_MAX)
{
    ControlReplyHeader header;
    header.Status = status;
    header.Information = information;
    header.OutputLength = claimedLength == UINT32_MAX ? static_cast<uint32_t>(output.size()) : claimedLength;
    auto head = EncodeReplyHeader(header);
    std::vector<uint8_t> bytes(head.begin(), head.end());
    bytes.insert(bytes.end(), output.begin(), output.end());
    return bytes;
}

class TestServer {
public:
    TestServer(const std::string& path, ServerScript script) : m_Script(std::move(script))
    {
        m_Listen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        // The chain stops at the first step that fails, leaving m_Ok false and no thread started.
        // Once it succeeds, a client can connect right away, even before the thread reaches
        // accept, because the listening socket queues it.
        m_Ok = ::bind(m_Listen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
               ::chmod(path.c_str(), 0600) == 0 && ::listen(m_Listen, 4) == 0 && ::pipe2(m_Stop, O_CLOEXEC) == 0;
        if (m_Ok)
            m_Thread = std::thread([this] { Serve(); });
    }
    ~TestServer()
    {
        // The byte is written but never read, so the pipe stays readable and every later Wait
        // returns false, however deep in a connection the thread is. The descriptors are closed
        // only after the join, since the thread polls them until then.
        if (m_Thread.joinable()) {
            char one = 1;
            (void)!::write(m_Stop[1], &one, 1);
            m_Thread.join();
        }
        ::close(m_Listen);
        // The pipe is made last in the constructor's chain, so m_Ok also means that both of its
        // ends exist.
        if (m_Ok) {
            ::close(m_Stop[0]);
            ::close(m_Stop[1]);
        }
    }

    bool Ok() const { return m_Ok; }
    std::vector<ReceivedRequest> Requests()
    {
        // Returns a copy made under the lock, as the server thread may be appending while the test
        // looks at the list.
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Requests;
    }
    int Connections() const { return m_Connections.load(); }

private:
    // Waits for the descriptor or the stop pipe; false when stopping.
    bool Wait(int fd)
    {
        pollfd p[2] = {{fd, POLLIN, 0}, {m_Stop[0], POLLIN, 0}};
        // A poll cut short by a signal returns a negative value and is simply repeated; revents
        // counts only after a successful return.
        while (::poll(p, 2, -1) < 0) {
        }
        // Stopping wins when both descriptors are ready. A peer that hangs up also ends the poll,
        // so Wait returns true then and the recv that follows reports the end.
        return (p[1].revents & POLLIN) == 0;
    }

    bool Read(int fd, void* data, size_t size)
    {
        auto* bytes = static_cast<uint8_t*>(data);
        // A stream may deliver fewer bytes than asked for, so the loop goes on until all have
        // come. A size of 0 succeeds at once without waiting, which requests with empty input or
        // no attached bytes depend on.
        while (size > 0) {
            if (!Wait(fd))
                return false;
            ssize_t n = ::recv(fd, bytes, size, 0);
            if (n <= 0)
                return false;
            bytes += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }

    void Send(int fd, const std::vector<uint8_t>& bytes)
    {
        // The client may have closed its end after a time-out. MSG_NOSIGNAL turns that into an
        // ignored error instead of a SIGPIPE that would end the test process.
        if (!bytes.empty())
            (void)!::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

    void Serve()
    {
        // The next connection is accepted only after Connection has returned, so a second client
        // waits in the queue until the first has gone.
        while (Wait(m_Listen)) {
            int fd = ::accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            ++m_Connections;
            Connection(fd);
            ::close(fd);
        }
    }

    void Connection(int fd)
    {
        switch (m_Script.open) {
        case ServerScript::Open::CloseAtOnce: return;
        // Keeps the connection open until the client gives up and closes it, or the server stops.
        case ServerScript::Open::Silent: Wait(fd); return;
        case ServerScript::Open::Garbage: Send(fd, {1, 2, 3, 4, 5, 6, 7, 8}); return;
        case ServerScript::Open::Answer: break;
        }
        auto open = EncodeOpenReply(m_Script.openStatus);
        Send(fd, std::vector<uint8_t>(open.begin(), open.end()));
        // A refused open ends the connection; requests are read only after status 0.
        if (m_Script.openStatus != 0)
            return;
        for (;;) {
            uint8_t head[kRequestHeaderSize];
            ReceivedRequest request;
            // The decoder refuses headers with lengths beyond the format's bounds, so the two
            // resizes below work with checked sizes.
            if (!Read(fd, head, sizeof(head)) || !DecodeRequestHeader(head, sizeof(head), &request.header))
                return;
            request.input.resize(request.header.InputLength);
            request.attached.resize(request.header.AttachedLength);
            if (!Read(fd, request.input.data(), request.input.size()) ||
                !Read(fd, request.attached.data(), request.attached.size()))
                return;
            {
                // The request is stored before its reply goes out. A test that has received the
                // reply can therefore count on finding the request in Requests().
                std::lock_guard<std::mutex> lock(m_Lock);
                m_Requests.push_back(request);
            }
            std::vector<uint8_t> reply = m_Script.reply ? m_Script.reply(request) : std::vector<uint8_t>();
            // An unset function and one that returns nothing are treated alike: the connection
            // stays open without an answer until the client closes it or the server stops.
            if (reply.empty()) {
                Wait(fd);
                return;
            }
            Send(fd, reply);
        }
    }

    ServerScript m_Script;
    int m_Listen = -1;
    int m_Stop[2] = {-1, -1};
    bool m_Ok = false;
    // The thread is started in the constructor's body, when all members are initialised, so Serve
    // may use the mutex and the list declared after it.
    std::thread m_Thread;
    std::mutex m_Lock;
    std::vector<ReceivedRequest> m_Requests;
    std::atomic<int> m_Connections{0};
};

class SocketDriverControlTest : public ::testing::Test {
protected:
    std::string Folder() const { return m_Folder.path().toStdString(); }
    std::string SocketOf(const char* name) const { return Folder() + "/" + name; }

    QTemporaryDir m_Folder;
    LogCapture m_Log;
};

// Unescaped this reads \\.\Tqmx4402001; the part after the prefix is the socket's file name in the
// folder.
const std::u16string kLink = u"\\\\.\\Tqmx4402001";

TEST_F(SocketDriverControlTest, ARequestAndItsReplyTravelByteForByte)
{
    ServerScript script;
    script.reply = [](const ReceivedRequest& r) {
        // Reversing and padding makes the output depend on both the input and the requested
        // length: {1, 2, 3, 4, 5} with 8 asked gives {5, 4, 3, 2, 1, 0xEE, 0xEE, 0xEE}.
        std::vector<uint8_t> output(r.input.rbegin(), r.input.rend());
        output.resize(r.header.OutputLength, 0xEE);
        // The status is deliberately not 0: DeviceIoControl still returns true, since its result
        // tells whether the exchange worked, and the driver's status travels in the reply.
        return Reply(0x00000103, 0x1122334455667788ull, output);
    };
    TestServer server(SocketOf("Tqmx4402001"), script);
    ASSERT_TRUE(server.Ok());
    CSocketDriverControl control(Folder(), 2000);
    auto device = control.Open(kLink);
    ASSERT_TRUE(device);

    const std::vector<uint8_t> input = {1, 2, 3, 4, 5};
    const std::vector<uint8_t> attached = {0xF0, 0x41, 0xF7};
    DriverIoReply reply;
    ASSERT_TRUE(device->DeviceIoControl(0x222174, input, 8, &reply, attached));
    EXPECT_EQ(reply.Status, 0x103u);
    EXPECT_EQ(reply.Information, 0x1122334455667788ull);
    EXPECT_EQ(reply.Output, (std::vector<uint8_t>{5, 4, 3, 2, 1, 0xEE, 0xEE, 0xEE}));
    // A second request on the same connection.
    ASSERT_TRUE(device->DeviceIoControl(0x2221E8, std::vector<uint8_t>(328, 7), 328, &reply));
    EXPECT_EQ(reply.Output.size(), 328u);

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header.Code, 0x222174u);
    EXPECT_EQ(requests[0].input, input);
    EXPECT_EQ(requests[0].header.OutputLength, 8u);
    EXPECT_EQ(requests[0].attached, attached);
    EXPECT_EQ(requests[1].header.Code, 0x2221E8u);
    EXPECT_TRUE(requests[1].attached.empty());
    // Both requests went over the connection made by Open; none was made per request.
    EXPECT_EQ(server.Connections(), 1);
}

TEST_F(SocketDriverControlTest, AnOpenCountsOnlyWhenTheHostSaysSo)
{
    struct Case {
        ServerScript::Open open;
        uint32_t status;
        bool opened;
        const char* logged;  // a line that must be in the log, or null
    };
    const Case cases[] = {
        {ServerScript::Open::Answer, 0, true, nullptr},
        {ServerScript::Open::Answer, 0xC0000184, false, nullptr},
        {ServerScript::Open::CloseAtOnce, 0, false, nullptr},
        {ServerScript::Open::Garbage, 0, false, "open answer not understood"},
        {ServerScript::Open::Silent, 0, false, "open not answered in time"},
    };
    for (const Case& c : cases) {
        // The server leaves its socket file behind when it ends, and bind fails on a path that
        // exists, so each round removes the file first.
        SCOPED_TRACE(static_cast<int>(c.open));
        ::unlink(SocketOf("Tqmx4402002").c_str());
        ServerScript script;
        script.open = c.open;
        script.openStatus = c.status;
        TestServer server(SocketOf("Tqmx4402002"), script);
        ASSERT_TRUE(server.Ok());
        // A short limit keeps the Silent round, which has to run into it, from slowing the test.
        CSocketDriverControl control(Folder(), 200);
        // Cleared just before the open, so that the count of 1 below belongs to this round alone.
        m_Log.Clear();
        EXPECT_EQ(control.Open(u"\\\\.\\Tqmx4402002") != nullptr, c.opened);
        if (c.logged) {
            EXPECT_EQ(m_Log.CountContaining(c.logged), 1u);
        }
    }
}

TEST_F(SocketDriverControlTest, NoSocketOrSomethingElseAtItsPlaceIsNoDevice)
{
    CSocketDriverControl control(Folder(), 200);
    EXPECT_EQ(control.Open(kLink), nullptr);
    EXPECT_TRUE(m_Log.Lines().empty());  // a device that is not there is no fault
    // A plain file where the socket would be.
    int fd = ::open(SocketOf("Tqmx4402001").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(control.Open(kLink), nullptr);
    EXPECT_EQ(m_Log.CountContaining("not a socket of this user"), 1u);
    ::unlink(SocketOf("Tqmx4402001").c_str());
    // A socket left behind by a host that ended.
    {
        // The destructor closes the listening socket but leaves its file in the folder, so the
        // open below finds a socket on which nobody listens.
        TestServer gone(SocketOf("Tqmx4402001"), ServerScript{});
        ASSERT_TRUE(gone.Ok());
    }
    EXPECT_EQ(control.Open(kLink), nullptr);
    // Links that are not plain names never make a path.
    for (const char16_t* link : {u"Tqmx4402001", u"\\\\.\\..", u"\\\\.\\a/b", u"\\\\.\\", u"\\\\.\\T qmx"})
        EXPECT_EQ(control.Open(link), nullptr);
}

TEST_F(SocketDriverControlTest, RepliesThatBreakTheFormatBreakTheConnection)
{
    struct Case {
        const char* why;
        std::function<std::vector<uint8_t>(const ReceivedRequest&)> reply;
        const char* logged;
    };
    // The request asks for 8 bytes of output. Nine claimed bytes and a flipped first byte fail as
    // soon as the header is decoded. With 8 claimed and 2 sent, or with no reply at all, the
    // server keeps the connection open, so the client runs into its time limit instead.
    const Case cases[] = {
        {"longer output than asked", [](const ReceivedRequest&) { return Reply(0, 0, std::vector<uint8_t>(9)); },
         "reply not understood"},
        {"wrong magic",
         [](const ReceivedRequest&) {
             auto bytes = Reply(0, 0, {});
             bytes[0] ^= 0xFF;
             return bytes;
         },
         "reply not understood"},
        {"cut short", [](const ReceivedRequest&) { return Reply(0, 0, {1, 2}, 8); }, "no answer in time"},
        {"no reply", nullptr, "no answer in time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ::unlink(SocketOf("Tqmx4402001").c_str());
        ServerScript script;
        script.reply = c.reply;
        TestServer server(SocketOf("Tqmx4402001"), script);
        ASSERT_TRUE(server.Ok());
        CSocketDriverControl control(Folder(), 200);
        auto device = control.Open(kLink);
        ASSERT_TRUE(device);
        // Drops what the open may have logged; only lines from the request are counted.
        m_Log.Clear();
        DriverIoReply reply;
        EXPECT_FALSE(device->DeviceIoControl(0x222058, std::vector<uint8_t>(4), 8, &reply));
        EXPECT_EQ(m_Log.CountContaining(c.logged), 1u);
        // The connection is gone: the next request fails at once.
        EXPECT_FALSE(device->DeviceIoControl(0x222058, std::vector<uint8_t>(4), 8, &reply));
        EXPECT_EQ(m_Log.CountContaining("broken connection"), 1u);
    }
}

TEST_F(SocketDriverControlTest, RequestsBeyondTheBoundsAreNotSent)
{
    ServerScript script;
    script.reply = [](const ReceivedRequest&) { return Reply(0, 0, {}); };
    TestServer server(SocketOf("Tqmx4402001"), script);
    ASSERT_TRUE(server.Ok());
    CSocketDriverControl control(Folder(), 2000);
    auto device = control.Open(kLink);
    ASSERT_TRUE(device);
    DriverIoReply reply;
    // One byte above the limit. The same vector serves as input and as attached bytes, so both are
    // shown to be bounded.
    std::vector<uint8_t> large(kMaxInputLength + 1);
    EXPECT_FALSE(device->DeviceIoControl(1, large, 0, &reply));
    EXPECT_FALSE(device->DeviceIoControl(1, {}, kMaxOutputLength + 1, &reply));
    EXPECT_FALSE(device->DeviceIoControl(1, {}, 0, &reply, large));
    // The connection stays usable.
    EXPECT_TRUE(device->DeviceIoControl(1, std::vector<uint8_t>(kMaxInputLength), kMaxOutputLength, &reply));
    // Just the last request arrived: the three refusals happened before anything was written,
    // which is why the stream was still in step. That request had full-length input and output
    // sizes, so the limits themselves are allowed, and a reply with less output than asked is too.
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(ControlProtocol, HeadersRoundTripAndRefuseWhatBreaksTheFormat)
{
    ControlRequestHeader request{0x2221EC, 328, 328, 0};
    auto bytes = EncodeRequestHeader(request);
    // Four letters mark a request, then the code follows with its lowest byte first: 0x2221EC
    // becomes EC 21 22 00.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8),
              (std::vector<uint8_t>{'T', 'Q', 'Q', '1', 0xEC, 0x21, 0x22, 0x00}));
    ControlRequestHeader decoded;
    ASSERT_TRUE(DecodeRequestHeader(bytes.data(), bytes.size(), &decoded));
    EXPECT_EQ(decoded.Code, 0x2221ECu);
    EXPECT_EQ(decoded.InputLength, 328u);
    EXPECT_FALSE(DecodeRequestHeader(bytes.data(), bytes.size() - 1, &decoded));
    // Offsets 8, 12 and 16 are the three length fields, after the four-byte mark and the four-byte
    // code. Each turn starts from a fresh copy, so one length of 65537 is enough to have the
    // header refused.
    for (int field : {8, 12, 16}) {
        auto wide = bytes;
        PutU32(wide.data() + field, 65537);
        EXPECT_FALSE(DecodeRequestHeader(wide.data(), wide.size(), &decoded)) << field;
    }

    // 1 << 40 does not fit in 32 bits, so it comes back intact only if Information is carried in
    // full width.
    ControlReplyHeader reply{0xC0000008, 1ull << 40, 12};
    auto replyBytes = EncodeReplyHeader(reply);
    ControlReplyHeader back;
    ASSERT_TRUE(DecodeReplyHeader(replyBytes.data(), replyBytes.size(), 12, &back));
    EXPECT_EQ(back.Status, 0xC0000008u);
    EXPECT_EQ(back.Information, 1ull << 40);
    // The third argument is the output length the caller asked for: the header's 12 bytes pass
    // with 12 and are refused with 11.
    EXPECT_FALSE(DecodeReplyHeader(replyBytes.data(), replyBytes.size(), 11, &back));
    EXPECT_FALSE(DecodeReplyHeader(nullptr, 0, 12, &back));

    auto open = EncodeOpenReply(0xC0000184);
    uint32_t status = 0;
    ASSERT_TRUE(DecodeOpenReply(open.data(), open.size(), &status));
    EXPECT_EQ(status, 0xC0000184u);
    EXPECT_EQ(std::string(open.begin(), open.begin() + 4), "TQO1");
}

TEST(ControlProtocol, SocketPathsOfLinks)
{
    EXPECT_EQ(ControlSocketPath(u"\\\\.\\Tqmx4402001", "/run/user/1000/Tqmx4402"), "/run/user/1000/Tqmx4402/Tqmx4402001");
    for (const char16_t* link : {u"Tqmx4402001", u"\\\\.\\", u"\\\\.\\..", u"\\\\.\\a/b", u"\\\\.\\a\\b",
                                 u"\\\\.\\Tqmx\u00e9"})
        EXPECT_EQ(ControlSocketPath(link, "/run"), "") << QString::fromStdU16String(link).toStdString();
    EXPECT_EQ(ControlSocketPath(u"\\\\.\\Tqmx4402001", ""), "");
    // The folder has 96 characters; with a slash and the 11 of the name the path is 108 long. On
    // Linux sun_path holds 108 bytes including the closing zero, so it just misses fitting.
    EXPECT_EQ(ControlSocketPath(u"\\\\.\\Tqmx4402001", "/" + std::string(95, 'x')), "");
    // The whole path would be only 70 characters here, so it is the 65-character name itself that
    // is refused.
    EXPECT_EQ(ControlSocketPath(u"\\\\.\\" + std::u16string(65, u'a'), "/run"), "");
}

TEST(ControlProtocol, TheFolderIsTheRuntimeFolderElseTheDataFolder)
{
    struct Env {
        const char* runtime;
        const char* data;
        const char* home;
        std::string folder;
    };
    // The first usable folder wins. A relative runtime folder is passed over like a missing one:
    // "relative" with only a home of /h leads to /h/.local/share. With nothing set the result is
    // empty.
    const Env cases[] = {
        {"/run/user/5", "/d", "/h", "/run/user/5/Tqmx4402"},
        {nullptr, "/d", "/h", "/d/VEXA/Tqmx4402"},
        {"relative", nullptr, "/h", "/h/.local/share/VEXA/Tqmx4402"},
        {nullptr, nullptr, nullptr, ""},
    };
    // The value is copied into a string because the pointer from getenv may not survive a later
    // setenv. An unset variable is kept apart from an empty one, so it can be unset again.
    auto save = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto put = [](const char* name, const std::optional<std::string>& v) {
        if (v)
            setenv(name, v->c_str(), 1);
        else
            unsetenv(name);
    };
    auto runtime = save("XDG_RUNTIME_DIR"), data = save("XDG_DATA_HOME"), home = save("HOME");
    for (const Env& e : cases) {
        put("XDG_RUNTIME_DIR", e.runtime ? std::optional<std::string>(e.runtime) : std::nullopt);
        put("XDG_DATA_HOME", e.data ? std::optional<std::string>(e.data) : std::nullopt);
        put("HOME", e.home ? std::optional<std::string>(e.home) : std::nullopt);
        EXPECT_EQ(ControlSocketFolder(), e.folder);
    }
    // The environment belongs to the whole process, so later tests would see the changed values.
    // The loop uses EXPECT, not ASSERT, so that a failed case still reaches these lines.
    put("XDG_RUNTIME_DIR", runtime);
    put("XDG_DATA_HOME", data);
    put("HOME", home);
}

}  // namespace
