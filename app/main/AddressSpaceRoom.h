// Whether the address space left holds a block of the given size now: one as large, taken and given
// back. System calls only, so that it can run before any library is initialised.
#pragma once

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>

inline bool AddressSpaceRoom(size_t bytes)
{
    const long room = syscall(SYS_mmap, nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == -1)
        return false;
    syscall(SYS_munmap, room, bytes);
    return true;
}
