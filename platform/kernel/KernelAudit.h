// What the kernel model still holds, for a host or a test to check after a driver's unload.
#pragma once

#include <string>

#include "platform/kernel/KernelTypes.h"

struct KmAuditReport {
    ULONG poolBlocks = 0;
    ULONG devices = 0;       // named devices
    ULONG links = 0;
    ULONG timers = 0;        // timers set
    ULONG threads = 0;       // system threads running
    ULONG handles = 0;
    ULONG shutdownRegistrations = 0;
    LONG portClassObjects = 0;
    LONG busInterfaces = 0;
    ULONG pendingTransfers = 0;
    LONG timerResolution = 0;
    ULONG violations = 0;

    bool Clean() const;
    std::string Text() const;
};

KmAuditReport KmAudit();
