#include "platform/base/BlockMemory.h"

#include <sys/mman.h>

#include <cstdlib>

namespace {
constexpr size_t kHugePage = size_t{2} << 20;
}

void* BlockAllocate(size_t bytes, size_t* usable)
{
    if (bytes < kHugePage) {
        *usable = bytes;
        return std::malloc(bytes);
    }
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
