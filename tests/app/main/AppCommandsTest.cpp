// The application's commands in the running program with the simulated QL-4m arranger: operation
// mode changes by the mode commands and the toolbar's mode combo box (the exit refused while busy,
// the entry with the configuration, loop probes, THRU, the threads' priority requests, the panes
// and the combo), an arranger selection that is cancelled, the menus, the display timer, the
// threads' messages, the performance read, the panel windows and the monitor's export. The window
// is grabbed in modes 0, 2 and 5. The rows of the table that runs the commands reach their commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QLineEdit>
#include <QMenuBar>
#include <QThread>

#include "app/application/CommandRules.h"
#include "app/arranger/PerformanceTransfer.h"
#include "app/instruments/CInputMIDI.h"
#include "app/instruments/COutputMIDI.h"
#include "app/instruments/InstrumentPause.h"
#include "app/main/CAppCommands.h"
#include "app/main/CVexaApp.h"
#include "app/shared/OperationMode.h"
#include "app/shared/ThreadMessages.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/frame/COutputTab.h"
#include "app/ui/frame/COutputWnd.h"
#include "app/ui/frame/FrameIds.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/CPanelWindows.h"
#include "app/ui/views/CPartView.h"
#include "app/ui/views/CTableView.h"
#include "app/ui/views/CTrackView.h"
#include "platform/base/Clock.h"
#include "platform/thread/ThreadMessages.h"
#include "platform/thread/UIThread.h"
#include "platform/ui/CComboBox.h"
#include "suite/CEventMIDI.h"
#include "suite/CTrackMIDI.h"
#include "tests/app/main/ArrangerProgram.h"

namespace {

using Bytes = std::vector<BYTE>;

size_t CountOf(const std::vector<Bytes>& messages, const Bytes& message)
{
    return static_cast<size_t>(std::count(messages.begin(), messages.end(), message));
}

class AppCommandsTest : public ArrangerProgramTest {
protected:
    void ChooseInCombo(int mode)
    {
        CComboBox* combo = Frame()->FindModeComboButton(ID_COMBO_OPERATION_MODE);
        ASSERT_NE(combo, nullptr);
        combo->SetCurSel(mode);
        Command(ID_COMBO_OPERATION_MODE);
    }
    int ComboMode()
    {
        CComboBox* combo = Frame()->FindModeComboButton(ID_COMBO_OPERATION_MODE);
        int index = combo ? combo->GetCurSel() : -1;
        return index >= 0 ? static_cast<int>(combo->GetItemData(index)) : -1;
    }
};

const Bytes kProbe2{0xF0, 0x5F, 2, 1, 0xF7};
const Bytes kProbe3{0xF0, 0x5F, 3, 1, 0xF7};

} // namespace

TEST_F(AppCommandsTest, EntryConfiguresProbesRestartsThruAndShowsThePanesOfTheMode)
{
    // At start-up the second probe carries 3.
    EXPECT_EQ(CountOf(m_QL.Received(), kProbe3), 1u);
    EXPECT_GE(CountOf(m_QL.Received(), kProbe2), 1u);
    EXPECT_EQ(ComboMode(), 0);
    Grab("window-mode-0");
    const int inputPriority = QL().GetInputThread()->GetThreadPriority();

    for (int mode : {2, 5, 1}) {
        SCOPED_TRACE(mode);
        m_QL.ClearTrace();
        const UINT command = mode == 2 ? ID_MODE_STYLE_EDITOR : mode == 5 ? ID_MODE_SONG_EDITOR : ID_MODE_STYLES_THRU;
        Command(command);
        EXPECT_EQ(m_App->m_App.GetOperationMode(), mode);
        EXPECT_EQ(m_Vexa.LoadSettings().m_OperationMode.load(), mode);
        // The configuration for the mode, the version request, two probes with 2.
        EXPECT_GT(m_QL.CheckedSysEx(), 0u);
        EXPECT_EQ(m_QL.WrongChecksums(), 0u);
        EXPECT_EQ(CountOf(m_QL.Received(), kProbe2), 2u);
        EXPECT_EQ(CountOf(m_QL.Received(), kProbe3), 0u);
        // The panes by the mode's flags, and the combo box.
        const OPERATION_MODE_TYPE& flags = OperationModeTable[mode];
        EXPECT_EQ(PaneShown(Frame()->GetTrackView()), flags.EditorMode != 0);
        EXPECT_EQ(PaneShown(Frame()->GetTableView()), flags.InstrumentControlsParts == 0);
        EXPECT_TRUE(PaneShown(Frame()->GetPartView()));
        EXPECT_EQ(ComboMode(), mode);
        if (mode == 2)
            Grab("window-mode-2");
        if (mode == 5)
            Grab("window-mode-5");
    }
    EXPECT_FALSE(PaneShown(Frame()->GetTrackView()));  // mode 1 edits nothing

    // The priority requests are levels above highest, which the threads take (real-time where the
    // system permits it): 3 to 5 in the other modes, 12 to 14 in the THRU mode entered last.
    Settle();
    EXPECT_EQ(inputPriority, 3);
    EXPECT_EQ(QL().GetInputThread()->GetThreadPriority(), 12);
    EXPECT_EQ(QL().GetOutputThread()->GetThreadPriority(), 13);
    std::string log = LogText();
    EXPECT_EQ(CountLines(log, "priority request"), 0u);
    EXPECT_EQ(CountLines(log, "Start to change the mode of VEXA"), 4u);
    // Internal THRU switched off on leaving and on again at each entry.
    EXPECT_EQ(CountLines(log, "Restart the MIDI THRU ports in the instrument"), 4u);
    EXPECT_EQ(m_Vexa.Boxes().Count(), 0u);
}

TEST_F(AppCommandsTest, ExitIsRefusedWhileBusyAndTheComboShowsTheModeInForce)
{
    m_App->m_App.SetTaskState(3);
    m_QL.ClearTrace();
    Command(ID_MODE_STYLE_EDITOR);
    EXPECT_EQ(m_App->m_App.GetOperationMode(), 0);
    ASSERT_GE(m_Vexa.Boxes().Count(), 1u);
    EXPECT_EQ(m_Vexa.Boxes().Shown()[0].text, "Cannot exit current mode of operation!}nStill busy!\nPlease try again later!");
    EXPECT_EQ(m_QL.CheckedSysEx(), 0u);
    EXPECT_EQ(CountOf(m_QL.Received(), kProbe2), 0u);

    // The combo box: refused, it shows mode 0 again with the box of the switch back.
    m_Vexa.Boxes().Clear();
    ChooseInCombo(2);
    EXPECT_EQ(m_App->m_App.GetOperationMode(), 0);
    EXPECT_EQ(ComboMode(), 0);
    ASSERT_GE(m_Vexa.Boxes().Count(), 2u);
    EXPECT_EQ(m_Vexa.Boxes().LastText(), "Cannot switch to the new node.\nTherefore switch back to former mode.\nTo avoid "
                                         "further problems, please save all\nyour work and re-start the application again.");

    // Ready again: the combo box changes the mode.
    m_App->m_App.SetTaskState(1);
    ChooseInCombo(5);
    EXPECT_EQ(m_App->m_App.GetOperationMode(), 5);
    EXPECT_EQ(ComboMode(), 5);
}

TEST_F(AppCommandsTest, CancelledArrangerSelectionChangesNothing)
{
    CWorkspaceSettings before = m_Vexa.LoadSettings();
    CInputMIDI* input = QL().GetInputThread();
    m_QL.ClearTrace();
    // QL-6: its settings dialog is cancelled.
    Command(ID_SELECT_QL_6);
    EXPECT_EQ(m_App->m_App.GetOperationMode(), 0);
    EXPECT_TRUE(m_App->m_App.m_Settings.IsInstrumentEnabled(1));
    EXPECT_FALSE(m_App->m_App.m_Settings.IsInstrumentEnabled(3));
    EXPECT_EQ(QL().GetInputThread(), input);
    EXPECT_EQ(m_Vexa.LoadSettings().m_OperationMode.load(), before.m_OperationMode.load());
    EXPECT_EQ(m_QL.CheckedSysEx(), 0u);
    EXPECT_EQ(m_Vexa.Boxes().Count(), 0u);
}

TEST_F(AppCommandsTest, MenusCarryTheTableAndDisableWhatIsNotWired)
{
    QMenuBar* bar = Frame()->menuBar();
    ASSERT_NE(bar, nullptr);
    CAppCommands* commands = m_App->GetCommands();
    ASSERT_NE(commands, nullptr);
    QMenu* instrument = commands->FindMenu("Instrument");
    QMenu* songs = commands->FindMenu("Songs");
    QMenu* performances = commands->FindMenu("Performances");
    ASSERT_TRUE(instrument && songs && performances);
    commands->UpdateActions();
    CCommandActions& actions = commands->GetActions();
    // The mode in force is checked; every mode is offered with the arranger in the list.
    EXPECT_TRUE(actions.Find(ID_MODE_STYLES_INSTRUMENT)->isChecked());
    EXPECT_FALSE(actions.Find(ID_MODE_SONG_EDITOR)->isChecked());
    EXPECT_TRUE(actions.Find(ID_MODE_SONG_EDITOR)->isEnabled());
    // Song files only in the song editor; the sound selection and the device list have their
    // dialogs.
    EXPECT_FALSE(actions.Find(ID_SONG_LOAD)->isEnabled());
    EXPECT_TRUE(CAppCommands::IsWired(ID_SOUND_SELECTION));
    EXPECT_TRUE(actions.Find(ID_SOUND_SELECTION)->isEnabled());
    EXPECT_TRUE(CAppCommands::IsWired(ID_SHOW_MIDI_DEVICES));
    EXPECT_TRUE(actions.Find(ID_SHOW_MIDI_DEVICES)->isEnabled());
    EXPECT_TRUE(actions.Find(ID_LOG_FILE)->isEnabled());
    // Busy: saving the configuration stays enabled, the command refuses with its box.
    m_App->m_App.SetTaskState(3);
    commands->UpdateActions();
    EXPECT_EQ(m_Vexa.Boxes().Count(), 0u);
    actions.Find(ID_SAVE_CONFIGURATION)->trigger();
    EXPECT_EQ(m_Vexa.Boxes().Count(), 1u);
    m_App->m_App.SetTaskState(1);
    songs->adjustSize();
    GrabWindow(songs, "menu-songs-disabled");
    // F9 puts the message window away and brings it back, checked while it shows.
    const bool shown = Frame()->IsOutputPaneVisible(0);
    Frame()->OnCmdMsg(ID_SHOW_MESSAGE_WINDOW);
    Settle();
    EXPECT_NE(Frame()->IsOutputPaneVisible(0), shown);
    commands->UpdateActions();
    EXPECT_EQ(actions.Find(ID_SHOW_MESSAGE_WINDOW)->isChecked(), !shown);
    Frame()->OnCmdMsg(ID_SHOW_MESSAGE_WINDOW);
    Settle();
    EXPECT_EQ(Frame()->IsOutputPaneVisible(0), shown);

    // The MIDI monitor's tab in front: hexadecimal values switched off and on again.
    COutputTab* tab = Frame()->GetMonitorWnd()->GetActiveMonitorTab();
    ASSERT_NE(tab, nullptr);
    const int format = tab->m_Format;
    commands->UpdateActions();
    EXPECT_TRUE(actions.Find(ID_OUTPUT_FORMAT_TOGGLE)->isEnabled());
    EXPECT_EQ(actions.Find(ID_OUTPUT_FORMAT_TOGGLE)->isChecked(), format == 2);
    Frame()->OnCmdMsg(ID_OUTPUT_FORMAT_TOGGLE);
    EXPECT_NE(tab->m_Format, format);
    Frame()->OnCmdMsg(ID_OUTPUT_FORMAT_TOGGLE);
    EXPECT_EQ(tab->m_Format, format);

    // The modes in their submenu, the one in force checked.
    QMenu* modes = instrument->findChild<QMenu*>("Select Mode of Instrument");
    ASSERT_NE(modes, nullptr);
    EXPECT_EQ(modes->actions().size(), 7);
    instrument->adjustSize();
    GrabWindow(instrument, "menu-instrument");
    modes->adjustSize();
    GrabWindow(modes, "menu-instrument-modes");
}

// The display timer of the program runs the jobs on its windows: a dirty part pane is redrawn
// within one round, in both part window modes.
TEST_F(AppCommandsTest, DisplayTimerServesTheDirtyPartPane)
{
    for (int windowMode : {1, 2}) {
        SCOPED_TRACE(windowMode);
        m_App->m_App.m_Settings.m_PartWindowMode = windowMode;
        m_App->m_App.m_PartPaneDirty.store(1);
        int ticks = 0;
        while (m_App->m_App.m_PartPaneDirty.load() != 0 && ticks < 40) {
            m_App->m_App.OnDisplayTimer();
            ++ticks;
        }
        EXPECT_EQ(m_App->m_App.m_PartPaneDirty.load(), 0);
        EXPECT_NE(m_App->m_App.m_DisplayTimer, 0u);  // armed again
        // The track and table panes marked by another thread are rebuilt in the same way.
        m_App->m_App.SetTrackAndTablePanesDirty();
        for (ticks = 0; m_App->m_App.m_TrackTablePanesDirty.load() != 0 && ticks < 40; ++ticks)
            m_App->m_App.OnDisplayTimer();
        EXPECT_EQ(m_App->m_App.m_TrackTablePanesDirty.load(), 0);
    }
    // Closing: the timer rests.
    m_App->m_App.SetTaskState(11);
    m_App->m_App.OnDisplayTimer();
    EXPECT_EQ(m_App->m_App.m_DisplayTimer, 0u);
    m_App->m_App.SetTaskState(1);
}

// The threads' messages to the user-interface thread reach the program: a part of controller -101
// changed by received MIDI marks the part pane.
TEST_F(AppCommandsTest, PartChangesOfAControllerReachThePartPane)
{
    m_App->m_App.m_PartPaneDirty.store(0);
    ASSERT_TRUE(PostThreadMessage(m_App->m_nThreadID, TM_UI_PART_CHANGED, PartChangedWParam(-101, 0), 3));
    Settle();
    EXPECT_EQ(m_App->m_App.m_PartPaneDirty.load(), 1);
}

// The performance commands are wired: the read over MIDI collects the arranger's names, steps the
// transfer dialog and ends by its timer.
TEST_F(AppCommandsTest, ReadingThePerformanceListOverMidi)
{
    m_QL.SetPerformanceList("Live", {"Piano", "Strings", "Organ"});
    m_App->m_App.m_PerformanceTransfer.m_TimerPeriod = 200;
    CAppCommands* commands = m_App->GetCommands();
    // The lists hold the names the arranger has (its USB memory is mounted at the arranger).
    Frame()->OnCmdMsg(ID_USB_MOUNTED_AT_QL);
    commands->UpdateActions();
    QAction* read = commands->GetActions().Find(ID_PERFORMANCE_READ);
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(read->isEnabled());
    read->trigger();
    const DWORD deadline = timeGetTime() + 15000;
    while (m_App->m_App.m_PerformanceTransfer.GetTransferRequest() != 0 && timeGetTime() < deadline) {
        Settle();
        QThread::msleep(5);
    }
    EXPECT_EQ(m_App->m_App.m_PerformanceTransfer.GetTransferRequest(), 0);
    EXPECT_GE(m_App->m_App.m_PerformanceTransfer.GetNamesReceived(), 3);
    EXPECT_EQ(m_App->m_App.m_TaskState.load(), 1);
}

// The panel windows live in the main window's document area: a page opened there is redrawn by
// the display timer's job of its kind once something marked it.
TEST_F(AppCommandsTest, PanelPagesOpenInTheDocumentAreaAndRedrawWhenMarked)
{
    CAppCommands* commands = m_App->GetCommands();
    CPanelWindows* panels = commands->GetPanels();
    ASSERT_NE(panels, nullptr);
    panels->OpenInstrumentPage(1, 2, 0, -1);
    Settle();
    ASSERT_GE(panels->GetDocuments().size(), 1u);
    CMiruvoView* view = panels->FindInstrumentView(1, 2, 0, -1);
    ASSERT_NE(view, nullptr);
    PANEL_PAGE_TYPE page;
    ASSERT_TRUE(m_App->m_App.GetViewPage(view, &page));
    EXPECT_EQ(page.InstrumentId, 1);
    EXPECT_EQ(page.ViewKind, 2);

    // The display timer's jobs serve marks of their own accord: they rest while the test serves them.
    m_App->m_App.KillTimers();
    // The pages opened at start-up may be marked by the arranger's replies: served first.
    commands->RefreshViews(2, 0);
    EXPECT_EQ(commands->RefreshViews(2, 0), 0);  // nothing marked
    m_App->m_App.RefreshViews(2, 0, 1);          // from a processing thread: posted
    Settle();
    EXPECT_EQ(commands->RefreshViews(2, 5), 0);  // another part
    EXPECT_GE(commands->RefreshViews(2, 0), 1);
    EXPECT_EQ(commands->RefreshViews(2, 0), 0);  // served
    m_App->m_App.StartTimers();
    GrabWindow(Frame(), "window-panel-page");

    // The windows of an instrument stay while it is enabled and close when it is not.
    m_App->m_App.CloseDisabledDocuments();
    EXPECT_GE(panels->GetDocuments().size(), 1u);
    m_App->m_App.m_Settings.GetInstrumentSettings(1)->m_Enabled = 0;
    m_App->m_App.CloseDisabledDocuments();
    Settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(panels->GetDocuments().size(), 0u);
    m_App->m_App.m_Settings.GetInstrumentSettings(1)->m_Enabled = 1;
}

// The MIDI monitor's export of a tab reaches the recorder: the chosen CSV file is written.
TEST_F(AppCommandsTest, MonitorExportIsSavedByTheRecorder)
{
    CTrackMIDI track;
    CEventMIDI event;
    event.SetStatus(0x90);
    event.SetData1(60);
    event.SetData2(100);
    event.SetTicks(10);
    track.m_EventList.AddTail(event);
    const std::string chosen = m_Vexa.World().File("export.csv");
    m_Vexa.World().FileDialogs().PushChoice(chosen);
    EXPECT_TRUE(m_App->SaveRecording(1, false, true, 'c', &track));
    EXPECT_TRUE(std::filesystem::exists(chosen));
    EXPECT_NE(ReadWholeFile(chosen).find("NOTE ON;C 4 ;3C;64"), std::string::npos);
}

// Ctrl+L closes the log file and opens it again, which records the arranger's traffic; closing it
// again saves the recording into "Logfiles" of the system data directory (made for it).
TEST_F(AppCommandsTest, LogSwitchRecordsTheTrafficIntoLogfiles)
{
    ASSERT_TRUE(m_App->m_App.m_Logging.load());
    Frame()->OnCmdMsg(ID_LOG_FILE);
    EXPECT_FALSE(m_App->m_App.m_Logging.load());
    EXPECT_EQ(m_Vexa.Boxes().LastText(), "Logfile closed!");

    Frame()->OnCmdMsg(ID_LOG_FILE);
    EXPECT_TRUE(m_App->m_App.m_Logging.load());
    EXPECT_EQ(m_Vexa.Boxes().LastText(), "Logfile opened!");
    EXPECT_TRUE(QL().m_InRecording.load() || QL().m_OutRecording.load());
    // Some traffic: the configuration of a mode.
    Command(ID_MODE_STYLE_EDITOR);
    Frame()->OnCmdMsg(ID_LOG_FILE);
    EXPECT_EQ(m_Vexa.Boxes().LastText(), "Logfile closed!");
    EXPECT_FALSE(QL().m_InRecording.load() || QL().m_OutRecording.load());
    const std::string folder = m_Vexa.DataFile("Logfiles");
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files += entry.path().extension() == ".csv" ? 1 : 0;
    EXPECT_GE(files, 1u);
}

// Ctrl+Insert: the typed comment goes into the marker ring for every traffic log.
TEST_F(AppCommandsTest, UserMarkerGoesIntoTheRing)
{
    m_Vexa.World().Modals().Push([](QDialog* dialog) {
        QLineEdit* edit = dialog->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->setText("before the chorus");
        ClickDlgItem(dialog, IDOK);
    });
    Frame()->OnCmdMsg(ID_LOG_TEXT);
    const int index = m_App->m_App.m_Recorder.GetMarkerIndex();
    EXPECT_EQ(m_App->m_App.GetLogMarkerText(index), "; before the chorus");
}

// Commands that have their place: the USB memory mode in the Settings menu, the performance list's
// transfer in the MIDI menu, the key that switches the QL-4m's message framing.
TEST_F(AppCommandsTest, EveryCommandWithWorkCanBeReached)
{
    CAppCommands* commands = m_App->GetCommands();
    QMenu* settings = commands->FindMenu("Settings");
    ASSERT_NE(settings, nullptr);
    QMenu* usb = settings->findChild<QMenu*>("USB Memory Mode");
    ASSERT_NE(usb, nullptr);
    std::vector<std::string> texts;
    for (QAction* action : usb->actions())
        texts.push_back(action->text().toStdString());
    EXPECT_EQ(texts, (std::vector<std::string>{"USB Memory mounted at PC", "USB Memory mounted at QL"}));
    CCommandActions& actions = commands->GetActions();
    Frame()->OnCmdMsg(ID_USB_MOUNTED_AT_QL);
    commands->UpdateActions();
    EXPECT_TRUE(actions.Find(ID_USB_MOUNTED_AT_QL)->isEnabled());
    EXPECT_TRUE(actions.Find(ID_USB_MOUNTED_AT_QL)->isChecked());
    EXPECT_FALSE(actions.Find(ID_USB_MOUNTED_AT_PC)->isChecked());
    usb->adjustSize();
    GrabWindow(usb, "menu-settings-usb-memory");

    // The MIDI menu's item reads the performance list over MIDI, as the Performances menu does.
    QMenu* midi = commands->FindMenu("MIDI");
    ASSERT_NE(midi, nullptr);
    QAction* transfer = commands->GetTransferAction();
    ASSERT_NE(transfer, nullptr);
    EXPECT_TRUE(midi->actions().contains(transfer));
    EXPECT_EQ(transfer->text().toStdString(), "Transfer current Performance List from QL via MIDI to PC");
    EXPECT_EQ(transfer->isEnabled(), actions.Find(ID_PERFORMANCE_READ)->isEnabled());
    ASSERT_TRUE(transfer->isEnabled());
    m_QL.SetPerformanceList("Live", {"Piano", "Strings"});
    m_App->m_App.m_PerformanceTransfer.m_TimerPeriod = 200;
    // The lists the mount asked for have come first.
    DWORD deadline = timeGetTime() + 15000;
    while (m_App->m_App.m_TaskState.load() != 1 && timeGetTime() < deadline)
        Settle();
    transfer->trigger();
    deadline = timeGetTime() + 15000;
    while (m_App->m_App.m_PerformanceTransfer.GetTransferRequest() != 0 && timeGetTime() < deadline) {
        Settle();
        QThread::msleep(5);
    }
    EXPECT_GE(m_App->m_App.m_PerformanceTransfer.GetNamesReceived(), 2);
    midi->adjustSize();
    GrabWindow(midi, "menu-midi");

    // Shift+Alt+P: the QL-4m's long messages go between its two framing messages, and no more
    // after a second press.
    const QList<QKeySequence> keys = actions.Find(ID_TOGGLE_FRAMING)->shortcuts();
    ASSERT_FALSE(keys.isEmpty());
    EXPECT_EQ(keys.front(), QKeySequence("Shift+Alt+P"));
    const Bytes request{0xF0, 0x41, 0x10, 0x42, 0x11, 0x00, 0x00, 0x6E, 0x05, 0x00, 0x00, 0x0D, 0xF7};
    const Bytes first{0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x0F, 0x00, 0x7F, 0x00, 0x01, 0x71, 0xF7};
    const Bytes second{0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x0F, 0x00, 0x7F, 0x00, 0x00, 0x72, 0xF7};
    for (const bool framed : {true, false}) {
        SCOPED_TRACE(framed);
        Frame()->OnCmdMsg(ID_TOGGLE_FRAMING);
        EXPECT_EQ(QL().m_Framing.load(), framed ? 1 : 0);
        m_QL.ClearTrace();
        ASSERT_TRUE(QL().SendPredefinedMessage(0x10000004));
        ASSERT_TRUE(m_QL.WaitForTrace(framed ? 3 : 1));
        Settle();
        const std::vector<Bytes> received = m_QL.Received();
        const auto at = std::find(received.begin(), received.end(), request);
        ASSERT_NE(at, received.end());
        if (framed) {
            ASSERT_TRUE(at != received.begin() && at + 1 != received.end());
            EXPECT_EQ(*(at - 1), first);
            EXPECT_EQ(*(at + 1), second);
        } else {
            EXPECT_EQ(CountOf(received, first), 0u);
        }
        EXPECT_EQ(m_QL.WrongChecksums(), 0u);
    }
}

// Each row of RunCommand's table runs a command that reaches it: a command of the command table
// (its target passes no other id on), not pending, and not taken first by a range helper.
TEST(AppCommandsTable, EachRowRunsACommandThatReachesIt)
{
    std::set<UINT> rows;
    for (UINT id : CAppCommands::RunTableIds()) {
        SCOPED_TRACE(::testing::Message() << "id " << id);
        EXPECT_TRUE(rows.insert(id).second);
        const COMMAND_ENTRY* entry = FindCommand(id);
        ASSERT_NE(entry, nullptr);
        EXPECT_FALSE(entry->Pending);
        int kind = 0, variation = 0, type = 0;
        EXPECT_FALSE(DivisionOfCommand(id, &kind, &variation));
        EXPECT_FALSE(ChordOfCommand(id, &type));
        EXPECT_LT(ModeOfCommand(id), 0);
        EXPECT_LT(ScreenSizeOfCommand(id), 0);
        EXPECT_LT(RecentFileOfCommand(id), 0);
    }
    EXPECT_FALSE(rows.empty());
}

// Shift+F and Ctrl+F switch the QL-4m's effects: for the blocks 0x10 and 0x18 in turn, the first
// switch (address 35, 41) set, then on: the first and the second (42) cleared; off: the first set
// again.
TEST_F(AppCommandsTest, TheEffectSwitchKeysReachTheArranger)
{
    CCommandActions& actions = m_App->GetCommands()->GetActions();
    auto message = [](BYTE block, BYTE address, BYTE value) {
        const int sum = block + address + 35 + value;
        return Bytes{0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, block, 0x00, 35, address, value,
                     static_cast<BYTE>((128 - sum % 128) % 128), 0xF7};
    };
    struct Case {
        UINT id;
        const char* key;
        std::vector<Bytes> sent;
    };
    const std::vector<Case> cases = {
        {ID_EFFECT_SWITCH_ON, "Shift+F",
         {message(0x10, 41, 1), message(0x10, 41, 0), message(0x10, 42, 0), message(0x18, 41, 1),
          message(0x18, 41, 0), message(0x18, 42, 0)}},
        {ID_EFFECT_SWITCH_OFF, "Ctrl+F",
         {message(0x10, 41, 1), message(0x10, 41, 1), message(0x18, 41, 1), message(0x18, 41, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        QAction* action = actions.Find(c.id);
        ASSERT_NE(action, nullptr);
        ASSERT_FALSE(action->shortcuts().isEmpty());
        EXPECT_EQ(action->shortcuts().front(), QKeySequence(c.key));
        m_QL.ClearTrace();
        action->trigger();
        Settle();
        ASSERT_TRUE(m_QL.WaitForTrace(c.sent.size()));
        Settle();
        std::vector<Bytes> received;
        for (const Bytes& m : m_QL.Received())
            if (m.size() == 14 && m[6] == 0x12 && m[9] == 35)
                received.push_back(m);
        EXPECT_EQ(received, c.sent);
    }
    EXPECT_EQ(m_QL.WrongChecksums(), 0u);
}
