/*
 * Starts, shares and takes down the context of one device. StartDevice allocates the context,
 * hangs it on the adapter device's extension and has InitDevice claim a control device, the USB
 * layer and a symbolic link. It then registers the adapter, sets up the engines and installs the
 * ports before it marks the device running; a failure on the way unwinds what was taken so far.
 * After a good start the context lives by ReferenceCount, and ReleaseDeviceContext takes it down
 * when the count reaches zero. Requests find the context through the tail behind the device
 * extension, which is cleared before the memory goes.
 */
#include "driver/CDeviceContext.h"

#include <new>

#include "driver/CAdapter.h"
#include "driver/PoolNew.h"
#include "driver/control/ControlClients.h"
#include "platform/base/Log.h"

namespace tqmx {

namespace {

// Frees the context; the adapter device's tail no longer reaches it.
void FreeContext(CDeviceContext* context)
{
    // This comes first because giving back the clients' opens and readers still uses the context's
    // ports and ClientLock, which the destructor below ends.
    FreeControlClients(context);
    if (DEVICE_OBJECT* device = context->AdapterDevice) {
        // The tail is cleared only while it still points at this context, so a context that has
        // since taken its place stays reachable.
        if (CDeviceExtensionTail* tail = TailOf(device); tail && tail->Context == context)
            tail->Context = nullptr;
        ObDereferenceObject(device);
    }
    // StartDevice built the object with placement new in pool memory, so the destructor call and
    // the freeing are two separate steps.
    context->~CDeviceContext();
    ExFreePool(context);
}

// Gives back what a start took after InitDevice succeeded: requests, configuration, link, control
// device; the context is freed and no longer reachable from the adapter device.
void UndoStart(CDeviceContext* context, CAdapter* adapter)
{
    CBulkOut& out = context->Usb.Out();
    CBulkIn& in = context->Usb.In();
    // A start can fail before SetupEngines has allocated requests; an empty first slot then means
    // there is nothing to free.
    if (out.Pool.First.Irp)
        out.FreeRequests();
    if (in.Pool.First.Irp)
        in.FreeRequests();
    if (adapter) {
        // The port-class library keeps its reference until the device goes; the adapter then
        // has nothing to tear down.
        adapter->Context = nullptr;
        if (context->Adapter)
            context->Adapter->Release();
        context->Adapter = nullptr;
    }
    context->Usb.UsbStop();
    // The link and the control device go before the context, because both calls read their number
    // or device pointer from it.
    DeleteSymbolicLink(context);
    DeleteControlDevice(context);
    FreeContext(context);
}

} // namespace

CDeviceContext::CDeviceContext()
{
    Usb.DeviceState = DeviceNotStarted;
    PollTimer.Armed = 0;
    // The timer keeps the address of this context, so a context must stay where it was constructed
    // and not be copied or moved.
    PollTimer.Context = this;
    KeInitializeSpinLock(&PollTimer.Lock);
    Control.DeviceObject = nullptr;
    Adapter = nullptr;
    ReferenceCount = 0;
    // A synchronization event that starts signalled works as a mutex: the first waiter passes and
    // resets it, and the next one waits for KeSetEvent.
    KeInitializeEvent(&IoctlLock, SynchronizationEvent, TRUE);
    KeInitializeSpinLock(&ClientLock);
}

CDeviceExtensionTail* TailOf(DEVICE_OBJECT* device)
{
    // Only a missing extension is detected here. The cast relies on AddDevice or
    // CreateControlDevice having constructed a tail at this offset.
    if (!device || !device->DeviceExtension)
        return nullptr;
    return reinterpret_cast<CDeviceExtensionTail*>(static_cast<UCHAR*>(device->DeviceExtension) +
                                                   PORT_CLASS_DEVICE_EXTENSION_SIZE);
}

NTSTATUS StartDevice(DEVICE_OBJECT* device, IRP* irp, PVOID)
{
    auto* tail = static_cast<CAdapterDeviceTail*>(TailOf(device));
    if (!tail)
        return STATUS_INSUFFICIENT_RESOURCES;
    // Non-paged memory is required: the context holds spin locks and a kernel event, which are
    // used at raised IRQL or by the dispatcher.
    void* memory = ExAllocatePool(NonPagedPool, sizeof(CDeviceContext));
    if (!memory)
        return STATUS_INSUFFICIENT_RESOURCES;
    auto* context = new (memory) CDeviceContext;
    tail->Context = context;
    // The adapter device stays while the context lives, so that its tail can be cleared.
    ObReferenceObject(device);
    context->AdapterDevice = device;
    context->DriverObject = tail->DriverObject;
    context->PhysicalDeviceObject = tail->PhysicalDeviceObject;
    context->TargetDevice = tail->PhysicalDeviceObject;

    bool initialised = InitDevice(context);
    // This is the start's own reference. The failure paths below free the context directly and
    // don't look at the count.
    ++context->ReferenceCount;
    if (!initialised) {
        FreeContext(context);
        return STATUS_INSUFFICIENT_RESOURCES;
    }

    CAdapter* adapter = NewAdapter();
    if (!adapter) {
        UndoStart(context, nullptr);
        return STATUS_UNSUCCESSFUL;
    }
    PVOID object = nullptr;
    // The query adds a reference for the context's pointer, so the adapter survives when the
    // creation reference is dropped below.
    adapter->NonDelegatingQueryInterface(IID_IAdapterTqmx, &object);
    auto* primary = static_cast<IAdapterTqmx*>(object);
    primary->Init(nullptr, device);
    NTSTATUS status = PcRegisterAdapterPowerManagement(primary, device);
    // The pointer is stored before the status is checked, so that UndoStart can release it if the
    // registration failed.
    context->Adapter = primary;
    adapter->NonDelegatingRelease();  // the creation reference
    if (!NT_SUCCESS(status)) {
        UndoStart(context, adapter);
        return STATUS_UNSUCCESSFUL;
    }

    CUsbMidiDevice& usb = context->Usb;
    // The order matters: the ports are installed only when the engines are set up, since a false
    // result stops the expression.
    bool started = usb.SetupEngines() && usb.Ports().InstallPorts(device, irp, primary);
    if (!started) {
        LogWrite(LogCategory::Driver, "Device %u: the MIDI side did not start", context->Control.Number);
        UndoStart(context, adapter);
        return STATUS_UNSUCCESSFUL;
    }
    {
        // Submit is handed the guard, so the IN lock must already be held when it is called.
        CSpinLockGuard guard(&usb.In().Lock);
        usb.In().Submit(guard);
    }
    usb.Ports().Worker.Start();
    ULONG state = usb.DeviceState.load();
    // States 1 to 3 are kept, so a power change during the start is not overwritten;
    // DeviceNotStarted (0) becomes DeviceRunning (1). A failed exchange reloads state and the test
    // runs again.
    while (!(state >= DeviceRunning && state <= DevicePoweredDown) &&
           !usb.DeviceState.compare_exchange_weak(state, DeviceRunning)) {
    }
    PollTimerArm(&context->PollTimer);
    // UndoStart releases this same reference, so no path after this line may call it.
    context->Adapter->Release();  // the pointer stays, for the port registration only
    return STATUS_SUCCESS;
}

bool InitDevice(CDeviceContext* context)
{
    ULONG n = 0;
    // The device names are unique in the system, so a number already taken makes the creation fail
    // and the next is tried. If 1 and 2 are taken, n stops at 2: control device number 3,
    // DeviceIndex 2.
    for (; n < 4; ++n)
        if (CreateControlDevice(context, n + 1))
            break;
    if (n == 4) {
        LogWrite(LogCategory::Driver, "A fifth device cannot start: four control devices exist");
        return false;
    }
    context->DeviceIndex = static_cast<USHORT>(n);
    if (!context->Usb.UsbInit(context->TargetDevice, context->DeviceIndex)) {
        context->Usb.UsbStop();
        DeleteControlDevice(context);
        return false;
    }
    if (!NT_SUCCESS(CreateSymbolicLink(context))) {
        context->Usb.UsbStop();
        DeleteControlDevice(context);
        return false;
    }
    return true;
}

bool CreateControlDevice(CDeviceContext* context, ULONG number)
{
    CONTROL_DEVICE_NAMES names;
    FormatControlDeviceNames(&names, number, DRIVER_NAME);
    DEVICE_OBJECT* device = nullptr;
    if (!NT_SUCCESS(IoCreateDevice(context->DriverObject, CONTROL_EXTENSION_SIZE, &names.DeviceNameString,
                                   FILE_DEVICE_UNKNOWN, 0, FALSE, &device)))
        return false;
    device->Flags |= DO_DIRECT_IO | DO_POWER_PAGABLE;
    // The I/O manager clears this flag itself only for devices made in AddDevice; while it is set,
    // opens are refused.
    device->Flags &= ~DO_DEVICE_INITIALIZING;
    auto* tail = new (static_cast<UCHAR*>(device->DeviceExtension) + PORT_CLASS_DEVICE_EXTENSION_SIZE)
        CControlDeviceTail;
    tail->Context = context;
    context->Control.Number = number;
    context->Control.DeviceObject = device;
    return true;
}

NTSTATUS CreateSymbolicLink(CDeviceContext* context)
{
    CONTROL_DEVICE_NAMES names;
    FormatControlDeviceNames(&names, context->Control.Number, DRIVER_NAME);
    NTSTATUS status = IoCreateUnprotectedSymbolicLink(&names.LinkNameString, &names.DeviceNameString);
    // The result is remembered so that DeleteSymbolicLink removes only a link this context made.
    context->LinkCreated = NT_SUCCESS(status);
    return status;
}

void DeleteSymbolicLink(CDeviceContext* context)
{
    if (!context->LinkCreated)
        return;
    CONTROL_DEVICE_NAMES names;
    FormatControlDeviceNames(&names, context->Control.Number, DRIVER_NAME);
    IoDeleteSymbolicLink(&names.LinkNameString);
    context->LinkCreated = false;
}

void DeleteControlDevice(CDeviceContext* context)
{
    DEVICE_OBJECT* device = context->Control.DeviceObject;
    if (!device)
        return;
    // An open handle can keep the device object alive after IoDeleteDevice; with a null context
    // DispatchIrpHook answers later requests with STATUS_DELETE_PENDING.
    if (CDeviceExtensionTail* tail = TailOf(device))
        tail->Context = nullptr;
    context->Control.DeviceObject = nullptr;
    IoDeleteDevice(device);
}

void ReleaseDeviceContext(CDeviceContext* context)
{
    if (!context)
        return;
    // The start counts one and each successful open one more: with two files open the count is 3,
    // and only the release that brings it to 0 goes on.
    if (--context->ReferenceCount > 0)
        return;
    DeleteSymbolicLink(context);
    DeleteControlDevice(context);
    FreeContext(context);
}

void OnSystemWorking(CDeviceContext* context)
{
    {
        CBulkOut& out = context->Usb.Out();
        CSpinLockGuard guard(&out.Lock);
        // An engine in OutRun is left alone; one in another state is put on hold under its lock.
        if (out.RunState != OutRun)
            out.RunState = OutHold;
    }
    ULONG state = context->Usb.DeviceState.load();
    // Only DevicePoweredDown (3) moves to DeviceResuming (2). A removal that sets 4 in between
    // makes the exchange fail, and the reloaded state then ends the loop.
    while (!(state <= DeviceRemoved && state != DevicePoweredDown) &&
           !context->Usb.DeviceState.compare_exchange_weak(state, DeviceResuming)) {
    }
}

} // namespace tqmx
