// The processing thread through the real MIDI threads and the virtual back-end, against the
// simulated QL arranger: monitor rows, recording and evaluation of what the arranger sends, the
// blocked task states, the hand-shakes, the end of the thread, and a burst of replies while the
// thread is held up.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "app/arranger/CProcessZorvanQL.h"
#include "app/midi/MessageRing.h"
#include "app/shared/CWorkspaceSettings.h"
#include "platform/thread/ThreadMessages.h"
#include "platform/thread/ThreadPayload.h"
#include "tests/app/arranger/ArrangerTestSupport.h"
#include "tests/peers/MakerSysEx.h"

namespace {

using namespace std::chrono_literals;

bool WaitUntil(const std::function<bool()>& done, int milliseconds = 10000)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class ProcessThread : public ArrangerWireTest {
protected:
    // The received SysEx listed once on the monitor and recorded once, whole, as received.
    void ExpectListedAndRecordedOnce(const Bytes& wire)
    {
        std::vector<FakeInstrumentApplication::MonitorRow> rows = Rows(0);
        ASSERT_EQ(1u, rows.size());
        EXPECT_EQ(wire, rows[0].bytes);
        auto traffic = m_App.Take(m_App.m_Traffic);
        ASSERT_EQ(1u, traffic.size());
        EXPECT_EQ(wire, traffic[0].bytes);
        EXPECT_EQ(0, traffic[0].direction);
    }
    void TearDown() override
    {
        Release();
        m_QL.StopProcessThread();
        ArrangerWireTest::TearDown();
    }
    void Start()
    {
        Prepare(INSTRUMENT_QL_4M);
        m_QL.StartProcessThread(&m_App);
        ASSERT_NE(nullptr, Thread());
    }
    CProcessZorvanQL* Thread() { return m_QL.GetProcessingThread(); }
    // Waits until the input thread and then the processing thread handled what came before.
    void Sync()
    {
        CInputMIDI* input = m_QL.GetInputThread();
        ASSERT_NE(nullptr, input);
        m_App.m_InputAck.ResetEvent();
        ASSERT_TRUE(m_QL.PostToInput(TM_IN_RESET_COUNTERS, 0, 0));
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(&m_App.m_InputAck, 10000));
        SyncProcess();
    }
    void SyncProcess()
    {
        CEvent done{true, false};
        ASSERT_TRUE(PostThreadCall(Thread()->m_nThreadID, [&done] { done.SetEvent(); }));
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(&done, 10000));
    }
    // Holds the processing thread until Release.
    void Hold()
    {
        m_Held.ResetEvent();
        m_Holding.ResetEvent();
        CEvent* held = &m_Held;
        CEvent* holding = &m_Holding;
        ASSERT_TRUE(PostThreadCall(Thread()->m_nThreadID, [held, holding] {
            holding->SetEvent();
            WaitForSingleObject(held, 60000);
        }));
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(&m_Holding, 10000));
    }
    void Release() { m_Held.SetEvent(); }
    std::vector<FakeInstrumentApplication::MonitorRow> Rows(int direction) const
    {
        std::vector<FakeInstrumentApplication::MonitorRow> rows;
        for (const auto& row : m_App.MonitorRows())
            if (row.direction == direction)
                rows.push_back(row);
        return rows;
    }

    CEvent m_Held{true, true};
    CEvent m_Holding{true, false};
};

TEST_F(ProcessThread, AReceivedSysExIsMonitoredRecordedAndEvaluated)
{
    Start();
    m_QL.m_MonitorState.monitorIn.store(1);
    m_QL.m_InRecording.store(1);
    // 20 bytes: the MFX 1 block with its type (9), sends 11, 22, 33 and three bytes more.
    const std::vector<BYTE> data{9, 11, 22, 33, 1, 2, 3};
    ASSERT_TRUE(m_Peer->PanelSendDataSet({0x18, 0x00, 0x02, 0x00}, data));
    ASSERT_TRUE(WaitUntil([&] { return Thread()->m_RepliesEvaluated.load() >= 1; }));
    Sync();
    Bytes wire = MakeMakerSysEx({0x10, 0x00, 0x00, 0x54}, kMakerDT1, {0x18, 0x00, 0x02, 0x00, 9, 11, 22, 33, 1, 2, 3});
    ASSERT_EQ(20u, wire.size());
    ASSERT_NO_FATAL_FAILURE(ExpectListedAndRecordedOnce(wire));
    // Evaluated from 0x41 on with 19 bytes: type and sends taken, nothing logged.
    const CEffectUnit unit = m_QL.GetEffectUnit(QL_UNIT_MFX_1);
    EXPECT_EQ(9, unit.m_Type);
    EXPECT_EQ(11, unit.GetParameter(0));
    EXPECT_EQ(33, unit.GetParameter(2));
    EXPECT_EQ(0u, Thread()->m_NotProcessed.load());
    EXPECT_EQ(0u, Thread()->m_RepliesLost.load());
}

// A data set of 413 bytes comes through the input ring in two pieces: monitored, recorded and
// evaluated once, whole, with every parameter it holds.
TEST_F(ProcessThread, ASysExInPiecesIsMonitoredRecordedAndEvaluatedOnceWhole)
{
    Start();
    m_QL.m_MonitorState.monitorIn.store(1);
    m_QL.m_InRecording.store(1);
    // The MFX 1 block: type 9, sends 11, 22, 33; from byte 17 on the parameters 3 to 31 as four
    // nibbles each (5, then 6 for the last), then zeros.
    std::vector<BYTE> data(400, 0);
    data[0] = 9;
    data[1] = 11;
    data[2] = 22;
    data[3] = 33;
    for (size_t at = 17; at < 17 + 29 * 4; at += 4) {
        data[at] = 0x08;
        data[at + 3] = at + 4 < 17 + 29 * 4 ? 0x05 : 0x06;
    }
    ASSERT_TRUE(m_Peer->PanelSendDataSet({0x18, 0x00, 0x02, 0x00}, data));
    ASSERT_TRUE(WaitUntil([&] { return Thread()->m_RepliesEvaluated.load() >= 1; }));
    Sync();
    std::vector<BYTE> body{0x18, 0x00, 0x02, 0x00};
    body.insert(body.end(), data.begin(), data.end());
    const Bytes wire = MakeMakerSysEx({0x10, 0x00, 0x00, 0x54}, kMakerDT1, body);
    ASSERT_EQ(413u, wire.size());
    ASSERT_NO_FATAL_FAILURE(ExpectListedAndRecordedOnce(wire));
    EXPECT_EQ(1u, Thread()->m_RepliesEvaluated.load());
    const CEffectUnit unit = m_QL.GetEffectUnit(QL_UNIT_MFX_1);
    EXPECT_EQ(9, unit.m_Type);
    EXPECT_EQ(11, unit.GetParameter(0));
    EXPECT_EQ(33, unit.GetParameter(2));
    EXPECT_EQ(5, unit.GetParameter(3));
    EXPECT_EQ(6, unit.GetParameter(31));
    EXPECT_EQ(0u, Thread()->m_NotProcessed.load());
    EXPECT_EQ(0u, Thread()->m_Undefined.load());
}

// The middle piece of a SysEx of three is written over in the input ring before the thread comes to
// it: the SysEx is neither listed nor evaluated, never put together without that piece, and the
// SysEx after it is listed whole.
TEST_F(ProcessThread, ASysExThatLostAPieceIsDroppedWholeNeverPutTogetherWithoutIt)
{
    Start();
    m_QL.m_MonitorState.monitorIn.store(1);
    MESSAGE_RING* ring = &InputRings[INSTRUMENT_QL_4M];
    Bytes dump(600);
    for (size_t i = 0; i < dump.size(); ++i)
        dump[i] = static_cast<BYTE>(i & 0x7F);
    dump.front() = 0xF0;
    dump[1] = 0x7D;
    dump.back() = 0xF7;
    const Bytes after{0xF0, 0x7D, 0x01, 0xF7};
    const auto piece = [&](size_t first, size_t end) { return Bytes(dump.begin() + first, dump.begin() + end); };
    const auto post = [&](const Bytes& message) {
        const DWORD number = MessageRingWrite(ring, message.data(), static_cast<int>(message.size()));
        ASSERT_NE(0u, number);
        ASSERT_TRUE(PostThreadMessage(Thread()->m_nThreadID, TM_PROC_MIDI_IN,
                                      ProcMessageWParam(INSTRUMENT_QL_4M, static_cast<int>(message.size()), 0, number),
                                      MessageRingSlotIndex(number)));
    };
    post(piece(0, 256));
    SyncProcess();  // the first piece taken: the SysEx waits for its rest
    Hold();
    post(piece(256, 512));
    const Bytes filler{0xF0, 0x7D, 0x02, 0xF7};
    for (int i = 0; i < MESSAGE_RING_SLOTS; ++i)
        MessageRingRelease(ring, MessageRingWrite(ring, filler.data(), static_cast<int>(filler.size())));
    post(piece(512, dump.size()));
    post(after);
    Release();
    SyncProcess();
    std::vector<Bytes> listed;
    for (const auto& row : Rows(0))
        listed.push_back(row.bytes);
    EXPECT_EQ(std::vector<Bytes>{after}, listed);
    EXPECT_EQ(1u, Thread()->m_RepliesLost.load());
}

TEST_F(ProcessThread, BlockedInputStopsTheEvaluationNotTheEchosRow)
{
    Start();
    m_QL.m_MonitorState.monitorIn.store(1);
    m_QL.m_MonitorState.monitorOut.store(1);
    m_QL.m_MonitorState.echoSysEx.store(1);
    m_QL.m_MonitorState.echoRequests.store(1);
    ASSERT_TRUE(m_QL.PostToOutput(TM_OUT_PANE_ECHO_ON, 0, 0));
    m_App.SetTaskState(7);  // a performance is loaded: output yes, input no
    m_Peer->ClearTrace();
    // The version request goes out (echoed), the arranger answers 1.07: not taken in.
    ASSERT_TRUE(m_QL.SendPredefinedMessage(REQUEST_VERSION_OPERATING_SYSTEM));
    ASSERT_TRUE(m_Peer->WaitForTrace(1, PeerDirection::Sent));
    Flush();
    // A message that reaches the thread in this state all the same is dropped and its slot freed.
    const Bytes late = MakeMakerSysEx({0x10, 0x42}, kMakerDT1, {0x00, 0x00, 0x6E, 0x08});
    DWORD number = MessageRingWrite(&InputRings[INSTRUMENT_QL_4M], late.data(), static_cast<int>(late.size()));
    ASSERT_TRUE(PostThreadMessage(Thread()->m_nThreadID, TM_PROC_MIDI_IN,
                                  ProcMessageWParam(INSTRUMENT_QL_4M, static_cast<int>(late.size()), 0, number),
                                  MessageRingSlotIndex(number)));
    Sync();
    EXPECT_EQ(0, Thread()->GetOsVersion());
    EXPECT_EQ(0u, Thread()->m_RepliesEvaluated.load());
    EXPECT_GE(Thread()->m_MessagesBlocked.load(), 1u);
    EXPECT_TRUE(MessageRingSlotFree(&InputRings[INSTRUMENT_QL_4M], number));
    EXPECT_TRUE(Rows(0).empty());
    std::vector<FakeInstrumentApplication::MonitorRow> echoes = Rows(1);
    ASSERT_EQ(1u, echoes.size());
    EXPECT_EQ(0x6E, echoes[0].bytes.at(7));  // the request
    EXPECT_EQ(0x05, echoes[0].bytes.at(8));

    // Ready again: the same reply is evaluated.
    m_App.SetTaskState(1);
    ASSERT_TRUE(m_QL.SendPredefinedMessage(REQUEST_VERSION_OPERATING_SYSTEM));
    ASSERT_TRUE(WaitUntil([&] { return Thread()->GetOsVersion() == 107; }));
}

TEST_F(ProcessThread, StopEndsTheThreadAndClearsThePointer)
{
    Start();
    const std::shared_ptr<CEvent> ended = Thread()->m_hThread;
    m_QL.StopProcessThread();
    EXPECT_EQ(nullptr, m_QL.GetProcessThread());
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ended.get(), 0));
    EXPECT_EQ(1, m_World.Log().CountContaining("MIDI PROCESS:\x8D QL-4m: \x90Terminate Thread"));
}

TEST_F(ProcessThread, TerminateWithThePointerClearedStillEnds)
{
    Start();
    CWinThread* thread = m_QL.TakeProcessThread();
    const std::shared_ptr<CEvent> ended = thread->m_hThread;
    ASSERT_TRUE(PostThreadMessage(thread->m_nThreadID, TM_PROC_TERMINATE, 0, INSTRUMENT_QL_4M));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ended.get(), 10000));
    EXPECT_EQ(1, m_World.Log().CountContaining("MIDI PROCESS: \x8D No Instrument: \x90 Terminate Thread"));
    EXPECT_EQ(nullptr, m_QL.GetProcessThread());
}

TEST_F(ProcessThread, APerformanceSelectionAlwaysAnswersTheInputThread)
{
    Start();
    CInputMIDI* input = m_QL.GetInputThread();
    // A key whose bank names no style: nothing is selected, the event is set all the same.
    input->GetPerformanceEvent()->ResetEvent();
    ASSERT_TRUE(PostThreadMessage(Thread()->m_nThreadID, TM_PROC_PERFORMANCE_SELECT, INSTRUMENT_QL_4M, 0x7F7F05));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(input->GetPerformanceEvent(), 10000));
    // A style's bank: selected, its program becomes the active variation.
    STYLE_TYPE* style = m_QL.GetStyle(4, STYLE_KIND_INTERNAL);
    ASSERT_NE(nullptr, style);
    input->GetPerformanceEvent()->ResetEvent();
    const LPARAM key = 2 | style->BankMSB << 8 | style->BankLSB << 16;
    ASSERT_TRUE(PostThreadMessage(Thread()->m_nThreadID, TM_PROC_PERFORMANCE_SELECT, INSTRUMENT_QL_4M, key));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(input->GetPerformanceEvent(), 10000));
    SyncProcess();
    auto data = m_QL.LockData();
    EXPECT_EQ(STYLE_KIND_INTERNAL, m_QL.m_Control.m_SelectedKind);
    EXPECT_EQ(style->ListIndex, m_QL.m_Control.m_SelectedIndex);
    EXPECT_EQ(2, m_QL.m_Control.m_ActiveVariation);
}

TEST_F(ProcessThread, AListChangeOnTheArrangerSetsTheListNumberOnce)
{
    Start();
    const LPARAM list = 3 | 122 << 8;
    ASSERT_TRUE(PostThreadMessage(Thread()->m_nThreadID, TM_PROC_PERFORMANCE_LIST_ID, INSTRUMENT_QL_4M, list));
    SyncProcess();
    EXPECT_EQ(list, m_QL.m_PerformanceLists.GetListNumber());
    EXPECT_TRUE(m_QL.GetRefreshFlag(QL_REFRESH_PERFORMANCES));
    // Another instrument's id, or the number already held: nothing changes.
    m_QL.SetRefreshFlag(QL_REFRESH_PERFORMANCES, false);
    ASSERT_TRUE(PostThreadMessage(Thread()->m_nThreadID, TM_PROC_PERFORMANCE_LIST_ID, INSTRUMENT_QL_6, 7));
    ASSERT_TRUE(PostThreadMessage(Thread()->m_nThreadID, TM_PROC_PERFORMANCE_LIST_ID, INSTRUMENT_QL_4M, list));
    SyncProcess();
    EXPECT_FALSE(m_QL.GetRefreshFlag(QL_REFRESH_PERFORMANCES));
    EXPECT_EQ(list, m_QL.m_PerformanceLists.GetListNumber());
}

TEST_F(ProcessThread, CountingOnAndOffSetsTheTransferEventTwice)
{
    Start();
    CEvent* event = m_QL.GetEvent(EVENT_PROCESS_ACK);
    event->ResetEvent();
    ASSERT_TRUE(PostThreadMessage(Thread()->m_nThreadID, TM_PROC_CONTROL, 5, 1));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(event, 10000));
    EXPECT_TRUE(Thread()->IsCounting());
    event->ResetEvent();
    ASSERT_TRUE(PostThreadMessage(Thread()->m_nThreadID, TM_PROC_CONTROL, 5, 0));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(event, 10000));
    EXPECT_FALSE(Thread()->IsCounting());
}

// A burst of names while the processing thread is held up: 300 replies for a ring of 64 slots.
class HeldUpBurst : public ProcessThread {
protected:
    static constexpr int kNames = 300;
    void TearDown() override
    {
        CInstrument::SetSlotWaitBound(m_PreviousBound);
        ProcessThread::TearDown();
    }
    // Sends the request while the thread is held, releases it after holdMs, waits until every reply
    // was evaluated or counted lost.
    void Burst(DWORD slotBound, int holdMs)
    {
        m_PreviousBound = CInstrument::SetSlotWaitBound(slotBound);
        Start();
        std::vector<std::string> names;
        for (int k = 0; k < kNames; ++k)
            names.push_back("Name " + std::to_string(k));
        m_Peer->SetPerformanceList("Big", names);
        m_Peer->SetNameGap(0, kNames);
        m_QL.m_PerformanceLists.SetModeValue(PERFORMANCE_MODE_NAMES);
        Thread()->m_CountPerformances.store(true);
        CInputMIDI* input = m_QL.GetInputThread();
        const DWORD takenBefore = input->m_LongReceived.load();

        Hold();
        ASSERT_TRUE(m_QL.SendPredefinedMessage(REQUEST_PERFORMANCES_IN_LIST));
        // The ring is full: the input thread has taken in more than it holds.
        ASSERT_TRUE(WaitUntil([&] { return input->m_LongReceived.load() - takenBefore > MESSAGE_RING_SLOTS; }, 30000));
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        Release();
        ASSERT_TRUE(WaitUntil([&] { return input->m_LongReceived.load() - takenBefore >= kNames; }, 30000));
        Sync();
        m_Evaluated = Thread()->m_RepliesEvaluated.load();
        m_Lost = Thread()->m_RepliesLost.load();
    }
    // Every row holds its own name or nothing: no reply was taken for another. The filled rows.
    int CheckRows()
    {
        const CPerformanceNameList& list = m_QL.m_PerformanceLists.Names();
        int filled = 0;
        for (int k = 0; k < kNames; ++k) {
            CString name = list.GetName(k);
            if (name.IsEmpty())
                continue;
            ++filled;
            EXPECT_EQ("Name " + std::to_string(k), std::string(name.GetString()));
        }
        EXPECT_EQ(kNames, list.GetCount());
        return filled;
    }

    DWORD m_PreviousBound = 0;
    DWORD m_Evaluated = 0;
    DWORD m_Lost = 0;
};

TEST_F(HeldUpBurst, RepliesWaitForTheProcessingThreadAndArriveWhole)
{
    // Held for less than the input thread waits for a slot: nothing is overwritten.
    Burst(20000, 200);
    EXPECT_EQ(static_cast<DWORD>(kNames), m_Evaluated);
    EXPECT_EQ(0u, m_Lost);
    EXPECT_EQ(kNames, CheckRows());
}

TEST_F(HeldUpBurst, ThreadHeldLongerThanTheBoundLosesRepliesCountedNeverMixedUp)
{
    // The wait runs out: the input thread keeps up with its port from then on, and the replies
    // overwritten meanwhile are counted.
    Burst(50, 400);
    EXPECT_EQ(static_cast<DWORD>(kNames), m_Evaluated + m_Lost);
    EXPECT_GT(m_Lost, 0u);
    EXPECT_EQ(static_cast<int>(m_Evaluated), CheckRows());
}

} // namespace
