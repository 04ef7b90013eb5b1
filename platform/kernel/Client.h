// The user-mode side of the kernel model: open a device by its link ("\\.\Name"), send device
// I/O controls with buffered transfer, close. For tests and for the host's socket.
#pragma once

#include <string_view>

#include "platform/kernel/Io.h"

// Opens "\\.\Name" (the link "\DosDevices\Name") or "\Device\Name"; the create request goes to the
// top of the device's stack. The status of the create, or STATUS_OBJECT_NAME_NOT_FOUND.
NTSTATUS KmOpenFile(std::u16string_view path, HANDLE* handle);
// One synchronous device I/O control; returned is what the request reported as transferred (and
// is the number of bytes copied back into output, at most outputLength).
NTSTATUS KmDeviceIoControl(HANDLE handle, ULONG code, const void* input, ULONG inputLength, void* output,
                           ULONG outputLength, ULONG* returned);
// Cleanup and close requests, then the handle is gone.
NTSTATUS KmCloseFile(HANDLE handle);

// Names memory of the calling program that requests sent from this thread may point at (the bytes
// of IOCTL_OUT_BYTES), for as long as the scope lives; scopes nest.
class KmUserMemoryScope {
public:
    KmUserMemoryScope(const void* base, SIZE_T length);
    ~KmUserMemoryScope();
    KmUserMemoryScope(const KmUserMemoryScope&) = delete;
    KmUserMemoryScope& operator=(const KmUserMemoryScope&) = delete;

    const void* Base() const { return m_Base; }
    SIZE_T Length() const { return m_Length; }
    const KmUserMemoryScope* Outer() const { return m_Outer; }

private:
    const void* m_Base;
    SIZE_T m_Length;
    KmUserMemoryScope* m_Outer;
};
