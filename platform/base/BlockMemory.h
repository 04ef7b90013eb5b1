// Memory for the node blocks of the containers. A block of 2 MB or more is aligned to 2 MB, and the
// system is asked to back it with huge pages where it gives them, so that filling it takes a page
// fault per 2 MB instead of one per 4 KB.
#pragma once

#include <cstddef>
#include <new>

// A block of at least bytes bytes (more when rounded up to whole huge pages: *usable tells how
// many); null when there is no memory. Freed with BlockFree.
void* BlockAllocate(size_t bytes, size_t* usable);
void BlockFree(void* block);

// An allocator of BlockAllocate's memory for a standard container of a large buffer.
template <class T>
struct BlockAllocator {
    using value_type = T;
    BlockAllocator() = default;
    template <class U>
    BlockAllocator(const BlockAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t n)
    {
        size_t usable = 0;
        void* block = n <= static_cast<size_t>(-1) / sizeof(T) ? BlockAllocate(n * sizeof(T), &usable) : nullptr;
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) noexcept { BlockFree(block); }
    template <class U>
    bool operator==(const BlockAllocator<U>&) const noexcept
    {
        return true;
    }
};
