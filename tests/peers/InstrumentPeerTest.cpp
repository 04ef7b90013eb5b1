// The base instrument peer on the virtual back-end, driven through the MIDI API as VEXA drives an
// instrument's ports.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/MidiBytes.h"
#include "platform/midi/Midi.h"
#include "platform/thread/Thread.h"
#include "tests/peers/CInstrumentPeer.h"

namespace {

using Bytes = std::vector<BYTE>;
using std::chrono::milliseconds;

const Bytes kIdentityRequest{0xF0, 0x7E, 0x10, 0x06, 0x01, 0xF7};
// After 06 02 come the maker (41), two family bytes, two member bytes and four version bytes. The
// identity test changes family[0] and version[3], which are the 54 here and the last byte before
// F7.
const Bytes kIdentityReply{0xF0, 0x7E, 0x10, 0x06, 0x02, 0x41, 0x54, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0xF7};
// The body 40 00 7F 00 sums to 191; 191 modulo 128 is 63, and 128 - 63 is 65, so the right
// checksum is 41. The next constant differs from this one in the checksum alone.
const Bytes kGsReset{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
const Bytes kGsResetWrong{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x42, 0xF7};
const Bytes kProbe{0xF0, 0x5F, 0x02, 0x05, 0xF7};

// Looks a port up by its exact name. A name that isn't listed gives 999, far above the few virtual
// devices, so the open that uses it fails its ASSERT_EQ rather than reaching some other port.
UINT DeviceId(bool output, const char* name)
{
    UINT count = output ? midiOutGetNumDevs() : midiInGetNumDevs();
    for (UINT i = 0; i < count; ++i) {
        // Zeroed for each device, so that after a failed caps call an empty name is compared and
        // not the previous device's.
        char listed[MAXPNAMELEN] = {};
        if (output) {
            MIDIOUTCAPS caps;
            if (midiOutGetDevCaps(i, &caps, sizeof(caps)) == MMSYSERR_NOERROR)
                std::memcpy(listed, caps.szPname, sizeof(listed));
        } else {
            MIDIINCAPS caps;
            if (midiInGetDevCaps(i, &caps, sizeof(caps)) == MMSYSERR_NOERROR)
                std::memcpy(listed, caps.szPname, sizeof(listed));
        }
        if (!std::strcmp(listed, name))
            return i;
    }
    return 999;
}

// VEXA's side of an instrument: its output and input ports, opened through the MIDI API; what
// arrives is posted to the thread that opened them.
class VexaPorts {
public:
    ~VexaPorts() { Close(); }
    void OpenOutput(const char* name)
    {
        ASSERT_EQ(MMSYSERR_NOERROR, midiOutOpen(&m_Out, DeviceId(true, name), 0, 0, CALLBACK_NULL));
    }
    void OpenInput(const char* name)
    {
        // Input is posted to the queue of the thread that makes this call, so Arrived() has to be
        // called on that same thread.
        ASSERT_EQ(MMSYSERR_NOERROR, midiInOpen(&m_In, DeviceId(false, name), GetCurrentThreadId(), 0, CALLBACK_THREAD));
        // Each header gets its own buffer, found by the header's index in the array. The headers
        // are prepared and queued before midiInStart, so that long data has room from the first
        // message on.
        for (auto& h : m_Headers) {
            h = MIDIHDR{};
            h.lpData = m_Buffers[&h - m_Headers];
            h.dwBufferLength = sizeof(m_Buffers[0]);
            ASSERT_EQ(MMSYSERR_NOERROR, midiInPrepareHeader(m_In, &h, sizeof(h)));
            ASSERT_EQ(MMSYSERR_NOERROR, midiInAddBuffer(m_In, &h, sizeof(h)));
        }
        ASSERT_EQ(MMSYSERR_NOERROR, midiInStart(m_In));
    }
    void Open(const char* name)
    {
        OpenOutput(name);
        OpenInput(name);
    }
    void Close()
    {
        // The reset makes the input give back the buffers it still holds; they can't be unprepared
        // or the port closed before that.
        if (m_In) {
            midiInReset(m_In);
            for (auto& h : m_Headers)
                midiInUnprepareHeader(m_In, &h, sizeof(h));
            midiInClose(m_In);
            m_In = nullptr;
        }
        if (m_Out) {
            midiOutClose(m_Out);
            m_Out = nullptr;
        }
        // Takes out what is still queued for this thread, since those messages may point at
        // headers in this object. m_In is already null here, so Arrived() doesn't try to queue the
        // buffers again.
        Arrived();
    }
    // Sends as the output thread does: channel messages short, anything else as long data.
    void Send(const Bytes& bytes)
    {
        // The length check sends odd sizes as long data too: F3 02 11 has three bytes but F3 takes
        // one data byte, and five bytes of running status are over the limit.
        if (bytes.size() <= 3 && bytes[0] != 0xF0 && MidiMessageLength(bytes[0]) == static_cast<int>(bytes.size())) {
            DWORD packed = 0;
            // The status byte goes lowest: 90 3C 64 becomes 0x643C90.
            for (size_t i = 0; i < bytes.size(); ++i)
                packed |= static_cast<DWORD>(bytes[i]) << (8 * i);
            EXPECT_EQ(MMSYSERR_NOERROR, midiOutShortMsg(m_Out, packed));
            return;
        }
        std::vector<char> data(bytes.begin(), bytes.end());
        MIDIHDR h{};
        h.lpData = data.data();
        h.dwBufferLength = static_cast<DWORD>(data.size());
        ASSERT_EQ(MMSYSERR_NOERROR, midiOutPrepareHeader(m_Out, &h, sizeof(h)));
        EXPECT_EQ(MMSYSERR_NOERROR, midiOutLongMsg(m_Out, &h, sizeof(h)));
        // Unprepared straight after the send, so the test expects the back-end to have finished
        // with the header by the time midiOutLongMsg returns. The data is a local copy and ends
        // with this call.
        EXPECT_EQ(MMSYSERR_NOERROR, midiOutUnprepareHeader(m_Out, &h, sizeof(h)));
    }
    // What arrived at the input since the last call, one entry per message or filled header.
    std::vector<Bytes> Arrived()
    {
        std::vector<Bytes> got;
        MSG msg;
        while (CurrentThreadQueue()->Get(&msg, 0)) {
            if (msg.message == MM_MIM_DATA) {
                Bytes b;
                // The low byte is the status, and it tells how many of the packed bytes belong to
                // the message; the rest are left out.
                int length = MidiMessageLength(static_cast<BYTE>(msg.lParam));
                for (int i = 0; i < length; ++i)
                    b.push_back(static_cast<BYTE>(msg.lParam >> (8 * i)));
                got.push_back(b);
            } else if (msg.message == MM_MIM_LONGDATA) {
                auto* h = reinterpret_cast<MIDIHDR*>(msg.lParam);
                // The bytes are copied before the header is cleared and queued again, because the
                // next long message may overwrite the buffer.
                got.emplace_back(h->lpData, h->lpData + h->dwBytesRecorded);
                if (m_In) {
                    h->dwBytesRecorded = 0;
                    midiInAddBuffer(m_In, h, sizeof(*h));
                }
            }
        }
        return got;
    }

private:
    HMIDIOUT m_Out = nullptr;
    HMIDIIN m_In = nullptr;
    // A filled buffer goes back to the input in Arrived(), so no more than four can be waiting
    // between two calls of it. Each holds up to 256 bytes.
    MIDIHDR m_Headers[4];
    char m_Buffers[4][256];
};

std::string Hex(const BYTE* data, size_t length)
{
    std::string text;
    // Room for a space, two digits and the closing zero; the space is left out before the first
    // byte.
    char part[4];
    for (size_t i = 0; i < length; ++i) {
        std::snprintf(part, sizeof(part), i ? " %02X" : "%02X", data[i]);
        text += part;
    }
    return text;
}

// Records what reaches the handlers.
class RecordingPeer : public CInstrumentPeer {
public:
    using CInstrumentPeer::CInstrumentPeer;
    // Closed here and not left to the base class, so that no handler can run once m_Calls and
    // these overrides are gone.
    ~RecordingPeer() override { Close(); }
    // Returns a copy made under the peer's lock, as messages may be handled on other threads. The
    // overrides below take no lock themselves.
    std::vector<std::string> Calls() const
    {
        std::lock_guard<std::mutex> lock(PeerLock());
        return m_Calls;
    }

protected:
    void OnDataSet(const MakerSysEx& m) override { m_Calls.push_back("DT1 " + Hex(m.body, m.bodyLength)); }
    void OnDataRequest(const MakerSysEx& m) override { m_Calls.push_back("RQ1 " + Hex(m.body, m.bodyLength)); }
    void OnOtherMessage(const BYTE* data, size_t length) override { m_Calls.push_back("other " + Hex(data, length)); }

private:
    std::vector<std::string> m_Calls;
};

// An instrument with memory, as the arranger and sound-module peers are made: data sets write
// it, a request (four address bytes, four size bytes) is answered with a data set of what it
// holds there.
class MemoryPeer : public CInstrumentPeer {
public:
    MemoryPeer() = default;
    ~MemoryPeer() override { Close(); }
    // An address that was never written reads as 0, the same value a data request reports for it.
    BYTE At(DWORD address) const
    {
        std::lock_guard<std::mutex> lock(PeerLock());
        auto it = m_Memory.find(address);
        return it == m_Memory.end() ? 0 : it->second;
    }

protected:
    // Joins four 7-bit bytes into one number, so that adding 1 carries as the instrument's
    // addresses do: 00 00 00 7F is 127, and the next, 128, is 00 00 01 00. The size of a request
    // is read the same way.
    static DWORD Address(const BYTE* a) { return DWORD(a[0]) << 21 | DWORD(a[1]) << 14 | DWORD(a[2]) << 7 | a[3]; }
    void OnDataSet(const MakerSysEx& m) override
    {
        // Leaves out one-byte models, whose addresses have three bytes, and bodies too short for a
        // whole address.
        if (m.addressLength != 4)
            return;
        for (size_t i = 0; i < m.DataLength(); ++i)
            m_Memory[Address(m.Address()) + static_cast<DWORD>(i)] = m.Data()[i];
    }
    void OnDataRequest(const MakerSysEx& m) override
    {
        if (m.addressLength != 4 || m.DataLength() != 4)
            return;
        DWORD start = Address(m.Address());
        // The answer repeats the requested address before its data. Looking with count() first
        // keeps a read from adding entries to the map.
        Bytes body(m.Address(), m.Address() + 4);
        for (DWORD i = 0; i < Address(m.Data()); ++i)
            body.push_back(m_Memory.count(start + i) ? m_Memory[start + i] : 0);
        Reply(MakeMakerSysEx({m.device, 0x00, 0x00, 0x54}, kMakerDT1, body));
    }

private:
    std::map<DWORD, BYTE> m_Memory;
};

class PeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock is installed before a test makes its peer, so that trace times and reply
        // delays follow it from the start.
        m_Clock.Install();
        VirtualMidi::Clear();
        MidiSetBackend(VirtualMidi::CreateBackend());
        CurrentThreadQueue();
        // Drops what an earlier test may have left in this thread's queue, which outlives the
        // fixture.
        m_Vexa.Arrived();
    }
    void TearDown() override
    {
        // The ports are closed while the back-end that opened them is still set. The peer is a
        // local of the test body, so it is already gone by now.
        m_Vexa.Close();
        MidiSetBackend(nullptr);
        VirtualMidi::Clear();
    }

    ManualClock m_Clock;
    VexaPorts m_Vexa;
};

} // namespace

TEST_F(PeerTest, DataSetsAndRequestsOfEveryFormAreCheckedAndOnlyRightOnesHandled)
{
    RecordingPeer peer;
    peer.OpenVirtual("QL-4m");
    m_Vexa.Open("QL-4m");
    // The model takes one, two or three bytes in turn. In the two-byte case 01 to 05 sum to 15 and
    // 128 - 15 is 113, or 71; the wrong 5F is what comes out when the command 12 is summed as
    // well. F0 41 10 42 12 F7 is wrong for having nothing to sum.
    struct {
        Bytes bytes;
        const char* call;  // null: counted as wrong, not handled
    } cases[] = {
        {kGsReset, "DT1 40 00 7F 00"},
        {{0xF0, 0x41, 0x10, 0x42, 0x11, 0x00, 0x00, 0x6E, 0x01, 0x00, 0x00, 0x11, 0xF7}, "RQ1 00 00 6E 01 00 00"},
        {{0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x20, 0x06, 0x00, 0x00, 0x00, 0x42, 0xF7},
         "DT1 18 00 20 06 00 00 00"},
        {{0xF0, 0x41, 0x10, 0x00, 0x5C, 0x11, 0x01, 0x02, 0x03, 0x04, 0x05, 0x71, 0xF7}, "RQ1 01 02 03 04 05"},
        {kGsResetWrong, nullptr},
        {{0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x20, 0x06, 0x00, 0x00, 0x00, 0x6E, 0xF7}, nullptr},
        {{0xF0, 0x41, 0x10, 0x00, 0x5C, 0x12, 0x01, 0x02, 0x03, 0x04, 0x05, 0x5F, 0xF7}, nullptr},
        {{0xF0, 0x41, 0x10, 0x42, 0x12, 0xF7}, nullptr},
        {{0xF0, 0x41, 0x10, 0x42, 0x13, 0x00, 0x01, 0xF7}, "other F0 41 10 42 13 00 01 F7"},
        {{0xB0, 0x07, 0x64}, "other B0 07 64"},
    };
    std::vector<std::string> expected;
    size_t wrong = 0;
    for (const auto& c : cases) {
        m_Vexa.Send(c.bytes);
        if (c.call)
            expected.push_back(c.call);
        else
            ++wrong;
    }
    EXPECT_EQ(expected, peer.Calls());
    // Four right and four wrong ones. The command 13 and the controller message are no data set or
    // request, so they go to OnOtherMessage uncounted.
    EXPECT_EQ(8u, peer.CheckedSysEx());
    EXPECT_EQ(wrong, peer.WrongChecksums());
    // A wrong checksum isn't malformed: the message itself arrived whole.
    EXPECT_EQ(0u, peer.Malformed());
    EXPECT_EQ(std::size(cases), peer.Received().size());
    EXPECT_TRUE(m_Vexa.Arrived().empty());
}

TEST_F(PeerTest, TheStreamIsPutTogetherAcrossPiecesAndCutMessagesCount)
{
    RecordingPeer peer;
    peer.OpenVirtual("QL-4m");
    m_Vexa.Open("QL-4m");
    // A data set in two pieces, with a clock between its bytes.
    m_Vexa.Send({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0xF8});
    // Completes the reset begun above. The clock F8 is a message of its own and was finished
    // first, so it stands before the data set in Received() and leaves no trace inside it.
    m_Vexa.Send({0x00, 0x7F, 0x00, 0x41, 0xF7});
    // Running status; a data set cut by a note; a data byte after a system common message.
    m_Vexa.Send({0x90, 0x3C, 0x64, 0x3E, 0x50});
    // Without an F7, the note-off that follows ends this one. It is kept in Received() as far as
    // it came, counts as checked, wrong and malformed, and reaches no handler.
    m_Vexa.Send({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00});
    m_Vexa.Send({0x80, 0x3C, 0x00});
    // F3 takes one data byte and ends running status, so the 11 belongs to no message and is
    // dropped as malformed.
    m_Vexa.Send({0xF3, 0x02, 0x11});
    EXPECT_EQ((std::vector<Bytes>{{0xF8},
                                  kGsReset,
                                  {0x90, 0x3C, 0x64},
                                  {0x90, 0x3E, 0x50},
                                  {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00},
                                  {0x80, 0x3C, 0x00},
                                  {0xF3, 0x02}}),
              peer.Received());
    EXPECT_EQ(2u, peer.CheckedSysEx());
    EXPECT_EQ(1u, peer.WrongChecksums());  // the cut data set
    EXPECT_EQ(2u, peer.Malformed());       // it, and the stray byte
    EXPECT_EQ((std::vector<std::string>{"other F8", "DT1 40 00 7F 00", "other 90 3C 64", "other 90 3E 50",
                                        "other 80 3C 00", "other F3 02"}),
              peer.Calls());
}

TEST_F(PeerTest, TheTraceHoldsEveryMessageWithItsTimeOnTheClock)
{
    CInstrumentPeer peer;
    peer.OpenVirtual("QL-4m");
    m_Vexa.Open("QL-4m");
    m_Clock.SetMilliseconds(1000);
    m_Vexa.Send({0x90, 0x3C, 0x64});
    m_Clock.Advance(250);
    m_Vexa.Send(kGsResetWrong);
    m_Clock.Advance(5);
    m_Vexa.Send(kIdentityRequest);
    // The reply is already in the trace, with the request's own time, because no delay is set and
    // it goes out before Send() returns.
    std::vector<PeerTraceEntry> trace = peer.Trace();
    ASSERT_EQ(4u, trace.size());
    const struct {
        int ms;
        PeerDirection direction;
        Bytes bytes;
    } expected[] = {
        {1000, PeerDirection::Received, {0x90, 0x3C, 0x64}},
        {1250, PeerDirection::Received, kGsResetWrong},
        {1255, PeerDirection::Received, kIdentityRequest},
        {1255, PeerDirection::Sent, kIdentityReply},
    };
    for (size_t i = 0; i < trace.size(); ++i) {
        EXPECT_EQ(milliseconds(expected[i].ms), trace[i].time) << i;
        EXPECT_EQ(expected[i].direction, trace[i].direction) << i;
        EXPECT_EQ(expected[i].bytes, trace[i].bytes) << i;
    }
    EXPECT_EQ(1u, peer.WrongChecksums());

    // Clears the counters along with the entries.
    peer.ClearTrace();
    EXPECT_TRUE(peer.Trace().empty());
    EXPECT_EQ(0u, peer.CheckedSysEx());
    EXPECT_EQ(0u, peer.WrongChecksums());
}

TEST_F(PeerTest, IdentityRequestsForItsDeviceOrAllDevicesAreAnswered)
{
    RecordingPeer peer;
    peer.OpenVirtual("QL-4m");
    m_Vexa.Open("QL-4m");
    m_Vexa.Send(kIdentityRequest);
    EXPECT_EQ(std::vector<Bytes>{kIdentityReply}, m_Vexa.Arrived());
    // 7F addresses all devices; the reply still carries the peer's own number, 10.
    m_Vexa.Send({0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7});
    EXPECT_EQ(std::vector<Bytes>{kIdentityReply}, m_Vexa.Arrived());
    m_Vexa.Send({0xF0, 0x7E, 0x11, 0x06, 0x01, 0xF7});  // another device's
    EXPECT_TRUE(m_Vexa.Arrived().empty());
    // The two answered requests don't show up here: the peer deals with them itself, and the hook
    // gets just the one for device 11.
    EXPECT_EQ(std::vector<std::string>{"other F0 7E 11 06 01 F7"}, peer.Calls());

    PeerSettings settings;
    settings.device = 0x11;
    settings.identity.family[0] = 0x53;
    settings.identity.version[3] = 0x07;
    CInstrumentPeer other(settings);
    other.OpenVirtual("Cantara-2");
    // Both VexaPorts are opened by this thread and share its queue, so m_Vexa has to be emptied,
    // as it was above, before this one is read.
    VexaPorts module;
    module.Open("Cantara-2");
    module.Send({0xF0, 0x7E, 0x11, 0x06, 0x01, 0xF7});
    EXPECT_EQ((std::vector<Bytes>{{0xF0, 0x7E, 0x11, 0x06, 0x02, 0x41, 0x53, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x07, 0xF7}}),
              module.Arrived());
    PeerIdentity foreign;
    foreign.maker = 0x43;
    // Takes effect on an open peer. Index 5 below is the maker byte, after F0 7E, the device and
    // 06 02.
    other.SetIdentity(foreign);
    module.Send({0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7});
    std::vector<Bytes> arrived = module.Arrived();
    ASSERT_EQ(1u, arrived.size());
    EXPECT_EQ(0x43, arrived[0][5]);
}

TEST_F(PeerTest, RepliesWaitForTheirDelayOnTheClockAndKeepTheirOrder)
{
    PeerSettings settings;
    settings.mode = PeerMode::LoopBack;
    settings.replyDelayMs = 40;
    CInstrumentPeer peer(settings);
    peer.OpenVirtual("QL-4m");
    m_Vexa.Open("QL-4m");
    // Sent at 0 and due at 40; the probe is sent at 10 and due at 50.
    m_Vexa.Send(kIdentityRequest);
    m_Clock.Advance(10);
    m_Vexa.Send(kProbe);

    // The replies go out on another thread. The test waits until that thread is waiting on the
    // clock before moving it, and for the trace before reading what arrived; otherwise the result
    // would depend on timing.
    ASSERT_TRUE(m_Clock.WaitForWaiters(1));
    // The clock is now at 39, one millisecond short of the first reply.
    m_Clock.Advance(29);
    ASSERT_TRUE(m_Clock.WaitForWaiters(1));
    EXPECT_TRUE(m_Vexa.Arrived().empty());
    m_Clock.Advance(1);
    ASSERT_TRUE(peer.WaitForTrace(1, PeerDirection::Sent));
    EXPECT_EQ(std::vector<Bytes>{kIdentityReply}, m_Vexa.Arrived());

    ASSERT_TRUE(m_Clock.WaitForWaiters(1));
    m_Clock.Advance(10);
    ASSERT_TRUE(peer.WaitForTrace(2, PeerDirection::Sent));
    EXPECT_EQ(std::vector<Bytes>{kProbe}, m_Vexa.Arrived());
    std::vector<PeerTraceEntry> trace = peer.Trace();
    ASSERT_EQ(4u, trace.size());
    // Entries 0 and 1 are the two received messages, so the replies start at 2.
    EXPECT_EQ(milliseconds(40), trace[2].time);
    EXPECT_EQ(milliseconds(50), trace[3].time);

    // A shorter delay does not overtake a reply still waiting.
    peer.SetReplyDelay(30);
    // Sent at 50 and due at 80. The probe after it has no delay but stays behind it, so both go
    // when the clock reaches 80. The count of 4 below includes the two earlier replies.
    m_Vexa.Send(kIdentityRequest);
    peer.SetReplyDelay(0);
    m_Vexa.Send(kProbe);
    EXPECT_TRUE(m_Vexa.Arrived().empty());
    ASSERT_TRUE(m_Clock.WaitForWaiters(1));
    m_Clock.Advance(30);
    ASSERT_TRUE(peer.WaitForTrace(4, PeerDirection::Sent));
    EXPECT_EQ((std::vector<Bytes>{kIdentityReply, kProbe}), m_Vexa.Arrived());
}

TEST_F(PeerTest, ASilentPeerAnswersNothingButStillTracesAndChecks)
{
    PeerSettings settings;
    settings.mode = PeerMode::Silent;
    settings.replyDelayMs = 10;
    CInstrumentPeer peer(settings);
    peer.OpenVirtual("QL-4m");
    m_Vexa.Open("QL-4m");
    m_Vexa.Send(kIdentityRequest);
    m_Vexa.Send(kProbe);
    m_Vexa.Send(kGsResetWrong);
    // With a delay of 10 set, a queued reply would show up as a waiter on the clock.
    EXPECT_EQ(0u, m_Clock.Waiters());  // nothing waits to be sent
    m_Clock.Advance(100);
    EXPECT_TRUE(m_Vexa.Arrived().empty());
    EXPECT_EQ(3u, peer.Trace().size());
    EXPECT_EQ(1u, peer.WrongChecksums());

    // Its own sends still go.
    EXPECT_TRUE(peer.Send({0x90, 0x3C, 0x64}));
    EXPECT_EQ((std::vector<Bytes>{{0x90, 0x3C, 0x64}}), m_Vexa.Arrived());
    peer.SetMode(PeerMode::Normal);
    peer.SetReplyDelay(0);
    m_Vexa.Send(kIdentityRequest);
    // One reply and not two: the request sent during the silence isn't answered later.
    EXPECT_EQ(std::vector<Bytes>{kIdentityReply}, m_Vexa.Arrived());
}

TEST_F(PeerTest, InLoopBackOnlyTheLoopProbeComesBack)
{
    RecordingPeer peer;
    peer.OpenVirtual("QL-4m");
    m_Vexa.Open("QL-4m");
    m_Vexa.Send(kProbe);
    EXPECT_TRUE(m_Vexa.Arrived().empty());
    EXPECT_EQ(std::vector<std::string>{"other F0 5F 02 05 F7"}, peer.Calls());

    peer.SetMode(PeerMode::LoopBack);
    // The probe is told by F0 5F and its length of five bytes; the two in the middle may differ
    // and come back as they were sent.
    const Bytes other{0xF0, 0x5F, 0x01, 0x07, 0xF7};
    m_Vexa.Send(kProbe);
    m_Vexa.Send(other);
    m_Vexa.Send({0xF0, 0x5F, 0x02, 0x05, 0x00, 0xF7});  // six bytes: not a probe
    m_Vexa.Send({0x90, 0x3C, 0x64});
    m_Vexa.Send(kIdentityRequest);
    EXPECT_EQ((std::vector<Bytes>{kProbe, other, kIdentityReply}), m_Vexa.Arrived());
}

TEST_F(PeerTest, TheInstrumentsOwnSendsReachVexaOnceItsInputIsOpen)
{
    CInstrumentPeer peer;
    peer.OpenVirtual("QL-4m");
    EXPECT_FALSE(peer.Send({0x90, 0x3C, 0x64}));
    // The failed send is counted here but not traced, so the trace below holds just the two that
    // went.
    EXPECT_EQ(1u, peer.Unsent());
    m_Vexa.OpenInput("QL-4m");
    EXPECT_TRUE(peer.Send({0x90, 0x3C, 0x64}));
    EXPECT_TRUE(peer.Send(kGsReset));
    EXPECT_EQ((std::vector<Bytes>{{0x90, 0x3C, 0x64}, kGsReset}), m_Vexa.Arrived());
    EXPECT_EQ(2u, peer.Trace().size());
}

TEST_F(PeerTest, ADerivedPeerKeepsMemoryAndAnswersRequestsThroughTheHooks)
{
    MemoryPeer peer;
    peer.OpenVirtual("QL-4m");
    m_Vexa.Open("QL-4m");
    // Writes 05, 06 and 07 at the addresses ending in 06, 07 and 08, so the one ending in 07 holds
    // 06.
    m_Vexa.Send(MakeMakerSysEx({0x10, 0x00, 0x00, 0x54}, kMakerDT1, {0x18, 0x00, 0x20, 0x06, 0x05, 0x06, 0x07}));
    EXPECT_EQ(0x06, peer.At((0x18u << 21) | (0x20u << 7) | 0x07));
    // Asks for three bytes from the address ending in 05, one before the written ones, so the
    // answer is 00 05 06.
    m_Vexa.Send(MakeMakerSysEx({0x10, 0x00, 0x00, 0x54}, kMakerRQ1, {0x18, 0x00, 0x20, 0x05, 0x00, 0x00, 0x00, 0x03}));
    std::vector<Bytes> arrived = m_Vexa.Arrived();
    ASSERT_EQ(1u, arrived.size());
    EXPECT_EQ(MakeMakerSysEx({0x10, 0x00, 0x00, 0x54}, kMakerDT1, {0x18, 0x00, 0x20, 0x05, 0x00, 0x05, 0x06}), arrived[0]);
    EXPECT_EQ(MakerCheck::Right, CheckMakerSysEx(arrived[0].data(), arrived[0].size()));
}

TEST_F(PeerTest, AClosedPeerDropsWaitingRepliesAndHearsNoMore)
{
    auto peer = std::make_unique<CInstrumentPeer>();
    peer->OpenVirtual("QL-4m");
    m_Vexa.Open("QL-4m");
    peer->SetReplyDelay(100);
    m_Vexa.Send(kIdentityRequest);
    ASSERT_TRUE(m_Clock.WaitForWaiters(1));
    peer->Close();
    // Close() has also ended the wait, so moving the clock past the delay sends nothing.
    EXPECT_EQ(0u, m_Clock.Waiters());
    m_Clock.Advance(200);
    m_Vexa.Send(kIdentityRequest);
    EXPECT_TRUE(m_Vexa.Arrived().empty());
    // The trace can still be read after Close(): it holds the first request, and not the one sent
    // to the closed peer.
    EXPECT_EQ(1u, peer->Trace().size());
    EXPECT_FALSE(peer->Send({0x90, 0x3C, 0x64}));

    // Gone while VEXA's port stays open; a new peer takes the same devices.
    peer.reset();
    m_Vexa.Send(kIdentityRequest);
    CInstrumentPeer again;
    again.OpenVirtual("QL-4m");
    // The same name takes over the existing devices and adds no second pair, so the ports VEXA
    // opened earlier reach the new peer. The request sent in between is lost, as the single reply
    // below shows.
    EXPECT_EQ(1u, midiOutGetNumDevs());
    EXPECT_EQ(1u, midiInGetNumDevs());
    m_Vexa.Send(kIdentityRequest);
    EXPECT_EQ(std::vector<Bytes>{kIdentityReply}, m_Vexa.Arrived());
}

// Several of VEXA's threads send to one peer at once, while a reader looks at it and replies go
// out on the peer's own thread.
TEST(PeerThreads, ManyThreadsSendToOnePeerAtOnce)
{
    // No fixture and no manual clock here, so the delay of 1 passes in real time.
    VirtualMidi::Clear();
    MidiSetBackend(VirtualMidi::CreateBackend());
    CInstrumentPeer peer;
    peer.OpenVirtual("QL-4m");
    peer.SetReplyDelay(1);
    std::atomic<int> replies{0};
    // Takes the replies in place of an input port, which this test never opens. It runs on the
    // peer's own thread, hence the atomic counter.
    peer.SetSender([&](const BYTE* data, size_t length) {
        EXPECT_EQ(kIdentityReply, Bytes(data, data + length));
        ++replies;
        return true;
    });
    constexpr int kThreads = 4;
    constexpr int kRounds = 50;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([] {
            // Each thread has a port of its own; a message mixed with another thread's bytes would
            // show up in Malformed() below.
            VexaPorts vexa;
            vexa.OpenOutput("QL-4m");
            for (int i = 0; i < kRounds; ++i) {
                vexa.Send(kIdentityRequest);
                vexa.Send(i % 2 ? kGsReset : kGsResetWrong);
                vexa.Send({0x90, 0x3C, 0x64});
            }
        });
    }
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) {
            peer.Trace();
            peer.WrongChecksums();
            std::this_thread::yield();
        }
    });
    for (auto& s : senders)
        s.join();
    // Joining the senders doesn't mean that the replies are out, so they are awaited here. A
    // failed ASSERT would return with the reader still joinable, which ends the program; EXPECT
    // goes on to stop and join it.
    EXPECT_TRUE(peer.WaitForTrace(kThreads * kRounds, PeerDirection::Sent, 10000));
    done = true;
    reader.join();
    EXPECT_EQ(kThreads * kRounds, replies.load());
    // One data set a round from each thread makes 200. Even rounds send the wrong one, so half of
    // them, 100, are wrong, provided kRounds is even.
    EXPECT_EQ(size_t(kThreads * kRounds), peer.CheckedSysEx());
    EXPECT_EQ(size_t(kThreads * kRounds / 2), peer.WrongChecksums());
    EXPECT_EQ(0u, peer.Malformed());
    // Closed by hand because the sender uses replies, which is declared after the peer and so
    // destroyed before it.
    peer.Close();
    MidiSetBackend(nullptr);
    VirtualMidi::Clear();
}
