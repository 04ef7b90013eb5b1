/*
 * Carries out the control requests of the user-mode side and supplies the readers for the driver's
 * own IN streams. ControlDeviceDispatch sorts a code into a group, calls that group's handler and
 * completes the request with the handler's status. The handlers check buffer sizes through
 * CRequestBuffer and take results back in the same buffer. Private opens and readers belong to the
 * client record of the file, whereas stream readers go through OpenStreamReader and
 * CloseStreamReader. The engine's lock guards the list of readers, and each reader is matched by
 * one List.Open and one List.Close.
 */
#include "driver/control/ControlDevice.h"

#include <atomic>
#include <cstring>

#include "driver/CDeviceContext.h"
#include "driver/control/ControlClients.h"
#include "driver/control/Settings.h"
#include "driver/usb/CUsbMidiDevice.h"
#include "platform/kernel/Registry.h"

namespace tqmx {

namespace {

constexpr ACCESS_MASK SYNCHRONIZE_ACCESS = 0x00100000;

// Shared by all devices, so an id is not repeated between two control devices.
std::atomic<ULONGLONG> g_LastClientId{0};

// The request's one buffer and its two lengths.
struct CRequestBuffer {
    explicit CRequestBuffer(IRP* irp)
    {
        IO_STACK_LOCATION* stack = IoGetCurrentIrpStackLocation(irp);
        Data = static_cast<UCHAR*>(irp->AssociatedIrp.SystemBuffer);
        Input = stack->Parameters.DeviceIoControl.InputBufferLength;
        Output = stack->Parameters.DeviceIoControl.OutputBufferLength;
        Code = stack->Parameters.DeviceIoControl.IoControlCode;
        Stack = stack;
    }
    // The record when the buffer holds it for what the handler reads and writes; else null.
    template <class T>
    T* Record(bool reads, bool writes) const
    {
        // Only the directions a handler uses are checked. For a ULONG that is only written, an
        // output length of 4 is enough whatever the input length, and 3 gives null.
        if (!Data || (reads && Input < sizeof(T)) || (writes && Output < sizeof(T)))
            return nullptr;
        return reinterpret_cast<T*>(Data);
    }

    UCHAR* Data;
    ULONG Input;
    ULONG Output;
    ULONG Code;
    IO_STACK_LOCATION* Stack;
};

enum class CodeGroup { Unknown, Settings, Out, In, NoEffect };

CodeGroup GroupOf(ULONG code)
{
    switch (code) {
    case IOCTL_GET_INF_PATH:
    case IOCTL_GET_PORTS_IN_USE:
    case IOCTL_GET_HOST_NAME:
    case IOCTL_GET_FIXED_INFO:
    case IOCTL_GET_HIGH_SPEED:
    case IOCTL_READ_SETTINGS:
    case IOCTL_WRITE_SETTINGS:
        return CodeGroup::Settings;
    case IOCTL_OUT_NOP:
    case IOCTL_OUT_OPEN:
    case IOCTL_OUT_SHORT:
    case IOCTL_OUT_BYTES:
    case IOCTL_OUT_RESET:
    case IOCTL_OUT_CLOSE:
        return CodeGroup::Out;
    case IOCTL_IN_OPEN:
    case IOCTL_IN_START:
    case IOCTL_IN_CHECK:
    case IOCTL_IN_QUERY:
    case IOCTL_IN_STOP:
    case IOCTL_IN_CLOSE:
        return CodeGroup::In;
    default:
        // The switch is tried first, so a code listed there is never treated as one without
        // effect.
        for (ULONG c : NO_EFFECT_CODES)
            if (c == code)
                return CodeGroup::NoEffect;
        return CodeGroup::Unknown;
    }
}

// "InfPath" of the device's driver key, from offset 4 of the output, no further than it reaches.
NTSTATUS GetInfPath(CDeviceContext* context, const CRequestBuffer& buffer)
{
    // This check also keeps the subtraction for room below from wrapping round.
    if (!buffer.Data || buffer.Output < sizeof(ULONG))
        return STATUS_INVALID_HANDLE;
    DEVICE_OBJECT* pdo = context->PhysicalDeviceObject;
    HANDLE key = nullptr;
    if (!pdo || !NT_SUCCESS(IoOpenDeviceRegistryKey(pdo, PLUGPLAY_REGKEY_DRIVER, KEY_READ, &key)))
        return STATUS_INVALID_HANDLE;
    alignas(8) UCHAR info[255];
    UNICODE_STRING name;
    RtlInitUnicodeString(&name, u"InfPath");
    ULONG got = 0;
    // A value too long for info makes the query return a warning status, which NT_SUCCESS rejects,
    // so a long path fails instead of arriving cut.
    if (!NT_SUCCESS(ZwQueryValueKey(key, &name, KeyValuePartialInformation, info, sizeof(info), &got))) {
        ZwClose(key);
        return STATUS_INVALID_HANDLE;
    }
    auto* partial = reinterpret_cast<KEY_VALUE_PARTIAL_INFORMATION*>(info);
    // The value's data starts 12 bytes into the structure, so of the 255 bytes 243 can hold data.
    // The copy takes the smallest of the value's length, these 243 and the room: a 60-byte value
    // with an output of 40 bytes gives 36.
    ULONG held = static_cast<ULONG>(sizeof(info) - offsetof(KEY_VALUE_PARTIAL_INFORMATION, Data));
    ULONG bytes = partial->DataLength < held ? partial->DataLength : held;
    ULONG room = buffer.Output - sizeof(ULONG);
    if (bytes > room)
        bytes = room;
    std::memcpy(buffer.Data + sizeof(ULONG), partial->Data, bytes);
    ZwClose(key);
    return STATUS_SUCCESS;
}

} // namespace

NTSTATUS ControlDeviceDispatch(DEVICE_OBJECT* device, IRP* irp)
{
    if (!irp)
        return STATUS_INVALID_PARAMETER;
    CDeviceExtensionTail* tail = TailOf(device);
    IO_STACK_LOCATION* stack = IoGetCurrentIrpStackLocation(irp);
    NTSTATUS status = STATUS_INVALID_PARAMETER;
    // The context is checked again here, because the function can be called with any device
    // object; an adapter device ends in STATUS_INVALID_PARAMETER.
    if (tail && !tail->IsAdapterDevice() && tail->Context) {
        CDeviceContext* context = tail->Context;
        switch (GroupOf(stack->Parameters.DeviceIoControl.IoControlCode)) {
        case CodeGroup::Settings:
            status = SettingsIoctl(context, irp);
            break;
        case CodeGroup::Out:
            status = OutPortIoctl(context, &context->Usb.Out(), irp);
            break;
        case CodeGroup::In:
            status = InClientIoctl(&context->Usb.In(), irp);
            break;
        case CodeGroup::NoEffect:
            status = STATUS_SUCCESS;
            break;
        case CodeGroup::Unknown:
            status = STATUS_INVALID_PARAMETER;
            break;
        }
    }
    irp->IoStatus.Status = status;
    // The stack location belongs to the request, so the length is read before the completion
    // below.
    irp->IoStatus.Information = stack->Parameters.DeviceIoControl.OutputBufferLength;
    IofCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

NTSTATUS SettingsIoctl(CDeviceContext* context, IRP* irp)
{
    CRequestBuffer buffer(irp);
    CUsbMidiDevice* usb = &context->Usb;
    switch (buffer.Code) {
    case IOCTL_GET_INF_PATH:
        return GetInfPath(context, buffer);
    case IOCTL_GET_PORTS_IN_USE: {
        // Nothing is read from the caller, so only the output length has to fit.
        auto* inUse = buffer.Record<ULONG>(false, true);
        if (!inUse)
            return STATUS_INVALID_HANDLE;
        *inUse = usb->Out().Slot.InUse() || usb->In().List.InUse() ? 1 : 0;
        return STATUS_SUCCESS;
    }
    case IOCTL_GET_HOST_NAME:
        // {u32 not written; u32 length; the name; a 16-bit zero}.
        if (!buffer.Data || buffer.Output < 2 * sizeof(ULONG))
            return STATUS_INVALID_HANDLE;
        // The helper starts at offset 4 and gets the length less those 4 bytes: 60 for an output
        // of 64. A result other than 0 is turned into a failing status.
        return usb->GetHostControllerName(buffer.Data + sizeof(ULONG), buffer.Output - sizeof(ULONG)) == 0
                   ? STATUS_SUCCESS
                   : StatusCode(0xFFFFFFFF);
    case IOCTL_GET_FIXED_INFO: {
        auto* info = buffer.Record<UCHAR[8]>(false, true);
        if (!info)
            return STATUS_INVALID_HANDLE;
        const UCHAR fixed[8] = {1, 0, 0, 0, 0, 0, 1, 1};
        std::memcpy(*info, fixed, sizeof(fixed));
        return STATUS_SUCCESS;
    }
    case IOCTL_GET_HIGH_SPEED: {
        auto* high = buffer.Record<ULONG>(false, true);
        if (!high)
            return STATUS_INVALID_HANDLE;
        *high = usb->HighSpeed;
        return STATUS_SUCCESS;
    }
    case IOCTL_READ_SETTINGS:
        // A buffer that is too short reaches this handler and the next one as a null record.
        return ReadSettingsIoctl(usb, buffer.Record<DRIVER_SETTINGS_IO>(false, true));
    case IOCTL_WRITE_SETTINGS:
        return WriteSettingsIoctl(usb, buffer.Record<DRIVER_SETTINGS_IO>(true, true));
    default:
        return STATUS_INVALID_PARAMETER;
    }
}

NTSTATUS OutPortIoctl(CDeviceContext* context, CBulkOut* engine, IRP* irp)
{
    CRequestBuffer buffer(irp);
    // May be null when the file has no record; opening is then refused and closing has no effect.
    CControlClient* client = ControlClientOf(buffer.Stack);
    switch (buffer.Code) {
    case IOCTL_OUT_NOP:
        return STATUS_SUCCESS;
    case IOCTL_OUT_OPEN: {
        auto* request = buffer.Record<OUT_PORT_REQUEST>(true, true);
        if (!request)
            return STATUS_INVALID_HANDLE;
        // An open belongs to the client that made it, which gives it back when it goes.
        if (request->Port != 0 || !client || !engine->Slot.Open()) {
            request->Result = 0;
            return STATUS_INVALID_HANDLE;
        }
        AddClientOutOpen(context, client);
        request->Result = 1;
        return STATUS_SUCCESS;
    }
    case IOCTL_OUT_CLOSE: {
        auto* request = buffer.Record<OUT_PORT_REQUEST>(true, false);
        if (!request)
            return STATUS_INVALID_HANDLE;
        // Only an open of this client is closed: another's (or a stream's) stays.
        if (request->Port == 0 && client && TakeClientOutOpen(context, client))
            engine->Slot.Close();
        return STATUS_SUCCESS;
    }
    case IOCTL_OUT_SHORT:
    case IOCTL_OUT_RESET: {
        auto* request = buffer.Record<OUT_SHORT_REQUEST>(true, true);
        // A USB-MIDI packet has 4 bits for the cable number, hence 0 to 15.
        if (!request || request->Port > 15)
            return STATUS_INVALID_HANDLE;
        CRingSink sink(engine);
        CPacketEncoder encoder(&sink, static_cast<UCHAR>(request->Port));
        // The encoder's state travels in the request: the caller passes in what the last call
        // returned, and the driver keeps none between calls.
        request->EncoderState = buffer.Code == IOCTL_OUT_SHORT
                                    ? encoder.PutShortMessage(request->EncoderState, request->Message)
                                    : encoder.ResetPort(request->EncoderState);
        KickOut(engine);
        return STATUS_SUCCESS;
    }
    case IOCTL_OUT_BYTES: {
        auto* request = buffer.Record<OUT_BYTES_REQUEST>(true, true);
        // A negative count is refused before the cast, which would turn -1 into 4294967295.
        if (!request || request->Port > 15 || request->Count < 0)
            return STATUS_INVALID_HANDLE;
        // Data is an address in the caller's own memory, not in the system buffer, so this must
        // run in the context of the calling process.
        const auto* cursor = reinterpret_cast<const UCHAR*>(request->Data);
        auto count = static_cast<ULONG>(request->Count);
        // The bytes are the caller's: read only where they are.
        if (!NT_SUCCESS(KmProbeForRead(cursor, count, 1)))
            return STATUS_INVALID_HANDLE;
        ENCODER_STATE state = request->EncoderState;
        WritePortBytes(engine, static_cast<UCHAR>(request->Port), &cursor, &count, &state);
        // State, position and remaining count go back as the encoder left them, so that the caller
        // can continue from there.
        request->EncoderState = state;
        request->Data = reinterpret_cast<ULONG_PTR>(cursor);
        request->Count = static_cast<LONG>(count);
        return STATUS_SUCCESS;
    }
    default:
        return STATUS_INVALID_PARAMETER;
    }
}

NTSTATUS InClientIoctl(CBulkIn* engine, IRP* irp)
{
    CRequestBuffer buffer(irp);
    CControlClient* client = ControlClientOf(buffer.Stack);
    CInputPortList& list = engine->List;
    switch (buffer.Code) {
    case IOCTL_IN_QUERY:
        if (auto* entries = buffer.Record<REQUEST_ENTRIES>(true, false))
            VisitRequestEntries(entries);
        return STATUS_SUCCESS;
    case IOCTL_IN_OPEN: {
        auto* request = buffer.Record<IN_OPEN_REQUEST>(true, true);
        if (!request || !client)
            return STATUS_INVALID_HANDLE;
        PVOID event = nullptr;
        // The handle is checked with the caller's rights and must name an event. The reference
        // keeps the event alive even if the caller closes its handle; FreeClientReader drops it.
        if (!NT_SUCCESS(ObReferenceObjectByHandle(request->Event, SYNCHRONIZE_ACCESS, ExEventObjectType, UserMode,
                                                  &event, nullptr)))
            return STATUS_INVALID_HANDLE;
        // From here on each failure gives back what was taken before it: the event reference, and
        // after a successful Open the list's count as well.
        if (request->Port != 0 || !list.Open()) {
            ObDereferenceObject(event);
            request->Result = 0;
            return STATUS_INVALID_HANDLE;
        }
        CByteRing* reader = CByteRing::Allocate();
        if (!reader) {
            list.Close();
            ObDereferenceObject(event);
            request->Result = 0;
            return STATUS_INVALID_HANDLE;
        }
        reader->ClientEvent = event;
        reader->ClientId = NewClientId();
        // ReleaseHoldingsLocked finds readers by Owner, so it is set before the reader is in the
        // list.
        reader->Owner = client;
        // The id is copied while the reader is still private; once it is listed and the lock is
        // left, another path may remove and free it.
        ULONGLONG id = reader->ClientId;
        {
            CSpinLockGuard guard(&engine->Lock);
            list.Append(reader);
        }
        request->ClientId = id;
        request->Result = 1;
        return STATUS_SUCCESS;
    }
    case IOCTL_IN_START:
    case IOCTL_IN_STOP: {
        auto* request = buffer.Record<IN_CLIENT_REQUEST>(true, false);
        if (!request || request->Port != 0)
            return STATUS_INVALID_HANDLE;
        // The lock covers both the search and the store, so the reader cannot be removed and freed
        // in between.
        CSpinLockGuard guard(&engine->Lock);
        CByteRing* reader = list.FindClient(request->ClientId, client);
        if (!reader)
            return STATUS_INVALID_HANDLE;
        reader->Enabled.store(buffer.Code == IOCTL_IN_START ? 1 : 0);
        return STATUS_SUCCESS;
    }
    case IOCTL_IN_CHECK: {
        auto* request = buffer.Record<IN_CLIENT_REQUEST>(true, true);
        if (!request || request->Port != 0)
            return STATUS_INVALID_HANDLE;
        // The zero goes into the request's first word, never over the identity.
        CSpinLockGuard guard(&engine->Lock);
        return QueryReader(&list, request->ClientId, client, &request->Unused);
    }
    case IOCTL_IN_CLOSE: {
        auto* request = buffer.Record<IN_CLIENT_REQUEST>(true, false);
        // NewClientId starts at 1, so an id of 0 belongs to no private reader.
        if (!request || request->ClientId == 0 || request->Port != 0)
            return STATUS_INVALID_HANDLE;
        CByteRing* reader;
        {
            CSpinLockGuard guard(&engine->Lock);
            // The reader is unlinked under the lock and freed after it. Of two closes for one id,
            // only the first finds the reader, so it is freed once and the open is given back
            // once.
            reader = list.FindClient(request->ClientId, client);
            if (reader)
                list.Remove(reader);
        }
        if (!reader)
            return STATUS_INVALID_HANDLE;
        FreeClientReader(reader);
        list.Close();
        return STATUS_SUCCESS;
    }
    default:
        return STATUS_INVALID_PARAMETER;
    }
}

// The caller must have taken the reader out of the list first, and owes the List.Close afterwards.
void FreeClientReader(CByteRing* reader)
{
    if (!reader)
        return;
    if (reader->ClientEvent)
        ObDereferenceObject(reader->ClientEvent);
    CByteRing::Free(reader);
}

ULONGLONG NewClientId()
{
    // The increment is atomic, so no lock is needed and two callers get different ids; the first
    // is 1.
    return ++g_LastClientId;
}

void VisitRequestEntries(const REQUEST_ENTRIES* request)
{
    if (!request)
        return;
    // The values are read and dropped, so the query changes neither the request nor the driver.
    for (const REQUEST_ENTRY& entry : request->Entries)
        if (entry.Active)
            static_cast<void>(entry.Value);  // the visit: nothing
}

bool WritePortBytes(CBulkOut* engine, UCHAR cable, const UCHAR** bytes, ULONG* count, ENCODER_STATE* state)
{
    CRingSink sink(engine);
    CPacketEncoder encoder(&sink, cable);
    *state = encoder.PutBytes(*state, bytes, count);
    // The packets are put into the ring first; the kick then lets the engine send them.
    KickOut(engine);
    return true;
}

CByteRing* OpenStreamReader(CBulkIn* engine, CMidiStreamIn* stream, ULONG port)
{
    // Only port 0 has a reader. The open is counted before the allocation and given back if that
    // fails.
    if (port != 0 || !engine->List.Open())
        return nullptr;
    CByteRing* ring = CByteRing::Allocate();
    if (!ring) {
        engine->List.Close();
        return nullptr;
    }
    // Unlike a private reader it is tied to a stream and gets no event, id or owner here, so
    // CloseStreamReader has to end it.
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
    // A reader no longer in the list has already been dealt with; stopping here avoids a second
    // free and a second Close.
    if (!removed)
        return;
    CByteRing::Free(removed);
    engine->List.Close();
}

namespace {

NTSTATUS SignalEvent(DEVICE_OBJECT*, IRP*, PVOID context)
{
    KeSetEvent(static_cast<KEVENT*>(context), 0, FALSE);
    // This status stops the completion, so the request stays with QueryHighSpeed, which still
    // reads its result and frees it.
    return STATUS_MORE_PROCESSING_REQUIRED;
}

} // namespace

void QueryHighSpeed(CUsbMidiDevice* device, DEVICE_OBJECT* targetDevice)
{
    if (!targetDevice)
        return;
    // Zeroed, so the function pointers are null unless the bus driver fills them in.
    USB_BUS_INTERFACE_USBDI_V1 bus{};
    KEVENT event;
    KeInitializeEvent(&event, NotificationEvent, FALSE);
    IRP* irp = IoAllocateIrp(targetDevice->StackSize, FALSE);
    if (!irp)
        return;
    // A PnP request must start out with this status: drivers that do not know the interface pass
    // it on unchanged, and it then reads as a failure.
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
    // The event and the interface structure lie on this stack, so the function must not return
    // while a lower driver still has the request. A request finished at once needs no wait.
    if (status == STATUS_PENDING && KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, nullptr) == STATUS_TIMEOUT)
        return;  // the request is still out: it is not freed
    // The result is read before the request is freed. If the query failed, HighSpeed keeps its
    // earlier value.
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
