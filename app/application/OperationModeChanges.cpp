// The change from one operation mode to another: leaving the old mode, entering the new one, the
// mode selection the commands and editors call and the threads' priority requests of a mode.
#include "app/application/OperationModeChanges.h"

#include "app/application/AppWindows.h"
#include "app/application/CMiruvoApp.h"
#include "app/application/CTrafficRecorder.h"
#include "app/shared/TaskState.h"
#include "app/shared/ThreadMessages.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "platform/thread/CWinThread.h"
#include "platform/thread/ThreadMessages.h"

namespace {

// The posted priority requests: input wParam 1, output wParam 1, processing wParam 21.
constexpr WPARAM kInputPriority = 1;
constexpr WPARAM kOutputPriority = 1;
constexpr WPARAM kProcessPriority = 21;

// The text is handed over as an argument of "%s" and not as the format itself, so a per cent sign
// inside a mode or instrument name is printed as it stands.
void Log(const CString& text)
{
    LogWrite(LogCategory::General, "%s\n", text.GetString());
}

CString ModeName(int mode)
{
    return CString(OperationModeName(mode));
}

// Guards the work on panes and toolbars below: without a window object or its main window those
// steps are skipped, while the rest of a mode change still runs.
bool HasMainWindow(CMiruvoApp* app)
{
    return app->m_pWindows && app->m_pWindows->HasMainWindow();
}

} // namespace

// Both refusals come before the first change, so a false result leaves documents, THRU and panes
// as they were. The stored mode number is not touched here; ChangeOperationMode replaces it
// afterwards.
bool ExitOperationMode(CMiruvoApp* app)
{
    if (!app)
        return false;
    const int state = app->m_TaskState.load();
    // A closing program may leave its mode too, but then its task state stays as it is: the steps
    // to TASK_LEAVING_MODE and back to TASK_READY, with their busy display, belong to the ready
    // case.
    if (state != TASK_READY && state != TASK_CLOSING) {
        app->ShowMessageBox("Cannot exit current mode of operation!}nStill busy!\nPlease try again later!", MB_OK);
        return false;
    }
    // This has to be asked before CloseStyle and CloseSong below, since the user can still refuse
    // here and keep the documents open.
    if (!app->QueryDiscardChanges(false, true, true))
        return false;
    const CString name = ModeName(app->GetOperationMode());
    CString text;
    text.Format("Start to exit the current mode: \"%s\" ", name.GetString());
    app->WriteLogMarker(text, 0, 1, false);
    if (state == TASK_READY) {
        app->m_TaskState.store(TASK_LEAVING_MODE);
        text.Format("Exit mode \"%s\"", name.GetString());
        app->ShowBusyDisplay(text, BUSY_BITMAP);
    }

    // The editors' documents (their save questions were asked above), THRU off, the tables.
    app->m_EditorPlayer.CloseStyle();
    app->m_EditorPlayer.CloseSong();
    app->SetMidiThruAll(false, -1);
    app->CleanAllLookUpTables();
    if (HasMainWindow(app)) {
        app->m_pWindows->ResetPanes();
        app->m_pWindows->UpdateTrackPane(19);
        app->m_pWindows->ShowTrackPane(false);
        app->m_pWindows->UpdateTablePane(19);
        app->m_pWindows->ShowTablePane(false);
    }
    app->DestroyPlayPanel();
    // No mode counts as one without THRU, so the threads are asked for the low values: 3 for
    // input, 4 for output, 5 for processing.
    app->SetThreadPrioritiesForMode(OPERATION_MODE_NONE);

    // The state is read again instead of trusting the value from the start: if it has been changed
    // meanwhile, for example to closing, it must not be overwritten with ready.
    if (app->m_TaskState.load() == TASK_LEAVING_MODE) {
        text.Format("Left successfully mode \"%s\"", name.GetString());
        app->ShowBusyDisplay(text, BUSY_CLOSE);
        app->SetTaskState(TASK_READY);
    }
    text.Format("Exit of the current mode (\"%s\") completed", name.GetString());
    app->WriteLogMarker(text, LOG_SELECT_NONE, LOG_SELECT_ALL, false);
    return true;
}

void OfferMidiCheck(CMiruvoApp* app)
{
    // Each enabled arranger with both ports open: the notice, and on "Start now" its check.
    for (int i = 0; i < app->m_InstrumentCount.load(std::memory_order_acquire); ++i) {
        CInstrument* instrument = app->m_InstrumentList[i];
        // The conditions run from left to right, so the ports are looked at only for an enabled
        // arranger. Other instruments are passed over without a notice.
        if (!instrument->IsArrangerQL() || !app->m_Settings.IsInstrumentEnabled(instrument->m_TypeId) ||
            !instrument->ArePortsOpen(true, true))
            continue;
        // Any answer but 1 moves on to the next arranger; it does not end the round.
        if (app->ShowNotice(2, 0xFFFF, instrument->m_TypeId) != 1)
            continue;
        Log("User wants to check the settings of the instrument");
        instrument->RunMidiCheck(app);
        Log("Check of the settings of the instrument completed");
    }
}

// A null application or an invalid mode changes nothing and still returns true, so the result does
// not tell whether the mode was entered. The caller is expected to have left the old mode with
// ExitOperationMode, as SelectOperationMode does.
bool ChangeOperationMode(CMiruvoApp* app, int mode, bool sendConfiguration, bool openEditorFile,
                         bool updateDisplays, bool offerSettingsCheck)
{
    if (!app || !IsValidOperationMode(mode))
        return true;
    const char sep = app->m_CsvSeparator;
    const CString name = ModeName(mode);
    CString text;
    Log("Start to change the mode of VEXA");
    text.Format("Settings of %c(new) mode:'%s' %c started", sep, name.GetString(), sep);
    app->WriteLogMarker(text, LOG_SELECT_NONE, LOG_SELECT_ALL, true);
    Log(text);
    // The second probe tells the start-up apart (the task state is already ready then).
    const int probe = app->m_TaskState.load() == TASK_STARTING || app->m_StartingUp.load() != 0 ? 3 : 2;

    // The mode is stored and saved before the instruments are configured. A failure of one of them
    // below is reported but does not bring the old mode back.
    app->m_Settings.m_OperationMode.store(mode);
    app->SaveSettings(false);
    Log("Update Combo Boxes");
    if (HasMainWindow(app))
        app->m_pWindows->UpdateToolbarCombos();
    app->m_EditorPlayer.SetMode(mode);

    // Each enabled instrument takes its configuration for the mode (an arranger's sends run as
    // jobs); a failure is reported and the next one follows.
    for (int i = 0; i < app->m_InstrumentCount.load(std::memory_order_acquire); ++i) {
        CInstrument* instrument = app->m_InstrumentList[i];
        INSTRUMENT_SETTINGS* record = app->m_Settings.GetInstrumentSettings(instrument->m_TypeId);
        if (!record || !record->m_Enabled)
            continue;
        text.Format("  Update settings%c of %s %s%c for operation mode%c %s", sep, instrument->m_MakerName.GetString(),
                    instrument->m_ModelName.GetString(), sep, sep, name.GetString());
        Log(text);
        text.Format("  Send configuration %c(Settings) via MIDI to%c%s %s \n", sep, sep,
                    instrument->m_MakerName.GetString(), instrument->m_ModelName.GetString());
        LogWrite(LogCategory::General, "%s", text.GetString());
        // The pointer stays null for an instrument that is no QL arranger and for one that
        // FindArrangerQL does not find; both take the general branch below.
        CInstrumentQL* arranger = instrument->IsArrangerQL() ? app->FindArrangerQL(instrument->m_TypeId) : nullptr;
        if (!arranger) {
            // The parts of any other instrument take part by the mode, on their own channels.
            instrument->UpdatePartEnables(-1, mode);
            instrument->BuildChannelPartMap(255);
            continue;
        }
        // The call receives an address, so it gets a fresh copy per arranger. Whatever it writes
        // there can reach neither the next arranger nor the mode used further down for priorities
        // and panes.
        int requested = mode;
        if (arranger->ConfigureForOperationMode(&requested, true, sendConfiguration, record, app) != 0) {
            LogWrite(LogCategory::General, "  Cannot initialize the settings of the %s %s \n",
                     arranger->m_MakerName.GetString(), arranger->m_ModelName.GetString());
            app->ShowMessageBox("Cannot initialize the settings of the selected instrument mode", MB_OK | MB_ICONERROR);
        }
    }

    Log("Check operating system of Instrument");
    // The requests from here on follow the configuration of all instruments, and THRU, which
    // ExitOperationMode switched off, is switched on as the last of them, after the priorities
    // have been requested.
    app->RequestVersionInfos();
    Log("Check of the MIDI THRU ports in the instrument");
    app->SendLoopProbes(2);
    app->SetThreadPrioritiesForMode(mode);
    Log("Restart the MIDI THRU ports in the instrument");
    app->SetMidiThruAll(true, probe);

    if (offerSettingsCheck)
        OfferMidiCheck(app);

    if (updateDisplays) {
        // The count is read anew on each pass with acquire ordering, so that an instrument counted
        // by a release store is seen with its list entry already written.
        for (int i = 0; i < app->m_InstrumentCount.load(std::memory_order_acquire); ++i) {
            const int id = app->m_InstrumentList[i]->m_TypeId;
            if (!app->m_Settings.IsInstrumentEnabled(id))
                continue;
            Log("Update all graphical windows of the instrument");
            app->UpdateAllDisplays(id, false);
        }
    }

    // The panes by the mode's flags.
    Log("Update the tree views of the tool");
    // The index needs no check of its own because IsValidOperationMode has refused other values at
    // the top of the function.
    const OPERATION_MODE_TYPE& flags = OperationModeTable[mode];
    // ExitOperationMode hid the track and table panes, so both are set again here. The track pane
    // is refilled just for an editor mode; in other modes it stays hidden and its content does not
    // matter.
    if (HasMainWindow(app)) {
        if (flags.EditorMode)
            app->m_pWindows->UpdateTrackPane(19);
        app->m_pWindows->ShowTrackPane(flags.EditorMode != 0);
        app->m_pWindows->ShowTablePane(flags.InstrumentControlsParts == 0);
        app->m_PartPaneDirty.store(1);
        app->m_pWindows->ShowPartPane(true);
    }
    // The editors open their file dialog.
    if (openEditorFile) {
        // The dialog comes after SetMode and after the panes are set, so a file opened here meets
        // an editor and windows that already stand in the new mode.
        if (mode == OPERATION_MODE_STYLE_EDITOR)
            app->m_EditorPlayer.OpenStyleFile(2, false);
        else if (mode == OPERATION_MODE_SONG_EDITOR)
            app->m_EditorPlayer.OpenSongFile(0);
    }
    if (app->m_TaskState.load() != TASK_STARTING)
        app->UpdateToolbars();
    Log("Hide or show toolbars");
    if (HasMainWindow(app))
        app->m_pWindows->ShowToolbars();

    text.Format("********%cSettings of the%cnew mode%c \"%s\" completed%c******** ", sep, sep, sep, name.GetString(), sep);
    app->WriteLogMarker(text, LOG_SELECT_NONE, LOG_SELECT_ALL, false);
    app->WriteLogMarker(nullptr, LOG_SELECT_NONE, LOG_SELECT_ALL, true);
    app->WriteLogMarker(nullptr, LOG_SELECT_NONE, LOG_SELECT_ALL, true);
    Log("Settings of the mode of the software tool updated!");
    return true;
}

// Returns 0 when the mode is entered or already set, 2 for a loaded song, and 1 for an invalid
// mode, a loaded style or a refused exit. With both documents loaded the style is reported first,
// so the result is 1.
int CMiruvoApp::SelectOperationMode(int mode, bool keepIfUnchanged, bool openEditorFile)
{
    if (!IsValidOperationMode(mode))
        return 1;
    // With keepIfUnchanged false the current mode is left and entered again, which sends the
    // configuration to the arrangers once more.
    if (keepIfUnchanged && mode == GetOperationMode())
        return 0;
    // ExitOperationMode would close the documents itself; this check makes the user close them
    // first, so that a mode selection never does it unasked.
    if (m_EditorPlayer.GetStyle()) {
        ShowMessageBox("A style is still loaded and active.\nCannot change the mode of the tool.\nPlease close style first!",
                       MB_OK);
        return 1;
    }
    if (m_EditorPlayer.GetSong()) {
        ShowMessageBox("A song is still loaded and active.\nCannot change the mode of the tool.\nPlease close song first!",
                       MB_OK);
        return 2;
    }
    if (!ExitOperationMode(this))
        return 1;
    ChangeOperationMode(this, mode, true, openEditorFile, true, true);
    return 0;
}

// The values are posted to the threads and not set here, so the function returns without waiting
// for them to take effect. With THRU the base 11 gives input 12, output 13 and processing 14;
// otherwise the base 2 gives 3, 4 and 5.
void CMiruvoApp::SetThreadPrioritiesForMode(int mode)
{
    // The THRU modes ask for 12 to 14, the others (and leaving a mode) for 3 to 5.
    const LPARAM base = mode == OPERATION_MODE_STYLES_THRU || mode == OPERATION_MODE_SONGS_THRU ? 11 : 2;
    // The loop does not ask whether an instrument is enabled, so the threads of a disabled one
    // follow the mode as well.
    for (int i = 0; i < InstrumentListSize(); ++i) {
        CInstrument* instrument = m_InstrumentList[i];
        instrument->PostToInput(TM_IN_PRIORITY, kInputPriority, base + 1);
        instrument->PostToOutput(TM_OUT_CONTROL, kOutputPriority, base + 2);
        // Only QL arrangers are asked for a processing thread, and the pointer is tested because
        // its thread id is read directly.
        if (instrument->IsArrangerQL())
            if (CWinThread* process = instrument->GetProcessThread())
                PostThreadMessage(process->m_nThreadID, TM_PROC_CONTROL, kProcessPriority, base + 3);
    }
}
