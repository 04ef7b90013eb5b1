/*
 * Hands out malloc memory as tagged pool blocks and keeps a record of each block until it is
 * freed. Allocation counts the call, asks the list of planned failures, then records the block;
 * freeing looks the block up and reports misuse through KmViolation. One lock guards the records,
 * counters and planned failures.
 */
#include "platform/kernel/Pool.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/kernel/Ke.h"

namespace {

struct Block {
    SIZE_T bytes;
    ULONG tag;
};

struct Failure {
    ULONG tag;
    ULONG countdown;
};

std::mutex g_PoolLock;
std::map<PVOID, Block>& Blocks()
{
    // Created on first use and not deleted, so the map is still there for frees made by static
    // destructors.
    static auto* blocks = new std::map<PVOID, Block>;
    return *blocks;
}
std::vector<Failure> g_Failures;
std::map<ULONG, ULONG> g_Allocations;
ULONG g_AllAllocations = 0;

// Needs g_PoolLock held. An entry with countdown 2 lets one matching allocation pass and fails the
// second. The search ends at the entry that fires, so later entries do not count that allocation.
bool ShouldFail(ULONG tag)
{
    for (size_t i = 0; i < g_Failures.size(); ++i) {
        Failure& f = g_Failures[i];
        if (f.tag != KM_ANY_TAG && f.tag != tag)
            continue;
        if (--f.countdown == 0) {
            g_Failures.erase(g_Failures.begin() + static_cast<long>(i));
            return true;
        }
    }
    return false;
}

std::string TagText(ULONG tag)
{
    if (tag == KM_UNTAGGED)
        return "(untagged)";
    std::string text;
    // Reverses PoolTag: the low byte is the first character.
    for (int i = 0; i < 4; ++i)
        text.push_back(static_cast<char>((tag >> (8 * i)) & 0xFF));
    return text;
}

} // namespace

PVOID ExAllocatePoolWithTag(POOL_TYPE type, SIZE_T bytes, ULONG tag)
{
    if (type == PagedPool && KeGetCurrentIrql() >= DISPATCH_LEVEL)
        KmViolation("paged pool allocated above passive level");
    std::lock_guard<std::mutex> lock(g_PoolLock);
    // Counted before a planned failure is looked up, so failed attempts are included.
    ++g_Allocations[tag];
    ++g_AllAllocations;
    if (ShouldFail(tag))
        return nullptr;
    // Not zero-filled, as in a real kernel: fill with a pattern so that reads of unset bytes show.
    PVOID block = std::malloc(bytes ? bytes : 1);
    if (!block)
        return nullptr;
    std::memset(block, 0xCD, bytes);
    Blocks()[block] = Block{bytes, tag};
    return block;
}

PVOID ExAllocatePool(POOL_TYPE type, SIZE_T bytes)
{
    return ExAllocatePoolWithTag(type, bytes, KM_UNTAGGED);
}

void ExFreePoolWithTag(PVOID block, ULONG tag)
{
    if (!block)
        return;
    {
        std::lock_guard<std::mutex> lock(g_PoolLock);
        auto it = Blocks().find(block);
        if (it == Blocks().end()) {
            KmViolation("free of a block that is not pool memory");
            return;
        }
        if (tag != KM_ANY_TAG && it->second.tag != tag)
            KmViolation("pool block freed with another tag");
        // A wrong tag is reported, yet the block is still freed. The record goes before the memory
        // does, or another thread could get the same address from malloc and lose its new record
        // here.
        Blocks().erase(it);
    }
    std::free(block);
}

void ExFreePool(PVOID block)
{
    ExFreePoolWithTag(block, KM_ANY_TAG);
}

ULONG KmPoolBlocks(ULONG tag)
{
    std::lock_guard<std::mutex> lock(g_PoolLock);
    ULONG n = 0;
    for (auto& [block, info] : Blocks())
        if (tag == KM_ANY_TAG || info.tag == tag)
            ++n;
    return n;
}

ULONG KmPoolAllocations(ULONG tag)
{
    std::lock_guard<std::mutex> lock(g_PoolLock);
    // Looking up an unseen tag adds a zero entry, so even this read needs the lock.
    return tag == KM_ANY_TAG ? g_AllAllocations : g_Allocations[tag];
}

std::string KmPoolReport()
{
    std::lock_guard<std::mutex> lock(g_PoolLock);
    std::string text;
    for (auto& [block, info] : Blocks())
        text += TagText(info.tag) + " " + std::to_string(info.bytes) + "\n";
    return text;
}

void KmPoolFailAllocation(ULONG tag, ULONG nth)
{
    std::lock_guard<std::mutex> lock(g_PoolLock);
    // Entries add up: two calls with nth 1 fail the next two matching allocations.
    g_Failures.push_back(Failure{tag, nth ? nth : 1});
}

void KmPoolClearFailures()
{
    std::lock_guard<std::mutex> lock(g_PoolLock);
    g_Failures.clear();
}
