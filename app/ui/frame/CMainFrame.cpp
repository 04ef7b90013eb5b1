// The main window: creation, toolbars, docking panes, looks and closing.
#include "app/ui/frame/CMainFrame.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QStyle>
#include <QStyleFactory>
#include <QThread>

#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/OperationMode.h"
#include "app/ui/frame/ApplicationLooks.h"
#include "app/ui/frame/CFrameApplication.h"
#include "app/ui/frame/COutputWnd.h"
#include "app/ui/frame/COutputWndToolBar.h"
#include "app/ui/frame/FrameIcons.h"
#include "app/ui/frame/MainFrameIds.h"
#include "app/ui/views/CPartView.h"
#include "app/ui/views/CTableView.h"
#include "app/ui/views/CTrackView.h"
#include "app/ui/views/ViewIds.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "platform/profile/Profile.h"
#include "platform/ui/CAutoHideBar.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/CToolBar.h"
#include "platform/ui/CWinApp.h"

namespace {

constexpr const char* kLookSection = "Workspace";
constexpr const char* kLookEntry = "ApplicationLook";
// Button states and the monitor's reply setting are refreshed at this interval, so a change can
// take up to a quarter of a second to show.
constexpr int kIdleUpdateMs = 250;

// Null while there is no application object, so callers test the result before they use it.
CWorkspaceSettings* Settings()
{
    CFrameApplication* app = GetFrameApplication();
    return app ? &app->GetSettings() : nullptr;
}

// Both factors fall back to 1, so callers can multiply pixel sizes without testing for an
// application.
void ScaleOf(float* x, float* y)
{
    *x = 1.0f;
    *y = 1.0f;
    if (CFrameApplication* app = GetFrameApplication())
        app->GetDisplayScale(x, y);
}

}  // namespace

// The three style combos share one update handler, which tells them apart by the id in the CCmdUI.
BEGIN_MESSAGE_MAP(CMainFrame, CWnd)
    ON_COMMAND(ID_VIEW_CUSTOMIZE, OnViewCustomize)
    ON_COMMAND(ID_WINDOW_MANAGER, OnWindowManager)
    ON_UPDATE_COMMAND_UI(ID_COMBO_OPERATION_MODE, OnUpdateModeCombo)
    ON_UPDATE_COMMAND_UI(ID_COMBO_STYLE_DIVISION, OnUpdateStyleCombo)
    ON_UPDATE_COMMAND_UI(ID_COMBO_STYLE_VARIATION, OnUpdateStyleCombo)
    ON_UPDATE_COMMAND_UI(ID_COMBO_STYLE_CHORD_TYPE, OnUpdateStyleCombo)
END_MESSAGE_MAP()

CMainFrame::CMainFrame()
{
    LogWrite(LogCategory::Ui, "  Initialization of Main Frame\n");
    // Only read here; OnCreate applies it through OnApplicationLook, which also writes it back to
    // the same entry.
    m_nAppLook = static_cast<UINT>(GetProfileInt(kLookSection, kLookEntry, ID_VIEW_APPLOOK_VS_2005));
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(QStringLiteral("VEXA"));
    m_IdleTimer.setInterval(kIdleUpdateMs);
    // Connected here but started by LoadFrame after creation has succeeded, so no tick meets a
    // half-built window.
    QObject::connect(&m_IdleTimer, &QTimer::timeout, this, [this] { UpdateCommandStates(); });
}

CMainFrame::~CMainFrame()
{
    m_IdleTimer.stop();
}

// Sets the geometry, builds the bars and panes, and starts the timer last. If OnCreate fails, the
// timer stays off and the caller gets FALSE.
BOOL CMainFrame::LoadFrame()
{
    PreCreateWindow();
    if (OnCreate() != 0)
        return FALSE;
    MarkCreated(false);
    m_IdleTimer.start();
    return TRUE;
}

void CMainFrame::PreCreateWindow()
{
    setWindowTitle(QStringLiteral("VEXA"));
    WINDOW_RECT place;
    if (CWorkspaceSettings* settings = Settings())
        place = settings->m_WindowRect;
    // Positions below 1 become 0, and sizes below 1 fall back to 1000 by 700. A stored x of -8
    // with width 0 opens at 0 and 1000 wide; a position left of or above the origin is therefore
    // not restored.
    int x = place.x < 1 ? 0 : place.x;
    int y = place.y < 1 ? 0 : place.y;
    int width = place.width < 1 ? 1000 : place.width;
    int height = place.height < 1 ? 700 : place.height;
    setGeometry(x, y, width, height);
}

// Returns 0 on success and -1 on failure, which LoadFrame turns into FALSE.
int CMainFrame::OnCreate()
{
    LogWrite(LogCategory::Ui, "  Create Main Frame\n");
    OnApplicationLook(m_nAppLook);

    LogWrite(LogCategory::Ui, "  Create Toolbars\n");
    CWorkspaceSettings* settings = Settings();
    // No toolbar is made when the setting is 0 or the settings are absent, so later code has to
    // test the toolbar pointers, as GetCustomizableToolBars does.
    if (settings && settings->m_ToolbarsDisplay != 0) {
        if (!CreateToolBars())
            return -1;
    } else {
        // The window keeps the plain menu.
        m_wndMenuBar = menuBar();
    }

    EnableAutoHidePanes(Qt::AllDockWidgetAreas);
    LogWrite(LogCategory::Ui, "  Create Docking Windows started ...\n");
    if (!CreateDockingWindows())
        return -1;
    LogWrite(LogCategory::Ui, "  Customization (user images)\n");
    LogWrite(LogCategory::Ui, "  Define the basic commands\n");
    return 0;
}

// Returns null if the button list cannot be loaded. Otherwise the toolbar is a child of the main
// window, which deletes it. The image id of disabled buttons is not used.
CToolBar* CMainFrame::MakeToolBar(UINT resourceId, UINT /*disabledImages*/, const std::vector<UINT>& buttons,
                                  const char* title, const char* objectName)
{
    auto* toolbar = new CToolBar(this);
    toolbar->setObjectName(QString::fromLatin1(objectName));
    if (!toolbar->LoadToolBar(resourceId, buttons, this, &FrameCommandText)) {
        delete toolbar;
        return nullptr;
    }
    for (UINT id : toolbar->GetButtonIds()) {
        // An id without an action is skipped, so it gets no icon.
        if (QAction* action = toolbar->FindButton(id))
            action->setIcon(FrameIcon(id));
    }
    toolbar->setWindowTitle(QString::fromLatin1(title));
    // A starting size; ApplyIconSize replaces it on the customizable toolbars, while the image
    // toolbar keeps 16.
    toolbar->setIconSize(QSize(16, 16));
    return toolbar;
}

// Makes all six standard toolbars before it checks them, then docks five and puts the combo boxes
// in. The combo ids in the button lists are placeholders that OnToolbarReset replaces.
BOOL CMainFrame::CreateToolBars()
{
    m_wndMenuBar = menuBar();
    m_wndMenuBar->setObjectName(QStringLiteral("MenuBar"));

    const UINT S = ID_SEPARATOR;
    LogWrite(LogCategory::Ui, "    - Mainframe\n");
    m_wndToolBar = MakeToolBar(IDR_MAINFRAME, IDR_MAINFRAME_256,
                               {ID_FILE_NEW, S, ID_SHOW_MESSAGE_WINDOW, S, ID_GLOBAL_SETTINGS, S,
                                ID_CHECK_MIDI_SETTINGS, S, ID_INIT_INSTRUMENT_FOR_MODE, S, ID_COMBO_OPERATION_MODE,
                                ID_APP_ABOUT},
                               IDS_TOOLBAR_STANDARD, "ToolBarStandard");
    LogWrite(LogCategory::Ui, "    - Invisible\n");
    m_wndImageToolBar = MakeToolBar(IDR_TOOLBAR_IMAGES, IDR_TOOLBAR_IMAGES_256,
                                    {ID_TRACK_STRUCTURE, ID_SONG_CONTROL_PANEL, S, ID_FAST_REWIND, ID_STOP_SONG,
                                     ID_PLAY_SONG, ID_PAUSE_SONG, ID_FAST_FORWARD, S, ID_DISPLAY_EVENTS, S,
                                     ID_DRUMS_TRACK, ID_ASSIGN_INSTRUMENT, ID_MUTE_TRACK, S, ID_ASSIGN_ALL_SUGGESTED, S,
                                     ID_IMAGE_RESET, ID_SONG_FREEZE, ID_FREEZE_DATA, S, ID_EVENT_EDITOR_STYLE,
                                     ID_EVENT_EDITOR_SONG, ID_EVENT_EDITOR, S, ID_SYSEX_COMPOSER},
                                    "Images", "ToolBarImages");
    LogWrite(LogCategory::Ui, "    - Styles\n");
    m_wndToolBarStyles = MakeToolBar(IDR_TOOLBAR_STYLES, IDR_TOOLBAR_STYLES_256,
                                     {ID_STYLE_LOAD, ID_STY_STYLE_LOAD, ID_STYLE_SAVE, S, ID_STYLE_RESET_SOUNDS,
                                      ID_STYLE_FREEZE, ID_STYLE_PLAY_PANEL, S, ID_COMBO_STYLE_DIVISION,
                                      ID_COMBO_STYLE_VARIATION, ID_COMBO_STYLE_CHORD_TYPE},
                                     "Styles", "ToolBarStyles");
    LogWrite(LogCategory::Ui, "    - Songs\n");
    m_wndToolBarSongs = MakeToolBar(IDR_TOOLBAR_SONGS, IDR_TOOLBAR_SONGS_256,
                                    {ID_SONG_LOAD, ID_SONG_SAVE_AS, S, ID_SONG_RESET_SOUNDS, ID_SONG_FREEZE, S,
                                     ID_SONG_PLAY_PANEL},
                                    "Songs", "ToolBarSongs");
    LogWrite(LogCategory::Ui, "    - MIDI\n");
    m_wndToolBarMIDI = MakeToolBar(IDR_TOOLBAR_MIDI, IDR_TOOLBAR_MIDI_256,
                                   {ID_SEND_SETTINGS, ID_READ_SETTINGS, S, ID_SHOW_MIDI_MONITOR, ID_ONLINE_MONITOR, S,
                                    ID_MIDI_OUT_ALL_PORTS, ID_MIDI_IN_ALL_PORTS, S, ID_MESSAGE_SENDER_FILES,
                                    ID_MESSAGE_SENDER_CONTROLLERS, ID_MIDI_ALL_NOTES_OFF, S, ID_MIDI_RECONNECT},
                                   "MIDI", "ToolBarMIDI");
    LogWrite(LogCategory::Ui, "    - Performances\n");
    m_wndToolBarPerformances =
        MakeToolBar(IDR_TOOLBAR_PERFORMANCES, IDR_TOOLBAR_PERFORMANCES_256,
                    {ID_PERFORMANCE_LOAD, ID_PERFORMANCE_SAVE_AS, ID_PERFORMANCE_MANAGER, ID_PERFORMANCE_READ},
                    "Performances", "ToolBarPerformances");
    // One missing toolbar fails the whole creation, so the code below can use the pointers without
    // testing them.
    if (!m_wndToolBar || !m_wndImageToolBar || !m_wndToolBarStyles || !m_wndToolBarSongs || !m_wndToolBarMIDI ||
        !m_wndToolBarPerformances)
        return FALSE;
    // The image toolbar only lends its images to the commands; it is never shown or docked.
    m_wndImageToolBar->setEnabled(false);
    m_wndImageToolBar->hide();

    LogWrite(LogCategory::Ui, "    DropDown Boxes in Toolbars\n");
    // One row: main, MIDI, Performances, Songs, Styles; each hidden until ShowToolbars.
    for (CToolBar* toolbar : {m_wndToolBar, m_wndToolBarMIDI, m_wndToolBarPerformances, m_wndToolBarSongs, m_wndToolBarStyles}) {
        addToolBar(Qt::TopToolBarArea, toolbar);
        // ShowToolbars decides later, by setting and operation mode, which of them appear.
        toolbar->hide();
    }
    // Has to follow the toolbar creation, since OnToolbarReset does nothing for a toolbar that is
    // still null.
    OnToolbarReset(IDR_TOOLBAR_STYLES);
    OnToolbarReset(IDR_MAINFRAME);
    LogWrite(LogCategory::Ui, "  Adjust Layout\n");
    ApplyIconSize();
    return TRUE;
}

void CMainFrame::ApplyIconSize()
{
    CWorkspaceSettings* settings = Settings();
    int size = settings ? settings->m_ToolbarIconSize : 24;
    // Sizes other than 16 and 24 become 32, so a stored 20 gives 32. Without settings the size is
    // 24.
    int pixels = size == 16 ? 16 : size == 24 ? 24 : 32;
    for (CToolBar* toolbar : GetCustomizableToolBars())
        toolbar->setIconSize(QSize(pixels, pixels));
}

// The box is made without a parent, and the callers hand it to ReplaceButton. dropHeight counts
// the entries visible in the open list, not pixels.
CComboBox* CMainFrame::MakeCombo(UINT id, int width, int dropHeight)
{
    auto* combo = new CComboBox;
    combo->setObjectName(QStringLiteral("Combo%1").arg(id));
    CWnd::SetControlId(combo, static_cast<int>(id));
    // At least the width given; wider when its longest entry needs it.
    combo->setMinimumWidth(width);
    combo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    combo->setMaxVisibleItems(dropHeight);
    combo->setToolTip(QString::fromLatin1(FrameCommandText(id)));
    combo->MarkCreated(true);
    // A choice of the user is the combo's command (the application handles it).
    QObject::connect(combo, &QComboBox::activated, this, [this, id](int) { OnCmdMsg(id); });
    return combo;
}

// Replaces the combo placeholders of the given toolbar with new, empty boxes; other resource ids
// do nothing. Whatever a box held before a repeated call is not carried over.
void CMainFrame::OnToolbarReset(UINT resourceId)
{
    CWorkspaceSettings* settings = Settings();
    if (!settings || settings->m_ToolbarsDisplay == 0)
        return;
    float sx, sy;
    ScaleOf(&sx, &sy);
    if (resourceId == IDR_TOOLBAR_STYLES && m_wndToolBarStyles) {
        // Widths follow the horizontal display scale and are cut to whole pixels: at 1.25, 89
        // becomes 111.
        m_wndToolBarStyles->ReplaceButton(ID_COMBO_STYLE_DIVISION, MakeCombo(ID_COMBO_STYLE_DIVISION, static_cast<int>(89 * sx), 5));
        m_wndToolBarStyles->ReplaceButton(ID_COMBO_STYLE_VARIATION, MakeCombo(ID_COMBO_STYLE_VARIATION, static_cast<int>(45 * sx), 4));
        m_wndToolBarStyles->ReplaceButton(ID_COMBO_STYLE_CHORD_TYPE, MakeCombo(ID_COMBO_STYLE_CHORD_TYPE, static_cast<int>(70 * sx), 3));
        // Disabled until OnUpdateStyleCombo finds entries in them.
        for (UINT id : {ID_COMBO_STYLE_DIVISION, ID_COMBO_STYLE_VARIATION, ID_COMBO_STYLE_CHORD_TYPE})
            m_wndToolBarStyles->FindControl(id)->setEnabled(false);
    } else if (resourceId == IDR_MAINFRAME && m_wndToolBar) {
        m_wndToolBar->ReplaceButton(ID_COMBO_OPERATION_MODE, MakeCombo(ID_COMBO_OPERATION_MODE, static_cast<int>(270 * sx), 8));
    }
}

// Creates all five panes first, then fills the two output panes, and docks last. FALSE from here
// makes the creation of the whole frame fail.
BOOL CMainFrame::CreateDockingWindows()
{
    CFrameApplication* app = GetFrameApplication();
    CWorkspaceSettings* settings = Settings();
    float sx, sy;
    ScaleOf(&sx, &sy);
    // At a scale of 1.5 this gives 339 pixels. The same number goes into the settings and is the
    // starting width of the Part, Track and Table Views.
    int partWidth = static_cast<int>(226 * sx);
    if (settings)
        settings->m_PartWindowWidth = partWidth;

    m_wndPartView = new CPartView;
    m_wndTrackView = new CTrackView;
    m_wndTableView = new CTableView;
    m_wndOutput = new COutputWnd;
    m_wndMonitor = new COutputWnd;
    // The Track View and the Table View share pane id 130; their object names tell them apart. The
    // docked panes cannot be closed by their captions: the Part, Track and Table Views have no close
    // button, the output panes' close button hides them (auto-hide).
    if (!m_wndPartView->CreatePane(this, "Part View", ID_VIEW_PARTVIEW, "PartView", QSize(partWidth, 200), false) ||
        !m_wndTrackView->CreatePane(this, "Track View", ID_VIEW_TRACKVIEW, "TrackView", QSize(partWidth, 200), false) ||
        !m_wndTableView->CreatePane(this, "Table View", ID_VIEW_TRACKVIEW, "TableView", QSize(partWidth, 200), false) ||
        !m_wndOutput->CreatePane(this, "Messages", ID_VIEW_OUTPUTWND, "MessageWindow", QSize(420, 250), true) ||
        !m_wndMonitor->CreatePane(this, "MIDI Monitor", ID_VIEW_MONITORWND, "MidiMonitor",
                                  QSize(static_cast<int>(428 * sx), static_cast<int>(800 * sy)), true))
        return FALSE;
    m_wndOutput->CreateContents(250);
    // Kind 0 is the message window and kind 1 the MIDI monitor; OnCloseDockingPane passes this
    // difference on to the application.
    m_wndOutput->SetKind(0);
    m_wndOutput->SetMinSize(QSize(350, 350));
    m_wndMonitor->CreateContents(static_cast<int>(800 * sy));
    m_wndMonitor->SetKind(1);
    m_wndMonitor->SetMinSize(QSize(80, 350));
    if (settings)
        m_wndMonitor->SetShowStatusReplies(settings->m_ShowMessages6E != 0);
    m_wndPartView->setWindowIcon(FrameIcon(IDI_PART_VIEW));
    m_wndTrackView->setWindowIcon(FrameIcon(IDI_TRACK_VIEW));
    m_wndTableView->setWindowIcon(FrameIcon(IDI_TRACK_VIEW));

    LogWrite(LogCategory::Ui, "    - Part View\n");
    // The Part View has to be docked before the Track and Table Views, which are attached to it as
    // tabs.
    DockPane(m_wndPartView, Qt::LeftDockWidgetArea);
    LogWrite(LogCategory::Ui, "    - Track View\n");
    AttachPaneAsTab(m_wndTrackView, m_wndPartView);
    LogWrite(LogCategory::Ui, "    - Table View\n");
    AttachPaneAsTab(m_wndTableView, m_wndPartView);
    // The application gets the three views once they are docked, and keeps working with these same
    // objects.
    if (app)
        app->SetPaneViews(m_wndPartView, m_wndTrackView, m_wndTableView);
    LogWrite(LogCategory::Ui, "    - Message Window\n");
    DockPane(m_wndOutput, Qt::LeftDockWidgetArea);
    LogWrite(LogCategory::Ui, "    - MIDI Monitor\n");
    DockPane(m_wndMonitor, MonitorEdge());
    LogWrite(LogCategory::Ui, "  Create Docking Windows finished!\n");
    return TRUE;
}

// Only the setting 'r' puts the monitor on the right; other values, or no settings, mean left.
// Docking, hiding and closing all ask here, so the monitor keeps to one edge.
Qt::DockWidgetArea CMainFrame::MonitorEdge() const
{
    CWorkspaceSettings* settings = Settings();
    return settings && settings->m_MonitorDocking == 'r' ? Qt::RightDockWidgetArea : Qt::LeftDockWidgetArea;
}

void CMainFrame::InitPaneLayout()
{
    // The panes are created together, so the Part View stands for all of them in this test.
    if (!m_wndPartView)
        return;
    LogWrite(LogCategory::Ui, "Init Window Layout for Message Window\n");
    // The Part View stays pinned open, while the message window and the monitor are set to
    // auto-hide at their edges.
    m_wndPartView->SetAutoHideMode(FALSE, Qt::LeftDockWidgetArea);
    m_wndPartView->ShowPane(TRUE, FALSE, FALSE);
    m_wndOutput->SetAutoHideMode(TRUE, Qt::LeftDockWidgetArea);
    m_wndOutput->Slide(TRUE, TRUE);
    LogWrite(LogCategory::Ui, "Init Window Layout for MIDI Monitor\n");
    m_wndMonitor->SetAutoHideMode(TRUE, MonitorEdge());
    m_wndMonitor->Slide(TRUE, TRUE);
}

// Sets the visibility of the five standard toolbars from the m_Toolbars switch and the operation
// mode. User toolbars are not touched.
void CMainFrame::ShowToolbars()
{
    CWorkspaceSettings* settings = Settings();
    // The main toolbar stands for all five here, because CreateToolBars fails unless every one was
    // made.
    if (!settings || settings->m_ToolbarsDisplay == 0 || !m_wndToolBar)
        return;
    CFrameApplication* app = GetFrameApplication();
    // Without an application the mode counts as the styles instrument mode.
    int mode = app ? app->GetOperationMode() : OPERATION_MODE_STYLES_INSTRUMENT;
    bool on = settings->m_Toolbars == 1;
    bool editor = ModeFlag(mode, MODE_FLAG_EDITOR);
    auto show = [](CToolBar* toolbar, bool visible, const char* line) {
        toolbar->setVisible(visible);
        LogWrite(LogCategory::Ui, "%s\n", line);
    };
    LogWrite(LogCategory::Ui, "Toolbars Show/Hide started \n");
    show(m_wndToolBar, on, "  => Main Toolbar done");
    // The Styles and Songs toolbars belong to one editor mode each, so at most one of them shows.
    // The Performances toolbar shows only in modes without the editor flag.
    show(m_wndToolBarStyles, on && mode == OPERATION_MODE_STYLE_EDITOR, "  => Style Toolbar done");
    show(m_wndToolBarSongs, on && mode == OPERATION_MODE_SONG_EDITOR, "  => Song Toolbar done");
    show(m_wndToolBarMIDI, on, "  => MIDI Monitor Toolbar done");
    show(m_wndToolBarPerformances, on && !editor, "  => Performance Toolbar done");
    LogWrite(LogCategory::Ui, "Toolbars Show/Hide completed\n");
}

// Serves both the start, with the look read from the profile, and the look commands that arrive in
// OnCmdMsg. The id is saved at once, so the next start uses it.
void CMainFrame::OnApplicationLook(UINT id)
{
    // Override cursors are stacked, so each path out of this method has to reach the matching
    // restore at its end.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_nAppLook = id;
    // One style for every look; the looks differ by their palettes.
    if (QApplication::style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0) {
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(fusion);
    }
    setPalette(ApplicationLookPalette(id));
    update();
    WriteProfileInt(kLookSection, kLookEntry, static_cast<int>(id));
    QApplication::restoreOverrideCursor();
}

// The bars in row order, then the user's own; missing ones are left out. The image toolbar is not
// among them, so it gets no icon size and no state updates.
std::vector<CToolBar*> CMainFrame::GetCustomizableToolBars() const
{
    std::vector<CToolBar*> toolbars;
    for (CToolBar* toolbar : {m_wndToolBar, m_wndToolBarMIDI, m_wndToolBarPerformances, m_wndToolBarSongs, m_wndToolBarStyles}) {
        if (toolbar)
            toolbars.push_back(toolbar);
    }
    toolbars.insert(toolbars.end(), m_UserToolBars.begin(), m_UserToolBars.end());
    return toolbars;
}

CToolBar* CMainFrame::GetToolBarByResource(UINT resourceId) const
{
    // Unlike GetCustomizableToolBars, this search includes the image toolbar, so its resource id
    // counts as taken too.
    for (CToolBar* toolbar : {m_wndToolBar, m_wndImageToolBar, m_wndToolBarSongs, m_wndToolBarPerformances, m_wndToolBarMIDI,
                              m_wndToolBarStyles}) {
        if (toolbar && toolbar->GetResourceId() == resourceId)
            return toolbar;
    }
    for (CToolBar* toolbar : m_UserToolBars) {
        if (toolbar->GetResourceId() == resourceId)
            return toolbar;
    }
    return nullptr;
}

CToolBar* CMainFrame::CreateUserToolBar(const char* title)
{
    // Refuses when the standard toolbars were not created or the limit is reached; callers have to
    // expect null.
    if (!m_wndToolBar || static_cast<int>(m_UserToolBars.size()) >= MaxUserToolbars)
        return nullptr;
    // The first free resource id of the user toolbars.
    UINT resourceId = IDR_USER_TOOLBAR_FIRST;
    // Gaps are reused: if the second of three user toolbars was deleted, the next one gets
    // IDR_USER_TOOLBAR_FIRST + 1 and is named UserToolBar2.
    while (GetToolBarByResource(resourceId))
        ++resourceId;
    CToolBar* toolbar = MakeToolBar(resourceId, 0, {}, title, "");
    toolbar->setObjectName(QStringLiteral("UserToolBar%1").arg(resourceId - IDR_USER_TOOLBAR_FIRST + 1));
    QAction* customize = toolbar->AddButton(ID_VIEW_CUSTOMIZE, IDS_TOOLBAR_CUSTOMIZE);
    customize->setIcon(FrameIcon(ID_VIEW_CUSTOMIZE));
    addToolBar(Qt::TopToolBarArea, toolbar);
    m_UserToolBars.push_back(toolbar);
    // The new bar starts with the 16-pixel icons of MakeToolBar and is brought to the chosen size
    // here.
    ApplyIconSize();
    return toolbar;
}

void CMainFrame::DeleteUserToolBar(CToolBar* toolbar)
{
    auto found = std::find(m_UserToolBars.begin(), m_UserToolBars.end(), toolbar);
    // Only user toolbars are in this list, so a standard toolbar or an unknown pointer is left
    // alone.
    if (found == m_UserToolBars.end())
        return;
    // Taken off the list before deletion, so the timer's state update no longer reaches it and its
    // resource id is free at once.
    m_UserToolBars.erase(found);
    removeToolBar(toolbar);
    // Deferred to the event loop, so a call that comes from the toolbar's own handler can still
    // return through it.
    toolbar->deleteLater();
}

const std::vector<UINT>& CMainFrame::GetBasicCommands()
{
    // Built on the first call and kept for the life of the program, so callers may hold on to the
    // reference.
    static const std::vector<UINT> commands = {
        ID_SAVE_CONFIGURATION_AS, ID_APP_EXIT,           ID_CHECK_INSTRUMENT_SETTINGS, ID_INIT_INSTRUMENT_FOR_MODE,
        ID_SONG_LOAD,             ID_STYLE_LOAD,         ID_STYLE_IMPORT_MODULES,      ID_USB_MOUNTED_AT_QL,
        ID_USB_MOUNTED_AT_PC,     ID_LOAD_LOOK_UP_TABLE, ID_MIDI_CONNECT,              ID_MIDI_DISCONNECT,
        ID_MIDI_ALL_NOTES_OFF,    ID_GLOBAL_SETTINGS,    ID_SHOW_MIDI_DEVICES,         ID_REDRAW,
        ID_VIEW_STATUS_BAR,       ID_SHOW_TOOLBARS,      ID_TOOLBAR_ICONS_32,          ID_TOOLBAR_ICONS_24,
        ID_TOOLBAR_ICONS_16,      ID_REDRAW_VIEWS,       ID_REINIT_VIEWS,              ID_APP_ABOUT};
    return commands;
}

// Runs on each tick of the idle timer. The monitor pane has a toolbar of its own that
// GetCustomizableToolBars does not return, so it is updated separately.
void CMainFrame::UpdateCommandStates()
{
    for (CToolBar* toolbar : GetCustomizableToolBars())
        toolbar->UpdateCommandStates();
    if (m_wndMonitor) {
        if (CToolBar* toolbar = m_wndMonitor->GetToolBar())
            toolbar->UpdateCommandStates();
        // Read again on every tick, so a changed setting reaches the monitor without a separate
        // notice.
        if (CWorkspaceSettings* settings = Settings())
            m_wndMonitor->SetShowStatusReplies(settings->m_ShowMessages6E != 0);
    }
}

// Offers a command first to the look range, then to the frame's own message map and last to the
// application. FALSE means that nobody took it.
BOOL CMainFrame::OnCmdMsg(UINT id)
{
    // The range test relies on the look ids being consecutive, with no other command between the
    // two ends.
    if (id >= ID_VIEW_APPLOOK_WIN_2000 && id <= ID_VIEW_APPLOOK_OFF_2007_AQUA) {
        OnApplicationLook(id);
        return TRUE;
    }
    if (CMDIFrameWndEx::OnCmdMsg(id))
        return TRUE;
    // The application's commands.
    if (CWinApp* app = AfxGetApp())
        return app->OnCmdMsg(id);
    return FALSE;
}

// Follows the same route as OnCmdMsg, so a command's state is asked for where the command would be
// handled.
BOOL CMainFrame::OnUpdateCmdUI(CCmdUI* ui)
{
    if (!ui)
        return FALSE;
    if (ui->m_nID >= ID_VIEW_APPLOOK_WIN_2000 && ui->m_nID <= ID_VIEW_APPLOOK_OFF_2007_AQUA) {
        // Exactly the look in use gets the check mark.
        ui->SetCheck(ui->m_nID == m_nAppLook ? 1 : 0);
        return TRUE;
    }
    if (CMDIFrameWndEx::OnUpdateCmdUI(ui))
        return TRUE;
    // A command with a handler but no update handler is enabled here; without this step it would
    // go on to the application although the frame handles it.
    if (HasCommandHandler(ui->m_nID)) {
        ui->Enable(TRUE);
        return TRUE;
    }
    CWinApp* app = AfxGetApp();
    if (!app)
        return FALSE;
    if (app->OnUpdateCmdUI(ui))
        return TRUE;
    if (app->HasCommandHandler(ui->m_nID)) {
        ui->Enable(TRUE);
        return TRUE;
    }
    return FALSE;
}

void CMainFrame::OnUpdateModeCombo(CCmdUI* ui)
{
    ui->Enable(ToolbarsUsable());
}

void CMainFrame::OnUpdateStyleCombo(CCmdUI* ui)
{
    // Enabled while the refill found a current style element.
    QWidget* combo = m_wndToolBarStyles ? m_wndToolBarStyles->FindControl(ui->m_nID) : nullptr;
    // A missing toolbar, a missing control or one of another type all give null here, and the
    // command is then disabled.
    auto* box = dynamic_cast<CComboBox*>(combo);
    ui->Enable(box && box->GetCount() > 0);
}

// Any selector other than 0 means the monitor.
COutputWnd* CMainFrame::OutputPane(BYTE selector) const
{
    return selector ? m_wndMonitor : m_wndOutput;
}

// Hides a visible floating pane at the given edge and returns true if it did. OnClose takes true
// as a reason to stop closing.
bool CMainFrame::TuckAway(COutputWnd* pane, Qt::DockWidgetArea edge)
{
    if (!pane || !pane->IsPaneVisible() || !pane->IsFloating())
        return false;
    // A pane already in auto-hide mode only has to slide; any other needs the mode and its edge
    // set first.
    if (pane->IsAutoHideMode()) {
        pane->Slide(FALSE, FALSE);
    } else {
        pane->SetAutoHideMode(TRUE, edge);
        pane->Slide(FALSE, TRUE);
    }
    return true;
}

void CMainFrame::OnClose()
{
    // First the unsaved work, then the quit question and the floating panes: a No, or a pane put
    // away, keeps everything open; only the exit preparation drops the work.
    CFrameApplication* app = GetFrameApplication();
    if (app && !app->AskDiscardChanges(true, true, true))
        return;
    LogWrite(LogCategory::Ui, "\n");
    LogWrite(LogCategory::Ui, "Close Main Frame\n");
    if (ShowMessageBox("Do you really want to quit?", MB_YESNO | MB_ICONQUESTION, "VEXA") != IDYES)
        return;
    // At most one pane is put away per attempt, and the attempt ends there. With both panes
    // floating, the monitor is dealt with only on a later attempt.
    if (TuckAway(m_wndOutput, Qt::LeftDockWidgetArea))
        return;
    if (TuckAway(m_wndMonitor, MonitorEdge()))
        return;
    // Reached only after every question and both panes have let the closing through, because there
    // is no way back after it.
    if (app)
        app->PrepareExit();
    // Has to be set before close(), since closeEvent accepts at once when it finds the flag and
    // would otherwise start the questions again.
    m_bClosing = true;
    m_IdleTimer.stop();
    // When closeEvent called this method, its event is still open and will be accepted there; a
    // second close() would nest inside it.
    if (!m_bInCloseEvent)
        close();
}

// Closing can start here, from the window system, or in OnClose, from a command. The two flags
// join both routes, so the questions are asked once.
void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_bClosing) {
        event->accept();
    } else {
        m_bInCloseEvent = true;
        OnClose();
        m_bInCloseEvent = false;
        if (!m_bClosing) {
            // Someone said No or a pane was put away, so the window stays and the program goes on.
            event->ignore();
            return;
        }
        event->accept();
    }
    // The program ends with its main window (when its event loop runs: a quit without a loop
    // would end the next loop at once).
    CWinApp* app = AfxGetApp();
    if (app && QThread::currentThread()->loopLevel() > 0)
        app->Quit(0);
}

// Returns FALSE on every path, so the pane object is never closed; an output pane is only hidden
// and can be shown again.
BOOL CMainFrame::OnCloseDockingPane(CDockablePane* pane)
{
    auto* output = dynamic_cast<COutputWnd*>(pane);
    if (!output || (output != m_wndOutput && output != m_wndMonitor))
        return FALSE;  // the other panes are not closed
    Qt::DockWidgetArea edge = output == m_wndMonitor ? MonitorEdge() : Qt::LeftDockWidgetArea;
    // A docked pane is hidden through the application, which is told by the kind whether the
    // monitor or the message window is meant.
    if (output->IsDocked()) {
        // The caption's close button hides the pane as its Hide command does.
        if (CFrameApplication* app = GetFrameApplication())
            app->UpdateStatusPanes(output->GetKind() == 1);
        return FALSE;
    }
    if (!output->IsPaneVisible())
        return FALSE;
    if (output->IsAutoHideMode()) {
        output->Slide(FALSE, FALSE);
    } else {
        // The same steps as in TuckAway, for a floating pane whose own close button was used.
        output->SetAutoHideMode(TRUE, edge);
        output->Slide(FALSE, TRUE);
    }
    return FALSE;
}

bool CMainFrame::event(QEvent* event)
{
    // The event number is QEvent::User plus the low byte of the message number, and the sender has
    // to form it the same way. A low byte of 0x12 would give 1000 + 18 = 1018; messages with equal
    // low bytes would share one event type.
    if (event->type() == static_cast<QEvent::Type>(QEvent::User + (UM_REFRESH_TOOLBAR_COMBOS & 0xFF))) {
        OnRefreshToolbarCombos();
        return true;
    }
    return CMDIFrameWndEx::event(event);
}
