/*
 * Models the I/O manager: drivers are loaded, their devices are named, linked and stacked, and
 * requests run down a stack and back up. IofCallDriver moves an IRP one stack location down and
 * calls the dispatch routine; IofCompleteRequest moves it up again past the completion routines
 * and ends in FinishBuiltIrp, which hands the results to the sender and frees the IRP. g_NameLock
 * guards names, links, shutdown registrations and loaded drivers, g_StackLock the stack links and
 * device lists.
 */
#include "platform/kernel/Io.h"

#include <cstring>
#include <map>
#include <vector>

#include "platform/base/Log.h"
#include "platform/kernel/Pool.h"
#include "platform/kernel/Registry.h"

namespace {

constexpr ULONG IRP_BUILT = 1;     // finished by the I/O manager: status block, event, buffers
constexpr ULONG IRP_BUFFERED = 2;  // its system buffer is copied back to UserBuffer and freed

std::mutex g_NameLock;
std::map<std::u16string, DEVICE_OBJECT*> g_Devices;  // by lower-case name
std::map<std::u16string, std::u16string> g_Links;    // lower-case link -> device name
// Neither this list nor g_Devices holds a reference; IoDeleteDevice takes a device out of both
// before it drops the device's own.
std::vector<DEVICE_OBJECT*> g_Shutdown;
std::mutex g_StackLock;  // device stacks and driver device lists
KSPIN_LOCK g_CancelLock;

// Folds A to Z only; names that differ in the case of other letters stay distinct.
std::u16string Lower(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char16_t>(c + 32);
    return out;
}

std::u16string Text(const UNICODE_STRING* s)
{
    if (!s || !s->Buffer)
        return {};
    // Length counts bytes: 10 bytes are 5 characters.
    return std::u16string(s->Buffer, s->Length / 2);
}

// Runs when the last reference goes, or directly when IoCreateDevice loses a race for a name. The
// extension is raw memory: no destructor runs for what a driver built in it.
void DeleteDeviceObject(KmObject* object)
{
    auto* device = reinterpret_cast<DEVICE_OBJECT*>(object);
    ::operator delete(device->DeviceExtension);
    delete device;
}

void FinishBuiltIrp(IRP* irp)
{
    if (irp->ModelFlags & IRP_BUFFERED) {
        // Only a success copies data, and never more than the caller's buffer holds: Information
        // 300 with OutputLength 256 copies 256 bytes.
        if (NT_SUCCESS(irp->IoStatus.Status) && irp->UserBuffer && irp->AssociatedIrp.SystemBuffer) {
            ULONG_PTR n = irp->IoStatus.Information;
            if (n > irp->OutputLength)
                n = irp->OutputLength;
            std::memcpy(irp->UserBuffer, irp->AssociatedIrp.SystemBuffer, n);
        }
        ExFreePool(irp->AssociatedIrp.SystemBuffer);
        irp->AssociatedIrp.SystemBuffer = nullptr;
    }
    // Must be stored before the event is set, because the waiter reads it as soon as it wakes.
    if (irp->UserIosb)
        *irp->UserIosb = irp->IoStatus;
    // Taken out of the IRP, which is freed before the signal. Setting the event comes last: the
    // sender may then return, and its status block and event may go with its stack frame.
    KEVENT* event = irp->UserEvent;
    IoFreeIrp(irp);
    if (event)
        KeSetEvent(event, 0, FALSE);
}

} // namespace

NTSTATUS IoCreateDevice(DRIVER_OBJECT* driver, ULONG extensionSize, UNICODE_STRING* name, DEVICE_TYPE type,
                        ULONG characteristics, BOOLEAN, DEVICE_OBJECT** device)
{
    if (!driver || !device)
        return STATUS_INVALID_PARAMETER;
    // Stays empty for an unnamed device, which is then not entered in g_Devices.
    std::u16string key;
    if (name && name->Buffer) {
        key = Lower(Text(name));
        std::lock_guard<std::mutex> lock(g_NameLock);
        // An early refusal before anything is built; the test is repeated below because the lock
        // is released in between.
        if (g_Devices.count(key))
            return STATUS_OBJECT_NAME_COLLISION;
    }
    auto* d = new DEVICE_OBJECT;
    d->Object.ObjectType = KmObject::Device;
    d->Object.Delete = DeleteDeviceObject;
    d->DriverObject = driver;
    d->DeviceType = type;
    d->Characteristics = characteristics;
    d->Flags = DO_DEVICE_INITIALIZING;
    d->StackSize = 1;
    // At least one byte, so the extension pointer is valid even for a driver that asks for none.
    d->DeviceExtension = ::operator new(extensionSize ? extensionSize : 1);
    std::memset(d->DeviceExtension, 0, extensionSize ? extensionSize : 1);
    if (!key.empty()) {
        d->Name = Text(name);
        std::lock_guard<std::mutex> lock(g_NameLock);
        if (g_Devices.count(key)) {
            // The device is in no list yet, so it can be deleted directly.
            DeleteDeviceObject(&d->Object);
            return STATUS_OBJECT_NAME_COLLISION;
        }
        g_Devices[key] = d;
    }
    {
        std::lock_guard<std::mutex> lock(g_StackLock);
        d->NextDevice = driver->DeviceObject;
        driver->DeviceObject = d;
    }
    *device = d;
    return STATUS_SUCCESS;
}

// Takes the device out of the names, the shutdown list and its driver's list, but the memory stays
// until the last reference, such as that of an open file, is dropped. Stack links are left alone;
// a device that is attached needs IoDetachDevice as well.
void IoDeleteDevice(DEVICE_OBJECT* device)
{
    if (!device || device->Deleted) {
        KmViolation("IoDeleteDevice of a deleted device");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(g_NameLock);
        if (!device->Name.empty())
            g_Devices.erase(Lower(device->Name));
        if (device->ShutdownRegistered) {
            std::erase(g_Shutdown, device);
            device->ShutdownRegistered = false;
        }
    }
    {
        std::lock_guard<std::mutex> lock(g_StackLock);
        // Walks the address of each link, so that removing the head of the list needs no case of
        // its own.
        DEVICE_OBJECT** link = &device->DriverObject->DeviceObject;
        while (*link && *link != device)
            link = &(*link)->NextDevice;
        if (*link)
            *link = device->NextDevice;
        device->Deleted = true;
    }
    ObfDereferenceObject(device);
}

NTSTATUS IoCreateUnprotectedSymbolicLink(UNICODE_STRING* linkName, UNICODE_STRING* deviceName)
{
    return IoCreateSymbolicLink(linkName, deviceName);
}

NTSTATUS IoCreateSymbolicLink(UNICODE_STRING* linkName, UNICODE_STRING* deviceName)
{
    if (!linkName || !linkName->Buffer || !deviceName || !deviceName->Buffer)
        return STATUS_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(g_NameLock);
    std::u16string key = Lower(Text(linkName));
    if (g_Links.count(key))
        return STATUS_OBJECT_NAME_COLLISION;
    // The target is kept as text and not looked up, so a link can be made before its device and
    // can outlive it; KmResolveLink looks it up anew at each call.
    g_Links[key] = Text(deviceName);
    return STATUS_SUCCESS;
}

NTSTATUS IoDeleteSymbolicLink(UNICODE_STRING* linkName)
{
    if (!linkName || !linkName->Buffer)
        return STATUS_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(g_NameLock);
    return g_Links.erase(Lower(Text(linkName))) ? STATUS_SUCCESS : STATUS_OBJECT_NAME_NOT_FOUND;
}

NTSTATUS IoRegisterShutdownNotification(DEVICE_OBJECT* device)
{
    if (!device)
        return STATUS_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(g_NameLock);
    // Registering again adds no second entry, so a device gets one shutdown request.
    if (!device->ShutdownRegistered) {
        device->ShutdownRegistered = true;
        g_Shutdown.push_back(device);
    }
    return STATUS_SUCCESS;
}

void IoUnregisterShutdownNotification(DEVICE_OBJECT* device)
{
    std::lock_guard<std::mutex> lock(g_NameLock);
    if (device && device->ShutdownRegistered) {
        std::erase(g_Shutdown, device);
        device->ShutdownRegistered = false;
    }
}

// Attaches to the current top of the stack, which need not be target itself, and returns the
// device it landed on. If a filter already sits on a target of StackSize 1, a second source lands
// on that filter, gets StackSize 3 and is given the filter back.
DEVICE_OBJECT* IoAttachDeviceToDeviceStack(DEVICE_OBJECT* source, DEVICE_OBJECT* target)
{
    std::lock_guard<std::mutex> lock(g_StackLock);
    while (target && target->AttachedDevice)
        target = target->AttachedDevice;
    if (!target)
        return nullptr;
    target->AttachedDevice = source;
    source->LowerDevice = target;
    source->StackSize = static_cast<CCHAR>(target->StackSize + 1);
    return target;
}

// Takes the lower device, the one that IoAttachDeviceToDeviceStack returned, and cuts loose the
// device directly above it.
void IoDetachDevice(DEVICE_OBJECT* target)
{
    std::lock_guard<std::mutex> lock(g_StackLock);
    if (target && target->AttachedDevice) {
        target->AttachedDevice->LowerDevice = nullptr;
        target->AttachedDevice = nullptr;
    }
}

DEVICE_OBJECT* IoGetAttachedDeviceReference(DEVICE_OBJECT* device)
{
    std::lock_guard<std::mutex> lock(g_StackLock);
    while (device && device->AttachedDevice)
        device = device->AttachedDevice;
    // Referenced under the lock, so that the stack cannot change between finding the top and
    // holding it.
    ObReferenceObject(device);
    return device;
}

IRP* IoAllocateIrp(CCHAR stackSize, BOOLEAN)
{
    if (stackSize < 1)
        stackSize = 1;
    // The IRP type contains one location already, so IoSizeOfIrp adds stackSize - 1 more.
    USHORT size = IoSizeOfIrp(stackSize);
    void* memory = ExAllocatePoolWithTag(NonPagedPool, size, PoolTag("Irp "));
    if (!memory)
        return nullptr;
    std::memset(memory, 0, size);
    // Built in pool memory, which is why IoFreeIrp runs the destructor by hand before it frees the
    // block.
    IRP* irp = new (memory) IRP;
    IoInitializeIrp(irp, size, stackSize);
    return irp;
}

void IoInitializeIrp(IRP* irp, USHORT packetSize, CCHAR stackSize)
{
    irp->Size = packetSize;
    irp->StackCount = stackSize;
    // Starts one past the last location: with 3 locations CurrentLocation is 4 and the pointer is
    // Stack + 3, which must not be read. The first IofCallDriver steps down to location 3,
    // Stack[2].
    irp->CurrentLocation = static_cast<CCHAR>(stackSize + 1);
    irp->CurrentStackLocation = irp->Stack + stackSize;
    irp->PendingReturned = FALSE;
    irp->Cancel = FALSE;
    irp->IoStatus = IO_STATUS_BLOCK{};
    irp->AssociatedIrp.SystemBuffer = nullptr;
    irp->UserBuffer = nullptr;
    irp->UserIosb = nullptr;
    irp->UserEvent = nullptr;
    irp->CancelRoutine.store(nullptr);
    irp->ModelFlags = 0;
    irp->OutputLength = 0;
    std::memset(static_cast<void*>(irp->Stack), 0, sizeof(IO_STACK_LOCATION) * static_cast<size_t>(stackSize));
}

// Clears the locations, completion routines and model flags too, so the next location must be
// filled in again before the IRP is sent. Buffer pointers are forgotten, not freed.
void IoReuseIrp(IRP* irp, NTSTATUS status)
{
    IoInitializeIrp(irp, irp->Size, irp->StackCount);
    irp->IoStatus.Status = status;
}

void IoFreeIrp(IRP* irp)
{
    if (!irp)
        return;
    irp->~IRP();
    ExFreePool(irp);
}

IO_STACK_LOCATION* IoGetCurrentIrpStackLocation(IRP* irp)
{
    return irp->CurrentStackLocation;
}

// Locations are used from the end of the array downwards, so the one for the driver below has the
// lower index. The caller must have a location left.
IO_STACK_LOCATION* IoGetNextIrpStackLocation(IRP* irp)
{
    return irp->CurrentStackLocation - 1;
}

// Makes up in advance for the step down in IofCallDriver, so the lower driver gets this same
// location, with the completion routine that the driver above put in it.
void IoSkipCurrentIrpStackLocation(IRP* irp)
{
    irp->CurrentLocation++;
    irp->CurrentStackLocation++;
}

void IoCopyCurrentIrpStackLocationToNext(IRP* irp)
{
    IO_STACK_LOCATION* current = IoGetCurrentIrpStackLocation(irp);
    IO_STACK_LOCATION* next = IoGetNextIrpStackLocation(irp);
    // Stops before CompletionRoutine: the routine and context here belong to the driver above and
    // would run twice if they were passed down. Control 0 keeps a routine left over in the next
    // location from being invoked.
    std::memcpy(static_cast<void*>(next), current, offsetof(IO_STACK_LOCATION, CompletionRoutine));
    next->Control = 0;
}

void IoMarkIrpPending(IRP* irp)
{
    IoGetCurrentIrpStackLocation(irp)->Control |= SL_PENDING_RETURNED;
}

void IoSetCompletionRoutine(IRP* irp, PIO_COMPLETION_ROUTINE routine, PVOID context, BOOLEAN onSuccess,
                            BOOLEAN onError, BOOLEAN onCancel)
{
    // Kept in the next location, so it runs when the driver below completes. Call this after
    // IoCopyCurrentIrpStackLocationToNext, which would clear the invoke bits again.
    IO_STACK_LOCATION* next = IoGetNextIrpStackLocation(irp);
    next->CompletionRoutine = routine;
    next->Context = context;
    next->Control = 0;
    if (onSuccess)
        next->Control |= SL_INVOKE_ON_SUCCESS;
    if (onError)
        next->Control |= SL_INVOKE_ON_ERROR;
    if (onCancel)
        next->Control |= SL_INVOKE_ON_CANCEL;
}

IRP* IoBuildDeviceIoControlRequest(ULONG code, DEVICE_OBJECT* device, PVOID input, ULONG inputLength, PVOID output,
                                   ULONG outputLength, BOOLEAN internal, KEVENT* event, IO_STATUS_BLOCK* ioStatus)
{
    if (!device)
        return nullptr;
    IRP* irp = IoAllocateIrp(device->StackSize, FALSE);
    if (!irp)
        return nullptr;
    IO_STACK_LOCATION* next = IoGetNextIrpStackLocation(irp);
    next->MajorFunction = internal ? IRP_MJ_INTERNAL_DEVICE_CONTROL : IRP_MJ_DEVICE_CONTROL;
    next->Parameters.DeviceIoControl.IoControlCode = code;
    next->Parameters.DeviceIoControl.InputBufferLength = inputLength;
    next->Parameters.DeviceIoControl.OutputBufferLength = outputLength;
    irp->ModelFlags = IRP_BUILT;
    irp->UserIosb = ioStatus;
    irp->UserEvent = event;
    // The low two bits of the code are the transfer method. Buffered transfer shares one buffer
    // between both directions, sized for the larger: 8 bytes in and 32 out take 32, zeroed first
    // so that no old pool bytes reach the caller.
    if ((code & 3) == METHOD_BUFFERED && (inputLength || outputLength)) {
        ULONG size = inputLength > outputLength ? inputLength : outputLength;
        irp->AssociatedIrp.SystemBuffer = ExAllocatePoolWithTag(NonPagedPool, size, PoolTag("IoBf"));
        if (!irp->AssociatedIrp.SystemBuffer) {
            IoFreeIrp(irp);
            return nullptr;
        }
        std::memset(irp->AssociatedIrp.SystemBuffer, 0, size);
        if (input && inputLength)
            std::memcpy(irp->AssociatedIrp.SystemBuffer, input, inputLength);
        irp->UserBuffer = output;
        irp->OutputLength = output ? outputLength : 0;
        irp->ModelFlags |= IRP_BUFFERED;
    } else {
        // The driver gets the caller's own pointers; nothing is copied back or freed later. A
        // buffered request with both lengths 0 also comes here.
        next->Parameters.DeviceIoControl.Type3InputBuffer = input;
        irp->UserBuffer = output;
    }
    return irp;
}

NTSTATUS IofCallDriver(DEVICE_OBJECT* device, IRP* irp)
{
    if (!device || !irp)
        return STATUS_INVALID_PARAMETER;
    // Location 1 is the lowest; one more step would write in front of Stack.
    if (irp->CurrentLocation <= 1) {
        KmViolation("request sent without a stack location left");
        return STATUS_INVALID_PARAMETER;
    }
    irp->CurrentLocation--;
    irp->CurrentStackLocation--;
    IO_STACK_LOCATION* stack = irp->CurrentStackLocation;
    stack->DeviceObject = device;
    PDRIVER_DISPATCH dispatch = device->DriverObject ? device->DriverObject->MajorFunction[stack->MajorFunction]
                                                     : nullptr;
    // Completed here, so that the completion routines above still run and the sender gets its
    // status. The return value is a constant because the IRP may be freed by then.
    if (!dispatch) {
        irp->IoStatus.Status = STATUS_INVALID_DEVICE_REQUEST;
        irp->IoStatus.Information = 0;
        IofCompleteRequest(irp, IO_NO_INCREMENT);
        return STATUS_INVALID_DEVICE_REQUEST;
    }
    return dispatch(device, irp);
}

void IofCompleteRequest(IRP* irp, CCHAR)
{
    if (irp->CurrentLocation > irp->StackCount) {
        KmViolation("request completed twice");
        return;
    }
    // A driver has to take its routine back with IoSetCancelRoutine before it completes, or
    // IoCancelIrp could still call it for a finished request.
    if (irp->CancelRoutine.load())
        KmViolation("request completed with its cancel routine set");
    NTSTATUS status = irp->IoStatus.Status;
    // One round for each location on the way up: with StackCount 2 and a completion at location 1,
    // the rounds handle 1 and 2, and the loop ends at 3.
    while (irp->CurrentLocation <= irp->StackCount) {
        IO_STACK_LOCATION* stack = irp->CurrentStackLocation;
        irp->PendingReturned = (stack->Control & SL_PENDING_RETURNED) ? TRUE : FALSE;
        PIO_COMPLETION_ROUTINE routine = stack->CompletionRoutine;
        PVOID context = stack->Context;
        UCHAR control = stack->Control;
        irp->CurrentLocation++;
        irp->CurrentStackLocation++;
        // The routine was set by the level above, so it gets that level's device; null when the
        // sender set it, which has no location of its own.
        DEVICE_OBJECT* device = irp->CurrentLocation <= irp->StackCount ? irp->CurrentStackLocation->DeviceObject
                                                                        : nullptr;
        // Read anew each round: a completion routine may change the status, and that decides which
        // routines run further up.
        status = irp->IoStatus.Status;
        bool invoke = routine && ((NT_SUCCESS(status) && (control & SL_INVOKE_ON_SUCCESS)) ||
                                  (!NT_SUCCESS(status) && (control & SL_INVOKE_ON_ERROR)) ||
                                  (irp->Cancel && (control & SL_INVOKE_ON_CANCEL)));
        if (invoke) {
            // The routine has taken the IRP back and may have freed or resent it, so it must not
            // be touched after this.
            if (routine(device, irp, context) == STATUS_MORE_PROCESSING_REQUIRED)
                return;
        } else if (irp->PendingReturned && irp->CurrentLocation <= irp->StackCount) {
            // Without a routine the pending mark is carried up here; a routine that runs has to do
            // this itself when PendingReturned is set.
            IoMarkIrpPending(irp);
        }
    }
    // A driver that sends an IRP of its own must stop the climb with
    // STATUS_MORE_PROCESSING_REQUIRED in its completion routine and free the IRP itself.
    if (irp->ModelFlags & IRP_BUILT)
        FinishBuiltIrp(irp);
    else
        KmViolation("driver-allocated request completed past its last completion routine");
}

// The exchange settles who owns the request: a driver that takes its routine back and gets null
// knows that IoCancelIrp was first.
PDRIVER_CANCEL IoSetCancelRoutine(IRP* irp, PDRIVER_CANCEL routine)
{
    return irp->CancelRoutine.exchange(routine);
}

void IoAcquireCancelSpinLock(KIRQL* irql)
{
    *irql = KeAcquireSpinLockRaiseToDpc(&g_CancelLock);
}

void IoReleaseCancelSpinLock(KIRQL irql)
{
    KeReleaseSpinLock(&g_CancelLock, irql);
}

BOOLEAN IoCancelIrp(IRP* irp)
{
    KIRQL irql;
    IoAcquireCancelSpinLock(&irql);
    irp->Cancel = TRUE;
    PDRIVER_CANCEL routine = IoSetCancelRoutine(irp, nullptr);
    // The request is only marked; the driver that holds it has to look at Cancel. FALSE says
    // nothing about whether it has finished.
    if (!routine) {
        IoReleaseCancelSpinLock(irql);
        return FALSE;
    }
    // The cancel routine passes this to IoReleaseCancelSpinLock.
    irp->CancelIrql = irql;
    // The routine releases the cancel lock.
    routine(irp->CurrentLocation <= irp->StackCount ? irp->CurrentStackLocation->DeviceObject : nullptr, irp);
    return TRUE;
}

// Puts its own event and status block in place of those the IRP carries and marks it IRP_BUILT, so
// that completion frees even an IRP from plain IoAllocateIrp. The caller must not touch the IRP
// afterwards.
NTSTATUS KmSendAndWait(DEVICE_OBJECT* device, IRP* irp, IO_STATUS_BLOCK* status)
{
    KEVENT event;
    KeInitializeEvent(&event, NotificationEvent, FALSE);
    IO_STATUS_BLOCK local;
    irp->UserEvent = &event;
    irp->UserIosb = status ? status : &local;
    irp->ModelFlags |= IRP_BUILT;
    // Kept outside the IRP, which may be freed before IofCallDriver returns. The final status is
    // read from here, not from the dispatch routine's return value.
    IO_STATUS_BLOCK* out = irp->UserIosb;
    NTSTATUS result = IofCallDriver(device, irp);
    if (result == STATUS_PENDING) {
        if (KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, nullptr) == STATUS_TIMEOUT)
            return STATUS_TIMEOUT;
        result = out->Status;
    } else {
        // Completed at once: the I/O manager has set the status block and the event already.
        KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, nullptr);
        result = out->Status;
    }
    return result;
}

// Returns the device without a reference, unlike KmResolveLink.
DEVICE_OBJECT* KmFindDevice(std::u16string_view name)
{
    std::lock_guard<std::mutex> lock(g_NameLock);
    auto it = g_Devices.find(Lower(name));
    return it == g_Devices.end() ? nullptr : it->second;
}

DEVICE_OBJECT* KmResolveLink(std::u16string_view link)
{
    std::lock_guard<std::mutex> lock(g_NameLock);
    auto it = g_Links.find(Lower(link));
    if (it == g_Links.end())
        return nullptr;
    auto device = g_Devices.find(Lower(it->second));
    if (device == g_Devices.end())
        return nullptr;
    // IoDeleteDevice removes the name under this same lock before it drops its reference, so a
    // device found here is still alive.
    ObReferenceObject(device->second);
    return device->second;
}

bool KmLinkExists(std::u16string_view link)
{
    std::lock_guard<std::mutex> lock(g_NameLock);
    return g_Links.count(Lower(link)) != 0;
}

ULONG KmDeviceCount()
{
    std::lock_guard<std::mutex> lock(g_NameLock);
    return static_cast<ULONG>(g_Devices.size());
}

ULONG KmLinkCount()
{
    std::lock_guard<std::mutex> lock(g_NameLock);
    return static_cast<ULONG>(g_Links.size());
}

ULONG KmShutdownRegistrations()
{
    std::lock_guard<std::mutex> lock(g_NameLock);
    return static_cast<ULONG>(g_Shutdown.size());
}

namespace {

// Allocated on its own and kept until unload, because path points into the characters of
// registryPath and the driver was handed its address.
struct LoadedDriver {
    std::u16string registryPath;
    UNICODE_STRING path;
};
std::map<DRIVER_OBJECT*, LoadedDriver*> g_Loaded;

void DeleteDriverObject(KmObject* object)
{
    delete reinterpret_cast<DRIVER_OBJECT*>(object);
}

} // namespace

NTSTATUS KmLoadDriver(std::u16string_view name, PDRIVER_INITIALIZE entry, DRIVER_OBJECT** driver)
{
    if (!entry || !driver)
        return STATUS_INVALID_PARAMETER;
    auto* d = new DRIVER_OBJECT;
    d->Object.ObjectType = KmObject::Driver;
    d->Object.Delete = DeleteDriverObject;
    d->Name = u"\\Driver\\" + std::u16string(name);
    // DriverName points into Name, which must not change from here on.
    RtlInitUnicodeString(&d->DriverName, d->Name.c_str());
    d->Extension.DriverObject = d;
    d->DriverExtension = &d->Extension;
    auto* loaded = new LoadedDriver;
    loaded->registryPath = u"\\Registry\\Machine\\System\\CurrentControlSet\\Services\\" + std::u16string(name);
    RtlInitUnicodeString(&loaded->path, loaded->registryPath.c_str());
    KmRegistryEnsureKey(loaded->registryPath);
    NTSTATUS status = entry(d, &loaded->path);
    // DriverUnload is not called after a failed entry, so the entry routine must undo its own
    // work, devices included.
    if (!NT_SUCCESS(status)) {
        delete loaded;
        ObfDereferenceObject(d);
        return status;
    }
    {
        std::lock_guard<std::mutex> lock(g_NameLock);
        g_Loaded[d] = loaded;
    }
    *driver = d;
    return status;
}

NTSTATUS KmUnloadDriver(DRIVER_OBJECT* driver)
{
    if (!driver)
        return STATUS_INVALID_PARAMETER;
    {
        // Tested before DriverUnload runs, so the devices must be gone by then.
        std::lock_guard<std::mutex> lock(g_StackLock);
        if (driver->DeviceObject) {
            LogWrite(LogCategory::Driver, "Driver %s still has devices and is not unloaded",
                     WideToNarrow(driver->Name).c_str());
            return STATUS_UNSUCCESSFUL;
        }
    }
    if (driver->DriverUnload)
        driver->DriverUnload(driver);
    LoadedDriver* loaded = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_NameLock);
        auto it = g_Loaded.find(driver);
        if (it != g_Loaded.end()) {
            loaded = it->second;
            g_Loaded.erase(it);
        }
    }
    // Freed only after the unload routine, which may still read the registry path.
    delete loaded;
    ObfDereferenceObject(driver);
    return STATUS_SUCCESS;
}

void KmSystemShutdown()
{
    std::vector<DEVICE_OBJECT*> devices;
    {
        std::lock_guard<std::mutex> lock(g_NameLock);
        // Works on a referenced copy, because g_NameLock must be free while the drivers run: one
        // that unregisters or deletes its device during shutdown takes it again.
        devices = g_Shutdown;
        for (DEVICE_OBJECT* d : devices)
            ObReferenceObject(d);
    }
    // In order of registration, one at a time, and to the registered device itself, not the top of
    // its stack. A device for which no IRP can be allocated is passed over.
    for (DEVICE_OBJECT* device : devices) {
        IRP* irp = IoAllocateIrp(device->StackSize, FALSE);
        if (irp) {
            IoGetNextIrpStackLocation(irp)->MajorFunction = IRP_MJ_SHUTDOWN;
            KmSendAndWait(device, irp, nullptr);
        }
        ObfDereferenceObject(device);
    }
}
