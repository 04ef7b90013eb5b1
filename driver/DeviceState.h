#pragma once

#include "platform/kernel/KernelTypes.h"

namespace tqmx {

enum DEVICE_STATE : ULONG {
    DeviceNotStarted = 0,
    DeviceRunning = 1,
    DeviceResuming = 2,  // the system works again, the device is not yet back in D0
    DevicePoweredDown = 3,
    DeviceSurpriseRemoved = 4,
    DeviceRemoved = 5,
};

} // namespace tqmx
