#include "app/songs/SongsInternal.h"

#include "app/instruments/CInstrumentApplication.h"
#include "app/songs/CSongApplication.h"
#include "platform/base/MessageBox.h"

void SongReport(CSongApplication* app, const char* text)
{
    if (CInstrumentApplication* instruments = app ? app->Instruments() : nullptr)
        instruments->ReportProgress(text ? text : "", 0, -120);
}

int SongBox(CSongApplication* app, const char* text, UINT style)
{
    if (CInstrumentApplication* instruments = app ? app->Instruments() : nullptr)
        return instruments->ShowMessageBox(text, style);
    return AfxMessageBox(text, style);
}

void ResetRecordTarget(RECORD_TARGET* target)
{
    if (!target)
        return;
    target->Workspace = nullptr;
    target->Track = -1;
    target->Flag = 0;
    target->DeviceName.Empty();
    target->DeviceInstrumentId = -120;
    target->PlayInstrumentId = -120;
    target->Part = -1;
}
