#include "platform/kernel/KernelAudit.h"

#include "platform/kernel/Io.h"
#include "platform/kernel/Pool.h"
#include "platform/kernel/PortClass.h"
#include "platform/kernel/UsbBus.h"

bool KmAuditReport::Clean() const
{
    return poolBlocks == 0 && devices == 0 && links == 0 && timers == 0 && threads == 0 && handles == 0 &&
           shutdownRegistrations == 0 && portClassObjects == 0 && busInterfaces == 0 && pendingTransfers == 0 &&
           timerResolution == 0 && violations == 0;
}

std::string KmAuditReport::Text() const
{
    std::string text = "pool " + std::to_string(poolBlocks) + ", devices " + std::to_string(devices) + ", links " +
                       std::to_string(links) + ", timers " + std::to_string(timers) + ", threads " +
                       std::to_string(threads) + ", handles " + std::to_string(handles) + ", shutdown " +
                       std::to_string(shutdownRegistrations) + ", port-class " + std::to_string(portClassObjects) +
                       ", bus interfaces " + std::to_string(busInterfaces) + ", transfers " +
                       std::to_string(pendingTransfers) + ", timer resolution " + std::to_string(timerResolution) +
                       ", violations " + std::to_string(violations);
    if (poolBlocks)
        text += "\n" + KmPoolReport();
    return text;
}

KmAuditReport KmAudit()
{
    KmAuditReport r;
    r.poolBlocks = KmPoolBlocks();
    r.devices = KmDeviceCount();
    r.links = KmLinkCount();
    r.timers = KmTimersSet();
    r.threads = KmThreadsRunning();
    r.handles = KmHandlesOpen();
    r.shutdownRegistrations = KmShutdownRegistrations();
    r.portClassObjects = KmPortClassObjects();
    r.busInterfaces = KmUsbInterfaceReferences();
    r.pendingTransfers = KmUsbPendingTransfers();
    r.timerResolution = KmTimerResolutionRequests();
    r.violations = KmViolations();
    return r;
}
