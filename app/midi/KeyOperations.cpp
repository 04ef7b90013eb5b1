/*
 * Holds the fixed table of key operations and builds ready-to-send messages from it.
 * KeyOperationPatchKind tells the caller which arranger channel an operation needs, and
 * KeyOperationBuild then copies the entry's messages and adds that channel. The table is constant,
 * so patching is done only in the caller's buffer.
 */
#include "app/midi/KeyOperations.h"

#include <cstring>

namespace {

// Six control changes that mute (vv 00) or un-mute (vv 7F) one accompaniment track through NRPN
// 4F <track>: B0 63 4F, B0 62 <track>, B0 06 vv, B0 26 00, B0 63 7F, B0 62 7F.
#define KEY_MUTE(name, track, value)                                                                            \
    {name, 6, 3, {0xB0, 0x63, 0x4F, 0xB0, 0x62, track, 0xB0, 0x06, value, 0xB0, 0x26, 0x00, 0xB0, 0x63, 0x7F,      \
                  0xB0, 0x62, 0x7F},                                                                            \
     0, KEY_PATCH_PERFORMANCE}
// One Program Change; its channel goes into byte 0, the status byte.
#define KEY_PROGRAM(name, program) {name, 1, 2, {0xC0, program}, 0, KEY_PATCH_STYLE_CONTROL}

} // namespace

// The position in the table is the operation number, so inserting or moving a row changes what
// existing key assignments do.
const KEY_OPERATION_TYPE KeyOperationTable[KEY_OPERATION_COUNT] = {
    {"-- No assignment --", 0, 0, {}, 0, KEY_PATCH_NONE},
    KEY_PROGRAM("Variation 1", 0x00),
    KEY_PROGRAM("Variation 2", 0x01),
    KEY_PROGRAM("Variation 3", 0x08),
    KEY_PROGRAM("Variation 4", 0x09),
    KEY_PROGRAM("Fill Up 1", 0x60),
    KEY_PROGRAM("Fill Up 2", 0x62),
    KEY_PROGRAM("Fill Up 3", 0x61),
    KEY_PROGRAM("Fill Down 1", 0x58),
    KEY_PROGRAM("Fill Down 2", 0x63),
    KEY_PROGRAM("Fill Down 3", 0x59),
    KEY_PROGRAM("Intro 1", 0x42),
    KEY_PROGRAM("Intro 2", 0x43),
    KEY_PROGRAM("Intro 3", 0x40),
    KEY_PROGRAM("Intro 4", 0x41),
    KEY_PROGRAM("Ending 1", 0x4A),
    KEY_PROGRAM("Ending 2", 0x4B),
    KEY_PROGRAM("Ending 3", 0x48),
    KEY_PROGRAM("Ending 4", 0x49),
    KEY_PROGRAM("Break", 0x54),
    {"Start", 1, 1, {0xFA}, 0, KEY_PATCH_NONE},
    {"Stop", 1, 1, {0xFC}, 0, KEY_PATCH_NONE},
    KEY_MUTE("Drums Mute", 0x1A, 0x00),
    KEY_MUTE("Drums Un-Mute", 0x1A, 0x7F),
    KEY_MUTE("Bass Mute", 0x1B, 0x00),
    KEY_MUTE("Bass Un-Mute", 0x1B, 0x7F),
    KEY_MUTE("ACC 1 Mute", 0x1C, 0x00),
    KEY_MUTE("ACC 1 Un-Mute", 0x1C, 0x7F),
    KEY_MUTE("ACC 2 Mute", 0x1D, 0x00),
    KEY_MUTE("ACC 2 Un-Mute", 0x1D, 0x7F),
    KEY_MUTE("ACC 3 Mute", 0x1E, 0x00),
    KEY_MUTE("ACC 3 Un-Mute", 0x1E, 0x7F),
    KEY_MUTE("ACC 4 Mute", 0x1F, 0x00),
    KEY_MUTE("ACC 4 Un-Mute", 0x1F, 0x7F),
    KEY_MUTE("ACC 5 Mute", 0x18, 0x00),
    KEY_MUTE("ACC 5 Un-Mute", 0x18, 0x7F),
    KEY_MUTE("ACC 6 Mute", 0x19, 0x00),
    KEY_MUTE("ACC 6 Un-Mute", 0x19, 0x7F),
};

#undef KEY_MUTE
#undef KEY_PROGRAM

int KeyOperationPatchKind(int op)
{
    return op >= 1 && op < KEY_OPERATION_COUNT ? KeyOperationTable[op].PatchKind : KEY_PATCH_NONE;
}

int KeyOperationBuild(int op, int channel, BYTE (*messages)[KEY_OPERATION_MAX_LENGTH], int* length)
{
    // The caller's buffer needs a row for each message of the entry, up to
    // KEY_OPERATION_MAX_MESSAGES. On a return of 0 neither messages nor length is written.
    if (op < 1 || op >= KEY_OPERATION_COUNT || !messages)
        return 0;
    const KEY_OPERATION_TYPE& entry = KeyOperationTable[op];
    // Start and Stop have patch position 0 but no patch kind: the channel is ignored, and FA and
    // FC go out unchanged.
    bool patched = entry.PatchKind != KEY_PATCH_NONE;
    if (patched && (channel < 0 || channel > 15))
        return 0;
    for (int m = 0; m < entry.Count; ++m) {
        // Messages lie end to end in Bytes: for Drums Mute, message 1 starts at byte 3 and is B0
        // 62 1A.
        std::memcpy(messages[m], &entry.Bytes[m * entry.Length], static_cast<size_t>(entry.Length));
        // The status bytes patched have a low half of 0, so adding 0 to 15 cannot alter the
        // message type: "Fill Up 1" on channel 9 turns C0 60 into C9 60.
        if (patched && entry.PatchPosition >= 0 && entry.PatchPosition < entry.Length)
            messages[m][entry.PatchPosition] = static_cast<BYTE>(messages[m][entry.PatchPosition] + channel);
    }
    if (length)
        *length = entry.Length;
    return entry.Count;
}
