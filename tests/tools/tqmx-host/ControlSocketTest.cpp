// The control devices through the host's sockets, as DriverSettings and other programs of the user
// reach them: opens and their refusal, the I/O controls as tables, attached bytes, connections
// that end with opens held, the socket folder's rules and peers that break the format.
#include <sys/socket.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "driver/control/ControlRequests.h"
#include "drvsettings/SocketDriverControl.h"
#include "platform/base/Log.h"
#include "tests/driver/DriverWorld.h"
#include "tests/support/TempFolder.h"
#include "tools/tqmx-host/CControlServer.h"
#include "tools/tqmx-host/ControlRequestReader.h"

using namespace tqmx;

namespace {

constexpr uint32_t kMissing = 0xC0000008;

std::u16string Link(int number)
{
    return u"\\\\.\\Tqmx440200" + std::u16string(1, static_cast<char16_t>(u'0' + number));
}

template <class T>
std::span<const uint8_t> Bytes(const T& record)
{
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(&record), sizeof(T));
}

template <class T>
T As(const DriverIoReply& reply)
{
    T record{};
    std::memcpy(&record, reply.Output.data(), std::min(reply.Output.size(), sizeof(T)));
    return record;
}

// A raw connection to a socket, for what the client class never sends.
int Connect(const std::string& path)
{
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    timeval bound{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof(bound));
    return fd;
}

// Bytes until the peer closes (or the bound passes).
std::vector<uint8_t> ReadToEnd(int fd)
{
    std::vector<uint8_t> bytes;
    uint8_t buffer[256];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof(buffer), 0)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    return bytes;
}

class ControlSockets : public DriverWorld {
protected:
    void SetUp() override
    {
        DriverWorld::SetUp();
        m_Server = std::make_unique<CControlServer>(m_Folder.Path() + "/Tqmx4402");
        ASSERT_TRUE(m_Server->Start());
        m_Client = std::make_unique<CSocketDriverControl>(m_Server->Folder(), 5000);
    }
    void TearDown() override
    {
        m_Devices.clear();
        m_Server.reset();
        DriverWorld::TearDown();
    }

    std::string SocketPath(int number) const
    {
        return tqmxctl::ControlSocketPath(Link(number), m_Server->Folder());
    }
    CDriverDevice* Open(int number = 1)
    {
        std::unique_ptr<CDriverDevice> device = m_Client->Open(Link(number));
        if (!device)
            return nullptr;
        m_Devices.push_back(std::move(device));
        return m_Devices.back().get();
    }
    static DriverIoReply Request(CDriverDevice* device, uint32_t code, std::span<const uint8_t> input,
                                 uint32_t outputLength, std::span<const uint8_t> attached = {})
    {
        DriverIoReply reply;
        EXPECT_TRUE(device->DeviceIoControl(code, input, outputLength, &reply, attached));
        return reply;
    }
    template <class T>
    static DriverIoReply Record(CDriverDevice* device, uint32_t code, const T& record,
                                std::span<const uint8_t> attached = {})
    {
        return Request(device, code, Bytes(record), sizeof(T), attached);
    }
    // Waits until the server has let go of connections that ended.
    bool ConnectionsDownTo(size_t count)
    {
        return WaitFor([&] { return m_Server->Connections() <= count; });
    }

    TempFolder m_Folder{"sockets"};
    std::unique_ptr<CControlServer> m_Server;
    std::unique_ptr<CSocketDriverControl> m_Client;
    std::vector<std::unique_ptr<CDriverDevice>> m_Devices;
};

} // namespace

TEST_F(ControlSockets, TheFolderIsPrivateAndEachLinkIsASocketOfTheUser)
{
    struct stat st;
    ASSERT_EQ(::lstat(m_Server->Folder().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    for (int n = 1; n <= 4; ++n) {
        ASSERT_EQ(::lstat(SocketPath(n).c_str(), &st), 0) << n;
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_uid, ::geteuid());
    }
    // A second server leaves the sockets of the first alone; after the first has gone, what it
    // left is taken over.
    CControlServer second(m_Server->Folder());
    EXPECT_FALSE(second.Start());
    m_Server->Stop();
    EXPECT_NE(::lstat(SocketPath(1).c_str(), &st), 0);
    ASSERT_EQ(::close(::open(SocketPath(2).c_str(), O_CREAT | O_WRONLY, 0600)), 0);  // no socket: not ours to take
    int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, SocketPath(3).c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(stale);  // a socket file nobody serves
    EXPECT_TRUE(second.Start());
    EXPECT_EQ(::lstat(SocketPath(2).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    int fd = Connect(SocketPath(3));
    EXPECT_GE(fd, 0);
    ::close(fd);
    second.Stop();
    ::unlink(SocketPath(2).c_str());
}

TEST_F(ControlSockets, ConnectingOpensOnlyWhileTheDeviceRunsIsResumingOrPoweredDown)
{
    EXPECT_EQ(Open(1), nullptr);  // no device
    int slot = PlugNew();
    ASSERT_NE(Open(1), nullptr);
    EXPECT_EQ(Open(2), nullptr);
    m_Host.SetDevicePower(slot, PowerDeviceD3);
    EXPECT_NE(Open(1), nullptr);
    m_Host.SetDevicePower(slot, PowerDeviceD0);

    // Removed while opens are held: the link stays until they close, new opens are refused with
    // the create's status.
    m_Host.Unplug(slot, true);
    int fd = Connect(SocketPath(1));
    ASSERT_GE(fd, 0);
    std::vector<uint8_t> answer = ReadToEnd(fd);
    ::close(fd);
    uint32_t status = 0;
    ASSERT_TRUE(tqmxctl::DecodeOpenReply(answer.data(), answer.size(), &status));
    EXPECT_EQ(status, static_cast<uint32_t>(STATUS_DELETE_PENDING));
    EXPECT_EQ(answer.size(), tqmxctl::kOpenReplySize);  // and the connection ended
    m_Devices.clear();
    EXPECT_TRUE(ConnectionsDownTo(0));
}

TEST_F(ControlSockets, RequestsAsTheDriverAnswersThem)
{
    int slot = PlugNew();
    CDriverDevice* device = Open();
    ASSERT_NE(device, nullptr);

    // Settings read: the block with status 1, the whole buffer reported.
    DRIVER_SETTINGS_IO io{};
    DriverIoReply reply = Record(device, IOCTL_READ_SETTINGS, io);
    EXPECT_EQ(reply.Status, 0u);
    EXPECT_EQ(reply.Information, sizeof(io));
    EXPECT_EQ(As<DRIVER_SETTINGS_IO>(reply).Status, 1u);
    EXPECT_EQ(As<DRIVER_SETTINGS_IO>(reply).Block.RunLevel, 5u);

    // A code without effect returns its input.
    std::vector<uint8_t> input = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    reply = Request(device, 0x222058, input, 10);
    EXPECT_EQ(reply.Status, 0u);
    EXPECT_EQ(reply.Information, 10u);
    EXPECT_EQ(reply.Output, input);
    // Unknown codes.
    EXPECT_EQ(Request(device, 0x222000, input, 10).Status, 0xC000000Du);

    // Four OUT opens, the fifth refused; a close makes room again.
    OUT_PORT_REQUEST open{0, 0};
    for (int i = 0; i < 4; ++i) {
        reply = Record(device, IOCTL_OUT_OPEN, open);
        EXPECT_EQ(reply.Status, 0u);
        EXPECT_EQ(As<OUT_PORT_REQUEST>(reply).Result, 1u);
    }
    reply = Record(device, IOCTL_OUT_OPEN, open);
    EXPECT_EQ(reply.Status, kMissing);
    EXPECT_TRUE(reply.Output.empty());
    EXPECT_EQ(Record(device, IOCTL_OUT_CLOSE, open).Status, 0u);
    EXPECT_EQ(Record(device, IOCTL_OUT_OPEN, open).Status, 0u);
    ULONG inUse = 0;
    EXPECT_EQ(As<ULONG>(Record(device, IOCTL_GET_PORTS_IN_USE, inUse)), 1u);

    // Readers: an identity never handed out is unknown; one that was is found and started.
    IN_OPEN_REQUEST in{};
    in.Event = reinterpret_cast<HANDLE>(0x44);  // the caller's own handle value comes back
    reply = Record(device, IOCTL_IN_OPEN, in);
    ASSERT_EQ(reply.Status, 0u);
    IN_OPEN_REQUEST opened = As<IN_OPEN_REQUEST>(reply);
    EXPECT_EQ(opened.Result, 1u);
    EXPECT_EQ(opened.Event, reinterpret_cast<HANDLE>(0x44));
    EXPECT_NE(opened.ClientId, 0u);
    IN_CLIENT_REQUEST unknown{0, 0, opened.ClientId + 77};
    EXPECT_EQ(Record(device, IOCTL_IN_START, unknown).Status, kMissing);
    IN_CLIENT_REQUEST known{0xFFFFFFFF, 0, opened.ClientId};
    EXPECT_EQ(Record(device, IOCTL_IN_START, known).Status, 0u);
    reply = Record(device, IOCTL_IN_CHECK, known);
    EXPECT_EQ(reply.Status, 0u);
    EXPECT_EQ(As<IN_CLIENT_REQUEST>(reply).Unused, 0u);
    EXPECT_EQ(As<IN_CLIENT_REQUEST>(reply).ClientId, opened.ClientId);
    // No event named: refused.
    IN_OPEN_REQUEST noEvent{};
    EXPECT_EQ(Record(device, IOCTL_IN_OPEN, noEvent).Status, kMissing);

    // The bytes of OUT_BYTES travel with the request; resumed with the returned values they go on.
    m_Host.SetSystemPower(slot, PowerSystemSleeping3);
    m_Host.SetDevicePower(slot, PowerDeviceD3);
    m_Host.SetSystemPower(slot, PowerSystemWorking);
    std::vector<uint8_t> notes;
    for (int i = 0; i < 12000; ++i)
        notes.insert(notes.end(), {0x90, static_cast<uint8_t>(i % 128), static_cast<uint8_t>(1 + i % 100)});
    OUT_BYTES_REQUEST bytes{0, 0, 0, reinterpret_cast<ULONG_PTR>(notes.data()), static_cast<LONG>(notes.size())};
    reply = Record(device, IOCTL_OUT_BYTES, bytes, notes);
    ASSERT_EQ(reply.Status, 0u);
    OUT_BYTES_REQUEST back = As<OUT_BYTES_REQUEST>(reply);
    ASSERT_GT(back.Count, 0);
    size_t taken = notes.size() - static_cast<size_t>(back.Count);
    EXPECT_EQ(back.Data, reinterpret_cast<ULONG_PTR>(notes.data()) + taken);  // the caller's own address
    EXPECT_EQ(EncoderBlocked(back.EncoderState), ENCODER_CUT_SHORT);
    m_Host.SetDevicePower(slot, PowerDeviceD0);
    while (back.Count > 0) {
        ASSERT_TRUE(Sim(0).WaitOutBytes((notes.size() - static_cast<size_t>(back.Count)) / 3 * 4));
        const auto* rest = reinterpret_cast<const uint8_t*>(back.Data);
        reply = Record(device, IOCTL_OUT_BYTES, back, std::span<const uint8_t>(rest, static_cast<size_t>(back.Count)));
        ASSERT_EQ(reply.Status, 0u);
        back = As<OUT_BYTES_REQUEST>(reply);
    }
    ASSERT_TRUE(Sim(0).WaitOutBytes(12000 * 4));
    std::vector<UCHAR> out = Sim(0).OutBytes();
    for (size_t i = 0; i < 12000; ++i)
        ASSERT_EQ(out[i * 4 + 3], notes[i * 3 + 2]) << i;
    // Attached bytes shorter than the count: the driver reads none.
    OUT_BYTES_REQUEST tooFew{0, 0, 0, 0x1000, 9};
    EXPECT_EQ(Record(device, IOCTL_OUT_BYTES, tooFew, std::span<const uint8_t>(notes.data(), 6)).Status, kMissing);

    EXPECT_EQ(m_Server->Served(1, IOCTL_OUT_OPEN), 6u);
    EXPECT_EQ(m_Server->Served(2, IOCTL_OUT_OPEN), 0u);
}

// A length that does not hold the record, for every code with one: refused, nothing back.
TEST_F(ControlSockets, ATooShortBufferForEveryCode)
{
    PlugNew();
    CDriverDevice* device = Open();
    ASSERT_NE(device, nullptr);
    struct Case {
        uint32_t code;
        uint32_t in, out;
    };
    const Case cases[] = {
        {IOCTL_GET_INF_PATH, 0, 4},     {IOCTL_GET_PORTS_IN_USE, 0, 4}, {IOCTL_GET_HOST_NAME, 0, 8},
        {IOCTL_GET_FIXED_INFO, 0, 8},   {IOCTL_GET_HIGH_SPEED, 0, 4},   {IOCTL_READ_SETTINGS, 0, 328},
        {IOCTL_WRITE_SETTINGS, 328, 328}, {IOCTL_OUT_OPEN, 8, 8},       {IOCTL_OUT_SHORT, 24, 24},
        {IOCTL_OUT_BYTES, 32, 32},      {IOCTL_OUT_RESET, 24, 24},      {IOCTL_OUT_CLOSE, 8, 0},
        {IOCTL_IN_OPEN, 32, 32},        {IOCTL_IN_START, 16, 0},        {IOCTL_IN_CHECK, 16, 16},
        {IOCTL_IN_STOP, 16, 0},         {IOCTL_IN_CLOSE, 16, 0},
    };
    std::vector<uint8_t> zeros(400, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        if (c.in) {
            DriverIoReply reply = Request(device, c.code, std::span<const uint8_t>(zeros.data(), c.in - 1), c.out);
            EXPECT_EQ(reply.Status, kMissing);
            EXPECT_TRUE(reply.Output.empty());
        }
        if (c.out) {
            DriverIoReply reply = Request(device, c.code, std::span<const uint8_t>(zeros.data(), c.in), c.out - 1);
            EXPECT_EQ(reply.Status, kMissing);
            EXPECT_TRUE(reply.Output.empty());
        }
    }
    for (uint32_t code : NO_EFFECT_CODES)
        EXPECT_EQ(Request(device, code, {}, 0).Status, 0u) << std::hex << code;
    ULONG inUse = 9;
    EXPECT_EQ(As<ULONG>(Record(device, IOCTL_GET_PORTS_IN_USE, inUse)), 0u);
}

// A program that ends without closing: what it opened goes back with its connection.
TEST_F(ControlSockets, AClientGoneWithOpensHeld)
{
    int slot = PlugNew();
    CDriverDevice* staying = Open();
    {
        std::unique_ptr<CDriverDevice> gone = m_Client->Open(Link(1));
        ASSERT_NE(gone, nullptr);
        OUT_PORT_REQUEST open{0, 0};
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(Record(gone.get(), IOCTL_OUT_OPEN, open).Status, 0u);
        IN_OPEN_REQUEST in{};
        in.Event = reinterpret_cast<HANDLE>(1);
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(Record(gone.get(), IOCTL_IN_OPEN, in).Status, 0u);
        EXPECT_EQ(Record(staying, IOCTL_OUT_OPEN, open).Status, kMissing);
        EXPECT_EQ(Record(staying, IOCTL_IN_OPEN, in).Status, kMissing);
    }  // disconnected without a close
    ASSERT_TRUE(ConnectionsDownTo(1));
    OUT_PORT_REQUEST open{0, 0};
    EXPECT_EQ(Record(staying, IOCTL_OUT_OPEN, open).Status, 0u);
    EXPECT_EQ(Record(staying, IOCTL_OUT_CLOSE, open).Status, 0u);
    EXPECT_EQ(m_Host.Context(slot)->Usb.In().List.OpenCount, 0);
    m_Devices.clear();
    ASSERT_TRUE(ConnectionsDownTo(0));
    EXPECT_EQ(KmTimerResolutionRequests(), 0);
}

// A peer that breaks the format is disconnected; one that sends in pieces is served.
TEST_F(ControlSockets, PeersThatBreakTheFormatAreDisconnected)
{
    PlugNew();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    tqmxctl::ControlRequestHeader tooLong;
    tooLong.Code = IOCTL_READ_SETTINGS;
    tooLong.AttachedLength = tqmxctl::kMaxAttachedLength + 1;
    auto longHead = tqmxctl::EncodeRequestHeader(tooLong);
    const Case cases[] = {
        {"wrong magic", std::vector<uint8_t>(20, 0x55)},
        {"attached bytes beyond their bound", std::vector<uint8_t>(longHead.begin(), longHead.end())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int fd = Connect(SocketPath(1));
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.bytes.size()));
        std::vector<uint8_t> answer = ReadToEnd(fd);  // ends: only the open answer came
        EXPECT_EQ(answer.size(), tqmxctl::kOpenReplySize);
        ::close(fd);
    }
    // A request sent a byte at a time, two requests in one piece.
    int fd = Connect(SocketPath(1));
    ASSERT_GE(fd, 0);
    tqmxctl::ControlRequestHeader read;
    read.Code = IOCTL_READ_SETTINGS;
    read.InputLength = 0;
    read.OutputLength = 328;
    auto head = tqmxctl::EncodeRequestHeader(read);
    for (uint8_t b : head)
        ASSERT_EQ(::send(fd, &b, 1, MSG_NOSIGNAL), 1);
    std::vector<uint8_t> twice(head.begin(), head.end());
    twice.insert(twice.end(), head.begin(), head.end());
    ASSERT_EQ(::send(fd, twice.data(), twice.size(), MSG_NOSIGNAL), static_cast<ssize_t>(twice.size()));
    ::shutdown(fd, SHUT_WR);
    std::vector<uint8_t> answer = ReadToEnd(fd);
    ::close(fd);
    ASSERT_EQ(answer.size(), tqmxctl::kOpenReplySize + 3 * (tqmxctl::kReplyHeaderSize + 328));
    tqmxctl::ControlReplyHeader reply;
    ASSERT_TRUE(tqmxctl::DecodeReplyHeader(answer.data() + 8, 20, 328, &reply));
    EXPECT_EQ(reply.Status, 0u);
    EXPECT_TRUE(ConnectionsDownTo(0));
}

TEST_F(ControlSockets, StalledAndIdleConnectionsMakeRoomAndRepeatedLinesAreCounted)
{
    PlugNew();
    LogCapture log;
    CControlServer server(m_Folder.Path() + "/Bounded", 300, 800);
    ASSERT_TRUE(server.Start());
    const std::string path = tqmxctl::ControlSocketPath(Link(1), server.Folder());

    // Half a request, then nothing: ended once the stall bound has passed.
    int stalled = Connect(path);
    ASSERT_GE(stalled, 0);
    tqmxctl::ControlRequestHeader read;
    read.Code = IOCTL_READ_SETTINGS;
    read.OutputLength = 328;
    auto head = tqmxctl::EncodeRequestHeader(read);
    ASSERT_EQ(::send(stalled, head.data(), 5, MSG_NOSIGNAL), 5);
    EXPECT_EQ(ReadToEnd(stalled).size(), tqmxctl::kOpenReplySize);
    ::close(stalled);
    EXPECT_EQ(log.CountContaining("stalled inside a request"), 1u);

    // Every place taken by connections that send nothing: a new one is turned away while they
    // are fresh, and takes the place of the one idle the longest after the idle bound.
    std::vector<int> idle;
    for (size_t i = 0; i < CControlServer::kMaxConnections; ++i) {
        idle.push_back(Connect(path));
        ASSERT_GE(idle.back(), 0);
    }
    ASSERT_TRUE(WaitFor([&] { return server.Connections() == CControlServer::kMaxConnections; }));
    for (int i = 0; i < 3; ++i) {
        int refused = Connect(path);
        ASSERT_GE(refused, 0);
        EXPECT_TRUE(ReadToEnd(refused).empty());
        ::close(refused);
    }
    // One line for the refusals, the others counted.
    EXPECT_EQ(log.CountContaining("one more turned away"), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    int later = Connect(path);
    ASSERT_GE(later, 0);
    std::vector<uint8_t> open(tqmxctl::kOpenReplySize);
    EXPECT_EQ(::recv(later, open.data(), open.size(), MSG_WAITALL), static_cast<ssize_t>(open.size()));
    EXPECT_EQ(log.CountContaining("idle the longest was ended"), 1u);
    EXPECT_EQ(server.Connections(), CControlServer::kMaxConnections);
    ::close(later);
    for (int fd : idle)
        ::close(fd);
    server.Stop();
    EXPECT_EQ(log.CountContaining("(and 2 more times within a minute)"), 1u);
}

TEST_F(ControlSockets, NewcomersGoneBeforeTheirAnswerLeaveTheServerServing)
{
    // Every place taken and idle past the bound: each newcomer ends an idle connection, and one
    // that is gone before its open answer is dropped again within the same round of the server.
    PlugNew();
    CControlServer server(m_Folder.Path() + "/Gone", 300, 200);
    ASSERT_TRUE(server.Start());
    const std::string path = tqmxctl::ControlSocketPath(Link(1), server.Folder());
    std::vector<int> idle;
    for (size_t i = 0; i < CControlServer::kMaxConnections; ++i) {
        idle.push_back(Connect(path));
        ASSERT_GE(idle.back(), 0);
    }
    ASSERT_TRUE(WaitFor([&] { return server.Connections() == CControlServer::kMaxConnections; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int i = 0; i < 20; ++i) {
        int gone = Connect(path);
        ASSERT_GE(gone, 0);
        ::close(gone);
    }
    int later = Connect(path);
    ASSERT_GE(later, 0);
    std::vector<uint8_t> open(tqmxctl::kOpenReplySize);
    EXPECT_EQ(::recv(later, open.data(), open.size(), MSG_WAITALL), static_cast<ssize_t>(open.size()));
    EXPECT_LE(server.Connections(), CControlServer::kMaxConnections);
    ::close(later);
    for (int fd : idle)
        ::close(fd);
    EXPECT_TRUE(WaitFor([&] { return server.Connections() == 0; }));
    server.Stop();
}

TEST(ControlRequestReader, RequestsInPiecesAndWhatBreaksThem)
{
    tqmxctl::ControlRequestHeader header;
    header.Code = 0x222174;
    header.InputLength = 3;
    header.OutputLength = 7;
    header.AttachedLength = 2;
    auto head = tqmxctl::EncodeRequestHeader(header);
    std::vector<uint8_t> stream(head.begin(), head.end());
    stream.insert(stream.end(), {1, 2, 3, 9, 8});
    stream.insert(stream.end(), head.begin(), head.end());
    stream.insert(stream.end(), {4, 5, 6, 7, 6});
    for (size_t piece : {1u, 3u, 7u, 100u}) {
        SCOPED_TRACE(piece);
        CControlRequestReader reader;
        std::vector<std::vector<uint8_t>> inputs;
        size_t at = 0;
        while (at < stream.size()) {
            size_t n = std::min(piece, stream.size() - at);
            size_t used = 0;
            auto state = reader.Feed(stream.data() + at, n, &used);
            at += used;
            if (state == CControlRequestReader::State::Ready) {
                EXPECT_EQ(reader.Request().Header.OutputLength, 7u);
                EXPECT_EQ(reader.Request().Attached.size(), 2u);
                inputs.push_back(reader.Request().Input);
                reader.Next();
            }
            ASSERT_NE(state, CControlRequestReader::State::Broken);
        }
        EXPECT_EQ(inputs, (std::vector<std::vector<uint8_t>>{{1, 2, 3}, {4, 5, 6}}));
    }
    CControlRequestReader broken;
    std::vector<uint8_t> bad(20, 0);
    size_t used = 0;
    EXPECT_EQ(broken.Feed(bad.data(), bad.size(), &used), CControlRequestReader::State::Broken);
    // A request of a bare header is ready with the header.
    tqmxctl::ControlRequestHeader bare;
    bare.Code = 0x222168;
    auto bareHead = tqmxctl::EncodeRequestHeader(bare);
    CControlRequestReader reader;
    EXPECT_EQ(reader.Feed(bareHead.data(), bareHead.size(), &used), CControlRequestReader::State::Ready);
}
