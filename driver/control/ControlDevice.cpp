#include "driver/control/ControlDevice.h"

#include "driver/CDeviceContext.h"
#include "driver/control/Settings.h"
#include "driver/usb/CUsbMidiDevice.h"

namespace tqmx {

NTSTATUS ControlDeviceDispatch(DEVICE_OBJECT* device, IRP* irp)
{
    if (!irp)
        return STATUS_INVALID_PARAMETER;
    CDeviceExtensionTail* tail = TailOf(device);
    IO_STACK_LOCATION* stack = IoGetCurrentIrpStackLocation(irp);
    NTSTATUS status = STATUS_INVALID_PARAMETER;
    if (tail && tail->Context) {
        CUsbMidiDevice* usb = &tail->Context->Usb;
        auto& control = stack->Parameters.DeviceIoControl;
        // A settings buffer that does not hold the whole record counts as missing.
        auto* io = static_cast<DRIVER_SETTINGS_IO*>(irp->AssociatedIrp.SystemBuffer);
        bool output = io && control.OutputBufferLength >= sizeof(DRIVER_SETTINGS_IO);
        bool input = io && control.InputBufferLength >= sizeof(DRIVER_SETTINGS_IO);
        switch (control.IoControlCode) {
        case IOCTL_READ_SETTINGS:
            status = ReadSettingsIoctl(usb, output ? io : nullptr);
            break;
        case IOCTL_WRITE_SETTINGS:
            status = WriteSettingsIoctl(usb, input && output ? io : nullptr);
            break;
        default:
            status = STATUS_INVALID_PARAMETER;
            break;
        }
    }
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = stack->Parameters.DeviceIoControl.OutputBufferLength;
    IofCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

bool WritePortBytes(CBulkOut* engine, UCHAR cable, const UCHAR** bytes, ULONG* count, ENCODER_STATE* state)
{
    CRingSink sink(engine);
    CPacketEncoder encoder(&sink, cable);
    *state = encoder.PutBytes(*state, bytes, count);
    KickOut(engine);
    return true;
}

CByteRing* OpenStreamReader(CBulkIn* engine, CMidiStreamIn* stream, ULONG port)
{
    if (port != 0 || !engine->List.Open())
        return nullptr;
    CByteRing* ring = CByteRing::Allocate();
    if (!ring) {
        engine->List.Close();
        return nullptr;
    }
    ring->Stream = stream;
    CSpinLockGuard guard(&engine->Lock);
    engine->List.Append(ring);
    return ring;
}

void CloseStreamReader(CBulkIn* engine, ULONG port, CByteRing* reader)
{
    if (port != 0 || !reader)
        return;
    CByteRing* removed;
    {
        CSpinLockGuard guard(&engine->Lock);
        removed = engine->List.Remove(reader);
    }
    if (!removed)
        return;
    CByteRing::Free(removed);
    engine->List.Close();
}

namespace {

NTSTATUS SignalEvent(DEVICE_OBJECT*, IRP*, PVOID context)
{
    KeSetEvent(static_cast<KEVENT*>(context), 0, FALSE);
    return STATUS_MORE_PROCESSING_REQUIRED;
}

} // namespace

void QueryHighSpeed(CUsbMidiDevice* device, DEVICE_OBJECT* targetDevice)
{
    if (!targetDevice)
        return;
    USB_BUS_INTERFACE_USBDI_V1 bus{};
    KEVENT event;
    KeInitializeEvent(&event, NotificationEvent, FALSE);
    IRP* irp = IoAllocateIrp(targetDevice->StackSize, FALSE);
    if (!irp)
        return;
    irp->IoStatus.Status = STATUS_NOT_SUPPORTED;
    IO_STACK_LOCATION* next = IoGetNextIrpStackLocation(irp);
    next->MajorFunction = IRP_MJ_PNP;
    next->MinorFunction = IRP_MN_QUERY_INTERFACE;
    next->Parameters.QueryInterface.InterfaceType = &USB_BUS_INTERFACE_USBDI_GUID;
    next->Parameters.QueryInterface.Size = sizeof(USB_BUS_INTERFACE_USBDI_V1);
    next->Parameters.QueryInterface.Version = USB_BUSIF_USBDI_VERSION_1;
    next->Parameters.QueryInterface.Interface = reinterpret_cast<INTERFACE*>(&bus);
    next->Parameters.QueryInterface.InterfaceSpecificData = nullptr;
    IoSetCompletionRoutine(irp, SignalEvent, &event, TRUE, TRUE, TRUE);
    NTSTATUS status = IofCallDriver(targetDevice, irp);
    if (status == STATUS_PENDING && KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, nullptr) == STATUS_TIMEOUT)
        return;  // the request is still out: it is not freed
    status = irp->IoStatus.Status;
    IoFreeIrp(irp);
    if (NT_SUCCESS(status) && bus.IsDeviceHighSpeed) {
        device->HighSpeed = bus.IsDeviceHighSpeed(bus.BusContext) ? 1 : 0;
        // The interface came with a reference; give it back.
        if (bus.InterfaceDereference)
            bus.InterfaceDereference(bus.BusContext);
    }
}

} // namespace tqmx
