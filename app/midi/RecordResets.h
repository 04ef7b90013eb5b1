// Putting VEXA's MIDI records into a known state.
#pragma once

#include "app/midi/MidiPortTypes.h"

// Instrument id 0, no controller, the echo filters at their defaults (notes, program changes,
// control changes, pitch bend and SysEx on; pressures and requests off), no rings, no keys. The
// key operations are left as they are.
void MonitorStateInit(MONITOR_STATE_TYPE* state);
// The 128 key operations and the key count 0; returns 0.
int MonitorStateClear(MONITOR_STATE_TYPE* state);
// Releases (free) every non-null entry of an array of 128 pointers and sets it to null.
void FreePointerArray(void** array);
void ChannelBlockClear(CHANNEL_BLOCK_TYPE* block);
// True when at least one of the six bytes is 1.
bool ChannelBlockAnySet(const CHANNEL_BLOCK_TYPE* block);
