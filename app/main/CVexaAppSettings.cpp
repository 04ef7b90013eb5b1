// CVexaApp: the settings dialogs the application object asks for: Global Settings, the settings
// of an instrument or controller, and the mode dialogs.
#include "app/main/CVexaApp.h"

#include "app/ui/dialogs/CDialogInstrumentModeChanges.h"
#include "app/ui/dialogs/CDialogSettings.h"
#include "app/ui/dialogs/CDialogSettingsCantara.h"
#include "app/ui/dialogs/CDialogSettingsController.h"
#include "app/ui/dialogs/CDialogSettingsModeQL.h"
#include "app/ui/dialogs/CDialogSettingsQL.h"
#include "app/ui/frame/CMainFrame.h"

// The id picks one of three dialogs, and each hands back its edited m_Record only after OK. An id
// that fits none of them shows nothing and ends as IDCANCEL with an error of 0.
int CVexaApp::EditInstrumentSettings(int id, INSTRUMENT_SETTINGS* record, int* mode, int* error)
{
    if (!record)
        return IDCANCEL;
    int answer = IDCANCEL;
    int failure = 0;
    // Starts from the record's own flag and is replaced by the dialog's, because the flag may have
    // to be kept even when the other edits are dropped.
    BYTE enabled = record->m_Enabled;
    if (IsControllerId(id)) {
        CDialogSettingsController dialog(id, record, &m_App.m_MidiDevices, nullptr, &m_DialogApp, m_MainFrame.get());
        answer = static_cast<int>(dialog.DoModal());
        if (answer == IDOK)
            *record = dialog.m_Record;
        failure = dialog.m_Error;
        enabled = dialog.m_Record.m_Enabled;
    } else if (id == INSTRUMENT_SOUND_MODULE) {
        CDialogSettingsCantara dialog(record, &m_App.m_MidiDevices, &m_DialogApp, nullptr, m_MainFrame.get());
        answer = static_cast<int>(dialog.DoModal());
        if (answer == IDOK)
            *record = dialog.m_Record;
        failure = dialog.m_Error;
        enabled = dialog.m_Record.m_Enabled;
    } else if (IsArrangerId(id)) {
        CDialogSettingsQL dialog(id, record, &m_App.m_MidiDevices, &m_DialogApp, nullptr, m_MainFrame.get());
        answer = static_cast<int>(dialog.DoModal());
        if (answer == IDOK) {
            *record = dialog.m_Record;
            // Only the arranger dialog gives an operation mode; for the other ids, and after a
            // cancel, the caller's value stays as it was.
            if (mode)
                *mode = dialog.m_OperationMode;
        }
        failure = dialog.m_Error;
        enabled = dialog.m_Record.m_Enabled;
    }
    // Any result but OK is reported as IDCANCEL. The edits are lost except for m_Enabled, which is
    // taken over when the dialog ended with an error.
    if (answer != IDOK) {
        answer = IDCANCEL;
        // The question of a missing device was answered in the dialog.
        if (failure != 0)
            record->m_Enabled = enabled;
        // The error is written only on this path. After OK the caller's variable is left
        // untouched, so it should be set before the call.
        if (error)
            *error = failure;
    }
    return answer;
}

int CVexaApp::EditGlobalSettings(CWorkspaceSettings* settings)
{
    if (!settings)
        return IDCANCEL;
    CDialogSettings dialog(settings, &m_DialogApp, 0, m_MainFrame.get());
    // The caller's settings are replaced as a whole, and only after OK.
    if (dialog.DoModal() != IDOK)
        return IDCANCEL;
    *settings = dialog.m_Settings;
    return IDOK;
}

int CVexaApp::ShowOperationModeDialog(int current)
{
    // The live modes only: the editors and the sound module need more than a mode.
    CDialogSettingsModeQL dialog(current, true, false, false, false, true, m_MainFrame.get());
    // -1 stands for a cancelled dialog, so callers must test for it before using the result as a
    // mode.
    return dialog.DoModal() == IDOK ? dialog.m_SelectedMode : -1;
}

bool CVexaApp::ShowInstrumentModeChanges(CInstrument* instrument, int mode, int (*columns)[16])
{
    CDialogInstrumentModeChanges dialog(instrument, mode, &m_App.m_Settings, true, m_MainFrame.get());
    if (dialog.DoModal() != IDOK)
        return false;
    // The columns, rows of 16 ints each, are filled only after OK; with a result of false the
    // caller's array is unchanged.
    dialog.CopyColumns(columns);
    return true;
}
