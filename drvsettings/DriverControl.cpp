/*
 * Keeps one atomically exchanged pointer that overrides a socket control built at the first
 * lookup; the pointer is not owned, so an installed control must outlive its use.
 */
#include "drvsettings/DriverControl.h"

#include <atomic>

#include "drvsettings/SocketDriverControl.h"

namespace {
std::atomic<CDriverControl*> g_Installed{nullptr};
}

CDriverControl& GetDriverControl()
{
    static CSocketDriverControl sockets;
    CDriverControl* installed = g_Installed.load();
    return installed ? *installed : sockets;
}

CDriverControl* SetDriverControl(CDriverControl* control)
{
    return g_Installed.exchange(control);
}
