// The commands of the message window's and the MIDI monitor's tabs and of the monitor's toolbar:
// display settings with question A, the monitor switches with question B and their thread
// messages, command states, the context menus and the export of a monitor tab.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <QAction>
#include <QMenu>

#include "app/shared/ThreadMessages.h"
#include "app/ui/frame/Frame.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "platform/thread/ThreadMessages.h"
#include "platform/thread/UIThread.h"
#include "platform/ui/Ui.h"
#include "tests/app/ui/frame/FrameTestSupport.h"
#include "tests/support/UiTestApp.h"

namespace {

// Compared whole with the text of the last box, so each line break counts. A display change, such
// as a new format or filter, asks this one.
const char kQuestionA[] =
    "The new settings will be applied to the new MIDI events recorded.\nThe list with the already received messages "
    "will not be modified.\n\nDo you want to clear the display?";
// The monitor switches ask this one. It breaks its lines at other places than question A, so the
// two can't be built from one text.
const char kQuestionB[] =
    "The new settings will be applied to\nall new MIDI events sent and received.\nThe list with the already "
    "received\nmessages will not be modified.\n\nDo you want to clear the display?";

// A thread with a queue that records the messages posted to it.
class RecordingThread {
public:
    // Returns once the new thread has stored its id, so a test can give Id() to an instrument at
    // once. The wait is bounded: if no id comes within ten seconds, the constructor still returns
    // and Id() gives 0.
    RecordingThread()
    {
        m_Thread = std::thread([this] {
            // Runs before the id is published, so nobody can address this thread by its id before
            // the call is done.
            CurrentThreadQueue();
            {
                std::lock_guard<std::mutex> guard(m_Lock);
                m_Id = GetCurrentThreadId();
            }
            m_Ready.notify_all();
            MSG msg;
            // GetMessage gives 0 for WM_QUIT, which ends the loop and the thread. The quit message
            // itself is therefore not recorded.
            while (GetMessage(&msg) > 0) {
                std::lock_guard<std::mutex> guard(m_Lock);
                // Only the message number is kept, so the tests can check kind and order but not
                // the parameters.
                m_Messages.push_back(msg.message);
                m_Arrived.notify_all();
            }
        });
        std::unique_lock<std::mutex> lock(m_Lock);
        // The wait gives up the lock, which lets the thread store its id. The condition also
        // covers a thread that published its id before the wait began.
        m_Ready.wait_for(lock, std::chrono::seconds(10), [this] { return m_Id != 0; });
    }
    // The quit message has to go out before the join, which would otherwise wait forever for a
    // thread blocked in GetMessage. Joining here also makes sure the thread has ended before the
    // lock, the conditions and the list it uses are destroyed.
    ~RecordingThread()
    {
        PostThreadMessage(Id(), WM_QUIT, 0, 0);
        m_Thread.join();
    }
    DWORD Id()
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Id;
    }
    // The messages, once count have come (bounded wait).
    std::vector<UINT> Messages(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        // On a timeout the shorter list is returned, so a missing message fails the caller's
        // comparison and doesn't hang the test. The whole list is returned, not just the first
        // count, so a surplus message that has already come shows up too.
        m_Arrived.wait_for(lock, std::chrono::seconds(10), [&] { return m_Messages.size() >= count; });
        return m_Messages;
    }

private:
    // Declared first but started only in the constructor's body, when the members below are
    // already initialised.
    std::thread m_Thread;
    std::mutex m_Lock;
    std::condition_variable m_Ready;
    std::condition_variable m_Arrived;
    // Guarded by m_Lock. 0 means that the thread has not published its id yet.
    DWORD m_Id = 0;
    std::vector<UINT> m_Messages;
};

// Each test starts with the monitor pane open, instrument 1 on monitor tab 0 and controller -101
// on monitor tab 1. Instrument 1 is not added here: the fake application already knows it.
class MonitorCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_App.m_Settings.m_MonitorDocking = 'r';
        m_App.AddInstrument(-101, "MIDI", "Controller 1", RGB(120, 120, 0));
        m_Frame = std::make_unique<MainFrameUnderTest>();
        frame().ShowOutputPane(TRUE, 1);
        frame().AddOutputTab("General", OutputGeneralId, 0);
        // Has to be the first monitor tab, because tab() takes index 0 and state() takes the
        // record of instrument 1. Both must mean the same instrument.
        frame().AddOutputTab("QL-4m", 1, 1);
        frame().AddOutputTab("Controller 1", -101, 1);
        // Commands sent to the pane act on its active tab, so the tests that use monitor() rely on
        // instrument 1 being in front.
        frame().ActivateOutputTab(1, 0, 1);
    }
    void TearDown() override { m_Frame.reset(); }

    CMainFrame& frame() { return *m_Frame->frame; }
    COutputWnd& monitor() { return *frame().GetMonitorWnd(); }
    COutputTab& tab() { return *monitor().GetTab(0); }
    // The same record that the commands change. Tests also write it directly to set up a state
    // without asking a question or posting a message.
    MONITOR_STATE_TYPE& state() { return *m_App.Find(1)->monitor; }

    // Direction 0 is received, 1 is sent. The event is only posted by the frame, so the queue is
    // pumped here and the rows can be checked as soon as this returns.
    void Event(std::vector<BYTE> bytes, int direction = 0, int id = 1)
    {
        frame().AddMonitorEvent(id, bytes.data(), static_cast<int>(bytes.size()), 0, direction);
        PumpUIThread();
    }

    // The state the update handler gives the command on a menu item.
    struct ItemState {
        bool enabled;
        bool checked;
        // Lets one EXPECT_EQ compare both flags.
        bool operator==(const ItemState&) const = default;
    };
    // Runs the target's update handler on a fresh action that starts enabled and unmarked, so no
    // result is left over from an earlier query.
    static ItemState State(CCmdTarget* target, UINT id)
    {
        QAction action(nullptr);
        action.setEnabled(true);
        CCmdUI item(id, &action);
        // As in MFC, TRUE asks for the item to be disabled when the target has no handler for it.
        item.DoUpdate(target, TRUE);
        return {action.isEnabled(), action.isChecked()};
    }

    FakeFrameApplication m_App;
    std::unique_ptr<MainFrameUnderTest> m_Frame;
};

// Builds F0, counting data bytes, F7: for length 20 that is F0, 01 to 12 hexadecimal, F7. The mask
// keeps data bytes below 80 hexadecimal at any length. The length must be at least 2, or the
// closing F7 would overwrite the F0.
std::vector<BYTE> SysEx(int length)
{
    std::vector<BYTE> bytes(static_cast<size_t>(length));
    bytes[0] = 0xF0;
    for (int i = 1; i < length - 1; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<BYTE>(i & 0x7F);
    bytes.back() = 0xF7;
    return bytes;
}

}  // namespace

TEST_F(MonitorCommands, MonitorSwitchesPostToTheThreadsAndLog)
{
    // Two separate threads, so a message that went to the wrong direction's thread would show up
    // in the comparison.
    RecordingThread input, output;
    m_App.Find(1)->inThread = input.Id();
    m_App.Find(1)->outThread = output.Id();
    LogCapture log;
    ScriptedMessageBoxes boxes;

    EXPECT_TRUE(tab().OnCmdMsg(ID_MONITOR_MIDI_IN));
    EXPECT_EQ(state().monitorIn.load(), 1);
    EXPECT_EQ(State(&tab(), ID_MONITOR_MIDI_IN), (ItemState{true, true}));
    EXPECT_TRUE(tab().OnCmdMsg(ID_MONITOR_MIDI_IN));
    EXPECT_EQ(state().monitorIn.load(), 0);
    // Waits until both posts have arrived, since the recording thread takes them from its queue in
    // its own time.
    EXPECT_EQ(input.Messages(2), (std::vector<UINT>{TM_IN_MONITOR_ON, TM_IN_MONITOR_OFF}));
    EXPECT_EQ(log.CountContaining("Start MIDI IN Monitor of \"Zorvan QL-4m\""), 1u);
    EXPECT_EQ(log.CountContaining("Stop MIDI IN Monitor of \"Zorvan QL-4m\""), 1u);

    // The toolbar's button acts on the active tab.
    EXPECT_TRUE(monitor().OnCmdMsg(ID_MONITOR_MIDI_OUT));
    EXPECT_EQ(state().monitorOut.load(), 1);
    EXPECT_EQ(output.Messages(1), (std::vector<UINT>{TM_OUT_PANE_ECHO_ON}));
    EXPECT_EQ(State(&monitor(), ID_MONITOR_MIDI_OUT), (ItemState{true, true}));
    EXPECT_EQ(log.CountContaining("Start MIDI OUT Monitor of \"Zorvan QL-4m\""), 1u);
    EXPECT_EQ(boxes.Count(), 0u);  // no rows: no question

    // Removing the tab stops both monitors.
    frame().RemoveOutputTab(1, 1);
    EXPECT_EQ(state().monitorOut.load(), 0);
    EXPECT_EQ(output.Messages(2), (std::vector<UINT>{TM_OUT_PANE_ECHO_ON, TM_OUT_PANE_ECHO_OFF}));
    // The IN monitor was already off when the tab was removed, yet the removal posts another off
    // message. That is why TM_IN_MONITOR_OFF stands here twice.
    EXPECT_EQ(input.Messages(3), (std::vector<UINT>{TM_IN_MONITOR_ON, TM_IN_MONITOR_OFF, TM_IN_MONITOR_OFF}));
}

TEST_F(MonitorCommands, QuestionBOffersToClearWhenRowsAreShown)
{
    RecordingThread input;
    m_App.Find(1)->inThread = input.Id();
    // One shown row is enough to bring up the question.
    Event({0x90, 60, 100});
    // The first round switches the monitor on and answers No, the second switches it off and
    // answers Yes. So the question is checked for stopping as well as for starting.
    for (int answer : {IDNO, IDYES}) {
        ScriptedMessageBoxes boxes({answer});
        tab().OnMonitorMidiIn();
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.LastText(), kQuestionB);
        EXPECT_EQ(tab().m_LineCount, answer == IDYES ? 0 : 1);
    }
    // The answer decides only about the rows: after No and after Yes the switch was carried out,
    // so each round posted one message.
    EXPECT_EQ(input.Messages(2).size(), 2u);
}

TEST_F(MonitorCommands, AControllersMidiOutSwitchIsEnabledNeverMarkedAndDoesNothing)
{
    COutputTab& controller = *monitor().GetTab(1);
    ASSERT_EQ(controller.m_InstrumentId, -101);
    MONITOR_STATE_TYPE& switches = *m_App.Find(-101)->monitor;
    // Set to 1 so that a toggle would be seen as a change to 0, and a mark taken from the record
    // would be seen in the item's state.
    switches.monitorOut = 1;  // whatever the record says
    controller.OnMonitorMidiOut();
    EXPECT_EQ(switches.monitorOut.load(), 1);
    EXPECT_EQ(State(&controller, ID_MONITOR_MIDI_OUT), (ItemState{true, false}));
    // A tab without instrument: disabled.
    frame().ActivateOutputTab(-101, 0, 1);
    // Shows that the MIDI IN switch is enabled while the controller's tab is active, so the
    // disabled state below comes from removing the tabs.
    EXPECT_EQ(State(&monitor(), ID_MONITOR_MIDI_IN), (ItemState{true, false}));
    frame().RemoveOutputTabs(1);
    EXPECT_EQ(State(&monitor(), ID_MONITOR_MIDI_IN), (ItemState{false, false}));
}

TEST_F(MonitorCommands, DisplaySettingsAskQuestionAWhenRowsAreShown)
{
    // The answers are used up in order: No for the change to hexadecimal, Yes for the note filter.
    ScriptedMessageBoxes boxes({IDNO, IDYES});
    tab().OnCmdMsg(ID_OUTPUT_FORMAT_DECIMAL);  // no rows: no question
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(tab().m_Format, 1);
    Event({0x90, 60, 100});
    tab().OnCmdMsg(ID_OUTPUT_FORMAT_HEX);
    EXPECT_EQ(boxes.LastText(), kQuestionA);
    EXPECT_EQ(tab().m_LineCount, 1);  // No keeps the rows, in their old format
    // 144 is 90 hexadecimal: the row was listed while the tab was decimal and its text was not
    // made anew.
    EXPECT_EQ(tab().GetModel()->CellText(0, 4), QStringLiteral("144"));
    // Filter commands ask the same question as the format commands. The toggle itself takes effect
    // whatever is answered.
    tab().OnCmdMsg(ID_FILTER_NOTE);
    EXPECT_EQ(state().echoNotes.load(), 0);
    EXPECT_EQ(tab().m_LineCount, 0);  // Yes cleared
    EXPECT_EQ(boxes.Count(), 2u);
    Event({0x90, 60, 100});
    // Format 2 now applies to the new row. The row is listed although the note switch is off,
    // because the event is given straight to the frame.
    EXPECT_EQ(tab().GetModel()->CellText(0, 4), QStringLiteral("90"));
    // The pane's toolbar: colours between none and event types, format between 1 and 2.
    monitor().OnCmdMsg(ID_OUTPUT_COLOURS_TOGGLE);
    EXPECT_EQ(tab().m_ColourMode, 0);
    EXPECT_EQ(State(&monitor(), ID_OUTPUT_COLOURS_TOGGLE), (ItemState{true, false}));
    monitor().OnCmdMsg(ID_OUTPUT_COLOURS_TOGGLE);
    EXPECT_EQ(tab().m_ColourMode, 2);
    // Both scripted answers are spent and a row is shown, so the format toggle needs one more.
    boxes.Push(IDNO);
    monitor().OnCmdMsg(ID_OUTPUT_FORMAT_TOGGLE);
    EXPECT_EQ(tab().m_Format, 1);
    EXPECT_EQ(boxes.Count(), 3u);
    monitor().OnCmdMsg(ID_OUTPUT_AUTO_SCROLL_TOGGLE);
    EXPECT_EQ(tab().m_bAutoScroll, 0);
    monitor().OnCmdMsg(ID_OUTPUT_CLEAR);
    EXPECT_EQ(tab().m_LineCount, 0);
    EXPECT_EQ(tab().GetModel()->rowCount(), 0);
}

TEST_F(MonitorCommands, CommandStatesFollowTheTabAndTheSwitches)
{
    struct Case {
        UINT id;
        ItemState state;
    };
    // The switches and the tab's fields are set directly, so the states below come from the update
    // handlers alone and not from commands run before.
    state().echoNotes = 1;
    state().echoControlChanges = 0;
    state().forwardClock = 1;
    state().echoRequests = 1;
    tab().m_ColourMode = 1;
    tab().m_Format = 2;
    tab().m_bAutoScroll = 1;
    m_App.m_Settings.m_OutputWindowMode = 1;
    // Each pair is enabled, then marked. The two can differ: MIDI clock and requests are disabled
    // but still show the mark of their switch, and the export is disabled because the tab has no
    // rows yet.
    const Case cases[] = {
        {ID_OUTPUT_COLOURS_NONE, {true, false}},   {ID_OUTPUT_COLOURS_EVENTS, {true, false}},
        {ID_OUTPUT_COLOURS_DIRECTIONS, {true, true}}, {ID_OUTPUT_FORMAT_DECIMAL, {true, false}},
        {ID_OUTPUT_FORMAT_HEX, {true, true}},        {ID_OUTPUT_AUTO_SCROLL, {true, true}},
        {ID_OUTPUT_SHOW_ON_NEW, {true, true}},       {ID_FILTER_NOTE, {true, true}},
        {ID_FILTER_CONTROL, {true, false}},          {ID_FILTER_MIDI_CLOCK, {false, true}},
        {ID_FILTER_ACTIVE_SENSING, {false, false}},  {ID_FILTER_REQUESTS, {false, true}},
        {ID_OUTPUT_SYSEX_DESCRIPTIONS, {false, false}}, {ID_EXPORT_CSV, {false, false}},
        {ID_MONITOR_MIDI_IN, {true, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(State(&tab(), c.id), c.state) << c.id;
    // A single row, even of a one-byte timing clock, is enough to enable the export.
    Event({0xF8});
    EXPECT_EQ(State(&tab(), ID_EXPORT_MMH), (ItemState{true, false}));
    // Commands that change nothing.
    tab().OnCmdMsg(ID_FILTER_MIDI_CLOCK);
    // The item is disabled, and sending its command past the menu leaves the switch as it was.
    EXPECT_EQ(state().forwardClock.load(), 1);
    tab().OnCmdMsg(ID_OUTPUT_SHOW_ON_NEW);
    EXPECT_EQ(m_App.m_Settings.m_OutputWindowMode, 0);
    tab().OnCmdMsg(ID_OUTPUT_HIDE);
    frame().GetOutputWnd()->GetTab(0)->OnCmdMsg(ID_OUTPUT_HIDE);
    // The whole list is compared, so this also proves that none of the commands before the two
    // hides made a recorded call.
    EXPECT_EQ(m_App.m_Calls, (std::vector<std::string>{"status panes monitor", "status panes messages"}));
}

TEST_F(MonitorCommands, ContextMenusOfBothKinds)
{
    std::unique_ptr<QMenu> menu = tab().CreateContextMenu();
    std::vector<QString> top;
    // Separators are written as a bar, so that their places are checked along with the texts.
    for (QAction* action : menu->actions())
        top.push_back(action->isSeparator() ? QStringLiteral("|") : action->text());
    // The labels are compared to the letter, including double blanks and spelling.
    EXPECT_EQ(top, (std::vector<QString>{"&Hide Window", "|", "Monitor MIDI OUT (PC to Imstrument)",
                                          "Monitor MIDI IN  (Instrument to PC)", "|", "Display: Scroll automatically to latest",
                                          "Display: Clear", "Display: Colors", "Display: Filter for MIDI Messages",
                                          "Display: Format of  MIDI Messages", "|", "Export Display to File"}));
    // Index 8 counts the separators too: two of them stand before the filter entry.
    QMenu* filters = menu->actions()[8]->menu();
    ASSERT_NE(filters, nullptr);
    EXPECT_EQ(filters->actions().size(), 12);
    EXPECT_FALSE(filters->actions()[8]->isEnabled());  // MIDI Clock
    EXPECT_TRUE(filters->actions()[0]->isChecked());   // Note

    std::unique_ptr<QMenu> messageMenu = frame().GetOutputWnd()->GetTab(0)->CreateContextMenu();
    std::vector<QString> items;
    for (QAction* action : messageMenu->actions())
        items.push_back(action->text());
    EXPECT_EQ(items, (std::vector<QString>{"&Hide", "Display: Scroll automatically to latest", "Display: Show on new messages "}));
}

TEST_F(MonitorCommands, ExportWritesTheMessagesAsTheyCameInEveryFormat)
{
    // Rows of a decimal tab: a note on received at 0:01:250, a 20-byte SysEx sent, a timing clock.
    ManualClock clock;
    // Installed before the first event, so that the times of the rows come from the test.
    clock.Install();
    // Set before any event, since a row keeps the format it was listed with.
    tab().m_Format = 1;
    clock.SetMilliseconds(1250);
    Event({0x91, 60, 100}, 0);
    clock.SetMilliseconds(2000);
    Event(SysEx(20), 1);
    Event({0xF8}, 0);
    Event({0xC3, 12}, 1);
    // Takes the manual clock out of use before it goes out of scope at the end of the test.
    SetClock(nullptr);
    ASSERT_EQ(tab().GetModel()->CellText(0, 0), QStringLiteral("  0:01:250"));
    ASSERT_EQ(tab().GetModel()->CellText(0, 4), QStringLiteral("145"));
    // Switched to hexadecimal, answered No: the rows keep their decimal texts, the export its bytes.
    {
        ScriptedMessageBoxes boxes({IDNO});
        tab().OnCmdMsg(ID_OUTPUT_FORMAT_HEX);
        EXPECT_EQ(boxes.Count(), 1u);
    }
    // One row for the note, three for the 20 bytes at eight to a row, one for the clock and one
    // for the program change.
    ASSERT_EQ(tab().m_LineCount, 6);

    struct Case {
        UINT command;
        char format;
        std::vector<int> statuses;
    };
    const Case cases[] = {
        {ID_EXPORT_CSV, 'c', {0x91, 0xF0, 0xF8, 0xC3}},
        {ID_EXPORT_MID, 'm', {0x91, 0xF0, 0xC3}},  // above F0 dropped
        {ID_EXPORT_MMH, 'h', {0x91, 0xF0, 0xF8, 0xC3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // Empties the saved track, so each round sees only what its own command exported.
        m_App.m_SavedTrack = CTrackMIDI();
        EXPECT_TRUE(tab().OnCmdMsg(c.command));
        EXPECT_EQ(m_App.m_SavedFormat, c.format);
        EXPECT_EQ(m_App.m_SavedId, 1);
        EXPECT_FALSE(m_App.m_SavedMerge);
        EXPECT_TRUE(m_App.m_SavedAsk);
        std::vector<int> statuses;
        std::vector<CEventMIDI> events;
        // The position becomes null after the last event, which ends the loop. An empty track
        // would not enter it.
        for (POSITION pos = m_App.m_SavedTrack.GetFirstEventPos(); pos;) {
            CEventMIDI* event = nullptr;
            pos = m_App.m_SavedTrack.GetNextEventPtr(&event, pos);
            statuses.push_back(event->GetStatus());
            events.push_back(*event);
        }
        // Must be an ASSERT: the lines below index the first two events and the last one.
        ASSERT_EQ(statuses, c.statuses);
        const CEventMIDI& note = events[0];
        EXPECT_EQ(note.GetTicks(), 1250);
        EXPECT_EQ(note.GetData1(), 60);
        EXPECT_EQ(note.GetData2(), 100);
        // The export marks the direction here: 81 hexadecimal on the received note, 80 on the sent
        // SysEx and the sent program change.
        EXPECT_EQ(note.m_UserData1, 0x81);
        const CEventMIDI& sysex = events[1];
        EXPECT_EQ(sysex.GetTicks(), 2000);
        EXPECT_EQ(sysex.m_UserData1, 0x80);
        // 19 and not 20, because the leading F0 is held as the status. Data index 11 is therefore
        // byte 12 of the message.
        ASSERT_EQ(sysex.GetSizeDataExtended(), 19);
        EXPECT_EQ(sysex.m_DataExtended[0], 1);
        EXPECT_EQ(sysex.m_DataExtended[11], 12);  // decimal 12 stays 12, not 0x12
        EXPECT_EQ(sysex.m_DataExtended[18], 0xF7);
        // The program change is last in all three formats, since the only event that can drop out
        // is the clock before it.
        const CEventMIDI& program = events.back();
        EXPECT_EQ(program.GetData1(), 12);
        EXPECT_EQ(program.m_UserData1, 0x80);
    }
}

TEST_F(MonitorCommands, AMessageTooLongForAnEventIsLeftOutAndTheRestExports)
{
    Event(SysEx(40000), 0);  // more than an event holds
    Event({0x90, 60, 1}, 1);
    Event(SysEx(9), 0);
    Event({0x80, 60, 0}, 1);
    // Created after the events, so it catches only what the export logs.
    LogCapture log;
    tab().ExportDisplay(1);
    std::vector<int> statuses;
    for (POSITION pos = m_App.m_SavedTrack.GetFirstEventPos(); pos;) {
        CEventMIDI* event = nullptr;
        pos = m_App.m_SavedTrack.GetNextEventPtr(&event, pos);
        statuses.push_back(event->GetStatus());
        if (event->GetStatus() == 0xF0) {
            // Nine bytes less the F0, which is the status.
            EXPECT_EQ(event->GetSizeDataExtended(), 8);
        }
    }
    EXPECT_EQ(statuses, (std::vector<int>{0x90, 0xF0, 0x80}));
    EXPECT_EQ(log.CountContaining("40000 bytes left out"), 1u);
}

TEST_F(MonitorCommands, ExportIsRefusedWhileAMonitorRunsOrWithoutInstrument)
{
    // Gives the tab a row, so that the refusal can't come from an empty display.
    Event({0x90, 60, 1});
    state().monitorIn = 1;
    {
        ScriptedMessageBoxes boxes;
        tab().ExportDisplay(2);
        EXPECT_EQ(boxes.LastText(), "Export not possible while recording data.\nPlease stop recording before you select the data export");
    }
    // Switched off again, so the second refusal is not owed to a running monitor.
    state().monitorIn = 0;
    frame().GetOutputWnd()->GetTab(0)->ExportDisplay(1);  // a message tab
    EXPECT_TRUE(m_App.m_Calls.empty());
}
