// Pool memory of the kernel model. Every block is recorded with its tag, so that a test can
// check what a driver still holds when it is unloaded, and make a chosen allocation fail.
#pragma once

#include <new>
#include <string>
#include <vector>

#include "platform/kernel/KernelTypes.h"

constexpr ULONG KM_UNTAGGED = 0;          // ExAllocatePool
constexpr ULONG KM_ANY_TAG = 0xFFFFFFFF;  // for KmPoolFailAllocation

PVOID ExAllocatePool(POOL_TYPE type, SIZE_T bytes);
PVOID ExAllocatePoolWithTag(POOL_TYPE type, SIZE_T bytes, ULONG tag);
void ExFreePool(PVOID block);
void ExFreePoolWithTag(PVOID block, ULONG tag);

// Blocks not freed yet: all of them, or those with one tag.
ULONG KmPoolBlocks(ULONG tag = KM_ANY_TAG);
// Allocations made so far with this tag (KM_ANY_TAG: all), freed or not.
ULONG KmPoolAllocations(ULONG tag = KM_ANY_TAG);
// "tag size" lines of the blocks not freed yet, for test failure messages.
std::string KmPoolReport();
// The nth allocation from now (1: the next) with this tag fails, once. KM_ANY_TAG counts all.
void KmPoolFailAllocation(ULONG tag, ULONG nth = 1);
void KmPoolClearFailures();
