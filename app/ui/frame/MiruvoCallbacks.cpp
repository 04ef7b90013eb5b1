/*
 * Passes job progress and device requests on to the frame application and turns its answers into
 * ints. Both functions fetch the application on each call, so they cope with its absence.
 */
#include "app/ui/frame/MiruvoCallbacks.h"

#include "app/ui/frame/CFrameApplication.h"

int OnProgressBarUpdate(int position, int total)
{
    CFrameApplication* app = GetFrameApplication();
    if (!app)
        return 1;
    app->UpdateProgressDialog(position, total, false);
    return 0;
}

int OnConnectDevice(int request, int instrumentId)
{
    CFrameApplication* app = GetFrameApplication();
    if (!app)
        return 1;
    switch (request) {
    case 0: return app->IsModelPortPresent(instrumentId) ? 1 : 0;
    case 1: return app->EditInstrumentPorts(instrumentId) ? 1 : 0;
    default: return -1;
    }
}
