/*
 * Puts caller-owned MIDI records back into a known state in place; a null pointer is accepted
 * everywhere and changes nothing.
 */
#include "app/midi/RecordResets.h"

#include <cstdlib>
#include <cstring>

// The ring pointers are overwritten, not freed. A record in uninitialised memory also needs
// MonitorStateClear, which zeroes keyOperation.
void MonitorStateInit(MONITOR_STATE_TYPE* state)
{
    if (!state)
        return;
    state->instrumentId = 0;
    state->controller = 0;
    state->echoNotes = 1;
    state->echoProgramChanges = 1;
    state->echoControlChanges = 1;
    state->echoPolyPressure = 0;
    state->echoChannelPressure = 0;
    state->echoPitchBend = 1;
    state->echoSysEx = 1;
    state->echoRequests = 0;
    state->inputRing = nullptr;
    state->outputRing = nullptr;
    state->thruRing = nullptr;
    state->keyCount = 0;
}

int MonitorStateClear(MONITOR_STATE_TYPE* state)
{
    if (!state)
        return 0;
    std::memset(state->keyOperation, 0, sizeof(state->keyOperation));
    state->keyCount = 0;
    return 0;
}

void FreePointerArray(void** array)
{
    if (!array)
        return;
    // The array must really have 128 slots, its entries allocated by malloc or its kin. Nulling
    // each slot makes a second call harmless.
    for (int i = 0; i < 128; ++i) {
        if (array[i]) {
            std::free(array[i]);
            array[i] = nullptr;
        }
    }
}

void ChannelBlockClear(CHANNEL_BLOCK_TYPE* block)
{
    if (block)
        std::memset(block->block, 0, sizeof(block->block));
}

bool ChannelBlockAnySet(const CHANNEL_BLOCK_TYPE* block)
{
    if (!block)
        return false;
    // Only the exact value 1 counts: a block holding just 0 and 2 gives false.
    for (BYTE b : block->block)
        if (b == 1)
            return true;
    return false;
}
