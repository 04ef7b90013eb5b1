// From VEXA to the device and back, as a musician's setup has it: a JACK server (dummy driver),
// tqmx-host with a simulated arranger offering its port on JACK, and VEXA's MIDI layer on its JACK
// back-end. Short messages and long SysEx both ways; VEXA's device lists show the arranger as
// "QL-4m". Skipped, with the reason, where no JACK server can start.
#include <gtest/gtest.h>

#include <jack/jack.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "app/midi/CDeviceListMIDI.h"
#include "driver/midi/CPacketEncoder.h"
#include "platform/midi/CJackMidiBackend.h"
#include "platform/midi/CRtMidiBackend.h"
#include "platform/midi/Midi.h"
#include "platform/thread/Thread.h"
#include "tests/driver/DriverWorld.h"
#include "tests/support/JackEnvironment.h"
#include "tools/tqmx-host/CAlsaMidiBridge.h"
#include "tools/tqmx-host/CJackMidiBridge.h"

namespace {

// Takes the place of JACK's own message printing, to keep the test output readable.
void Quiet(const char*)
{
}

class JackEnvironment : public JackTestEnvironment {
public:
    void SetUp() override
    {
        // Set ahead of the base class's SetUp, so that JACK messages raised there are silenced
        // too.
        jack_set_error_function(Quiet);
        jack_set_info_function(Quiet);
        JackTestEnvironment::SetUp();
    }
    void TearDown() override
    {
        MidiSetBackend(nullptr);  // the tests set it
        JackTestEnvironment::TearDown();
    }
};

// Registered during static initialisation, before the tests run; gtest owns the object and deletes
// it.
const auto* g_Environment = ::testing::AddGlobalTestEnvironment(new JackEnvironment);

// Takes messages off this thread's queue until the wanted kind comes, or returns false at the
// deadline. Other kinds are dropped on the way, so callers must ask for messages in the order they
// arrive.
bool Next(MSG* msg, UINT wanted, int timeoutMs = 5000)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline)
        if (CurrentThreadQueue()->Get(msg, 100) && msg->message == wanted)
            return true;
    return false;
}

// The MIDI bytes of the packets a device received.
std::vector<UCHAR> Decoded(const std::vector<UCHAR>& packets)
{
    std::vector<UCHAR> bytes;
    // Steps by whole packets of four bytes; an incomplete one at the end is left out.
    for (size_t i = 0; i + 4 <= packets.size(); i += 4) {
        // The first byte becomes the lowest: 09 91 40 7F gives 0x7F409109.
        ULONG packet = packets[i] | packets[i + 1] << 8 | packets[i + 2] << 16 |
                       static_cast<ULONG>(packets[i + 3]) << 24;
        UCHAR out[3];
        ULONG n = tqmx::DecodePacket(packet, out);
        bytes.insert(bytes.end(), out, out + n);
    }
    return bytes;
}

// A SysEx as the device sends it: USB-MIDI packets in transfers of at most 64 bytes.
std::vector<std::vector<UCHAR>> SysExTransfers(const std::vector<UCHAR>& sysEx)
{
    std::vector<UCHAR> packets;
    size_t i = 0;
    // Stops with one to three bytes in hand, so the closing packet is never empty. 700 bytes make
    // 233 full packets and leave the 0xF7 alone for the last.
    while (sysEx.size() - i > 3) {
        packets.insert(packets.end(), {0x04, sysEx[i], sysEx[i + 1], sysEx[i + 2]});
        i += 3;
    }
    size_t left = sysEx.size() - i;
    // The code of the closing packet tells how many of its bytes count: 0x05 one, 0x06 two, 0x07
    // three. The rest is filled with zeros to keep packets at four bytes.
    packets.push_back(static_cast<UCHAR>(left == 1 ? 0x05 : left == 2 ? 0x06 : 0x07));
    for (size_t k = 0; k < 3; ++k)
        packets.push_back(k < left ? sysEx[i + k] : 0);
    std::vector<std::vector<UCHAR>> transfers;
    // 64 is a multiple of four, so no packet is split between transfers. The 234 packets of a
    // 700-byte SysEx are 936 bytes: 14 full transfers and one of 40.
    for (size_t at = 0; at < packets.size(); at += 64)
        transfers.emplace_back(packets.begin() + static_cast<long>(at),
                               packets.begin() + static_cast<long>(std::min(packets.size(), at + 64)));
    return transfers;
}

// Needs a length of at least 2, for the start and the end byte. The remainder by 0x80 keeps the
// filling in the data range, and the seed makes messages differ: with seed 1 the filling begins 8,
// 15, 22.
std::vector<UCHAR> SysEx(size_t length, int seed)
{
    std::vector<UCHAR> bytes(length);
    bytes.front() = 0xF0;
    for (size_t i = 1; i + 1 < length; ++i)
        bytes[i] = static_cast<UCHAR>((i * 7 + static_cast<size_t>(seed)) % 0x80);
    bytes.back() = 0xF7;
    return bytes;
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Leaves SetUp before anything is loaded when there is no JACK server; TearDown tests the
        // same reason.
        SKIP_WITHOUT_JACK();
        ASSERT_EQ(m_Host.Load(), STATUS_SUCCESS);
        // The bridge observes the host before a test plugs a device, so it hears of each one.
        m_Host.AddObserver(&m_Bridge);
        m_Bridge.Start();
        ASSERT_TRUE(WaitFor([&] { return m_Bridge.Connected(); }, 10000));
        auto backend = CreateJackMidiBackend();
        ASSERT_NE(backend, nullptr);
        MidiSetBackend(std::move(backend));
    }
    void TearDown() override
    {
        // gtest calls TearDown after a skipped SetUp as well, and then there is no loaded host to
        // unload.
        if (!JackTestEnvironment::SkipReason().empty())
            return;
        // VEXA's side goes first, then the bridge, then the host. The simulated devices are freed
        // only after Unload, because the host was given plain pointers to them.
        MidiSetBackend(nullptr);
        m_Host.RemoveObserver(&m_Bridge);
        m_Bridge.Stop();
        EXPECT_TRUE(m_Host.Unload());
        m_Sims.clear();
        // The audit comes last, so that what the unloading releases is not reported as left over.
        KmAuditReport audit = KmAudit();
        EXPECT_TRUE(audit.Clean()) << audit.Text();
    }
    CSimUsbMidiDevice& Plug()
    {
        // Held by unique_ptr, so the pointer given to the host and the reference returned stay
        // valid when the vector grows.
        m_Sims.push_back(std::make_unique<CSimUsbMidiDevice>());
        EXPECT_GE(m_Host.Plug(m_Sims.back().get()), 0);
        return *m_Sims.back();
    }

    // Declared first, hence made before the host and destroyed after it.
    RegistryFolder m_Registry;
    CTqmxHost m_Host;
    CJackMidiBridge m_Bridge;
    std::vector<std::unique_ptr<CSimUsbMidiDevice>> m_Sims;
};

} // namespace

TEST_F(EndToEnd, VexaSeesTheArrangerAsQL4mAndTalksToItBothWays)
{
    CSimUsbMidiDevice& sim = Plug();
    CDeviceListMIDI devices;
    // The ports appear some time after the plugging, so the list is read anew on each try until
    // both directions are there.
    ASSERT_TRUE(WaitFor([&] {
        devices.Enumerate(false);
        return devices.FindDevice("QL-4m", CDeviceListMIDI::TYPE_OUT) >= 0 &&
               devices.FindDevice("QL-4m", CDeviceListMIDI::TYPE_IN) >= 0;
    }));
    int outIndex = devices.FindDevice("QL-4m", CDeviceListMIDI::TYPE_OUT);
    int inIndex = devices.FindDevice("QL-4m", CDeviceListMIDI::TYPE_IN);
    CString name;
    EXPECT_EQ(devices.GetDeviceName(outIndex, CDeviceListMIDI::TYPE_OUT, &name), 0);
    EXPECT_STREQ(name.GetString(), "QL-4m");
    EXPECT_EQ(devices.GetDeviceName(inIndex, CDeviceListMIDI::TYPE_IN, &name), 0);
    EXPECT_STREQ(name.GetString(), "QL-4m");

    DWORD me = GetCurrentThreadId();
    // Called for its effect alone, ahead of the opens that name this thread as receiver of their
    // messages.
    CurrentThreadQueue();
    HMIDIOUT hout = nullptr;
    HMIDIIN hin = nullptr;
    ASSERT_EQ(midiOutOpen(&hout, static_cast<UINT>(outIndex), me, 0, CALLBACK_THREAD), MMSYSERR_NOERROR);
    ASSERT_EQ(midiInOpen(&hin, static_cast<UINT>(inIndex), me, 0, CALLBACK_THREAD), MMSYSERR_NOERROR);
    // Four buffers of 512 bytes take the 700-byte SysEx, which does not fit in one. They are not
    // handed in again after use, so at most four long messages can arrive.
    MIDIHDR headers[4];
    char buffers[4][512];
    for (int i = 0; i < 4; ++i) {
        headers[i] = MIDIHDR{};
        headers[i].lpData = buffers[i];
        headers[i].dwBufferLength = 512;
        ASSERT_EQ(midiInPrepareHeader(hin, &headers[i], sizeof(MIDIHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(midiInAddBuffer(hin, &headers[i], sizeof(MIDIHDR)), MMSYSERR_NOERROR);
    }
    ASSERT_EQ(midiInStart(hin), MMSYSERR_NOERROR);
    // Opening in VEXA connects to the host's ports, which open the device's streams.
    ASSERT_TRUE(WaitFor([&] { return m_Bridge.RenderOpen(1) && m_Bridge.CaptureOpen(1); }));

    // Short messages out. JACK makes a new connection active in a later cycle: the first message
    // is repeated until it arrives.
    bool arrived = false;
    // Up to 20 tries of half a second each. The lowest byte is the status: 0x00403C90 is 90 3C 40,
    // which reaches the device as one packet of 4 bytes.
    for (int attempt = 0; attempt < 20 && !arrived; ++attempt) {
        ASSERT_EQ(midiOutShortMsg(hout, 0x00403C90), MMSYSERR_NOERROR);
        arrived = sim.WaitOutBytes(4, 500);
    }
    ASSERT_TRUE(arrived);
    // Repeats still on their way land first.
    size_t before = 0;
    // Waits until the decoded size stays the same for 100 ms, with at least four rounds. The size
    // reached marks where the bytes checked below begin; a late repeat would shift them.
    for (int i = 0; i < 50; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        size_t now = Decoded(sim.OutBytes()).size();
        if (now == before && i >= 3)
            break;
        before = now;
    }
    // These two give B1 3F 64 and C2 0C; the second has a single data byte, so its upper bytes are
    // not sent.
    ASSERT_EQ(midiOutShortMsg(hout, 0x00643FB1), MMSYSERR_NOERROR);
    ASSERT_EQ(midiOutShortMsg(hout, 0x00000CC2), MMSYSERR_NOERROR);
    std::vector<UCHAR> out = SysEx(256, 1);
    MIDIHDR longHeader{};
    // The header points into the vector, which must stay alive and unchanged until the header is
    // unprepared.
    longHeader.lpData = reinterpret_cast<char*>(out.data());
    longHeader.dwBufferLength = static_cast<DWORD>(out.size());
    ASSERT_EQ(midiOutPrepareHeader(hout, &longHeader, sizeof(longHeader)), MMSYSERR_NOERROR);
    ASSERT_EQ(midiOutLongMsg(hout, &longHeader, sizeof(longHeader)), MMSYSERR_NOERROR);
    std::vector<UCHAR> expected = {0xB1, 0x3F, 0x64, 0xC2, 0x0C};
    expected.insert(expected.end(), out.begin(), out.end());
    // Waits for enough bytes only; the comparison that follows takes in everything after the mark,
    // so surplus bytes fail as well.
    ASSERT_TRUE(WaitFor([&] { return Decoded(sim.OutBytes()).size() >= before + expected.size(); }));
    std::vector<UCHAR> sent = Decoded(sim.OutBytes());
    EXPECT_EQ(std::vector<UCHAR>(sent.begin() + static_cast<long>(before), sent.end()), expected);

    // Short messages and a 700-byte SysEx in.
    ASSERT_TRUE(sim.WaitInPending());
    // Two packets in one transfer. The leading 0x09 and 0x0B belong to USB framing and do not show
    // in the messages: 91 40 7F arrives as 0x7F4091.
    sim.InjectIn({0x09, 0x91, 0x40, 0x7F, 0x0B, 0xB1, 0x07, 0x50});
    MSG msg;
    ASSERT_TRUE(Next(&msg, MM_MIM_DATA));
    EXPECT_EQ(msg.lParam, 0x7F4091);
    ASSERT_TRUE(Next(&msg, MM_MIM_DATA));
    EXPECT_EQ(msg.lParam, 0x5007B1);
    std::vector<UCHAR> in = SysEx(700, 2);
    for (const auto& transfer : SysExTransfers(in)) {
        // Each transfer answers a read the driver has pending, so the next one waits until a new
        // read is there.
        ASSERT_TRUE(sim.WaitInPending());
        sim.InjectIn(transfer);
    }
    std::vector<UCHAR> joined;
    // Collects pieces until the whole length is there; the bound of four is the number of buffers
    // handed in.
    for (int i = 0; i < 4 && joined.size() < in.size(); ++i) {
        ASSERT_TRUE(Next(&msg, MM_MIM_LONGDATA, 10000)) << i;
        // The message carries the address of the filled header; dwBytesRecorded, not the buffer
        // length, tells how much of it counts.
        auto* h = reinterpret_cast<MIDIHDR*>(msg.lParam);
        joined.insert(joined.end(), h->lpData, h->lpData + h->dwBytesRecorded);
    }
    EXPECT_EQ(joined, in);

    // The reset hands back the buffers still queued; a header in the queue could not be
    // unprepared.
    EXPECT_EQ(midiInReset(hin), MMSYSERR_NOERROR);
    for (auto& h : headers)
        EXPECT_EQ(midiInUnprepareHeader(hin, &h, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
    EXPECT_EQ(midiInClose(hin), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutUnprepareHeader(hout, &longHeader, sizeof(longHeader)), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutClose(hout), MMSYSERR_NOERROR);
    // Closed in VEXA, the streams close too.
    EXPECT_TRUE(WaitFor([&] { return !m_Bridge.RenderOpen(1) && !m_Bridge.CaptureOpen(1); }));
}

TEST_F(EndToEnd, ASecondArrangerIsQL4m2AndAnUnpluggedOneLeavesTheLists)
{
    Plug();
    Plug();
    CDeviceListMIDI devices;
    ASSERT_TRUE(WaitFor([&] {
        devices.Enumerate(false);
        return devices.FindDevice("QL-4m 2", CDeviceListMIDI::TYPE_IN) >= 0 &&
               devices.FindDevice("QL-4m 2", CDeviceListMIDI::TYPE_OUT) >= 0;
    }));
    EXPECT_GE(devices.FindDevice("QL-4m", CDeviceListMIDI::TYPE_IN), 0);
    std::vector<int> slots = m_Host.Slots();
    ASSERT_EQ(slots.size(), 2u);
    // Takes the first slot for the device listed without a number.
    m_Host.Unplug(slots[0], true);
    // "QL-4m 2" is still listed at this point, so the lookup must compare whole names for the wait
    // to end.
    ASSERT_TRUE(WaitFor([&] {
        devices.Enumerate(false);
        return devices.FindDevice("QL-4m", CDeviceListMIDI::TYPE_IN) < 0;
    }));
    // The device that stays keeps its number and does not move up to the free name.
    EXPECT_GE(devices.FindDevice("QL-4m 2", CDeviceListMIDI::TYPE_OUT), 0);
}

// The names of the server's ports that begin with prefix.
std::vector<std::string> PortsLike(const std::string& prefix)
{
    std::vector<std::string> names;
    // JackNoStartServer keeps this look from starting a server itself, which would spoil the
    // restart test. Without a server the result is empty.
    jack_client_t* look = jack_client_open("lsp", JackNoStartServer, nullptr);
    if (!look)
        return names;
    // The array is null when there are no ports, and belongs to the caller; the names are copied
    // before jack_free.
    if (const char** ports = jack_get_ports(look, nullptr, nullptr, 0)) {
        for (const char** p = ports; *p; ++p)
            if (std::string(*p).compare(0, prefix.size(), prefix) == 0)
                names.emplace_back(*p);
        jack_free(ports);
    }
    jack_client_close(look);
    return names;
}

TEST_F(EndToEnd, AfterTheServerRestartedTheDevicesPortsExistOnceAndTheStatusSaysSo)
{
    Plug();
    // One device has two ports, capture and playback.
    ASSERT_TRUE(WaitFor([&] { return PortsLike("Tqmx4402").size() == 2; }));
    // VEXA's own client goes before the server is stopped; a new back-end is made once the server
    // is up again.
    MidiSetBackend(nullptr);
    JackTestEnvironment::Server().Stop();
    ASSERT_TRUE(WaitFor([&] { return !m_Bridge.Connected(); }));
    // The host's client is closed on its own thread a moment after the server's notice.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ("", JackTestEnvironment::Server().Start());
    ASSERT_TRUE(WaitFor([&] { return m_Bridge.Connected(); }, 10000));
    // At least two, not exactly two: ports registered twice should fail in the comparison below,
    // after a pause that lets late ones show up.
    ASSERT_TRUE(WaitFor([&] { return PortsLike("Tqmx4402").size() >= 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<std::string> again = PortsLike("Tqmx4402");
    // Sorted because the order in which JACK lists ports is not part of the test.
    std::sort(again.begin(), again.end());
    EXPECT_EQ((std::vector<std::string>{"Tqmx4402:QL-4m capture", "Tqmx4402:QL-4m playback"}), again);
    EXPECT_TRUE(m_Bridge.Connected());

    // VEXA reaches the device on the new server.
    auto backend = CreateJackMidiBackend();
    ASSERT_NE(backend, nullptr);
    MidiSetBackend(std::move(backend));
    CDeviceListMIDI devices;
    devices.Enumerate(false);
    int outIndex = devices.FindDevice("QL-4m", CDeviceListMIDI::TYPE_OUT);
    ASSERT_GE(outIndex, 0);
    HMIDIOUT hout = nullptr;
    // No messages are read in this test, so the port is opened without a callback.
    ASSERT_EQ(midiOutOpen(&hout, static_cast<UINT>(outIndex), 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_TRUE(WaitFor([&] { return m_Bridge.RenderOpen(1); }));
    EXPECT_EQ(midiOutClose(hout), MMSYSERR_NOERROR);
}

// The same road over the ALSA sequencer, where the system has one.
TEST(EndToEndAlsa, VexaSeesTheArrangerAsQL4mOnTheSequencerAndTalksToIt)
{
    // Both conditions are tested before anything is loaded, so a skip leaves nothing to undo.
    if (!CAlsaMidiBridge::Available())
        GTEST_SKIP() << "no ALSA sequencer (/dev/snd/seq)";
    auto backend = CreateRtMidiBackend();
    if (!backend)
        GTEST_SKIP() << "the RtMidi back-end cannot reach the ALSA sequencer";
    RegistryFolder registry;
    CTqmxHost host;
    ASSERT_EQ(host.Load(), STATUS_SUCCESS);
    CAlsaMidiBridge bridge;
    ASSERT_TRUE(bridge.Start());
    host.AddObserver(&bridge);
    CSimUsbMidiDevice sim;
    ASSERT_GE(host.Plug(&sim), 0);
    MidiSetBackend(std::move(backend));
    {
        // The inner block ends the device list before the back-end is taken away.
        CDeviceListMIDI devices;
        ASSERT_TRUE(WaitFor([&] {
            devices.Enumerate(false);
            return devices.FindDevice("QL-4m", CDeviceListMIDI::TYPE_OUT) >= 0 &&
                   devices.FindDevice("QL-4m", CDeviceListMIDI::TYPE_IN) >= 0;
        }));
        DWORD me = GetCurrentThreadId();
        CurrentThreadQueue();
        HMIDIOUT hout = nullptr;
        HMIDIIN hin = nullptr;
        ASSERT_EQ(midiOutOpen(&hout, static_cast<UINT>(devices.FindDevice("QL-4m", CDeviceListMIDI::TYPE_OUT)), me, 0,
                              CALLBACK_THREAD),
                  MMSYSERR_NOERROR);
        ASSERT_EQ(midiInOpen(&hin, static_cast<UINT>(devices.FindDevice("QL-4m", CDeviceListMIDI::TYPE_IN)), me, 0,
                             CALLBACK_THREAD),
                  MMSYSERR_NOERROR);
        ASSERT_EQ(midiInStart(hin), MMSYSERR_NOERROR);
        bool arrived = false;
        // Repeated as in the JACK test, until the connection carries the first message.
        for (int attempt = 0; attempt < 20 && !arrived; ++attempt) {
            ASSERT_EQ(midiOutShortMsg(hout, 0x00403C90), MMSYSERR_NOERROR);
            arrived = sim.WaitOutBytes(4, 500);
        }
        EXPECT_TRUE(arrived);
        ASSERT_TRUE(sim.WaitInPending());
        sim.InjectIn({0x09, 0x91, 0x40, 0x7F});
        MSG msg;
        ASSERT_TRUE(Next(&msg, MM_MIM_DATA));
        EXPECT_EQ(msg.lParam, 0x7F4091);
        midiInReset(hin);
        midiInClose(hin);
        midiOutClose(hout);
    }
    // The reverse of the set-up: back-end, observer, bridge, host. The simulated device is a local
    // made after the host, so the explicit Unload is what lets go of it while it still exists.
    MidiSetBackend(nullptr);
    host.RemoveObserver(&bridge);
    bridge.Stop();
    EXPECT_TRUE(host.Unload());
}
