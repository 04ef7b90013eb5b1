// The output thread: what it sends, blocks, builds, counts and echoes.
#include <gtest/gtest.h>

#include "platform/midi/VirtualMidi.h"
#include "tests/app/arranger/threads/ThreadTestSupport.h"

namespace {

Bytes Checked(Bytes bytes, size_t start)
{
    int sum = 0;
    for (size_t i = start; i + 2 < bytes.size(); ++i)
        sum += bytes[i];
    sum %= 128;
    bytes[bytes.size() - 2] = static_cast<BYTE>(sum ? 128 - sum : 0);
    return bytes;
}

class OutputThreadTest : public MidiThreadsTest {
protected:
    void SetUp() override
    {
        MidiThreadsTest::SetUp();
        PrepareArranger();
        SetMode(OPERATION_MODE_STYLES_THRU);
        m_Output = m_QL.GetOutputThread();
    }
    std::vector<Bytes> Out()
    {
        SyncOutput(m_QL);
        std::vector<Bytes> got = m_QLPeer->Received();
        m_QLPeer->ClearTrace();
        return got;
    }
    void Short(DWORD packed, int length = 3)
    {
        ASSERT_TRUE(m_QL.PostToOutput(TM_OUT_SHORT_MESSAGE, static_cast<WPARAM>(length) | OUT_MESSAGE_PROGRAM_MADE,
                                      packed));
    }
    void Long(const Bytes& bytes, int checksumStart = -1)
    {
        MIDI_MESSAGE message;
        MidiMessageSet(&message, bytes.data(), static_cast<int>(bytes.size()));
        m_QL.SendMessage(&message, checksumStart, -1, -1, 0);
    }
    // A long message posted from a slot of the instrument's output ring as it stands.
    void PostSlot(const Bytes& bytes)
    {
        DWORD number = MessageRingWrite(&OutputRings[1], bytes.data(), static_cast<int>(bytes.size()));
        ASSERT_NE(0u, number);
        ASSERT_TRUE(m_QL.PostToOutput(TM_OUT_LONG_MESSAGE,
                                      MessageRingWParam(bytes.size() | OUT_MESSAGE_PROGRAM_MADE, number),
                                      reinterpret_cast<LPARAM>(MessageRingSlot(&OutputRings[1], number))));
    }
    COutputMIDI* m_Output = nullptr;
};

TEST_F(OutputThreadTest, ChannelBlockDropsNotesOfItsChannelOnly)
{
    ASSERT_TRUE(m_QL.PostToOutput(TM_OUT_CONTROL, 2, 0x100 | 0x90 | 3));
    Short(0x643C93);  // note on, channel 4 (3)
    Short(0x003C83);  // note off, channel 4
    Short(0x4007B3);  // control change, channel 4
    Short(0x643C94);  // note on, channel 5
    EXPECT_EQ((std::vector<Bytes>{{0xB3, 0x07, 0x40}, {0x94, 0x3C, 0x64}}), Out());
    ASSERT_TRUE(m_QL.PostToOutput(TM_OUT_CONTROL, 2, 0x90 | 3));  // off: no channel blocks any more
    Short(0x643C93);
    EXPECT_EQ((std::vector<Bytes>{{0x93, 0x3C, 0x64}}), Out());
}

TEST_F(OutputThreadTest, ShortMessagesOfAWrongLengthAreDropped)
{
    Short(0x643C90, 0);
    Short(0x643C90, 4);
    Short(0xF8, 1);
    EXPECT_EQ((std::vector<Bytes>{{0xF8}}), Out());
}

struct DataSetCase {
    const char* name;
    WPARAM bits;
    DWORD value;
    Bytes sent;
};

TEST_F(OutputThreadTest, BuildsTheDataSetsOfBits20And21)
{
    const DataSetCase cases[] = {
        {"11 bytes", OUT_MESSAGE_DATA_SET_11, 0x40111964,
         Checked({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x19, 0x64, 0, 0xF7}, 5)},
        {"14 bytes", OUT_MESSAGE_DATA_SET_14, 0x18200964,
         Checked({0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x20, 0x09, 0x64, 0, 0xF7}, 7)},
        {"both: 11 bytes", OUT_MESSAGE_DATA_SET_11 | OUT_MESSAGE_DATA_SET_14, 0x01021003,
         Checked({0xF0, 0x41, 0x10, 0x42, 0x12, 0x01, 0x02, 0x10, 0x03, 0, 0xF7}, 5)},
        {"unset bytes stay data bytes", OUT_MESSAGE_DATA_SET_11, 0x00FFFF05,
         Checked({0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x7F, 0x7F, 0x05, 0, 0xF7}, 5)},
    };
    for (const DataSetCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_QL.PostToOutput(TM_OUT_LONG_MESSAGE, c.bits | OUT_MESSAGE_PROGRAM_MADE | 14, c.value));
        EXPECT_EQ((std::vector<Bytes>{c.sent}), Out());
    }
    EXPECT_EQ(0u, m_QLPeer->WrongChecksums());
}

// A part's sound goes out in the form the output's own instrument takes: the arranger's sound data
// set, the sound module's own data set of the part's bank MSB, bank LSB and program.
TEST_F(OutputThreadTest, APartSoundIsBuiltInTheFormOfItsInstrument)
{
    PrepareModule();
    const DWORD sound = 0x02007903;  // part 3, LSB 0, MSB 121, program 3
    ASSERT_TRUE(m_QL.PostToOutput(TM_OUT_LONG_MESSAGE, OUT_MESSAGE_PART_SOUND | OUT_MESSAGE_PROGRAM_MADE | 14, sound));
    EXPECT_EQ((std::vector<Bytes>{Checked({0xF0, 0x41, 0x10, 0x42, 0x12, 0x02, 0x00, 0x79, 0x03, 0, 0xF7}, 5)}), Out());
    ASSERT_TRUE(m_Module.PostToOutput(TM_OUT_LONG_MESSAGE, OUT_MESSAGE_PART_SOUND | OUT_MESSAGE_PROGRAM_MADE | 14, sound));
    SyncOutput(m_Module);
    EXPECT_EQ((std::vector<Bytes>{Checked({0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x22, 0x06, 0x79, 0x00,
                                           0x03, 0, 0xF7},
                                          7)}),
              m_ModulePeer->Received());
    // A part the module lacks gets nothing.
    m_ModulePeer->ClearTrace();
    ASSERT_TRUE(m_Module.PostToOutput(TM_OUT_LONG_MESSAGE, OUT_MESSAGE_PART_SOUND | OUT_MESSAGE_PROGRAM_MADE | 14,
                                      0x10007903));
    SyncOutput(m_Module);
    EXPECT_TRUE(m_ModulePeer->Received().empty());
    EXPECT_EQ(0u, m_QLPeer->WrongChecksums());
    EXPECT_EQ(0u, m_ModulePeer->WrongChecksums());
}

// After a GS reset the next message waits 50 ms; after GM System On as well.
TEST_F(OutputThreadTest, PausesAfterAReset)
{
    ManualClock& clock = m_World.UseManualClock();
    const Bytes gsReset{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    const Bytes gmOn{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    for (const Bytes& reset : {gsReset, gmOn}) {
        Long(reset);
        Short(0x643C90);
        ASSERT_TRUE(clock.WaitForWaiters(1));
        ASSERT_TRUE(m_QLPeer->WaitForTrace(1));
        EXPECT_EQ((std::vector<Bytes>{reset}), m_QLPeer->Received());
        clock.Advance(49);
        ASSERT_TRUE(clock.WaitForWaiters(1));
        EXPECT_EQ(1u, m_QLPeer->Received().size());
        clock.Advance(1);
        ASSERT_TRUE(m_QLPeer->WaitForTrace(2));
        EXPECT_EQ((std::vector<Bytes>{reset, {0x90, 0x3C, 0x64}}), m_QLPeer->Received());
        m_QLPeer->ClearTrace();
    }
}

// Only what the port accepted counts as sent; a short message in a long one does not count.
TEST_F(OutputThreadTest, CountsOnlyAcceptedSends)
{
    Short(0x643C90);
    Long({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x19, 0x64, 0x00, 0xF7}, 5);
    PostSlot({0xC0, 0x05});  // goes out as a short message, not counted
    EXPECT_EQ((std::vector<Bytes>{{0x90, 0x3C, 0x64},
                                  Checked({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x19, 0x64, 0x00, 0xF7}, 5),
                                  {0xC0, 0x05}}),
              Out());
    EXPECT_EQ(2u, m_Output->m_SentCount.load());
    VirtualMidi::FailNext(MidiOp::OutShort, MMSYSERR_ERROR);
    Short(0x643C90);
    VirtualMidi::FailNext(MidiOp::OutLong, MMSYSERR_ERROR);
    Long({0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7});
    Out();
    EXPECT_EQ(2u, m_Output->m_SentCount.load());
    EXPECT_EQ(2u, m_Output->m_SendFailures.load());
}

TEST_F(OutputThreadTest, NothingGoesWhileOutputIsOffOrForbidden)
{
    m_App.m_MidiOutActive.store(false);
    Short(0x643C90);
    Long({0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7});
    EXPECT_TRUE(Out().empty());
    m_App.m_MidiOutActive.store(true);
    m_App.SetTaskState(6);  // leaving a mode
    Short(0x643C90);
    EXPECT_TRUE(Out().empty());
    m_App.SetTaskState(1);
    // The slots were taken all the same: the senders never wait for them.
    EXPECT_TRUE(MessageRingSlotFree(&OutputRings[1], OutputRings[1].written.load()));
}

TEST_F(OutputThreadTest, ProgramChangesAreReportedInTheEditorModes)
{
    for (int mode : {0, 2, 5}) {
        SetMode(mode);
        Short(0x0005C3, 2);
        Out();
    }
    auto sent = m_App.UiPosts(TM_UI_PROGRAM_CHANGE_SENT);
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(3u, sent[0].wParam);
    EXPECT_EQ(1, sent[0].lParam);
}

TEST_F(OutputThreadTest, EchoesWhatItSentToTheArrangersProcessingThread)
{
    AddProcessThread(1);
    ASSERT_TRUE(m_QL.PostToOutput(TM_OUT_PANE_ECHO_ON, 0, 0));
    Short(0x643C90);
    Short(0x0010D0, 2);  // channel pressure: its echo is off
    const Bytes dt1 = Checked({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x19, 0x64, 0x00, 0xF7}, 5);
    Long(dt1, 5);
    Out();
    ASSERT_TRUE(m_ProcLog->WaitFor(2, TM_PROC_MIDI_OUT_ECHO));
    auto echoes = m_ProcLog->Posts(TM_PROC_MIDI_OUT_ECHO);
    ASSERT_EQ(2u, echoes.size());
    EXPECT_EQ((Bytes{0x90, 0x3C, 0x64}), echoes[0].bytes);
    EXPECT_TRUE(ProcMessageIsShort(echoes[0].wParam));
    EXPECT_EQ(dt1, echoes[1].bytes);
    EXPECT_EQ(1, ProcMessageSenderId(echoes[1].wParam));
    // A request is echoed only while its echo is on.
    MIDI_MESSAGE request;
    const Bytes rq1{0xF0, 0x41, 0x10, 0x42, 0x11, 0x40, 0x00, 0x7F, 0x00, 0x00, 0x41, 0xF7};
    MidiMessageSet(&request, rq1.data(), static_cast<int>(rq1.size()));
    m_QL.SendMessage(&request, -100, -1, -1, 0);
    Out();
    SyncRecorders();
    EXPECT_EQ(2u, m_ProcLog->Posts(TM_PROC_MIDI_OUT_ECHO).size());
    // A disconnect turns every echo off.
    m_QL.ClosePorts(false, true, false, &m_App);
    EXPECT_FALSE(m_Output->IsEchoOn());
}

// An echo copy never takes an output-ring slot whose message has not gone out yet.
TEST_F(OutputThreadTest, AnEchoCopyDoesNotOverwriteAnUnsentMessage)
{
    AddProcessThread(1);
    ASSERT_TRUE(m_QL.PostToOutput(TM_OUT_PANE_ECHO_ON, 0, 0));
    SyncOutput(m_QL);
    // 63 messages a sender has put in the ring and not yet posted, then one sent.
    const Bytes dt1{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x19, 0x64, 0x72, 0xF7};
    for (int i = 0; i < 63; ++i)
        ASSERT_NE(0u, MessageRingWrite(&OutputRings[1], dt1.data(), static_cast<int>(dt1.size())));
    DWORD last = MessageRingWrite(&OutputRings[1], dt1.data(), static_cast<int>(dt1.size()));
    ASSERT_TRUE(m_QL.PostToOutput(TM_OUT_LONG_MESSAGE, MessageRingWParam(11 | OUT_MESSAGE_PROGRAM_MADE, last),
                                  reinterpret_cast<LPARAM>(MessageRingSlot(&OutputRings[1], last))));
    EXPECT_EQ(1u, Out().size());
    EXPECT_EQ(1u, m_Output->m_EchoDropped.load());
    // The unsent messages are still whole in their slots.
    BYTE buffer[MESSAGE_RING_SLOT_SIZE];
    int length = 0;
    EXPECT_TRUE(MessageRingRead(&OutputRings[1], last - 63, buffer, &length));
    EXPECT_EQ(11, length);
    MessageRingReleaseAll(&OutputRings[1]);
}

// A sound module has no processing thread: its echo becomes a monitor row.
TEST_F(OutputThreadTest, TheModulesEchoGoesToTheMonitor)
{
    PrepareModule();
    ASSERT_TRUE(m_Module.PostToOutput(TM_OUT_PANE_ECHO_ON, 0, 0));
    ASSERT_TRUE(m_Module.PostToOutput(TM_OUT_SHORT_MESSAGE, 3 | OUT_MESSAGE_PROGRAM_MADE, 0x643C90));
    SyncOutput(m_Module);
    auto rows = m_App.MonitorRows();
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(0, rows[0].id);
    EXPECT_EQ(1, rows[0].direction);
    EXPECT_EQ((Bytes{0x90, 0x3C, 0x64}), rows[0].bytes);
}

TEST_F(OutputThreadTest, ConnectReportsAndFailures)
{
    auto status = m_App.UiPosts(TM_UI_PORT_STATUS);
    ASSERT_FALSE(status.empty());
    EXPECT_EQ(PORT_STATUS_OUT_OPEN, status[0].lParam);
    auto texts = m_App.UiPosts(TM_UI_STATUS_TEXT);
    bool success = false;
    for (const auto& t : texts)
        if (t.text == ";Successfully;connected;to Port;\"\"\n" && (t.wParam & 0xFFFF) == 1025 && (t.wParam >> 16 & 0x3FFF) == 3)
            success = true;
    EXPECT_TRUE(success);
    // A device that is not there: code 2; one that cannot be opened: code 4.
    m_QL.ClosePorts(false, true, false, &m_App);
    m_QL.m_OutDeviceAvailable.store(0);
    m_QL.GetEvent(EVENT_PORT_OPENED)->ResetEvent();
    ASSERT_TRUE(m_QL.PostToOutput(TM_OUT_CONNECT, 1, 1));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(m_QL.GetEvent(EVENT_PORT_OPENED), 5000));
    EXPECT_EQ(2, m_Output->m_ErrorCode.load());
    m_QL.m_OutDeviceAvailable.store(1);
    VirtualMidi::FailNext(MidiOp::OutOpen, MMSYSERR_ALLOCATED);
    m_QL.GetEvent(EVENT_PORT_OPENED)->ResetEvent();
    ASSERT_TRUE(m_QL.PostToOutput(TM_OUT_CONNECT, 1, 1));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(m_QL.GetEvent(EVENT_PORT_OPENED), 5000));
    EXPECT_EQ(4, m_Output->m_ErrorCode.load());
    EXPECT_FALSE(m_Output->HasOpenPort());
    EXPECT_EQ(PORT_STATUS_OUT_FAILED, m_App.UiPosts(TM_UI_PORT_STATUS).back().lParam);
}

} // namespace
