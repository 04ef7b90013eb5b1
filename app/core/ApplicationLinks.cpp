/*
 * Gives callers free functions to reach the application's player, windows and arrangers. Many are
 * thin forwards that test the pointer first and return a neutral value for null.
 * ChangeOperationMode carries a whole sequence: it saves the new mode, hands it to the player,
 * configures the enabled arrangers, then sends version requests and loop probes and switches THRU
 * on. ExitOperationMode is the counterpart that switches THRU off and resets the panes.
 */
#include "app/core/ApplicationLinks.h"

#include "app/core/AppWindows.h"
#include "app/core/CMiruvoApp.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"

int ChangeOperationMode(CMiruvoApp* app, int mode, bool)
{
    if (!app || !IsValidOperationMode(mode))
        return 0;
    // The task state is sampled here, before the mode is stored and the arrangers are configured;
    // the result is used only in the SetMidiThruAll call near the end.
    int probe = app->m_TaskState.load() == 0 ? 3 : 2;
    // The mode must be stored before SaveSettings, which writes the stored mode to the profile; in
    // the other order the previous mode would be saved.
    app->m_Settings.m_OperationMode.store(mode);
    app->SaveSettings(false);
    app->UpdateToolbars();
    app->m_EditorPlayer.SetMode(mode);
    // Each enabled arranger takes its configuration for the mode (its sends run as jobs).
    for (int id = INSTRUMENT_QL_4M; id <= INSTRUMENT_QL_6; ++id) {
        INSTRUMENT_SETTINGS* record = app->m_Settings.GetInstrumentSettings(id);
        if (!record || !record->m_Enabled)
            continue;
        CInstrumentQL* arranger = app->FindArrangerQL(id);
        // The mode is passed by pointer, so each arranger gets a fresh copy and cannot alter what
        // the next one receives.
        int requested = mode;
        // A failure is logged and shown, but the loop goes on: the other arrangers are still
        // configured and the new mode stays in force.
        if (arranger->ConfigureForOperationMode(&requested, true, true, record, app) != 0) {
            LogWrite(LogCategory::General, "  Cannot initialize the settings of the %s %s \n",
                     arranger->m_MakerName.GetString(), arranger->m_ModelName.GetString());
            app->ShowMessageBox("Cannot initialize the settings of the selected instrument mode", MB_OK | MB_ICONERROR);
        }
    }
    // What every mode needs of the MIDI road: the instruments' versions asked for, the loop probes,
    // internal THRU on for the enabled instruments.
    app->RequestVersionInfos();
    app->SendLoopProbes(2);
    app->SetMidiThruAll(true, probe);
    if (app->m_pWindows)
        app->m_pWindows->ShowToolbars();
    return 0;
}

void ExitOperationMode(CMiruvoApp* app)
{
    if (!app)
        return;
    app->SetMidiThruAll(false, -1);
    if (app->m_pWindows && app->m_pWindows->HasMainWindow())
        app->m_pWindows->ResetPanes();
}

bool TransportStartPlayThread(CMiruvoApp* app)
{
    return app && app->m_EditorPlayer.StartPlayThread(app);
}

void TransportEndPlayThread(CMiruvoApp* app)
{
    if (app)
        app->m_EditorPlayer.EndPlayThread();
}

bool TransportQueryClose(CMiruvoApp* app)
{
    // Without an application nothing can object to closing, so null answers true here, where the
    // other bool functions answer false.
    return !app || app->m_EditorPlayer.QueryClose();
}

void TransportDetachDocuments(CMiruvoApp* app)
{
    if (app)
        app->m_EditorPlayer.DetachDocuments();
}

void TransportSetModified(CMiruvoApp* app, int mode)
{
    // The style workspace comes with its own issue; the song is marked in the song editor.
    if (app && mode == 5)
        if (CEditorSong* song = app->m_EditorPlayer.GetSong())
            song->SetModifiedFlag();
}

bool TransportLoadStyle(CMiruvoApp*, const char*)
{
    return false;  // the style workspace comes with its own issue
}

bool TransportCreateSong(CMiruvoApp* app, const char* path)
{
    // CreateSong reports success as 0, which is turned into true here.
    return app && app->m_EditorPlayer.CreateSong(path) == 0;
}

BYTE ArrangerSysExRequests(CInstrumentQL* arranger)
{
    return arranger ? arranger->m_ConnectionCheck : 0;
}

void ArrangerSetSysExRequests(CInstrumentQL* arranger, BYTE value)
{
    if (arranger)
        arranger->m_ConnectionCheck = value;
}

void ArrangerRequestStatus(CInstrumentQL* arranger, CMiruvoApp* app, int argument)
{
    if (arranger)
        arranger->RequestStatus(app, argument);
}

void ArrangerSendConnectionCheck(CInstrumentQL* arranger, bool repeat)
{
    if (arranger)
        arranger->SendConnectionCheck(repeat);
}

bool ArrangerListsModified(CInstrumentQL*)
{
    return false;
}

void ArrangerClearListsModified(CInstrumentQL*) {}

void ArrangerLoadStylesFromDirectory(CInstrumentQL*, CMiruvoApp*, const CString&, CString*) {}

int ArrangerGetStyleCount(CInstrumentQL* arranger, int kind)
{
    // A missing arranger counts as one without styles, so loops over the count simply do not run.
    return arranger ? arranger->GetStyleCount(kind) : 0;
}

int ArrangerExternalStylePerformances(CInstrumentQL*)
{
    return 0;
}

void ArrangerSetHasExternalStyles(CInstrumentQL*, bool) {}

void ArrangerResizeStyleArray(CInstrumentQL* arranger, int kind)
{
    if (arranger)
        arranger->ResizeStyleArray(0, kind);
}

void ArrangerLayoutStylePage(CInstrumentQL*, CMiruvoApp*) {}

bool ArrangerExportCubaseScript(CInstrumentQL* arranger, const char* path)
{
    return arranger && arranger->ExportCubaseScript(path);
}

void EvaluateReceivedPerformances(CMiruvoApp*) {}

bool RunDisplayJob(CMiruvoApp*, int)
{
    return false;
}
