// The MIDI API over the virtual back-end: devices, input parsing and headers, output, loopback and
// peers, failures.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/midi/Midi.h"
#include "platform/thread/Thread.h"
#include "tests/support/TestWorld.h"

namespace {

// Drives the Windows-style MIDI calls against ports that live in memory, and checks what comes
// back as messages in the queue of the test's own thread. The fixture sets up one input and one
// output and keeps one input handle with eight headers and their buffers. Bytes enter through
// Inject, the started port turns them into MM_MIM_DATA messages or filled headers, and Drain or
// ShortMessages takes those out of the queue. Bytes sent to an output are read back through
// Captured. A test that closes m_In itself sets it to null, so that TearDown does not use the
// closed handle.
class VirtualMidiTest : public WorldTest {
protected:
    void SetUp() override
    {
        m_World.AddMidiInputs({"Keyboard"});
        m_World.AddMidiOutputs({"Synth"});
        m_Thread = GetCurrentThreadId();
        // The result is not used: the call is made for its effect on this thread's queue, before a
        // port can post to it.
        CurrentThreadQueue();
    }
    void TearDown() override
    {
        // Reset comes before close, because a close with headers still queued is refused with
        // MIDIERR_STILLPLAYING and the port would stay open.
        if (m_In) {
            midiInReset(m_In);
            midiInClose(m_In);
        }
    }

    // Opens the input by its listed name, queues the first headers of m_Headers and starts it
    // last, so that the headers are in place before input can arrive. The count can be at most 8,
    // the size of the arrays.
    void OpenIn(const char* name = "Keyboard", int headers = 0)
    {
        UINT id = DeviceIn(name);
        ASSERT_EQ(MMSYSERR_NOERROR, midiInOpen(&m_In, id, m_Thread, 0, CALLBACK_THREAD));
        for (int i = 0; i < headers; ++i)
            AddHeader(i);
        ASSERT_EQ(MMSYSERR_NOERROR, midiInStart(m_In));
    }
    // Prepares header i and queues it on m_In; the order matters, since a header that is not
    // prepared is refused. The index must be 0 to 7, and the port must be open.
    void AddHeader(int i)
    {
        MIDIHDR& h = m_Headers[i];
        // Clearing the header also clears flags such as MHDR_DONE left by an earlier use.
        h = MIDIHDR{};
        h.lpData = m_Buffers[i];
        // This is the whole of one row of m_Buffers; the SysEx tests count on it when they expect
        // 700 bytes as 256, 256 and 188.
        h.dwBufferLength = 256;
        ASSERT_EQ(MMSYSERR_NOERROR, midiInPrepareHeader(m_In, &h, sizeof(h)));
        ASSERT_EQ(MMSYSERR_NOERROR, midiInAddBuffer(m_In, &h, sizeof(h)));
    }
    // Finds the id of the first input listed under exactly this name. The name is the short one
    // that the caps report, not the full name of the port.
    static UINT DeviceIn(const char* name)
    {
        for (UINT i = 0; i < midiInGetNumDevs(); ++i) {
            MIDIINCAPS caps;
            if (midiInGetDevCaps(i, &caps, sizeof(caps)) == MMSYSERR_NOERROR && !std::strcmp(caps.szPname, name))
                return i;
        }
        // Far above the number of ports here, so an unknown name gives a bad device id and the
        // open that follows fails instead of taking another port.
        return 999;
    }
    // The same search among the outputs, with the same 999 for a name that is not listed.
    static UINT DeviceOut(const char* name)
    {
        for (UINT i = 0; i < midiOutGetNumDevs(); ++i) {
            MIDIOUTCAPS caps;
            if (midiOutGetDevCaps(i, &caps, sizeof(caps)) == MMSYSERR_NOERROR && !std::strcmp(caps.szPname, name))
                return i;
        }
        return 999;
    }
    // The notifications posted to this thread so far (MM_MIM_OPEN and the like left out).
    std::vector<MSG> Drain(bool all = false)
    {
        std::vector<MSG> got;
        MSG msg;
        // A wait of 0 takes only what is queued already. That is enough here because the virtual
        // port posts its messages before Inject returns. Messages that the filter leaves out are
        // removed from the queue too, so a later Drain cannot find them.
        while (CurrentThreadQueue()->Get(&msg, 0))
            if (all || msg.message == MM_MIM_DATA || msg.message == MM_MIM_LONGDATA)
                got.push_back(msg);
        return got;
    }
    // Empties the queue and gives the packed messages in order of arrival. The status is in the
    // lowest byte, so 90 3C 64 comes as 0x643C90. A filled header in the queue, or a message from
    // another input than m_In, fails the test.
    std::vector<LPARAM> ShortMessages()
    {
        std::vector<LPARAM> result;
        for (const MSG& m : Drain()) {
            EXPECT_EQ(MM_MIM_DATA, m.message);
            EXPECT_EQ(reinterpret_cast<WPARAM>(m_In), m.wParam);
            result.push_back(m.lParam);
        }
        return result;
    }

    DWORD m_Thread = 0;
    // Null while the fixture has no port to close; TearDown goes by this.
    HMIDIIN m_In = nullptr;
    // The port works on these headers and buffers directly while they are queued, so they live in
    // the fixture and not in a helper.
    MIDIHDR m_Headers[8];
    char m_Buffers[8][256];
};

} // namespace

TEST_F(VirtualMidiTest, DevicesAreCountedAndNamedWithAtMost31Characters)
{
    VirtualMidi::AddInput("A very long name of a MIDI input port here");
    EXPECT_EQ(2u, midiInGetNumDevs());
    EXPECT_EQ(1u, midiOutGetNumDevs());
    MIDIINCAPS caps;
    ASSERT_EQ(MMSYSERR_NOERROR, midiInGetDevCaps(1, &caps, sizeof(caps)));
    // The name has 42 characters, and szPname has room for 31 and the closing zero.
    EXPECT_EQ(MidiShortDeviceName("A very long name of a MIDI input port here"), caps.szPname);
    EXPECT_EQ(31u, std::strlen(caps.szPname));
    // With two inputs the ids are 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(MMSYSERR_BADDEVICEID, midiInGetDevCaps(2, &caps, sizeof(caps)));
    MIDIOUTCAPS out;
    // The mapper answers to its own id but is not counted: midiOutGetNumDevs gave 1 for "Synth"
    // alone.
    ASSERT_EQ(MMSYSERR_NOERROR, midiOutGetDevCaps(MIDI_MAPPER, &out, sizeof(out)));
    EXPECT_STREQ("MIDI Mapper", out.szPname);
    // Device 0 exists and would answer normally, so the error can only come from the scripted
    // failure.
    VirtualMidi::FailNext(MidiOp::InCaps, MMSYSERR_NODRIVER);
    EXPECT_EQ(MMSYSERR_NODRIVER, midiInGetDevCaps(0, &caps, sizeof(caps)));
}

namespace {
// Gives the names by device id, so that a comparison checks the order as well as the names.
std::vector<std::string> InputNames()
{
    std::vector<std::string> names;
    for (UINT i = 0; i < midiInGetNumDevs(); ++i) {
        MIDIINCAPS caps;
        EXPECT_EQ(MMSYSERR_NOERROR, midiInGetDevCaps(i, &caps, sizeof(caps)));
        names.push_back(caps.szPname);
    }
    return names;
}
} // namespace

TEST_F(VirtualMidiTest, LongNamesAreListedDistinctWithTheirEndsAndTheSameInEveryRun)
{
    // The part before the colon is 31 characters long by itself and is the same in all three
    // ports, so plain cutting at 31 would list three equal names.
    const std::string port1 = "Zorvan QL-4m USB MIDI Interface:Zorvan QL-4m USB MIDI Interface MIDI 1";
    const std::string port2 = "Zorvan QL-4m USB MIDI Interface:Zorvan QL-4m USB MIDI Interface MIDI 2";
    // Begins like the first port and ends in "MIDI 1" like it, so a short name made of the start
    // and the end alone would not tell the two apart.
    const std::string other = "Zorvan QL-4m USB MIDI Interface:Cantara-2 USB MIDI Interface MIDI 1";
    for (const std::string& name : {port1, port2, other})
        VirtualMidi::AddInput(name.c_str());
    VirtualMidi::AddInput("Keyboard");  // a second device of the same name
    std::vector<std::string> names = InputNames();
    // The fixture's "Keyboard", the three long names and the second "Keyboard".
    ASSERT_EQ(5u, names.size());
    EXPECT_EQ("Keyboard", names[0]);
    EXPECT_EQ("Keyboard (2)", names[4]);
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_LE(names[i].size(), 31u) << names[i];
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(names[i], names[j]);
    }
    EXPECT_EQ("Zorvan QL-4m US", names[1].substr(0, 15));
    EXPECT_EQ("MIDI 1", names[1].substr(names[1].size() - 6));
    EXPECT_EQ("MIDI 2", names[2].substr(names[2].size() - 6));

    // The second port of the device opens the second port.
    OpenIn(names[2].c_str());
    // Inject goes by the full name of the port, while OpenIn above went by the listed one; the
    // note arrives only if both lead to the same port.
    VirtualMidi::Inject(port2.c_str(), {0x90, 0x3C, 0x64});
    EXPECT_EQ((std::vector<LPARAM>{0x643C90}), ShortMessages());
    EXPECT_FALSE(VirtualMidi::IsInputOpen(port1.c_str()));
    // No header was queued, so the port closes without a reset. It has to be closed before Clear
    // takes the devices away.
    midiInClose(m_In);
    m_In = nullptr;

    // Another run, with the devices in another order and one of them gone: the same names.
    VirtualMidi::Clear();
    VirtualMidi::AddInput(port2.c_str());
    VirtualMidi::AddInput("Keyboard");
    VirtualMidi::AddInput(other.c_str());
    // Each name follows from its port and not from its place in the list. The single "Keyboard"
    // has no number now, since "(2)" is given only to a second device of the same name.
    EXPECT_EQ((std::vector<std::string>{names[2], names[0], names[3]}), InputNames());
}

TEST_F(VirtualMidiTest, ShortMessagesArriveCompleteWithRunningStatusExpanded)
{
    OpenIn();
    // Note on, two more by running status, a clock inside a message, program change, sensing,
    // a data byte without status is dropped after a system common message ends running status.
    VirtualMidi::Inject("Keyboard", {0x90, 0x3C, 0x64, 0x3E, 0x50, 0x40, 0xF8, 0x00, 0xC1, 0x05, 0xFE, 0xF3, 0x02, 0x11});
    // 3E 50 and 40 00 take over the status 90. The clock F8 comes between 40 and 00, so it is
    // delivered before the note it interrupts, which still completes as 0x004090. The last byte 11
    // has no status to belong to after F3 02 and gives no message.
    EXPECT_EQ((std::vector<LPARAM>{0x643C90, 0x503E90, 0xF8, 0x004090, 0x05C1, 0xFE, 0x02F3}), ShortMessages());
    // Messages split over several deliveries.
    VirtualMidi::Inject("Keyboard", {0xB0, 0x07});
    // The parser keeps B0 07 from the call before, so this one byte completes a single message.
    VirtualMidi::Inject("Keyboard", {0x7F});
    EXPECT_EQ((std::vector<LPARAM>{0x7F07B0}), ShortMessages());
}

TEST_F(VirtualMidiTest, NothingArrivesBeforeStartOrAfterStop)
{
    // The port is opened directly because OpenIn would also start it.
    ASSERT_EQ(MMSYSERR_NOERROR, midiInOpen(&m_In, 0, m_Thread, 0, CALLBACK_THREAD));
    // Inject reports success for a port that is open but not started; only the message is missing.
    EXPECT_TRUE(VirtualMidi::Inject("Keyboard", {0x90, 0x3C, 0x64}));
    EXPECT_TRUE(ShortMessages().empty());
    midiInStart(m_In);
    VirtualMidi::Inject("Keyboard", {0x90, 0x3C, 0x64});
    // One message and not two: the note from before the start was dropped, not kept for later.
    EXPECT_EQ(1u, ShortMessages().size());
    midiInStop(m_In);
    VirtualMidi::Inject("Keyboard", {0x90, 0x3C, 0x64});
    EXPECT_TRUE(ShortMessages().empty());
}

TEST_F(VirtualMidiTest, ASysExOf700BytesFillsThreeHeadersInOrder)
{
    // One header more than needed. The fourth stays queued, and the reset in TearDown hands it
    // back.
    OpenIn("Keyboard", 4);
    std::vector<BYTE> sysex(700);
    sysex[0] = 0xF0;
    // The mask keeps each data byte below 0x80. A larger value would be a status byte and would
    // cut the SysEx short or be taken out of it.
    for (size_t i = 1; i < 699; ++i)
        sysex[i] = static_cast<BYTE>(i & 0x7F);
    sysex[699] = 0xF7;
    VirtualMidi::Inject("Keyboard", sysex.data(), sysex.size());
    std::vector<MSG> got = Drain();
    ASSERT_EQ(3u, got.size());
    std::vector<BYTE> joined;
    // Two full buffers and the rest: 700 - 2 * 256 = 188.
    DWORD lengths[3] = {256, 256, 188};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(MM_MIM_LONGDATA, got[i].message);
        auto* h = reinterpret_cast<MIDIHDR*>(got[i].lParam);
        // The headers come back in the order in which they were queued, and as the same objects,
        // not copies.
        EXPECT_EQ(&m_Headers[i], h);
        EXPECT_EQ(lengths[i], h->dwBytesRecorded);
        EXPECT_TRUE(h->dwFlags & MHDR_DONE);
        EXPECT_FALSE(h->dwFlags & MHDR_INQUEUE);
        joined.insert(joined.end(), h->lpData, h->lpData + h->dwBytesRecorded);
    }
    EXPECT_EQ(sysex, joined);
}

TEST_F(VirtualMidiTest, SysExWaitsForAHeaderInsteadOfBeingDropped)
{
    OpenIn("Keyboard", 0);
    // Two whole SysEx of 5 and 3 bytes and a note, with no header queued to take the SysEx.
    VirtualMidi::Inject("Keyboard", {0xF0, 0x41, 0x10, 0x42, 0xF7, 0xF0, 0x7E, 0xF7, 0x90, 0x40, 0x40});
    EXPECT_TRUE(Drain().empty());  // the note waits behind them: nothing overtakes a SysEx
    AddHeader(0);
    AddHeader(1);
    std::vector<MSG> got = Drain();
    // Each SysEx takes a header of its own, although 8 bytes would fit into one, and the note
    // follows once both are out.
    ASSERT_EQ(3u, got.size());
    EXPECT_EQ(MM_MIM_LONGDATA, got[0].message);
    EXPECT_EQ(5u, m_Headers[0].dwBytesRecorded);
    EXPECT_EQ(0, std::memcmp(m_Buffers[0], "\xF0\x41\x10\x42\xF7", 5));
    EXPECT_EQ(MM_MIM_LONGDATA, got[1].message);
    EXPECT_EQ(3u, m_Headers[1].dwBytesRecorded);
    EXPECT_EQ(MM_MIM_DATA, got[2].message);
    EXPECT_EQ(0x404090, got[2].lParam);
}

// What comes down the cable as a byte stream: a SysEx goes into the headers once it is whole, a
// real-time byte inside it is passed on at once and the SysEx goes on; one that a status byte or a
// new SysEx cuts short, or one longer than the port keeps, is dropped whole and logged; the
// messages beside it all arrive.
TEST_F(VirtualMidiTest, OnlyWholeSysExReachTheHeadersAndNothingBesideThemIsLost)
{
    using Bytes = std::vector<BYTE>;
    // Builds a SysEx of the given total length, F0 and F7 included. The length must be at least 2,
    // and the tag below 0x80 to count as data.
    auto sysEx = [](size_t length, BYTE tag) {
        Bytes m(length, tag);
        m.front() = 0xF0;
        m.back() = 0xF7;
        return m;
    };
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const Bytes& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const Bytes whole = {0xF0, 0x7D, 0x01, 0xF7};
    // 65536 bytes with F0 and F7 is the most that the port keeps; the last case sends one byte
    // more and expects it to be dropped.
    const Bytes longest = sysEx(65536, 0x22);
    // Each case gives the stream and all that may come of it. In "cut by a note", F0 7D 03 is
    // dropped with one log line, while the note that cut it and the whole SysEx behind it arrive.
    // In "cut by a tune request", F6 arrives, and the 01 and F7 after it give nothing, since no
    // SysEx is open any more.
    const struct {
        const char* name;
        Bytes stream;
        std::vector<Bytes> sysEx;     // what the headers hold, put together
        std::vector<LPARAM> shorts;
        size_t logged;                // lines about a dropped or refused SysEx
    } cases[] = {
        {"whole", whole, {whole}, {}, 0},
        {"a clock inside", {0xF0, 0x7D, 0xF8, 0x02, 0xF7}, {{0xF0, 0x7D, 0x02, 0xF7}}, {0xF8}, 0},
        {"cut by a note", join({{0xF0, 0x7D, 0x03, 0x90, 0x40, 0x7F}, whole}), {whole}, {0x7F4090}, 1},
        {"cut by a new SysEx", join({{0xF0, 0x7D, 0x04}, whole}), {whole}, {}, 1},
        {"cut by a tune request", {0xF0, 0x7D, 0x05, 0xF6, 0x01, 0xF7}, {}, {0xF6}, 1},
        {"1000 bytes in one", sysEx(1000, 0x11), {sysEx(1000, 0x11)}, {}, 0},
        {"the longest the port keeps", longest, {longest}, {}, 0},
        {"one byte longer, then notes", join({sysEx(65537, 0x33), {0x90, 0x3C, 0x40}, whole}), {whole}, {0x403C90}, 1},
    };
    // One port and eight headers serve all cases, so each case must leave all the headers queued
    // and the parser with nothing pending.
    OpenIn("Keyboard", 8);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the count at the end holds only this case's lines.
        m_World.Log().Clear();
        // In pieces of 7 bytes, as a slow cable brings them.
        for (size_t at = 0; at < c.stream.size(); at += 7)
            VirtualMidi::Inject("Keyboard", c.stream.data() + at, std::min<size_t>(7, c.stream.size() - at));
        std::vector<Bytes> sysExIn;
        std::vector<LPARAM> shorts;
        Bytes joined;
        MSG msg;
        // Reads the queue directly instead of through Drain, because the headers given back inside
        // the loop let the port post more messages while it runs.
        while (CurrentThreadQueue()->Get(&msg, 0)) {
            if (msg.message == MM_MIM_DATA) {
                shorts.push_back(msg.lParam);
            } else if (msg.message == MM_MIM_LONGDATA) {
                auto* h = reinterpret_cast<MIDIHDR*>(msg.lParam);
                joined.insert(joined.end(), h->lpData, h->lpData + h->dwBytesRecorded);
                // A long SysEx is spread over several headers, and only the last one ends in F7.
                // The 1000 bytes come as three times 256 and then 232.
                if (joined.back() == 0xF7)
                    sysExIn.push_back(std::exchange(joined, Bytes()));
                // Giving the header back at once keeps a long SysEx moving: 65536 bytes need 256
                // fillings, and there are only eight headers.
                ASSERT_EQ(MMSYSERR_NOERROR, midiInAddBuffer(m_In, h, sizeof(MIDIHDR)));
            }
        }
        // A rest here would mean that part of a dropped SysEx had reached a header.
        EXPECT_TRUE(joined.empty()) << joined.size() << " bytes of a SysEx without its end";
        EXPECT_EQ(sysExIn, c.sysEx);
        EXPECT_EQ(shorts, c.shorts);
        EXPECT_EQ(m_World.Log().CountContaining("SysEx"), c.logged);
    }
}

TEST_F(VirtualMidiTest, HeaderRulesAndReset)
{
    OpenIn("Keyboard", 0);
    MIDIHDR h{};
    h.lpData = m_Buffers[0];
    h.dwBufferLength = 256;
    // Prepared headers only: the same call succeeds after midiInPrepareHeader.
    EXPECT_EQ(MIDIERR_UNPREPARED, midiInAddBuffer(m_In, &h, sizeof(h)));
    ASSERT_EQ(MMSYSERR_NOERROR, midiInPrepareHeader(m_In, &h, sizeof(h)));
    ASSERT_EQ(MMSYSERR_NOERROR, midiInAddBuffer(m_In, &h, sizeof(h)));
    // A queued header belongs to the port. It can be neither queued twice nor unprepared, and the
    // port cannot close while it holds one.
    EXPECT_EQ(MIDIERR_STILLPLAYING, midiInAddBuffer(m_In, &h, sizeof(h)));
    EXPECT_EQ(MIDIERR_STILLPLAYING, midiInUnprepareHeader(m_In, &h, sizeof(h)));
    EXPECT_EQ(MIDIERR_STILLPLAYING, midiInClose(m_In));
    // A SysEx in progress when the port stops is not whole: nothing of it goes back, the header
    // stays queued.
    VirtualMidi::Inject("Keyboard", {0xF0, 0x01, 0x02});
    EXPECT_EQ(MMSYSERR_NOERROR, midiInStop(m_In));
    std::vector<MSG> got = Drain();
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(h.dwFlags & MHDR_INQUEUE);
    // Reset hands back every queued header, empty ones too.
    EXPECT_EQ(MMSYSERR_NOERROR, midiInReset(m_In));
    got = Drain();
    // The one queued header comes back with a length of 0, so the F0 01 02 from before the stop is
    // not delivered late either.
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(0u, h.dwBytesRecorded);
    EXPECT_TRUE(h.dwFlags & MHDR_DONE);
    // The same call was refused while the header was queued; the reset has made it possible.
    EXPECT_EQ(MMSYSERR_NOERROR, midiInUnprepareHeader(m_In, &h, sizeof(h)));
    EXPECT_EQ(MMSYSERR_NOERROR, midiInClose(m_In));
    EXPECT_EQ(MMSYSERR_INVALHANDLE, midiInStart(m_In));
    EXPECT_FALSE(VirtualMidi::IsInputOpen("Keyboard"));
    m_In = nullptr;
}

TEST_F(VirtualMidiTest, AnInputOpensOnceAndScriptedFailuresAreReported)
{
    OpenIn();
    HMIDIIN second = nullptr;
    // Device 0 is "Keyboard", which m_In already holds open.
    EXPECT_EQ(MMSYSERR_ALLOCATED, midiInOpen(&second, 0, m_Thread, 0, CALLBACK_THREAD));
    // A failed open leaves the caller's handle as it was.
    EXPECT_EQ(nullptr, second);
    EXPECT_EQ(MMSYSERR_BADDEVICEID, midiInOpen(&second, 5, m_Thread, 0, CALLBACK_THREAD));
    VirtualMidi::FailNext(MidiOp::InStop, MMSYSERR_ERROR);
    EXPECT_EQ(MMSYSERR_ERROR, midiInStop(m_In));
    // The scripted failure covers one call only, and the handle still works after it.
    EXPECT_EQ(MMSYSERR_NOERROR, midiInStop(m_In));
}

TEST_F(VirtualMidiTest, OutputSendsShortAndLongMessagesAndLongOnesCompleteAtOnce)
{
    HMIDIOUT out = nullptr;
    ASSERT_EQ(MMSYSERR_NOERROR, midiOutOpen(&out, DeviceOut("Synth"), m_Thread, 0, CALLBACK_THREAD));
    EXPECT_EQ(MMSYSERR_NOERROR, midiOutShortMsg(out, 0x643C91));
    // The low byte 3C is data, not a status, so the status 91 of the message before is put in
    // front of it and 91 3C 00 goes out.
    EXPECT_EQ(MMSYSERR_NOERROR, midiOutShortMsg(out, 0x003C));  // running status: note off by velocity 0
    EXPECT_EQ(MMSYSERR_NOERROR, midiOutShortMsg(out, 0x05C2));
    EXPECT_EQ(MMSYSERR_NOERROR, midiOutShortMsg(out, 0xF8));
    char data[] = "\xF0\x41\x10\x42\x12\x40\x00\x7F\x00\x41\xF7";
    MIDIHDR h{};
    h.lpData = data;
    // The length is given by hand: the data has zero bytes inside, where strlen would stop, and
    // the closing zero of the literal must not be sent.
    h.dwBufferLength = 11;
    EXPECT_EQ(MIDIERR_UNPREPARED, midiOutLongMsg(out, &h, sizeof(h)));
    ASSERT_EQ(MMSYSERR_NOERROR, midiOutPrepareHeader(out, &h, sizeof(h)));
    ASSERT_EQ(MMSYSERR_NOERROR, midiOutLongMsg(out, &h, sizeof(h)));
    EXPECT_TRUE(h.dwFlags & MHDR_DONE);
    std::vector<MSG> done;
    // All messages are asked for, because Drain otherwise drops MM_MOM_DONE.
    for (const MSG& m : Drain(true))
        if (m.message == MM_MOM_DONE)
            done.push_back(m);
    ASSERT_EQ(1u, done.size());
    EXPECT_EQ(reinterpret_cast<LPARAM>(&h), done[0].lParam);
    // Reset silences the channel that had a note on.
    EXPECT_EQ(MMSYSERR_NOERROR, midiOutReset(out));
    EXPECT_EQ(MMSYSERR_NOERROR, midiOutUnprepareHeader(out, &h, sizeof(h)));
    EXPECT_EQ(MMSYSERR_NOERROR, midiOutClose(out));
    EXPECT_EQ(MMSYSERR_INVALHANDLE, midiOutShortMsg(out, 0x90));

    auto sent = VirtualMidi::Captured("Synth");
    // The last entry is All Notes Off (controller 7B) from the reset. It goes to the channel of
    // status 91, although velocity 0 had already ended the note there, and not to the channel that
    // had only a program change.
    std::vector<std::vector<BYTE>> expected = {
        {0x91, 0x3C, 0x64}, {0x91, 0x3C, 0x00}, {0xC2, 0x05}, {0xF8},
        std::vector<BYTE>(data, data + 11), {0xB1, 0x7B, 0x00}};
    ASSERT_EQ(expected.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(expected[i], sent[i].bytes) << i;
        // The first message has none before it to compare times with.
        if (i) {
            EXPECT_GE(sent[i].timeNs, sent[i - 1].timeNs);
        }
    }
}

TEST_F(VirtualMidiTest, AClosedHandleIsRefusedAndNeverGivenOutAgain)
{
    VirtualMidi::AddOutput("Module");
    // Holds each handle value given out in this test; insert reports false in its second member
    // when a value comes again.
    std::set<DWORD_PTR> handles;
    HMIDIOUT closed = nullptr;
    ASSERT_EQ(MMSYSERR_NOERROR, midiOutOpen(&closed, DeviceOut("Synth"), 0, 0, CALLBACK_NULL));
    handles.insert(reinterpret_cast<DWORD_PTR>(closed));
    ASSERT_EQ(MMSYSERR_NOERROR, midiOutClose(closed));
    // Other ports open and close after it, outputs and inputs alike.
    for (int i = 0; i < 20; ++i) {
        HMIDIOUT out = nullptr;
        ASSERT_EQ(MMSYSERR_NOERROR, midiOutOpen(&out, DeviceOut("Module"), 0, 0, CALLBACK_NULL));
        EXPECT_TRUE(handles.insert(reinterpret_cast<DWORD_PTR>(out)).second) << i;
        // Tried while another output is open: if the old value led to that port, the note would
        // show up in what "Module" captured.
        EXPECT_EQ(MMSYSERR_INVALHANDLE, midiOutShortMsg(closed, 0x7F4090));
        EXPECT_EQ(MMSYSERR_INVALHANDLE, midiOutReset(closed));
        EXPECT_EQ(MMSYSERR_INVALHANDLE, midiOutClose(closed));
        ASSERT_EQ(MMSYSERR_NOERROR, midiOutClose(out));
        HMIDIIN in = nullptr;
        ASSERT_EQ(MMSYSERR_NOERROR, midiInOpen(&in, DeviceIn("Keyboard"), 0, 0, CALLBACK_NULL));
        EXPECT_TRUE(handles.insert(reinterpret_cast<DWORD_PTR>(in)).second) << i;
        ASSERT_EQ(MMSYSERR_NOERROR, midiInClose(in));
        EXPECT_EQ(MMSYSERR_INVALHANDLE, midiInStart(in));
    }
    // The refused messages reached neither the open port nor the one that the handle once belonged
    // to.
    EXPECT_TRUE(VirtualMidi::Captured("Module").empty());
    EXPECT_TRUE(VirtualMidi::Captured("Synth").empty());
}

TEST_F(VirtualMidiTest, TheMapperPlaysThroughTheFirstOutput)
{
    HMIDIOUT out = nullptr;
    ASSERT_EQ(MMSYSERR_NOERROR, midiOutOpen(&out, MIDI_MAPPER, 0, 0, CALLBACK_NULL));
    midiOutShortMsg(out, 0x7F07B0);
    midiOutClose(out);
    ASSERT_EQ(1u, VirtualMidi::Captured("Synth").size());
    // Clear removes the devices as well as the captured data, so the mapper has no output left to
    // play through.
    VirtualMidi::Clear();
    EXPECT_EQ(MIDIERR_NODEVICE, midiOutOpen(&out, MIDI_MAPPER, 0, 0, CALLBACK_NULL));
}

namespace {
// Answers an identity request on its input.
class CIdentityPeer : public CVirtualPeer {
public:
    // Compares the whole message, length first, so a request with other bytes or in pieces gets no
    // answer.
    void OnReceive(const BYTE* data, size_t length) override
    {
        static const BYTE request[] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
        if (length == sizeof(request) && !std::memcmp(data, request, length)) {
            static const BYTE reply[] = {0xF0, 0x7E, 0x10, 0x06, 0x02, 0x41, 0xF7};
            // The answer enters at the input "Keyboard", not at the port on which the request
            // came.
            Send("Keyboard", reply, sizeof(reply));
        }
    }
};
} // namespace

TEST_F(VirtualMidiTest, LoopbackPairsAndPeersCarryWhatIsSentBack)
{
    // Makes an output and an input of one name, where what is sent to the first arrives at the
    // second.
    VirtualMidi::AddLoopback("Loop");
    VirtualMidi::AttachPeer("Synth", std::make_shared<CIdentityPeer>());
    OpenIn("Loop", 2);
    HMIDIOUT loop = nullptr;
    ASSERT_EQ(MMSYSERR_NOERROR, midiOutOpen(&loop, DeviceOut("Loop"), 0, 0, CALLBACK_NULL));
    midiOutShortMsg(loop, 0x7F4090);
    EXPECT_EQ((std::vector<LPARAM>{0x7F4090}), ShortMessages());
    midiOutClose(loop);

    // The peer on "Synth" answers on "Keyboard".
    HMIDIIN keyboard = nullptr;
    // A second input beside m_In, posting to the same thread. The two are told apart by the handle
    // in wParam.
    ASSERT_EQ(MMSYSERR_NOERROR, midiInOpen(&keyboard, DeviceIn("Keyboard"), m_Thread, 0, CALLBACK_THREAD));
    MIDIHDR h{};
    char buffer[256];
    h.lpData = buffer;
    h.dwBufferLength = 256;
    midiInPrepareHeader(keyboard, &h, sizeof(h));
    midiInAddBuffer(keyboard, &h, sizeof(h));
    midiInStart(keyboard);
    HMIDIOUT synth = nullptr;
    ASSERT_EQ(MMSYSERR_NOERROR, midiOutOpen(&synth, DeviceOut("Synth"), 0, 0, CALLBACK_NULL));
    char request[] = "\xF0\x7E\x7F\x06\x01\xF7";
    MIDIHDR out{};
    out.lpData = request;
    out.dwBufferLength = 6;
    midiOutPrepareHeader(synth, &out, sizeof(out));
    // The peer answers inside this call, so the reply is in the queue when Drain looks without
    // waiting.
    midiOutLongMsg(synth, &out, sizeof(out));
    std::vector<MSG> got = Drain();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(reinterpret_cast<WPARAM>(keyboard), got[0].wParam);
    // The length of the peer's reply, one byte longer than the request.
    EXPECT_EQ(7u, h.dwBytesRecorded);
    midiOutClose(synth);
    // Hands back whatever is still queued before the local header and buffer go out of scope.
    midiInReset(keyboard);
    EXPECT_EQ(MMSYSERR_NOERROR, midiInClose(keyboard));
}

TEST(MidiBackendChoice, BackEndsByName)
{
    EXPECT_NE(nullptr, MidiCreateBackend("virtual"));
    // An unknown name gives null, as does a null name: there is no fallback to another back-end.
    EXPECT_EQ(nullptr, MidiCreateBackend("bogus"));
    EXPECT_EQ(nullptr, MidiCreateBackend(nullptr));
}

TEST(MidiPortNames, PortsAreListedDistinctShortAndWithoutRunDependentNumbers)
{
    const std::string card = "Zorvan QL-4m USB MIDI Interface:Zorvan QL-4m USB MIDI Interface MIDI ";
    std::vector<std::string> firstRun = {"Midi Through:Midi Through Port-0 14:0", card + "1 20:0", card + "2 20:1",
                                         "Card:Card MIDI 1 24:0", "Card:Card MIDI 1 28:0"};
    std::vector<std::string> names = MidiPortDeviceNames(firstRun);
    ASSERT_EQ(5u, names.size());
    EXPECT_EQ("Midi Through:Port-0", names[0]);  // 32 characters: the repeated client name goes
    // Without the repeated client name this still has 38 characters, so it is shortened further in
    // the usual way.
    EXPECT_EQ(MidiShortDeviceName("Zorvan QL-4m USB MIDI Interface:MIDI 1"), names[1]);
    EXPECT_EQ(MidiShortDeviceName("Zorvan QL-4m USB MIDI Interface:MIDI 2"), names[2]);
    // With 16 characters the name fits, so the repeated "Card" stays.
    EXPECT_EQ("Card:Card MIDI 1", names[3]);
    EXPECT_EQ("Card:Card MIDI 1 (2)", names[4]);  // two cards of one kind
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_LE(names[i].size(), 31u) << names[i];
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(names[i], names[j]);
    }
    EXPECT_EQ("MIDI 2", names[2].substr(names[2].size() - 6));
    // Another run: other client numbers, the same names.
    std::vector<std::string> secondRun = {"Midi Through:Midi Through Port-0 14:0", card + "1 32:0", card + "2 32:1",
                                          "Card:Card MIDI 1 36:0", "Card:Card MIDI 1 40:0"};
    // The numbers at the ends differ from the first run, for example 20:0 and 32:0, but the order
    // is the same, and so "(2)" falls to the same card.
    EXPECT_EQ(names, MidiPortDeviceNames(secondRun));
}

TEST(MidiPortNames, TheDriverHostsPortsGoByTheirDevicesNameAndNoOtherNameChanges)
{
    struct Case {
        const char* port;
        const char* listed;
    };
    // The host's client name counts only when it matches exactly; "Tqmx4402-01" and "Tqmx4402x" do
    // not. For the host, the client name and the direction word or the numbers go, while the 2 of
    // a second device stays.
    const Case cases[] = {
        {"Tqmx4402:QL-4m capture", "QL-4m"},        // JACK, from the device
        {"Tqmx4402:QL-4m playback", "QL-4m"},       // JACK, to the device
        {"Tqmx4402:QL-4m 2 capture", "QL-4m 2"},    // a second device
        {"Tqmx4402:QL-4m 128:0", "QL-4m"},          // ALSA sequencer
        {"Tqmx4402:QL-4m 2 128:1", "QL-4m 2"},
        {"Tqmx4402-01:QL-4m capture", "Tqmx4402-01:QL-4m capture"},  // not the host's client
        {"ZynAddSubFX:ZynAddSubFX 129:0", "ZynAddSubFX:ZynAddSubFX"},  // names of others stay
        {"QL-4m:QL-4m", "QL-4m:QL-4m"},
        {"Tqmx4402x:QL-4m", "Tqmx4402x:QL-4m"},
        {"Midi Through:Midi Through Port-0 14:0", "Midi Through:Port-0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        // Each port is listed alone, because several of them give "QL-4m" and in one list the
        // later ones would be numbered.
        EXPECT_EQ(MidiPortDeviceNames({c.port}), std::vector<std::string>{c.listed});
    }
    // One list: the host's name and an equal name of another program stay apart.
    EXPECT_EQ(MidiPortDeviceNames({"Tqmx4402:QL-4m capture", "Tqmx4402:QL-4m 2 capture"}),
              (std::vector<std::string>{"QL-4m", "QL-4m 2"}));
}

TEST(MidiPortNames, RunDependentNumbersAreLeftOut)
{
    // Only a space followed by digits, a colon and digits at the very end is taken off. "14:"
    // lacks the second number, "1:2b" ends in a letter, and "12:0" has nothing in front of it. The
    // repeated client name stays here, unlike in MidiPortDeviceNames.
    struct Case {
        const char* port;
        const char* stable;
    } cases[] = {
        {"Midi Through:Midi Through Port-0 14:0", "Midi Through:Midi Through Port-0"},
        {"QL-4m:QL-4m MIDI 1 20:0", "QL-4m:QL-4m MIDI 1"},
        {"peer:out", "peer:out"},
        {"name 14:", "name 14:"},
        {"x:y 1:2b", "x:y 1:2b"},
        {"12:0", "12:0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.stable, MidiStableName(c.port)) << c.port;
}
