// Packing of 8-bit names into the 7-bit data bytes of SysEx messages, and back.
#pragma once

#include "platform/base/CString.h"
#include "suite/MiruvoApi.h"

// One known SysEx message: a row of the predefined-message tables and of the SysEx description
// tables. Only the code is needed by the name packing.
struct MIDI_SYS_EX_TYPE {
    int Code;                    // SYSEX_REPLY_CODE: group in the upper 16 bits, row in the lower 16
    int Length = 0;              // bytes of the message (or of the pattern compared), F0 included
    char Name[32] = {};
    int ChecksumOffset = -1;     // checksum start - 2 = index after F0 of the command byte; negative: none
    int AddressEnd = -1;         // index after F0 of the first byte behind the address; -1: none
    int ChecksumMark = -1;       // 0 or more: a checksum stands before the end byte
    int MatchByte = -1;          // -1, or the value that byte 21 of a longer message must hold
    unsigned char SystemFlag = 0;     // 1: exports write an empty line before the message
    unsigned char Bytes[35] = {};     // the message, F0 first, zeros behind a shorter one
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
