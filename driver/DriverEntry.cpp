/*
 * Connects the driver to the system and prepares each adapter device for its start. DriverEntry
 * fills the dispatch table and the settings store, AddDevice creates the adapter device and builds
 * the tail that StartDevice and DispatchIrpHook later read, and DriverUnload lets go of the
 * registry path and the store.
 */
#include "driver/CDeviceContext.h"
#include "driver/Driver.h"
#include "driver/control/Settings.h"

namespace tqmx {

NTSTATUS DriverEntry(DRIVER_OBJECT* driver, UNICODE_STRING* registryPath)
{
    NTSTATUS status = PcInitializeAdapterDriver(driver, registryPath, AddDevice);
    // The port-class initialisation fills the dispatch table with its own handlers, so these
    // entries must be set after it.
    driver->MajorFunction[IRP_MJ_CREATE] = DispatchIrpHook;
    driver->MajorFunction[IRP_MJ_CLOSE] = DispatchIrpHook;
    driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = DispatchIrpHook;
    driver->MajorFunction[IRP_MJ_POWER] = DispatchIrpHook;
    driver->MajorFunction[IRP_MJ_PNP] = DispatchIrpHook;
    driver->MajorFunction[IRP_MJ_SHUTDOWN] = ShutdownDispatch;
    driver->DriverUnload = DriverUnload;
    SaveRegistryPath(registryPath);
    CreateSettingsStore();
    return status;
}

NTSTATUS AddDevice(DRIVER_OBJECT* driver, DEVICE_OBJECT* physicalDevice)
{
    NTSTATUS status = PcAddAdapterDevice(driver, physicalDevice, StartDevice, 3, ADAPTER_EXTENSION_SIZE);
    if (!NT_SUCCESS(status))
        return status;
    DEVICE_OBJECT* top = IoGetAttachedDeviceReference(physicalDevice);
    status = IoRegisterShutdownNotification(top);
    // The construction also sets up the virtual call by which DispatchIrpHook tells adapter and
    // control devices apart. Context stays null until StartDevice.
    auto* tail = new (static_cast<UCHAR*>(top->DeviceExtension) + PORT_CLASS_DEVICE_EXTENSION_SIZE) CAdapterDeviceTail;
    tail->DriverObject = driver;
    tail->PhysicalDeviceObject = physicalDevice;
    ObfDereferenceObject(top);
    return status;
}

NTSTATUS ShutdownDispatch(DEVICE_OBJECT*, IRP* irp)
{
    irp->IoStatus.Status = STATUS_SUCCESS;
    irp->IoStatus.Information = 0;
    IofCompleteRequest(irp, IO_NO_INCREMENT);
    return STATUS_SUCCESS;
}

void DriverUnload(DRIVER_OBJECT*)
{
    FreeRegistryPath();
    ForgetSettingsStore();
}

} // namespace tqmx
