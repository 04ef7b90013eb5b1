/*
 * Supplies large memory blocks and an arena that cuts them into aligned pieces. Take moves m_At
 * towards m_End and chains a new region when the rest is too small; single pieces are not given
 * back. The holder count decides when the destructor frees all regions together.
 */
#include "platform/base/BlockMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kAlign = alignof(std::max_align_t);

constexpr size_t AlignUp(size_t bytes)
{
    return (bytes + kAlign - 1) / kAlign * kAlign;
}
}

void* BlockAllocate(size_t bytes, size_t* usable)
{
    if (bytes < kHugePage) {
        *usable = bytes;
        return std::malloc(bytes);
    }
    // aligned_alloc gets a multiple of the alignment: 3 MB becomes 4 MB.
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (!block)
        return nullptr;
    madvise(block, rounded, MADV_HUGEPAGE);  // a hint: without huge pages the block works as well
    *usable = rounded;
    return block;
}

void BlockFree(void* block)
{
    std::free(block);
}

void* BlockArena::Take(size_t bytes)
{
    // The upper limit keeps the additions below from wrapping around.
    if (!m_Open.load(std::memory_order_relaxed) || bytes > SIZE_MAX / 2)
        return nullptr;
    bytes = AlignUp(bytes);
    // Both pointers start null, so the first non-empty request gets here too. The old region's
    // unused rest is abandoned.
    if (static_cast<size_t>(m_End - m_At) < bytes) {
        constexpr size_t head = AlignUp(sizeof(Region));
        size_t usable = 0;
        auto* region = static_cast<Region*>(BlockAllocate(std::max({m_Expected, m_Total, head + bytes}), &usable));
        if (!region) {
            m_Open.store(false, std::memory_order_relaxed);  // the lists go on with blocks of their own
            return nullptr;
        }
        region->next = m_Regions;
        m_Regions = region;
        m_Total += usable;
        m_At = reinterpret_cast<char*>(region) + head;
        m_End = reinterpret_cast<char*>(region) + usable;
    }
    void* taken = m_At;
    m_At += bytes;
    return taken;
}

void BlockArena::Release()
{
    if (m_Holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

BlockArena::~BlockArena()
{
    while (m_Regions) {
        Region* next = m_Regions->next;
        BlockFree(m_Regions);
        m_Regions = next;
    }
}

BlockArenaHold::~BlockArenaHold()
{
    if (m_Arena) {
        // Closed before releasing, because lists may keep the arena alive longer.
        m_Arena->m_Open.store(false, std::memory_order_relaxed);
        m_Arena->Release();
    }
}
