/*
 * Plays the USB bus below a driver: it plugs an IUsbDevice in as a physical device object, answers
 * the requests that come down the driver's stack and turns URBs into calls on the device.
 * KmUsbPlug builds the port, lets the driver attach and starts it; from then on PdoDispatch
 * receives what reaches the bottom of the stack. Bulk transfers stay pending under an id until the
 * device reports their end to TransferDone, while other requests complete within the call.
 * PdoData::lock guards the pipes and the transfer tables, but is not held across SubmitBulk or
 * CancelBulk. KmUsbUnplug frees the port and must be the last call with it.
 */
#include "platform/kernel/UsbBus.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "platform/base/Log.h"

namespace {

// One count for the bus interfaces handed out by all devices together.
std::atomic<LONG> g_InterfaceReferences{0};
// Transfers of all devices that are registered and not yet ended. Whoever takes the id out of
// PdoData::pending also lowers this count.
std::atomic<ULONG> g_Pending{0};

// What is kept of a selected endpoint. The address alone identifies it, since PipeHandle makes the
// handle from nothing else.
struct Pipe {
    UCHAR endpoint;
    USHORT maxPacket;
    UCHAR attributes;
    UCHAR interval;
};

// The bus's record of one plugged device: the extension of its physical device object.
struct PdoData final : IUsbTransferSink {
    IUsbDevice* device = nullptr;
    DEVICE_OBJECT* pdo = nullptr;
    std::mutex lock;
    // Decides who completes a transfer: only the one who erases the id from here, under the lock,
    // may complete its IRP.
    std::map<ULONGLONG, IRP*> pending;
    // The reverse of pending, changed together with it. A cancel routine is given only the IRP,
    // while the device knows only the id.
    std::map<IRP*, ULONGLONG> ids;
    // Transfers not yet handed to the device, and those of them a cancel asked for meanwhile: the
    // device is asked to end them once it has them.
    std::set<ULONGLONG> submitting;
    std::set<ULONGLONG> cancelled;
    // Starts at 1 because CancelTransfer uses 0 for "nothing to cancel".
    ULONGLONG nextId = 1;
    // Set by a surprise removal or a remove request and not cleared again; new bulk transfers are
    // then refused.
    bool removed = false;
    UCHAR configuration = 0;  // the selected configuration value, 0 when unconfigured
    std::vector<Pipe> pipes;  // of the selected interface settings

    void TransferDone(ULONGLONG id, USBD_STATUS status, ULONG length) override;
};

// The device extension holds just a pointer. The record itself is made with new in KmUsbPlug and
// freed in KmUsbUnplug, because its maps and mutex need construction and destruction.
PdoData* DataOf(DEVICE_OBJECT* pdo)
{
    return *static_cast<PdoData**>(pdo->DeviceExtension);
}

// A made-up value, not an address, so it must not be dereferenced: endpoint 0x81 gives 0x5081 and
// endpoint 0x02 gives 0x5002. It is never null.
PVOID PipeHandle(UCHAR endpoint)
{
    return reinterpret_cast<PVOID>(static_cast<ULONG_PTR>(0x5000 | endpoint));
}

// Call with the lock held. The pipe is copied out, so the caller can go on using it after the lock
// is released, even if another selection replaces the list.
bool FindPipe(PdoData* data, PVOID handle, Pipe* out)
{
    for (const Pipe& p : data->pipes)
        if (PipeHandle(p.endpoint) == handle) {
            *out = p;
            return true;
        }
    return false;
}

// Completion routines of a driver may be called at up to DISPATCH_LEVEL, so a transfer's end is
// delivered at that level. The IRP may be gone once IofCompleteRequest returns.
void CompleteAtDispatch(IRP* irp)
{
    KIRQL old;
    KeRaiseIrql(DISPATCH_LEVEL, &old);
    IofCompleteRequest(irp, IO_NO_INCREMENT);
    KeLowerIrql(old);
}

// The device calls this when a transfer has ended. Taking the id out of both maps under the lock
// makes the completion happen once: a second call for the same id, or one for a transfer already
// refused, finds nothing and returns. The IRP is completed after the lock is released, since a
// completion routine may submit the next transfer, which takes the same lock.
void PdoData::TransferDone(ULONGLONG id, USBD_STATUS status, ULONG length)
{
    IRP* irp = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock);
        auto it = pending.find(id);
        if (it == pending.end())
            return;
        irp = it->second;
        pending.erase(it);
        ids.erase(irp);
    }
    --g_Pending;
    // The IRP must not carry a cancel routine when it is completed. A CancelTransfer that looks it
    // up from here on finds no entry in ids.
    IoSetCancelRoutine(irp, nullptr);
    IO_STACK_LOCATION* stack = IoGetCurrentIrpStackLocation(irp);
    auto* urb = static_cast<URB*>(stack->Parameters.Others.Argument1);
    auto& bulk = urb->UrbBulkOrInterruptTransfer;
    urb->UrbHeader.Status = status;
    // The device's count is held to what was asked for: with a 512-byte request, 600 becomes 512
    // and 100 stays 100. A failed or cancelled transfer reports 0.
    bulk.TransferBufferLength = USBD_SUCCESS(status) ? (length < bulk.TransferBufferLength ? length
                                                                                           : bulk.TransferBufferLength)
                                                     : 0;
    if (status == USBD_STATUS_CANCELED)
        irp->IoStatus.Status = STATUS_CANCELLED;
    else
        irp->IoStatus.Status = USBD_SUCCESS(status) ? STATUS_SUCCESS : STATUS_UNSUCCESSFUL;
    irp->IoStatus.Information = 0;
    CompleteAtDispatch(irp);
}

// Entered with the cancel spin lock held, which it must release at the level saved in the IRP; it
// does so before taking the record's own lock, so the two are never nested here. It does not
// complete the IRP, but asks the device to end the transfer, and the completion then comes through
// TransferDone.
void CancelTransfer(DEVICE_OBJECT* pdo, IRP* irp)
{
    IoReleaseCancelSpinLock(irp->CancelIrql);
    PdoData* data = DataOf(pdo);
    ULONGLONG id = 0;
    {
        std::lock_guard<std::mutex> guard(data->lock);
        auto it = data->ids.find(irp);
        if (it != data->ids.end())
            id = it->second;
        // SubmitBulk has not returned yet, so the device may not know the id. The wish is noted
        // for SubmitUrb to pass on, and id 0 skips the call below.
        if (id && data->submitting.count(id)) {
            data->cancelled.insert(id);
            id = 0;
        }
    }
    // Outside the lock, because a device that calls TransferDone from within CancelBulk would
    // otherwise lock the same mutex twice.
    if (id)
        data->device->CancelBulk(id);
}

// Returns the status it was given instead of reading it back, since the IRP may be gone after the
// completion.
NTSTATUS Complete(IRP* irp, NTSTATUS status)
{
    irp->IoStatus.Status = status;
    IofCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

// Writes the URB before the completion, as it belongs to the sender again afterwards. Each USB
// failure becomes STATUS_UNSUCCESSFUL in the IRP; the exact reason stands only in the URB.
NTSTATUS UrbStatus(IRP* irp, URB* urb, USBD_STATUS status)
{
    urb->UrbHeader.Status = status;
    return Complete(irp, USBD_SUCCESS(status) ? STATUS_SUCCESS : STATUS_UNSUCCESSFUL);
}

// Switches the device to one interface setting and fills the driver's record with its pipes. room
// is what is left of the URB from info on, and the result is a USBD_STATUS. Pipes go into the
// caller's list and not into data->pipes, so a failure leaves the list in use as it was. Both
// callers hold the lock.
NTSTATUS SelectInterfaceInfo(PdoData* data, USB_CONFIGURATION_DESCRIPTOR* config, ULONG configLength,
                             USBD_INTERFACE_INFORMATION* info, ULONG room, std::vector<Pipe>* pipes)
{
    // room is tested first, because only then is it known that info->Length lies inside the URB.
    if (room < offsetof(USBD_INTERFACE_INFORMATION, Pipes) || info->Length > room ||
        info->Length < offsetof(USBD_INTERFACE_INFORMATION, Pipes))
        return USBD_STATUS_INVALID_PARAMETER;
    USB_INTERFACE_DESCRIPTOR* desc = UsbdParseInterface(config, configLength, info->InterfaceNumber,
                                                        info->AlternateSetting);
    if (!desc)
        return USBD_STATUS_INVALID_PARAMETER;
    // How many pipe records the driver left room for: a Length of the head plus two records gives
    // 2, and an interface with three endpoints is then refused. This comes before SetInterface, so
    // a record that is too small does not switch the device.
    ULONG fit = (info->Length - static_cast<ULONG>(offsetof(USBD_INTERFACE_INFORMATION, Pipes))) /
                static_cast<ULONG>(sizeof(USBD_PIPE_INFORMATION));
    if (fit < desc->bNumEndpoints)
        return USBD_STATUS_BUFFER_TOO_SMALL;
    USBD_STATUS status = data->device->SetInterface(desc->bInterfaceNumber, desc->bAlternateSetting);
    if (!USBD_SUCCESS(status))
        return status;
    info->Class = desc->bInterfaceClass;
    info->SubClass = desc->bInterfaceSubClass;
    info->Protocol = desc->bInterfaceProtocol;
    info->InterfaceHandle = desc;
    // Counts only the endpoints really found, so it can end up below bNumEndpoints when the
    // descriptor is cut short.
    info->NumberOfPipes = 0;
    for (ULONG i = 0; i < desc->bNumEndpoints; ++i) {
        USB_ENDPOINT_DESCRIPTOR* ep = UsbdParseEndpoint(config, configLength, desc, i);
        if (!ep)
            break;
        USBD_PIPE_INFORMATION& p = info->Pipes[info->NumberOfPipes++];
        p.EndpointAddress = ep->bEndpointAddress;
        p.MaximumPacketSize = ep->wMaxPacketSize;
        p.Interval = ep->bInterval;
        // The low two bits use the same numbers as USBD_PIPE_TYPE: attributes 0x02 give
        // UsbdPipeTypeBulk.
        p.PipeType = static_cast<USBD_PIPE_TYPE>(ep->bmAttributes & USB_ENDPOINT_TYPE_MASK);
        p.PipeHandle = PipeHandle(ep->bEndpointAddress);
        pipes->push_back(Pipe{ep->bEndpointAddress, ep->wMaxPacketSize, ep->bmAttributes, ep->bInterval});
    }
    return USBD_STATUS_SUCCESS;
}

// The configuration as the device gives it, for checks against what the driver sends.
std::vector<UCHAR> ReadConfiguration(PdoData* data)
{
    // Reads in two steps: the nine-byte head tells the total length, then the whole is read anew
    // with that size. An empty result means failure.
    std::vector<UCHAR> bytes(9);
    ULONG got = 0;
    if (!USBD_SUCCESS(data->device->GetDescriptor(USB_CONFIGURATION_DESCRIPTOR_TYPE, 0, 0, bytes.data(), 9, &got)) ||
        got < 9)
        return {};
    // The length is stored low byte first: 0x3B, 0x01 gives 0x013B, or 315.
    USHORT total = static_cast<USHORT>(bytes[2] | bytes[3] << 8);
    if (total < 9)
        return {};
    bytes.resize(total);
    if (!USBD_SUCCESS(data->device->GetDescriptor(USB_CONFIGURATION_DESCRIPTOR_TYPE, 0, 0, bytes.data(), total, &got)))
        return {};
    bytes.resize(got);
    // When the device delivers less than it promised, the length field is made to agree with the
    // bytes held: 64 promised and 40 delivered gives 40. Callers still have to check for nine
    // bytes.
    if (got >= 4) {
        bytes[2] = static_cast<UCHAR>(got & 0xFF);
        bytes[3] = static_cast<UCHAR>(got >> 8);
    }
    return bytes;
}

// Carries out one URB and completes its IRP on each path. The header's Length is checked against
// what each function needs before its own fields are used. Only an accepted bulk or interrupt
// transfer outlasts the checks as a pending request; the others are complete when this returns.
NTSTATUS SubmitUrb(PdoData* data, IRP* irp, URB* urb)
{
    if (!urb)
        return Complete(irp, STATUS_INVALID_PARAMETER);
    USHORT length = urb->UrbHeader.Length;
    switch (urb->UrbHeader.Function) {
    case URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE: {
        auto& r = urb->UrbControlDescriptorRequest;
        // A null buffer is accepted only together with a length of 0.
        if (length < sizeof(_URB_CONTROL_DESCRIPTOR_REQUEST) || (!r.TransferBuffer && r.TransferBufferLength))
            return UrbStatus(irp, urb, USBD_STATUS_INVALID_PARAMETER);
        ULONG got = 0;
        USBD_STATUS status = data->device->GetDescriptor(r.DescriptorType, r.Index, r.LanguageId,
                                                         static_cast<UCHAR*>(r.TransferBuffer),
                                                         r.TransferBufferLength, &got);
        // Tells the sender how many bytes came, never more than it asked for.
        r.TransferBufferLength = got < r.TransferBufferLength ? got : r.TransferBufferLength;
        return UrbStatus(irp, urb, status);
    }
    case URB_FUNCTION_SELECT_CONFIGURATION: {
        auto& r = urb->UrbSelectConfiguration;
        if (length < offsetof(_URB_SELECT_CONFIGURATION, Interface))
            return UrbStatus(irp, urb, USBD_STATUS_INVALID_PARAMETER);
        std::lock_guard<std::mutex> guard(data->lock);
        // A null descriptor asks for the unconfigured state. With the pipe list empty, FindPipe no
        // longer accepts the old handles.
        if (!r.ConfigurationDescriptor) {
            data->pipes.clear();
            data->configuration = 0;
            r.ConfigurationHandle = nullptr;
            return UrbStatus(irp, urb, data->device->SetConfiguration(0));
        }
        // The driver's descriptor is only tested for null; number, interfaces and endpoints come
        // from the device's own copy.
        std::vector<UCHAR> config = ReadConfiguration(data);
        if (config.size() < 9)
            return UrbStatus(irp, urb, USBD_STATUS_DEV_NOT_RESPONDING);
        auto* desc = reinterpret_cast<USB_CONFIGURATION_DESCRIPTOR*>(config.data());
        USBD_STATUS status = data->device->SetConfiguration(desc->bConfigurationValue);
        if (!USBD_SUCCESS(status))
            return UrbStatus(irp, urb, status);
        std::vector<Pipe> pipes;
        // Walks the interface records that lie one behind the other in the URB, each step as long
        // as the record's own Length. A Length of 0 would not advance and ends the walk, and fewer
        // records than the device has interfaces are accepted.
        ULONG offset = static_cast<ULONG>(offsetof(_URB_SELECT_CONFIGURATION, Interface));
        for (UCHAR n = 0; n < desc->bNumInterfaces && offset < length; ++n) {
            auto* info = reinterpret_cast<USBD_INTERFACE_INFORMATION*>(reinterpret_cast<UCHAR*>(urb) + offset);
            if (length - offset < offsetof(USBD_INTERFACE_INFORMATION, Pipes) || info->Length == 0)
                break;
            status = SelectInterfaceInfo(data, desc, static_cast<ULONG>(config.size()), info, length - offset, &pipes);
            if (!USBD_SUCCESS(status))
                return UrbStatus(irp, urb, status);
            offset += info->Length;
        }
        // Reached only when each record was accepted, so a failure above leaves the recorded value
        // and pipes alone.
        data->configuration = desc->bConfigurationValue;
        data->pipes = pipes;
        // Derived from the configuration value, so that a select-interface request can be checked
        // against it: configuration 1 gives 0xC1.
        r.ConfigurationHandle = reinterpret_cast<PVOID>(static_cast<ULONG_PTR>(0xC0 | desc->bConfigurationValue));
        return UrbStatus(irp, urb, USBD_STATUS_SUCCESS);
    }
    case URB_FUNCTION_SELECT_INTERFACE: {
        auto& r = urb->UrbSelectInterface;
        std::lock_guard<std::mutex> guard(data->lock);
        // Refused while nothing is configured, or when the handle belongs to another
        // configuration: with configuration 1 selected only 0xC1 passes.
        if (length < offsetof(_URB_SELECT_INTERFACE, Interface) + offsetof(USBD_INTERFACE_INFORMATION, Pipes) ||
            !data->configuration ||
            r.ConfigurationHandle != reinterpret_cast<PVOID>(static_cast<ULONG_PTR>(0xC0 | data->configuration)))
            return UrbStatus(irp, urb, USBD_STATUS_INVALID_PARAMETER);
        std::vector<UCHAR> config = ReadConfiguration(data);
        if (config.size() < 9)
            return UrbStatus(irp, urb, USBD_STATUS_DEV_NOT_RESPONDING);
        std::vector<Pipe> pipes;
        USBD_STATUS status = SelectInterfaceInfo(
            data, reinterpret_cast<USB_CONFIGURATION_DESCRIPTOR*>(config.data()), static_cast<ULONG>(config.size()),
            &r.Interface, length - static_cast<ULONG>(offsetof(_URB_SELECT_INTERFACE, Interface)), &pipes);
        // The old pipes stay in use when the new setting is refused.
        if (USBD_SUCCESS(status))
            data->pipes = pipes;
        return UrbStatus(irp, urb, status);
    }
    case URB_FUNCTION_SYNC_RESET_PIPE_AND_CLEAR_STALL: {
        if (length < sizeof(_URB_PIPE_REQUEST))
            return UrbStatus(irp, urb, USBD_STATUS_INVALID_PARAMETER);
        // The copy outlives the lock, so ResetPipe can run without holding it.
        Pipe pipe;
        {
            std::lock_guard<std::mutex> guard(data->lock);
            if (!FindPipe(data, urb->UrbPipeRequest.PipeHandle, &pipe))
                return UrbStatus(irp, urb, USBD_STATUS_INVALID_PIPE_HANDLE);
        }
        return UrbStatus(irp, urb, data->device->ResetPipe(pipe.endpoint));
    }
    case URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER: {
        auto& r = urb->UrbBulkOrInterruptTransfer;
        if (length < sizeof(_URB_BULK_OR_INTERRUPT_TRANSFER) || (!r.TransferBuffer && r.TransferBufferLength))
            return UrbStatus(irp, urb, USBD_STATUS_INVALID_PARAMETER);
        Pipe pipe;
        ULONGLONG id;
        {
            std::lock_guard<std::mutex> guard(data->lock);
            if (!FindPipe(data, r.PipeHandle, &pipe))
                return UrbStatus(irp, urb, USBD_STATUS_INVALID_PIPE_HANDLE);
            // The flag must agree with the endpoint's direction bit: endpoint 0x81 needs
            // USBD_TRANSFER_DIRECTION_IN set, endpoint 0x02 needs it clear.
            bool in = (r.TransferFlags & USBD_TRANSFER_DIRECTION_IN) != 0;
            if (in != USB_ENDPOINT_DIRECTION_IN(pipe.endpoint))
                return UrbStatus(irp, urb, USBD_STATUS_INVALID_PARAMETER);
            // Tested under the lock that also guards the setting of removed, so no transfer is
            // registered after the removal was noted.
            if (data->removed)
                return UrbStatus(irp, urb, USBD_STATUS_DEVICE_GONE);
            // Registered before the device hears of it, because TransferDone may come on another
            // thread before SubmitBulk returns and must find the id.
            id = data->nextId++;
            data->pending[id] = irp;
            data->ids[irp] = id;
            data->submitting.insert(id);
        }
        ++g_Pending;
        // Must happen before the IRP can be completed elsewhere, and it binds this path to return
        // STATUS_PENDING.
        IoMarkIrpPending(irp);
        IoSetCancelRoutine(irp, CancelTransfer);
        // A cancel before the routine was set found none: it is taken over as one that came now.
        KIRQL cancelIrql;
        IoAcquireCancelSpinLock(&cancelIrql);
        // IoSetCancelRoutine hands back the routine it replaced. Non-null means that
        // CancelTransfer was not called and the cancel has to be noted here; null means it was
        // called and sees to the note itself.
        const bool early = irp->Cancel && IoSetCancelRoutine(irp, nullptr);
        IoReleaseCancelSpinLock(cancelIrql);
        if (early) {
            std::lock_guard<std::mutex> guard(data->lock);
            data->cancelled.insert(id);
        }
        // Called without the lock, since the device may report the end from inside this call.
        // After success the IRP and URB may already be gone and must not be touched.
        USBD_STATUS status = data->device->SubmitBulk(id, pipe.endpoint, static_cast<UCHAR*>(r.TransferBuffer),
                                                      r.TransferBufferLength);
        bool cancel;
        {
            std::lock_guard<std::mutex> guard(data->lock);
            // From here on CancelTransfer goes straight to the device; a cancel that came earlier
            // stands in cancelled. Both sets change under one lock, so no cancel falls in between.
            data->submitting.erase(id);
            cancel = data->cancelled.erase(id) != 0;
        }
        // The transfer may have ended by now, so CancelBulk has to put up with an id that the
        // device has already finished.
        if (USBD_SUCCESS(status) && cancel)
            data->device->CancelBulk(id);
        if (!USBD_SUCCESS(status)) {
            // Refused at once: complete it here unless a cancel got it meanwhile.
            bool mine;
            {
                std::lock_guard<std::mutex> guard(data->lock);
                // The erase count tells who owns the completion: 0 means that TransferDone was
                // quicker and has the IRP.
                mine = data->pending.erase(id) != 0;
                data->ids.erase(irp);
            }
            if (mine) {
                --g_Pending;
                IoSetCancelRoutine(irp, nullptr);
                urb->UrbHeader.Status = status;
                r.TransferBufferLength = 0;
                irp->IoStatus.Status = STATUS_UNSUCCESSFUL;
                IofCompleteRequest(irp, IO_NO_INCREMENT);
            }
        }
        // Also after a refusal, because the IRP was marked pending; the sender learns the real
        // result from the completed IRP.
        return STATUS_PENDING;
    }
    default:
        return UrbStatus(irp, urb, USBD_STATUS_INVALID_URB_FUNCTION);
    }
}

void InterfaceReference(PVOID)
{
    ++g_InterfaceReferences;
}

void InterfaceDereference(PVOID)
{
    // fetch_sub gives the count before the call, so a dereference that finds 0 is the one
    // reported.
    if (g_InterfaceReferences.fetch_sub(1) <= 0)
        KmViolation("bus interface dereferenced more often than referenced");
}

// The context is the BusContext given out with the interface, a PdoData that KmUsbUnplug frees; no
// call may come after that.
BOOLEAN IsDeviceHighSpeed(PVOID context)
{
    auto* data = static_cast<PdoData*>(context);
    return data->device->IsHighSpeed() ? TRUE : FALSE;
}

// The bottom of the device stack: nothing is passed further down, so each request has to be
// completed here or in SubmitUrb.
NTSTATUS PdoDispatch(DEVICE_OBJECT* pdo, IRP* irp)
{
    PdoData* data = DataOf(pdo);
    IO_STACK_LOCATION* stack = IoGetCurrentIrpStackLocation(irp);
    switch (stack->MajorFunction) {
    case IRP_MJ_INTERNAL_DEVICE_CONTROL:
        switch (stack->Parameters.DeviceIoControl.IoControlCode) {
        case IOCTL_INTERNAL_USB_SUBMIT_URB:
            return SubmitUrb(data, irp, static_cast<URB*>(stack->Parameters.Others.Argument1));
        case IOCTL_INTERNAL_USB_GET_PORT_STATUS: {
            auto* status = static_cast<ULONG*>(stack->Parameters.Others.Argument1);
            if (!status)
                return Complete(irp, STATUS_INVALID_PARAMETER);
            *status = data->device->IsConnected() ? (USBD_PORT_ENABLED | USBD_PORT_CONNECTED) : 0;
            return Complete(irp, STATUS_SUCCESS);
        }
        case IOCTL_INTERNAL_USB_GET_CONTROLLER_NAME: {
            auto* name = static_cast<USB_HUB_NAME*>(stack->Parameters.Others.Argument1);
            // The size travels by value in a pointer-sized argument, not behind a pointer.
            auto size = static_cast<ULONG>(reinterpret_cast<ULONG_PTR>(stack->Parameters.Others.Argument2));
            std::u16string text;
            if (!name || size < sizeof(ULONG) || !data->device->ControllerName(&text))
                return Complete(irp, STATUS_NOT_SUPPORTED);
            // The full length is reported even when the name is cut, so a caller can ask with a
            // small record first and then with one large enough. For a name of 10 characters, size
            // 4 reports 20 and copies nothing, and size 14 copies 5 characters. No terminator is
            // added.
            name->ActualLength = static_cast<ULONG>(text.size() * 2);
            size_t room = (size - offsetof(USB_HUB_NAME, HubName)) / 2;
            size_t n = text.size() < room ? text.size() : room;
            std::memcpy(name->HubName, text.data(), n * 2);
            return Complete(irp, STATUS_SUCCESS);
        }
        default:
            return Complete(irp, STATUS_INVALID_DEVICE_REQUEST);
        }
    case IRP_MJ_PNP:
        if (stack->MinorFunction == IRP_MN_QUERY_INTERFACE) {
            auto& q = stack->Parameters.QueryInterface;
            // An interface this bus does not know leaves the status as the IRP brought it, so an
            // answer set by a driver above is not overwritten.
            if (!q.InterfaceType || !IsEqualGUID(*q.InterfaceType, USB_BUS_INTERFACE_USBDI_GUID))
                return Complete(irp, irp->IoStatus.Status);
            if (q.Version < USB_BUSIF_USBDI_VERSION_1 || q.Size < sizeof(USB_BUS_INTERFACE_USBDI_V1) || !q.Interface)
                return Complete(irp, STATUS_NOT_SUPPORTED);
            auto* bus = reinterpret_cast<USB_BUS_INTERFACE_USBDI_V1*>(q.Interface);
            bus->Size = sizeof(USB_BUS_INTERFACE_USBDI_V1);
            bus->Version = USB_BUSIF_USBDI_VERSION_1;
            bus->BusContext = data;
            bus->InterfaceReference = InterfaceReference;
            bus->InterfaceDereference = InterfaceDereference;
            bus->IsDeviceHighSpeed = IsDeviceHighSpeed;
            // The interface is handed out already referenced; the receiver owes one
            // InterfaceDereference for it.
            InterfaceReference(data);
            return Complete(irp, STATUS_SUCCESS);
        }
        if (stack->MinorFunction == IRP_MN_QUERY_CAPABILITIES) {
            if (auto* caps = stack->Parameters.DeviceCapabilities.Capabilities)
                caps->Removable = 1;
            return Complete(irp, STATUS_SUCCESS);
        }
        if (stack->MinorFunction == IRP_MN_SURPRISE_REMOVAL || stack->MinorFunction == IRP_MN_REMOVE_DEVICE) {
            // Stops new bulk transfers only. Those already pending stay registered until the
            // device ends them.
            std::lock_guard<std::mutex> guard(data->lock);
            data->removed = true;
        }
        return Complete(irp, STATUS_SUCCESS);
    case IRP_MJ_POWER:
        return Complete(irp, STATUS_SUCCESS);
    default:
        return Complete(irp, STATUS_INVALID_DEVICE_REQUEST);
    }
}

// Made on the first call and kept for the life of the process; the physical devices of all ports
// share it.
DRIVER_OBJECT* BusDriver()
{
    static DRIVER_OBJECT* driver = [] {
        auto* d = new DRIVER_OBJECT;
        d->Object.ObjectType = KmObject::Driver;
        d->Name = u"\\Driver\\KmUsbBus";
        RtlInitUnicodeString(&d->DriverName, d->Name.c_str());
        d->DriverExtension = &d->Extension;
        d->MajorFunction[IRP_MJ_INTERNAL_DEVICE_CONTROL] = PdoDispatch;
        d->MajorFunction[IRP_MJ_PNP] = PdoDispatch;
        d->MajorFunction[IRP_MJ_POWER] = PdoDispatch;
        return d;
    }();
    return driver;
}

} // namespace

// What the caller holds for a plugged device. It owns data and the physical device object until
// KmUsbUnplug.
struct KmUsbPort {
    int instance = -1;  // of the driver key
    DEVICE_OBJECT* pdo = nullptr;
    PdoData* data = nullptr;
    NTSTATUS startStatus = STATUS_UNSUCCESSFUL;
    bool started = false;
};

namespace {

// A request of its own to the top of the port's stack, its stack location filled by the caller;
// waits for it.
template <class Fill>
NTSTATUS SendToStack(KmUsbPort* port, Fill fill)
{
    // The reference keeps the top device alive until the request has come back.
    DEVICE_OBJECT* top = IoGetAttachedDeviceReference(port->pdo);
    IRP* irp = IoAllocateIrp(top->StackSize, FALSE);
    if (!irp) {
        ObfDereferenceObject(top);
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    // The usual starting value of a Plug and Play request: if no driver handles it, the sender
    // reads "not supported" and not success.
    irp->IoStatus.Status = STATUS_NOT_SUPPORTED;
    // A new IRP has no current stack location yet; the next one is what the top driver will see.
    fill(IoGetNextIrpStackLocation(irp));
    NTSTATUS status = KmSendAndWait(top, irp, nullptr);
    ObfDereferenceObject(top);
    return status;
}

// Only a capabilities query needs the last argument; for other minor codes the field is null.
NTSTATUS SendPnp(KmUsbPort* port, UCHAR minor, DEVICE_CAPABILITIES* capabilities = nullptr)
{
    return SendToStack(port, [&](IO_STACK_LOCATION* next) {
        next->MajorFunction = IRP_MJ_PNP;
        next->MinorFunction = minor;
        next->Parameters.DeviceCapabilities.Capabilities = capabilities;
    });
}

NTSTATUS SendPower(KmUsbPort* port, UCHAR minor, POWER_STATE_TYPE type, POWER_STATE state)
{
    return SendToStack(port, [&](IO_STACK_LOCATION* next) {
        next->MajorFunction = IRP_MJ_POWER;
        next->MinorFunction = minor;
        next->Parameters.Power.Type = type;
        next->Parameters.Power.State = state;
    });
}

// Driver key instances of the devices plugged in: the lowest free number, so that a device plugged
// in again finds its key again and the registry does not grow with every plug.
std::mutex g_InstanceLock;
std::set<int> g_Instances;

// With 0, 1 and 2 in use and 1 given back, the next device gets 1.
int TakeInstance()
{
    std::lock_guard<std::mutex> lock(g_InstanceLock);
    int n = 0;
    while (g_Instances.count(n))
        ++n;
    g_Instances.insert(n);
    return n;
}

void GiveBackInstance(int n)
{
    std::lock_guard<std::mutex> lock(g_InstanceLock);
    g_Instances.erase(n);
}

// The order matters: the remove request goes out while the device is still attached to the bus
// record, so transfers the driver cancels on its way out can still end through TransferDone. Only
// then is the device cut off and the physical device deleted.
void RemovePort(KmUsbPort* port)
{
    SendPnp(port, IRP_MN_REMOVE_DEVICE);
    port->data->device->Attach(nullptr);
    // Counted after the driver has handled its removal, when none should be left; leftovers are
    // logged but not completed here.
    ULONG left;
    {
        std::lock_guard<std::mutex> guard(port->data->lock);
        left = static_cast<ULONG>(port->data->pending.size());
    }
    if (left)
        LogWrite(LogCategory::Driver, "USB device removed with %u transfers still pending", left);
    if (port->pdo->AttachedDevice)
        LogWrite(LogCategory::Driver, "USB device removed while a driver is still attached");
    IoDeleteDevice(port->pdo);
}

} // namespace

// Plugs a device in and tries to start the driver on it. Null comes back only for a null argument
// or when no device object could be made. A driver that fails to start still yields a port, which
// must be given to KmUsbUnplug like any other.
KmUsbPort* KmUsbPlug(DRIVER_OBJECT* driver, IUsbDevice* device)
{
    if (!driver || !device)
        return nullptr;
    DEVICE_OBJECT* pdo = nullptr;
    if (!NT_SUCCESS(IoCreateDevice(BusDriver(), sizeof(PdoData*), nullptr, FILE_DEVICE_BUS_EXTENDER, 0, FALSE, &pdo)))
        return nullptr;
    auto* port = new KmUsbPort;
    port->pdo = pdo;
    port->instance = TakeInstance();
    char digits[16];
    // Four digits with leading zeros: instance 3 makes the driver key end in "0003".
    std::snprintf(digits, sizeof(digits), "%04d", port->instance);
    pdo->DriverKey = u"\\Registry\\Machine\\System\\CurrentControlSet\\Control\\Class\\Media\\" + NarrowToWide(digits);
    // The record and the extension pointer must be in place before AddDevice runs, because a
    // driver can send requests down as soon as it is attached and DataOf follows that pointer.
    port->data = new PdoData;
    port->data->device = device;
    port->data->pdo = pdo;
    *static_cast<PdoData**>(pdo->DeviceExtension) = port->data;
    pdo->Flags &= ~DO_DEVICE_INITIALIZING;
    device->Attach(port->data);
    NTSTATUS status = STATUS_NOT_SUPPORTED;
    if (driver->DriverExtension && driver->DriverExtension->AddDevice)
        status = driver->DriverExtension->AddDevice(driver, pdo);
    // The start request goes out only when a driver has attached; otherwise the status of
    // AddDevice stands as the result.
    if (NT_SUCCESS(status) && pdo->AttachedDevice)
        status = SendPnp(port, IRP_MN_START_DEVICE);
    port->startStatus = status;
    port->started = NT_SUCCESS(status);
    if (!port->started)
        LogWrite(LogCategory::Driver, "USB device did not start (status 0x%08X)", static_cast<unsigned>(status));
    return port;
}

NTSTATUS KmUsbStartStatus(KmUsbPort* port)
{
    return port ? port->startStatus : STATUS_INVALID_PARAMETER;
}

bool KmUsbStarted(KmUsbPort* port)
{
    return port && port->started;
}

// A surprise removal is announced first and then followed by the ordinary remove request; without
// surprise only the latter is sent. The port is invalid afterwards, and null is ignored.
void KmUsbUnplug(KmUsbPort* port, bool surprise)
{
    if (!port)
        return;
    if (port->pdo->AttachedDevice) {
        if (surprise)
            SendPnp(port, IRP_MN_SURPRISE_REMOVAL);
        RemovePort(port);
    } else {
        // Nobody is attached, so there is no driver to tell and the device can be taken down
        // directly.
        port->data->device->Attach(nullptr);
        IoDeleteDevice(port->pdo);
    }
    // Given back only after the removal, so that a new device does not get this driver key while
    // the old driver may still be using it.
    GiveBackInstance(port->instance);
    delete port->data;
    delete port;
}

// Unlike the start and device getters, the power and capability calls need a valid port; null is
// not checked.
NTSTATUS KmUsbSetSystemPower(KmUsbPort* port, SYSTEM_POWER_STATE state)
{
    POWER_STATE s;
    s.SystemState = state;
    return SendPower(port, IRP_MN_SET_POWER, SystemPowerState, s);
}

NTSTATUS KmUsbSetDevicePower(KmUsbPort* port, DEVICE_POWER_STATE state)
{
    POWER_STATE s;
    s.DeviceState = state;
    return SendPower(port, IRP_MN_SET_POWER, DevicePowerState, s);
}

// Only asks whether the state would be accepted. The bus agrees to each power request that reaches
// it, so a refusal comes from a driver above.
NTSTATUS KmUsbQueryDevicePower(KmUsbPort* port, DEVICE_POWER_STATE state)
{
    POWER_STATE s;
    s.DeviceState = state;
    return SendPower(port, IRP_MN_QUERY_POWER, DevicePowerState, s);
}

// The request passes the driver first, and the bus then marks the device removable in the caller's
// record.
NTSTATUS KmUsbQueryCapabilities(KmUsbPort* port, DEVICE_CAPABILITIES* capabilities)
{
    return SendPnp(port, IRP_MN_QUERY_CAPABILITIES, capabilities);
}

DEVICE_OBJECT* KmUsbPhysicalDevice(KmUsbPort* port)
{
    return port ? port->pdo : nullptr;
}

// The device attached directly above the physical one, which need not be the top of the stack;
// null when no driver is attached.
DEVICE_OBJECT* KmUsbFunctionDevice(KmUsbPort* port)
{
    return port ? port->pdo->AttachedDevice : nullptr;
}

LONG KmUsbInterfaceReferences()
{
    return g_InterfaceReferences.load();
}

ULONG KmUsbPendingTransfers()
{
    return g_Pending.load();
}
