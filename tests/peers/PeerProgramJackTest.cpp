// The vexa_peer program and VEXA's MIDI API as two processes on a JACK server that the test
// starts (dummy driver). Skipped, with a message, where no JACK server can start.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/MidiBytes.h"
#include "platform/midi/CJackMidiBackend.h"
#include "platform/midi/Midi.h"
#include "platform/thread/Thread.h"
#include "tests/peers/CPeerProcess.h"
#include "tests/support/JackEnvironment.h"

namespace {

using Bytes = std::vector<BYTE>;

// Registered during static initialisation, because GoogleTest must know its environments before
// the tests run; GoogleTest owns and deletes the object.
const auto* g_Environment =
    ::testing::AddGlobalTestEnvironment(new JackTestEnvironment(JackTestEnvironment::WithBackend));

// Gives the device number that midiInOpen or midiOutOpen takes, or -1 when no device has exactly
// this name.
int Find(bool input, const std::string& name)
{
    UINT count = input ? midiInGetNumDevs() : midiOutGetNumDevs();
    for (UINT i = 0; i < count; ++i) {
        // Zeroed for each device, so one whose capabilities cannot be read compares as an empty
        // name and not as the device before it.
        char listed[MAXPNAMELEN] = {};
        if (input) {
            MIDIINCAPS caps;
            if (midiInGetDevCaps(i, &caps, sizeof(caps)) == MMSYSERR_NOERROR)
                std::memcpy(listed, caps.szPname, sizeof(listed));
        } else {
            MIDIOUTCAPS caps;
            if (midiOutGetDevCaps(i, &caps, sizeof(caps)) == MMSYSERR_NOERROR)
                std::memcpy(listed, caps.szPname, sizeof(listed));
        }
        if (name == listed)
            return static_cast<int>(i);
    }
    return -1;
}

// VEXA's ports to the program, through the MIDI API on the JACK back-end.
class VexaOnJack {
public:
    // The order matters: the reset hands back the buffers still queued, only then can their
    // headers be unprepared, and the device closes last. The null checks cover an Open that
    // stopped at a failed assertion.
    ~VexaOnJack()
    {
        if (m_In) {
            midiInReset(m_In);
            for (auto& h : m_Headers)
                midiInUnprepareHeader(m_In, &h, sizeof(h));
            midiInClose(m_In);
        }
        if (m_Out)
            midiOutClose(m_Out);
        // The queue belongs to the thread and outlives this object, so messages left in it would
        // turn up in the next test that runs on this thread.
        MSG msg;
        while (CurrentThreadQueue()->Get(&msg, 0)) {
        }
    }
    // The ports cross over: VEXA's output is the peer's input port and the reverse. A failed
    // ASSERT leaves only this method, so callers must check HasFatalFailure before they go on.
    void Open(const CPeerProcess& peer)
    {
        int out = Find(false, peer.InPort());
        int in = Find(true, peer.OutPort());
        ASSERT_GE(out, 0) << peer.InPort();
        ASSERT_GE(in, 0) << peer.OutPort();
        ASSERT_EQ(MMSYSERR_NOERROR, midiOutOpen(&m_Out, static_cast<UINT>(out), 0, 0, CALLBACK_NULL));
        // Input is posted to the queue of the thread that calls Open, so Next has to run on that
        // same thread.
        ASSERT_EQ(MMSYSERR_NOERROR, midiInOpen(&m_In, static_cast<UINT>(in), GetCurrentThreadId(), 0, CALLBACK_THREAD));
        for (auto& h : m_Headers) {
            h = MIDIHDR{};
            // The header's index in m_Headers picks its own buffer.
            h.lpData = m_Buffers[&h - m_Headers];
            h.dwBufferLength = sizeof(m_Buffers[0]);
            ASSERT_EQ(MMSYSERR_NOERROR, midiInPrepareHeader(m_In, &h, sizeof(h)));
            ASSERT_EQ(MMSYSERR_NOERROR, midiInAddBuffer(m_In, &h, sizeof(h)));
        }
        ASSERT_EQ(MMSYSERR_NOERROR, midiInStart(m_In));
    }
    void Send(const Bytes& bytes)
    {
        // Anything but a SysEx is packed with the status in the lowest byte: 90 3C 64 becomes
        // 0x643C90. The message must not be empty, as its first byte is read unchecked.
        if (bytes[0] != 0xF0) {
            DWORD packed = 0;
            for (size_t i = 0; i < bytes.size(); ++i)
                packed |= static_cast<DWORD>(bytes[i]) << (8 * i);
            EXPECT_EQ(MMSYSERR_NOERROR, midiOutShortMsg(m_Out, packed));
            return;
        }
        // A copy, because lpData is not const. Header and data end with this call, so the test
        // counts on the message being finished, and the unprepare succeeding, as soon as
        // midiOutLongMsg returns.
        std::vector<char> data(bytes.begin(), bytes.end());
        MIDIHDR h{};
        h.lpData = data.data();
        h.dwBufferLength = static_cast<DWORD>(data.size());
        ASSERT_EQ(MMSYSERR_NOERROR, midiOutPrepareHeader(m_Out, &h, sizeof(h)));
        EXPECT_EQ(MMSYSERR_NOERROR, midiOutLongMsg(m_Out, &h, sizeof(h)));
        EXPECT_EQ(MMSYSERR_NOERROR, midiOutUnprepareHeader(m_Out, &h, sizeof(h)));
    }
    // The next message that arrives within timeoutMs (real time); false when none does.
    bool Next(Bytes* bytes, int timeoutMs)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        MSG msg;
        while (std::chrono::steady_clock::now() < deadline) {
            // Waits in short slices so that the deadline is looked at again while the queue stays
            // empty.
            if (!CurrentThreadQueue()->Get(&msg, 50))
                continue;
            // The packed value does not carry its length, so the status byte in the lowest eight
            // bits decides how many bytes to unpack. Messages of other kinds, such as the one for
            // the opened device, are passed over.
            if (msg.message == MM_MIM_DATA) {
                bytes->clear();
                for (int i = 0; i < MidiMessageLength(static_cast<BYTE>(msg.lParam)); ++i)
                    bytes->push_back(static_cast<BYTE>(msg.lParam >> (8 * i)));
                return true;
            }
            if (msg.message == MM_MIM_LONGDATA) {
                auto* h = reinterpret_cast<MIDIHDR*>(msg.lParam);
                bytes->assign(h->lpData, h->lpData + h->dwBytesRecorded);
                // The bytes are copied out before this point, because the buffer goes back to the
                // driver and may be filled again at once. Without that return, input would run dry
                // after four long messages.
                h->dwBytesRecorded = 0;
                midiInAddBuffer(m_In, h, sizeof(*h));
                return true;
            }
        }
        return false;
    }

private:
    HMIDIOUT m_Out = nullptr;
    HMIDIIN m_In = nullptr;
    MIDIHDR m_Headers[4];
    char m_Buffers[4][1024];
};

// The report once the program has received at least count messages (up to 5 s).
PeerProgramReport ReportAfter(CPeerProcess& peer, size_t count)
{
    // Polls up to 50 times, 100 ms apart. When the count is never reached the last report is still
    // returned, so the caller's comparison shows what is missing.
    PeerProgramReport report;
    for (int i = 0; i < 50; ++i) {
        EXPECT_TRUE(peer.Report(&report));
        size_t received = 0;
        for (const PeerTraceEntry& e : report.trace)
            received += e.direction == PeerDirection::Received;
        if (received >= count)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return report;
}

// The universal identity request (06 01) and the reply (06 02) expected from the plain peer, both
// for device 10.
const Bytes kIdentityRequest{0xF0, 0x7E, 0x10, 0x06, 0x01, 0xF7};
const Bytes kIdentityReply{0xF0, 0x7E, 0x10, 0x06, 0x02, 0x41, 0x54, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0xF7};

} // namespace

TEST(PeerProgramJack, ThePeerProgramAnswersChecksAndTracesWhatVexaSends)
{
    SKIP_WITHOUT_JACK();
    CPeerProcess peer;
    // The 20 ms delay is what the comparison of the probe's two times at the end of this test
    // measures.
    ASSERT_TRUE(peer.Start({"--name", "QL", "--mode", "loopback", "--delay", "20"})) << peer.Error();
    EXPECT_EQ("QL:in", peer.InPort());
    EXPECT_EQ("QL:out", peer.OutPort());
    VexaOnJack vexa;
    vexa.Open(peer);
    if (HasFatalFailure())
        return;

    // JACK makes new connections active in a later cycle: the request is repeated until the
    // reply comes; late repeats are answered too.
    Bytes got;
    bool answered = false;
    for (int attempt = 0; attempt < 20 && !answered; ++attempt) {
        vexa.Send(kIdentityRequest);
        answered = vexa.Next(&got, 500);
    }
    ASSERT_TRUE(answered);
    EXPECT_EQ(kIdentityReply, got);
    // Each repeat of the request may still bring a reply. They are drained until 300 ms pass in
    // silence, so that none is taken for an answer to the messages below.
    while (vexa.Next(&got, 300))
        EXPECT_EQ(kIdentityReply, got);
    ASSERT_EQ(std::vector<std::string>{"ok"}, peer.Command("clear"));

    // Short messages both ways, right and wrong data sets, a long one, the loop probe.
    Bytes dump = MakeMakerSysEx({0x10, 0x00, 0x00, 0x54}, kMakerDT1, Bytes(600, 0x33));
    // The second message carries a right checksum: 40 + 00 + 7F + 00 + 41 is 0x100, a multiple of
    // 0x80. The third is the same with 42, one too many. The request after them fits as well, 10 +
    // 70 being 0x80. The probe must stay last, since the checks below look for it with
    // sent.back().
    const std::vector<Bytes> sent{
        {0x90, 0x3C, 0x64},
        {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7},
        {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x42, 0xF7},
        {0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x70, 0xF7},
        dump,
        {0xF0, 0x5F, 0x02, 0x01, 0xF7},
    };
    for (const Bytes& b : sent)
        vexa.Send(b);
    ASSERT_TRUE(vexa.Next(&got, 5000));
    EXPECT_EQ(sent.back(), got);  // the probe, back after the delay
    // The other direction: the program sends this on a command from its standard input.
    ASSERT_TRUE(peer.Send({0x80, 0x3C, 0x00}));
    ASSERT_TRUE(vexa.Next(&got, 5000));
    EXPECT_EQ((Bytes{0x80, 0x3C, 0x00}), got);

    PeerProgramReport report = ReportAfter(peer, sent.size());
    std::vector<Bytes> received;
    std::chrono::nanoseconds probeIn{0};
    std::chrono::nanoseconds probeOut{0};
    for (const PeerTraceEntry& e : report.trace) {
        if (e.direction == PeerDirection::Received) {
            received.push_back(e.bytes);
            // Overwritten by each received message, so it ends up as the time of the last one,
            // which is the probe.
            probeIn = e.time;
        } else if (e.bytes == sent.back()) {
            probeOut = e.time;
        }
    }
    EXPECT_EQ(sent, received);
    // The two short data sets, the request and the dump count as checked; the note and the probe
    // do not. The one wrong checksum is the 42.
    EXPECT_EQ(4u, report.checked);
    EXPECT_EQ(1u, report.wrong);
    EXPECT_EQ(0u, report.malformed);
    EXPECT_EQ(0u, report.unsent);
    EXPECT_GE(probeOut - probeIn, std::chrono::milliseconds(20));
}

TEST(PeerProgramJack, UnknownOptionsStopTheProgramBeforeItOpensPorts)
{
    CPeerProcess peer;
    // The mode is refused while the options are parsed, before a JACK client is opened, so this
    // test needs no server and no skip.
    EXPECT_FALSE(peer.Start({"--mode", "loud"}, 5000));
    EXPECT_NE(std::string::npos, peer.Error().find("did not get its ports")) << peer.Error();
}

TEST(PeerProgramJack, AProgramThatHasEndedAnswersNothing)
{
    SKIP_WITHOUT_JACK();
    CPeerProcess peer;
    ASSERT_TRUE(peer.Start({"--name", "Cantara", "--mode", "silent"})) << peer.Error();
    // The program ends on quit without printing a reply, so an empty answer is the right one here.
    EXPECT_TRUE(peer.Command("quit").empty());
    EXPECT_TRUE(peer.Command("trace").empty());  // into a closed pipe: no SIGPIPE
    EXPECT_FALSE(peer.Send({0x90, 0x3C, 0x64}));
}

TEST(PeerProgramJack, AsAQLArrangerItKeepsStateAndAnswersItsRequests)
{
    SKIP_WITHOUT_JACK();
    CPeerProcess peer;
    ASSERT_TRUE(peer.Start({"--name", "QL6", "--ql", "QL-6"})) << peer.Error();
    VexaOnJack vexa;
    vexa.Open(peer);
    if (HasFatalFailure())
        return;

    // The version request, repeated until the connection is active.
    const Bytes versionRequest{0xF0, 0x41, 0x10, 0x42, 0x11, 0x00, 0x00, 0x6E, 0x05, 0x00, 0x00, 0x0D, 0xF7};
    Bytes got;
    bool answered = false;
    for (int attempt = 0; attempt < 20 && !answered; ++attempt) {
        vexa.Send(versionRequest);
        answered = vexa.Next(&got, 500);
    }
    ASSERT_TRUE(answered);
    // The version text takes bytes 29 to 32; the checksum and F7 after it make 35.
    ASSERT_EQ(35u, got.size());
    EXPECT_EQ("1.00", std::string(got.begin() + 29, got.begin() + 33));
    while (vexa.Next(&got, 300)) {
    }

    // Tempo 200 and an MFX 2 setting, which the QL-6 has.
    Bytes tempo{0x00, 0x00, 0x6E, 0x03, 13, 1, 72};
    // The tempo travels as two 7-bit halves, 1 * 128 + 72 = 200. The zeros fill the block up to 16
    // bytes, so the three bytes added next stand at 16 to 18.
    tempo.resize(16, 0);
    tempo.insert(tempo.end(), {0x00, 0x00, 0x51});
    vexa.Send(MakeMakerSysEx({0x10, 0x42}, kMakerDT1, tempo));
    vexa.Send(MakeMakerSysEx({0x10, 0x00, 0x00, 0x54}, kMakerDT1, {0x18, 0x00, 0x08, 0x00, 0x05}));
    std::vector<std::string> state;
    for (int i = 0; i < 50; ++i) {
        state = peer.Command("state");
        // Two state lines and "end" make three; the size is tested first so that state[0] exists.
        // The spaces around the number keep 200 from matching a longer one.
        if (state.size() == 3 && state[0].find(" tempo 200 ") != std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(3u, state.size());
    EXPECT_NE(std::string::npos, state[0].find(" tempo 200 ")) << state[0];
    // The data set went out after the tempo: it may arrive a moment later.
    std::vector<std::string> memory;
    // Commands come through standard input and MIDI through JACK, with no order between the two,
    // so the memory is polled as well.
    for (int i = 0; i < 50; ++i) {
        memory = peer.Command("memory");
        if (std::find(memory.begin(), memory.end(), "own 18 00 08 00 05") != memory.end())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_NE(memory.end(), std::find(memory.begin(), memory.end(), "own 18 00 08 00 05"));
    // Nothing refused: the QL-6 took the MFX 2 setting.
    EXPECT_NE(memory.end(), std::find(memory.begin(), memory.end(), "counts gsresets 0 refused 0"));

    // Two performances on request 7, a selection from the panel.
    ASSERT_EQ(std::vector<std::string>{"ok"}, peer.Command("list 2 Gig"));
    vexa.Send({0xF0, 0x41, 0x10, 0x42, 0x11, 0x00, 0x00, 0x6E, 0x07, 0x00, 0x00, 0x0B, 0xF7});
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(vexa.Next(&got, 5000)) << i;
        ASSERT_GT(got.size(), 13u);
        EXPECT_EQ(0x15, got[8]);
        // The number comes in two 7-bit halves, and counting starts at 0 for the first name.
        EXPECT_EQ(i, got[12] * 128 + got[13]);
    }
    ASSERT_EQ(std::vector<std::string>{"ok"}, peer.Command("select performance 300 channel"));
    // Performance 300 is split over bank LSB and program: 2 * 128 + 0x2C (44) = 300. The bank
    // select has to come before the program change that uses it.
    for (const Bytes& expected : {Bytes{0xB9, 0x00, 0x7A}, Bytes{0xB9, 0x20, 0x02}, Bytes{0xC9, 0x2C}}) {
        ASSERT_TRUE(vexa.Next(&got, 5000));
        EXPECT_EQ(expected, got);
    }
    EXPECT_EQ(std::vector<std::string>{"error select performance|style|list ..."}, peer.Command("select nothing"));
}

TEST(PeerProgramJack, AnUnknownModelStopsTheProgram)
{
    CPeerProcess peer;
    EXPECT_FALSE(peer.Start({"--ql", "QL-5"}, 5000));
    CPeerProcess both;
    // The model is valid here; the refusal comes from --ql after --cantara, which exclude each
    // other.
    EXPECT_FALSE(both.Start({"--cantara", "--ql", "QL-3"}, 5000));
}

TEST(PeerProgramJack, AsTheCantaraItKeepsItsMemoryAndLoadsBoards)
{
    SKIP_WITHOUT_JACK();
    CPeerProcess peer;
    ASSERT_TRUE(peer.Start({"--name", "Cantara2", "--cantara"})) << peer.Error();
    VexaOnJack vexa;
    vexa.Open(peer);
    if (HasFatalFailure())
        return;

    // The identity request, repeated until the connection is active.
    const Bytes identity{0xF0, 0x7E, 0x10, 0x06, 0x02, 0x41, 0x64, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0xF7};
    Bytes got;
    bool answered = false;
    for (int attempt = 0; attempt < 20 && !answered; ++attempt) {
        vexa.Send(kIdentityRequest);
        answered = vexa.Next(&got, 500);
    }
    ASSERT_TRUE(answered);
    EXPECT_EQ(identity, got);
    while (vexa.Next(&got, 300)) {
    }

    // A part's volume by data set, its pan by controller, two boards; then the volume asked for.
    vexa.Send(MakeMakerSysEx({0x10, 0x00, 0x00, 0x64}, kMakerDT1, {0x18, 0x00, 0x22, 0x09, 0x64}));
    // Controller 10 on channel 2 is expected in the memory as address 18 00 22 10, beside the
    // volume that the data set wrote at 18 00 22 09.
    vexa.Send({0xB2, 0x0A, 0x20});
    vexa.Send(MakeMakerSysEx({0x10, 0x00, 0x00, 0x64}, kMakerRQ1, {0x0F, 0x00, 0x30, 0x00, 0x03, 0x00, 0x11, 0x00}));
    vexa.Send(MakeMakerSysEx({0x10, 0x00, 0x00, 0x64}, kMakerRQ1, {0x18, 0x00, 0x22, 0x09, 0x00, 0x00, 0x00, 0x01}));
    // The next message to arrive must already be the volume, so the board request before it is
    // expected to bring no reply of its own.
    ASSERT_TRUE(vexa.Next(&got, 5000));
    // The checksum brings the sum to a multiple of 0x80: 18 + 22 + 09 + 64 is 0xA7, and 0x59 more
    // makes 0x100.
    EXPECT_EQ((Bytes{0xF0, 0x41, 0x10, 0x00, 0x00, 0x64, 0x12, 0x18, 0x00, 0x22, 0x09, 0x64, 0x59, 0xF7}), got);
    // Compared as a whole, so a stray write would fail too. No polling is needed: the volume
    // request went out last, and its answer shows that the messages before it were handled. Both
    // boards came in one request, hence one load.
    const std::vector<std::string> memory{"own 18 00 22 09 64", "own 18 00 22 10 20", "slots 03 00 11 00",
                                          "counts gsresets 0 loads 1 refused 0", "end"};
    EXPECT_EQ(memory, peer.Command("memory"));
    // Only a QL arranger knows this command.
    EXPECT_EQ(std::vector<std::string>{"error unknown command state"}, peer.Command("state"));
}
