// The input thread through the virtual back-end: what it hands to the processing threads and passes
// on through internal THRU, by operation mode, monitor switches and status; the redundancy filter,
// the loop probe, long SysEx, controllers and their keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/midi/VirtualMidi.h"
#include "tests/app/arranger/threads/ThreadTestSupport.h"

namespace {

constexpr LPARAM kPlayed = 0x0F000000;  // the top byte of a message the program plays

class InputThreadTest : public MidiThreadsTest {
protected:
    void SetUp() override
    {
        MidiThreadsTest::SetUp();
        PrepareArranger();
        AddProcessThread(1);
        SetMode(OPERATION_MODE_STYLES_THRU);
        ThruOn(m_QL);
        PostIn(m_QL, TM_IN_MONITOR_ON, 0, 0);
    }
    // What reached the arranger's MIDI OUT since the last call.
    std::vector<Bytes> Thru()
    {
        SyncInput(m_QL);
        SyncOutput(m_QL);
        std::vector<Bytes> got = m_QLPeer->Received();
        m_QLPeer->ClearTrace();
        return got;
    }
    std::vector<StandInPost> Processed()
    {
        SyncRecorders();
        std::vector<StandInPost> posts = m_ProcLog->Posts(TM_PROC_MIDI_IN);
        m_ProcLog->Clear();
        return posts;
    }
};

struct RouteCase {
    const char* name;
    int mode;
    Bytes in;            // played into the MIDI IN (empty: posted as made by the program)
    LPARAM played;       // a message the program plays (MM_MIM_DATA with top byte 0x0F)
    std::vector<Bytes> thru;
    int processedLength;  // 0: not handed to the processing thread
};

TEST_F(InputThreadTest, RoutesByModeEchoFiltersAndStatus)
{
    const RouteCase cases[] = {
        {"note, THRU mode", 1, {0x90, 0x3C, 0x64}, 0, {{0x90, 0x3C, 0x64}}, 3},
        {"note, mode without THRU", 0, {0x90, 0x3C, 0x64}, 0, {}, 3},
        {"timing clock", 1, {0xF8}, 0, {}, 0},
        {"active sensing", 1, {0xFE}, 0, {}, 0},
        {"modulation", 1, {0xB0, 0x01, 0x10}, 0, {{0xB0, 0x01, 0x10}}, 3},
        {"volume goes through the tables", 1, {0xB0, 0x07, 0x64}, 0, {}, 3},
        {"bank select is held", 1, {0xB0, 0x00, 0x05}, 0, {}, 0},
        {"channel pressure without its echo", 1, {0xD0, 0x40}, 0, {{0xD0, 0x40}}, 0},
        {"poly pressure without its echo", 1, {0xA0, 0x3C, 0x10}, 0, {{0xA0, 0x3C, 0x10}}, 0},
        {"pitch bend", 1, {0xE0, 0x00, 0x40}, 0, {{0xE0, 0x00, 0x40}}, 3},
        {"song position", 1, {0xF2, 0x00, 0x10}, 0, {}, 3},
        {"tune request", 1, {0xF6}, 0, {}, 1},
        {"played note in an editor mode", 2, {}, kPlayed | 0x643C90, {{0x90, 0x3C, 0x64}}, 0},
        {"played note in a mode without THRU of the program's", 0, {}, kPlayed | 0x643C90, {}, 0},
        {"start", 1, {0xFA}, 0, {}, 1},
        // Stop ends the filter that Start began: All Sounds Off for the style parts 9, 1, 0, 2, 4, 6,
        // 7, 8 (on their channels), never the Stop itself.
        {"stop",
         1,
         {0xFC},
         0,
         {{0xB9, 0x78, 0x00}, {0xB1, 0x78, 0x00}, {0xB0, 0x78, 0x00}, {0xB2, 0x78, 0x00}, {0xB4, 0x78, 0x00},
          {0xB6, 0x78, 0x00}, {0xB7, 0x78, 0x00}, {0xB8, 0x78, 0x00}},
         1},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetMode(c.mode);
        if (c.in.empty())
            PostIn(m_QL, MM_MIM_DATA, 0, c.played);
        else
            Play(m_QL, "QL-4m", c.in);
        EXPECT_EQ(c.thru, Thru());
        std::vector<StandInPost> processed = Processed();
        if (c.processedLength == 0) {
            EXPECT_TRUE(processed.empty());
            continue;
        }
        ASSERT_EQ(1u, processed.size());
        WPARAM w = processed[0].wParam;
        EXPECT_EQ(1, ProcMessageSenderId(w));
        EXPECT_EQ(c.processedLength, ProcMessageLength(w));
        EXPECT_TRUE(w & PROC_MESSAGE_SHORT);
        EXPECT_EQ(c.in, processed[0].bytes);
    }
}

TEST_F(InputThreadTest, MonitorOffHandsNothingToProcessing)
{
    PostIn(m_QL, TM_IN_MONITOR_OFF, 0, 0);
    Play(m_QL, "QL-4m", {0x90, 0x3C, 0x64});
    EXPECT_EQ((std::vector<Bytes>{{0x90, 0x3C, 0x64}}), Thru());
    EXPECT_TRUE(Processed().empty());
}

TEST_F(InputThreadTest, NotesStayWhenPassNotesIsOff)
{
    PostIn(m_QL, TM_IN_PRIORITY, 2, 0);
    Play(m_QL, "QL-4m", {0x90, 0x3C, 0x64, 0xB0, 0x01, 0x20});
    EXPECT_EQ((std::vector<Bytes>{{0xB0, 0x01, 0x20}}), Thru());
    PostIn(m_QL, TM_IN_PRIORITY, 2, 1);
    Play(m_QL, "QL-4m", {0x80, 0x3C, 0x00});
    EXPECT_EQ((std::vector<Bytes>{{0x80, 0x3C, 0x00}}), Thru());
}

TEST_F(InputThreadTest, MidiInSwitchOffDropsEverything)
{
    m_App.m_MidiInActive.store(false);
    Play(m_QL, "QL-4m", {0x90, 0x3C, 0x64, 0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});
    EXPECT_TRUE(Thru().empty());
    EXPECT_TRUE(Processed().empty());
    m_App.m_MidiInActive.store(true);
}

TEST_F(InputThreadTest, RedundancyFilterDropsRepeatsBetweenStartAndStop)
{
    Play(m_QL, "QL-4m", {0xFA});
    EXPECT_TRUE(m_QL.GetInputThread()->IsRedundancyFilterOn());
    EXPECT_EQ(5, m_App.GetTaskState());
    Play(m_QL, "QL-4m", {0xB0, 0x01, 0x40, 0xB0, 0x01, 0x40, 0xB0, 0x01, 0x41, 0xB1, 0x01, 0x41});
    EXPECT_EQ((std::vector<Bytes>{{0xB0, 0x01, 0x40}, {0xB0, 0x01, 0x41}, {0xB1, 0x01, 0x41}}), Thru());
    // The same program again is dropped; with a new bank LSB it passes (as a data set of the part).
    Play(m_QL, "QL-4m", {0xB0, 0x00, 0x10, 0xB0, 0x20, 0x00, 0xC0, 0x05});
    size_t first = Thru().size();
    Play(m_QL, "QL-4m", {0xC0, 0x05});
    EXPECT_TRUE(Thru().empty());
    Play(m_QL, "QL-4m", {0xB0, 0x20, 0x03, 0xC0, 0x05});
    EXPECT_EQ(first, Thru().size());
    EXPECT_GT(first, 0u);
    // Stop: the filter goes off, the arranger's playing state ends, the parts' sounds are stopped.
    Play(m_QL, "QL-4m", {0xFC});
    EXPECT_FALSE(m_QL.GetInputThread()->IsRedundancyFilterOn());
    EXPECT_EQ(1, m_App.GetTaskState());
    std::vector<Bytes> off = Thru();
    EXPECT_EQ(8u, off.size());  // All Sounds Off for the style parts (mode 1 plays styles)
    EXPECT_EQ((Bytes{0xB9, 0x78, 0x00}), off.front());
    EXPECT_EQ(1, m_App.m_Redraws.load());
    Play(m_QL, "QL-4m", {0xB0, 0x01, 0x41, 0xB0, 0x01, 0x41});
    EXPECT_EQ(2u, Thru().size());
}

TEST_F(InputThreadTest, StartWhileBusyShowsTheBoxesAndLeavesTheFilterOff)
{
    m_App.SetTaskState(8);
    Play(m_QL, "QL-4m", {0xFA});
    EXPECT_FALSE(m_QL.GetInputThread()->IsRedundancyFilterOn());
    auto boxes = m_App.Boxes();
    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ("Cannot start playing because of other tasks!\nPlease stop the other tasks and try it again!",
              boxes[1].text);
    m_App.SetTaskState(1);
}

// A received MIDI Stop ends only the arranger's playing state: while the program closes it stays.
TEST_F(InputThreadTest, StopWhileClosingKeepsTheState)
{
    Play(m_QL, "QL-4m", {0xFA});
    m_App.SetTaskState(11);
    Play(m_QL, "QL-4m", {0xFC});
    EXPECT_EQ(11, m_App.GetTaskState());
    EXPECT_FALSE(m_QL.GetInputThread()->IsRedundancyFilterOn());
    m_App.SetTaskState(1);
}

TEST_F(InputThreadTest, LoopProbe)
{
    // Its own id: reported once, nowhere else.
    Play(m_QL, "QL-4m", {0xF0, 0x5F, 0x02, 0x01, 0xF7});
    auto loops = m_App.UiPosts(TM_UI_MIDI_LOOP_DETECTED);
    ASSERT_EQ(1u, loops.size());
    EXPECT_EQ(1u, loops[0].wParam);
    EXPECT_EQ(1, loops[0].lParam);
    EXPECT_TRUE(Thru().empty());
    EXPECT_TRUE(Processed().empty());
    // Value 1 acknowledges.
    EXPECT_FALSE(m_QL.GetInputThread()->IsProbeAcknowledged());
    Play(m_QL, "QL-4m", {0xF0, 0x5F, 0x01, 0x01, 0xF7});
    EXPECT_TRUE(m_QL.GetInputThread()->IsProbeAcknowledged());
    // Another id: passed on like any SysEx, as made by the program.
    Play(m_QL, "QL-4m", {0xF0, 0x5F, 0x02, 0x05, 0xF7});
    EXPECT_EQ(1u, m_App.UiPosts(TM_UI_MIDI_LOOP_DETECTED).size());
    EXPECT_EQ((std::vector<Bytes>{{0xF0, 0x5F, 0x02, 0x05, 0xF7}}), Thru());
    auto processed = Processed();
    ASSERT_EQ(1u, processed.size());
    EXPECT_EQ((Bytes{0xF0, 0x5F, 0x02, 0x05, 0xF7}), processed[0].bytes);
    EXPECT_FALSE(ProcMessageIsShort(processed[0].wParam));
    EXPECT_EQ(1, ProcMessageSenderId(processed[0].wParam));
}

// The processing thread finds a SysEx in the ring of the instrument that received it: the sender's
// id travels whole (ids 0 and 1 no longer look alike).
TEST_F(InputThreadTest, SysExNamesItsSenderWhole)
{
    PrepareModule();
    PostIn(m_Module, TM_IN_MONITOR_ON, 0, 0);
    const Bytes dump{0xF0, 0x41, 0x10, 0x00, 0x00, 0x5A, 0x12, 0x01, 0x00, 0x00, 0x00, 0x10, 0x6F, 0xF7};
    Play(m_Module, "Cantara", dump);
    Play(m_QL, "QL-4m", {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7});
    ASSERT_TRUE(m_ProcLog->WaitFor(2, TM_PROC_MIDI_IN));
    auto processed = Processed();
    ASSERT_EQ(2u, processed.size());
    EXPECT_EQ(0, ProcMessageSenderId(processed[0].wParam));
    EXPECT_EQ(dump, processed[0].bytes);
    EXPECT_EQ(1, ProcMessageSenderId(processed[1].wParam));
    EXPECT_EQ(9u, processed[1].bytes.size());
    // A short message keeps its id whole as well: bits 0 to 15 are the id, the marker lies above.
    Play(m_Module, "Cantara", {0x90, 0x3C, 0x64});
    ASSERT_TRUE(m_ProcLog->WaitFor(1, TM_PROC_MIDI_IN));
    processed = Processed();
    ASSERT_EQ(1u, processed.size());
    EXPECT_EQ(1024u, processed[0].wParam & PROC_MESSAGE_ID_MASK);
    EXPECT_EQ(0, ProcMessageSenderId(processed[0].wParam));
}

// The instrument's own SysEx (its replies among it) never goes back to it through THRU: a reply
// would reach it as a write. Its other messages do.
TEST_F(InputThreadTest, AnInstrumentsOwnSysExDoesNotGoBackToIt)
{
    const Bytes reply{0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x6E, 0x03, 0x01, 0x01, 0x00, 0x6D, 0xF7};
    Play(m_QL, "QL-4m", reply);
    Play(m_QL, "QL-4m", {0x90, 0x3C, 0x64});
    EXPECT_EQ((std::vector<Bytes>{{0x90, 0x3C, 0x64}}), Thru());
}

// After the port closed, headers that came back (their data gone) are not read.
TEST_F(InputThreadTest, ReturnedHeadersOfAClosedPortAreNotRead)
{
    MIDIHDR gone{};
    gone.lpData = nullptr;
    gone.dwBytesRecorded = 10;
    gone.dwBufferLength = 256;
    gone.dwFlags = MHDR_DONE;
    PostIn(m_QL, MM_MIM_LONGDATA, 0x1234, reinterpret_cast<LPARAM>(&gone));
    EXPECT_EQ(1u, m_QL.GetInputThread()->m_HeadersIgnored.load());
    EXPECT_TRUE(Thru().empty());
    // The same once the port is really closed: the eight headers the close handed back, and one
    // posted after them, go nowhere.
    m_QL.ClosePorts(true, false, false, &m_App);
    PostIn(m_QL, MM_MIM_LONGDATA, 0, reinterpret_cast<LPARAM>(&MidiInHeaders[1][0]));
    EXPECT_EQ(10u, m_QL.GetInputThread()->m_HeadersIgnored.load());
}

class ControllerThreadTest : public MidiThreadsTest {
protected:
    void SetUp() override
    {
        MidiThreadsTest::SetUp();
        PrepareModule();
        PrepareArranger();
        PrepareController(0, 1);
        SetMode(OPERATION_MODE_STYLES_THRU);
        ThruOn(m_Controller);
        ASSERT_EQ(2, m_Controller.GetInputThread()->GetThruPortCount());
    }
    void Sync()
    {
        SyncInput(m_Controller);
        SyncOutput(m_Module);
        SyncOutput(m_QL);
    }
    // What reached the arranger's MIDI OUT since the last call.
    std::vector<Bytes> Thru()
    {
        Sync();
        std::vector<Bytes> got = m_QLPeer->Received();
        m_QLPeer->ClearTrace();
        return got;
    }
    // A piece of a SysEx handed to the arranger's output thread through the controller's THRU ring,
    // as the controller's input thread hands on the pieces of a whole SysEx (one may wait for a
    // free buffer of the port while the program sends).
    void RelayPiece(const BYTE* bytes, int length)
    {
        MESSAGE_RING* ring = &ThruRings[4];
        DWORD number = MessageRingWrite(ring, bytes, length);
        ASSERT_NE(0u, number);
        ASSERT_TRUE(m_QL.PostToOutput(TM_OUT_LONG_MESSAGE,
                                      MessageRingWParam(static_cast<WPARAM>(length) | OUT_MESSAGE_RECEIVED, number),
                                      reinterpret_cast<LPARAM>(MessageRingSlot(ring, number))));
    }
};

TEST_F(ControllerThreadTest, PassesOnToBothTargets)
{
    Play(m_Controller, "Keys", {0x90, 0x40, 0x50, 0xF8});
    Sync();
    EXPECT_EQ((std::vector<Bytes>{{0x90, 0x40, 0x50}}), m_ModulePeer->Received());
    EXPECT_EQ((std::vector<Bytes>{{0x90, 0x40, 0x50}}), m_QLPeer->Received());
    auto counts = m_App.UiPosts(TM_UI_THRU_PORT_COUNT);
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(5u, counts.back().wParam);
    EXPECT_EQ(2, counts.back().lParam);
}

// A target the controller cannot play is told once per connection of its port: THRU switched on
// again says nothing more, a new connect or a success in between tells it anew.
TEST_F(ControllerThreadTest, ATargetProblemIsToldOncePerConnection)
{
    auto told = [this] {
        size_t count = 0;
        for (const auto& box : m_App.Boxes())
            count += box.text.find("Instrument \"Zorvan QL-4m\" cannot be controlled") != std::string::npos;
        return count;
    };
    INSTRUMENT_SETTINGS* arranger = m_App.m_Settings.GetInstrumentSettings(1);
    arranger->m_Enabled = 0;
    ThruOn(m_Controller);
    ThruOn(m_Controller);
    EXPECT_EQ(1u, told());
    EXPECT_EQ(1, m_Controller.GetInputThread()->GetThruPortCount());  // the module still plays

    m_Controller.ClosePorts(true, false, false, &m_App);
    ASSERT_EQ(0, m_Controller.OpenPorts(true, false, &m_App, &m_App.m_Settings, false));
    ThruOn(m_Controller);
    EXPECT_EQ(2u, told());

    arranger->m_Enabled = 1;
    ThruOn(m_Controller);
    EXPECT_EQ(2, m_Controller.GetInputThread()->GetThruPortCount());
    arranger->m_Enabled = 0;
    ThruOn(m_Controller);
    EXPECT_EQ(3u, told());
}

// A 700-byte SysEx goes to both targets, each piece from one slot of the controller's THRU ring.
TEST_F(ControllerThreadTest, LongSysExToBothTargetsFromOneSlot)
{
    Bytes dump(700);
    dump[0] = 0xF0;
    for (size_t i = 1; i + 1 < dump.size(); ++i)
        dump[i] = static_cast<BYTE>(i * 7 & 0x7F);
    dump.back() = 0xF7;
    DWORD before = ThruRings[4].written.load();
    Play(m_Controller, "Keys", dump);
    Sync();
    EXPECT_EQ(3u, ThruRings[4].written.load() - before);  // 256 + 256 + 188
    EXPECT_EQ((std::vector<Bytes>{dump}), m_ModulePeer->Received());
    EXPECT_EQ((std::vector<Bytes>{dump}), m_QLPeer->Received());
    EXPECT_EQ(0u, ThruRings[4].lost.load());
}

// A SysEx relayed (from a controller to the arranger) in pieces of 256 bytes, the last of them 1 to 3 bytes long, arrives whole.
TEST_F(ControllerThreadTest, LongSysExReachesTheThruTargetWhole)
{
    for (int length : {257, 258, 259, 300, 513}) {
        SCOPED_TRACE(length);
        Bytes dump(static_cast<size_t>(length));
        dump[0] = 0xF0;
        for (int i = 1; i < length - 1; ++i)
            dump[static_cast<size_t>(i)] = static_cast<BYTE>(i & 0x7F);
        dump.back() = 0xF7;
        Play(m_Controller, "Keys", dump);
        Play(m_Controller, "Keys", {0x90, 0x3C, 0x64});
        std::vector<Bytes> got = Thru();
        ASSERT_EQ(2u, got.size());
        EXPECT_EQ(dump, got[0]);
        EXPECT_EQ((Bytes{0x90, 0x3C, 0x64}), got[1]);
        EXPECT_EQ(0u, m_QLPeer->Malformed());
    }
}

// Messages of other sources wait while a SysEx relayed to the arranger is open on the wire.
TEST_F(ControllerThreadTest, OtherMessagesWaitForTheRestOfARelayedSysEx)
{
    Bytes dump(600, 0x11);
    dump[0] = 0xF0;
    dump.back() = 0xF7;
    // The first piece (256 bytes) goes out; then the program sends a note and a data set; then the
    // rest of the dump.
    RelayPiece(dump.data(), 256);
    SyncOutput(m_QL);
    ASSERT_TRUE(m_QL.PostToOutput(TM_OUT_SHORT_MESSAGE, 3 | OUT_MESSAGE_PROGRAM_MADE, 0x643C91));
    MIDI_MESSAGE reset;
    const BYTE gsReset[11] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    MidiMessageSet(&reset, gsReset, 11);
    m_QL.SendMessage(&reset, 5, -1, -1, 0);
    SyncOutput(m_QL);
    RelayPiece(dump.data() + 256, 256);
    RelayPiece(dump.data() + 512, static_cast<int>(dump.size()) - 512);
    std::vector<Bytes> got = Thru();
    ASSERT_EQ(3u, got.size());
    EXPECT_EQ(dump, got[0]);
    EXPECT_EQ((Bytes{0x91, 0x3C, 0x64}), got[1]);
    EXPECT_EQ(Bytes(gsReset, gsReset + 11), got[2]);
    EXPECT_EQ(0u, m_QLPeer->Malformed());
    EXPECT_EQ(2u, m_QL.GetOutputThread()->m_Held.load());
}

// When the rest does not come, the open SysEx is ended with F7 and the held messages go.
TEST_F(ControllerThreadTest, AnUnfinishedSysExIsEndedAfterTheBound)
{
    DWORD saved = COutputMIDI::SetSysExHoldBound(50);
    Bytes first(256, 0x22);
    first[0] = 0xF0;
    RelayPiece(first.data(), static_cast<int>(first.size()));
    SyncOutput(m_QL);
    ASSERT_TRUE(m_QL.PostToOutput(TM_OUT_SHORT_MESSAGE, 3 | OUT_MESSAGE_PROGRAM_MADE, 0x643C91));
    ASSERT_TRUE(m_QLPeer->WaitForTrace(2, PeerDirection::Received, 5000));
    std::vector<Bytes> got = m_QLPeer->Received();
    ASSERT_EQ(2u, got.size());
    Bytes ended = first;
    ended.push_back(0xF7);
    EXPECT_EQ(ended, got[0]);
    EXPECT_EQ((Bytes{0x91, 0x3C, 0x64}), got[1]);
    COutputMIDI::SetSysExHoldBound(saved);
}

// A controller's SysEx reaches its own processing thread as well as the active arranger's.
TEST_F(ControllerThreadTest, SysExReachesTheControllersProcessingThread)
{
    auto own = std::make_shared<StandInLog>();
    AddProcessThread(1);
    AddProcessThread(-101, own);
    PostIn(m_Controller, TM_IN_MONITOR_ON, 0, 0);
    const Bytes sysex{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    Play(m_Controller, "Keys", sysex);
    ASSERT_TRUE(own->WaitFor(1, TM_PROC_MIDI_IN));
    auto mine = own->Posts(TM_PROC_MIDI_IN);
    ASSERT_EQ(1u, mine.size());
    EXPECT_EQ(sysex, mine[0].bytes);
    EXPECT_EQ(-101, ProcMessageSenderId(mine[0].wParam));
    // The arranger's thread may also get the arranger's own replies (its identity) first.
    auto reachedArranger = [&] {
        for (const StandInPost& post : m_ProcLog->Posts(TM_PROC_MIDI_IN))
            if (post.bytes == sysex)
                return true;
        return false;
    };
    for (size_t seen = 1; !reachedArranger() && seen <= 8; ++seen)
        m_ProcLog->WaitFor(seen + 1, TM_PROC_MIDI_IN, 2000);
    EXPECT_TRUE(reachedArranger());
}

struct KeyCase {
    const char* name;
    int operation;
    Bytes note;
    int styleChannel;
    int performanceChannel;
    std::vector<Bytes> sent;  // at each target
};

TEST_F(ControllerThreadTest, KeyOperations)
{
    const KeyCase cases[] = {
        {"variation 1 on the style-control channel", 1, {0x90, 0x30, 0x64}, 5, 2, {{0xC5, 0x00}}},
        {"ending 2", 16, {0x90, 0x30, 0x64}, 15, 2, {{0xCF, 0x4B}}},
        {"velocity 0 does nothing", 1, {0x90, 0x30, 0x00}, 5, 2, {}},
        {"start, no channel needed", 20, {0x90, 0x30, 0x10}, -1, -1, {{0xFA}}},
        {"drums mute on the performance channel",
         22,
         {0x90, 0x30, 0x64},
         5,
         2,
         {{0xB2, 0x63, 0x4F}, {0xB2, 0x62, 0x1A}, {0xB2, 0x06, 0x00}, {0xB2, 0x26, 0x00}, {0xB2, 0x63, 0x7F},
          {0xB2, 0x62, 0x7F}}},
        {"channel off sends nothing", 1, {0x90, 0x30, 0x64}, -1, 2, {}},
        {"an operation beyond the table sends nothing", 38, {0x90, 0x30, 0x64}, 5, 2, {}},
        {"a key without operation plays its note", 0, {0x90, 0x30, 0x64}, 5, 2, {{0x90, 0x30, 0x64}}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_Controller.m_MonitorState.keyOperation[0x30] = c.operation;
        m_Controller.m_MonitorState.keyCount = 1;
        m_App.m_ArrangerChannels[0] = c.styleChannel;
        m_App.m_ArrangerChannels[2] = c.performanceChannel;
        Play(m_Controller, "Keys", c.note);
        Sync();
        EXPECT_EQ(c.sent, m_ModulePeer->Received());
        EXPECT_EQ(c.sent, m_QLPeer->Received());
        m_ModulePeer->ClearTrace();
        m_QLPeer->ClearTrace();
    }
    // The table keeps its own bytes.
    EXPECT_EQ(0xC0, KeyOperationTable[1].Bytes[0]);
    EXPECT_EQ(0xB0, KeyOperationTable[22].Bytes[0]);
    EXPECT_GE(m_World.Log().CountContaining("unknown operation 38"), 1);
}

} // namespace
