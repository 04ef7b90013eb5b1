// Tqmx4402's entry points.
#pragma once

#include "platform/kernel/Io.h"

namespace tqmx {

// The driver's version as an installation records it.
constexpr char16_t DRIVER_VERSION[] = u"1.0.0";

NTSTATUS DriverEntry(DRIVER_OBJECT* driver, UNICODE_STRING* registryPath);
NTSTATUS AddDevice(DRIVER_OBJECT* driver, DEVICE_OBJECT* physicalDevice);
NTSTATUS DispatchIrpHook(DEVICE_OBJECT* device, IRP* irp);
NTSTATUS ShutdownDispatch(DEVICE_OBJECT* device, IRP* irp);
void DriverUnload(DRIVER_OBJECT* driver);

} // namespace tqmx
