/*
 * Routes the requests of both kinds of device object. DispatchIrpHook asks the tail which kind it
 * has: adapter requests go on to the port-class library with some bookkeeping around them, control
 * device requests are completed by this driver. Both paths count successful opens in the context's
 * ReferenceCount and give the count back at close. DeviceState, changed here on surprise removal,
 * decides whether the control device accepts a new open.
 */
#include "driver/CDeviceContext.h"
#include "driver/Driver.h"
#include "driver/control/ControlClients.h"
#include "driver/control/ControlDevice.h"
#include "platform/base/Log.h"

namespace tqmx {

namespace {

NTSTATUS CompleteHere(IRP* irp, NTSTATUS status)
{
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = 0;
    IofCompleteRequest(irp, IO_NO_INCREMENT);
    // The status comes from the parameter, because the request may no longer exist once it is
    // completed.
    return status;
}

NTSTATUS AdapterDeviceRequest(DEVICE_OBJECT* device, IRP* irp, CDeviceContext* context)
{
    IO_STACK_LOCATION* stack = IoGetCurrentIrpStackLocation(irp);
    switch (stack->MajorFunction) {
    case IRP_MJ_CREATE: {
        NTSTATUS status = PcDispatchIrp(device, irp);
        // The open is counted after the library accepted it, since a refused create gets no
        // matching close.
        if (NT_SUCCESS(status) && context)
            ++context->ReferenceCount;
        return status;
    }
    case IRP_MJ_CLOSE:
        if (context)
            ReleaseDeviceContext(context);
        return PcDispatchIrp(device, irp);
    case IRP_MJ_POWER:
        if (stack->MinorFunction == IRP_MN_SET_POWER && stack->Parameters.Power.Type == SystemPowerState &&
            stack->Parameters.Power.State.SystemState == PowerSystemWorking && context)
            OnSystemWorking(context);
        return PcDispatchIrp(device, irp);
    case IRP_MJ_PNP:
        if (stack->MinorFunction == IRP_MN_SURPRISE_REMOVAL && context) {
            ULONG state = context->Usb.DeviceState.load();
            // States 1 to 3 become DeviceSurpriseRemoved before the library sees the request, so
            // new opens of the control device are refused from here on. A device that never
            // started or is already gone keeps its state.
            while (state != DeviceNotStarted && state != DeviceSurpriseRemoved && state != DeviceRemoved &&
                   !context->Usb.DeviceState.compare_exchange_weak(state, DeviceSurpriseRemoved)) {
            }
        }
        return PcDispatchIrp(device, irp);
    default:
        return PcDispatchIrp(device, irp);
    }
}

NTSTATUS ControlDeviceRequest(DEVICE_OBJECT* device, IRP* irp, CDeviceContext* context)
{
    IO_STACK_LOCATION* stack = IoGetCurrentIrpStackLocation(irp);
    switch (stack->MajorFunction) {
    case IRP_MJ_DEVICE_CONTROL: {
        if (KeWaitForSingleObject(&context->IoctlLock, Executive, KernelMode, FALSE, nullptr) == STATUS_TIMEOUT) {
            LogWrite(LogCategory::Driver, "Control device %u: an earlier request does not end", context->Control.Number);
            return CompleteHere(irp, STATUS_UNSUCCESSFUL);
        }
        // The handler completes the request itself, so irp must not be touched afterwards; the
        // event then lets the next request in.
        NTSTATUS status = ControlDeviceDispatch(device, irp);
        KeSetEvent(&context->IoctlLock, 0, FALSE);
        return status;
    }
    case IRP_MJ_CREATE: {
        ULONG state = context->Usb.DeviceState.load();
        if (state >= DeviceRunning && state <= DevicePoweredDown) {
            // The client record comes before the count, so a failed allocation leaves no reference
            // behind.
            if (!AttachControlClient(context, stack->FileObject))
                return CompleteHere(irp, STATUS_INSUFFICIENT_RESOURCES);
            ++context->ReferenceCount;
            return CompleteHere(irp, STATUS_SUCCESS);
        }
        return CompleteHere(irp, STATUS_DELETE_PENDING);
    }
    case IRP_MJ_CLOSE:
        // The file is closed: what it opened goes back.
        DetachControlClient(context, stack->FileObject);
        // This may free the context, so the client has to be detached first.
        ReleaseDeviceContext(context);
        return CompleteHere(irp, STATUS_SUCCESS);
    default:
        return CompleteHere(irp, STATUS_NOT_IMPLEMENTED);
    }
}

} // namespace

NTSTATUS DispatchIrpHook(DEVICE_OBJECT* device, IRP* irp)
{
    CDeviceExtensionTail* tail = TailOf(device);
    if (!tail)
        return CompleteHere(irp, STATUS_INVALID_PARAMETER);
    if (tail->IsAdapterDevice())
        return AdapterDeviceRequest(device, irp, tail->Context);
    // A control device can outlive its context while files are open on it; such requests end here.
    if (!tail->Context)
        return CompleteHere(irp, STATUS_DELETE_PENDING);
    return ControlDeviceRequest(device, irp, tail->Context);
}

} // namespace tqmx
