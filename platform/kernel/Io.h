// Drivers, device objects, names and symbolic links, requests (IRPs) with their stack locations,
// completion routines and cancel, and the driver loader of the kernel model.
#pragma once

#include <string>

#include "platform/kernel/Ke.h"

constexpr UCHAR IRP_MJ_CREATE = 0x00;
constexpr UCHAR IRP_MJ_CLOSE = 0x02;
constexpr UCHAR IRP_MJ_READ = 0x03;
constexpr UCHAR IRP_MJ_WRITE = 0x04;
constexpr UCHAR IRP_MJ_DEVICE_CONTROL = 0x0E;
constexpr UCHAR IRP_MJ_INTERNAL_DEVICE_CONTROL = 0x0F;
constexpr UCHAR IRP_MJ_SHUTDOWN = 0x10;
constexpr UCHAR IRP_MJ_CLEANUP = 0x12;
constexpr UCHAR IRP_MJ_POWER = 0x16;
constexpr UCHAR IRP_MJ_SYSTEM_CONTROL = 0x17;
constexpr UCHAR IRP_MJ_PNP = 0x1B;
constexpr UCHAR IRP_MJ_MAXIMUM_FUNCTION = 0x1B;

constexpr UCHAR IRP_MN_START_DEVICE = 0x00;
constexpr UCHAR IRP_MN_QUERY_REMOVE_DEVICE = 0x01;
constexpr UCHAR IRP_MN_REMOVE_DEVICE = 0x02;
constexpr UCHAR IRP_MN_STOP_DEVICE = 0x04;
constexpr UCHAR IRP_MN_QUERY_INTERFACE = 0x08;
constexpr UCHAR IRP_MN_QUERY_CAPABILITIES = 0x09;
constexpr UCHAR IRP_MN_SURPRISE_REMOVAL = 0x17;

constexpr UCHAR IRP_MN_SET_POWER = 0x02;
constexpr UCHAR IRP_MN_QUERY_POWER = 0x03;

constexpr ULONG FILE_DEVICE_UNKNOWN = 0x22;
constexpr ULONG FILE_DEVICE_BUS_EXTENDER = 0x2A;
constexpr ULONG FILE_DEVICE_KS = 0x2F;

constexpr ULONG METHOD_BUFFERED = 0;
constexpr ULONG METHOD_IN_DIRECT = 1;
constexpr ULONG METHOD_OUT_DIRECT = 2;
constexpr ULONG METHOD_NEITHER = 3;
constexpr ULONG FILE_ANY_ACCESS = 0;
constexpr ULONG CTL_CODE(ULONG deviceType, ULONG function, ULONG method, ULONG access)
{
    return (deviceType << 16) | (access << 14) | (function << 2) | method;
}

constexpr ULONG DO_BUFFERED_IO = 0x00000004;
constexpr ULONG DO_EXCLUSIVE = 0x00000008;
constexpr ULONG DO_DIRECT_IO = 0x00000010;
constexpr ULONG DO_DEVICE_INITIALIZING = 0x00000080;
constexpr ULONG DO_POWER_PAGABLE = 0x00002000;

constexpr UCHAR SL_PENDING_RETURNED = 0x01;
constexpr UCHAR SL_INVOKE_ON_CANCEL = 0x20;
constexpr UCHAR SL_INVOKE_ON_SUCCESS = 0x40;
constexpr UCHAR SL_INVOKE_ON_ERROR = 0x80;

constexpr CCHAR IO_NO_INCREMENT = 0;

// Power.
enum SYSTEM_POWER_STATE {
    PowerSystemUnspecified = 0, PowerSystemWorking = 1, PowerSystemSleeping1 = 2, PowerSystemSleeping2 = 3,
    PowerSystemSleeping3 = 4, PowerSystemHibernate = 5, PowerSystemShutdown = 6
};
enum DEVICE_POWER_STATE {
    PowerDeviceUnspecified = 0, PowerDeviceD0 = 1, PowerDeviceD1 = 2, PowerDeviceD2 = 3, PowerDeviceD3 = 4
};
enum POWER_STATE_TYPE { SystemPowerState = 0, DevicePowerState = 1 };
union POWER_STATE {
    SYSTEM_POWER_STATE SystemState;
    DEVICE_POWER_STATE DeviceState;
};

struct DEVICE_CAPABILITIES {
    USHORT Size;
    USHORT Version;
    ULONG DeviceD1 : 1;
    ULONG DeviceD2 : 1;
    ULONG LockSupported : 1;
    ULONG EjectSupported : 1;
    ULONG Removable : 1;
    ULONG DockDevice : 1;
    ULONG UniqueID : 1;
    ULONG SilentInstall : 1;
    ULONG RawDeviceOK : 1;
    ULONG SurpriseRemovalOK : 1;
    ULONG Reserved : 22;
    ULONG Address;
    ULONG UINumber;
};

// The common head of an interface that a bus hands out with IRP_MN_QUERY_INTERFACE.
using PINTERFACE_REFERENCE = void (*)(PVOID context);
struct INTERFACE {
    USHORT Size;
    USHORT Version;
    PVOID Context;
    PINTERFACE_REFERENCE InterfaceReference;
    PINTERFACE_REFERENCE InterfaceDereference;
};

struct DRIVER_OBJECT;
struct DEVICE_OBJECT;
struct IRP;
struct FILE_OBJECT;

using PDRIVER_DISPATCH = NTSTATUS (*)(DEVICE_OBJECT* device, IRP* irp);
using PDRIVER_UNLOAD = void (*)(DRIVER_OBJECT* driver);
using PDRIVER_ADD_DEVICE = NTSTATUS (*)(DRIVER_OBJECT* driver, DEVICE_OBJECT* physicalDevice);
using PDRIVER_INITIALIZE = NTSTATUS (*)(DRIVER_OBJECT* driver, UNICODE_STRING* registryPath);
using PIO_COMPLETION_ROUTINE = NTSTATUS (*)(DEVICE_OBJECT* device, IRP* irp, PVOID context);
using PDRIVER_CANCEL = void (*)(DEVICE_OBJECT* device, IRP* irp);

struct DRIVER_EXTENSION {
    DRIVER_OBJECT* DriverObject = nullptr;
    PDRIVER_ADD_DEVICE AddDevice = nullptr;
};

struct DRIVER_OBJECT {
    KmObject Object;
    DEVICE_OBJECT* DeviceObject = nullptr;  // the devices this driver created
    DRIVER_EXTENSION* DriverExtension = nullptr;
    UNICODE_STRING DriverName;
    PDRIVER_UNLOAD DriverUnload = nullptr;
    PDRIVER_DISPATCH MajorFunction[IRP_MJ_MAXIMUM_FUNCTION + 1] = {};
    // The model's own: the port-class library keeps its per-driver data here.
    PVOID ClassData = nullptr;
    DRIVER_EXTENSION Extension;
    std::u16string Name;
};

struct DEVICE_OBJECT {
    KmObject Object;
    DRIVER_OBJECT* DriverObject = nullptr;
    DEVICE_OBJECT* NextDevice = nullptr;
    DEVICE_OBJECT* AttachedDevice = nullptr;  // the device above this one in its stack
    ULONG Flags = 0;
    ULONG Characteristics = 0;
    DEVICE_TYPE DeviceType = 0;
    CCHAR StackSize = 1;
    PVOID DeviceExtension = nullptr;
    // The model's own.
    DEVICE_OBJECT* LowerDevice = nullptr;  // the device this one is attached to
    std::u16string Name;
    std::u16string DriverKey;  // a physical device's driver key in the registry (the bus names it)
    bool Deleted = false;
    bool ShutdownRegistered = false;
};

struct FILE_OBJECT {
    KmObject Object;
    DEVICE_OBJECT* DeviceObject = nullptr;
    PVOID FsContext = nullptr;
    PVOID FsContext2 = nullptr;
    UNICODE_STRING FileName;
};

struct IO_STATUS_BLOCK {
    NTSTATUS Status = 0;
    ULONG_PTR Information = 0;
};

struct IO_STACK_LOCATION {
    UCHAR MajorFunction;
    UCHAR MinorFunction;
    UCHAR Flags;
    UCHAR Control;
    union {
        // Pointer-aligned, so that Others.Argument1 and 2 leave the control code (Argument3) alone.
        struct {
            alignas(PVOID) ULONG OutputBufferLength;
            alignas(PVOID) ULONG InputBufferLength;
            alignas(PVOID) ULONG IoControlCode;
            PVOID Type3InputBuffer;
        } DeviceIoControl;
        struct {
            PVOID Argument1;
            PVOID Argument2;
            PVOID Argument3;
            PVOID Argument4;
        } Others;
        struct {
            ULONG SystemContext;
            POWER_STATE_TYPE Type;
            POWER_STATE State;
            ULONG ShutdownType;
        } Power;
        struct {
            const GUID* InterfaceType;
            USHORT Size;
            USHORT Version;
            INTERFACE* Interface;
            PVOID InterfaceSpecificData;
        } QueryInterface;
        struct {
            DEVICE_CAPABILITIES* Capabilities;
        } DeviceCapabilities;
        struct {
            PVOID AllocatedResources;
            PVOID AllocatedResourcesTranslated;
        } StartDevice;
    } Parameters;
    DEVICE_OBJECT* DeviceObject;
    FILE_OBJECT* FileObject;
    PIO_COMPLETION_ROUTINE CompletionRoutine;
    PVOID Context;
};

struct IRP {
    USHORT Size = 0;
    CCHAR StackCount = 0;
    CCHAR CurrentLocation = 0;
    BOOLEAN PendingReturned = FALSE;
    BOOLEAN Cancel = FALSE;
    KIRQL CancelIrql = 0;
    IO_STATUS_BLOCK IoStatus;
    union {
        PVOID SystemBuffer;
    } AssociatedIrp = {nullptr};
    PVOID UserBuffer = nullptr;
    IO_STATUS_BLOCK* UserIosb = nullptr;
    KEVENT* UserEvent = nullptr;
    std::atomic<PDRIVER_CANCEL> CancelRoutine{nullptr};
    IO_STACK_LOCATION* CurrentStackLocation = nullptr;
    // The model's own: a request built by IoBuildDeviceIoControlRequest or by the client side is
    // finished by the I/O manager after its last completion routine.
    ULONG ModelFlags = 0;
    ULONG OutputLength = 0;
    IO_STACK_LOCATION Stack[1];  // StackCount locations; the IRP is allocated with room for them
};

constexpr USHORT IoSizeOfIrp(CCHAR stackSize)
{
    return static_cast<USHORT>(sizeof(IRP) + (stackSize > 1 ? stackSize - 1 : 0) * sizeof(IO_STACK_LOCATION));
}

// Devices.
NTSTATUS IoCreateDevice(DRIVER_OBJECT* driver, ULONG extensionSize, UNICODE_STRING* name, DEVICE_TYPE type,
                        ULONG characteristics, BOOLEAN exclusive, DEVICE_OBJECT** device);
void IoDeleteDevice(DEVICE_OBJECT* device);
NTSTATUS IoCreateUnprotectedSymbolicLink(UNICODE_STRING* linkName, UNICODE_STRING* deviceName);
NTSTATUS IoCreateSymbolicLink(UNICODE_STRING* linkName, UNICODE_STRING* deviceName);
NTSTATUS IoDeleteSymbolicLink(UNICODE_STRING* linkName);
NTSTATUS IoRegisterShutdownNotification(DEVICE_OBJECT* device);
void IoUnregisterShutdownNotification(DEVICE_OBJECT* device);
DEVICE_OBJECT* IoAttachDeviceToDeviceStack(DEVICE_OBJECT* source, DEVICE_OBJECT* target);
void IoDetachDevice(DEVICE_OBJECT* target);
// The top device of the stack, referenced.
DEVICE_OBJECT* IoGetAttachedDeviceReference(DEVICE_OBJECT* device);

// Requests.
IRP* IoAllocateIrp(CCHAR stackSize, BOOLEAN chargeQuota);
void IoInitializeIrp(IRP* irp, USHORT packetSize, CCHAR stackSize);
void IoReuseIrp(IRP* irp, NTSTATUS status);
void IoFreeIrp(IRP* irp);
IRP* IoBuildDeviceIoControlRequest(ULONG code, DEVICE_OBJECT* device, PVOID input, ULONG inputLength, PVOID output,
                                   ULONG outputLength, BOOLEAN internal, KEVENT* event, IO_STATUS_BLOCK* ioStatus);
NTSTATUS IofCallDriver(DEVICE_OBJECT* device, IRP* irp);
inline NTSTATUS IoCallDriver(DEVICE_OBJECT* device, IRP* irp) { return IofCallDriver(device, irp); }
void IofCompleteRequest(IRP* irp, CCHAR priorityBoost);
inline void IoCompleteRequest(IRP* irp, CCHAR priorityBoost) { IofCompleteRequest(irp, priorityBoost); }
BOOLEAN IoCancelIrp(IRP* irp);
PDRIVER_CANCEL IoSetCancelRoutine(IRP* irp, PDRIVER_CANCEL routine);
void IoAcquireCancelSpinLock(KIRQL* irql);
void IoReleaseCancelSpinLock(KIRQL irql);

IO_STACK_LOCATION* IoGetCurrentIrpStackLocation(IRP* irp);
IO_STACK_LOCATION* IoGetNextIrpStackLocation(IRP* irp);
void IoSkipCurrentIrpStackLocation(IRP* irp);
void IoCopyCurrentIrpStackLocationToNext(IRP* irp);
void IoMarkIrpPending(IRP* irp);
void IoSetCompletionRoutine(IRP* irp, PIO_COMPLETION_ROUTINE routine, PVOID context, BOOLEAN onSuccess,
                            BOOLEAN onError, BOOLEAN onCancel);

// Whether [address, address + length) lies within the memory of the caller of the request being
// handled on this thread (what the user-mode side named with KmUserMemoryScope, Client.h) and is
// aligned: STATUS_SUCCESS, else STATUS_ACCESS_VIOLATION (alignment: STATUS_INVALID_PARAMETER).
// A length of 0 is always fine. A driver tests this before it reads bytes that a record points at.
NTSTATUS KmProbeForRead(const void* address, SIZE_T length, ULONG alignment);

// Sends a request to a device and waits for it (passive level); for the model's own senders.
NTSTATUS KmSendAndWait(DEVICE_OBJECT* device, IRP* irp, IO_STATUS_BLOCK* status);

// Object names: "\Device\X" devices and "\DosDevices\X" links.
DEVICE_OBJECT* KmFindDevice(std::u16string_view name);
// The device a link names, referenced; null when there is no such link or device.
DEVICE_OBJECT* KmResolveLink(std::u16string_view link);
bool KmLinkExists(std::u16string_view link);
ULONG KmDeviceCount();
ULONG KmLinkCount();
ULONG KmShutdownRegistrations();

// The loader. The service key "\Registry\Machine\System\CurrentControlSet\Services\<name>" is
// made when missing and handed to the entry point as the registry path.
NTSTATUS KmLoadDriver(std::u16string_view name, PDRIVER_INITIALIZE entry, DRIVER_OBJECT** driver);
// Calls the unload routine and frees the driver object; refused (STATUS_UNSUCCESSFUL) while the
// driver still has devices.
NTSTATUS KmUnloadDriver(DRIVER_OBJECT* driver);
// Sends IRP_MJ_SHUTDOWN to every device registered for it.
void KmSystemShutdown();
