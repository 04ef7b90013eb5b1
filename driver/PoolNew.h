// C++ objects of the driver in pool memory.
#pragma once

#include <cstring>
#include <new>
#include <utility>

#include "platform/kernel/Pool.h"

namespace tqmx {

// Allocates and constructs a T; zeroFill clears the memory first (as for the port-class objects).
template <class T, class... Args>
T* PoolNew(POOL_TYPE pool, ULONG tag, bool zeroFill, Args&&... args)
{
    void* memory = tag == KM_UNTAGGED ? ExAllocatePool(pool, sizeof(T)) : ExAllocatePoolWithTag(pool, sizeof(T), tag);
    if (!memory)
        return nullptr;
    if (zeroFill)
        std::memset(memory, 0, sizeof(T));
    return new (memory) T(std::forward<Args>(args)...);
}

template <class T>
void PoolDelete(T* object)
{
    if (!object)
        return;
    object->~T();
    ExFreePool(object);
}

// PoolFree: frees and clears the pointer when it is set.
template <class T>
void PoolFree(T*& block)
{
    if (block) {
        ExFreePool(block);
        block = nullptr;
    }
}

// Non-paged, untagged, zero-filled; null on failure.
inline void* PoolAllocateZeroed(SIZE_T bytes)
{
    void* memory = ExAllocatePool(NonPagedPool, bytes);
    if (memory)
        std::memset(memory, 0, bytes);
    return memory;
}

constexpr ULONG TAG_CREATE = PoolTag("PcCr");
constexpr ULONG TAG_STREAM = PoolTag("PcNw");

} // namespace tqmx
