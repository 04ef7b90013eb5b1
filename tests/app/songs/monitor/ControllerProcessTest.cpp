// The controllers' processing thread and the online monitor, with the real MIDI threads, the
// simulated instruments and the virtual back-end.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "app/instruments/CProcessController.h"
#include "app/songs/COnlineMonitorMIDI.h"
#include "app/songs/CPlayThread.h"
#include "platform/base/Clock.h"
#include "platform/midi/VirtualMidi.h"
#include "tests/app/arranger/threads/ThreadTestSupport.h"

namespace {

// Waits (real time, bounded) until pred holds.
template <class Pred>
bool WaitUntil(Pred pred, int milliseconds = 10000)
{
    for (int waited = 0; waited < milliseconds; waited += 2) {
        if (pred())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return pred();
}

std::vector<Bytes> TrackBytes(CRecordTrack& track)
{
    std::lock_guard<std::mutex> lock(CaptureTrackLock());
    std::vector<Bytes> out;
    POSITION pos = track.m_EventList.GetHeadPosition();
    while (pos) {
        const CEventMIDI& event = track.m_EventList.GetNext(pos);
        Bytes bytes{event.m_Status};
        if (event.m_SizeDataExtended > 0) {
            for (int i = 0; i < event.m_SizeDataExtended; ++i)
                bytes.push_back(event.m_DataExtended[i]);
        } else {
            int n = MidiMessageLength(event.m_Status);
            if (n >= 2)
                bytes.push_back(event.m_Data1);
            if (n >= 3)
                bytes.push_back(event.m_Data2);
        }
        out.push_back(bytes);
    }
    return out;
}

TEST(ProcessControllerBuffer, AMessageThatWouldPassTheEndStartsAtZero)
{
    struct Case {
        int index;
        int length;
        int place;
    };
    const Case cases[] = {
        {0, 3, 0}, {2037, 3, 2037}, {2038, 3, 0}, {2039, 3, 0}, {2039, 2, 0},
        {2039, 1, 2039}, {2038, 2, 2038}, {2040, 1, 0}, {-1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.index << " + " << c.length);
        EXPECT_EQ(c.place, CProcessController::PlaceInBuffer(c.index, c.length));
    }
}

class ControllerProcessTest : public MidiThreadsTest {
protected:
    void SetUp() override
    {
        MidiThreadsTest::SetUp();
        m_App.m_OnlineMonitor = &m_Monitor;
        m_App.m_LogFolder = m_World.Folder().Path() + "/";
    }
    void TearDown() override
    {
        if (m_Monitor.GetInKind() != CAPTURE_NONE)
            m_Monitor.StopCapture(m_Monitor.GetInId(), 0, &m_App);
        if (CWinThread* thread = m_Controller.TakeProcessThread()) {
            std::shared_ptr<CEvent> ended = thread->m_hThread;
            PostThreadMessage(thread->m_nThreadID, TM_PROC_TERMINATE, 0, -101);
            WaitForSingleObject(ended.get(), 5000);
        }
        MidiThreadsTest::TearDown();
        m_App.m_OnlineMonitor = nullptr;
        {
            std::lock_guard<std::mutex> lock(CaptureTrackLock());
            m_Controller.m_InRecordTrack.Clear();
            m_Module.m_InRecordTrack.Clear();
        }
    }
    CProcessController* StartProcessing()
    {
        m_Controller.StartProcessThread(&m_App);
        auto* thread = static_cast<CProcessController*>(m_Controller.GetProcessThread());
        EXPECT_NE(nullptr, thread);
        if (thread) {
            EXPECT_TRUE(WaitUntil([&] { return thread->GetController() == &m_Controller; }));
        }
        return thread;
    }
    // The General MIDI instrument with its rings, as start-up makes it.
    void PrepareGM()
    {
        m_GM.m_TypeId = INSTRUMENT_GM;
        m_GM.m_MakerName = "General MIDI";
        m_GM.m_ModelName = "GM";
        m_GM.AssignRings();
        m_App.m_Instruments[INSTRUMENT_GM] = &m_GM;
    }
    void PostShort(CProcessController* thread, const Bytes& bytes)
    {
        DWORD packed = 0;
        for (size_t i = 0; i < bytes.size(); ++i)
            packed |= static_cast<DWORD>(bytes[i]) << (8 * i);
        ASSERT_TRUE(PostThreadMessage(thread->m_nThreadID, TM_PROC_MIDI_IN,
                                      ProcMessageWParam(-101, static_cast<int>(bytes.size()), PROC_MESSAGE_SHORT),
                                      static_cast<LPARAM>(packed)));
    }

    COnlineMonitorMIDI m_Monitor;
    CInstrument m_GM;
};

TEST_F(ControllerProcessTest, StartsOnlyWhileEnabledAndEndsWithTheController)
{
    PrepareController(0, 1);
    m_App.m_Settings.GetInstrumentSettings(-101)->m_Enabled = 0;
    m_Controller.StartProcessThread(&m_App);
    EXPECT_EQ(nullptr, m_Controller.GetProcessThread());

    m_App.m_Settings.GetInstrumentSettings(-101)->m_Enabled = 1;
    CProcessController* thread = StartProcessing();
    ASSERT_NE(nullptr, thread);
    EXPECT_EQ(0u, thread->GetThreadName().rfind("MIDI Processing", 0)) << thread->GetThreadName();
    EXPECT_TRUE(WaitUntil([&] { return thread->GetThreadPriority() == THREAD_PRIORITY_TIME_CRITICAL; }));
    // A number that is no thread priority (as the mode changes post) is logged and not taken.
    ASSERT_TRUE(PostThreadMessage(thread->m_nThreadID, TM_PROC_CONTROL, PROC_CONTROL_PRIORITY, 13));
    EXPECT_TRUE(WaitUntil([&] { return m_World.Log().CountContaining("priority 13 asked for, 15 kept") == 1; }));
    EXPECT_EQ(THREAD_PRIORITY_TIME_CRITICAL, thread->GetThreadPriority());
    // Started again while it runs: the same thread.
    m_Controller.StartProcessThread(&m_App);
    EXPECT_EQ(thread, m_Controller.GetProcessThread());

    // The controller's threads stop: the processing thread ends and logs it.
    std::shared_ptr<CEvent> ended = thread->m_hThread;
    m_Controller.StopThreads(true, &m_App);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ended.get(), 5000));
    EXPECT_EQ(nullptr, m_Controller.GetProcessThread());
    EXPECT_EQ(1, m_World.Log().CountContaining("Controller 1: \x90Terminate Thread"));
}

// A burst of short messages longer than the buffer: the one that would pass the end starts again
// at 0, and every message reaches the capture track whole.
TEST_F(ControllerProcessTest, ShortMessageBurstWrapsTheBuffer)
{
    PrepareController(0, 1);
    CProcessController* thread = StartProcessing();
    ASSERT_NE(nullptr, thread);
    m_Controller.m_InRecording.store(1);
    std::vector<Bytes> sent{{0xC0, 0x05}};
    for (int i = 0; i < 700; ++i)
        sent.push_back({0x90, static_cast<BYTE>(i % 128), static_cast<BYTE>(1 + i % 100)});
    for (const Bytes& bytes : sent)
        PostShort(thread, bytes);
    ASSERT_TRUE(WaitUntil([&] { return thread->m_Captured.load() == sent.size(); }));
    // 2 + 679 x 3 = 2039: the 680th note would pass the end.
    EXPECT_EQ(1u, thread->m_Wraps.load());
    EXPECT_EQ(3 + 20 * 3, thread->GetWriteIndex());
    EXPECT_EQ(sent, TrackBytes(m_Controller.m_InRecordTrack));
}

// Played on the controller's MIDI IN: the monitor rows and the capture through the input thread
// and the processing thread; the key operation still reaches both targets at the instruments.
TEST_F(ControllerProcessTest, PlayedMessagesReachMonitorCaptureAndTargets)
{
    PrepareModule();
    PrepareArranger();
    PrepareController(0, 1);
    SetMode(OPERATION_MODE_STYLES_THRU);
    ThruOn(m_Controller);
    CProcessController* thread = StartProcessing();
    ASSERT_NE(nullptr, thread);
    m_Controller.m_MonitorState.monitorIn.store(1);
    m_Controller.m_MonitorState.keyOperation[0x30] = 20;  // Start
    m_Controller.m_MonitorState.keyCount = 1;
    PostIn(m_Controller, TM_IN_MONITOR_ON, 0, 0);
    m_Controller.m_InRecording.store(1);
    SongPosition.store(480);

    const Bytes sysex{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    Play(m_Controller, "Keys", {0x90, 0x30, 0x64});
    Play(m_Controller, "Keys", {0xB0, 0x07, 0x40});
    Play(m_Controller, "Keys", sysex);
    ASSERT_TRUE(WaitUntil([&] { return thread->m_Captured.load() == 3; }));
    SyncOutput(m_Module);
    SyncOutput(m_QL);

    const std::vector<Bytes> expected{{0x90, 0x30, 0x64}, {0xB0, 0x07, 0x40}, sysex};
    EXPECT_EQ(expected, TrackBytes(m_Controller.m_InRecordTrack));
    {
        std::lock_guard<std::mutex> lock(CaptureTrackLock());
        // No capture of the online monitor runs: the song position is the time stamp.
        EXPECT_EQ(480, m_Controller.m_InRecordTrack.m_EventList.GetHead().m_Ticks);
    }
    std::vector<Bytes> rows;
    for (const auto& row : m_App.MonitorRows())
        if (row.id == -101 && row.direction == 0)
            rows.push_back(row.bytes);
    EXPECT_EQ(expected, rows);
    // The key's operation (Start) reached both targets first.
    ASSERT_FALSE(m_ModulePeer->Received().empty());
    ASSERT_FALSE(m_QLPeer->Received().empty());
    EXPECT_EQ((Bytes{0xFA}), m_ModulePeer->Received()[0]);
    EXPECT_EQ((Bytes{0xFA}), m_QLPeer->Received()[0]);
    SongPosition.store(0);
}

// While the task state blocks input, or before it is attached, the thread takes nothing.
TEST_F(ControllerProcessTest, BlockedInputIsDropped)
{
    PrepareController(0, 1);
    CProcessController* thread = StartProcessing();
    ASSERT_NE(nullptr, thread);
    m_Controller.m_InRecording.store(1);
    m_App.SetTaskState(9);
    PostShort(thread, {0x90, 0x40, 0x40});
    ASSERT_TRUE(WaitUntil([&] { return thread->m_Blocked.load() == 1; }));
    m_App.SetTaskState(1);
    PostShort(thread, {0x80, 0x40, 0x00});
    ASSERT_TRUE(WaitUntil([&] { return thread->m_Captured.load() == 1; }));
    EXPECT_EQ((std::vector<Bytes>{{0x80, 0x40, 0x00}}), TrackBytes(m_Controller.m_InRecordTrack));
}

// The time stamp of a captured message counts from the start of the capture, not from the start
// of the machine.
TEST_F(ControllerProcessTest, CaptureTimeCountsFromTheCapturesStart)
{
    ManualClock& clock = m_World.UseManualClock();
    clock.SetMilliseconds(50000000);
    PrepareController(0, 1);
    CProcessController* thread = StartProcessing();
    ASSERT_NE(nullptr, thread);
    ASSERT_EQ(0, m_Monitor.StartCapture(-101, CAPTURE_ONLINE, false, &m_App));
    EXPECT_EQ(-101, m_Monitor.GetInId());
    SyncInput(m_Controller);
    clock.Advance(250);
    EXPECT_EQ(250u, m_Monitor.CaptureTime());
    PostShort(thread, {0x90, 0x40, 0x40});
    ASSERT_TRUE(WaitUntil([&] { return thread->m_Captured.load() == 1; }));
    {
        std::lock_guard<std::mutex> lock(CaptureTrackLock());
        EXPECT_EQ(250, m_Controller.m_InRecordTrack.m_EventList.GetHead().m_Ticks);
    }
    m_Monitor.StopCapture(-101, 0, &m_App);
    EXPECT_EQ(CAPTURE_NONE, m_Monitor.GetInKind());
    EXPECT_EQ(0, m_Controller.m_InRecording.load());
}

// A device of an instrument is captured through that instrument's input thread; a second MIDI IN
// capture stops the first (its log closed for kind 1).
TEST_F(ControllerProcessTest, OnlineMonitorOnAnAssignedDevice)
{
    PrepareModule();
    PrepareArranger();
    PrepareGM();
    m_Monitor.ChooseDevice = [](bool output, CString* name) {
        *name = output ? "" : "Cantara";
        return !output;
    };
    ASSERT_EQ(0, m_Monitor.StartCapture(CAPTURE_CHOOSE, CAPTURE_IN_LOG, false, &m_App));
    EXPECT_EQ(0, m_Monitor.GetInId());
    EXPECT_EQ(CAPTURE_IN_LOG, m_Monitor.GetInKind());
    EXPECT_EQ(nullptr, m_Monitor.GetMonitorThread());
    EXPECT_EQ(1, m_Module.m_InRecording.load());

    ASSERT_EQ(0, m_Monitor.StartCapture(1, CAPTURE_ONLINE, false, &m_App));
    EXPECT_EQ(0, m_Module.m_InRecording.load());
    EXPECT_EQ(1, m_QL.m_InRecording.load());
    EXPECT_EQ(1, m_Monitor.GetInId());
    EXPECT_EQ(CAPTURE_ONLINE, m_Monitor.GetInKind());
    m_Monitor.StopCapture(1, 0, &m_App);
    EXPECT_EQ(-120, m_Monitor.GetInId());
    EXPECT_EQ(0, m_QL.m_InRecording.load());

    // MIDI OUT of the arranger, and refusals with their boxes.
    ASSERT_EQ(0, m_Monitor.StartCapture(1, CAPTURE_OUT_LOG, false, &m_App));
    EXPECT_EQ(1, m_Monitor.GetOutId());
    EXPECT_EQ(1, m_QL.m_OutRecording.load());
    m_Monitor.StopCapture(1, 1, &m_App);
    EXPECT_EQ(CAPTURE_NONE, m_Monitor.GetOutKind());
    EXPECT_EQ(0, m_QL.m_OutRecording.load());
    EXPECT_EQ(1, m_Monitor.StartCapture(-1, CAPTURE_OUT_LOG, false, &m_App));
    EXPECT_EQ(1, m_Monitor.StartCapture(-1, CAPTURE_ONLINE, false, &m_App));
    auto boxes = m_App.Boxes();
    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ("No output thread available to capture MIDI messages at selected MIDI device!", boxes[0].text);
    EXPECT_EQ("No input thread available to capture MIDI messages at selected MIDI device!", boxes[1].text);
    // Cancelled choice: nothing started.
    m_Monitor.ChooseDevice = [](bool, CString*) { return false; };
    EXPECT_EQ(1, m_Monitor.StartCapture(CAPTURE_CHOOSE, CAPTURE_ONLINE, true, &m_App));
    EXPECT_EQ(CAPTURE_NONE, m_Monitor.GetInKind());
}

// A device no instrument has open: the monitor's own input thread opens it, always without
// instrument (the General MIDI instrument never gets it as its input thread), and ends with the
// capture.
TEST_F(ControllerProcessTest, OnlineMonitorOnAnUnassignedDevice)
{
    PrepareGM();
    VirtualMidi::AddInput("Spare Keys");
    m_App.m_Devices.Enumerate(false);
    m_Monitor.ChooseDevice = [](bool, CString* name) {
        *name = "Spare Keys";
        return true;
    };
    int shown = 0;
    std::shared_ptr<CEvent> ended;
    m_Monitor.ShowEditor = [&] {
        ++shown;
        CInputMIDI* thread = m_Monitor.GetMonitorThread();
        ASSERT_NE(nullptr, thread);
        ended = thread->m_hThread;
        EXPECT_EQ(0u, thread->GetThreadName().rfind("Monitor MIDI IN", 0)) << thread->GetThreadName();
        ASSERT_TRUE(WaitUntil([&] { return VirtualMidi::IsInputOpen("Spare Keys"); }));
        EXPECT_EQ(INSTRUMENT_GM, m_Monitor.GetInId());
        EXPECT_EQ(CAPTURE_ONLINE, m_Monitor.GetInKind());
        EXPECT_EQ(nullptr, m_GM.GetInputThread());
        EXPECT_EQ(0, thread->GetPartLutCount());
        EXPECT_EQ(1, m_GM.m_InRecording.load());
    };
    m_Monitor.Run(&m_App);
    EXPECT_EQ(1, shown);
    EXPECT_EQ(nullptr, m_Monitor.GetMonitorThread());
    EXPECT_FALSE(VirtualMidi::IsInputOpen("Spare Keys"));
    EXPECT_EQ(CAPTURE_NONE, m_Monitor.GetInKind());
    EXPECT_EQ(0, m_GM.m_InRecording.load());
    EXPECT_EQ(nullptr, m_GM.GetInputThread());
    EXPECT_TRUE(m_App.Boxes().empty());
    ASSERT_NE(nullptr, ended);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ended.get(), 5000));
}

} // namespace

// The controller renamed in its settings dialog while its threads write its name into their log
// lines: each takes a whole copy under the name's lock.
TEST_F(ControllerProcessTest, ARenameWhileTheThreadsUseTheName)
{
    PrepareController(0, 1);
    CProcessController* thread = StartProcessing();
    ASSERT_NE(nullptr, thread);
    const size_t before = m_World.Log().CountContaining("priority request 16 kept");
    for (int i = 0; i < 100; ++i) {
        m_Controller.PostToInput(TM_IN_PRIORITY, 1, 16);
        m_Controller.SetModelName(i % 2 ? "Foot pedal with a long name" : "Keys");
    }
    EXPECT_TRUE(WaitUntil([&] { return m_World.Log().CountContaining("priority request 16 kept") >= before + 100; }));
    EXPECT_STREQ(m_Controller.GetModelName(), "Foot pedal with a long name");
}
