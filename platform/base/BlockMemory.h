// Memory for the node blocks of the containers. A block of 2 MB or more is aligned to 2 MB, and the
// system is asked to back it with huge pages where it gives them, so that filling it takes a page
// fault per 2 MB instead of one per 4 KB.
#pragma once

#include <atomic>
#include <cstddef>
#include <new>

// A block of at least bytes bytes (more when rounded up to whole huge pages: *usable tells how
// many); null when there is no memory. Freed with BlockFree.
void* BlockAllocate(size_t bytes, size_t* usable);
void BlockFree(void* block);

// Memory that the lists filled by one reader share: each list takes its nodes from it a few at a
// time as it needs them, so that the lists fill the same pages one after the other instead of each
// rounding its own blocks up to whole huge pages. It is a region of BlockAllocate's memory of the
// size its creator expects, then regions as large as all before them; what is not taken is not
// touched. It gives memory while its creator holds it (BlockArenaHold) and is freed when the
// creator and every list that took memory from it have let go of it.
class BlockArena {
public:
    BlockArena(const BlockArena&) = delete;
    BlockArena& operator=(const BlockArena&) = delete;

    // bytes aligned for any type; null once the creator let go, or when there is no memory. While
    // the creator holds the arena, only its thread takes from it.
    void* Take(size_t bytes);
    void Retain() { m_Holders.fetch_add(1, std::memory_order_relaxed); }
    void Release();

private:
    friend class BlockArenaHold;
    explicit BlockArena(size_t expected) : m_Expected(expected) {}
    ~BlockArena();

    struct Region {
        Region* next;
    };
    std::atomic<int> m_Holders{1};
    std::atomic<bool> m_Open{true};
    size_t m_Expected;
    size_t m_Total = 0;  // bytes of the regions
    Region* m_Regions = nullptr;
    char* m_At = nullptr;  // the rest of the newest region
    char* m_End = nullptr;
};

// The creator's hold on a new arena of expected bytes (none when even that fails: Get is null).
class BlockArenaHold {
public:
    explicit BlockArenaHold(size_t expected) : m_Arena(new (std::nothrow) BlockArena(expected)) {}
    ~BlockArenaHold();
    BlockArenaHold(const BlockArenaHold&) = delete;
    BlockArenaHold& operator=(const BlockArenaHold&) = delete;
    BlockArena* Get() const { return m_Arena; }

private:
    BlockArena* m_Arena;
};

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
