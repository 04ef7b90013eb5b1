// The operations a controller key can perform on the arranger (Controller.mvd assigns one per key):
// 0 none, 1 to 37 the table below. Each sends its messages to the controller's THRU targets, with
// the arranger's channel of the entry's kind added to the byte at the patch position.
#pragma once

#include "platform/base/Types.h"

constexpr int KEY_OPERATION_COUNT = 38;  // 0 to 37
constexpr int KEY_OPERATION_MAX_MESSAGES = 6;
constexpr int KEY_OPERATION_MAX_LENGTH = 3;

// Patch kinds: the arranger channel added to the patched byte.
constexpr int KEY_PATCH_NONE = -1;
constexpr int KEY_PATCH_STYLE_CONTROL = 0;         // its first style-control channel
constexpr int KEY_PATCH_STYLE_CONTROL_2 = 1;       // its second style-control channel
constexpr int KEY_PATCH_PERFORMANCE = 2;           // its performance channel
constexpr int KEY_PATCH_PERFORMANCE_2 = 3;         // its second performance channel

struct KEY_OPERATION_TYPE {
    const char* Name;
    int Count;   // messages
    int Length;  // bytes of each message
    BYTE Bytes[KEY_OPERATION_MAX_MESSAGES * KEY_OPERATION_MAX_LENGTH];
    int PatchPosition;  // the byte of each message the channel is added to
    int PatchKind;      // KEY_PATCH_*
};

extern const KEY_OPERATION_TYPE KeyOperationTable[KEY_OPERATION_COUNT];

// The messages of operation op (1 to 37), patched for the channel, as a copy: the number of
// messages written to messages (each `*length` bytes). 0 for an operation outside 1 to 37, and for
// one that needs a channel when channel is outside 0 to 15 (off). The table itself never changes.
int KeyOperationBuild(int op, int channel, BYTE (*messages)[KEY_OPERATION_MAX_LENGTH], int* length);
// The patch kind of operation op; KEY_PATCH_NONE outside 1 to 37.
int KeyOperationPatchKind(int op);
