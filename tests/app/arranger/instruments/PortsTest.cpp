// Ports and MIDI threads of an instrument against stand-in threads: opening and closing with the
// hand-shakes and their time-outs, the connection check and its answers, THRU, the end of the
// threads and the port error texts.
#include <chrono>
#include <thread>

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CController.h"
#include "platform/midi/MidiBackend.h"
#include "platform/midi/VirtualMidi.h"
#include "tests/app/instruments/InstrumentTestSupport.h"

namespace {

// Gives each test a virtual MIDI backend with one input and one output, named exactly as in the
// arranger's settings record, so the connection check finds both unless a test changes a name.
class PortsTest : public InstrumentTest {
protected:
    void SetUp() override
    {
        // The base fixture goes up first and comes down last, so the devices and the wait bound
        // exist only inside its lifetime.
        InstrumentTest::SetUp();
        VirtualMidi::Clear();
        MidiSetBackend(VirtualMidi::CreateBackend());
        VirtualMidi::AddInput("Keys");
        VirtualMidi::AddOutput("Synth");
        INSTRUMENT_SETTINGS* record = m_App.m_Settings.GetInstrumentSettings(INSTRUMENT_QL_4M);
        record->m_MidiInDeviceName = "Keys";
        record->m_MidiOutDeviceName = "Synth";
        // An answer ends its wait at once: no answering stand-in, however late a loaded machine
        // runs it, meets the bound. A test of a silent stand-in moves its own clock over it.
        m_PreviousBound = CInstrument::SetPortWaitBound(kPortBound);
    }
    void TearDown() override
    {
        // The bound is static in CInstrument and would otherwise carry over into tests that run
        // later in the same process.
        CInstrument::SetPortWaitBound(m_PreviousBound);
        VirtualMidi::Clear();
        InstrumentTest::TearDown();
    }
    INSTRUMENT_SETTINGS* Record(int id = INSTRUMENT_QL_4M) { return m_App.m_Settings.GetInstrumentSettings(id); }
    bool InOpen(CInstrument& instrument)
    {
        // GetOpenPorts fills both flags at once; starting from false means a side it left alone
        // would count as closed.
        bool in = false, out = false;
        instrument.GetOpenPorts(&in, &out);
        return in;
    }
    bool OutOpen(CInstrument& instrument)
    {
        bool in = false, out = false;
        instrument.GetOpenPorts(&in, &out);
        return out;
    }

    // On its own thread: once the stand-in's log holds count requests of that id, the next wait
    // with a bound on the test's clock is stepped over.
    static std::thread ExpireAfter(ManualClock& clock, StandInLog& log, UINT request, size_t count)
    {
        // The clock may move only after the wait has begun, or the time-out would pass unnoticed
        // and the caller would hang. Hence the two conditions: the request is in the log, and one
        // bounded waiter sits on the clock. The count includes earlier requests of that id in the
        // same log. Clock and log are held by reference, so the caller has to join before they go
        // out of scope.
        return std::thread([&clock, &log, request, count] {
            if (log.WaitFor(count, request) && clock.WaitForBoundedWaiters(1))
                clock.Advance(kPortBound);
        });
    }

    // Both the wait bound and the step of the manual clock, so one step is just enough to end a
    // wait.
    static constexpr DWORD kPortBound = 10000;
    // The initial value is replaced in SetUp by the bound that was in force.
    DWORD m_PreviousBound = 5000;
};

} // namespace

TEST_F(PortsTest, OpenPortsReportsWhichSideFailed)
{
    struct Case {
        const char* name;
        bool outAnswers;
        int outError;
        bool inAnswers;
        int inError;
        int result;
        const char* box;  // the start of the one box shown, or none
    };
    // A silent side and one that reports an error give the same result; the box tells them apart.
    const Case cases[] = {
        {"both open", true, 0, true, 0, 0, nullptr},
        {"OUT busy", true, 4, true, 0, 3, "In the settings of VEXA, the MIDI output of the\nQL-4m is assigned to the MIDI "
                                           "device\n\"Synth\".\n\nCurrently it is not possible to transmit"},
        {"OUT silent", false, 0, true, 0, 3, "Cannot open the MIDI device\n\"Synth\"\nNot possible to  transmit MIDI "
                                             "messages\n to the Zorvan QL-4m!"},
        {"IN already open", true, 0, true, 7, 4, "Request to open the MIDI input port\n\"Keys\"\nassigned to the Zorvan "
                                                 "QL-4m.\nBut port is already open!"},
        {"IN silent", true, 0, false, 0, 4, "Cannot open the MIDI device\n\"Keys\"\nNot possible to receive MIDI "
                                            "messages\nfrom the Zorvan QL-4m!"},
        {"both fail: IN's result", true, 6, true, 5, 4, nullptr},
    };
    ManualClock clock;
    clock.Install();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The threads end with each round, so each round needs a fresh pair. The two factories
        // hold it by reference and are replaced in the next round before they are called again.
        StandInPair threads;
        m_App.m_MakeOutput = [&threads] { return threads.MakeOutput(); };
        m_App.m_MakeInput = [&threads] { return threads.MakeInput(); };
        threads.outBehaviour->answerConnect.store(c.outAnswers);
        threads.outBehaviour->connectError.store(c.outError);
        threads.inBehaviour->answerConnect.store(c.inAnswers);
        threads.inBehaviour->connectError.store(c.inError);
        CInstrumentQL ql;
        MakeArranger(ql);
        // The application keeps the boxes of earlier rounds, so the test compares with the count
        // from before the call.
        size_t boxes = m_App.Boxes().size();
        // OUT is opened before IN: once the silent side has its request, the one bounded wait is
        // the wait for its answer.
        std::thread expirer;
        // A side that answers ends its own wait, so a helper thread is needed only where one side
        // is silent.
        if (!c.outAnswers)
            expirer = ExpireAfter(clock, *threads.outLog, TM_OUT_CONNECT, 1);
        else if (!c.inAnswers)
            expirer = ExpireAfter(clock, *threads.inLog, TM_IN_CONNECT, 1);
        // The last argument is false, which leaves out the connection check; the hand-shake with
        // the threads is tested on its own.
        EXPECT_EQ(c.result, ql.OpenPorts(true, true, &m_App, &m_App.m_Settings, false));
        if (expirer.joinable())
            expirer.join();
        auto connects = threads.outLog->Posts(TM_OUT_CONNECT);
        // Both sides get exactly one request in every round: a failed OUT does not keep IN from
        // being opened.
        ASSERT_EQ(1u, connects.size());
        EXPECT_EQ(1u, connects[0].wParam);
        EXPECT_EQ(INSTRUMENT_QL_4M, connects[0].lParam);
        ASSERT_EQ(1u, threads.inLog->Posts(TM_IN_CONNECT).size());
        auto shown = m_App.Boxes();
        if (c.box) {
            ASSERT_EQ(boxes + 1, shown.size());
            // Position 0 means the box begins with the expected text; the rest of the message is
            // not compared here.
            EXPECT_EQ(0u, shown.back().text.find(c.box)) << shown.back().text;
        } else if (c.result == 0) {
            EXPECT_EQ(boxes, shown.size());
            EXPECT_TRUE(InOpen(ql));
            EXPECT_TRUE(OutOpen(ql));
            EXPECT_EQ(INSTRUMENT_QL_4M, ql.m_MonitorState.instrumentId);
            EXPECT_EQ(&OutputRings[1], ql.m_MonitorState.outputRing);
            int count = 0;
            EXPECT_TRUE(ql.GetPortStatus(0, &count, &m_App.m_Settings));
            EXPECT_EQ(17, count);
            EXPECT_TRUE(ql.ArePortsOpen(true, true));
        }
        ql.StopMidiThreads(true, &m_App);
    }
}

// Opening can end before any port is touched. Missing settings give 1. An instrument that runs
// without a connection or is disabled counts as success, 0, and nothing is posted to its threads,
// by SetMidiThru either.
TEST_F(PortsTest, OpenPortsWithoutThreadsSettingsOrConnection)
{
    CInstrumentQL ql;
    MakeArranger(ql);
    EXPECT_EQ(1, ql.OpenPorts(true, true, &m_App, nullptr, false));
    ql.m_ConnectionState.store(CONNECTION_WITHOUT);
    EXPECT_EQ(0, ql.OpenPorts(true, true, &m_App, &m_App.m_Settings, false));
    ql.m_ConnectionState.store(CONNECTION_DISABLED);
    EXPECT_EQ(0, ql.OpenPorts(true, true, &m_App, &m_App.m_Settings, false));
    EXPECT_EQ(0, ql.SetMidiThru(&m_App.m_Settings, false));
    EXPECT_TRUE(m_Threads.outLog->Posts(TM_OUT_CONNECT).empty());
    EXPECT_TRUE(m_Threads.inLog->Posts(TM_IN_THRU).empty());
    // Back to unchecked, because the disabled state would return 0 before the missing threads are
    // noticed.
    ql.m_ConnectionState.store(CONNECTION_UNCHECKED);
    ql.StopMidiThreads(true, &m_App);
    // The first flag asks for IN, the second for OUT. A missing output thread gives 1 and a
    // missing input thread 2, each with its own box.
    EXPECT_EQ(1, ql.OpenPorts(false, true, &m_App, &m_App.m_Settings, false));
    EXPECT_EQ(0u, m_App.Boxes().back().text.find("Output Thread for communication with\nZorvan QL-4m is not available."));
    EXPECT_EQ(2, ql.OpenPorts(true, false, &m_App, &m_App.m_Settings, false));
    EXPECT_EQ(0u, m_App.Boxes().back().text.find("Input Thread for communication with\nZorvan QL-4m is not available."));
}

TEST_F(PortsTest, ADisabledInstrumentGetsItsOpenPortsClosed)
{
    CInstrumentQL ql;
    MakeArranger(ql);
    ASSERT_EQ(0, ql.OpenPorts(true, true, &m_App, &m_App.m_Settings, false));
    // The switch is turned off in the settings while the ports are open. The next OpenPorts
    // notices this, closes both sides and still returns 0.
    Record()->m_Enabled = 0;
    EXPECT_EQ(0, ql.OpenPorts(true, true, &m_App, &m_App.m_Settings, false));
    EXPECT_FALSE(InOpen(ql));
    EXPECT_FALSE(OutOpen(ql));
    EXPECT_EQ(1u, m_Threads.outLog->Posts(TM_OUT_DISCONNECT).size());
    EXPECT_EQ(1u, m_Threads.inLog->Posts(TM_IN_DISCONNECT).size());
    EXPECT_EQ(1u, m_Threads.outLog->Posts(TM_OUT_CONNECT).size());  // nothing opened again
}

TEST_F(PortsTest, ClosePortsClosesTheOpenOnesAndSaysWhenOneDoesNotAnswer)
{
    CInstrumentQL ql;
    MakeArranger(ql);
    ASSERT_EQ(0, ql.OpenPorts(true, true, &m_App, &m_App.m_Settings, false));
    // The flags are IN, OUT and whether to skip the wait for the answer. Each call that closes
    // something first adds two progress lines, an empty one and the heading.
    ql.ClosePorts(true, false, false, &m_App);
    EXPECT_FALSE(InOpen(ql));
    EXPECT_TRUE(OutOpen(ql));
    auto progress = m_App.Progress();
    ASSERT_EQ(2u, progress.size());
    EXPECT_EQ("", progress[0]);
    EXPECT_EQ("Terminate MIDI Connections", progress[1]);

    m_Threads.outBehaviour->answerDisconnect.store(false);
    ManualClock clock;
    clock.Install();
    // The first ClosePorts touched IN alone, so this is the first disconnect request in the output
    // log. The next one is waited for with a count of 2.
    std::thread expirer = ExpireAfter(clock, *m_Threads.outLog, TM_OUT_DISCONNECT, 1);
    ql.ClosePorts(true, true, false, &m_App);  // only OUT is open: it does not answer
    expirer.join();
    progress = m_App.Progress();
    // Two lines from the first call, two from the second and the error line make five.
    ASSERT_EQ(5u, progress.size());
    EXPECT_EQ("Cannot close MIDI OUT port of QL-4m", progress[4]);
    EXPECT_EQ(1u, m_Log.CountContaining("Cannot close MIDI OUT port of QL-4m"));

    m_App.m_TaskState = 11;  // closing: no line
    // The unanswered port still counts as open, so another ClosePorts sends a new request.
    expirer = ExpireAfter(clock, *m_Threads.outLog, TM_OUT_DISCONNECT, 2);
    ql.ClosePorts(false, true, false, &m_App);
    expirer.join();
    ql.ClosePorts(false, true, true, &m_App);  // no wait: no line either
    // The last two calls add their two opening lines each and no error line: 5 + 2 + 2 = 9.
    EXPECT_EQ(9u, m_App.Progress().size());
    EXPECT_TRUE(m_Threads.outLog->WaitFor(3, TM_OUT_DISCONNECT));
    m_App.m_TaskState = 1;
}

TEST_F(PortsTest, TheConnectionCheckFindsTheAssignedDevices)
{
    CInstrumentQL ql;
    MakeArranger(ql);
    // With both devices present the check settles the state by itself: no dialog, no notice, and
    // both availability flags set.
    ql.CheckConnection(&m_App.m_Devices, &m_App.m_Settings, &m_App);
    EXPECT_EQ(CONNECTION_CONNECTED, ql.m_ConnectionState.load());
    EXPECT_EQ(1, ql.m_InDeviceAvailable.load());
    EXPECT_EQ(1, ql.m_OutDeviceAvailable.load());
    EXPECT_TRUE(m_App.Dialogs().empty());
    EXPECT_TRUE(m_App.Notices().empty());
    EXPECT_EQ(0, ql.OpenPorts(true, true, &m_App, &m_App.m_Settings, true));
}

// Without any assigned device the check shows a notice. Answer 1 means going on without a
// connection: OpenPorts returns 1, no port is requested, and the input thread is told when to look
// again.
TEST_F(PortsTest, GoingOnWithoutConnectionDefersTheNextCheckAnHour)
{
    CInstrumentQL ql;
    MakeArranger(ql);
    Record()->m_MidiInDeviceName = "";
    Record()->m_MidiOutDeviceName = "";  // never found: the notice asks how the instrument is connected
    ManualClock clock;
    clock.Install();
    // A fixed time makes the next check exact: 1000 + 3600000 ms, one hour later.
    clock.SetMilliseconds(1000);
    m_App.m_NoticeAnswer = 1;
    EXPECT_EQ(1, ql.OpenPorts(true, true, &m_App, &m_App.m_Settings, true));
    EXPECT_EQ(CONNECTION_WITHOUT, ql.m_ConnectionState.load());
    EXPECT_EQ(std::vector<int>{12}, m_App.Notices());
    EXPECT_EQ(1000u + 3600000u, Input(ql)->m_RecheckTime.load());
    EXPECT_EQ(0, ql.m_InDeviceAvailable.load());
    EXPECT_TRUE(m_Threads.outLog->Posts(TM_OUT_CONNECT).empty());
    // The clock is declared after the instrument and so is destroyed first; it is taken out of use
    // before that happens.
    SetClock(nullptr);
}

// Neither assigned device can be found, and the user picks two others. The chosen names go into
// the settings record, are saved once, and the check runs again with them, which is why the state
// ends as connected.
TEST_F(PortsTest, ChoosingDevicesStoresThemAndChecksAgain)
{
    CInstrumentQL ql;
    MakeArranger(ql);
    Record()->m_MidiInDeviceName = "Gone";
    Record()->m_MidiOutDeviceName = "";
    m_App.m_NoticeAnswer = 3;  // USB
    m_App.m_ChooseAnswer = true;
    m_App.m_ChosenIn = "Keys";
    m_App.m_ChosenOut = "Synth";
    ql.CheckConnection(&m_App.m_Devices, &m_App.m_Settings, &m_App);
    EXPECT_EQ(CONNECTION_CONNECTED, ql.m_ConnectionState.load());
    EXPECT_STREQ("Keys", Record()->m_MidiInDeviceName);
    EXPECT_STREQ("Synth", Record()->m_MidiOutDeviceName);
    EXPECT_EQ(1, m_App.m_Saves);
    ASSERT_EQ(1u, m_App.Boxes().size());
    EXPECT_EQ("In the next dialog you will find two drop down lists to select the USB devices for the communication "
              "between the instrument and the PC\n\nPlease select in the next dialog with the drop down lists the USB "
              "devices for IN and OUT to be used to connect the instrument to the PC.\n\n(Depending on the driver you "
              "installed on your PC for your instrument, the USB devices could be labeled either \"Zorvan Aranger\" "
              "or \"QL-4m\").",
              m_App.Boxes()[0].text);
}

// One missing device is enough to bring up the connection dialog. Disabling from there is stored
// in the settings and closes both ports, also the OUT port whose device was found.
TEST_F(PortsTest, DisablingTheInstrumentClosesItsPorts)
{
    CInstrumentQL ql;
    MakeArranger(ql);
    ASSERT_EQ(0, ql.OpenPorts(true, true, &m_App, &m_App.m_Settings, false));
    Record()->m_MidiInDeviceName = "Gone";  // the OUT device is there: the dialog tells why
    // The answers are used up in order. Trying again finds the same missing name and brings up a
    // second dialog, which takes the 3.
    m_App.m_DialogAnswers = {0, 3};         // try again, then disable
    ql.CheckConnection(&m_App.m_Devices, &m_App.m_Settings, &m_App);
    auto dialogs = m_App.Dialogs();
    ASSERT_EQ(2u, dialogs.size());
    EXPECT_FALSE(dialogs[0].inFound);
    EXPECT_TRUE(dialogs[0].outFound);
    EXPECT_EQ("MIDI connection of the Zorvan QL-4mwith problems!\n - MIDI IN:   \"Gone\" not connected", dialogs[0].text);
    EXPECT_EQ("Zorvan QL-4m: Problem with MIDI Connection", dialogs[0].title);
    EXPECT_EQ(CONNECTION_DISABLED, ql.m_ConnectionState.load());
    EXPECT_EQ(0, Record()->m_Enabled);
    EXPECT_EQ(0, ql.m_InDeviceAvailable.load());
    EXPECT_FALSE(InOpen(ql));
    EXPECT_FALSE(OutOpen(ql));
    EXPECT_EQ(1u, m_Threads.inLog->Posts(TM_IN_DISCONNECT).size());
    EXPECT_EQ(1u, m_Threads.outLog->Posts(TM_OUT_DISCONNECT).size());
}

// A controller only sends to the PC, so it gets no output thread. OpenPorts is still asked for
// both sides and has to succeed on IN alone, leaving the OUT device marked as not available.
TEST_F(PortsTest, AControllerNeedsOnlyItsInput)
{
    CController controller;
    ASSERT_EQ(0, controller.Init(INSTRUMENT_CONTROLLER_1, true));
    // Registered with the application before its threads start and its ports are opened.
    m_App.m_Controllers[INSTRUMENT_CONTROLLER_1] = &controller;
    Record(INSTRUMENT_CONTROLLER_1)->m_MidiInDeviceName = "Keys";
    StartThreads(controller);
    EXPECT_EQ(nullptr, controller.GetOutputThread());
    EXPECT_NE(nullptr, controller.GetInputThread());
    EXPECT_EQ(0, controller.OpenPorts(true, true, &m_App, &m_App.m_Settings, true));
    EXPECT_EQ(CONNECTION_CONNECTED, controller.m_ConnectionState.load());
    EXPECT_EQ(0, controller.m_OutDeviceAvailable.load());
    EXPECT_TRUE(m_Threads.outLog->Posts().empty());
    EXPECT_EQ(1u, m_Threads.inLog->Posts(TM_IN_CONNECT).size());
    EXPECT_EQ(1, controller.m_MonitorState.controller);
    // Without target instruments its THRU goes off.
    EXPECT_EQ(0, controller.SetMidiThru(&m_App.m_Settings, false));
    auto thru = m_Threads.inLog->Posts(TM_IN_THRU);
    ASSERT_EQ(1u, thru.size());
    EXPECT_EQ(IN_THRU_OFF, thru[0].lParam);
    controller.StopThreads(true, &m_App);
}

TEST_F(PortsTest, StoppingWithWaitWaitsForBothThreadsToEnd)
{
    CInstrumentQL ql;
    MakeArranger(ql);
    // Both events are fetched beforehand and still read after the stop, so the instrument has to
    // keep them beyond the life of its threads.
    CEvent* inputEnded = ql.GetEvent(EVENT_INPUT_ENDED);
    CEvent* outputEnded = ql.GetEvent(EVENT_OUTPUT_ENDED);
    m_Threads.inBehaviour->stall.store(true);  // the input thread is slow to end
    // Holds the input thread back until the output thread has ended and another 100 ms have
    // passed. A stop that waited for just one of the two would return in that gap, with the input
    // event not yet set.
    std::thread release([&] {
        WaitForSingleObject(outputEnded, 10000);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        m_Threads.inBehaviour->Release();
    });
    // The part has a table only as long as the threads run. This pointer is compared with null and
    // must not be followed after the stop.
    PART_LUT* lut = ql.m_Parts[0]->GetPartLut();
    EXPECT_NE(nullptr, lut);
    ql.StopMidiThreads(true, &m_App);
    EXPECT_TRUE(inputEnded->IsSet());
    EXPECT_TRUE(outputEnded->IsSet());
    release.join();
    EXPECT_EQ(nullptr, ql.GetInputThread());
    EXPECT_EQ(nullptr, ql.GetOutputThread());
    EXPECT_EQ(nullptr, ql.m_Parts[0]->GetPartLut());
    auto ends = m_Threads.inLog->Posts(TM_IN_TERMINATE);
    ASSERT_EQ(1u, ends.size());
    EXPECT_EQ(INSTRUMENT_QL_4M, ends[0].lParam);
    // A restart gets new threads.
    StandInPair second;
    // The first pair has ended, so the factories are switched to a new one. It is local to the
    // test, which is why the threads are stopped with a wait before the end.
    m_App.m_MakeOutput = [&second] { return second.MakeOutput(); };
    m_App.m_MakeInput = [&second] { return second.MakeInput(); };
    ql.StartThreads(&m_App);
    EXPECT_NE(nullptr, ql.GetInputThread());
    ql.StopThreads(true, &m_App);
    EXPECT_EQ(1u, second.outLog->Posts(TM_OUT_TERMINATE).size());
}

// The second argument true switches THRU off, false switches it on. Missing settings give 23, and
// an instrument without an input thread gives 2 here.
TEST_F(PortsTest, ThruIsSwitchedThroughTheInputThread)
{
    CInstrumentQL ql;
    MakeArranger(ql);
    EXPECT_EQ(23, ql.SetMidiThru(nullptr, false));
    CInstrument gm2;
    gm2.m_TypeId = INSTRUMENT_GM2;
    EXPECT_EQ(2, gm2.SetMidiThru(&m_App.m_Settings, false));
    m_Threads.inBehaviour->thruPorts.store(2);
    EXPECT_EQ(0, ql.SetMidiThru(&m_App.m_Settings, false));
    EXPECT_EQ(2, Input(ql)->GetThruPortCount());
    EXPECT_EQ(0, ql.SetMidiThru(&m_App.m_Settings, true));
    EXPECT_EQ(0, Input(ql)->GetThruPortCount());
    auto thru = m_Threads.inLog->Posts(TM_IN_THRU);
    ASSERT_EQ(2u, thru.size());
    EXPECT_EQ(IN_THRU_ON, thru[0].lParam);
    EXPECT_EQ(IN_THRU_OFF, thru[1].lParam);
    ql.StopMidiThreads(true, &m_App);
    // With no input thread there is nothing left to switch off, so that is a success. Switching on
    // needs the thread and gives 1 with a box.
    EXPECT_EQ(0, ql.SetMidiThru(&m_App.m_Settings, true));
    EXPECT_EQ(1, ql.SetMidiThru(&m_App.m_Settings, false));
    EXPECT_EQ("Input thread of Zorvan QL-4m\nrequired for MIDI THRU is not available.\nPlease check your instruments "
              "and\nconnections and try it again!",
              m_Boxes.LastText());
}

TEST_F(PortsTest, ThreadsStartOnlyForAnEnabledInstrument)
{
    CInstrumentQL ql;
    MakeArranger(ql);
    ql.StopMidiThreads(true, &m_App);
    // The settings decide whether threads are started at all; a disabled instrument silently gets
    // none.
    Record()->m_Enabled = 0;
    ql.StartMidiThreads(&m_App);
    EXPECT_EQ(nullptr, ql.GetInputThread());
    Record()->m_Enabled = 1;
    // A factory that yields nothing stands for an output thread that cannot be made. The user is
    // told, and the input thread is started all the same.
    m_App.m_MakeOutput = [] { return nullptr; };
    ql.StartMidiThreads(&m_App);
    EXPECT_EQ("Cannot start a new thread for the MIDI OUT of Zorvan QL-4m", m_App.Boxes().back().text);
    EXPECT_NE(nullptr, ql.GetInputThread());
    // These three calls need just the input thread, so they work although the output thread is
    // missing. The two clearing calls arrive as table commands in the order of the calls, the
    // first as a message of its own.
    ql.StopInputCapture();
    ql.ClearReceivedValues();
    ql.ClearDefinedFlags();
    auto tables = m_Threads.inLog->Posts(TM_IN_LUT_SET);
    ASSERT_EQ(2u, tables.size());
    EXPECT_EQ(LUT_COMMAND_CLEAR_RECEIVED, tables[0].lParam);
    EXPECT_EQ(LUT_COMMAND_CLEAR_DEFINED_FLAGS, tables[1].lParam);
    EXPECT_EQ(1u, m_Threads.inLog->Posts(TM_IN_RECORD_OFF).size());
}

// The error code selects both the side and the wording: 1 names the OUT device as not connected, 3
// the IN device as taken by another application. Where a settings record exists, the text quotes
// the assigned device.
TEST_F(PortsTest, PortErrorTextsNameDevicesOrAnyDevice)
{
    CInstrumentQL ql;
    MakeArranger(ql);
    ql.ReportPortError(1, &m_App);
    EXPECT_EQ("In the settings of VEXA, the\nQL-4m is assigned to the MIDI device\n\"Synth\".\n\nBut this device is "
              "currently not connected to this PC.\nTo solve this problem you have two options:\n - Connect the MIDI "
              "Device to this PC\n - Select a different MIDI device in the settings of VEXA!\n\nAfter you have solved "
              "this problem, please restart VEXA\nand try it again.",
              m_App.Boxes().back().text);
    ql.ReportPortError(3, &m_App);
    EXPECT_EQ("In the settings of VEXA, the MIDI input of the\nQL-4m is assigned to the MIDI device\n\"Keys\".\n\n"
              "Currently it is not possible to receive\nMIDI messages with this MIDI device!\nIt seems that the MIDI "
              "device has already\nbeen assigned to another application\nexecuted on this PC and this application\n"
              "wants to have exclusive access to the\nMIDI device.\n\nTo solve this problem you have two options:\n- "
              "Close the application blocking the MIDI Device\n- Change the MIDI device in the settings of VEXA\n\n"
              "After you solved this problem, please restart VEXA\nand try it again.",
              m_App.Boxes().back().text);
    size_t boxes = m_App.Boxes().size();
    // 9 and 0 stand for no known error and must not bring up a box.
    ql.ReportPortError(9, &m_App);
    ql.ReportPortError(0, &m_App);
    EXPECT_EQ(boxes, m_App.Boxes().size());
    CInstrument gm;  // no settings record: any device
    gm.m_MakerName = "General MIDI";
    gm.m_ModelName = "GM";
    gm.m_TypeId = INSTRUMENT_GM;
    // Without a device name the sentences are worded differently, not left with empty quotes: 8
    // leaves the device out, and 6 speaks of "a MIDI device".
    gm.ReportPortError(8, &m_App);
    EXPECT_EQ("Request to open the MIDI output port of the General MIDI GM\nBut port is already open!",
              m_App.Boxes().back().text);
    gm.ReportPortError(6, &m_App);
    EXPECT_EQ("Cannot open a MIDI device\nNot possible to  transmit MIDI messages\n to the General MIDI GM!",
              m_App.Boxes().back().text);
}
