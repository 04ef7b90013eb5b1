// The JACK back-end against a real JACK server (dummy driver) that the test starts under a name of
// its own and stops again. A bare libjack client in the test (JackEcho) passes what VEXA sends back
// to VEXA. Skipped, with a message, where no JACK server can start.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Log.h"
#include "platform/midi/CJackClient.h"
#include "platform/midi/CJackMidiBackend.h"
#include "platform/midi/CJackMidiPort.h"
#include "platform/midi/Midi.h"
#include "platform/thread/Thread.h"
#include "tests/support/JackEcho.h"
#include "tests/support/JackEnvironment.h"
#include "tests/support/JackFrameSender.h"

// A counting allocator: what the process callbacks of VEXA's client allocate.
namespace {
std::atomic<long> g_ProcessAllocations{0};
}

void* operator new(size_t size)
{
    if (CJackClient::InProcessCallback())
        g_ProcessAllocations.fetch_add(1);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size)
{
    return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    if (CJackClient::InProcessCallback())
        g_ProcessAllocations.fetch_add(1);
    return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept
{
    std::free(p);
}

// The frame clock: libjack's, or, while a test holds it in the calling thread, the frame that many
// frames past the start of the last cycle: a send reads the moment the test chose, however late
// the sending thread runs on a busy machine.
namespace {
thread_local std::int32_t t_HeldFramesPastCycle = -1;
std::atomic<long> g_HeldClockReads{0};
}

extern "C" jack_nframes_t jack_frame_time(const jack_client_t* client)
{
    using FrameTime = jack_nframes_t (*)(const jack_client_t*);
    static const auto libjack = reinterpret_cast<FrameTime>(dlsym(RTLD_NEXT, "jack_frame_time"));
    if (t_HeldFramesPastCycle < 0)
        return libjack(client);
    g_HeldClockReads.fetch_add(1);
    return jack_last_frame_time(client) + static_cast<jack_nframes_t>(t_HeldFramesPastCycle);
}

namespace {

using Bytes = std::vector<BYTE>;

const auto* g_Environment =
    ::testing::AddGlobalTestEnvironment(new JackTestEnvironment(JackTestEnvironment::WithBackend));

int Find(bool input, const std::string& name)
{
    UINT count = input ? midiInGetNumDevs() : midiOutGetNumDevs();
    for (UINT i = 0; i < count; ++i) {
        char pname[MAXPNAMELEN] = {};
        if (input) {
            MIDIINCAPS caps;
            if (midiInGetDevCaps(i, &caps, sizeof(caps)) == MMSYSERR_NOERROR)
                std::memcpy(pname, caps.szPname, sizeof(pname));
        } else {
            MIDIOUTCAPS caps;
            if (midiOutGetDevCaps(i, &caps, sizeof(caps)) == MMSYSERR_NOERROR)
                std::memcpy(pname, caps.szPname, sizeof(pname));
        }
        if (name == pname)
            return static_cast<int>(i);
    }
    return -1;
}

// The next message of that kind; active sensing (the warm-up's, late on a busy machine) is passed
// over.
bool Next(MSG* msg, UINT wanted, int timeoutMs = 5000)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline)
        if (CurrentThreadQueue()->Get(msg, 50) && msg->message == wanted &&
            !(wanted == MM_MIM_DATA && msg->lParam == 0xFE))
            return true;
    return false;
}

void Drain()
{
    MSG msg;
    while (CurrentThreadQueue()->Get(&msg, 0)) {
    }
}

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// The full names of the ports of a client on the server.
std::vector<std::string> PortsOf(const std::string& client)
{
    std::vector<std::string> names;
    jack_client_t* look = jack_client_open("lsp", JackNoStartServer, nullptr);
    if (!look)
        return names;
    if (const char** ports = jack_get_ports(look, (client + ":").c_str(), nullptr, 0)) {
        for (const char** p = ports; *p; ++p)
            names.emplace_back(*p);
        jack_free(ports);
    }
    jack_client_close(look);
    return names;
}

Bytes SysEx(size_t length, int seed)
{
    Bytes bytes(length);
    bytes.front() = 0xF0;
    for (size_t i = 1; i + 1 < length; ++i)
        bytes[i] = static_cast<BYTE>((i * 7 + static_cast<size_t>(seed)) % 0x80);
    bytes.back() = 0xF7;
    return bytes;
}

// VEXA's two ports on the echo client, with input headers queued.
class JackLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_JACK();
        ASSERT_TRUE(m_Echo->Ok()) << "status 0x" << std::hex << m_Echo->OpenStatus();
        Drain();
        int out = Find(false, m_Echo->In());
        int in = Find(true, m_Echo->Out());
        ASSERT_GE(out, 0);
        ASSERT_GE(in, 0);
        DWORD me = GetCurrentThreadId();
        ASSERT_EQ(MMSYSERR_NOERROR, midiOutOpen(&m_Out, static_cast<UINT>(out), me, 0, CALLBACK_THREAD));
        ASSERT_EQ(MMSYSERR_NOERROR, midiInOpen(&m_In, static_cast<UINT>(in), me, 0, CALLBACK_THREAD));
        m_Buffers.assign(kHeaders, std::vector<char>(kHeaderSize));
        for (int i = 0; i < kHeaders; ++i) {
            m_Headers[i] = MIDIHDR{};
            m_Headers[i].lpData = m_Buffers[i].data();
            m_Headers[i].dwBufferLength = kHeaderSize;
            ASSERT_EQ(MMSYSERR_NOERROR, midiInPrepareHeader(m_In, &m_Headers[i], sizeof(MIDIHDR)));
            ASSERT_EQ(MMSYSERR_NOERROR, midiInAddBuffer(m_In, &m_Headers[i], sizeof(MIDIHDR)));
        }
        ASSERT_EQ(MMSYSERR_NOERROR, midiInStart(m_In));
        // The dummy driver without real-time scheduling drops a cycle now and then on a busy
        // machine, with what it carried: active sensing goes round until the loop carries it.
        MSG msg;
        bool carried = false;
        for (int i = 0; i < 20 && !carried; ++i) {
            ASSERT_EQ(MMSYSERR_NOERROR, midiOutShortMsg(m_Out, 0xFE));
            auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
            while (!carried && std::chrono::steady_clock::now() < until)
                carried = CurrentThreadQueue()->Get(&msg, 50) && msg.message == MM_MIM_DATA && msg.lParam == 0xFE;
        }
        ASSERT_TRUE(carried);
        while (CurrentThreadQueue()->Get(&msg, 200)) {
        }
        m_Echo->Clear();
    }
    void TearDown() override
    {
        CJackClient::SetPeriodByteLimit(0);
        if (m_In) {
            midiInReset(m_In);
            for (auto& h : m_Headers)
                midiInUnprepareHeader(m_In, &h, sizeof(MIDIHDR));
            midiInClose(m_In);
        }
        if (m_Out)
            midiOutClose(m_Out);
        Drain();
    }
    // A long message out.
    MMRESULT SendLong(const Bytes& bytes)
    {
        MIDIHDR h{};
        std::vector<char> data(bytes.begin(), bytes.end());
        h.lpData = data.data();
        h.dwBufferLength = static_cast<DWORD>(data.size());
        midiOutPrepareHeader(m_Out, &h, sizeof(h));
        MMRESULT result = midiOutLongMsg(m_Out, &h, sizeof(h));
        midiOutUnprepareHeader(m_Out, &h, sizeof(h));
        return result;
    }
    // The SysEx bytes that come back, up to length (headers go back to the port as they come).
    Bytes ReceiveLong(size_t length, int timeoutMs = 10000)
    {
        Bytes joined;
        MSG msg;
        while (joined.size() < length && Next(&msg, MM_MIM_LONGDATA, timeoutMs)) {
            auto* h = reinterpret_cast<MIDIHDR*>(msg.lParam);
            joined.insert(joined.end(), h->lpData, h->lpData + h->dwBytesRecorded);
            midiInAddBuffer(m_In, h, sizeof(MIDIHDR));
        }
        return joined;
    }

    static constexpr int kHeaders = 8;
    // Room for a whole 64 KiB SysEx: nothing waits for a header, so nothing overtakes it.
    static constexpr DWORD kHeaderSize = 16384;
    std::unique_ptr<JackEcho> m_Echo = std::make_unique<JackEcho>("echo");
    HMIDIOUT m_Out = nullptr;
    HMIDIIN m_In = nullptr;
    MIDIHDR m_Headers[kHeaders];
    std::vector<std::vector<char>> m_Buffers;
};

} // namespace

TEST_F(JackLoop, OneClientVexaWithAPortPerDeviceCarriesShortMessagesAndSysEx)
{
    // VEXA's own ports are not offered as devices; its one client has a port per opened device,
    // named after the device.
    UINT inputs = midiInGetNumDevs();
    for (UINT i = 0; i < inputs; ++i) {
        MIDIINCAPS caps;
        ASSERT_EQ(MMSYSERR_NOERROR, midiInGetDevCaps(i, &caps, sizeof(caps)));
        EXPECT_NE(0, std::strncmp(caps.szPname, "VEXA", 4)) << caps.szPname;
    }
    EXPECT_EQ((std::vector<std::string>{"VEXA:echo:in out", "VEXA:echo:out in"}), PortsOf("VEXA"));
    EXPECT_TRUE(PortsOf("VEXA-01").empty());

    // The connection is in use once the open returns: the first message arrives.
    ASSERT_EQ(MMSYSERR_NOERROR, midiOutShortMsg(m_Out, 0x64409A));
    MSG msg;
    ASSERT_TRUE(Next(&msg, MM_MIM_DATA));
    EXPECT_EQ(0x64409A, msg.lParam);
    // Its time is on the program's clock: it came in just now (by the server's estimate of its
    // period's times, which may run a little ahead of the clock).
    EXPECT_LE(std::abs(static_cast<std::int32_t>(timeGetTime() - msg.time)), 1000);

    // Notes around a SysEx keep their order; the SysEx comes back whole.
    const Bytes sysex = SysEx(700, 1);
    ASSERT_EQ(MMSYSERR_NOERROR, midiOutShortMsg(m_Out, 0x403C90));
    ASSERT_EQ(MMSYSERR_NOERROR, SendLong(sysex));
    ASSERT_EQ(MMSYSERR_NOERROR, midiOutShortMsg(m_Out, 0x003C80));
    ASSERT_TRUE(Next(&msg, MM_MIM_DATA));
    EXPECT_EQ(0x403C90, msg.lParam);
    EXPECT_EQ(sysex, ReceiveLong(sysex.size()));
    ASSERT_TRUE(Next(&msg, MM_MIM_DATA));
    EXPECT_EQ(0x003C80, msg.lParam);
}

// The frame clock runs on by the real clock while the server's next cycle is late: a send meanwhile
// goes out in the next cycle, whether the server is late by two periods or has stalled for 75, not
// as many frames later as the server was late. The test stops the server for that long by the real
// clock and holds the frame clock at that moment for the send (libjack's own estimate drifts from
// the cycles' frames on a busy machine).
TEST_F(JackLoop, ASendWhileTheServerIsLateGoesOutInTheNextCycle)
{
    const pid_t server = JackTestEnvironment::Server().Pid();
    ASSERT_GT(server, 0);
    m_Echo->SetSilent(true);
    jack_client_t* clock = m_Echo->Client();
    constexpr std::int32_t kPeriod = 128;
    const std::int64_t rate = jack_get_sample_rate(clock);
    ASSERT_GT(rate, 0);
    for (std::int32_t periods : {2, 75}) {
        SCOPED_TRACE(periods);
        m_Echo->Clear();
        const std::int32_t late = periods * kPeriod + kPeriod / 2;
        ASSERT_EQ(0, kill(server, SIGSTOP));
        std::this_thread::sleep_for(std::chrono::microseconds(std::int64_t{late} * 1000000 / rate));
        const jack_nframes_t stalled = jack_last_frame_time(clock);
        const long reads = g_HeldClockReads.load();
        t_HeldFramesPastCycle = late;
        const MMRESULT sent = midiOutShortMsg(m_Out, 0x403C90);
        t_HeldFramesPastCycle = -1;
        const jack_nframes_t stalledAfter = jack_last_frame_time(clock);
        ASSERT_EQ(0, kill(server, SIGCONT));
        ASSERT_EQ(stalled, stalledAfter) << "a cycle ran while the server was stopped";
        ASSERT_EQ(MMSYSERR_NOERROR, sent);
        ASSERT_GT(g_HeldClockReads.load(), reads) << "the send did not read the frame clock";
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_Echo->Count() == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(1u, m_Echo->Count());
        // In the cycle after the one the server stopped in.
        const auto frames = static_cast<std::int32_t>(m_Echo->Arrivals()[0].frame - stalled);
        EXPECT_GE(frames, kPeriod);
        EXPECT_LT(frames, 2 * kPeriod) << "frames after the last cycle before the stop";
    }
}

TEST_F(JackLoop, A64KiBSysExGoesOutAndComesBackWholeAtAnyRateAPeriodTakes)
{
    for (size_t perPeriod : {size_t{1024}, size_t{16384}}) {
        SCOPED_TRACE(perPeriod);
        CJackClient::SetPeriodByteLimit(perPeriod);
        m_Echo->Clear();
        const Bytes sysex = SysEx(65536, static_cast<int>(perPeriod));
        ASSERT_EQ(MMSYSERR_NOERROR, midiOutShortMsg(m_Out, 0x403C90));
        ASSERT_EQ(MMSYSERR_NOERROR, SendLong(sysex));
        ASSERT_EQ(MMSYSERR_NOERROR, midiOutShortMsg(m_Out, 0x003C80));
        MSG msg;
        ASSERT_TRUE(Next(&msg, MM_MIM_DATA));
        EXPECT_EQ(0x403C90, msg.lParam);
        Bytes back = ReceiveLong(sysex.size(), 20000);
        ASSERT_EQ(sysex.size(), back.size());
        size_t wrong = 0;
        while (wrong < back.size() && back[wrong] == sysex[wrong])
            ++wrong;
        EXPECT_EQ(sysex.size(), wrong) << "first wrong byte";
        ASSERT_TRUE(Next(&msg, MM_MIM_DATA));
        EXPECT_EQ(0x003C80, msg.lParam);
        // In pieces, none larger than a period takes, one after the other with nothing between.
        std::vector<JackEcho::Arrival> arrivals = m_Echo->Arrivals();
        ASSERT_GE(arrivals.size(), 2u + 65536 / perPeriod);
        EXPECT_EQ(0x90, arrivals.front().status);
        EXPECT_EQ(0x80, arrivals.back().status);
        size_t bytes = 0;
        for (size_t i = 1; i + 1 < arrivals.size(); ++i) {
            EXPECT_LE(arrivals[i].size, perPeriod);
            EXPECT_EQ(i == 1, arrivals[i].status == 0xF0) << i;
            bytes += arrivals[i].size;
        }
        EXPECT_EQ(sysex.size(), bytes);
    }
}

TEST_F(JackLoop, ASysExWithoutItsEndHoldsNothingBackAndIsLogged)
{
    LogCapture log;
    log.Clear();
    // The echo passes on what VEXA sends: a SysEx cut short, then notes.
    const Bytes cut{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40};
    ASSERT_EQ(MMSYSERR_NOERROR, SendLong(cut));
    for (int i = 0; i < 21; ++i)
        ASSERT_EQ(MMSYSERR_NOERROR, midiOutShortMsg(m_Out, 0x403C90u + (static_cast<DWORD>(i) << 8)));
    // The cut SysEx is not whole: nothing of it comes back; every note after it does, in order.
    MSG msg;
    int notes = 0;
    int longs = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (notes < 21 && std::chrono::steady_clock::now() < until) {
        if (!CurrentThreadQueue()->Get(&msg, 50))
            continue;
        if (msg.message == MM_MIM_LONGDATA) {
            ++longs;
        } else if (msg.message == MM_MIM_DATA && msg.lParam != 0xFE) {
            EXPECT_EQ(0x403C90 + (notes << 8), msg.lParam);
            ++notes;
        }
    }
    EXPECT_EQ(21, notes);
    EXPECT_EQ(0, longs);
    bool logged = false;
    for (const std::string& line : log.Texts(LogCategory::Midi))
        logged = logged || Contains(line, "SysEx ended without F7");
    EXPECT_TRUE(logged);
}

TEST_F(JackLoop, TheProcessCallbackAllocatesNothing)
{
    g_ProcessAllocations.store(0);
    const Bytes sysex = SysEx(3000, 3);
    for (int round = 0; round < 20; ++round) {
        ASSERT_EQ(MMSYSERR_NOERROR, midiOutShortMsg(m_Out, 0x403C90));
        ASSERT_EQ(MMSYSERR_NOERROR, SendLong(sysex));
    }
    // SysEx waits for headers while notes go on: count both as they come.
    int notes = 0;
    int whole = 0;
    Bytes joined;
    MSG msg;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((notes < 20 || whole < 20) && std::chrono::steady_clock::now() < until) {
        if (!CurrentThreadQueue()->Get(&msg, 50))
            continue;
        if (msg.message == MM_MIM_DATA && msg.lParam != 0xFE) {
            EXPECT_EQ(0x403C90, msg.lParam);
            ++notes;
        } else if (msg.message == MM_MIM_LONGDATA) {
            auto* h = reinterpret_cast<MIDIHDR*>(msg.lParam);
            joined.insert(joined.end(), h->lpData, h->lpData + h->dwBytesRecorded);
            midiInAddBuffer(m_In, h, sizeof(MIDIHDR));
            if (joined.size() == sysex.size()) {
                EXPECT_EQ(sysex, joined);
                joined.clear();
                ++whole;
            }
        }
    }
    EXPECT_EQ(20, notes);
    EXPECT_EQ(20, whole);
    EXPECT_EQ(0, g_ProcessAllocations.load());
}

// The device goes in three ways; each time sends fail with the reason, the port's owner is told
// (MM_MOM_CLOSE, MM_MIM_CLOSE, with the cause) and one log line says why.
TEST_F(JackLoop, APortThatIsGoneFailsItsSendsAndTellsItsOwner)
{
    LogCapture log;
    log.Clear();
    m_Echo.reset();  // the device's client leaves, with its ports
    MSG msg;
    ASSERT_TRUE(Next(&msg, MM_MOM_CLOSE));
    EXPECT_EQ(reinterpret_cast<WPARAM>(m_Out), msg.wParam);
    EXPECT_EQ(MIDI_CLOSE_DEVICE_LOST, msg.lParam);
    EXPECT_EQ(MMSYSERR_ERROR, midiOutShortMsg(m_Out, 0x64409A));
    EXPECT_EQ(MMSYSERR_ERROR, SendLong({0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}));
    std::vector<std::string> lines = log.Texts(LogCategory::Midi);
    size_t failures = 0;
    for (const std::string& line : lines)
        failures += Contains(line, "not sent: the port is gone");
    EXPECT_EQ(1u, failures);  // a run of failures for one reason: its first only
    EXPECT_EQ(MMSYSERR_NOERROR, midiOutClose(m_Out));
    m_Out = nullptr;
    lines = log.Texts(LogCategory::Midi);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(Contains(lines.back(), "1 more messages were not sent: the port is gone")) << lines.back();
}

TEST_F(JackLoop, AConnectionRemovedByAnotherClientFailsTheSends)
{
    LogCapture log;
    log.Clear();
    jack_client_t* patchbay = jack_client_open("patchbay", JackNoStartServer, nullptr);
    ASSERT_NE(nullptr, patchbay);
    EXPECT_EQ(0, jack_disconnect(patchbay, "VEXA:echo:in out", "echo:in"));
    EXPECT_EQ(0, jack_disconnect(patchbay, "echo:out", "VEXA:echo:out in"));
    jack_client_close(patchbay);
    MSG msg;
    ASSERT_TRUE(Next(&msg, MM_MOM_CLOSE));
    ASSERT_TRUE(Next(&msg, MM_MIM_CLOSE));
    EXPECT_EQ(reinterpret_cast<WPARAM>(m_In), msg.wParam);
    EXPECT_EQ(MMSYSERR_ERROR, midiOutShortMsg(m_Out, 0x64409A));
    bool said = false;
    for (const std::string& line : log.Texts(LogCategory::Midi))
        said = said || Contains(line, "not sent: the connection to the port was removed");
    EXPECT_TRUE(said);
}

TEST_F(JackLoop, AStoppedServerFailsTheSendsAndAServerAgainOffersTheDevicesAgain)
{
    LogCapture log;
    log.Clear();
    JackTestEnvironment::Server().Stop();
    MSG msg;
    ASSERT_TRUE(Next(&msg, MM_MOM_CLOSE));
    EXPECT_EQ(MIDI_CLOSE_SERVER_STOPPED, msg.lParam);
    ASSERT_TRUE(Next(&msg, MM_MIM_CLOSE));
    EXPECT_EQ(MIDI_CLOSE_SERVER_STOPPED, msg.lParam);
    EXPECT_EQ(MMSYSERR_ERROR, midiOutShortMsg(m_Out, 0x64409A));
    bool said = false;
    for (const std::string& line : log.Texts(LogCategory::Midi))
        said = said || Contains(line, "not sent: the JACK server has stopped");
    EXPECT_TRUE(said);
    m_Echo.reset();  // a client of the stopped server goes before anything reaches a new one
    EXPECT_EQ(0u, midiOutGetNumDevs());

    // The server comes back: the same back-end lists and opens the devices again.
    ASSERT_EQ("", JackTestEnvironment::Server().Start());
    m_Echo = std::make_unique<JackEcho>("echo");
    ASSERT_TRUE(m_Echo->Ok());
    int out = Find(false, m_Echo->In());
    ASSERT_GE(out, 0);
    HMIDIOUT again = nullptr;
    ASSERT_EQ(MMSYSERR_NOERROR, midiOutOpen(&again, static_cast<UINT>(out), 0, 0, CALLBACK_NULL));
    EXPECT_EQ(MMSYSERR_NOERROR, midiOutShortMsg(again, 0x64409A));
    for (int i = 0; i < 500 && m_Echo->Count() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(1u, m_Echo->Count());
    EXPECT_EQ(MMSYSERR_NOERROR, midiOutClose(again));
    EXPECT_EQ((std::vector<std::string>{}), PortsOf("VEXA"));
}

// A client's own thread sleeps while nothing comes in, and wakes for what does: the notes sent
// round through the echo all come back, in order.
TEST(JackClient, ItsThreadWakesOnlyForWhatComesIn)
{
    SKIP_WITHOUT_JACK();
    class Receiver : public IJackMidiReceiver {
    public:
        void OnJackMidi(const BYTE* data, size_t length, DWORD) override
        {
            if (length == 3)
                m_Keys.push_back(data[1]);
        }
        std::vector<BYTE> m_Keys;  // the client's thread's, read after the port is gone
    };
    JackEcho echo("idleecho");
    ASSERT_TRUE(echo.Ok());
    std::string why;
    std::shared_ptr<CJackClient> client = CJackClient::Open("idle", false, &why);
    ASSERT_NE(nullptr, client) << why;
    Receiver receiver;
    std::unique_ptr<CJackMidiPort> in = client->AddPort("in", true, echo.Out(), &receiver, &why);
    ASSERT_NE(nullptr, in) << why;
    std::unique_ptr<CJackMidiPort> out = client->AddPort("out", false, echo.In(), nullptr, &why);
    ASSERT_NE(nullptr, out) << why;

    // The client's looks at the new connections end within a second; then 200 cycles go by.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const unsigned long before = client->Wakes();
    ASSERT_TRUE(client->WaitCycles(200, 10000));
    EXPECT_LE(client->Wakes() - before, 2u) << "wakes in 200 idle cycles";

    for (BYTE key = 60; key < 65; ++key) {
        const BYTE note[3] = {0x90, key, 0x40};
        ASSERT_TRUE(out->Send(note, sizeof(note)));
        ASSERT_TRUE(client->WaitCycles(3, 2000));
    }
    ASSERT_TRUE(client->WaitCycles(5, 2000));
    in.reset();  // no event comes to the receiver after this
    EXPECT_EQ((std::vector<BYTE>{60, 61, 62, 63, 64}), receiver.m_Keys);
}

// What the client's thread sends on the way of a received event goes out one period after that
// event's frame, whenever in the period the event came and however late the hand-on: at the very
// frame, or at the first frame of the next cycle when the hand-on missed it; never sooner.
TEST(JackClient, WhatIsSentOnTheWayOfAReceivedEventGoesOutOnePeriodAfterIt)
{
    SKIP_WITHOUT_JACK();
    class Relay : public IJackMidiReceiver {
    public:
        void OnJackMidi(const BYTE* data, size_t length, DWORD) override
        {
            if (m_Out && !m_Out->Send(data, length, nullptr))
                m_Failed.fetch_add(1);
        }
        CJackMidiPort* m_Out = nullptr;
        std::atomic<int> m_Failed{0};
    };
    constexpr size_t kNotes = 60;
    JackFrameSender sender("relaysender", kNotes);
    JackEcho recorder("relayrecorder");
    ASSERT_TRUE(sender.Ok());
    ASSERT_TRUE(recorder.Ok());
    recorder.SetSilent(true);
    std::string why;
    std::shared_ptr<CJackClient> client = CJackClient::Open("relay", false, &why);
    ASSERT_NE(nullptr, client) << why;
    Relay relay;
    std::unique_ptr<CJackMidiPort> out = client->AddPort("out", false, recorder.In(), nullptr, &why);
    ASSERT_NE(nullptr, out) << why;
    relay.m_Out = out.get();
    std::unique_ptr<CJackMidiPort> in = client->AddPort("in", true, sender.Out(), &relay, &why);
    ASSERT_NE(nullptr, in) << why;

    sender.Go();
    for (int i = 0; i < 10000 && recorder.Count() < kNotes; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    in.reset();
    ASSERT_EQ(kNotes, recorder.Count());
    EXPECT_EQ(0, relay.m_Failed.load());
    const JackOnePeriodLater timing = OnePeriodLater(sender, recorder.Arrivals(), client->PeriodFrames());
    EXPECT_EQ(0u, timing.wrong);
    EXPECT_GT(timing.exact, 0u);
    EXPECT_EQ(kNotes, timing.exact + timing.atACyclesFirstFrame);
}

TEST(JackMidiBackend, WithoutAServerTheReasonSaysSo)
{
    SKIP_WITHOUT_JACK();
    std::string saved = getenv("JACK_DEFAULT_SERVER") ? getenv("JACK_DEFAULT_SERVER") : "";
    setenv("JACK_DEFAULT_SERVER", "vexa-no-such-server", 1);
    std::string reason;
    EXPECT_EQ(nullptr, MidiCreateBackend("jack", &reason));
    EXPECT_EQ("no JACK server runs", reason);
    setenv("JACK_DEFAULT_SERVER", saved.c_str(), 1);
}

// The reason of a failed open names its cause; a server that failed the open is told with its
// status in hexadecimal and what libjack said, never as a server that is not there.
TEST(JackClient, AFailedOpenSaysWhy)
{
    constexpr auto kStatus = [](int bits) { return static_cast<jack_status_t>(bits); };
    struct Case {
        jack_status_t status;
        bool threadRefused;
        const char* words;
        std::string reason;
    } const cases[] = {
        {kStatus(JackFailure | JackServerError), true, "Cannot start channel", kJackNoThreads},
        {kStatus(JackFailure | JackNameNotUnique), false, "", "another JACK client is named VEXA"},
        {kStatus(JackFailure | JackServerFailed), false, "Cannot connect to server socket", "no JACK server runs"},
        {kStatus(JackFailure | JackServerFailed | JackServerError), false, "Cannot open VEXA client",
         "the JACK server does not answer (status 0x31; libjack: Cannot open VEXA client)"},
        {kStatus(JackFailure | JackServerError), false, "", "the JACK server does not answer (status 0x21)"},
        {kStatus(JackFailure | JackShmFailure), false, "Cannot open shm",
         "the JACK server refused the client (status 0x201; libjack: Cannot open shm)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(c.reason, JackOpenFailure(c.status, c.threadRefused, "VEXA", c.words));
    }
}

// A server that is there but fails to answer (a busy one) is asked again within the bound; without
// a server, or once a thread was refused, the open gives up at once.
TEST(JackClient, AnOpenAsksABusyServerAgainWithinItsBound)
{
    constexpr jack_status_t kNoServer = static_cast<jack_status_t>(JackFailure | JackServerFailed);
    constexpr jack_status_t kBusy =
        static_cast<jack_status_t>(JackFailure | JackInvalidOption | JackServerFailed | JackServerError);
    int handle = 0;
    jack_client_t* const opened = reinterpret_cast<jack_client_t*>(&handle);  // never used as a client
    struct Case {
        const char* name;
        int failures;           // tries that fail before one opens (-1: every one fails)
        jack_status_t failure;  // the status of a failed try
        bool threadRefused;
        std::int64_t boundUs;
        bool opens;
        int tries;  // -1: more than one
    };
    const Case cases[] = {
        {"a busy server answers the third time", 2, kBusy, false, 5000000, true, 3},
        {"no server", -1, kNoServer, false, 5000000, false, 1},
        {"a thread refused", -1, kBusy, true, 5000000, false, 1},
        {"a server that never answers", -1, kBusy, false, 200000, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int tries = 0;
        auto open = [&](jack_status_t* status) -> jack_client_t* {
            if (c.failures >= 0 && tries++ >= c.failures)
                return opened;
            if (c.failures < 0)
                ++tries;
            *status = c.failure;
            return nullptr;
        };
        jack_status_t status = jack_status_t(0);
        jack_client_t* client = JackOpenAskingAgain(open, &status, c.boundUs, [&] { return c.threadRefused; });
        EXPECT_EQ(c.opens, client == opened);
        if (c.tries >= 0)
            EXPECT_EQ(c.tries, tries);
        else
            EXPECT_GT(tries, 1);
        if (!c.opens)
            EXPECT_EQ(c.failure, status);
    }
}

namespace {

constexpr UINT TM_HOLD = WM_APP + 1;  // waits in its handler until released
constexpr UINT TM_END = WM_APP + 2;

// A callback thread that takes received notes in its place (DispatchInPlace) and nothing else; it
// notes each short message it handles and whether that ran on the thread itself.
class CNoteTaker : public CWinThread {
public:
    struct Handled {
        LPARAM message;
        bool onOwnThread;
        bool operator==(const Handled&) const = default;
    };
    bool DispatchInPlace(const MSG& msg) override
    {
        return msg.message == MM_MIM_DATA && (msg.lParam & 0xF0) == 0x90 && DispatchThreadMessage(msg);
    }
    void OnData(WPARAM, LPARAM lParam)
    {
        if (lParam == 0xFE)
            return;  // the loop's warm-up
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Handled.push_back({lParam, CWinThread::Current() == this});
    }
    void OnHold(WPARAM, LPARAM)
    {
        m_Holding.SetEvent();
        m_Release.Lock();
    }
    void OnEnd(WPARAM, LPARAM) { AfxEndThread(0); }
    std::vector<Handled> Seen()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Handled;
    }
    // Until count short messages were handled (up to 5 s).
    bool WaitFor(size_t count)
    {
        for (int i = 0; i < 500 && Seen().size() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Seen().size() >= count;
    }
    // Until the thread waits for a message with none queued: the next one may be taken in its place.
    bool WaitIdle()
    {
        for (int i = 0; i < 500; ++i) {
            if (RunInPlaceOfIdleThread(m_nThreadID, [](CWinThread*) { return true; }))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    CEvent m_Holding{true, false};
    CEvent m_Release{true, false};

private:
    std::mutex m_Lock;
    std::vector<Handled> m_Handled;
    DECLARE_THREAD_MESSAGE_MAP()
};

BEGIN_THREAD_MESSAGE_MAP(CNoteTaker, CWinThread)
    ON_THREAD_MESSAGE(MM_MIM_DATA, OnData)
    ON_THREAD_MESSAGE(TM_HOLD, OnHold)
    ON_THREAD_MESSAGE(TM_END, OnEnd)
END_THREAD_MESSAGE_MAP()

} // namespace

// A short message that comes in on JACK is handled by the client's thread in the place of the idle
// callback thread where that thread takes it there, so that only one thread wakes for it. What the
// thread does not take there, and what comes while it is busy, is posted to it and handled there,
// in order.
TEST_F(JackLoop, AReceivedNoteIsHandledInThePlaceOfTheIdleCallbackThread)
{
    // The device's port goes to the thread below instead of the test's.
    midiInReset(m_In);
    for (auto& h : m_Headers)
        midiInUnprepareHeader(m_In, &h, sizeof(MIDIHDR));
    ASSERT_EQ(MMSYSERR_NOERROR, midiInClose(m_In));
    m_In = nullptr;
    auto* taker = new CNoteTaker;
    taker->m_bAutoDelete = false;
    ASSERT_TRUE(taker->CreateThread());
    int in = Find(true, m_Echo->Out());
    ASSERT_GE(in, 0);
    HMIDIIN port = nullptr;
    ASSERT_EQ(MMSYSERR_NOERROR, midiInOpen(&port, static_cast<UINT>(in), taker->m_nThreadID, 0, CALLBACK_THREAD));
    ASSERT_EQ(MMSYSERR_NOERROR, midiInStart(port));
    using Handled = CNoteTaker::Handled;
    std::vector<Handled> expected;
    auto send = [&](DWORD message, bool inPlace) {
        ASSERT_TRUE(taker->WaitIdle());
        ASSERT_EQ(MMSYSERR_NOERROR, midiOutShortMsg(m_Out, message));
        expected.push_back({static_cast<LPARAM>(message), !inPlace});
        ASSERT_TRUE(taker->WaitFor(expected.size()));
    };
    send(0x403C90, true);   // a note: in place
    send(0x0005C0, false);  // a program change: the thread's own
    send(0x403E90, true);

    // While the thread is busy, a note waits for it.
    ASSERT_TRUE(PostThreadMessage(taker->m_nThreadID, TM_HOLD, 0, 0));
    ASSERT_EQ(WAIT_OBJECT_0, taker->m_Holding.Lock(5000));
    ASSERT_EQ(MMSYSERR_NOERROR, midiOutShortMsg(m_Out, 0x404090));
    for (int i = 0; i < 500 && taker->Queue().Count() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(1u, taker->Queue().Count());
    taker->m_Release.SetEvent();
    expected.push_back({0x404090, true});
    ASSERT_TRUE(taker->WaitFor(expected.size()));
    EXPECT_EQ(expected, taker->Seen());

    midiInReset(port);
    midiInClose(port);
    ASSERT_TRUE(PostThreadMessage(taker->m_nThreadID, TM_END, 0, 0));
    taker->m_hThread->Lock(5000);
    delete taker;
}
