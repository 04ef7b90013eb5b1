/*
 * Plays the calling program towards the device stacks: a path becomes a device, the device a
 * FILE_OBJECT behind a handle, and each create, control, cleanup or close travels as an IRP to the
 * top of the stack. The file object owns one reference to its device from open to deletion. Apart
 * from that, a per-thread chain of memory scopes decides which addresses KmProbeForRead accepts.
 */
#include "platform/kernel/Client.h"

#include <cstring>

#include "platform/kernel/Pool.h"

namespace {

// The innermost scope of this thread; the enclosing ones are reached through Outer().
thread_local KmUserMemoryScope* t_UserMemory = nullptr;

} // namespace

KmUserMemoryScope::KmUserMemoryScope(const void* base, SIZE_T length) : m_Base(base), m_Length(length), m_Outer(t_UserMemory)
{
    t_UserMemory = this;
}

KmUserMemoryScope::~KmUserMemoryScope()
{
    // Scopes must therefore end in reverse order of creation, on the thread that made them.
    t_UserMemory = m_Outer;
}

NTSTATUS KmProbeForRead(const void* address, SIZE_T length, ULONG alignment)
{
    // Comes before the alignment test, so an empty range passes with any address.
    if (length == 0)
        return STATUS_SUCCESS;
    auto start = reinterpret_cast<ULONG_PTR>(address);
    if (alignment > 1 && start % alignment != 0)
        return STATUS_INVALID_PARAMETER;
    if (start + length < start)
        return STATUS_ACCESS_VIOLATION;
    for (const KmUserMemoryScope* scope = t_UserMemory; scope; scope = scope->Outer()) {
        auto base = reinterpret_cast<ULONG_PTR>(scope->Base());
        // Subtracts instead of adding, so nothing overflows: in a scope of 100 bytes, a start 40
        // bytes in leaves room for 60. The range must fit into one scope; adjacent scopes are not
        // joined.
        if (start >= base && start - base <= scope->Length() && length <= scope->Length() - (start - base))
            return STATUS_SUCCESS;
    }
    return STATUS_ACCESS_VIOLATION;
}

namespace {

void DeleteFileObject(KmObject* object)
{
    auto* file = reinterpret_cast<FILE_OBJECT*>(object);
    ObfDereferenceObject(file->DeviceObject);
    delete file;
}

NTSTATUS SendFileRequest(FILE_OBJECT* file, UCHAR major)
{
    DEVICE_OBJECT* top = IoGetAttachedDeviceReference(file->DeviceObject);
    IRP* irp = IoAllocateIrp(top->StackSize, FALSE);
    if (!irp) {
        ObfDereferenceObject(top);
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    IO_STACK_LOCATION* next = IoGetNextIrpStackLocation(irp);
    next->MajorFunction = major;
    next->FileObject = file;
    NTSTATUS status = KmSendAndWait(top, irp, nullptr);
    ObfDereferenceObject(top);
    return status;
}

} // namespace

NTSTATUS KmOpenFile(std::u16string_view path, HANDLE* handle)
{
    if (!handle)
        return STATUS_INVALID_PARAMETER;
    *handle = nullptr;
    DEVICE_OBJECT* device = nullptr;
    // KmResolveLink returns a device already referenced, KmFindDevice does not, so only the last
    // form adds a reference.
    if (path.substr(0, 4) == u"\\\\.\\")
        device = KmResolveLink(u"\\DosDevices\\" + std::u16string(path.substr(4)));
    else if (path.substr(0, 12) == u"\\DosDevices\\")
        device = KmResolveLink(path);
    else if ((device = KmFindDevice(path)))
        ObReferenceObject(device);
    if (!device)
        return STATUS_OBJECT_NAME_NOT_FOUND;
    auto* file = new FILE_OBJECT;
    file->Object.ObjectType = KmObject::File;
    file->Object.Delete = DeleteFileObject;
    file->DeviceObject = device;
    NTSTATUS status = SendFileRequest(file, IRP_MJ_CREATE);
    // A failed create gets no cleanup or close request; DeleteFileObject gives the device back.
    if (!NT_SUCCESS(status)) {
        ObfDereferenceObject(file);
        return status;
    }
    *handle = KmInsertHandle(&file->Object);
    return status;
}

NTSTATUS KmDeviceIoControl(HANDLE handle, ULONG code, const void* input, ULONG inputLength, void* output,
                           ULONG outputLength, ULONG* returned)
{
    if (returned)
        *returned = 0;
    auto* file = reinterpret_cast<FILE_OBJECT*>(KmLookupHandle(handle, KmObject::File));
    if (!file)
        return STATUS_INVALID_HANDLE;
    ObReferenceObject(file);
    DEVICE_OBJECT* top = IoGetAttachedDeviceReference(file->DeviceObject);
    IO_STATUS_BLOCK status;
    KEVENT event;
    KeInitializeEvent(&event, NotificationEvent, FALSE);
    IRP* irp = IoBuildDeviceIoControlRequest(code, top, const_cast<void*>(input), inputLength, output, outputLength,
                                             FALSE, &event, &status);
    NTSTATUS result = STATUS_INSUFFICIENT_RESOURCES;
    if (irp) {
        IoGetNextIrpStackLocation(irp)->FileObject = file;
        result = KmSendAndWait(top, irp, &status);
        // Cut to the caller's buffer: a driver that reports 64 for an outputLength of 16 yields
        // 16.
        if (returned && NT_SUCCESS(result))
            *returned = static_cast<ULONG>(status.Information < outputLength ? status.Information : outputLength);
    }
    ObfDereferenceObject(top);
    ObfDereferenceObject(file);
    return result;
}

NTSTATUS KmCloseFile(HANDLE handle)
{
    auto* file = reinterpret_cast<FILE_OBJECT*>(KmLookupHandle(handle, KmObject::File));
    if (!file || !KmRemoveHandle(handle))
        return STATUS_INVALID_HANDLE;
    // The cleanup status is dropped; the caller gets that of the close, and the handle is gone
    // either way.
    SendFileRequest(file, IRP_MJ_CLEANUP);
    NTSTATUS status = SendFileRequest(file, IRP_MJ_CLOSE);
    ObfDereferenceObject(file);
    return status;
}
