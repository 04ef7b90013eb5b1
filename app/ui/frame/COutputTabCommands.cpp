// The commands of a tab: context menus 182 and 185, display settings, filters, the monitor
// switches and their states.
#include "app/ui/frame/COutputTab.h"

#include <QContextMenuEvent>
#include <QMenu>

#include "app/midi/MidiPortTypes.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/ThreadMessages.h"
#include "app/ui/frame/CFrameApplication.h"
#include "app/ui/frame/MainFrameIds.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "platform/thread/ThreadMessages.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/CCommandActions.h"

namespace {

// ApplyDisplaySettings asks this after a change of format, descriptions or filter, and just when
// the list has rows. Yes empties the list; any other answer keeps the rows.
const char kQuestionDisplay[] =
    "The new settings will be applied to the new MIDI events recorded.\nThe list with the already received messages "
    "will not be modified.\n\nDo you want to clear the display?";
// Asked by ToggleMonitors before a switch changes, under the same condition: the caller wants the
// question and there are rows.
const char kQuestionMonitors[] =
    "The new settings will be applied to\nall new MIDI events sent and received.\nThe list with the already "
    "received\nmessages will not be modified.\n\nDo you want to clear the display?";

// The filter switches of the monitor state, by command.
enum Filter { FilterNote, FilterControl, FilterProgram, FilterChannelPressure, FilterPolyPressure, FilterPitchBend, FilterSysEx, FilterRequests, FilterMidiClock, FilterActiveSensing };

// Returns a pointer into the shared monitor state, so it is valid only as long as that state is.
// Null comes back without a state or for an unlisted value; ToggleFilter and UpdateFilter both
// take that as "no such switch".
std::atomic<BYTE>* FilterSwitch(MONITOR_STATE_TYPE* state, int which)
{
    if (!state)
        return nullptr;
    switch (which) {
    case FilterNote: return &state->echoNotes;
    case FilterControl: return &state->echoControlChanges;
    case FilterProgram: return &state->echoProgramChanges;
    case FilterChannelPressure: return &state->echoChannelPressure;
    case FilterPolyPressure: return &state->echoPolyPressure;
    case FilterPitchBend: return &state->echoPitchBend;
    case FilterSysEx: return &state->echoSysEx;
    case FilterRequests: return &state->echoRequests;
    case FilterMidiClock: return &state->forwardClock;
    case FilterActiveSensing: return &state->forwardActiveSensing;
    default: return nullptr;
    }
}

// One row of a menu table, read from top to bottom by CreateContextMenu. The order matters: a row
// of depth 1 goes into the submenu whose heading came last before it.
struct MenuItem {
    UINT id;  // 0: separator; with a text and id 0: a submenu of the following items until its end
    const char* text;
    int depth;  // 0 top level, 1 inside a submenu
};

// The menu of a tab whose kind is not 1; it is flat, so every row has depth 0.
const MenuItem kMessageMenu[] = {
    {ID_OUTPUT_HIDE, "&Hide", 0},
    {ID_OUTPUT_AUTO_SCROLL, "Display: Scroll automatically to latest", 0},
    {ID_OUTPUT_SHOW_ON_NEW, "Display: Show on new messages ", 0},
};

// Separators carry a depth too: the one after "Sys-Ex" has depth 1 and stays inside the filter
// submenu, while the one before "Export Display to File" has depth 0 and goes to the top level. A
// new submenu item must stand below its heading and above the next one.
const MenuItem kMonitorMenu[] = {
    {ID_OUTPUT_HIDE, "&Hide Window", 0},
    {0, nullptr, 0},
    {ID_MONITOR_MIDI_OUT, "Monitor MIDI OUT (PC to Imstrument)", 0},
    {ID_MONITOR_MIDI_IN, "Monitor MIDI IN  (Instrument to PC)", 0},
    {0, nullptr, 0},
    {ID_OUTPUT_AUTO_SCROLL, "Display: Scroll automatically to latest", 0},
    {ID_OUTPUT_CLEAR, "Display: Clear", 0},
    {0, "Display: Colors", 0},
    {ID_OUTPUT_COLOURS_EVENTS, "Color Event Types (Status)", 1},
    {ID_OUTPUT_COLOURS_DIRECTIONS, "Color Directions (IN/OUT)", 1},
    {ID_OUTPUT_COLOURS_NONE, "Do not use colors", 1},
    {0, "Display: Filter for MIDI Messages", 0},
    {ID_FILTER_NOTE, "Note", 1},
    {ID_FILTER_CONTROL, "Control", 1},
    {ID_FILTER_PROGRAM, "Program", 1},
    {ID_FILTER_CHANNEL_PRESSURE, "Key Pressure Channel", 1},
    {ID_FILTER_POLY_PRESSURE, "Key Pressure Poly", 1},
    {ID_FILTER_PITCH_BEND, "Pitch Bend", 1},
    {ID_FILTER_SYSEX, "Sys-Ex", 1},
    {0, nullptr, 1},
    {ID_FILTER_MIDI_CLOCK, "MIDI Clock", 1},
    {ID_FILTER_ACTIVE_SENSING, "Active Sensing", 1},
    {0, nullptr, 1},
    {ID_FILTER_REQUESTS, "Request Messages (QL)", 1},
    {0, "Display: Format of  MIDI Messages", 0},
    {ID_OUTPUT_FORMAT_DECIMAL, "Decimal", 1},
    {ID_OUTPUT_FORMAT_HEX, "Hexadecimal", 1},
    {0, nullptr, 1},
    {ID_OUTPUT_SYSEX_DESCRIPTIONS, "Sys-Ex: Descriptions", 1},
    {0, nullptr, 0},
    {0, "Export Display to File", 0},
    {ID_EXPORT_CSV, "Export to CSV", 1},
    {ID_EXPORT_MID, "Export to MID", 1},
    {ID_EXPORT_MMH, "Export to MMH", 1},
};

}  // namespace

// The menu items and the pane's toolbar states both come through this map. MIDI clock and active
// sensing lead to the empty OnFilterFixed, so choosing them changes nothing. The three export
// items share one update handler because they have the same condition.
BEGIN_MESSAGE_MAP(COutputTab, CWnd)
    ON_COMMAND(ID_OUTPUT_HIDE, OnHide)
    ON_COMMAND(ID_OUTPUT_AUTO_SCROLL, OnAutoScroll)
    ON_COMMAND(ID_OUTPUT_SHOW_ON_NEW, OnShowOnNewMessages)
    ON_COMMAND(ID_OUTPUT_CLEAR, OnClearDisplay)
    ON_COMMAND(ID_OUTPUT_COLOURS_NONE, OnColoursNone)
    ON_COMMAND(ID_OUTPUT_COLOURS_EVENTS, OnColoursEvents)
    ON_COMMAND(ID_OUTPUT_COLOURS_DIRECTIONS, OnColoursDirections)
    ON_COMMAND(ID_OUTPUT_FORMAT_DECIMAL, OnFormatDecimal)
    ON_COMMAND(ID_OUTPUT_FORMAT_HEX, OnFormatHex)
    ON_COMMAND(ID_OUTPUT_SYSEX_DESCRIPTIONS, OnSysExDescriptions)
    ON_COMMAND(ID_FILTER_NOTE, OnFilterNote)
    ON_COMMAND(ID_FILTER_CONTROL, OnFilterControl)
    ON_COMMAND(ID_FILTER_PROGRAM, OnFilterProgram)
    ON_COMMAND(ID_FILTER_CHANNEL_PRESSURE, OnFilterChannelPressure)
    ON_COMMAND(ID_FILTER_POLY_PRESSURE, OnFilterPolyPressure)
    ON_COMMAND(ID_FILTER_PITCH_BEND, OnFilterPitchBend)
    ON_COMMAND(ID_FILTER_SYSEX, OnFilterSysEx)
    ON_COMMAND(ID_FILTER_REQUESTS, OnFilterRequests)
    ON_COMMAND(ID_FILTER_MIDI_CLOCK, OnFilterFixed)
    ON_COMMAND(ID_FILTER_ACTIVE_SENSING, OnFilterFixed)
    ON_COMMAND(ID_MONITOR_MIDI_IN, OnMonitorMidiIn)
    ON_COMMAND(ID_MONITOR_MIDI_OUT, OnMonitorMidiOut)
    ON_COMMAND(ID_EXPORT_CSV, OnExportCsv)
    ON_COMMAND(ID_EXPORT_MID, OnExportMid)
    ON_COMMAND(ID_EXPORT_MMH, OnExportMmh)
    ON_UPDATE_COMMAND_UI(ID_MONITOR_MIDI_IN, OnUpdateMonitorMidiIn)
    ON_UPDATE_COMMAND_UI(ID_MONITOR_MIDI_OUT, OnUpdateMonitorMidiOut)
    ON_UPDATE_COMMAND_UI(ID_OUTPUT_AUTO_SCROLL, OnUpdateAutoScroll)
    ON_UPDATE_COMMAND_UI(ID_OUTPUT_SHOW_ON_NEW, OnUpdateShowOnNewMessages)
    ON_UPDATE_COMMAND_UI(ID_OUTPUT_COLOURS_NONE, OnUpdateColoursNone)
    ON_UPDATE_COMMAND_UI(ID_OUTPUT_COLOURS_EVENTS, OnUpdateColoursEvents)
    ON_UPDATE_COMMAND_UI(ID_OUTPUT_COLOURS_DIRECTIONS, OnUpdateColoursDirections)
    ON_UPDATE_COMMAND_UI(ID_OUTPUT_FORMAT_DECIMAL, OnUpdateFormatDecimal)
    ON_UPDATE_COMMAND_UI(ID_OUTPUT_FORMAT_HEX, OnUpdateFormatHex)
    ON_UPDATE_COMMAND_UI(ID_OUTPUT_SYSEX_DESCRIPTIONS, OnUpdateSysExDescriptions)
    ON_UPDATE_COMMAND_UI(ID_FILTER_NOTE, OnUpdateFilterNote)
    ON_UPDATE_COMMAND_UI(ID_FILTER_CONTROL, OnUpdateFilterControl)
    ON_UPDATE_COMMAND_UI(ID_FILTER_PROGRAM, OnUpdateFilterProgram)
    ON_UPDATE_COMMAND_UI(ID_FILTER_CHANNEL_PRESSURE, OnUpdateFilterChannelPressure)
    ON_UPDATE_COMMAND_UI(ID_FILTER_POLY_PRESSURE, OnUpdateFilterPolyPressure)
    ON_UPDATE_COMMAND_UI(ID_FILTER_PITCH_BEND, OnUpdateFilterPitchBend)
    ON_UPDATE_COMMAND_UI(ID_FILTER_SYSEX, OnUpdateFilterSysEx)
    ON_UPDATE_COMMAND_UI(ID_FILTER_MIDI_CLOCK, OnUpdateFilterMidiClock)
    ON_UPDATE_COMMAND_UI(ID_FILTER_ACTIVE_SENSING, OnUpdateFilterActiveSensing)
    ON_UPDATE_COMMAND_UI(ID_FILTER_REQUESTS, OnUpdateFilterRequests)
    ON_UPDATE_COMMAND_UI(ID_EXPORT_CSV, OnUpdateExport)
    ON_UPDATE_COMMAND_UI(ID_EXPORT_MID, OnUpdateExport)
    ON_UPDATE_COMMAND_UI(ID_EXPORT_MMH, OnUpdateExport)
END_MESSAGE_MAP()

std::unique_ptr<QMenu> COutputTab::CreateContextMenu()
{
    // The caller owns the menu and decides when it is shown.
    auto menu = std::make_unique<QMenu>(this);
    menu->setTitle(QStringLiteral("Popup"));
    // Kept in a member so that the command actions live on after this method returns, while the
    // caller runs the menu. The next call replaces them, so one menu at a time is served.
    m_pMenuActions = std::make_unique<CCommandActions>(this);
    // Starts as the menu itself, so a depth 1 row ahead of the first heading would land at the top
    // level instead of on a null pointer.
    QMenu* current = menu.get();
    bool monitor = m_Kind == 1;
    const MenuItem* items = monitor ? kMonitorMenu : kMessageMenu;
    size_t count = monitor ? std::size(kMonitorMenu) : std::size(kMessageMenu);
    for (size_t i = 0; i < count; ++i) {
        const MenuItem& item = items[i];
        // A depth 0 row goes to the top level even though a submenu was filled just before;
        // current is not reset and simply waits for the next heading.
        QMenu* target = item.depth == 0 ? menu.get() : current;
        // Headings and separators both have id 0, so the text decides. This test has to come
        // first, or the headings would turn into separators.
        if (item.id == 0 && item.text) {
            current = menu->addMenu(QString::fromLatin1(item.text));
            continue;
        }
        if (item.id == 0) {
            target->addSeparator();
            continue;
        }
        QAction* action = m_pMenuActions->Add(item.id, item.text, target);
        target->addAction(action);
    }
    // Runs once all items exist, so checks and greying reflect the tab at the moment the menu is
    // built.
    m_pMenuActions->UpdateAll();
    return menu;
}

void COutputTab::contextMenuEvent(QContextMenuEvent* event)
{
    std::unique_ptr<QMenu> menu = CreateContextMenu();
    // exec returns when the menu has closed, so the menu may be destroyed at the end of this
    // method. The focus then goes back to the list.
    menu->exec(event->globalPos());
    setFocus();
}

void COutputTab::OnHide()
{
    // The tab does not hide anything itself: it tells the application which pane is meant, true
    // for the monitor and false for the message window.
    if (CFrameApplication* app = GetFrameApplication())
        app->UpdateStatusPanes(m_Kind == 1);
}

void COutputTab::OnAutoScroll()
{
    // Any value other than 1 becomes 1, in line with OnUpdateAutoScroll, which checks the item for
    // 1 alone. The list does not move here.
    m_bAutoScroll = m_bAutoScroll == 1 ? 0 : 1;
}

void COutputTab::OnShowOnNewMessages()
{
    if (CFrameApplication* app = GetFrameApplication()) {
        // This is a setting of the application, not of the tab, so the change shows in the menus
        // of all tabs and on the toolbar. A value other than 0 goes to 0.
        int& mode = app->GetSettings().m_OutputWindowMode;
        mode = mode == 0 ? 1 : 0;
    }
}

void COutputTab::OnClearDisplay()
{
    // The model and m_LineCount must be reset together: the count is where the next monitor
    // message puts its rows, and it also decides whether questions are asked and export is
    // offered. The stored messages go with the rows, so they can no longer be exported.
    m_pModel->Clear();
    m_LineCount = 0;
    viewport()->repaint();
}

void COutputTab::ApplyDisplaySettings(BOOL ask)
{
    // The conditions are tested from left to right, so the box appears only with ask set and at
    // least one row. With 5 rows and the answer No, the 5 rows stay and are just repainted; with 0
    // rows there is no box at all.
    if (ask && m_LineCount > 0 && AfxMessageBox(kQuestionDisplay, MB_YESNO | MB_ICONQUESTION) == IDYES)
        OnClearDisplay();
    Redraw();
}

void COutputTab::OnColoursNone()
{
    // The colour commands go straight to Redraw without the question, because colours concern the
    // painting and not the recorded rows. Choosing the current mode again costs no repaint.
    if (m_ColourMode != 0) {
        m_ColourMode = 0;
        Redraw();
    }
}

void COutputTab::OnColoursEvents()
{
    if (m_ColourMode != 2) {
        m_ColourMode = 2;
        Redraw();
    }
}

void COutputTab::OnColoursDirections()
{
    if (m_ColourMode != 1) {
        m_ColourMode = 1;
        Redraw();
    }
}

void COutputTab::OnFormatDecimal()
{
    // Stored before the question is asked, so the new format holds whatever the answer is.
    // OnFormatHex works the same way.
    m_Format = 1;
    ApplyDisplaySettings(TRUE);
}

void COutputTab::OnFormatHex()
{
    m_Format = 2;
    ApplyDisplaySettings(TRUE);
}

void COutputTab::OnSysExDescriptions()
{
    // Any non-zero value turns to 0, and 0 turns to 1, the one value for which the update handler
    // shows a check.
    m_bSysExDescriptions = m_bSysExDescriptions ? 0 : 1;
    ApplyDisplaySettings(TRUE);
}

void COutputTab::ToggleFilter(int which)
{
    // Without a monitor state there is nothing to switch, so the method leaves before any question
    // is asked.
    std::atomic<BYTE>* flag = FilterSwitch(m_pMonitorState, which);
    if (!flag)
        return;
    // Setting the flag in the shared state is the whole change: unlike the monitor switches, no
    // message is posted to a thread. It happens before the question, so No keeps the rows but not
    // the old filter.
    flag->store(flag->load() ? 0 : 1);
    ApplyDisplaySettings(TRUE);
}

// The command map calls handlers without an argument, so each filter needs its own small method to
// name its switch.
void COutputTab::OnFilterNote() { ToggleFilter(FilterNote); }
void COutputTab::OnFilterControl() { ToggleFilter(FilterControl); }
void COutputTab::OnFilterProgram() { ToggleFilter(FilterProgram); }
void COutputTab::OnFilterChannelPressure() { ToggleFilter(FilterChannelPressure); }
void COutputTab::OnFilterPolyPressure() { ToggleFilter(FilterPolyPressure); }
void COutputTab::OnFilterPitchBend() { ToggleFilter(FilterPitchBend); }
void COutputTab::OnFilterSysEx() { ToggleFilter(FilterSysEx); }
void COutputTab::OnFilterRequests() { ToggleFilter(FilterRequests); }

// Flips the chosen switches, or with stop set turns them off whatever their state. The menu calls
// it with (TRUE, FALSE, TRUE, FALSE) to flip MIDI IN after a possible question; the pane calls it
// with (FALSE, TRUE, TRUE, TRUE) to end both directions silently before a tab goes away.
void COutputTab::ToggleMonitors(BOOL ask, BOOL stop, BOOL midiIn, BOOL midiOut)
{
    CFrameApplication* app = GetFrameApplication();
    // A slot that is no longer in use is ignored, so a caller that wants to stop the monitors must
    // do so before ReleaseTab.
    if (!m_bInUse || !m_bHasInstrument || !m_pMonitorState || !app)
        return;
    // The answer decides only about the old rows; the switches change in either case.
    if (ask && m_LineCount > 0 && AfxMessageBox(kQuestionMonitors, MB_YESNO | MB_ICONQUESTION) == IDYES)
        OnClearDisplay();
    // The names serve the log line alone.
    CString family, model;
    app->GetInstrumentNamesById(m_InstrumentId, &family, &model);
    auto toggle = [&](std::atomic<BYTE>& flag, DWORD thread, UINT on, UINT off, const char* direction) {
        // Thread id 0 means there is no thread to tell. The flag then stays as it was, so the menu
        // does not show a monitor that was not started.
        if (thread == 0)
            return;
        // With stop FALSE, flag 0 gives a start and flag 1 a stop. With stop TRUE the result is a
        // stop even if the flag is already 0, and the "off" message is posted again.
        bool starting = !(flag.load() || stop);
        // The post does not wait for the thread. The flag is set here in the same step, so the
        // menu and toolbar show the new state at once.
        PostThreadMessage(thread, starting ? on : off, 0, 0);
        flag.store(starting ? 1 : 0);
        LogWrite(LogCategory::Ui, "%s MIDI %s Monitor of \"%s %s\"", starting ? "Start" : "Stop", direction, family.GetString(),
                 model.GetString());
    };
    // The last argument of GetMidiThreadId picks the direction: false for the input thread, true
    // for the output thread.
    if (midiIn)
        toggle(m_pMonitorState->monitorIn, app->GetMidiThreadId(m_InstrumentId, false), TM_IN_MONITOR_ON, TM_IN_MONITOR_OFF, "IN");
    // Controllers have no output thread: their MIDI OUT switch does nothing.
    if (midiOut)
        toggle(m_pMonitorState->monitorOut, app->GetMidiThreadId(m_InstrumentId, true), TM_OUT_PANE_ECHO_ON,
               TM_OUT_PANE_ECHO_OFF, "OUT");
}

void COutputTab::OnMonitorMidiIn()
{
    ToggleMonitors(TRUE, FALSE, TRUE, FALSE);
}

void COutputTab::OnMonitorMidiOut()
{
    ToggleMonitors(TRUE, FALSE, FALSE, TRUE);
}

void COutputTab::OnUpdateMonitorMidiIn(CCmdUI* ui)
{
    ui->Enable(m_bHasInstrument);
    // The state pointer is tested first, so a tab without one shows an unchecked item.
    ui->SetCheck(m_pMonitorState && m_pMonitorState->monitorIn.load() ? 1 : 0);
}

void COutputTab::OnUpdateMonitorMidiOut(CCmdUI* ui)
{
    ui->Enable(m_bHasInstrument);
    // For the controller ids -101 to -103 the check stays off regardless of the flag, since their
    // output switch has no thread behind it.
    ui->SetCheck(!IsController() && m_pMonitorState && m_pMonitorState->monitorOut.load() ? 1 : 0);
}

void COutputTab::OnUpdateAutoScroll(CCmdUI* ui)
{
    ui->SetCheck(m_bAutoScroll == 1);
}

void COutputTab::OnUpdateShowOnNewMessages(CCmdUI* ui)
{
    CFrameApplication* app = GetFrameApplication();
    // Only 1 counts as on; without an application object the item is unchecked.
    ui->SetCheck(app && app->GetSettings().m_OutputWindowMode == 1);
}

// The three colour items read the same field, so at most one of them is checked. The two format
// items below share m_Format in the same way.
void COutputTab::OnUpdateColoursNone(CCmdUI* ui) { ui->SetCheck(m_ColourMode == 0); }
void COutputTab::OnUpdateColoursEvents(CCmdUI* ui) { ui->SetCheck(m_ColourMode == 2); }
void COutputTab::OnUpdateColoursDirections(CCmdUI* ui) { ui->SetCheck(m_ColourMode == 1); }
void COutputTab::OnUpdateFormatDecimal(CCmdUI* ui) { ui->SetCheck(m_Format == 1); }
void COutputTab::OnUpdateFormatHex(CCmdUI* ui) { ui->SetCheck(m_Format == 2); }

void COutputTab::OnUpdateSysExDescriptions(CCmdUI* ui)
{
    ui->SetCheck(m_bSysExDescriptions == 1);
    // The item shows its state but is always greyed.
    ui->Enable(FALSE);
}

// Sets one filter item from its switch. The item is checked only for the value 1, and it is greyed
// if the caller passes false or there is no monitor state.
void COutputTab::UpdateFilter(CCmdUI* ui, int which, bool enabled)
{
    std::atomic<BYTE>* flag = FilterSwitch(m_pMonitorState, which);
    ui->SetCheck(flag && flag->load() == 1);
    ui->Enable(enabled && flag);
}

// The filters given true can be changed by the user. MIDI clock, active sensing and requests are
// given false below: their items show the state of the switch but stay greyed.
void COutputTab::OnUpdateFilterNote(CCmdUI* ui) { UpdateFilter(ui, FilterNote, true); }
void COutputTab::OnUpdateFilterControl(CCmdUI* ui) { UpdateFilter(ui, FilterControl, true); }
void COutputTab::OnUpdateFilterProgram(CCmdUI* ui) { UpdateFilter(ui, FilterProgram, true); }
void COutputTab::OnUpdateFilterChannelPressure(CCmdUI* ui) { UpdateFilter(ui, FilterChannelPressure, true); }
void COutputTab::OnUpdateFilterPolyPressure(CCmdUI* ui) { UpdateFilter(ui, FilterPolyPressure, true); }
void COutputTab::OnUpdateFilterPitchBend(CCmdUI* ui) { UpdateFilter(ui, FilterPitchBend, true); }
void COutputTab::OnUpdateFilterSysEx(CCmdUI* ui) { UpdateFilter(ui, FilterSysEx, true); }
void COutputTab::OnUpdateFilterMidiClock(CCmdUI* ui) { UpdateFilter(ui, FilterMidiClock, false); }
void COutputTab::OnUpdateFilterActiveSensing(CCmdUI* ui) { UpdateFilter(ui, FilterActiveSensing, false); }
void COutputTab::OnUpdateFilterRequests(CCmdUI* ui) { UpdateFilter(ui, FilterRequests, false); }

void COutputTab::OnUpdateExport(CCmdUI* ui)
{
    // Rows are the only condition here. ExportDisplay makes further checks, so with a monitor
    // still running the item is enabled but leads to a message box instead of a file.
    ui->Enable(m_LineCount > 0);
}
