#include "app/core/ApplicationLinks.h"

#include "app/core/AppWindows.h"
#include "app/core/CMiruvoApp.h"

int ChangeOperationMode(CMiruvoApp* app, int mode, bool)
{
    if (!app || !IsValidOperationMode(mode))
        return 0;
    int probe = app->m_TaskState.load() == 0 ? 3 : 2;
    app->m_Settings.m_OperationMode.store(mode);
    app->SaveSettings(false);
    app->UpdateToolbars();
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
    if (app)
        app->SetMidiThruAll(false, -1);
}

bool TransportStartPlayThread(CMiruvoApp*)
{
    return true;
}

void TransportEndPlayThread(CMiruvoApp*) {}

bool TransportQueryClose(CMiruvoApp*)
{
    return true;
}

void TransportDetachDocuments(CMiruvoApp*) {}

void TransportSetModified(CMiruvoApp*, int) {}

bool TransportLoadStyle(CMiruvoApp*, const char*)
{
    return false;
}

bool TransportCreateSong(CMiruvoApp*, const char*)
{
    return false;
}

BYTE ArrangerSysExRequests(CInstrumentQL*)
{
    return 0;
}

void ArrangerSetSysExRequests(CInstrumentQL*, BYTE) {}

void ArrangerRequestStatus(CInstrumentQL*, CMiruvoApp*, int) {}

void ArrangerSendConnectionCheck(CInstrumentQL*, bool) {}

bool ArrangerListsModified(CInstrumentQL*)
{
    return false;
}

void ArrangerClearListsModified(CInstrumentQL*) {}

void ArrangerLoadStylesFromDirectory(CInstrumentQL*, CMiruvoApp*, const CString&, CString*) {}

int ArrangerGetStyleCount(CInstrumentQL*, int)
{
    return 0;
}

int ArrangerExternalStylePerformances(CInstrumentQL*)
{
    return 0;
}

void ArrangerSetHasExternalStyles(CInstrumentQL*, bool) {}

void ArrangerResizeStyleArray(CInstrumentQL*, int) {}

void ArrangerLayoutStylePage(CInstrumentQL*, CMiruvoApp*) {}

bool ArrangerExportCubaseScript(CInstrumentQL*, const char*)
{
    return false;
}

void EvaluateReceivedPerformances(CMiruvoApp*) {}

bool RunDisplayJob(CMiruvoApp*, int)
{
    return false;
}
