/*
 * Builds the menus of the main window and runs the commands behind their items, keys and toolbar
 * buttons. A command id enters at OnCmdMsg: the toolbar combos are served there, the performance
 * commands go to m_Performance, and the other wired ids pass through m_Rules, which calls back
 * into RunCommand and from there the handler table. BuildState collects the program's state in one
 * COMMAND_STATE, by which m_Rules judges commands; UpdateActions does so for all actions every 250
 * ms and whenever a menu opens. The remaining methods are the host side of the command flows, the
 * display jobs and the posted messages: they forward to the application, the main window or the
 * panel windows, and RefreshViews redraws the open pages marked or flagged as changed.
 */
#include "app/main/CAppCommands.h"
#include "app/main/SoundDialogHooks.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "app/application/AppWindows.h"
#include "app/application/CMiruvoApp.h"
#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/SoundModule.h"
#include "app/shared/OperationMode.h"
#include "app/shared/TaskState.h"
#include "app/shared/ThreadMessages.h"
#include "app/ui/dialogs/CDialogChannelMessages.h"
#include "app/ui/dialogs/CDialogLocalMIDI.h"
#include "app/ui/dialogs/CDialogMessageSenderMIDI.h"
#include "app/ui/dialogs/CDialogPartInit.h"
#include "app/ui/dialogs/CExpansionSlotSelection.h"
#include "app/ui/frame/CAboutDlg.h"
#include "app/ui/frame/CDialogLogfileText.h"
#include "app/songs/CEditorStyle.h"
#include "app/songs/CPlayThread.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/frame/COutputTab.h"
#include "app/ui/frame/COutputWnd.h"
#include "app/ui/frame/MainFrameIds.h"
#include "app/ui/panel/CMiruvoDoc.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/CPanelWindows.h"
#include "app/ui/views/CPartView.h"
#include "app/ui/views/CTableView.h"
#include "app/ui/views/CTrackView.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "platform/gdi/Text1252.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/CToolBar.h"

namespace {

// The period of the update pass of the menus' and keys' actions.
constexpr int kUpdatePeriodMs = 250;

// The menus of the menu bar: each holds the commands of the table from its first id up to the
// first id of the next one (commands without a menu text only have keys or buttons).
struct MENU_SECTION {
    // The '&' marks the menu's access key and is stripped for the object name that FindMenu looks
    // up. A null title opens a section without a menu: its commands are added to the main window
    // instead, so that their keys still work.
    const char* Title;
    // Must be an id that the command table holds, at the place where the menu starts.
    UINT FirstId;
};
// The order must be that of the command table. CreateMenus compares each table entry only with the
// next section in line, so an id that is absent from the table, or comes too early, stops the
// advance, and every later command lands in the menu reached so far.
constexpr MENU_SECTION kMenus[] = {
    {"&File", ID_FILE_NEW},
    {"&Instrument", ID_SELECT_QL_3},
    {"&Songs", ID_SONG_NEW},
    {"S&tyles", ID_STYLE_NEW},
    {"&Performances", ID_PERFORMANCE_NEW_QL3},
    {"&Adaptation", ID_LOOK_UP_TABLES},
    {"&MIDI", ID_SHOW_MIDI_DEVICES},
    {"Se&ttings", ID_GLOBAL_SETTINGS},
    {"&View", ID_SCREEN_600X400},
    {"MIDI M&onitor", ID_MONITOR_MIDI_OUT},
    {"&Help", ID_APP_ABOUT},
    {nullptr, ID_LOG_FILE},
};

// Menu items with check marks beside the modes, screen sizes and divisions.
constexpr UINT kCheckable[] = {
    ID_SHOW_TOOLBARS,     ID_TOOLBAR_ICONS_16,      ID_TOOLBAR_ICONS_24,     ID_TOOLBAR_ICONS_32,
    ID_MIDI_CONNECT,      ID_MIDI_OUT_ALL_PORTS,    ID_MIDI_IN_ALL_PORTS,    ID_SHOW_MESSAGE_WINDOW,
    ID_SHOW_MIDI_MONITOR, ID_OUTPUT_COLOURS_TOGGLE, ID_OUTPUT_FORMAT_TOGGLE, ID_OUTPUT_AUTO_SCROLL_TOGGLE,
    ID_MONITOR_MIDI_OUT,  ID_MONITOR_MIDI_IN,       ID_USB_MOUNTED_AT_QL,    ID_USB_MOUNTED_AT_PC,
};

// Commands of the table without work in RunCommand that stay enabled: the program's message map
// runs the MIDI ones; "New (Init)" has no work.
constexpr UINT kWiredElsewhere[] = {
    ID_FILE_NEW,       ID_MIDI_CONNECT,       ID_MIDI_OUT_ALL_PORTS,  ID_MIDI_IN_ALL_PORTS,
    ID_MIDI_RECONNECT, ID_MIDI_ALL_NOTES_OFF, ID_MIDI_SYSEX_REQUESTS,
};

// The MIDI menu's item of the performance list read.
constexpr const char* kTransferText = "Transfer current Performance List from QL via MIDI to PC";

// Decides the route in OnCmdMsg and OnUpdateCmdUI: these ids go to m_Performance and not to
// m_Rules. A new performance command must be listed here, or it is taken for one without work and
// shown disabled, unless it has an entry in the handler table.
bool IsPerformanceCommand(UINT id)
{
    switch (id) {
    case ID_PERFORMANCE_NEW_QL3:
    case ID_PERFORMANCE_NEW_QL4M:
    case ID_PERFORMANCE_NEW_QL6:
    case ID_PERFORMANCE_LOAD:
    case ID_PERFORMANCE_SAVE_AS:
    case ID_PERFORMANCE_MANAGER:
    case ID_PERFORMANCE_READ:
    case ID_USB_MOUNTED_AT_QL:
    case ID_USB_MOUNTED_AT_PC:
    case ID_ALWAYS_ENABLED:
        return true;
    default:
        return false;
    }
}

} // namespace

// The first callback given to m_Rules supplies the state: inside an update pass the snapshot in
// m_PassState, outside it a fresh one, so that a command that is about to run is judged by the
// state of that moment. The callbacks set on m_Panels below hold app and frame as plain pointers,
// so both must stay alive as long as the panels can call them.
CAppCommands::CAppCommands(CMiruvoApp* app, CMainFrame* frame)
    : m_pApp(app), m_pFrame(frame),
      m_Rules([this] { return m_InPass ? m_PassState : BuildState(); }, [this](UINT id) { RunCommand(id); }),
      m_Actions(frame), m_Performance(&app->m_PerformanceTransfer),
      m_Panels(std::make_unique<CPanelWindows>(app, frame)), m_Context(std::make_unique<QObject>())
{
    // A display scale of zero or below counts as not set and gives a zoom of 1.0.
    m_Panels->SetZoom(app->m_Settings.m_DisplayScale > 0.0f ? app->m_Settings.m_DisplayScale : 1.0);
    m_Panels->m_WriteFavorites = [app](int instrumentId, int soundIndex) {
        app->WriteFavorites(&instrumentId, &soundIndex, false);
    };
    InstallSoundDialogHooks(m_Panels.get(), app, frame);
    // Answers with the chosen slot, or with -1 when the dialog is left by anything but OK; the
    // caller must test for -1 before it uses the result as a slot.
    m_Panels->m_ExpansionSlotDialog = [frame](CInstrument* module, int bankRow) {
        CExpansionSlotSelection dialog(module, bankRow, frame);
        return dialog.DoModal() == IDOK ? dialog.m_Slot : -1;
    };
    m_Panels->m_PartInitDialog = [app, frame](CInstrument* instrument, int labelArgument) {
        CDialogPartInit dialog(instrument, labelArgument, app, frame);
        dialog.DoModal();
    };
    // The results are written only after OK: on Cancel the caller's array and group keep their
    // values and the answer is false.
    m_Panels->m_LocalControlDialog = [frame](CInstrumentQL* arranger, int local[16], int* group) {
        CDialogLocalMIDI dialog(arranger, frame);
        if (dialog.DoModal() != IDOK)
            return false;
        // Copies as many entries as the dialog's array has, so that array must not grow beyond the
        // 16 the caller provides.
        std::copy(std::begin(dialog.m_Local), std::end(dialog.m_Local), local);
        *group = dialog.GetPartGroup();
        return true;
    };
    m_Panels->m_ChannelMessagesDialog = [frame, app](CInstrumentQL* arranger, int kind) {
        CDialogChannelMessages dialog(arranger, kind, app, frame);
        dialog.DoModal();
    };
}

CAppCommands::~CAppCommands()
{
    // The connections to this object and the update timer end here, before the main window goes.
    m_Context.reset();
}

// Walks the command table once, in order, and puts each action in the menu whose section is
// current, in one of two submenus, or directly on the main window. All connections have m_Context
// as their receiver, so they end with it.
void CAppCommands::CreateMenus()
{
    QMenuBar* bar = m_pFrame->menuBar();
    const std::vector<COMMAND_ENTRY>& table = CommandTable();
    // Every command gets its action (texts and keys from the table), owned by the main window so
    // that the keys work without a menu open.
    m_Rules.AddActions(&m_Actions, m_pFrame);
    // These three carry over from one table entry to the next. The two submenus are made when
    // their first command turns up, in the menu that is current then, and are not reset
    // afterwards: a later mode or USB command goes to the same submenu even if another menu has
    // begun.
    QMenu* menu = nullptr;
    QMenu* modes = nullptr;
    QMenu* usbMemory = nullptr;
    size_t section = 0;
    for (const COMMAND_ENTRY& entry : table) {
        // A loop and not a single test, so that two sections with the same first id would both be
        // passed. Example: section is 2 when the table reaches ID_SONG_NEW; "&Songs" becomes the
        // current menu and section goes to 3, waiting for ID_STYLE_NEW.
        while (section < std::size(kMenus) && entry.Id == kMenus[section].FirstId) {
            menu = kMenus[section].Title ? bar->addMenu(FromWindows1252(kMenus[section].Title)) : nullptr;
            if (menu) {
                // FindMenu searches by this name. "MIDI M&onitor" becomes "MIDI Monitor", so it is
                // not mistaken for "MIDI".
                menu->setObjectName(QString::fromLatin1(kMenus[section].Title).remove('&'));
                // The timer may be up to 250 ms behind; this brings the items up to date at the
                // moment the menu is seen.
                QObject::connect(menu, &QMenu::aboutToShow, m_Context.get(), [this] { UpdateActions(); });
            }
            ++section;
        }
        // The section has already advanced at this point, so a first command without an action
        // still opens its menu.
        QAction* action = m_Actions.Find(entry.Id);
        if (!action)
            continue;
        // Commands with check marks.
        int kind = 0, variation = 0;
        // ModeOfCommand and ScreenSizeOfCommand answer with a negative value for foreign ids, and
        // 0 is a valid answer, hence the test for >= 0. A new command that shows a check mark and
        // belongs to none of these families has to be added to kCheckable.
        if (ModeOfCommand(entry.Id) >= 0 || ScreenSizeOfCommand(entry.Id) >= 0 ||
            DivisionOfCommand(entry.Id, &kind, &variation) ||
            std::find(std::begin(kCheckable), std::end(kCheckable), entry.Id) != std::end(kCheckable))
            action->setCheckable(true);
        if ((entry.Id == ID_USB_MOUNTED_AT_QL || entry.Id == ID_USB_MOUNTED_AT_PC) && menu) {
            // Where the arranger's USB memory is mounted: a submenu of its own.
            if (!usbMemory) {
                usbMemory = menu->addMenu(QStringLiteral("USB Memory Mode"));
                usbMemory->setObjectName(QStringLiteral("USB Memory Mode"));
                QObject::connect(usbMemory, &QMenu::aboutToShow, m_Context.get(), [this] { UpdateActions(); });
            }
            usbMemory->addAction(action);
        } else if (ModeOfCommand(entry.Id) >= 0 && menu) {
            // The modes have a submenu of their own.
            if (!modes) {
                modes = menu->addMenu(QStringLiteral("Select Mode of Instrument"));
                modes->setObjectName(QStringLiteral("Select Mode of Instrument"));
                QObject::connect(modes, &QMenu::aboutToShow, m_Context.get(), [this] { UpdateActions(); });
            }
            modes->addAction(action);
        } else if (*entry.Text && menu) {
            // Reached only with a text and a current menu; an entry with an empty text goes to the
            // main window even in the middle of a menu's section.
            menu->addAction(action);
        } else {
            m_pFrame->addAction(action);  // keys or buttons only
        }
    }
    // The MIDI menu reads the performance list as the Performances menu does.
    if (QMenu* midi = FindMenu("MIDI")) {
        // This item is not registered in m_Actions, so UpdateAll does not reach it; UpdateActions
        // copies the enabled state of the Performances command to it.
        m_TransferAction = midi->addAction(FromWindows1252(kTransferText));
        // Sent through the main window as ID_PERFORMANCE_READ, so that both items take the same
        // path and there is only one place that does the work.
        QObject::connect(m_TransferAction, &QAction::triggered, m_Context.get(),
                         [this] { m_pFrame->OnCmdMsg(ID_PERFORMANCE_READ); });
    }
    // Sets the first states at once; otherwise the actions would keep their initial ones until the
    // timer's first tick.
    UpdateActions();
    // The keys of disabled commands do nothing, so the state is kept current while idle.
    m_UpdateTimer = new QTimer(m_Context.get());
    QObject::connect(m_UpdateTimer, &QTimer::timeout, m_Context.get(), [this] { UpdateActions(); });
    m_UpdateTimer->start(kUpdatePeriodMs);
}

// The title is the object name, which is the menu's text without '&'. The search goes down through
// the children, so submenus such as "USB Memory Mode" are found too. Null when there is no such
// menu.
QMenu* CAppCommands::FindMenu(const char* title) const
{
    return m_pFrame->menuBar()->findChild<QMenu*>(QString::fromLatin1(title));
}

// Takes one snapshot and lets m_Rules read it for the whole pass. Without m_InPass each request
// for the state would run BuildState again, which walks the instrument list and copies the recent
// files, and the actions of one pass could be judged by different states.
void CAppCommands::UpdateActions()
{
    m_PassState = BuildState();
    m_InPass = true;
    m_Actions.UpdateAll();
    // Has to be cleared before the pass ends: a command run later would otherwise be checked
    // against the old snapshot and not against the current state.
    m_InPass = false;
    // Null until CreateMenus has made the item, and it stays null when there is no MIDI menu.
    if (m_TransferAction)
        if (QAction* read = m_Actions.Find(ID_PERFORMANCE_READ))
            m_TransferAction->setEnabled(read->isEnabled());
}

QAction* CAppCommands::GetTransferAction() const
{
    return m_TransferAction;
}

// Tells whether the program does anything for a command. OnCmdMsg leaves an unwired id to others
// by returning FALSE, and OnUpdateCmdUI disables it, so a new command stays grey until it has an
// entry in RunTable or is covered by one of the other tests here.
bool CAppCommands::IsWired(UINT id)
{
    // What RunCommand runs, the performance commands and the ones wired elsewhere.
    int kind = 0, variation = 0, chord = 0;
    return RecentFileOfCommand(id) >= 0 || ModeOfCommand(id) >= 0 || ScreenSizeOfCommand(id) >= 0 ||
           DivisionOfCommand(id, &kind, &variation) || ChordOfCommand(id, &chord) || FindRun(id) ||
           IsPerformanceCommand(id) ||
           std::find(std::begin(kWiredElsewhere), std::end(kWiredElsewhere), id) != std::end(kWiredElsewhere);
}

// Collects everything the rules look at by value, so that the result stays consistent while it is
// used. Values shared with other threads are loaded once each; the snapshot as a whole is not
// atomic, and two fields may stem from slightly different moments.
COMMAND_STATE CAppCommands::BuildState()
{
    CMiruvoApp& app = *m_pApp;
    COMMAND_STATE s;
    s.TaskState = app.m_TaskState.load();
    s.Busy = app.m_Busy.load() != 0;
    s.Playing = app.m_Playing.load() != 0;
    s.InitialConfigPending = app.m_InitialConfigPending;
    s.OperationMode = app.GetOperationMode();
    CEditorSong* song = app.m_EditorPlayer.GetSong();
    CEditorStyle* style = app.m_EditorPlayer.GetStyle();
    s.SongLoaded = song != nullptr;
    s.StyleLoaded = style != nullptr;
    // The modified and event flags are false without a document, so the rules need no separate
    // check for one.
    s.SongModified = song && song->GetModifiedFlag();
    s.StyleModified = style && style->GetModifiedFlag();
    s.SongHasEvents = song && song->HasEvents();
    s.StyleHasEvents = style && style->HasEvents();
    CPlayThread* play = app.m_EditorPlayer.GetPlayThread();
    s.PlayThread = play != nullptr;
    // A play thread can exist and be idle: PlayThread is then true and PlayThreadPlaying false.
    s.PlayThreadPlaying = play && play->GetPlayState() != PLAY_STATE_IDLE;
    s.PlayPanelOpen = app.IsPlayPanelOpen();
    // The ids serve directly as indexes. The loop relies on the arranger ids from INSTRUMENT_QL_4M
    // to INSTRUMENT_QL_6 being consecutive and on ArrangerEnabled having room for the highest of
    // them.
    for (int id = INSTRUMENT_QL_4M; id <= INSTRUMENT_QL_6; ++id)
        s.ArrangerEnabled[id] = app.m_Settings.IsInstrumentEnabled(id);
    // The acquire load orders the reads of the list after the read of the count, so an entry
    // stored before a releasing increase of the count is seen complete. The other loops over the
    // instruments and controllers do the same.
    for (int i = 0; i < app.m_InstrumentCount.load(std::memory_order_acquire); ++i) {
        CInstrument* instrument = app.m_InstrumentList[i];
        if (instrument->IsArrangerQL())
            s.HasArrangerQL = true;
        if (app.m_Settings.GetInstrumentSettings(instrument->m_TypeId))
            s.HasInstrumentRecord = true;
    }
    s.AllConnected = app.AreAllInstrumentsConnected();
    // Only the value 1 counts as active; another non-zero value of the state is not reported as a
    // working connection.
    s.MidiInActive = app.m_MidiActive.load() == 1;
    s.MidiOutActive = app.m_MidiOutActive.load() == 1;
    // All eight places are copied, whatever they hold, so that the position in RecentFiles equals
    // the file index that RecentFileOfCommand yields.
    for (int i = 0; i < 8; ++i)
        s.RecentFiles.push_back(app.m_RecentFiles.Get(i));
    s.LookUpTableDialogOpen = app.IsLookUpTableDialogOpen();
    // Index 0 is the sender for controllers, index 1 the one for files, as in the handler table.
    // An object whose window is gone counts as closed.
    for (int i = 0; i < 2; ++i)
        s.MessageSenderOpen[i] = app.m_DlgMessageSender[i] && app.m_DlgMessageSender[i]->HasWindow();
    s.NewsThread = app.m_pNewsThread != nullptr;
    s.MonitorInKind = app.m_OnlineMonitor.GetInKind();
    // Without an active monitor tab the tab fields keep the defaults of COMMAND_STATE, and
    // MonitorTab tells the rules that they say nothing about a tab.
    if (COutputTab* tab = ActiveMonitorTab()) {
        s.MonitorTab = true;
        s.TabColourMode = tab->m_ColourMode;
        s.TabNumberBase = tab->m_Format;
        s.TabAutoScroll = tab->m_bAutoScroll;
        // A tab may lack a monitor state; it then counts as monitoring neither direction.
        s.TabMonitorIn = tab->m_pMonitorState && tab->m_pMonitorState->monitorIn.load();
        s.TabMonitorOut = tab->m_pMonitorState && tab->m_pMonitorState->monitorOut.load();
    }
    // Pane 0 is the message window and pane 1 the MIDI monitor, the same numbers that
    // ToggleOutputPane takes.
    s.MessageWindowVisible = m_pFrame->IsOutputPaneVisible(0);
    s.MidiMonitorVisible = m_pFrame->IsOutputPaneVisible(1);
    s.Toolbars = app.m_Settings.m_Toolbars;
    s.ToolbarIconSize = app.m_Settings.m_ToolbarIconSize;
    s.ScreenSize = app.m_Settings.m_ScreenSize;
    return s;
}

// The order of the tests matters. The combo ids come first because IsWired does not look for them,
// and the performance ids come before IsWired because it answers true for them and they would end
// up in m_Rules. FALSE means that the command was not handled here.
BOOL CAppCommands::OnCmdMsg(UINT id)
{
    if (id == ID_COMBO_OPERATION_MODE) {
        CComboBox* combo = m_pFrame->FindModeComboButton(ID_COMBO_OPERATION_MODE);
        // A missing combo and a combo without a selection both give -1, which is passed on as the
        // mode; GetItemData is reached only with a valid combo and index.
        int index = combo ? combo->GetCurSel() : -1;
        ChangeModeFromCombo(this, index >= 0 ? static_cast<int>(combo->GetItemData(index)) : -1);
        return TRUE;
    }
    if (id == ID_COMBO_STYLE_DIVISION || id == ID_COMBO_STYLE_VARIATION || id == ID_COMBO_STYLE_CHORD_TYPE) {
        OnStyleCombo(id);
        return TRUE;
    }
    if (IsPerformanceCommand(id))
        return m_Performance.OnCmdMsg(id);
    if (!IsWired(id))
        return FALSE;
    return m_Rules.OnCmdMsg(id);
}

// FALSE leaves the state to others: for a null ui and for ids that are not in the command table. A
// command in the table without work is answered here by disabling it.
BOOL CAppCommands::OnUpdateCmdUI(CCmdUI* ui)
{
    if (!ui)
        return FALSE;
    if (IsPerformanceCommand(ui->m_nID))
        return m_Performance.OnUpdateCmdUI(ui);
    if (!FindCommand(ui->m_nID))
        return FALSE;
    if (!IsWired(ui->m_nID)) {
        // The program has no work for it.
        ui->Enable(FALSE);
        return TRUE;
    }
    return m_Rules.OnUpdateCmdUI(ui);
}

// Called back by m_Rules. The command families that carry a number in their id are decoded first,
// the single commands are then looked up in the table. An id that fits nowhere does nothing; that
// is the normal case for those in kWiredElsewhere.
void CAppCommands::RunCommand(UINT id)
{
    CMiruvoApp& app = *m_pApp;
    int kind = 0, variation = 0, chord = 0;
    // The first recent file and the first mode have the index 0, so the tests are for >= 0 and not
    // for non-zero.
    if (int file = RecentFileOfCommand(id); file >= 0)
        app.OpenRecentFile(file);
    else if (int mode = ModeOfCommand(id); mode >= 0)
        RunModeCommand(mode);
    else if (ScreenSizeOfCommand(id) >= 0)
        SelectScreenSize(this, id);
    else if (DivisionOfCommand(id, &kind, &variation))
        app.m_EditorPlayer.SelectDivisionVariation(kind, variation);
    else if (ChordOfCommand(id, &chord))
        app.m_EditorPlayer.SelectChordType(chord);
    else if (const COMMAND_RUN* command = FindRun(id))
        command->Run(*this, id);
}

// Returns the first entry with the id, so a second entry for the same id would not be reached. The
// pointer leads into the static table and stays valid while the program runs; null means that
// there is no handler.
const CAppCommands::COMMAND_RUN* CAppCommands::FindRun(UINT id)
{
    const std::vector<COMMAND_RUN>& table = RunTable();
    auto found = std::find_if(table.begin(), table.end(), [id](const COMMAND_RUN& run) { return run.Id == id; });
    return found != table.end() ? &*found : nullptr;
}

std::vector<UINT> CAppCommands::RunTableIds()
{
    std::vector<UINT> ids;
    for (const COMMAND_RUN& run : RunTable())
        ids.push_back(run.Id);
    return ids;
}

// Built at the first call and kept. The handlers capture nothing: they get the object and the
// command's id as arguments, so one handler can serve several commands and tell them apart by the
// id.
const std::vector<CAppCommands::COMMAND_RUN>& CAppCommands::RunTable()
{
    using C = CAppCommands;
    // The work that several commands share.
    constexpr COMMAND_HANDLER showPlayPanel = [](C& c, UINT) {
        CEditorPlayer& player = c.m_pApp->m_EditorPlayer;
        const int mode = c.m_pApp->GetOperationMode();
        // The document must fit the mode: a style that is loaded while the song editor is active
        // does not open the panel.
        if ((mode == OPERATION_MODE_STYLE_EDITOR && player.GetStyle()) ||
            (mode == OPERATION_MODE_SONG_EDITOR && player.GetSong()))
            player.ShowPlayPanel(nullptr, false);
    };
    constexpr COMMAND_HANDLER reinitAdaptations = [](C& c, UINT) {
        c.m_pApp->ClearAllDefinedFlags();
        c.m_pApp->OnRedrawViews();
    };
    constexpr COMMAND_HANDLER resetSounds = [](C& c, UINT) {
        // CleanAllLookUpTables runs only after an explicit Yes; closing or declining the question
        // leaves the tables alone.
        if (c.m_pApp->ShowMessageBox("If you continue, all modifications of the\nsounds, patches, controllers, "
                                     "effects, etc.\nwill be lost.\nDo you really want to continue?",
                                     MB_YESNO | MB_ICONQUESTION) == IDYES) {
            c.m_pApp->CleanAllLookUpTables();
            c.m_pApp->OnRedrawViews();
        }
    };
    constexpr COMMAND_HANDLER freeze = [](C& c, UINT) { c.m_pApp->m_EditorPlayer.FreezeData(); };
    constexpr COMMAND_HANDLER loadStyle = [](C& c, UINT id) {
        // The arguments ask about the song or style and about the performance lists, but not about
        // the manager. The file is not opened when the user keeps the changes. ID_STY_STYLE_LOAD
        // opens with type 3, the other two commands with type 2, and only
        // ID_STYLE_LOAD_WITH_OPTION sets the last argument.
        if (c.m_pApp->QueryDiscardChanges(false, true, true))
            c.m_pApp->m_EditorPlayer.OpenStyleFile(id == ID_STY_STYLE_LOAD ? 3 : 2, id == ID_STYLE_LOAD_WITH_OPTION);
    };
    constexpr COMMAND_HANDLER saveStyle = [](C& c, UINT) { c.m_pApp->m_EditorPlayer.SaveStyleFile(nullptr, 2, true); };
    constexpr COMMAND_HANDLER refuseStySave = [](C& c, UINT) {
        c.m_pApp->ShowMessageBox("Yamaha styles cannot be written.", MB_OK);
    };
    constexpr COMMAND_HANDLER eventEditor = [](C& c, UINT) { c.OpenEventEditor(); };
    constexpr COMMAND_HANDLER selectArranger = [](C& c, UINT id) {
        // Each id other than the two tested falls through to INSTRUMENT_QL_6. A further arranger
        // command needs a branch of its own, here and in instrumentSettings, or it would act on
        // the wrong instrument.
        SelectArranger(&c, id == ID_SELECT_QL_3    ? INSTRUMENT_QL_3
                           : id == ID_SELECT_QL_4M ? INSTRUMENT_QL_4M
                                                   : INSTRUMENT_QL_6);
    };
    constexpr COMMAND_HANDLER instrumentSettings = [](C& c, UINT id) {
        c.m_pApp->EditInstrumentSettings(id == ID_SETTINGS_QL_4M ? INSTRUMENT_QL_4M
                                         : id == ID_SETTINGS_QL_3 ? INSTRUMENT_QL_3
                                                                  : INSTRUMENT_QL_6);
    };
    // The display of the MIDI monitor's active tab.
    constexpr COMMAND_HANDLER monitorTab = [](C& c, UINT id) {
        COutputTab* tab = c.ActiveMonitorTab();
        if (!tab)
            return;
        switch (id) {
        case ID_OUTPUT_CLEAR:
            tab->OnClearDisplay();
            break;
        case ID_OUTPUT_COLOURS_TOGGLE:
            // Switches between 0 and 2. A tab that stands at 1 goes to 0 first and reaches 2 with
            // the next press.
            tab->m_ColourMode = tab->m_ColourMode != 0 ? 0 : 2;
            tab->ApplyDisplaySettings(FALSE);
            break;
        case ID_OUTPUT_FORMAT_TOGGLE:
            // 2 becomes 1, and every other value becomes 2.
            tab->m_Format = tab->m_Format == 2 ? 1 : 2;
            tab->ApplyDisplaySettings(TRUE);
            break;
        case ID_OUTPUT_AUTO_SCROLL_TOGGLE:
            tab->OnAutoScroll();
            break;
        case ID_MONITOR_MIDI_OUT:
            tab->OnMonitorMidiOut();
            break;
        case ID_MONITOR_MIDI_IN:
            tab->OnMonitorMidiIn();
            break;
        default:
            break;
        }
    };

    static const std::vector<COMMAND_RUN> table = {
        // File
        {ID_FILE_OPEN,
         [](C& c, UINT) {
             CEditorPlayer& player = c.m_pApp->m_EditorPlayer;
             const int mode = c.m_pApp->GetOperationMode();
             if (!c.CloseEditorDocuments())
                 return;
             if (mode == OPERATION_MODE_SONG_EDITOR)
                 player.OpenSongFile(0);
             else if (mode == OPERATION_MODE_STYLE_EDITOR)
                 player.OpenStyleFile(0, false);
         }},
        {ID_SAVE_CONFIGURATION, [](C& c, UINT) { SaveConfigurationCommand(&c, false); }},
        {ID_SAVE_CONFIGURATION_AS, [](C& c, UINT) { SaveConfigurationCommand(&c, true); }},
        // Instrument
        {ID_SELECT_QL_3, selectArranger},
        {ID_SELECT_QL_4M, selectArranger},
        {ID_SELECT_QL_6, selectArranger},
        {ID_INIT_INSTRUMENT_FOR_MODE, [](C& c, UINT) { c.InitInstrumentForMode(); }},
        {ID_CHECK_MIDI_SETTINGS, [](C& c, UINT) { c.RunMidiChecks(); }},
        // Songs
        {ID_SONG_NEW, [](C& c, UINT) { c.m_pApp->m_EditorPlayer.CreateSong(nullptr); }},
        {ID_SONG_LOAD, [](C& c, UINT) { c.m_pApp->m_EditorPlayer.OpenSongFile(2); }},
        {ID_SONG_SAVE,
         [](C& c, UINT) {
             if (c.m_pApp->m_EditorPlayer.SaveSongFile(2, false) != 0)
                 c.m_pApp->ShowMessageBox("Error while saving the data", MB_OK);
         }},
        {ID_SONG_SAVE_AS, [](C& c, UINT) { c.m_pApp->m_EditorPlayer.SaveSongFile(2, true); }},
        {ID_SONG_CLOSE,
         [](C& c, UINT) {
             CEditorPlayer& player = c.m_pApp->m_EditorPlayer;
             // The question comes only when there is a song; in the song editor without one
             // CloseSong still runs. Outside the song editor the command does nothing.
             if (c.m_pApp->GetOperationMode() != OPERATION_MODE_SONG_EDITOR ||
                 (player.GetSong() && !c.CloseEditorDocuments()))
                 return;
             player.CloseSong();
         }},
        {ID_SONG_PLAY_PANEL, showPlayPanel},
        {ID_PLAY_PANEL, showPlayPanel},
        {ID_SONG_REINIT_ADAPTATIONS, reinitAdaptations},
        {ID_SONG_FREEZE, freeze},
        {ID_EVENT_EDITOR_SONG, eventEditor},
        {ID_EVENT_EDITOR, eventEditor},
        {ID_SONG_RESET_SOUNDS, resetSounds},
        {ID_FREEZE_DATA, freeze},
        {ID_ASSIGN_ALL_SUGGESTED, [](C& c, UINT) { c.m_pApp->m_EditorPlayer.AcceptAllSuggestions(); }},
        // Styles
        {ID_STYLE_NEW,
         [](C& c, UINT) {
             if (c.CloseEditorDocuments())
                 c.m_pApp->m_EditorPlayer.LoadStyle(nullptr, false, false);
         }},
        {ID_STYLE_LOAD, loadStyle},
        {ID_STYLE_SAVE, saveStyle},
        {ID_STYLE_SAVE_AS, saveStyle},
        {ID_STY_STYLE_LOAD, loadStyle},
        {ID_STY_STYLE_SAVE, refuseStySave},
        {ID_STY_STYLE_SAVE_AS, refuseStySave},
        {ID_STYLE_IMPORT_MODULES,
         [](C& c, UINT) {
             // With a style loaded the import starts at once; without one the user has to agree
             // first, since the imported elements need a style to go into.
             if (!c.m_pApp->m_EditorPlayer.GetStyle() &&
                 c.m_pApp->ShowMessageBox("Currently no style selected/loaded.\nDo you want to create and init a "
                                          "new style?\n(This is mandatory for the import of\nstyle elements from "
                                          "MIDI files)",
                                          MB_YESNO | MB_ICONQUESTION) != IDYES)
                 return;
             c.m_pApp->m_EditorPlayer.OpenStyleFile(5, false);
         }},
        {ID_STYLE_EXPORT_MODULES,
         [](C& c, UINT) {
             CMiruvoApp& app = *c.m_pApp;
             if (app.GetOperationMode() == OPERATION_MODE_STYLE_EDITOR && app.m_EditorPlayer.GetStyle() && app.m_pWindows)
                 app.m_pWindows->RunStyleExport(app.m_EditorPlayer.GetStyle());
         }},
        {ID_STYLE_PLAY_PANEL, showPlayPanel},
        {ID_STYLE_REINIT_ADAPTATIONS, reinitAdaptations},
        {ID_STYLE_FREEZE, freeze},
        {ID_EVENT_EDITOR_STYLE, eventEditor},
        {ID_STYLE_RESET_SOUNDS, resetSounds},
        {ID_STYLE_FREEZE_VARIANT_1, freeze},
        {ID_STYLE_FREEZE_VARIANT_2, freeze},
        {ID_STYLE_FREEZE_VARIANT_3, freeze},
        {ID_STYLE_FREEZE_VARIANT_4, freeze},
        {ID_STYLE_LOAD_WITH_OPTION, loadStyle},
        {ID_STYLE_DISCARD_QUERY,
         [](C& c, UINT) {
             if (c.m_pApp->GetOperationMode() == OPERATION_MODE_STYLE_EDITOR)
                 c.m_pApp->QueryDiscardChanges(false, true, true);
         }},
        // Adaptation
        {ID_LOOK_UP_TABLES,
         [](C& c, UINT) {
             // The look-up-table dialog closed when it has a window, else opened without a part.
             c.m_pApp->ShowLookUpTableDialog(!c.m_pApp->IsLookUpTableDialogOpen(), INSTRUMENT_NONE, -1, -1);
         }},
        {ID_USER_INSTRUMENTS, [](C& c, UINT) { c.m_pApp->OnEditUserInstruments(); }},
        {ID_SOUND_SELECTION, [](C& c, UINT) { c.m_pApp->OnSoundSelection(); }},
        // MIDI
        {ID_SHOW_MIDI_DEVICES, [](C& c, UINT) { c.ShowMidiDevices(); }},
        {ID_MESSAGE_SENDER_CONTROLLERS, [](C& c, UINT) { c.ToggleMessageSender(0); }},
        {ID_MESSAGE_SENDER_FILES, [](C& c, UINT) { c.ToggleMessageSender(1); }},
        {ID_SYSEX_COMPOSER, [](C& c, UINT) { c.ToggleSysExComposer(); }},
        {ID_TEST_MIDI_CONNECTION, [](C& c, UINT) { c.TestMidiConnection(); }},
        {ID_SHOW_MIDI_MONITOR, [](C& c, UINT) { c.ToggleOutputPane(1); }},
        {ID_ONLINE_MONITOR, [](C& c, UINT) { c.m_pApp->m_OnlineMonitor.Run(c.m_pApp); }},
        {ID_RECORD_MIDI_IN, [](C& c, UINT) { c.ToggleRecordMidiIn(); }},
        {ID_CONVERT_MIDI_TO_CSV, [](C& c, UINT) { c.m_pApp->ConvertMidiFile(0); }},
        {ID_CONVERT_MIDI_TO_MIDI, [](C& c, UINT) { c.m_pApp->ConvertMidiFile(1); }},
        {ID_SEND_SETTINGS,
         [](C& c, UINT) {
             // The configuration sent to every enabled instrument (no file).
             for (int instrument = 0; instrument <= 3; ++instrument)
                 if (c.m_pApp->m_Settings.IsInstrumentEnabled(instrument))
                     c.m_pApp->SaveConfiguration(false, true, 0, instrument);
         }},
        // Settings
        {ID_GLOBAL_SETTINGS, [](C& c, UINT) { c.m_pApp->EditGlobalSettings(true); }},
        {ID_SETTINGS_QL_6, instrumentSettings},
        {ID_SETTINGS_QL_4M, instrumentSettings},
        {ID_SETTINGS_QL_3, instrumentSettings},
        {ID_SETTINGS_SOUND_MODULE, [](C& c, UINT) { c.m_pApp->EditInstrumentSettings(INSTRUMENT_SOUND_MODULE); }},
        // View
        {ID_SHOW_TOOLBARS,
         [](C& c, UINT) {
             CWorkspaceSettings& settings = c.m_pApp->m_Settings;
             // A negative value counts as hidden, like 0, so the command always ends with 0 or 1.
             // The setting is changed before ShowToolbars, which takes no argument, and is saved
             // at once.
             settings.m_Toolbars = settings.m_Toolbars > 0 ? 0 : 1;
             c.m_pFrame->ShowToolbars();
             c.m_pApp->SaveSettings(false);
         }},
        {ID_TOOLBAR_ICONS_16, [](C& c, UINT) { SelectToolbarIconSize(&c, 16); }},
        {ID_TOOLBAR_ICONS_24, [](C& c, UINT) { SelectToolbarIconSize(&c, 24); }},
        {ID_TOOLBAR_ICONS_32, [](C& c, UINT) { SelectToolbarIconSize(&c, 32); }},
        {ID_REDRAW_VIEWS, [](C& c, UINT) { c.m_pApp->OnRedrawViews(); }},
        {ID_REINIT_VIEWS, [](C& c, UINT) { c.m_Panels->UpdateDocument(nullptr); }},
        {ID_REOPEN_VIEWS, [](C& c, UINT) { c.ReopenInstrumentViews(); }},
        {ID_SHOW_MESSAGE_WINDOW, [](C& c, UINT) { c.ToggleOutputPane(0); }},
        {ID_OUTPUT_HIDE,
         [](C& c, UINT) {
             // Ignored while the program is starting. Afterwards the pane is set to auto-hide
             // before it is hidden, the same order as in ToggleOutputPane.
             if (c.m_pApp->m_TaskState.load() != TASK_STARTING) {
                 c.m_pApp->SetOutputPaneAutoHide(true, 1);
                 c.m_pApp->ShowOutputPane(false, 1);
             }
         }},
        {ID_OUTPUT_CLEAR, monitorTab},
        {ID_OUTPUT_COLOURS_TOGGLE, monitorTab},
        {ID_OUTPUT_FORMAT_TOGGLE, monitorTab},
        {ID_OUTPUT_AUTO_SCROLL_TOGGLE, monitorTab},
        {ID_MONITOR_CLEAR,
         [](C& c, UINT) {
             if (COutputWnd* monitor = c.m_pFrame->GetMonitorWnd())
                 monitor->OnClearDisplay();
         }},
        // MIDI monitor
        {ID_MONITOR_MIDI_OUT, monitorTab},
        {ID_MONITOR_MIDI_IN, monitorTab},
        // Help
        {ID_APP_ABOUT,
         [](C&, UINT) {
             CAboutDlg about;
             about.DoModal();
         }},
        {ID_NEWS_TICKER,
         [](C& c, UINT) {
             CMiruvoApp& app = *c.m_pApp;
             // A running check and an open ticker both refuse a second start, with a message. The
             // version command below tests only for the running thread and then stays silent.
             if (app.m_pNewsThread || app.IsNewsTickerOpen())
                 app.ShowMessageBox("Cannot connect to the news server due to other tasks", MB_OK);
             else
                 app.StartNewsCheck(false, false, false);
         }},
        {ID_LATEST_VERSION,
         [](C& c, UINT) {
             // Asked for, so the ticker shows how it goes.
             if (!c.m_pApp->m_pNewsThread)
                 c.m_pApp->StartNewsCheck(false, true, false);
         }},
        // Keys only
        {ID_LOG_FILE,
         [](C& c, UINT) {
             // The recorder keeps a logging state of its own; it is brought in line with the
             // application's before the log file command acts on it.
             c.m_pApp->m_Recorder.SetLogging(c.m_pApp->m_Logging.load());
             c.m_pApp->m_Recorder.OnLogFile();
         }},
        {ID_SUBSTITUTE_TABLE,
         [](C& c, UINT) { c.m_pApp->m_Recorder.OnSubstituteTable(c.m_pApp->m_EditorPlayer.GetSong()); }},
        {ID_LOG_TEXT, [](C& c, UINT) { c.WriteUserMarker(); }},
        {ID_SHOW_MESSAGES_6E,
         [](C& c, UINT) {
             CWorkspaceSettings& settings = c.m_pApp->m_Settings;
             settings.m_ShowMessages6E = settings.m_ShowMessages6E ? 0 : 1;
         }},
        {ID_TOGGLE_FRAMING,
         [](C& c, UINT) {
             // Only 1 turns into 0; any other value turns into 1. Without a QL_4M in the list
             // nothing happens.
             if (CInstrument* arranger = c.m_pApp->FindInstrument(INSTRUMENT_QL_4M))
                 arranger->m_Framing.store(arranger->m_Framing.load() == 1 ? 0 : 1);
         }},
        {ID_EFFECT_SWITCH_ON, [](C& c, UINT) { c.m_pApp->SendEffectSwitch(true); }},
        {ID_EFFECT_SWITCH_OFF, [](C& c, UINT) { c.m_pApp->SendEffectSwitch(false); }},
        {ID_SONG_DUMP, [](C& c, UINT) { c.m_pApp->OnSongDump(); }},
        {ID_SOUND_SCAN, [](C& c, UINT) { c.m_pApp->OnSoundScan(); }},
        {ID_CONVERT_STYLE_FOLDER, [](C& c, UINT) { c.m_pApp->ConvertStyleFolder("stl"); }},
    };
    return table;
}

bool CAppCommands::CloseEditorDocuments()
{
    // The editors' documents dropped after the question; false when the user keeps them.
    CEditorPlayer& player = m_pApp->m_EditorPlayer;
    // On a refusal nothing has been touched yet, so the caller can simply give up its command.
    if (!player.QueryClose())
        return false;
    // The documents are detached first and the panes told afterwards, so that the track and table
    // panes refresh when the player no longer holds them.
    player.DetachDocuments();
    m_pApp->UpdateTrackPane(nullptr, nullptr, nullptr, 19);
    // The table pane is reached through the window interface, which may be missing; the track pane
    // goes through the application itself.
    if (m_pApp->m_pWindows)
        m_pApp->m_pWindows->UpdateTablePane(19);
    return true;
}

void CAppCommands::OnStyleCombo(UINT id)
{
    // The style element from the style toolbar: with a style loaded and a selection.
    CComboBox* combo = m_pFrame->FindComboButton(id);
    // Choices from a combo are ignored while the toolbars are switched off in the settings, even
    // if the control still exists.
    if (!combo || m_pApp->m_Settings.m_Toolbars <= 0 || !m_pApp->m_EditorPlayer.GetStyle())
        return;
    const int index = combo->GetCurSel();
    if (index < 0)
        return;
    const int value = static_cast<int>(combo->GetItemData(index));
    // Only the element whose combo was used gets a pointer, the other two are null. For
    // ID_COMBO_STYLE_CHORD_TYPE the call is (nullptr, nullptr, &value). The pointer leads to a
    // local variable and is good only during the call.
    m_pApp->m_EditorPlayer.SelectStyleElement(id == ID_COMBO_STYLE_DIVISION ? &value : nullptr,
                                              id == ID_COMBO_STYLE_VARIATION ? &value : nullptr,
                                              id == ID_COMBO_STYLE_CHORD_TYPE ? &value : nullptr);
}

void CAppCommands::RunModeCommand(int mode)
{
    // Song and style and the performance lists are asked about, not the manager.
    if (!m_pApp->QueryDiscardChanges(false, true, true))
        return;
    // A result other than 0 means that the mode could not be selected; the global settings then
    // open so that the user can correct them.
    if (m_pApp->SelectOperationMode(mode, true, true) != 0)
        m_pApp->EditGlobalSettings(true);
}

// Goes through the enabled instruments: an arranger gets the current mode selected again, and each
// one is asked for its version.
void CAppCommands::InitInstrumentForMode()
{
    CMiruvoApp& app = *m_pApp;
    for (int i = 0; i < app.m_InstrumentCount.load(std::memory_order_acquire); ++i) {
        CInstrument* instrument = app.m_InstrumentList[i];
        if (!app.m_Settings.IsInstrumentEnabled(instrument->m_TypeId))
            continue;
        // The second argument is false, unlike in RunModeCommand: the mode is the current one, and
        // keeping it because it has not changed would make the command pointless. If the user
        // refuses the question, the selection is skipped and the version request below is still
        // sent.
        if (instrument->IsArrangerQL() && app.QueryDiscardChanges(false, true, true) &&
            app.SelectOperationMode(app.GetOperationMode(), false, true) != 0)
            app.EditGlobalSettings(true);
        instrument->RequestVersionInfo(&app);
    }
}

// Stops only a capture that this command would have started. While the monitor's input is captured
// for another purpose, neither branch applies and that capture goes on undisturbed.
void CAppCommands::ToggleRecordMidiIn()
{
    COnlineMonitorMIDI& monitor = m_pApp->m_OnlineMonitor;
    if (monitor.GetInKind() == CAPTURE_IN_LOG)
        monitor.StopCapture(monitor.GetInId(), 0, m_pApp);
    else if (monitor.GetInKind() == CAPTURE_NONE)
        monitor.StartCapture(CAPTURE_CHOOSE, CAPTURE_IN_LOG, true, m_pApp);
}

// Without logging the dialog is not even shown, so nobody types a text that has nowhere to go. An
// empty comment writes no marker.
void CAppCommands::WriteUserMarker()
{
    if (!m_pApp->m_Logging.load())
        return;
    CDialogLogfileText dialog(m_pFrame);
    if (dialog.DoModal() != IDOK || dialog.m_Comment.IsEmpty())
        return;
    m_pApp->WriteLogMarker(dialog.m_Comment, LOG_SELECT_ALL, LOG_SELECT_ALL, false);
}

// Null both when there is no monitor window and when it has no active tab; callers have to check.
COutputTab* CAppCommands::ActiveMonitorTab() const
{
    COutputWnd* monitor = m_pFrame->GetMonitorWnd();
    return monitor ? monitor->GetActiveMonitorTab() : nullptr;
}

void CAppCommands::ToggleOutputPane(int pane)
{
    // A visible pane goes to auto-hide and away; a hidden one is pinned and shown.
    const BYTE selector = static_cast<BYTE>(pane);
    // Read once, before the auto-hide call, which may change what is visible. Both calls below
    // must work from the same answer, or the pane could be hidden and shown again in one go.
    const bool visible = m_pFrame->IsOutputPaneVisible(selector);
    // While the program closes, only the auto-hide state is set and the pane is neither shown nor
    // hidden.
    const bool exiting = m_pApp->m_TaskState.load() == TASK_CLOSING;
    m_pFrame->SetOutputPaneAutoHide(visible ? TRUE : FALSE, selector, m_pApp->m_Settings.m_MonitorDocking);
    if (!exiting)
        m_pFrame->ShowOutputPane(visible ? FALSE : TRUE, selector);
}

// The marks are kept in a set, so repeated changes of one page cost a single redraw. They stay
// until a RefreshViews for a fitting kind and part takes them; a part of -1 stands for all pages
// of the kind.
void CAppCommands::MarkViewsDirty(int kind, int part)
{
    m_DirtyViews.insert({kind, part});
}

// ---- CCommandFlowHost.

std::vector<int> CAppCommands::InstrumentIds()
{
    std::vector<int> ids;
    for (int i = 0; i < m_pApp->m_InstrumentCount.load(std::memory_order_acquire); ++i)
        ids.push_back(m_pApp->m_InstrumentList[i]->m_TypeId);
    return ids;
}

std::vector<int> CAppCommands::ControllerIds()
{
    std::vector<int> ids;
    for (int i = 0; i < m_pApp->m_ControllerCount.load(std::memory_order_acquire); ++i)
        ids.push_back(m_pApp->m_ControllerList[i]->m_TypeId);
    return ids;
}

// Looks among the instruments present, while HasSettingsRecord looks in the settings; an id can
// have one without the other.
bool CAppCommands::HasInstrument(int id)
{
    return m_pApp->FindInstrument(id) != nullptr;
}

bool CAppCommands::HasSettingsRecord(int id)
{
    return m_pApp->m_Settings.GetInstrumentSettings(id) != nullptr;
}

bool CAppCommands::IsArrangerQL(int id)
{
    return m_pApp->FindArrangerQL(id) != nullptr;
}

bool CAppCommands::IsInstrumentEnabled(int id)
{
    return m_pApp->m_Settings.IsInstrumentEnabled(id);
}

void CAppCommands::SetInstrumentFlag(int id, BYTE value)
{
    m_pApp->SetInstrumentFlag(id, value);
}

// The maker's name serves as the family; an id without an instrument gives an empty text, as in
// ModelName.
CString CAppCommands::FamilyName(int id)
{
    CInstrument* instrument = m_pApp->FindInstrument(id);
    return instrument ? instrument->m_MakerName : CString();
}

CString CAppCommands::ModelName(int id)
{
    CInstrument* instrument = m_pApp->FindInstrument(id);
    return instrument ? instrument->m_ModelName : CString();
}

int CAppCommands::GetTaskState()
{
    return m_pApp->m_TaskState.load();
}

int CAppCommands::GetOperationMode()
{
    return m_pApp->GetOperationMode();
}

bool CAppCommands::QueryDiscardChanges(int songStyle, int lists, int manager)
{
    // The two interfaces order their arguments differently: the manager comes last here and first
    // in the application's method. A call with (1, 1, 0) therefore becomes (false, true, true).
    // Swapping them would ask about the wrong changes.
    return m_pApp->QueryDiscardChanges(manager != 0, songStyle != 0, lists != 0);
}

void CAppCommands::Log(const char* text)
{
    // The text is passed as an argument and not as the format, so that a percent sign in it is
    // printed and not interpreted.
    LogWrite(LogCategory::General, "%s", text);
}

int CAppCommands::ShowMessageBox(const char* text, UINT style)
{
    return m_pApp->ShowMessageBox(text, style);
}

// Returns true only after OK. Without a settings record or a window interface, and on Cancel, it
// returns false and leaves both the record and *mode as they were.
bool CAppCommands::RunArrangerSettings(int id, int* mode)
{
    INSTRUMENT_SETTINGS* record = m_pApp->m_Settings.GetInstrumentSettings(id);
    if (!record || !m_pApp->m_pWindows)
        return false;
    // The dialog works on a copy: Cancel leaves the record as it was.
    INSTRUMENT_SETTINGS copy = *record;
    // The dialog starts from the current mode, so a caller that gets the mode back unchanged can
    // tell that the user did not choose another.
    int chosen = m_pApp->GetOperationMode();
    int error = 0;
    if (m_pApp->m_pWindows->EditInstrumentSettings(id, &copy, &chosen, &error) != IDOK)
        return false;
    *record = copy;
    if (mode)
        *mode = chosen;
    return true;
}

void CAppCommands::CloseInstrumentDocuments(int id, bool withInstrumentView)
{
    m_pApp->CloseInstrumentDocuments(id, withInstrumentView);
}

// The id is looked up among the instruments first and then among the controllers; one that is
// known to neither is ignored. StopThreads searches in the same way.
void CAppCommands::StartThreads(int id)
{
    if (CInstrument* instrument = m_pApp->FindInstrument(id))
        instrument->StartThreads(m_pApp);
    else if (CController* controller = m_pApp->FindController(id))
        controller->StartThreads(m_pApp);
}

void CAppCommands::StopThreads(int id, bool wait)
{
    if (CInstrument* instrument = m_pApp->FindInstrument(id))
        instrument->StopThreads(wait, m_pApp);
    else if (CController* controller = m_pApp->FindController(id))
        controller->StopThreads(wait, m_pApp);
}

bool CAppCommands::CheckMidiThreads()
{
    // The application's method answers with 0 for success, the host interface with true.
    return m_pApp->CheckMidiThreads(true, true, false) == 0;
}

bool CAppCommands::ReopenPorts()
{
    // As Global Settings re-opens them: what is still open (a controller's port) is closed first,
    // so that no port is asked to open twice; the panes' tabs are those of the instruments now
    // enabled, before the connection's lines go to them.
    m_pApp->CloseMidiPorts();
    // Both panes are reset between the closing and the reopening, 0 and 1 being the same pane
    // numbers as elsewhere.
    m_pApp->ResetOutputTabs(0);
    m_pApp->ResetOutputTabs(1);
    const bool open = m_pApp->ReopenMidiConnections(true) == 0;
    // Done whether the ports opened or not, since the title has to follow a failure as well.
    m_pApp->UpdateBlockedTitle();
    return open;
}

int CAppCommands::SelectOperationMode(int mode, bool keepIfUnchanged, bool openEditorFile)
{
    return m_pApp->SelectOperationMode(mode, keepIfUnchanged, openEditorFile);
}

void CAppCommands::RequestVersionInfos()
{
    m_pApp->RequestVersionInfos();
}

void CAppCommands::SendLoopProbes(int value)
{
    m_pApp->SendLoopProbes(value);
}

void CAppCommands::SaveSettings()
{
    m_pApp->SaveSettings(false);
}

bool CAppCommands::HasModeCombo()
{
    return m_pFrame->FindModeComboButton(ID_COMBO_OPERATION_MODE) != nullptr;
}

void CAppCommands::RefillModeCombo()
{
    m_pFrame->RefreshModeCombo();
}

void CAppCommands::SaveConfiguration(bool newFile, int kind, int id)
{
    m_pApp->SaveConfigurationCommand(newFile, kind, id);
}

CWorkspaceSettings* CAppCommands::GetSettings()
{
    return &m_pApp->m_Settings;
}

void CAppCommands::ReopenInstrumentViews()
{
    // The windows opened again take the zoom of the settings.
    m_Panels->SetZoom(m_pApp->m_Settings.m_DisplayScale > 0.0f ? m_pApp->m_Settings.m_DisplayScale : 1.0);
    // Runs after the zoom has been set, as the new windows take it over; the final redraw covers
    // the windows that exist after the reopening.
    m_pApp->ReopenInstrumentViews(INSTRUMENT_ANY);
    m_Panels->RedrawAll();
}

void CAppCommands::EditGlobalSettings()
{
    m_pApp->EditGlobalSettings(true);
}

bool CAppCommands::ToolbarsCreated()
{
    // The main toolbar stands for all of them: the others are not checked.
    return m_pFrame->GetToolBarByResource(IDR_MAINFRAME) != nullptr;
}

void CAppCommands::SetLargeIcons(bool on, double ratio)
{
    // The product is cut down to whole pixels: a ratio of 1.5 gives 24, a ratio of 1.3 gives 20
    // from 20.8. With on false the ratio plays no part and the size is 16.
    const int pixels = on ? static_cast<int>(16 * ratio) : 16;
    for (CToolBar* toolbar : m_pFrame->GetCustomizableToolBars())
        toolbar->setIconSize(QSize(pixels, pixels));
}

// ---- CDisplayJobHost.

bool CAppCommands::IsSoundScanRunning()
{
    return m_pApp->IsSoundScanRunning();
}

int CAppCommands::GetPartWindowMode()
{
    return m_pApp->m_Settings.m_PartWindowMode;
}

// Redraws the open pages of a kind, for one part or with a negative part for all, and returns how
// many it redrew. A page is redrawn when a mark from MarkViewsDirty fits it or when its instrument
// or part holds a refresh flag; marks and flags are used up on the way.
int CAppCommands::RefreshViews(int kind, int part)
{
    // The Misc pages go with the Main pages of their parts.
    auto ofKind = [kind](int viewKind) {
        // Works in one direction only: a request for the Main pages takes the Misc pages along, a
        // request for the Misc pages leaves the Main pages out.
        return viewKind == kind || (kind == VIEW_KIND_PART_MAIN && viewKind == VIEW_KIND_PART_MISC);
    };
    // Pages marked by the model's posts (MarkViewsDirty), taken once.
    std::set<std::pair<int, int>> asked;
    for (auto it = m_DirtyViews.begin(); it != m_DirtyViews.end();) {
        // A negative part on either side fits every part. Example: a request for the Main pages of
        // part 3 takes the marks {Main, 3} and {Misc, 3} and leaves {Main, 5} for a later call.
        if (ofKind(it->first) && (part < 0 || it->second < 0 || it->second == part)) {
            asked.insert(*it);
            // Erasing invalidates the iterator, so the loop goes on with the one that erase
            // returns, and moves forward itself only in the other branch.
            it = m_DirtyViews.erase(it);
        } else {
            ++it;
        }
    }
    struct OPEN_PAGE {
        CMiruvoView* View;
        PANEL_PAGE_TYPE Page;
    };
    std::vector<OPEN_PAGE> pages;
    // Only the first view of a document is considered. Documents without a view, and views that
    // are not a CMiruvoView or have no page, are passed over.
    for (CMiruvoDoc* document : m_Panels->GetDocuments()) {
        PANEL_PAGE_TYPE page;
        CMiruvoView* view =
            document->GetViews().empty() ? nullptr : dynamic_cast<CMiruvoView*>(document->GetViews().front());
        if (view && m_Panels->GetViewPage(view, &page) && ofKind(page.ViewKind) && (part < 0 || page.Page == part))
            pages.push_back({view, page});
    }
    // The flags the instruments keep for the open pages, each read and cleared once.
    std::map<std::tuple<int, int, int>, bool> flags;
    // Reading a flag clears it, so a second window on the same page would find it already cleared.
    // The answers are therefore kept by instrument, kind and page for the length of this call, and
    // both windows are redrawn.
    auto flagged = [this, &flags](const PANEL_PAGE_TYPE& page) {
        CInstrument* instrument = m_pApp->FindInstrument(page.InstrumentId);
        const auto key = std::make_tuple(page.InstrumentId, page.ViewKind, page.Page);
        if (auto found = flags.find(key); found != flags.end())
            return found->second;
        bool dirty = false;
        // Instrument pages have two sources: an arranger keeps a flag for each page, another
        // instrument only m_Modified, which counts for its mixer page alone. The exchange reads
        // and clears in one step, so a change made by another thread in between is not lost.
        if (page.ViewKind == VIEW_KIND_INSTRUMENT_PAGE) {
            if (CInstrumentQL* arranger = m_pApp->FindArrangerQL(page.InstrumentId))
                dirty = arranger->TakeSubpageRefresh(page.Page);
            else if (instrument && page.Page == SOUND_MODULE_PAGE_MIXER)
                dirty = instrument->m_Modified.exchange(0) != 0;
        } else if (instrument && page.Page >= 0 && page.Page < instrument->m_PartCount && instrument->m_Parts &&
                   instrument->m_Parts[page.Page]) {
            CInstrumentPart* object = instrument->m_Parts[page.Page];
            // Both pages of the part read their flags together.
            const bool main = object->TakePageRefresh(VIEW_KIND_PART_MAIN);
            const bool misc = object->TakePageRefresh(VIEW_KIND_PART_MISC);
            // Both answers are stored, although only one page was asked for: the flags are cleared
            // now, and the part's other page, if it is open too, must still find its answer later
            // in the loop.
            flags[std::make_tuple(page.InstrumentId, VIEW_KIND_PART_MAIN, page.Page)] = main;
            flags[std::make_tuple(page.InstrumentId, VIEW_KIND_PART_MISC, page.Page)] = misc;
            return page.ViewKind == VIEW_KIND_PART_MAIN ? main : misc;
        }
        flags[key] = dirty;
        return dirty;
    };
    int redrawn = 0;
    for (const OPEN_PAGE& open : pages) {
        // Marks of the Main kind also apply to a Misc page: with the mark {Main, 3}, the open Misc
        // page of part 3 is redrawn. The last test below lets a mark set for the Misc page itself
        // count as well.
        const int asKind = open.Page.ViewKind == VIEW_KIND_PART_MISC ? VIEW_KIND_PART_MAIN : open.Page.ViewKind;
        const bool marked = asked.count({asKind, -1}) || asked.count({asKind, open.Page.Page}) ||
                            asked.count({open.Page.ViewKind, open.Page.Page});
        // flagged comes first on purpose: it has to run for marked pages too, because it clears
        // the flag. If the mark were tested first, the flag would survive and the next pass would
        // redraw the page once more for nothing.
        if (!flagged(open.Page) && !marked)
            continue;
        if (IsPartViewKind(open.Page.ViewKind)) {
            // A part page binds anew: the part's effect block or sub-parts may have changed.
            if (CInstrument* instrument = m_pApp->FindInstrument(open.Page.InstrumentId))
                instrument->ForwardPageCommand(m_pApp, open.View);
        }
        open.View->InvalidatePanelRect(-1, -1, -1, -1);
        ++redrawn;
    }
    return redrawn;
}

bool CAppCommands::IsPartPaneDirty()
{
    return m_pApp->m_PartPaneDirty.load() != 0;
}

void CAppCommands::UpdatePartPane(int code)
{
    // Cleared before the update: a change that arrives while the pane is being updated sets the
    // flag again and leads to another pass. Cleared afterwards, it would be lost.
    m_pApp->m_PartPaneDirty.store(0);
    m_pFrame->UpdatePartView(code);
}

bool CAppCommands::IsTrackPaneDirty()
{
    // The track and table panes share one byte: bit 1 is the track pane, bit 2 the table pane.
    return (m_pApp->m_TrackTablePanesDirty.load() & 1) != 0;
}

void CAppCommands::UpdateTrackPane(int code)
{
    // Clears its own bit in one atomic step and leaves the other pane's alone: 3 becomes 2. It
    // also comes before the update, so that a change made meanwhile is kept.
    m_pApp->m_TrackTablePanesDirty.fetch_and(static_cast<BYTE>(~1));
    m_pFrame->UpdateTrackView(nullptr, nullptr, nullptr, code);
}

bool CAppCommands::IsTablePaneDirty()
{
    return (m_pApp->m_TrackTablePanesDirty.load() & 2) != 0;
}

void CAppCommands::RefreshTablePane(int code)
{
    // The counterpart for the table pane: 3 becomes 1, and a pending track pane stays pending.
    m_pApp->m_TrackTablePanesDirty.fetch_and(static_cast<BYTE>(~2));
    m_pFrame->UpdateTableView(code);
}

DWORD CAppCommands::GetPendingTablePosition()
{
    return m_pApp->m_PendingTablePosition.load();
}

void CAppCommands::ClearPendingTablePosition()
{
    // Zero is the value for no pending position.
    m_pApp->m_PendingTablePosition.store(0);
}

bool CAppCommands::HasLookUpTableDialog()
{
    return m_pApp->IsLookUpTableDialogOpen();
}

void CAppCommands::ShowLookUpTableDialog(int instrument, int part, int item)
{
    // Only brings an open dialog to the given part and item; a closed one stays closed, so a
    // posted message cannot make it appear.
    if (m_pApp->IsLookUpTableDialogOpen())
        m_pApp->ShowLookUpTableDialog(true, instrument, part, item);
}

void CAppCommands::RecheckConnections()
{
    m_pApp->RecheckConnections();
}

void CAppCommands::SendConnectionChecks(bool repeat)
{
    m_pApp->SendConnectionChecks(repeat);
}

// ---- CUiMessageHost.

void CAppCommands::OnPlayStatus(int status, LPARAM value)
{
    // The value is narrowed from LPARAM to int, so a sender must not pass a pointer or anything
    // else that needs the full width.
    m_pApp->m_EditorPlayer.OnPlayStatus(status, static_cast<int>(value));
}

void CAppCommands::RefreshEditorPage(int instrumentId, int channel)
{
    m_pApp->RefreshEditorPage(instrumentId, channel);
}

void CAppCommands::ReportStatus(const char* text, int textClass, int id, bool flag)
{
    m_pApp->ReportProgress(text, textClass, id, flag ? 1 : 0, 0);
}

void CAppCommands::NotifyPartChanged(int instrumentId, int part, int subPart, int /*row*/)
{
    // While the program closes, the change is dropped altogether, as the panels and instruments
    // are being taken down.
    if (m_pApp->m_TaskState.load() == TASK_CLOSING)
        return;
    // Views on sub-parts that no longer exist are left before the change is applied, so that the
    // refresh that follows does not work on them.
    m_Panels->LeaveMissingSubParts(instrumentId);
    m_pApp->ApplyPartChange(instrumentId, part, subPart, false);
    // The instrument pages are marked for all page numbers, since no particular one is known here.
    // They are redrawn by the next RefreshViews for that kind.
    MarkViewsDirty(VIEW_KIND_INSTRUMENT_PAGE, -1);
}

void CAppCommands::OnLookUpTableChanged(int instrumentId)
{
    // Unlike in NotifyPartChanged, the application is told even while the program closes; only the
    // work on the panel windows is left out then.
    m_pApp->OnLookUpTableChanged(instrumentId);
    if (m_pApp->m_TaskState.load() != TASK_CLOSING)
        m_Panels->LeaveMissingSubParts(instrumentId);
}

void CAppCommands::SoundScanStep(int create)
{
    m_pApp->SoundScanStep(create);
}
