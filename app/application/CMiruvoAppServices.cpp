// CMiruvoApp: the services the components call: status reports, boxes and notices, the progress
// window, the questions before destructive actions, the global settings run, the device check,
// the arrangers' configuration request, the MIDI file conversion and the output tabs.
#include "app/application/CMiruvoApp.h"

#include <algorithm>
#include <cstdint>

#include "app/application/AppWindows.h"
#include "app/application/DisplayJobs.h"
#include "app/arranger/ArrangerPages.h"
#include "app/instruments/CInputMIDI.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/COutputMIDI.h"
#include "app/shared/TaskState.h"
#include "app/songs/CEditorStyle.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "platform/thread/CWinThread.h"
#include "platform/thread/ThreadPayload.h"
#include "platform/thread/UIThread.h"
#include "suite/CSongMIDI.h"
#include "suite/Miruvo.h"

// Threads and messages elsewhere can still report while the application shuts down, so the closing
// state is tested first and such a report is dropped. Logging comes before the window test, which
// lets a line reach the log even when no main window exists yet.
void CMiruvoApp::ReportProgress(const char* text, int textClass, int tabId, int flag, int activate)
{
    if (m_TaskState.load() == TASK_CLOSING)
        return;
    if (m_Logging.load())
        LogWrite(LogCategory::General, "%s\n", text ? text : "");
    if (m_pWindows && m_pWindows->HasMainWindow()) {
        m_pWindows->AddMessageLine(text, textClass, tabId, flag, activate);
        // With an output window mode above 0 a new line also brings up pane 0. ShowOutputPane
        // tests the closing state again by itself.
        if (m_Settings.m_OutputWindowMode > 0)
            ShowOutputPane(true, 0);
        RestartStatusTimer();
    }
}

// Writes the text through ReportProgress and then an empty line, both to the general tab. The
// blank goes straight to AddMessageLine, so the pane is not shown and the timer not restarted a
// second time.
void CMiruvoApp::ReportWithBlank(const char* text, int textClass)
{
    ReportProgress(text, textClass, TAB_GENERAL, 0, 0);
    // ReportProgress returns nothing, so the state is read again here: without this test a closing
    // application would still get the blank line.
    if (m_TaskState.load() == TASK_CLOSING)
        return;
    if (m_Logging.load())
        LogWrite(LogCategory::General, "\n");
    if (m_pWindows && m_pWindows->HasMainWindow())
        m_pWindows->AddMessageLine("", TEXT_CLASS_PLAIN, TAB_GENERAL, 0, 0);
}

// Packs three values into one message parameter for OnStatusText: bits 0 to 15 hold the id plus
// 1024, bits 16 to 23 the text class, bit 30 the flag. The offset keeps negative ids
// representable, from -1024 up to 64511. Id -1, class 2 and flag 1 give 1023, 0x20000 and
// 0x40000000, together 0x400203FF.
WPARAM CMiruvoApp::PackStatusParam(int instrumentId, int textClass, int flag)
{
    return static_cast<WPARAM>(static_cast<std::uint32_t>(flag & 1) << 30 |
                               static_cast<std::uint32_t>(textClass & 0xFF) << 16 |
                               static_cast<std::uint32_t>((instrumentId + 1024) & 0xFFFF));
}

void CMiruvoApp::OnStatusText(WPARAM wParam, const CString& text)
{
    if (m_TaskState.load() == TASK_CLOSING)
        return;
    // Reverses PackStatusParam, so the shifts, masks and the 1024 offset must change in both
    // places together. 0x400203FF gives class 2, id 1023 - 1024 = -1 and flag 1. The shift binds
    // tighter than the mask, which is why no parentheses are needed.
    int textClass = static_cast<int>(wParam >> 16 & 0xFF);
    int id = static_cast<int>(wParam & 0xFFFF) - 1024;
    int flag = static_cast<int>(wParam >> 30 & 1);
    ReportProgress(text, textClass, id, flag, 0);
}

// Puts one of the two output panes away: pane 1 for the monitor, pane 0 otherwise. Auto-hide is
// switched on before the pane is hidden. During start-up the call has no effect.
void CMiruvoApp::UpdateStatusPanes(bool monitor)
{
    if (m_TaskState.load() == TASK_STARTING)
        return;
    SetOutputPaneAutoHide(true, monitor ? 1 : 0);
    ShowOutputPane(false, monitor ? 1 : 0);
}

// The result is 0 in either case, so a caller cannot learn from it whether the pane was shown.
int CMiruvoApp::UpdateOutputWindow()
{
    if (m_TaskState.load() != TASK_CLOSING) {
        ShowOutputPane(true, 0);
        RestartStatusTimer();
    }
    return 0;
}

// Guards actions that must not overlap with other work. TASK_READY is the one state that passes;
// starting, closing and the rest lead to the box and false, so the caller has to give up its
// action rather than wait.
bool CMiruvoApp::CheckTaskIdle()
{
    if (m_TaskState.load() == TASK_READY)
        return true;
    ShowMessageBox("Currently the software tool\nhas to handle too many tasks.\nThe tool cannot initiate\na further "
                   "task.\nPlease wait a moment and\ntry it again later!",
                   MB_OK | MB_ICONINFORMATION);
    return false;
}

// Shows an information box unless its "do not show" bits are set. The result is 1 for an unknown
// instrument or notice number, 2 when the notice is suppressed, the windows are absent or the box
// returns a negative value, and otherwise the box's own answer.
int CMiruvoApp::ShowNotice(int notice, int bits, int id)
{
    int* word;
    if (id != INSTRUMENT_NONE) {
        // The bits are kept per instrument in its settings record, or in the application's own
        // array for INSTRUMENT_NONE. The notice number is checked in both branches before it
        // indexes an array.
        INSTRUMENT_SETTINGS* record = FindInstrument(id) ? m_Settings.GetInstrumentSettings(id) : nullptr;
        if (!record)
            return 1;
        if (notice < 0 || notice >= NoticeCount)
            return 1;
        word = &record->m_NoticeBits[notice];
    } else {
        if (notice < 0 || notice >= NoticeCount)
            return 1;
        word = &m_NoticeBits[notice];
    }
    // Zero stands for all 16 bits, so one bit already set is enough to suppress the notice. With a
    // word of 3, bits 4 gives 3 & 4 = 0 and the box appears; a tick then makes the word 7, and the
    // next call with 4 returns 2.
    int mask = bits == 0 ? 0xFFFF : bits;
    if (*word & mask)
        return 2;
    bool doNotShow = false;
    int result = m_pWindows ? m_pWindows->ShowInformation(notice, id, &doNotShow) : -1;
    if (doNotShow)
        *word |= mask;
    return result >= 0 ? result : 2;
}

// Can be called from any thread: away from the UI thread it posts itself there and returns at
// once, so the dialog may not be open yet when the caller continues.
void CMiruvoApp::ShowProgressDialog(bool show)
{
    if (!IsUIThread()) {
        UIThreadPost([this, show] { ShowProgressDialog(show); });
        return;
    }
    if (!m_pWindows)
        return;
    if (show) {
        // An open dialog is left as it is, so a repeated call does not throw its progress back to
        // 0.
        if (!m_pWindows->HasProgressDialog()) {
            m_pWindows->OpenProgressDialog(0);
            m_pWindows->SetProgress(0, 0);
        }
    } else if (m_pWindows->HasProgressDialog()) {
        m_pWindows->CloseProgressDialog();
    }
}

// The counterpart of ShowProgressDialog for mode 1. It does not change threads: the windows are
// used on the thread that calls it.
void CMiruvoApp::ToggleTimedProgressDialog(bool show)
{
    if (!m_pWindows)
        return;
    if (show) {
        if (!m_pWindows->HasProgressDialog()) {
            m_pWindows->OpenProgressDialog(1);
            m_pWindows->SetProgress(0, 1);
        }
    } else if (m_pWindows->HasProgressDialog()) {
        m_pWindows->CloseProgressDialog();
    }
}

// One call drives the whole life of the dialog by the sign of the position: 0 opens it, a negative
// value closes it, a positive one sets the percentage. The call can come from any thread, since it
// is posted to the UI thread when needed.
void CMiruvoApp::UpdateProgressDialog(int position, int range, int mode)
{
    // Protects the division below, but it comes before the open and close cases too: a caller must
    // pass a range other than 0 even to open or close the dialog.
    if (range == 0)
        return;
    if (!IsUIThread()) {
        UIThreadPost([this, position, range, mode] { UpdateProgressDialog(position, range, mode); });
        return;
    }
    if (!m_pWindows)
        return;
    if (position == 0) {
        if (!m_pWindows->HasProgressDialog()) {
            m_pWindows->OpenProgressDialog(mode);
            m_pWindows->SetProgress(0, mode);
        }
        return;
    }
    if (position < 0) {
        if (m_pWindows->HasProgressDialog())
            m_pWindows->CloseProgressDialog();
        return;
    }
    // A position that arrives when no dialog is open is dropped and does not open one. Position 50
    // in a range of 200 gives 5000 / 200 = 25 percent. The result is not limited here, so a
    // position beyond the range gives more than 100.
    if (m_pWindows->HasProgressDialog()) {
        // In 64 bits: position × 100 does not fit 32 bits for positions above 21 million.
        std::int64_t percent = static_cast<std::int64_t>(position) * 100 / range;
        m_pWindows->SetProgress(static_cast<int>(percent), mode);
    }
}

// Asks and discards in one pass: the marks of the lists are cleared as the user agrees, and the
// documents are detached at the end. AskDiscardChanges and DiscardChanges split the same work for
// callers that must have all the answers before anything is given up.
bool CMiruvoApp::QueryDiscardChanges(bool manager, bool songAndStyle, bool lists)
{
    if (songAndStyle && !m_EditorPlayer.QueryClose())
        return false;
    if (!AskDiscardLists(manager, lists, true))
        return false;
    DetachDocuments();
    return true;
}

// The asking half: the lists keep their modified marks because the clear argument is false. The
// caller follows a true result with DiscardChanges once it really goes ahead.
bool CMiruvoApp::AskDiscardChanges(bool manager, bool songAndStyle, bool lists)
{
    if (songAndStyle && !m_EditorPlayer.AskDiscard())
        return false;
    return AskDiscardLists(manager, lists, false);
}

// The discarding half, without questions. It clears the lists of the arrangers whether or not they
// are enabled or changed, so it must follow an agreement obtained through AskDiscardChanges.
void CMiruvoApp::DiscardChanges()
{
    // A song or style that stays open by its own rules goes with the documents all the same.
    m_EditorPlayer.CloseDiscarding();
    for (int i = 0; i < InstrumentListSize(); ++i) {
        CInstrument* instrument = m_InstrumentList[i];
        if (CInstrumentQL* arranger = instrument->IsArrangerQL() ? FindArrangerQL(instrument->m_TypeId) : nullptr)
            arranger->m_PerformanceLists.ClearBothModified();
    }
    m_PerformanceLists.ClearModified();
    DetachDocuments();
}

// Returns false as soon as the user declines and true when nothing was modified. The arrangers'
// lists come first, with a question for each enabled arranger that has changes, then the
// application's own list shown in the manager.
bool CMiruvoApp::AskDiscardLists(bool manager, bool lists, bool clear)
{
    if (lists) {
        for (int i = 0; i < InstrumentListSize(); ++i) {
            CInstrument* instrument = m_InstrumentList[i];
            if (!instrument->IsArrangerQL() || !m_Settings.IsInstrumentEnabled(instrument->m_TypeId))
                continue;
            CInstrumentQL* arranger = FindArrangerQL(instrument->m_TypeId);
            if (!arranger || !arranger->m_PerformanceLists.IsModified())
                continue;
            if (ShowMessageBox("The modifications of the performance lists\nhave not been saved yet.\nIf you continue, "
                               "all modifications will be lost.\nDo you really want to continue and skip all\nyour "
                               "modifications?",
                               MB_YESNO | MB_ICONQUESTION) != IDYES)
                return false;
            // Both lists: the question is asked once for the arranger's lists, whichever of them changed.
            if (clear)
                arranger->m_PerformanceLists.ClearBothModified();
        }
    }
    if (manager && m_PerformanceLists.IsModified()) {
        if (ShowMessageBox("If you continue, all modifications of\nthe currently loaded performance list\nin the "
                           "Performance List Manager might be lost.\nDo you really want to skip all\nyour modifications?",
                           MB_YESNO | MB_ICONQUESTION) == IDNO)
            return false;
        // Agreed once: the next question of this run does not ask again.
        if (clear)
            m_PerformanceLists.ClearModified();
    }
    return true;
}

// The editor player lets go of the documents before the panes are updated; in the reverse order
// the panes would be updated while the old documents were still attached.
void CMiruvoApp::DetachDocuments()
{
    m_EditorPlayer.DetachDocuments();
    if (m_pWindows && m_pWindows->HasMainWindow()) {
        m_pWindows->UpdateTrackPane(19);
        m_pWindows->UpdateTablePane(19);
    }
}

// Counts the ports in use and asks whether recording and monitoring may end. With nothing in use
// it returns true without a question. It stops nothing itself: after a true result the caller does
// that, as EditGlobalSettings does. The text is the start of a sentence that the box completes
// with "when the MIDI connections are neither ...".
bool CMiruvoApp::ConfirmStopMonitoring(const char* text)
{
    int inMonitored = 0, inRecorded = 0, outMonitored = 0, outRecorded = 0;
    auto countIn = [&](CInstrument* instrument) {
        // A port without a running input thread is not in use, whatever its flags say. A port that
        // is both monitored and recorded counts in both numbers.
        if (!instrument->GetInputThread())
            return;
        if (instrument->m_MonitorState.monitorIn.load())
            ++inMonitored;
        if (instrument->m_InRecording.load())
            ++inRecorded;
    };
    for (int i = 0; i < InstrumentListSize(); ++i)
        countIn(m_InstrumentList[i]);
    for (int i = 0; i < ControllerListSize(); ++i)
        countIn(m_ControllerList[i]);
    // The online monitor's own thread is counted as one more recorded MIDI IN port, so a capture
    // running there also leads to the question.
    if (m_OnlineMonitor.GetMonitorThread())
        ++inRecorded;
    // For the output side the instruments alone are counted; the controllers appear in the input
    // count only.
    for (int i = 0; i < InstrumentListSize(); ++i) {
        CInstrument* instrument = m_InstrumentList[i];
        if (!instrument->GetOutputThread())
            continue;
        if (instrument->m_MonitorState.monitorOut.load())
            ++outMonitored;
        if (instrument->m_OutRecording.load())
            ++outRecorded;
    }
    if (inMonitored == 0 && inRecorded == 0 && outMonitored == 0 && outRecorded == 0)
        return true;
    CString question;
    // The singular or plural sentence is chosen by the count: 1 gives "1 MIDI IN port is", 2 gives
    // "2 MIDI IN ports are". This line has no leading line break because it can be the first of
    // the box.
    if (inRecorded > 0)
        question.AppendFormat(inRecorded == 1 ? "%d MIDI IN port is currently recorded."
                                              : "%d MIDI IN ports are currently recorded.",
                              inRecorded);
    if (inMonitored > 0)
        question.AppendFormat(inMonitored == 1 ? "\n%d MIDI IN port is currently forwarded to the MIDI monitor"
                                               : "\n%d MIDI IN ports are currently forwarded to the MIDI monitor",
                              inMonitored);
    // The OUT lines start with a line break of their own, so this one leaves an empty line between
    // the IN and the OUT block. With no IN lines it is left out.
    if (!question.IsEmpty())
        question += "\n";
    if (outRecorded > 0)
        question.AppendFormat(outRecorded == 1 ? "\n%d MIDI OUT port is currently recorded."
                                               : "\n%d MIDI OUT ports are currently recorded.",
                              outRecorded);
    if (outMonitored > 0)
        question.AppendFormat(outMonitored == 1 ? "\n%d MIDI OUT port is currently forwarded to the MIDI monitor"
                                                : "\n%d MIDI OUT ports are currently forwarded to the MIDI monitor",
                              outMonitored);
    question += "\n\n";
    question += text ? text : "";
    question += "\nwhen the MIDI connections are neither\nrecorded nor monitored. \nTerminate the recording and "
                "monitoring?";
    return ShowMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Returns 0 when the change may go on and 1 when the user declined. The directory is not changed
// here. On agreement the external styles and the performances that rely on them are removed, so
// the caller should go through with the change after a 0.
int CMiruvoApp::ConfirmRootDirectoryChange(CInstrumentQL* arranger)
{
    if (!arranger)
        return 0;
    int styles = arranger->GetStyleCount(STYLE_KIND_EXTERNAL);
    int performances = arranger->GetStyleCount(STYLE_KIND_PERFORMANCE);
    if (styles > 0 || performances > 0) {
        CString question("Currently");
        if (styles > 0)
            question.AppendFormat("%d external styles in the style list", styles);
        // The connecting word is needed only when both counts are above 0; with 3 styles and no
        // performances the text goes straight on to the explanation.
        if (styles > 0 && performances > 0)
            question += "\nand";
        if (performances > 0)
            question.AppendFormat("%d performances in the performance list", performances);
        question += "\nrely on external styles in the current \"root\" directory!\nAll these styles and  performances "
                    "will be lost\nif the \"root\" directory will be changed.\nAre you sure you want to change the "
                    "\"root\"\ndirectory of the external styles?";
        if (ShowMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDNO)
            return 1;
        arranger->ClearStyles(STYLE_KIND_EXTERNAL);
        arranger->ClearStyles(STYLE_KIND_PERFORMANCE);
    }
    // The styles page shows the styles of the new folder.
    InvalidatePageRect(arranger->m_TypeId, VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_STYLES, -1, -1, -1, -1, -1);
    return 0;
}

// Runs in two stages. First the enabled instruments and controllers marked with a configuration
// need get their own settings dialog; then the global settings are edited and applied. Leaving the
// second stage does not take back what the first one stored. With showDialog false the current
// settings are applied again without a dialog.
void CMiruvoApp::EditGlobalSettings(bool showDialog)
{
    // The instruments and controllers whose records need their settings dialog.
    for (int id = 0; id <= 3; ++id) {
        INSTRUMENT_SETTINGS* record = m_Settings.GetInstrumentSettings(id);
        CInstrument* instrument = FindInstrument(id);
        // An instrument skipped here keeps its configuration need, so a later run can still ask
        // for it. The mark is cleared at the end of the loop body, which this jump does not reach.
        if (!record || !instrument || instrument->m_ConnectionState.load() == CONNECTION_WITHOUT)
            continue;
        if (record->m_Enabled && record->m_ConfigurationNeed != 0) {
            // The dialog edits a copy, and the record is overwritten on OK alone. A cancelled
            // dialog therefore leaves the stored settings untouched.
            INSTRUMENT_SETTINGS copy = *record;
            int mode = -1;
            int error = 0;
            int answer = m_pWindows ? m_pWindows->EditInstrumentSettings(id, &copy, &mode, &error) : IDCANCEL;
            if (answer == IDOK) {
                *record = copy;
                // The mode starts at -1 and is stored only for an arranger and only when it passes
                // the validity check, so a dialog that sets no mode does not have to report one.
                if (IsArrangerId(id) && IsValidOperationMode(mode))
                    m_Settings.m_OperationMode.store(mode);
            } else if (error != 0) {
                // The dialog asked already (a device was missing): its answer decides.
                if (!copy.m_Enabled)
                    SetInstrumentFlag(id, 0);
            } else {
                // A plain cancel, with no error reported, leaves the instrument's settings
                // incomplete, so the user is offered to disable it. Answering No keeps it enabled.
                CString question;
                question.Format("Do you want to disable the\n%s %s in %s?", instrument->m_MakerName.GetString(),
                                instrument->m_ModelName.GetString(), "VEXA");
                if (ShowMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES)
                    SetInstrumentFlag(id, 0);
            }
        }
        record->m_ConfigurationNeed = 0;
    }
    // The loop counts down because the controller ids descend from the first controller to the
    // third. Unlike the instruments, a controller whose dialog is not confirmed is disabled
    // without a further question.
    for (int id = INSTRUMENT_CONTROLLER_1; id >= INSTRUMENT_CONTROLLER_3; --id) {
        INSTRUMENT_SETTINGS* record = m_Settings.GetInstrumentSettings(id);
        if (!record)
            continue;
        if (record->m_Enabled && record->m_ConfigurationNeed != 0) {
            INSTRUMENT_SETTINGS copy = *record;
            int mode = -1;
            int error = 0;
            int answer = m_pWindows ? m_pWindows->EditInstrumentSettings(id, &copy, &mode, &error) : IDCANCEL;
            if (answer == IDOK)
                *record = copy;
            else
                SetInstrumentFlag(id, 0);
        }
        // The need is cleared whatever the answer was, so the same dialog does not come back at
        // the next run unless the need is set again.
        record->m_ConfigurationNeed = 0;
    }
    ReportProgress("", TEXT_CLASS_PLAIN, TAB_GENERAL, 0, 0);
    ReportProgress("Edit Global Settings ... ", TEXT_CLASS_PLAIN, TAB_GENERAL, 0, 0);
    if (!ConfirmStopMonitoring("The global settings can only be modified"))
        return;
    StopAllInputs();
    StopAllOutputs();
    // This copy must be taken after the dialogs above: ApplyGlobalSettings assigns it over
    // m_Settings as a whole, and an earlier copy would undo what they stored.
    CWorkspaceSettings settings(m_Settings);
    if (showDialog) {
        int answer = m_pWindows ? m_pWindows->EditGlobalSettings(&settings) : IDCANCEL;
        if (answer != IDOK)
            return;
        // The screen values are taken over ahead of the rest so that the display scale is already
        // the new one when ApplyGlobalSettings redraws the windows.
        m_Settings.m_ScreenSize = settings.m_ScreenSize;
        m_Settings.m_ScreenSizeFactor = settings.m_ScreenSizeFactor;
        m_Settings.ComputeDisplayScale();
    }
    ApplyGlobalSettings(settings);
}

// Carries out the change in a fixed order: close the ports, stop the threads of what is disabled,
// take over and save the settings, start the threads of what is enabled, reopen the ports, rebuild
// the tabs and finally configure the arrangers that were just started. Instruments enabled before
// and after keep their threads throughout.
void CMiruvoApp::ApplyGlobalSettings(const CWorkspaceSettings& chosen)
{
    ShowBusyDisplay("Reconnecting MIDI devices", BUSY_BITMAP);
    m_MidiActive.store(0);
    m_MidiOutActive.store(0);

    ReportProgress("Close MIDI Connections", TEXT_CLASS_PLAIN, TAB_GENERAL, 0, 0);
    ShowBusyDisplay("Close MIDI Connections", BUSY_KEEP_BITMAP);
    CloseMidiPorts();
    // What the new settings disable stops; what they enable starts once they are taken over.
    for (int i = 0; i < InstrumentListSize(); ++i) {
        // The question goes to the chosen settings, because m_Settings still holds the old
        // selection at this point. The song sounds are kept before the instrument's threads end.
        if (!chosen.IsInstrumentEnabled(m_InstrumentList[i]->m_TypeId)) {
            m_EditorPlayer.KeepChosenSongSounds(m_InstrumentList[i]->m_TypeId);
            m_InstrumentList[i]->StopThreads(false, this);
        }
    }
    for (int i = 0; i < ControllerListSize(); ++i)
        if (!chosen.IsInstrumentEnabled(m_ControllerList[i]->m_TypeId))
            m_ControllerList[i]->StopThreads(false, this);

    ReportProgress("New global settings applied", TEXT_CLASS_PLAIN, TAB_GENERAL, 0, 0);
    ShowBusyDisplay("New global settings applied", BUSY_KEEP_BITMAP);

    // The windows follow the new settings: the settings are taken over first, so that the pages
    // are chosen by the new modes.
    const CWorkspaceSettings before(m_Settings);
    // The old settings were copied just before, since this assignment overwrites them and
    // ApplyDisplaySettings needs both states. From here on m_Settings answers for the new
    // selection, on which the start loops below depend.
    m_Settings = chosen;
    ApplyDisplaySettings(before, m_Settings);
    CloseInvalidDocuments();

    ReportProgress("Write new settings in registry", TEXT_CLASS_PLAIN, TAB_GENERAL, 0, 0);
    ShowBusyDisplay("Write new settings in registry", BUSY_KEEP_BITMAP);
    SaveSettings(false);
    m_InitialConfigPending = false;
    SelectActiveArranger();
    // Collects the arrangers whose threads start in this run. An empty list means that no arranger
    // needs configuring, and it decides below when the song's sounds are given.
    std::vector<CInstrumentQL*> started;
    for (int i = 0; i < InstrumentListSize(); ++i) {
        CInstrument* instrument = m_InstrumentList[i];
        // A missing input thread is the sign that an enabled instrument is not running yet.
        // Without this test the threads of instruments that kept running would be started a second
        // time.
        if (m_Settings.IsInstrumentEnabled(instrument->m_TypeId) && !instrument->GetInputThread()) {
            instrument->StartThreads(this);
            if (instrument->IsArrangerQL())
                started.push_back(FindArrangerQL(instrument->m_TypeId));
        }
    }
    for (int i = 0; i < ControllerListSize(); ++i) {
        CController* controller = m_ControllerList[i];
        if (m_Settings.IsInstrumentEnabled(controller->m_TypeId) && !controller->GetInputThread())
            controller->StartThreads(this);
    }
    // An arranger just started is configured below: the song's sounds go to it after that.
    const bool reopened = ReopenMidiConnections(true, started.empty()) == 0;
    m_Settings.ComputeDisplayScale();
    // Both panes get their tabs anew because the set of enabled instruments may have changed.
    ResetOutputTabs(0);
    ResetOutputTabs(1);
    ShowBusyDisplay("Re-Configuration completed", BUSY_CLOSE);
    UpdateBlockedTitle();

    // An arranger just enabled takes its configuration for the current mode, as at start-up.
    for (CInstrumentQL* arranger : started) {
        // The mode is read afresh for each arranger, as its address is handed over and the call
        // could change it. A failure is reported in a box and the loop goes on with the next
        // arranger.
        int mode = GetOperationMode();
        if (arranger->ConfigureForOperationMode(&mode, true, true, m_Settings.GetInstrumentSettings(arranger->m_TypeId),
                                                this) != 0)
            ShowMessageBox("Cannot initialize the settings of the selected instrument mode", MB_OK | MB_ICONERROR);
    }
    if (!started.empty()) {
        RequestVersionInfos();
        SetMidiThruAll(true, 2);
    }
    // Without reopened connections there is nothing to send the sounds through, so this step is
    // skipped.
    if (reopened) {
        // The configuration resets the arranger's parts: the loaded song's sounds follow once its
        // sends are out.
        for (CInstrumentQL* arranger : started) {
            // Two hops are needed: the job runs in the arranger's sequence, behind the
            // configuration, and from there it posts to the UI thread, where the editor player is
            // used. The closing test sits in the inner part because the application may begin to
            // close while the call waits.
            auto give = [this] {
                UIThreadPost([this] {
                    if (m_TaskState.load() != TASK_CLOSING)
                        m_EditorPlayer.GiveSongSoundsAgain();
                });
            };
            // If the arranger does not take the job, nothing would trigger the sounds later, so
            // they are given at once.
            if (!arranger->RunJob(give, "Song sounds"))
                m_EditorPlayer.GiveSongSoundsAgain();
        }
    }
}

// Lists the devices and then checks the connections of the enabled instruments and controllers.
// False means that the list could not be built for want of threads; in that case no connection is
// checked and the settings are not saved.
bool CMiruvoApp::CheckMidiDevices()
{
    // The count of refused thread starts is compared before and after the listing. If it was 2 and
    // is 3 afterwards, a start was refused in between; older refusals do not matter.
    const unsigned refused = RefusedThreadStarts();
    m_MidiDevices.Enumerate(false);
    if (RefusedThreadStarts() != refused) {
        LogWrite(LogCategory::General, "    The MIDI back-end cannot start the threads it needs\n");
        return false;
    }
    // An empty device list is told once, not at every check while it stays empty.
    m_MidiDevices.ReportMissing(false);
    for (int i = 0; i < InstrumentListSize(); ++i) {
        CInstrument* instrument = m_InstrumentList[i];
        if (m_Settings.IsInstrumentEnabled(instrument->m_TypeId))
            instrument->CheckConnection(&m_MidiDevices, &m_Settings, this);
    }
    for (int i = 0; i < ControllerListSize(); ++i) {
        CController* controller = m_ControllerList[i];
        if (!m_Settings.IsInstrumentEnabled(controller->m_TypeId))
            continue;
        // A controller's controlled instruments are checked before its own connection, and the
        // loop over the instruments has already run by then.
        controller->CheckControlledInstruments(&m_Settings, this);
        controller->CheckConnection(&m_MidiDevices, &m_Settings, this);
    }
    // The checks receive the settings by pointer, so anything they changed there is stored now.
    SaveSettings(false);
    return true;
}

// Asks the enabled arrangers for their status one after the other, handing the argument through
// unchanged. Other instruments are passed over, and the result is 0 even when no arranger was
// asked.
int CMiruvoApp::ReadInstrumentConfiguration(int argument)
{
    ReportProgress("Read configuration of the instruments started ... ", TEXT_CLASS_PORTS, TAB_GENERAL, 0, 0);
    for (int i = 0; i < InstrumentListSize(); ++i) {
        CInstrument* instrument = m_InstrumentList[i];
        if (instrument->IsArrangerQL() && m_Settings.IsInstrumentEnabled(instrument->m_TypeId))
            if (CInstrumentQL* arranger = FindArrangerQL(instrument->m_TypeId))
                arranger->RequestStatus(this, argument);
    }
    ReportProgress("Read configuration of the instruments completed", TEXT_CLASS_PORTS, TAB_GENERAL, 0, 0);
    return 0;
}

// Kind 1 reads the chosen file and writes it again as a MIDI file under a new name. Other kinds
// export it as text: kind 0 lets the user choose channels and formats, the remaining ones use the
// presets.
void CMiruvoApp::ConvertMidiFile(int kind)
{
    CString path;
    path.Format("%s/New.%s", m_Settings.m_FolderSongsSMF.GetString(), "mid");
    if (!m_pWindows || !m_pWindows->ChooseFile(true, "Standard MIDI File (*.mid)|*.mid|", "*.mid", &path))
        return;
    // The folder is remembered as soon as a file is chosen, so it stays even if the user cancels
    // the next dialog.
    m_Settings.m_FolderSongsSMF = ExtractPath(&path);
    SaveSettings(false);
    int channels = 0;
    // Decimal CSV, message files, hexadecimal CSV: the message files preset.
    int choices[3] = {0, 1, 0};
    if (kind == 0 && m_pWindows->ChooseConversion(&channels, choices) != IDOK)
        return;
    // The last four characters are taken to be ".mid", and a shorter path could not hold them.
    // "Songs/Demo.mid" gives the base "Songs/Demo", to which the target names are added.
    if (path.GetLength() < 4)
        return;
    CString base = path.Left(path.GetLength() - 4);
    CSongMIDI song;
    // "Songs/Demo" becomes "Songs/Demo_converted", which leaves the source file alone. If reading
    // fails, the writing is not attempted, and one box covers both failures.
    if (kind == 1) {
        CString target = base + "_converted";
        if (song.Read(&base, 3, 0, false, -1) != 0 || song.Write(&target, 1, false) != 0)
            ShowMessageBox("Error while converting song.\nData not saved!", MB_OK | MB_ICONERROR);
        return;
    }
    // Everything is read into the master track; the channels chosen are what stays of it.
    if (song.Read(&base, SMF_READ_ALL_TO_MASTER, 0, false, 0) != SMF_READ_OK)
        return;
    // The filtering must come before the exports, as they all write from this one track. With 0
    // channels, the preset, the whole track stays.
    KeepChannels(&song.m_MasterTrack, channels);
    CSongPara para = song.m_Para;
    CTrackMIDI* track = &song.m_MasterTrack;
    // The suffix keeps the decimal and the hexadecimal CSV apart, such as "Demo Dec" and "Demo
    // Hex". The message exports share the bare name and differ in mode. With the presets 0, 1, 0
    // the two message exports are written and no CSV.
    auto write = [&](const char* suffix, int mode, bool hexadecimal) {
        CString name = base + suffix;
        ExporterTrackASCII(&name, mode, INSTRUMENT_NONE, -1, -1, -1, -1, &para, track, hexadecimal, true, false, false);
    };
    if (choices[0])
        write(" Dec", EXPORT_MODE_CSV, false);
    if (choices[2])
        write(" Hex", EXPORT_MODE_CSV, true);
    if (choices[1]) {
        write("", EXPORT_MODE_MESSAGES_HEX, true);
        write("", EXPORT_MODE_MESSAGES_DECIMAL, false);
    }
}

void KeepChannels(CTrackMIDI* track, int channels)
{
    // Zero or less means no restriction. For the other values, 2 keeps channel 0, which is MIDI
    // channel 1, and 17 keeps channel 15, which is MIDI channel 16; 1 keeps the events whose
    // channel is negative.
    if (!track || channels <= 0)
        return;
    CList<CEventMIDI>& list = track->m_EventList;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        // GetNext moves pos on to the following event, so the current position is saved first.
        // Removing the saved one then leaves the loop's position valid.
        POSITION at = pos;
        const int channel = list.GetNext(pos).GetChannel();
        // 1: the messages without a channel; n + 1: MIDI channel n.
        const bool keep = channels == 1 ? channel < 0 : channel == channels - 2;
        if (!keep)
            list.RemoveAt(at);
    }
}

void CMiruvoApp::ResetInputChannelStates()
{
    // On each input thread, which owns its tables.
    for (int i = 0; i < InstrumentListSize(); ++i) {
        CInstrument* instrument = m_InstrumentList[i];
        CInputMIDI* input = instrument->GetInputThread();
        // The call runs later on the input thread and holds the plain pointer, so the input object
        // must live until that thread has handled it.
        if (input && m_Settings.IsInstrumentEnabled(instrument->m_TypeId))
            PostThreadCall(input->m_nThreadID, [input] { input->ResetReceivedValues(); });
    }
}

void CMiruvoApp::ClearAllDefinedFlags()
{
    // The choice goes by a running input thread, not by the enabled setting as in
    // CleanAllLookUpTables: the flags are cleared for whatever is connected at the moment.
    for (int i = 0; i < InstrumentListSize(); ++i)
        if (m_InstrumentList[i]->GetInputThread())
            m_InstrumentList[i]->ClearDefinedFlags();
}

void CMiruvoApp::CleanAllLookUpTables()
{
    for (int i = 0; i < InstrumentListSize(); ++i)
        if (m_Settings.IsInstrumentEnabled(m_InstrumentList[i]->m_TypeId))
            m_InstrumentList[i]->CleanLookUpTables(this, false, true);
}

void CMiruvoApp::SetModifiedFlag()
{
    m_EditorPlayer.SetModifiedFlag(GetOperationMode());
}

// Renews the device list and nothing more: connections are not checked and no settings are saved,
// in contrast to CheckMidiDevices, which also passes false here.
void CMiruvoApp::RefreshMidiDevices()
{
    m_MidiDevices.Enumerate(true);
}

// Switches the instruments' tabs on or off in both panes without rebuilding them. The controllers'
// tabs are not touched; ResetOutputTabs is the way to renew those.
void CMiruvoApp::UpdateOutputTabs()
{
    if (!m_pWindows || !m_pWindows->HasMainWindow())
        return;
    for (int i = 0; i < InstrumentListSize(); ++i) {
        int id = m_InstrumentList[i]->m_TypeId;
        bool enabled = m_Settings.IsInstrumentEnabled(id);
        m_pWindows->ActivateOutputTab(id, enabled, 0);
        m_pWindows->ActivateOutputTab(id, enabled, 1);
    }
}

// Empties a pane and fills it again. The general tab belongs to pane 0 alone and goes in before
// the instruments' tabs.
void CMiruvoApp::ResetOutputTabs(int pane)
{
    if (!m_pWindows || !m_pWindows->HasMainWindow())
        return;
    m_pWindows->RemoveOutputTabs(pane);
    if (pane == 0)
        m_pWindows->AddOutputTab("General", TAB_GENERAL, 0);
    AddOutputTabs(pane);
}

// Adds a tab for each enabled instrument and, in pane 1, for each enabled controller. Nothing is
// removed first, so a pane that already has its tabs should go through ResetOutputTabs.
void CMiruvoApp::AddOutputTabs(int pane)
{
    if (!m_pWindows || !m_pWindows->HasMainWindow())
        return;
    auto add = [&](CInstrument* instrument) {
        if (!m_Settings.IsInstrumentEnabled(instrument->m_TypeId))
            return;
        CString name;
        name.Format("%s %s", instrument->m_MakerName.GetString(), instrument->m_ModelName.GetString());
        m_pWindows->AddOutputTab(name, instrument->m_TypeId, pane);
    };
    for (int i = 0; i < InstrumentListSize(); ++i)
        add(m_InstrumentList[i]);
    if (pane == 1)
        for (int i = 0; i < ControllerListSize(); ++i)
            add(m_ControllerList[i]);
}

void CMiruvoApp::UpdateToolbars()
{
    if (m_pWindows && m_pWindows->HasMainWindow() && m_Settings.m_Toolbars)
        m_pWindows->UpdateToolbarCombos();
}

void CMiruvoApp::SetOutputPaneAutoHide(bool on, int pane)
{
    if (m_pWindows && m_pWindows->HasMainWindow())
        m_pWindows->SetOutputPaneAutoHide(on, pane, m_Settings.m_MonitorDocking);
}

// The closing test here covers callers that do not make it themselves, such as UpdateStatusPanes.
void CMiruvoApp::ShowOutputPane(bool show, int pane)
{
    if (m_TaskState.load() != TASK_CLOSING && m_pWindows && m_pWindows->HasMainWindow())
        m_pWindows->ShowOutputPane(show, pane);
}

void CMiruvoApp::OpenRecentFile(int index)
{
    CString name = m_RecentFiles.Get(index);
    // The type is judged by the last three characters, so a name needs more than three. An empty
    // result for an unused entry ends here as well.
    if (name.GetLength() <= 3)
        return;
    CString ending = name.Right(3);
    // Case does not matter: "Beat.STY" loads as a style and "Song.Mid" as a song. Any other ending
    // is ignored without a message.
    if (ending.CompareNoCase("stl") == 0 || ending.CompareNoCase("sty") == 0 || ending.CompareNoCase("mvy") == 0)
        m_EditorPlayer.LoadStyle(name, false, false);
    else if (ending.CompareNoCase("mid") == 0 || ending.CompareNoCase("mvs") == 0)
        m_EditorPlayer.CreateSong(name);
}

CString CMiruvoApp::GetRecentFileName(int index) const
{
    return m_RecentFiles.GetDisplayName(index);
}

void CMiruvoApp::AddToRecentFileList(const char* path)
{
    // The list is saved with each addition, so it does not depend on an orderly exit.
    m_RecentFiles.Add(path);
    m_RecentFiles.Save();
}

// ---- What the songs and the transport use.

bool CMiruvoApp::RunTrackRecordDialog(RECORD_TARGET* target)
{
    if (!target || !m_pWindows)
        return false;
    return m_pWindows->RunTrackRecord(&m_RecordingSettings, target) == IDOK;
}

bool CMiruvoApp::StartRecordCapture(RECORD_TARGET* target)
{
    if (!target)
        return false;
    // The online monitor records the target's MIDI IN into its track; the song takes it at the stop.
    m_OnlineMonitor.m_RecordTarget = *target;
    // The handler is set once and captures nothing. It works with the target the monitor passes to
    // it, so it remains right for later recordings with other targets.
    if (!m_OnlineMonitor.TakeRecordedEvents)
        m_OnlineMonitor.TakeRecordedEvents = [](CRecordTrack* capture, RECORD_TARGET* recorded) {
            if (recorded && recorded->Workspace)
                recorded->Workspace->TakeRecordedEvents(capture, recorded);
        };
    // StartCapture reports success as 0, which becomes true here.
    return m_OnlineMonitor.StartCapture(CAPTURE_RECORD_TARGET, CAPTURE_RECORD_TRACK, false, this) == 0;
}

void CMiruvoApp::StopRecordCapture()
{
    // The monitor may be busy with a capture of another kind; that one must go on, so the kind is
    // tested before stopping.
    if (m_OnlineMonitor.GetInKind() == CAPTURE_RECORD_TRACK)
        m_OnlineMonitor.StopCapture(m_OnlineMonitor.GetInId(), 0, this);
}

bool CMiruvoApp::ChooseFile(bool open, const char* filter, const char* defaultExtension, const char* proposed,
                            CString* path)
{
    if (!path || !m_pWindows)
        return false;
    // The dialog works on a local string, and the caller's path is written after a confirmed
    // choice only. On a cancel it keeps its old content.
    CString chosen = proposed ? proposed : "";
    if (!m_pWindows->ChooseFile(open, filter, defaultExtension, &chosen))
        return false;
    *path = chosen;
    return true;
}

int CMiruvoApp::ChooseInstrument(int* id)
{
    return m_pWindows ? m_pWindows->ChooseInstrument(id) : IDCANCEL;
}

int CMiruvoApp::ChooseTimeSignature(int* index)
{
    return m_pWindows ? m_pWindows->ChooseTimeSignature(index) : IDCANCEL;
}

void CMiruvoApp::SetWaitCursor(bool on)
{
    if (m_pWindows)
        m_pWindows->SetWaitCursor(on);
}

void CMiruvoApp::UpdateTrackPane(CEditorSong* song, CEditorSong* element, CEditorStyle* style, int kind)
{
    if (m_pWindows && m_pWindows->HasMainWindow())
        m_pWindows->UpdateTrackView(song, element, style, kind);
}

void CMiruvoApp::RedrawViews()
{
    if (!m_pWindows || !m_pWindows->HasMainWindow())
        return;
    m_pWindows->UpdateTrackPane(DISPLAY_PANE_CODE);
    m_pWindows->UpdateTablePane(DISPLAY_PANE_CODE);
    m_pWindows->UpdatePartView();
}

void CMiruvoApp::ShowTrackPane(bool show)
{
    if (m_pWindows && m_pWindows->HasMainWindow())
        m_pWindows->ShowTrackPane(show);
}

void CMiruvoApp::ShowPartPane(bool show)
{
    if (m_pWindows && m_pWindows->HasMainWindow())
        m_pWindows->ShowPartPane(show);
}

// ---- The arrangers' transfer windows.

bool CMiruvoApp::ShowTransferSettingsDialog(CInstrumentQL*, DWORD* mask)
{
    // Without windows or a mask the answer is false, the same as a cancelled dialog, so a caller
    // needs no separate case.
    return m_pWindows && mask && m_pWindows->ShowTransferSettings(mask) == IDOK;
}

void CMiruvoApp::ShowTransferDialog(bool show, bool first, bool second)
{
    // The pointer is read once into a local, so the test and the call use the same value. The
    // other transfer functions below do the same.
    if (CAppWindows* windows = m_pWindows)
        windows->ShowTransferDialog(show, first, second);
}

void CMiruvoApp::AddTransferLogLine(const char* text)
{
    if (!text || !*text)
        return;
    if (CAppWindows* windows = m_pWindows)
        windows->AddTransferLogLine(text);
    // The line also goes to the log file when there are no windows to show it. Null and empty
    // texts have been dropped before.
    LogFileWrite(text, true);
}

void CMiruvoApp::StepTransferProgress(int counter, int total)
{
    if (CAppWindows* windows = m_pWindows)
        windows->SetTransferProgress(counter, total);
}

// ---- What the arrangers' processing threads and performance lists use.

void CMiruvoApp::CountLoggedReply(bool undefined)
{
    // The counters are raised atomically, since the processing threads of several arrangers can
    // report at the same time.
    if (undefined)
        m_UndefinedReplies.fetch_add(1);
    else
        m_UnprocessedReplies.fetch_add(1);
}

CMidiCheckPage* CMiruvoApp::MakeMidiCheckPage(int page, CInstrumentQL* arranger)
{
    return m_pWindows ? m_pWindows->MakeMidiCheckPage(page, arranger) : nullptr;
}

void CMiruvoApp::InsertRecordingMarker(int instrumentId, const char* text)
{
    m_Recorder.InsertRecordingMarker(FindInstrument(instrumentId), text);
}

void CMiruvoApp::RecordTrafficEvent(int instrumentId, int direction, const BYTE* bytes, int length, DWORD time)
{
    // Accepts 1 to 32767 bytes and the directions 0 and 1. Anything else, and all traffic while
    // closing, is dropped without a report, so the caller gets no sign of it.
    if (!bytes || length < 1 || length > 32767 || (direction != 0 && direction != 1) || m_TaskState.load() == TASK_CLOSING)
        return;
    m_Recorder.AppendTrafficEvent(instrumentId, direction, bytes, length, time);
}

void CMiruvoApp::RefreshViews(int viewKind, int page, int)
{
    // Callers on any thread may use this, because the work is posted to the UI thread. The windows
    // are tested inside the posted part, as they may be gone by the time it runs.
    UIThreadPost([this, viewKind, page] {
        SetPartPaneDirty();
        if (m_pWindows)
            m_pWindows->MarkViewsDirty(viewKind, page);
    });
}

// Can be called away from the UI thread. The closing test is made when the posted call runs, not
// when it is posted. The part is marked as modified, and -1 stands for no particular sub-part.
void CMiruvoApp::NotifyPartChanged(int instrumentId, int part)
{
    UIThreadPost([this, instrumentId, part] {
        if (m_TaskState.load() != TASK_CLOSING)
            ApplyPartChange(instrumentId, part, -1, true);
    });
}

// Marks one part for redrawing, or all of them when part is negative: 3 touches the part at index
// 3, -1 each existing one. Empty entries are skipped, and an unknown instrument ends the call.
// NotifyPartChanged brings it to the UI thread.
void CMiruvoApp::ApplyPartChange(int instrumentId, int part, int subPart, bool modified)
{
    CInstrument* instrument = FindInstrument(instrumentId);
    if (!instrument)
        return;
    for (int p = 0; p < instrument->m_PartCount && instrument->m_Parts; ++p) {
        if ((part >= 0 && p != part) || !instrument->m_Parts[p])
            continue;
        instrument->m_Parts[p]->m_Redraw[PART_REDRAW_MAIN_PAGE] = 1;
        if (modified)
            instrument->SetPartModified(p);
    }
    SetPartPaneDirty();
    SetTrackAndTablePanesDirty();
    RefreshLookUpTableDialog(instrumentId, part, subPart);
    if (m_pWindows)
        m_pWindows->MarkViewsDirty(VIEW_KIND_PART_MAIN, part);
}

void CMiruvoApp::InvalidateArrangerElements(int instrumentId, int code, int)
{
    // The pages that show the block redraw at the display timer's next tick: the effects page,
    // the tone mixer for the tone parts' blocks, the style and song mixers for the others, and
    // the Main pages of the parts whose values changed.
    if (CInstrumentQL* arranger = FindArrangerQL(instrumentId)) {
        // These flags are set directly on the calling thread, and only the part pane's mark is
        // posted to the UI thread. The display timer picks the flags up, so several changes
        // between two ticks cost one redraw.
        arranger->SetRefreshFlag(QL_REFRESH_EFFECTS, true);
        if (code == QL_CODE_MFX_1 || code == QL_CODE_MFX_2 || code == QL_CODE_TONE_CHORUS ||
            code == QL_CODE_TONE_REVERB) {
            arranger->SetRefreshFlag(QL_REFRESH_TONE_PARTS, true);
        } else {
            arranger->SetRefreshFlag(QL_REFRESH_STYLE_PARTS, true);
            arranger->SetRefreshFlag(QL_REFRESH_SUBPAGE_2, true);
        }
        for (int p = 0; p < arranger->m_PartCount && arranger->m_Parts; ++p) {
            CInstrumentPart* part = arranger->m_Parts[p];
            // Only the main page is marked here; the value mark that was tested stays set for
            // whoever redraws the value.
            if (part && part->m_Redraw[PART_REDRAW_VALUE].load())
                part->m_Redraw[PART_REDRAW_MAIN_PAGE] = 1;
        }
    }
    UIThreadPost([this] { SetPartPaneDirty(); });
}

void CMiruvoApp::OnPerformanceNameReceived(int instrumentId)
{
    m_ReceivedReplies.fetch_add(1);
    m_PerformanceTransfer.OnPerformanceNameReceived(instrumentId);
}

int CMiruvoApp::RequestPerformances(int request, int instrumentId, int openManager, int unused, int compare)
{
    return m_PerformanceTransfer.RequestPerformances(request, instrumentId, openManager, unused, compare);
}

void CMiruvoApp::StepTransferDialog(int n)
{
    if (CAppWindows* windows = m_pWindows)
        windows->StepTransferProgress(n);
}

// Runs the dialog on the UI thread and waits for its answer, which is why the lambda may refer to
// a local variable. The instrument id is not used. Without windows the answer is 2 and the tick
// stays false.
int CMiruvoApp::ShowExternalStyleSendNotice(int, bool* dontShowAgain)
{
    bool ticked = false;
    int answer = UIThreadCall([this, &ticked] { return m_pWindows ? m_pWindows->ShowExternalStyleSendNotice(&ticked) : 2; },
                              2);
    if (dontShowAgain)
        *dontShowAgain = ticked;
    return answer;
}

int CMiruvoApp::ShowExternalStyleNotice(int, bool* dontShowAgain)
{
    bool ticked = false;
    // The same pattern as the send notice, with IDCANCEL as the answer when there are no windows.
    int answer = UIThreadCall(
        [this, &ticked] { return m_pWindows ? m_pWindows->ShowExternalStyleNotice(&ticked) : IDCANCEL; }, IDCANCEL);
    if (dontShowAgain)
        *dontShowAgain = ticked;
    return answer;
}

int CMiruvoApp::ShowExternalStyleReminder(int, const char* externalStyle, const char* internalStyle, bool* remember)
{
    bool ticked = false;
    int answer = UIThreadCall(
        [&] {
            return m_pWindows ? m_pWindows->ShowExternalStyleReminder(externalStyle, internalStyle, &ticked) : 2;
        },
        2);
    // A tick counts only together with one of the two real choices. If the box ends with 0,
    // remember becomes false and the result is 2: whatever is not 1 is returned as 2, so the
    // caller has two cases to handle.
    if (remember)
        *remember = answer == 1 || answer == 2 ? ticked : false;
    return answer == 1 ? 1 : 2;
}

bool CMiruvoApp::AskPerformanceName(PERFORMANCE_NAME_REQUEST* request)
{
    if (!request)
        return false;
    return UIThreadCall([&] { return m_pWindows && m_pWindows->AskPerformanceName(request) ? 1 : 0; }) != 0;
}

CSoundBox* CMiruvoApp::GetUserInstrument(int index)
{
    if (index < 0 || index >= static_cast<int>(m_UserInstruments.size()))
        return nullptr;
    // The vector keeps the ownership; the caller gets a borrowed pointer and must not delete it.
    // An index out of range gives null.
    return m_UserInstruments[static_cast<size_t>(index)].get();
}

int CMiruvoApp::ChooseOriginalInstrument(CEditorSong* song, CEditorSong* second, int* id)
{
    // The song and the id are required, while the second song may be null and is passed on as it
    // is.
    if (!song || !id)
        return IDCANCEL;
    return UIThreadCall(
        [&] { return m_pWindows ? m_pWindows->ChooseOriginalInstrument(song, second, id) : IDCANCEL; }, IDCANCEL);
}

int CMiruvoApp::ChooseStyleFreezeScope(int chordType, int variation, int division, STYLE_FREEZE_SCOPE* scope)
{
    if (!scope)
        return IDCANCEL;
    return UIThreadCall(
        [&] {
            return m_pWindows ? m_pWindows->ChooseStyleFreezeScope(chordType, variation, division, scope) : IDCANCEL;
        },
        IDCANCEL);
}

// The import dialog of the marked song's ranges; cancelled without the windows.
int CMiruvoApp::RunStyleImportDialog(CEditorStyle* style, CSongMIDI* song, const char* fileName)
{
    if (!style || !song || !m_pWindows)
        return IDCANCEL;
    // A song read for the style has no name of its own: the style's is the file's.
    const bool named = fileName && *fileName;
    return m_pWindows->RunStyleImport(style, song, named ? fileName : style->m_FileName.GetString());
}

// ---- Play-control panel and Performance List Manager (windows of the UI side) ----

bool CMiruvoApp::IsPlayPanelOpen()
{
    return m_pWindows && m_pWindows->IsPlayPanelOpen();
}

void CMiruvoApp::CreatePlayPanel()
{
    if (m_pWindows)
        m_pWindows->CreatePlayPanel();
}

void CMiruvoApp::DestroyPlayPanel()
{
    if (m_pWindows)
        m_pWindows->DestroyPlayPanel();
}

void CMiruvoApp::PlayPanelSetSong(CEditorSong* song)
{
    if (m_pWindows)
        m_pWindows->PlayPanelSetSong(song);
}

void CMiruvoApp::PlayPanelSetThread(CPlayThread* thread)
{
    if (m_pWindows)
        m_pWindows->PlayPanelSetThread(thread);
}

void CMiruvoApp::PlayPanelSetTitle(const char* style, const char* song)
{
    // A style name that is not empty takes precedence. An empty style with the song "Demo" shows
    // "Demo".
    if (m_pWindows)
        m_pWindows->PlayPanelSetTitle(style && *style ? style : song);
}

void CMiruvoApp::PlayPanelShowTempo(int)
{
    if (m_pWindows)
        m_pWindows->PlayPanelShowTempo();
}

void CMiruvoApp::PlayPanelUpdatePosition(int position)
{
    if (m_pWindows)
        m_pWindows->PlayPanelUpdatePosition(position);
}

bool CMiruvoApp::ShowPerformanceListManager(int model, CPerformanceLists* lists)
{
    if (!m_pWindows || !lists)
        return false;
    // The application's own list is recognised by its address. It is handed over directly with the
    // value 1; for any other lists the window gets null, the model and the value 2.
    const bool own = lists == &m_PerformanceLists;
    return m_pWindows->ShowPerformanceListManager(own ? &lists->List() : nullptr, model, own ? 1 : 2);
}

bool CMiruvoApp::IsPerformanceListManagerOpen()
{
    return m_pWindows && m_pWindows->IsPerformanceListManagerOpen();
}

void CMiruvoApp::ClosePerformanceListManager()
{
    if (m_pWindows)
        m_pWindows->ClosePerformanceListManager();
}

bool CMiruvoApp::EnsureStyleEditorMode(int arrangerId, bool* changed)
{
    CInstrumentQL* arranger = FindArrangerQL(arrangerId);
    if (!arranger) {
        // The caller's flag is given a definite value even when the arranger is unknown, so it can
        // be read after a failure too.
        if (changed)
            *changed = false;
        return false;
    }
    return arranger->EnsureStyleEditorMode(this, changed);
}

// Lets the user choose one or several files and can be called from any thread. The caller's vector
// is replaced only after a confirmed choice of at least one file; otherwise it keeps its content
// and the result is false.
bool CMiruvoApp::ChooseOpenFiles(const char* title, const char* filter, const char* initialFolder,
                                 const char* initialName, bool multiple, std::vector<CString>* paths)
{
    if (!paths)
        return false;
    CString proposal;
    // "Styles" and "Beat.sty" give "Styles/Beat.sty"; a folder without a name gives "Styles/".
    // Without a folder the name stands alone, and null is treated as empty.
    if (initialFolder && *initialFolder)
        proposal.Format("%s/%s", initialFolder, initialName ? initialName : "");
    else
        proposal = initialName ? initialName : "";
    std::vector<CString> chosen;
    int ok = UIThreadCall([&] {
        return m_pWindows && m_pWindows->ChooseOpenFiles(title, filter, proposal, multiple, &chosen) ? 1 : 0;
    });
    if (!ok || chosen.empty())
        return false;
    // Callers asking for a single file can rely on exactly one entry, even if the dialog returned
    // more.
    if (!multiple)
        chosen.resize(1);
    *paths = std::move(chosen);
    return true;
}

int CMiruvoApp::LoadPerformanceListFile(int instrumentId, bool manager, int flag)
{
    return m_PerformanceTransfer.LoadPerformanceListFile(instrumentId, manager, flag);
}

int CMiruvoApp::ShowMessageBoxButtons(const char* text, const char* first, const char* second)
{
    return m_pWindows ? m_pWindows->ShowMessageBoxButtons(text, first, second) : 2;
}

int CMiruvoApp::ShowOperationModeDialog(int current)
{
    return m_pWindows ? m_pWindows->ShowOperationModeDialog(current) : -1;
}

bool CMiruvoApp::ShowInstrumentModeChanges(CInstrument* instrument, int mode, int (*columns)[16])
{
    return m_pWindows ? m_pWindows->ShowInstrumentModeChanges(instrument, mode, columns) : true;
}

// Edits one instrument's settings outside the global run. The dialog gets a copy, so anything but
// OK leaves the record, the stored mode and the saved settings as they were.
void CMiruvoApp::EditInstrumentSettings(int id)
{
    INSTRUMENT_SETTINGS* record = m_Settings.GetInstrumentSettings(id);
    if (!record || !m_pWindows || !FindInstrument(id))
        return;
    INSTRUMENT_SETTINGS copy = *record;
    // The dialog starts from the current mode, not from -1 as in EditGlobalSettings, so an
    // untouched mode is stored back with the same value.
    int mode = GetOperationMode();
    int error = 0;
    if (m_pWindows->EditInstrumentSettings(id, &copy, &mode, &error) != IDOK)
        return;
    *record = copy;
    // The mode is stored, not entered ("Init the Instrument for the selected Mode" enters it).
    if (IsArrangerId(id) && IsValidOperationMode(mode))
        m_Settings.m_OperationMode.store(mode);
    SaveSettings(false);
    // For an arranger the views are marked through a posted call, which runs after this method has
    // stored and saved the new values.
    if (IsArrangerId(id))
        RefreshViews(VIEW_KIND_NONE, -1, id);
    RefreshEditorsAndPanes();
}
