// The life of the MIDI threads: binding, connecting, ending beside their successors, and the bounded
// wait for a performance selection.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/instruments/PartLut.h"

#include "platform/midi/VirtualMidi.h"
#include "tests/app/arranger/threads/ThreadTestSupport.h"

namespace {

class ThreadLifeTest : public MidiThreadsTest {
protected:
    void SetUp() override
    {
        MidiThreadsTest::SetUp();
        PrepareArranger();
        SetMode(OPERATION_MODE_STYLES_THRU);
    }
};

// A program change on the arranger's second style-control channel selects a performance: the
// active arranger's processing thread gets it, and the input thread waits for its answer.
TEST_F(ThreadLifeTest, PerformanceSelectionsAndListChoices)
{
    ProcessRecorder* recorder = AddProcessThread(1);
    m_App.m_ArrangerChannels[1] = 4;
    m_App.m_ArrangerChannels[3] = 6;
    Play(m_QL, "QL-4m", {0xB4, 0x00, 0x05, 0xC4, 0x11});
    auto selections = m_ProcLog->Posts(TM_PROC_PERFORMANCE_SELECT);
    ASSERT_EQ(1u, selections.size());
    EXPECT_EQ(1u, selections[0].wParam);
    EXPECT_EQ(0x11 | 0x05 << 8 | 0xFF << 16, selections[0].lParam);
    // The same program again: no second selection (flag 5 is clear in mode 1).
    Play(m_QL, "QL-4m", {0xC4, 0x11});
    EXPECT_EQ(1u, m_ProcLog->Posts(TM_PROC_PERFORMANCE_SELECT).size());
    // Bank MSB 122 on the second performance channel chooses a list.
    Play(m_QL, "QL-4m", {0xB6, 0x00, 0x7A, 0xC6, 0x03});
    SyncRecorders();
    auto lists = m_ProcLog->Posts(TM_PROC_PERFORMANCE_LIST_ID);
    ASSERT_EQ(1u, lists.size());
    EXPECT_EQ(0x03 | 0x7A << 8 | 0xFF << 16, lists[0].lParam);
    EXPECT_EQ(0u, m_World.Log().CountContaining("was not evaluated"));
    // No answer: the wait ends after its bound, with a log line.
    recorder->answerSelections.store(false);
    DWORD saved = CInputMIDI::SetPerformanceWaitBound(20);
    Play(m_QL, "QL-4m", {0xC4, 0x12});
    EXPECT_EQ(1u, m_World.Log().CountContaining("was not evaluated within 20 ms"));
    EXPECT_FALSE(m_QL.GetInputThread()->IsWaitingForPerformance());
    CInputMIDI::SetPerformanceWaitBound(saved);
}

// Without a processing thread, or when the post fails, nothing is waited for.
TEST_F(ThreadLifeTest, NoWaitWithoutAProcessingThread)
{
    m_App.m_ArrangerChannels[1] = 4;
    Play(m_QL, "QL-4m", {0xC4, 0x11});
    CWorkerThread* gone = AddProcessThread(1);
    m_Recorders.pop_back();
    CWorkerThread::Stop(gone);
    Play(m_QL, "QL-4m", {0xC4, 0x12});
    EXPECT_EQ(0u, m_World.Log().CountContaining("was not evaluated"));
    EXPECT_EQ(0u, m_World.Log().CountContaining("without time limit"));
}

// Threads stopped and started again at once (the arranger selection): the old ones end later and
// leave the instrument's pointers to the new ones.
TEST_F(ThreadLifeTest, AnEndingThreadLeavesItsSuccessorInPlace)
{
    ProcessRecorder* recorder = AddProcessThread(1);
    recorder->answerSelections.store(false);
    m_App.m_ArrangerChannels[1] = 4;
    ManualClock& clock = m_World.UseManualClock();
    // The old input thread waits for a performance answer, the old output thread after a GS reset.
    ASSERT_TRUE(VirtualMidi::Inject("QL-4m", {0xC4, 0x11}));
    const BYTE gsReset[11] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    MIDI_MESSAGE reset;
    MidiMessageSet(&reset, gsReset, 11);
    m_QL.SendMessage(&reset, 5, -1, -1, 0);
    ASSERT_TRUE(clock.WaitForWaiters(2));
    CInputMIDI* oldInput = m_QL.GetInputThread();
    COutputMIDI* oldOutput = m_QL.GetOutputThread();
    std::shared_ptr<CEvent> inputEnded = oldInput->m_hThread;
    std::shared_ptr<CEvent> outputEnded = oldOutput->m_hThread;
    m_QL.StopMidiThreads(false, &m_App);
    m_QL.StartMidiThreads(&m_App);
    CInputMIDI* newInput = m_QL.GetInputThread();
    COutputMIDI* newOutput = m_QL.GetOutputThread();
    ASSERT_NE(nullptr, newInput);
    ASSERT_NE(nullptr, newOutput);
    clock.Advance(1000);
    ASSERT_EQ(WAIT_OBJECT_0, inputEnded->WaitRaw(ClockNow() + std::chrono::hours(1)));
    ASSERT_EQ(WAIT_OBJECT_0, outputEnded->WaitRaw(ClockNow() + std::chrono::hours(1)));
    EXPECT_EQ(newInput, m_QL.GetInputThread());
    EXPECT_EQ(newOutput, m_QL.GetOutputThread());
    EXPECT_EQ(1u, m_World.Log().CountContaining("was not evaluated within 1000 ms"));
}

TEST_F(ThreadLifeTest, InitialisationFailures)
{
    // The output thread for an id without a settings record: both boxes.
    ASSERT_TRUE(m_QL.PostToOutput(TM_OUT_INIT, 0, INSTRUMENT_GM));
    SyncOutput(m_QL);
    auto boxes = m_App.Boxes();
    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ("Cannot start output thread for instrument -1", boxes[0].text);
    EXPECT_EQ("Cannot open port of MIDI device", boxes[1].text);
    EXPECT_FALSE(m_QL.GetOutputThread()->IsInitialised());
}

TEST_F(ThreadLifeTest, ConnectResultsOfTheInput)
{
    CInputMIDI* input = m_QL.GetInputThread();
    EXPECT_EQ(3, input->GetReady());
    // Already open: 7, the port stays.
    m_QL.GetEvent(EVENT_PORT_OPENED)->ResetEvent();
    ASSERT_TRUE(m_QL.PostToInput(TM_IN_CONNECT, 1, 1));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(m_QL.GetEvent(EVENT_PORT_OPENED), 5000));
    EXPECT_EQ(7, input->m_ErrorCode.load());
    EXPECT_TRUE(input->HasOpenPort());
    // A device that is not connected: 1, with its status line.
    m_QL.ClosePorts(true, false, false, &m_App);
    EXPECT_FALSE(input->HasOpenPort());
    EXPECT_EQ(0, m_QL.m_InPortOpen.load());
    m_QL.m_InDeviceAvailable.store(0);
    m_QL.GetEvent(EVENT_PORT_OPENED)->ResetEvent();
    ASSERT_TRUE(m_QL.PostToInput(TM_IN_CONNECT, 1, 1));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(m_QL.GetEvent(EVENT_PORT_OPENED), 5000));
    EXPECT_EQ(1, input->m_ErrorCode.load());
    EXPECT_EQ(PORT_STATUS_IN_FAILED, m_App.UiPosts(TM_UI_PORT_STATUS).back().lParam);
    bool told = false;
    for (const auto& text : m_App.UiPosts(TM_UI_STATUS_TEXT))
        told |= text.text == "\tCurrently the MIDI device \"QL-4m\" is not connected to the PC.\nPlease connect the "
                             "device or select a different device!";
    EXPECT_TRUE(told);
    // A device that cannot be opened: 3.
    m_QL.m_InDeviceAvailable.store(1);
    VirtualMidi::FailNext(MidiOp::InOpen, MMSYSERR_ALLOCATED);
    m_QL.GetEvent(EVENT_PORT_OPENED)->ResetEvent();
    ASSERT_TRUE(m_QL.PostToInput(TM_IN_CONNECT, 1, 1));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(m_QL.GetEvent(EVENT_PORT_OPENED), 5000));
    EXPECT_EQ(3, input->m_ErrorCode.load());
    // The status texts travel as owned copies, classed and with the instrument's id.
    auto texts = m_App.UiPosts(TM_UI_STATUS_TEXT);
    ASSERT_FALSE(texts.empty());
    EXPECT_TRUE(texts.back().hasText);
    EXPECT_EQ(PackStatusParam(1, 2, 0), texts.back().wParam);
}

} // namespace

// An arranger whose threads stop (disabled in the settings) ends its long sends first: a send reads
// the input thread's part tables, which go with the thread.
TEST_F(ThreadLifeTest, StoppingTheThreadsEndsTheArrangersSendsFirst)
{
    std::atomic<bool> running{false};
    std::atomic<bool> released{false};
    std::atomic<int> subParts{-1};
    ASSERT_TRUE(m_QL.RunJob(
        [this, &running, &released, &subParts] {
            PART_LUT* lut = nullptr;
            if (m_QL.GetPartLut(&lut, 0) != 0 || !lut)
                return;
            running.store(true);
            while (!m_QL.IsJobStopping() && !released.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            CPartLutLock lock(lut);
            subParts.store(lut->SubPartCount);
        },
        "reads the part tables"));
    for (int i = 0; i < 5000 && !running.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(running.load());
    m_QL.StopThreads(true, &m_App);
    released.store(true);
    ASSERT_TRUE(m_QL.WaitForJobs(5000));
    EXPECT_GE(subParts.load(), 0);
    EXPECT_EQ(nullptr, m_QL.GetInputThread());
}

namespace {

// An input thread whose end takes a while after it told it.
class SlowlyLeavingInput : public CInputMIDI {
protected:
    int ExitInstance() override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return CInputMIDI::ExitInstance();
    }
};

} // namespace

// Stopping with wait returns when nothing of the threads runs any more, not when they told their
// end: what the caller frees next (the program's exit frees the instruments) may be what a
// thread's last steps use.
TEST_F(ThreadLifeTest, StoppingWithWaitReturnsWhenNothingOfTheThreadsRuns)
{
    m_QL.StopMidiThreads(true, &m_App);
    m_App.m_MakeInput = [] { return AfxBeginThread<SlowlyLeavingInput>(THREAD_PRIORITY_NORMAL); };
    m_QL.StartMidiThreads(&m_App);
    CInputMIDI* input = m_QL.GetInputThread();
    ASSERT_NE(nullptr, input);
    std::shared_ptr<CEvent> gone = input->m_hThread;
    m_QL.StopMidiThreads(true, &m_App);
    EXPECT_TRUE(gone->IsSet());
    EXPECT_EQ(0u, m_World.Log().CountContaining("did not end"));
}
