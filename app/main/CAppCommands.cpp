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
    const char* Title;
    UINT FirstId;
};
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

// The arranger of a selection command.
int ArrangerOfCommand(UINT id)
{
    switch (id) {
    case ID_SELECT_QL_3:
        return INSTRUMENT_QL_3;
    case ID_SELECT_QL_4M:
        return INSTRUMENT_QL_4M;
    case ID_SELECT_QL_6:
        return INSTRUMENT_QL_6;
    default:
        return -120;
    }
}

// Menu items with check marks beside the modes, screen sizes and divisions.
constexpr UINT kCheckable[] = {
    ID_SHOW_TOOLBARS,     ID_TOOLBAR_ICONS_16,      ID_TOOLBAR_ICONS_24,     ID_TOOLBAR_ICONS_32,
    ID_MIDI_CONNECT,      ID_MIDI_OUT_ALL_PORTS,    ID_MIDI_IN_ALL_PORTS,    ID_SHOW_MESSAGE_WINDOW,
    ID_SHOW_MIDI_MONITOR, ID_OUTPUT_COLOURS_TOGGLE, ID_OUTPUT_FORMAT_TOGGLE, ID_OUTPUT_AUTO_SCROLL_TOGGLE,
    ID_MONITOR_MIDI_OUT,  ID_MONITOR_MIDI_IN,       ID_USB_MOUNTED_AT_QL,    ID_USB_MOUNTED_AT_PC,
};

// The commands whose work is here or in the program's message map; every other command of the
// table stays disabled.
constexpr UINT kWired[] = {
    // File
    ID_FILE_NEW, ID_FILE_OPEN, ID_SAVE_CONFIGURATION, ID_SAVE_CONFIGURATION_AS,
    // Songs
    ID_SONG_NEW, ID_SONG_LOAD, ID_SONG_SAVE, ID_SONG_SAVE_AS, ID_SONG_CLOSE, ID_SONG_PLAY_PANEL, ID_PLAY_PANEL,
    ID_SONG_REINIT_ADAPTATIONS, ID_SONG_FREEZE, ID_SONG_RESET_SOUNDS, ID_FREEZE_DATA, ID_ASSIGN_ALL_SUGGESTED,
    // Styles
    ID_STYLE_NEW, ID_STYLE_LOAD, ID_STYLE_SAVE, ID_STYLE_SAVE_AS, ID_STY_STYLE_LOAD, ID_STY_STYLE_SAVE,
    ID_STY_STYLE_SAVE_AS, ID_STYLE_IMPORT_MODULES, ID_STYLE_EXPORT_MODULES, ID_STYLE_PLAY_PANEL,
    ID_STYLE_REINIT_ADAPTATIONS, ID_STYLE_FREEZE, ID_STYLE_RESET_SOUNDS, ID_STYLE_FREEZE_VARIANT_1,
    ID_STYLE_FREEZE_VARIANT_2, ID_STYLE_FREEZE_VARIANT_3, ID_STYLE_FREEZE_VARIANT_4,
    ID_STYLE_LOAD_WITH_OPTION, ID_STYLE_DISCARD_QUERY, ID_DIVISION_INTRO_1, ID_DIVISION_INTRO_2, ID_DIVISION_INTRO_3,
    ID_DIVISION_INTRO_4, ID_DIVISION_MAIN_1, ID_DIVISION_MAIN_2, ID_DIVISION_MAIN_3, ID_DIVISION_MAIN_4,
    ID_DIVISION_ENDING_1, ID_DIVISION_ENDING_2, ID_DIVISION_ENDING_3, ID_DIVISION_ENDING_4, ID_DIVISION_FILL_UP_1,
    ID_DIVISION_FILL_UP_2,
    ID_DIVISION_FILL_UP_3, ID_DIVISION_FILL_DOWN_1, ID_DIVISION_FILL_DOWN_2, ID_DIVISION_FILL_DOWN_3, ID_CHORD_MAJOR,
    ID_CHORD_MINOR, ID_CHORD_SEVENTH,
    // Instrument
    ID_SELECT_QL_3, ID_SELECT_QL_4M, ID_SELECT_QL_6, ID_MODE_STYLES_INSTRUMENT, ID_MODE_STYLES_THRU,
    ID_MODE_STYLE_EDITOR, ID_MODE_SONGS_INSTRUMENT, ID_MODE_SONGS_THRU, ID_MODE_SONG_EDITOR, ID_MODE_SOUND_MODULE,
    ID_INIT_INSTRUMENT_FOR_MODE, ID_CHECK_MIDI_SETTINGS,
    // The event list of the song and of the style
    ID_EVENT_EDITOR_SONG, ID_EVENT_EDITOR, ID_EVENT_EDITOR_STYLE,
    // Performance lists
    ID_PERFORMANCE_NEW_QL3, ID_PERFORMANCE_NEW_QL4M, ID_PERFORMANCE_NEW_QL6, ID_PERFORMANCE_LOAD,
    ID_PERFORMANCE_SAVE_AS, ID_PERFORMANCE_MANAGER, ID_PERFORMANCE_READ, ID_ALWAYS_ENABLED, ID_USB_MOUNTED_AT_PC,
    ID_USB_MOUNTED_AT_QL,
    // Adaptation
    ID_LOOK_UP_TABLES, ID_SOUND_SELECTION,
    // MIDI
    ID_SEND_SETTINGS, ID_MIDI_CONNECT, ID_MIDI_OUT_ALL_PORTS, ID_MIDI_IN_ALL_PORTS, ID_MIDI_RECONNECT,
    ID_MIDI_ALL_NOTES_OFF, ID_SHOW_MIDI_MONITOR, ID_ONLINE_MONITOR, ID_RECORD_MIDI_IN, ID_CONVERT_MIDI_TO_CSV,
    ID_CONVERT_MIDI_TO_MIDI, ID_MESSAGE_SENDER_CONTROLLERS, ID_MESSAGE_SENDER_FILES, ID_SYSEX_COMPOSER,
    ID_TEST_MIDI_CONNECTION,
    // Settings
    ID_GLOBAL_SETTINGS, ID_SETTINGS_QL_4M, ID_SETTINGS_QL_3, ID_SETTINGS_QL_6, ID_SETTINGS_SOUND_MODULE,
    // View and MIDI monitor
    ID_OUTPUT_HIDE, ID_SHOW_MESSAGES_6E, ID_OUTPUT_CLEAR, ID_MONITOR_CLEAR, ID_OUTPUT_COLOURS_TOGGLE,
    ID_OUTPUT_FORMAT_TOGGLE, ID_OUTPUT_AUTO_SCROLL_TOGGLE, ID_MONITOR_MIDI_OUT, ID_MONITOR_MIDI_IN,
    // Help
    ID_APP_ABOUT, ID_NEWS_TICKER, ID_LATEST_VERSION,
    // View
    ID_SCREEN_600X400, ID_SCREEN_800X600, ID_SCREEN_1024X768, ID_SCREEN_1200X800, ID_SCREEN_1800X1200,
    ID_SCREEN_2400X1600, ID_SCREEN_USER_DEFINED, ID_SHOW_TOOLBARS, ID_TOOLBAR_ICONS_16, ID_TOOLBAR_ICONS_24,
    ID_TOOLBAR_ICONS_32, ID_REDRAW_VIEWS, ID_REINIT_VIEWS, ID_REOPEN_VIEWS, ID_SHOW_MESSAGE_WINDOW,
    // Keys
    ID_LOG_FILE, ID_SUBSTITUTE_TABLE, ID_LOG_TEXT, ID_MIDI_SYSEX_REQUESTS, ID_TOGGLE_FRAMING,
    // Developer keys
    ID_SONG_DUMP, ID_SOUND_SCAN, ID_CONVERT_STYLE_FOLDER,
    // The MIDI device list and the user-defined instruments
    ID_SHOW_MIDI_DEVICES, ID_USER_INSTRUMENTS,
};

// The MIDI menu's item of the performance list read.
constexpr const char* kTransferText = "Transfer current Performance List from QL via MIDI to PC";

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

CAppCommands::CAppCommands(CMiruvoApp* app, CMainFrame* frame)
    : m_pApp(app), m_pFrame(frame),
      m_Rules([this] { return m_InPass ? m_PassState : BuildState(); }, [this](UINT id) { RunCommand(id); }),
      m_Actions(frame), m_Performance(&app->m_PerformanceTransfer),
      m_Panels(std::make_unique<CPanelWindows>(app, frame)), m_Context(std::make_unique<QObject>())
{
    m_Panels->SetZoom(app->m_Settings.m_DisplayScale > 0.0f ? app->m_Settings.m_DisplayScale : 1.0);
    m_Panels->m_WriteFavorites = [app](int instrumentId, int soundIndex) {
        app->WriteFavorites(&instrumentId, &soundIndex, false);
    };
    InstallSoundDialogHooks(m_Panels.get(), app, frame);
    m_Panels->m_ExpansionSlotDialog = [frame](CInstrument* module, int bankRow) {
        CExpansionSlotSelection dialog(module, bankRow, frame);
        return dialog.DoModal() == IDOK ? dialog.m_Slot : -1;
    };
    m_Panels->m_PartInitDialog = [app, frame](CInstrument* instrument, int labelArgument) {
        CDialogPartInit dialog(instrument, labelArgument, app, frame);
        dialog.DoModal();
    };
    m_Panels->m_LocalControlDialog = [frame](CInstrumentQL* arranger, int local[16], int* group) {
        CDialogLocalMIDI dialog(arranger, frame);
        if (dialog.DoModal() != IDOK)
            return false;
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

void CAppCommands::CreateMenus()
{
    QMenuBar* bar = m_pFrame->menuBar();
    const std::vector<COMMAND_ENTRY>& table = CommandTable();
    // Every command gets its action (texts and keys from the table), owned by the main window so
    // that the keys work without a menu open.
    m_Rules.AddActions(&m_Actions, m_pFrame);
    QMenu* menu = nullptr;
    QMenu* modes = nullptr;
    QMenu* usbMemory = nullptr;
    size_t section = 0;
    for (const COMMAND_ENTRY& entry : table) {
        while (section < std::size(kMenus) && entry.Id == kMenus[section].FirstId) {
            menu = kMenus[section].Title ? bar->addMenu(FromWindows1252(kMenus[section].Title)) : nullptr;
            if (menu) {
                menu->setObjectName(QString::fromLatin1(kMenus[section].Title).remove('&'));
                QObject::connect(menu, &QMenu::aboutToShow, m_Context.get(), [this] { UpdateActions(); });
            }
            ++section;
        }
        QAction* action = m_Actions.Find(entry.Id);
        if (!action)
            continue;
        // Commands with check marks.
        int kind = 0, variation = 0;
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
            menu->addAction(action);
        } else {
            m_pFrame->addAction(action);  // keys or buttons only
        }
    }
    // The MIDI menu reads the performance list as the Performances menu does.
    if (QMenu* midi = FindMenu("MIDI")) {
        m_TransferAction = midi->addAction(FromWindows1252(kTransferText));
        QObject::connect(m_TransferAction, &QAction::triggered, m_Context.get(),
                         [this] { m_pFrame->OnCmdMsg(ID_PERFORMANCE_READ); });
    }
    UpdateActions();
    // The keys of disabled commands do nothing, so the state is kept current while idle.
    m_UpdateTimer = new QTimer(m_Context.get());
    QObject::connect(m_UpdateTimer, &QTimer::timeout, m_Context.get(), [this] { UpdateActions(); });
    m_UpdateTimer->start(kUpdatePeriodMs);
}

QMenu* CAppCommands::FindMenu(const char* title) const
{
    return m_pFrame->menuBar()->findChild<QMenu*>(QString::fromLatin1(title));
}

void CAppCommands::UpdateActions()
{
    m_PassState = BuildState();
    m_InPass = true;
    m_Actions.UpdateAll();
    m_InPass = false;
    if (m_TransferAction)
        if (QAction* read = m_Actions.Find(ID_PERFORMANCE_READ))
            m_TransferAction->setEnabled(read->isEnabled());
}

QAction* CAppCommands::GetTransferAction() const
{
    return m_TransferAction;
}

bool CAppCommands::IsWired(UINT id)
{
    for (UINT wired : kWired)
        if (wired == id)
            return true;
    return RecentFileOfCommand(id) >= 0;
}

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
    s.SongModified = song && song->GetModifiedFlag();
    s.StyleModified = style && style->GetModifiedFlag();
    s.SongHasEvents = song && song->HasEvents();
    s.StyleHasEvents = style && style->HasEvents();
    CPlayThread* play = app.m_EditorPlayer.GetPlayThread();
    s.PlayThread = play != nullptr;
    s.PlayThreadPlaying = play && play->GetPlayState() != PLAY_STATE_IDLE;
    s.PlayPanelOpen = app.IsPlayPanelOpen();
    for (int id = INSTRUMENT_QL_4M; id <= INSTRUMENT_QL_6; ++id)
        s.ArrangerEnabled[id] = app.m_Settings.IsInstrumentEnabled(id);
    for (int i = 0; i < app.m_InstrumentCount.load(std::memory_order_acquire); ++i) {
        CInstrument* instrument = app.m_InstrumentList[i];
        if (instrument->IsArrangerQL())
            s.HasArrangerQL = true;
        if (app.m_Settings.GetInstrumentSettings(instrument->m_TypeId))
            s.HasInstrumentRecord = true;
    }
    s.AllConnected = app.AreAllInstrumentsConnected();
    s.MidiInActive = app.m_MidiActive.load() == 1;
    s.MidiOutActive = app.m_MidiOutActive.load() == 1;
    for (int i = 0; i < 8; ++i)
        s.RecentFiles.push_back(app.m_RecentFiles.Get(i));
    s.LookUpTableDialogOpen = app.IsLookUpTableDialogOpen();
    for (int i = 0; i < 2; ++i)
        s.MessageSenderOpen[i] = app.m_DlgMessageSender[i] && app.m_DlgMessageSender[i]->HasWindow();
    s.NewsThread = app.m_pNewsThread != nullptr;
    s.SoundScanRunning = app.m_SoundScan.IsOpen() || app.m_SoundScan.IsStarting();
    s.MonitorInKind = app.m_OnlineMonitor.GetInKind();
    if (COutputTab* tab = ActiveMonitorTab()) {
        s.MonitorTab = true;
        s.TabColourMode = tab->m_ColourMode;
        s.TabNumberBase = tab->m_Format;
        s.TabAutoScroll = tab->m_bAutoScroll;
        s.TabMonitorIn = tab->m_pMonitorState && tab->m_pMonitorState->monitorIn.load();
        s.TabMonitorOut = tab->m_pMonitorState && tab->m_pMonitorState->monitorOut.load();
    }
    s.MessageWindowVisible = m_pFrame->IsOutputPaneVisible(0);
    s.MidiMonitorVisible = m_pFrame->IsOutputPaneVisible(1);
    s.Toolbars = app.m_Settings.m_Toolbars;
    s.ToolbarIconSize = app.m_Settings.m_ToolbarIconSize;
    s.ScreenSize = app.m_Settings.m_ScreenSize;
    return s;
}

BOOL CAppCommands::OnCmdMsg(UINT id)
{
    if (id == ID_COMBO_OPERATION_MODE) {
        CComboBox* combo = m_pFrame->FindModeComboButton(ID_COMBO_OPERATION_MODE);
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

void CAppCommands::RunCommand(UINT id)
{
    CMiruvoApp& app = *m_pApp;
    if (int file = RecentFileOfCommand(id); file >= 0) {
        app.OpenRecentFile(file);
        return;
    }
    if (int mode = ModeOfCommand(id); mode >= 0) {
        RunModeCommand(mode);
        return;
    }
    if (ScreenSizeOfCommand(id) >= 0) {
        SelectScreenSize(this, id);
        return;
    }
    if (RunEditorCommand(id) || RunToolCommand(id))
        return;
    switch (id) {
    case ID_SAVE_CONFIGURATION:
        SaveConfigurationCommand(this, false);
        break;
    case ID_SAVE_CONFIGURATION_AS:
        SaveConfigurationCommand(this, true);
        break;
    case ID_SELECT_QL_3:
    case ID_SELECT_QL_4M:
    case ID_SELECT_QL_6:
        SelectArranger(this, ArrangerOfCommand(id));
        break;
    case ID_INIT_INSTRUMENT_FOR_MODE:
        InitInstrumentForMode();
        break;
    case ID_SHOW_MIDI_MONITOR:
        ToggleOutputPane(1);
        break;
    case ID_SHOW_MESSAGE_WINDOW:
        ToggleOutputPane(0);
        break;
    case ID_ONLINE_MONITOR:
        app.m_OnlineMonitor.Run(&app);
        break;
    case ID_RECORD_MIDI_IN:
        ToggleRecordMidiIn();
        break;
    case ID_SEND_SETTINGS:
        // The configuration sent to every enabled instrument (no file).
        for (int instrument = 0; instrument <= 3; ++instrument)
            if (app.m_Settings.IsInstrumentEnabled(instrument))
                app.SaveConfiguration(false, true, 0, instrument);
        break;
    case ID_CONVERT_MIDI_TO_CSV:
        app.ConvertMidiFile(0);
        break;
    case ID_CONVERT_MIDI_TO_MIDI:
        app.ConvertMidiFile(1);
        break;
    case ID_GLOBAL_SETTINGS:
        app.EditGlobalSettings(true);
        break;
    case ID_SETTINGS_QL_4M:
    case ID_SETTINGS_QL_3:
    case ID_SETTINGS_QL_6:
        app.EditInstrumentSettings(id == ID_SETTINGS_QL_4M ? INSTRUMENT_QL_4M
                                   : id == ID_SETTINGS_QL_3 ? INSTRUMENT_QL_3
                                                            : INSTRUMENT_QL_6);
        break;
    case ID_SETTINGS_SOUND_MODULE:
        app.EditInstrumentSettings(INSTRUMENT_SOUND_MODULE);
        break;
    case ID_LOOK_UP_TABLES:
        // The look-up-table dialog closed when it has a window, else opened without a part.
        if (app.IsLookUpTableDialogOpen())
            app.ShowLookUpTableDialog(false, -120, -1, -1);
        else
            app.ShowLookUpTableDialog(true, -120, -1, -1);
        break;
    case ID_SOUND_SELECTION:
        app.OnSoundSelection();
        break;
    case ID_OUTPUT_HIDE:
        if (app.m_TaskState.load() != TASK_STARTING) {
            app.SetOutputPaneAutoHide(true, 1);
            app.ShowOutputPane(false, 1);
        }
        break;
    case ID_OUTPUT_CLEAR:
        if (COutputTab* tab = ActiveMonitorTab())
            tab->OnClearDisplay();
        break;
    case ID_MONITOR_CLEAR:
        if (COutputWnd* monitor = m_pFrame->GetMonitorWnd())
            monitor->OnClearDisplay();
        break;
    case ID_OUTPUT_COLOURS_TOGGLE:
        if (COutputTab* tab = ActiveMonitorTab()) {
            tab->m_ColourMode = tab->m_ColourMode != 0 ? 0 : 2;
            tab->ApplyDisplaySettings(FALSE);
        }
        break;
    case ID_OUTPUT_FORMAT_TOGGLE:
        if (COutputTab* tab = ActiveMonitorTab()) {
            tab->m_Format = tab->m_Format == 2 ? 1 : 2;
            tab->ApplyDisplaySettings(TRUE);
        }
        break;
    case ID_OUTPUT_AUTO_SCROLL_TOGGLE:
        if (COutputTab* tab = ActiveMonitorTab())
            tab->OnAutoScroll();
        break;
    case ID_MONITOR_MIDI_OUT:
        if (COutputTab* tab = ActiveMonitorTab())
            tab->OnMonitorMidiOut();
        break;
    case ID_MONITOR_MIDI_IN:
        if (COutputTab* tab = ActiveMonitorTab())
            tab->OnMonitorMidiIn();
        break;
    case ID_SHOW_MESSAGES_6E:
        app.m_Settings.m_ShowMessages6E = app.m_Settings.m_ShowMessages6E ? 0 : 1;
        break;
    case ID_APP_ABOUT: {
        CAboutDlg about;
        about.DoModal();
        break;
    }
    case ID_NEWS_TICKER:
        if (app.m_pNewsThread || app.IsNewsTickerOpen())
            app.ShowMessageBox("Cannot connect to the news server due to other tasks", MB_OK);
        else
            app.StartNewsCheck(false, false, false);
        break;
    case ID_LATEST_VERSION:
        // Asked for, so the ticker shows how it goes.
        if (!app.m_pNewsThread)
            app.StartNewsCheck(false, true, false);
        break;
    case ID_SOUND_SCAN:
        app.OnSoundScan();
        break;
    case ID_SONG_DUMP:
        app.OnSongDump();
        break;
    case ID_CONVERT_STYLE_FOLDER:
        app.ConvertStyleFolder("stl");
        break;
    case ID_SHOW_TOOLBARS:
        app.m_Settings.m_Toolbars = app.m_Settings.m_Toolbars > 0 ? 0 : 1;
        m_pFrame->ShowToolbars();
        app.SaveSettings(false);
        break;
    case ID_TOOLBAR_ICONS_16:
        SelectToolbarIconSize(this, 16);
        break;
    case ID_TOOLBAR_ICONS_24:
        SelectToolbarIconSize(this, 24);
        break;
    case ID_TOOLBAR_ICONS_32:
        SelectToolbarIconSize(this, 32);
        break;
    case ID_REDRAW_VIEWS:
        app.OnRedrawViews();
        break;
    case ID_REINIT_VIEWS:
        m_Panels->UpdateDocument(nullptr);
        break;
    case ID_REOPEN_VIEWS:
        ReopenInstrumentViews();
        break;
    case ID_LOG_FILE:
        app.m_Recorder.SetLogging(app.m_Logging.load());
        app.m_Recorder.OnLogFile();
        break;
    case ID_SUBSTITUTE_TABLE:
        app.m_Recorder.OnSubstituteTable(app.m_EditorPlayer.GetSong());
        break;
    case ID_LOG_TEXT:
        WriteUserMarker();
        break;
    case ID_TOGGLE_FRAMING:
        if (CInstrument* arranger = app.FindInstrument(INSTRUMENT_QL_4M))
            arranger->m_Framing.store(arranger->m_Framing.load() == 1 ? 0 : 1);
        break;
    default:
        break;
    }
}

bool CAppCommands::RunEditorCommand(UINT id)
{
    CMiruvoApp& app = *m_pApp;
    CEditorPlayer& player = app.m_EditorPlayer;
    const int mode = app.GetOperationMode();
    int kind = 0, variation = 0, chord = 0;
    if (DivisionOfCommand(id, &kind, &variation)) {
        player.SelectDivisionVariation(kind, variation);
        return true;
    }
    if (ChordOfCommand(id, &chord)) {
        player.SelectChordType(chord);
        return true;
    }
    // Drops the editors' documents after the question; false when the user keeps them.
    auto closeDocuments = [&]() {
        if (!player.QueryClose())
            return false;
        player.DetachDocuments();
        app.UpdateTrackPane(nullptr, nullptr, nullptr, 19);
        if (app.m_pWindows)
            app.m_pWindows->UpdateTablePane(19);
        return true;
    };
    switch (id) {
    case ID_FILE_OPEN:
        if (!closeDocuments())
            break;
        if (mode == 5)
            player.OpenSongFile(0);
        else if (mode == 2)
            player.OpenStyleFile(0, false);
        break;
    case ID_SONG_NEW:
        player.CreateSong(nullptr);
        break;
    case ID_SONG_LOAD:
        player.OpenSongFile(2);
        break;
    case ID_SONG_SAVE:
    case ID_SONG_SAVE_AS:
        if (player.SaveSongFile(2, id == ID_SONG_SAVE_AS) != 0 && id == ID_SONG_SAVE)
            app.ShowMessageBox("Error while saving the data", MB_OK);
        break;
    case ID_SONG_CLOSE:
        if (mode != 5)
            break;
        if (player.GetSong() && !closeDocuments())
            break;
        player.CloseSong();
        break;
    case ID_SONG_PLAY_PANEL:
    case ID_STYLE_PLAY_PANEL:
    case ID_PLAY_PANEL:
        if ((mode == 2 && player.GetStyle()) || (mode == 5 && player.GetSong()))
            player.ShowPlayPanel(nullptr, false);
        break;
    case ID_SONG_REINIT_ADAPTATIONS:
    case ID_STYLE_REINIT_ADAPTATIONS:
        app.ClearAllDefinedFlags();
        app.OnRedrawViews();
        break;
    case ID_SONG_RESET_SOUNDS:
    case ID_STYLE_RESET_SOUNDS:
        if (app.ShowMessageBox("If you continue, all modifications of the\nsounds, patches, controllers, effects, etc.\nwill "
                               "be lost.\nDo you really want to continue?",
                               MB_YESNO | MB_ICONQUESTION) == IDYES) {
            app.CleanAllLookUpTables();
            app.OnRedrawViews();
        }
        break;
    case ID_SONG_FREEZE:
    case ID_STYLE_FREEZE:
    case ID_FREEZE_DATA:
    case ID_STYLE_FREEZE_VARIANT_1:
    case ID_STYLE_FREEZE_VARIANT_2:
    case ID_STYLE_FREEZE_VARIANT_3:
    case ID_STYLE_FREEZE_VARIANT_4:
        player.FreezeData();
        break;
    case ID_ASSIGN_ALL_SUGGESTED:
        player.AcceptAllSuggestions();
        break;
    case ID_STYLE_NEW:
        if (closeDocuments())
            player.LoadStyle(nullptr, false, false);
        break;
    case ID_STYLE_LOAD:
    case ID_STYLE_LOAD_WITH_OPTION:
    case ID_STY_STYLE_LOAD:
        if (app.QueryDiscardChanges(false, true, true))
            player.OpenStyleFile(id == ID_STY_STYLE_LOAD ? 3 : 2, id == ID_STYLE_LOAD_WITH_OPTION);
        break;
    case ID_STYLE_SAVE:
    case ID_STYLE_SAVE_AS:
        player.SaveStyleFile(nullptr, 2, true);
        break;
    case ID_STY_STYLE_SAVE:
    case ID_STY_STYLE_SAVE_AS:
        app.ShowMessageBox("Yamaha styles cannot be written.", MB_OK);
        break;
    case ID_STYLE_IMPORT_MODULES:
        if (!player.GetStyle() &&
            app.ShowMessageBox("Currently no style selected/loaded.\nDo you want to create and init a new style?\n(This is "
                               "mandatory for the import of\nstyle elements from MIDI files)",
                               MB_YESNO | MB_ICONQUESTION) != IDYES)
            break;
        player.OpenStyleFile(5, false);
        break;
    case ID_STYLE_EXPORT_MODULES:
        if (mode == 2 && player.GetStyle() && app.m_pWindows)
            app.m_pWindows->RunStyleExport(player.GetStyle());
        break;
    case ID_STYLE_DISCARD_QUERY:
        if (mode == 2)
            app.QueryDiscardChanges(false, true, true);
        break;
    default:
        return false;
    }
    return true;
}

void CAppCommands::OnStyleCombo(UINT id)
{
    // The style element from the style toolbar: with a style loaded and a selection.
    CComboBox* combo = m_pFrame->FindComboButton(id);
    if (!combo || m_pApp->m_Settings.m_Toolbars <= 0 || !m_pApp->m_EditorPlayer.GetStyle())
        return;
    const int index = combo->GetCurSel();
    if (index < 0)
        return;
    const int value = static_cast<int>(combo->GetItemData(index));
    m_pApp->m_EditorPlayer.SelectStyleElement(id == ID_COMBO_STYLE_DIVISION ? &value : nullptr,
                                              id == ID_COMBO_STYLE_VARIATION ? &value : nullptr,
                                              id == ID_COMBO_STYLE_CHORD_TYPE ? &value : nullptr);
}

void CAppCommands::RunModeCommand(int mode)
{
    // Song and style and the performance lists are asked about, not the manager.
    if (!m_pApp->QueryDiscardChanges(false, true, true))
        return;
    if (m_pApp->SelectOperationMode(mode, true, true) != 0)
        m_pApp->EditGlobalSettings(true);
}

void CAppCommands::InitInstrumentForMode()
{
    CMiruvoApp& app = *m_pApp;
    for (int i = 0; i < app.m_InstrumentCount.load(std::memory_order_acquire); ++i) {
        CInstrument* instrument = app.m_InstrumentList[i];
        if (!app.m_Settings.IsInstrumentEnabled(instrument->m_TypeId))
            continue;
        if (instrument->IsArrangerQL() && app.QueryDiscardChanges(false, true, true) &&
            app.SelectOperationMode(app.GetOperationMode(), false, true) != 0)
            app.EditGlobalSettings(true);
        instrument->RequestVersionInfo(&app);
    }
}

void CAppCommands::ToggleRecordMidiIn()
{
    COnlineMonitorMIDI& monitor = m_pApp->m_OnlineMonitor;
    if (monitor.GetInKind() == CAPTURE_IN_LOG)
        monitor.StopCapture(monitor.GetInId(), 0, m_pApp);
    else if (monitor.GetInKind() == CAPTURE_NONE)
        monitor.StartCapture(CAPTURE_CHOOSE, CAPTURE_IN_LOG, true, m_pApp);
}

void CAppCommands::WriteUserMarker()
{
    if (!m_pApp->m_Logging.load())
        return;
    CDialogLogfileText dialog(m_pFrame);
    if (dialog.DoModal() != IDOK || dialog.m_Comment.IsEmpty())
        return;
    m_pApp->WriteLogMarker(dialog.m_Comment, LOG_SELECT_ALL, LOG_SELECT_ALL, false);
}

COutputTab* CAppCommands::ActiveMonitorTab() const
{
    COutputWnd* monitor = m_pFrame->GetMonitorWnd();
    return monitor ? monitor->GetActiveMonitorTab() : nullptr;
}

void CAppCommands::ToggleOutputPane(int pane)
{
    // A visible pane goes to auto-hide and away; a hidden one is pinned and shown.
    const BYTE selector = static_cast<BYTE>(pane);
    const bool visible = m_pFrame->IsOutputPaneVisible(selector);
    const bool exiting = m_pApp->m_TaskState.load() == TASK_CLOSING;
    m_pFrame->SetOutputPaneAutoHide(visible ? TRUE : FALSE, selector, m_pApp->m_Settings.m_MonitorDocking);
    if (!exiting)
        m_pFrame->ShowOutputPane(visible ? FALSE : TRUE, selector);
}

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
    return m_pApp->QueryDiscardChanges(manager != 0, songStyle != 0, lists != 0);
}

void CAppCommands::Log(const char* text)
{
    LogWrite(LogCategory::General, "%s", text);
}

int CAppCommands::ShowMessageBox(const char* text, UINT style)
{
    return m_pApp->ShowMessageBox(text, style);
}

bool CAppCommands::RunArrangerSettings(int id, int* mode)
{
    INSTRUMENT_SETTINGS* record = m_pApp->m_Settings.GetInstrumentSettings(id);
    if (!record || !m_pApp->m_pWindows)
        return false;
    // The dialog works on a copy: Cancel leaves the record as it was.
    INSTRUMENT_SETTINGS copy = *record;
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
    return m_pApp->CheckMidiThreads(true, true, false) == 0;
}

int CAppCommands::SelectOperationMode(int mode, bool /*sendConfiguration*/, bool openEditorFile)
{
    return m_pApp->SelectOperationMode(mode, true, openEditorFile);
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
    m_pApp->ReopenInstrumentViews(INSTRUMENT_ANY);
    m_Panels->RedrawAll();
}

void CAppCommands::EditGlobalSettings()
{
    m_pApp->EditGlobalSettings(true);
}

bool CAppCommands::ToolbarsCreated()
{
    return m_pFrame->GetToolBarByResource(IDR_MAINFRAME) != nullptr;
}

void CAppCommands::SetLargeIcons(bool on, double ratio)
{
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

int CAppCommands::RefreshViews(int kind, int part)
{
    // The Misc pages go with the Main pages of their parts.
    auto ofKind = [kind](int viewKind) { return viewKind == kind || (kind == 2 && viewKind == 3); };
    // Pages marked by the model's posts (MarkViewsDirty), taken once.
    std::set<std::pair<int, int>> asked;
    for (auto it = m_DirtyViews.begin(); it != m_DirtyViews.end();) {
        if (ofKind(it->first) && (part < 0 || it->second < 0 || it->second == part)) {
            asked.insert(*it);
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
    for (CMiruvoDoc* document : m_Panels->GetDocuments()) {
        PANEL_PAGE_TYPE page;
        CMiruvoView* view =
            document->GetViews().empty() ? nullptr : dynamic_cast<CMiruvoView*>(document->GetViews().front());
        if (view && m_Panels->GetViewPage(view, &page) && ofKind(page.ViewKind) && (part < 0 || page.Page == part))
            pages.push_back({view, page});
    }
    // The flags the instruments keep for the open pages, each read and cleared once.
    std::map<std::tuple<int, int, int>, bool> flags;
    auto flagged = [this, &flags](const PANEL_PAGE_TYPE& page) {
        CInstrument* instrument = m_pApp->FindInstrument(page.InstrumentId);
        const auto key = std::make_tuple(page.InstrumentId, page.ViewKind, page.Page);
        if (auto found = flags.find(key); found != flags.end())
            return found->second;
        bool dirty = false;
        if (page.ViewKind == 4) {
            if (CInstrumentQL* arranger = m_pApp->FindArrangerQL(page.InstrumentId))
                dirty = arranger->TakeSubpageRefresh(page.Page);
            else if (instrument && page.Page == 5)
                dirty = instrument->m_Modified.exchange(0) != 0;
        } else if (instrument && page.Page >= 0 && page.Page < instrument->m_PartCount && instrument->m_Parts &&
                   instrument->m_Parts[page.Page]) {
            CInstrumentPart* object = instrument->m_Parts[page.Page];
            // Both pages of the part read their flags together.
            const bool main = object->TakePageRefresh(2);
            const bool misc = object->TakePageRefresh(3);
            flags[std::make_tuple(page.InstrumentId, 2, page.Page)] = main;
            flags[std::make_tuple(page.InstrumentId, 3, page.Page)] = misc;
            return page.ViewKind == 2 ? main : misc;
        }
        flags[key] = dirty;
        return dirty;
    };
    int redrawn = 0;
    for (const OPEN_PAGE& open : pages) {
        const int asKind = open.Page.ViewKind == 3 ? 2 : open.Page.ViewKind;
        const bool marked = asked.count({asKind, -1}) || asked.count({asKind, open.Page.Page}) ||
                            asked.count({open.Page.ViewKind, open.Page.Page});
        if (!flagged(open.Page) && !marked)
            continue;
        if (open.Page.ViewKind == 2 || open.Page.ViewKind == 3) {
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
    m_pApp->m_PartPaneDirty.store(0);
    m_pFrame->UpdatePartView(code);
}

bool CAppCommands::IsTrackPaneDirty()
{
    return (m_pApp->m_TrackTablePanesDirty.load() & 1) != 0;
}

void CAppCommands::UpdateTrackPane(int code)
{
    m_pApp->m_TrackTablePanesDirty.fetch_and(static_cast<BYTE>(~1));
    m_pFrame->UpdateTrackView(nullptr, nullptr, nullptr, code);
}

bool CAppCommands::IsTablePaneDirty()
{
    return (m_pApp->m_TrackTablePanesDirty.load() & 2) != 0;
}

void CAppCommands::RefreshTablePane(int code)
{
    m_pApp->m_TrackTablePanesDirty.fetch_and(static_cast<BYTE>(~2));
    m_pFrame->UpdateTableView(code);
}

DWORD CAppCommands::GetPendingTablePosition()
{
    return m_pApp->m_PendingTablePosition.load();
}

void CAppCommands::ClearPendingTablePosition()
{
    m_pApp->m_PendingTablePosition.store(0);
}

bool CAppCommands::HasLookUpTableDialog()
{
    return m_pApp->IsLookUpTableDialogOpen();
}

void CAppCommands::ShowLookUpTableDialog(int instrument, int part, int item)
{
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
    m_pApp->m_EditorPlayer.OnPlayStatus(status, static_cast<int>(value));
}

void CAppCommands::RefreshEditorPage(int instrumentId, int /*channel*/)
{
    // The editor pages of the instrument show the program that was sent.
    if (CMiruvoView* view = m_Panels->FindInstrumentView(instrumentId, 4, -1, -1))
        view->update();
}

void CAppCommands::ReportStatus(const char* text, int textClass, int id, bool flag)
{
    m_pApp->ReportProgress(text, textClass, id, flag ? 1 : 0, 0);
}

void CAppCommands::NotifyPartChanged(int instrumentId, int part, int subPart, int /*row*/)
{
    if (m_pApp->m_TaskState.load() == TASK_CLOSING)
        return;
    m_Panels->LeaveMissingSubParts(instrumentId);
    m_pApp->UpdatePartPane(instrumentId, part);
    m_pApp->RefreshLookUpTableDialog(instrumentId, part, subPart);
    m_pApp->m_PartPaneDirty.store(1);
    if (CInstrument* instrument = m_pApp->FindInstrument(instrumentId)) {
        for (int p = 0; p < instrument->m_PartCount && instrument->m_Parts; ++p)
            if ((part < 0 || p == part) && instrument->m_Parts[p])
                instrument->m_Parts[p]->m_Redraw[PART_REDRAW_MAIN_PAGE] = 1;
    }
    MarkViewsDirty(2, part);
    MarkViewsDirty(4, -1);
}

void CAppCommands::OnLookUpTableChanged(int instrumentId)
{
    m_pApp->OnLookUpTableChanged(instrumentId);
    if (m_pApp->m_TaskState.load() != TASK_CLOSING)
        m_Panels->LeaveMissingSubParts(instrumentId);
}

void CAppCommands::SoundScanStep(int create)
{
    m_pApp->SoundScanStep(create);
}
