/*
 * Collects the counters of the kernel model's parts into one report and turns that into a verdict
 * or a line of text. The counters are read one after another, so the figures belong together only
 * when no driver work runs meanwhile.
 */
#include "platform/kernel/KernelAudit.h"

#include <utility>

#include "platform/kernel/Io.h"
#include "platform/kernel/Pool.h"
#include "platform/kernel/PortClass.h"
#include "platform/kernel/UsbBus.h"

bool KmAuditReport::Clean() const
{
    // Compared with == 0, so a signed count that fell below zero also fails the check.
    return poolBlocks == 0 && devices == 0 && links == 0 && timers == 0 && threads == 0 && handles == 0 &&
           shutdownRegistrations == 0 && portClassObjects == 0 && busInterfaces == 0 && pendingTransfers == 0 &&
           timerResolution == 0 && violations == 0;
}

std::string KmAuditReport::Text() const
{
    const std::pair<const char*, long long> parts[] = {
        {"pool", poolBlocks},           {"devices", devices},
        {"links", links},               {"timers", timers},
        {"threads", threads},           {"handles", handles},
        {"shutdown", shutdownRegistrations}, {"port-class", portClassObjects},
        {"bus interfaces", busInterfaces}, {"transfers", pendingTransfers},
        {"timer resolution", timerResolution}, {"violations", violations},
    };
    // Gives "pool 2, devices 0, ..." with zero counts included.
    std::string text;
    for (const auto& [name, value] : parts) {
        if (!text.empty())
            text.append(", ");
        text.append(name).append(" ").append(std::to_string(value));
    }
    // The block list is read now, not at the time of the audit, so blocks freed in between are
    // missing from it.
    if (poolBlocks)
        text.append("\n").append(KmPoolReport());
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
