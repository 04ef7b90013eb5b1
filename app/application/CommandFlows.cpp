/*
 * Carries out application commands that take several dependent steps, calling the host for each
 * effect and keeping no state here. Selecting an arranger and changing the mode follow one
 * pattern: check, ask the user, act, and return to the former state when the step fails or is
 * abandoned. Instrument flags are set before threads are started, because the thread step reads
 * them. The view commands change the settings record first and then let the host apply it.
 */
#include "app/application/CommandFlows.h"

#include "app/application/CommandRules.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/InstrumentIds.h"
#include "app/shared/OperationMode.h"
#include "app/shared/TaskState.h"
#include "platform/base/MessageBox.h"

namespace {

constexpr int kProbeAfterSelection = 2;

// Every instrument and controller runs its threads as its enable flag says.
void StartEnabledThreads(CCommandFlowHost* host)
{
    // The controllers follow the instruments in one list, so both are started or stopped by the
    // same rule.
    std::vector<int> ids = host->InstrumentIds();
    for (int id : host->ControllerIds())
        ids.push_back(id);
    for (int id : ids) {
        if (host->IsInstrumentEnabled(id))
            host->StartThreads(id);
        else
            host->StopThreads(id, false);
    }
}

// The enabled instruments' threads started and their ports opened, then the mode entered anew:
// 0 when entered.
int ConnectInMode(CCommandFlowHost* host, int mode)
{
    StartEnabledThreads(host);
    // The order matters: ports are reopened only once the MIDI threads report ready, and the mode
    // is entered only with open ports.
    if (!host->CheckMidiThreads() || !host->ReopenPorts())
        return 1;
    // keepIfUnchanged is false, so the mode is entered again even when it is already the current
    // one.
    return host->SelectOperationMode(mode, false, true);
}

// Works on the instrument list only; the controllers keep their flags and threads.
void DisableInstruments(CCommandFlowHost* host)
{
    for (int id : host->InstrumentIds()) {
        if (!host->IsInstrumentEnabled(id))
            continue;
        host->SetInstrumentFlag(id, 0);
        host->CloseInstrumentDocuments(id, true);
        host->StopThreads(id, true);
    }
}

} // namespace

int SelectArranger(CCommandFlowHost* host, int id)
{
    // The tests stop at the first that fails, so the user is not asked about unsaved changes when
    // the instrument is enabled already.
    if (!host || host->IsInstrumentEnabled(id) || !host->QueryDiscardChanges(1, 1, 1) || !host->HasSettingsRecord(id) ||
        !host->HasInstrument(id))
        return SELECT_ARRANGER_NOTHING;
    CString text;
    text.Format("New selection of active instrument: %s %s\n", host->FamilyName(id).GetString(),
                host->ModelName(id).GetString());
    host->Log(text);

    // What a cancel after a failed attempt puts back.
    std::vector<int> formerlyEnabled;
    for (int other : host->InstrumentIds())
        if (host->IsInstrumentEnabled(other))
            formerlyEnabled.push_back(other);
    // Read before the loop, because an attempt may change the mode.
    const int formerMode = host->GetOperationMode();
    // Stays false until the first OK, so a cancel in the first dialog has nothing to undo.
    bool changed = false;

    for (;;) {
        text.Format("Edit the settings of %s %s\n", host->FamilyName(id).GetString(), host->ModelName(id).GetString());
        host->Log(text);
        if (!host->IsArrangerQL(id)) {
            host->ShowMessageBox("Selected Instrument not supported", MB_OK);
            host->ShowMessageBox("Was not possible to change the instrument.\nVEXA is no longer stable.\nPlease close "
                                 "VEXA and start it again!",
                                 MB_OK);
            return SELECT_ARRANGER_UNSUPPORTED;
        }
        int mode = OPERATION_MODE_NONE;
        // mode starts as OPERATION_MODE_NONE, so an OK that leaves no valid mode is handled like a
        // cancel.
        if (!host->RunArrangerSettings(id, &mode) || !IsValidOperationMode(mode)) {
            // Cancelled: the selection is abandoned.
            if (changed) {
                // The tried instrument is switched off first, then the former flags are set, and
                // only then does ConnectInMode start threads from those flags.
                DisableInstruments(host);
                for (int other : formerlyEnabled)
                    host->SetInstrumentFlag(other, 1);
                ConnectInMode(host, formerMode);
                host->SaveSettings();
            }
            host->Log("Selection of the active instrument cancelled\n");
            return SELECT_ARRANGER_CANCELLED;
        }
        DisableInstruments(host);
        host->SetInstrumentFlag(id, 1);
        changed = true;
        text.Format("Start the MIDI threads of the new %s %s\n", host->FamilyName(id).GetString(),
                    host->ModelName(id).GetString());
        host->Log(text);
        // A failure leads back to the settings dialog, so the user can correct the settings or
        // cancel.
        if (ConnectInMode(host, mode) == 0)
            break;
    }
    host->RequestVersionInfos();
    host->SendLoopProbes(kProbeAfterSelection);
    host->SetInstrumentFlag(id, 1);
    host->SaveSettings();
    return SELECT_ARRANGER_DONE;
}

bool ChangeModeFromCombo(CCommandFlowHost* host, int mode)
{
    if (!host || !host->HasModeCombo() || mode < 0)
        return false;
    const int former = host->GetOperationMode();
    // Tested before the question, so choosing the mode in force never asks about unsaved changes.
    if (mode == former)
        return true;
    if (!IsValidOperationMode(mode) || !host->QueryDiscardChanges(1, 1, 0)) {
        // The combo box shows the refused mode: it shows the one in force again.
        host->RefillModeCombo();
        return false;
    }
    if (host->SelectOperationMode(mode, true, true) == 0)
        return true;
    // The result of going back only decides which message appears; the request counts as failed
    // either way.
    if (host->SelectOperationMode(former, true, true) == 0)
        host->ShowMessageBox("Cannot switch to the new node.\nTherefore switch back to former mode.\nTo avoid further "
                             "problems, please save all\nyour work and re-start the application again.",
                             MB_OK);
    else
        host->ShowMessageBox("Can neither switch to the new node or back to the former one.\nTo avoid further "
                             "problems, please save all\nyour work and re-start the application again.",
                             MB_OK);
    host->RefillModeCombo();
    return false;
}

bool SaveConfigurationCommand(CCommandFlowHost* host, bool newFile)
{
    if (!host)
        return false;
    if (host->GetTaskState() != TASK_READY) {
        host->ShowMessageBox(kBusyCommandText, MB_OK);
        return false;
    }
    // A CSV file (kind 1) of the first enabled instrument.
    host->SaveConfiguration(newFile, 1, INSTRUMENT_NONE);
    return true;
}

bool SelectScreenSize(CCommandFlowHost* host, UINT id)
{
    CWorkspaceSettings* settings = host ? host->GetSettings() : nullptr;
    const int code = ScreenSizeOfCommand(id);
    if (!settings || code < 0)
        return false;
    // Handled before the comparison below, so the dialog opens even when 4 is the stored size.
    if (code == 4) {
        host->EditGlobalSettings();
        host->ReopenInstrumentViews();
        return true;
    }
    if (settings->m_ScreenSize == code)
        return false;
    settings->m_ScreenSize = code;
    // Computed before the views are reopened, so that the scale already fits the new size.
    settings->ComputeDisplayScale();
    host->ReopenInstrumentViews();
    host->SaveSettings();
    return true;
}

void SelectToolbarIconSize(CCommandFlowHost* host, int size)
{
    CWorkspaceSettings* settings = host ? host->GetSettings() : nullptr;
    if (!settings || (size != 16 && size != 24 && size != 32))
        return;
    // Stored even while the toolbars are hidden; the tests below only hold back the visible
    // change.
    settings->m_ToolbarIconSize = size;
    if (settings->m_Toolbars <= 0 || !host->ToolbarsCreated())
        return;
    // For example, 24 gives large icons with ratio 1.5, and 16 turns large icons off.
    if (size == 16)
        host->SetLargeIcons(false, 1.0);
    else
        host->SetLargeIcons(true, size == 24 ? 1.5 : 2.0);
}
