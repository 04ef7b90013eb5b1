// Packing of 8-bit names into the 7-bit data bytes of SysEx messages, and back.
#pragma once

#include "platform/base/CString.h"
#include "suite/MiruvoApi.h"

// A classified SysEx message. Only the type code is needed here; the program's classifier keeps
// further fields behind it.
struct MIDI_SYS_EX_TYPE {
    int Code;  // SYSEX_REPLY_CODE
};

constexpr int NAME_PACK_MAX_TEXT = 120;

// Packs leading zero characters, the text and a terminating zero as one stream of 8-bit
// characters (highest bit first) into 7-bit bytes; *count gets the number of bytes. The output
// must hold count + 1 bytes (at most 140). A text longer than 120 characters minus the leading
// positions, or a negative number of them, is not packed and nothing is touched. mode has no
// effect.
MIRUVO_API void EncryptName(CString* text, unsigned char* output, int* count, int leadingPositions, int mode);
// Unpacks count 7-bit bytes into characters of 7 bits. Characters whose first data bit lies in a
// byte below *skip are skipped. Mode 0 appends the non-zero characters, mode 1 every character
// as ";%02X"; mode 2 with more than 4 bytes gives " %d / %d " of the high nibbles of bytes 3
// and 4 (the second doubled).
MIRUVO_API void DecryptName(CString* text, unsigned char* packed, int count, int* skip, int mode);
// The name text of a received arranger reply by its type code; the length of the text.
MIRUVO_API int SysExDecryptString(MIDI_SYS_EX_TYPE* type, unsigned char* message, short* size, bool startsWithStatus,
                                  CString* text);
