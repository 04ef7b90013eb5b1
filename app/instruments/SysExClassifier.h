// VEXA's classifier of system-exclusive messages: the code (SYSEX_REPLY_CODE, group in the high
// half, row in the low half) and part of each SysEx the program sends or receives, the row that
// names it, and section and parameter texts from its address. The arranger's processing thread
// dispatches on the code; the monitor and the traffic logs name messages by it.
//
// A message is given as the bytes after F0 (m[0] is 0x41 for the maker's messages) and their
// count n. Only bytes the message holds are read; a message too short for what its header asks
// for is not classified. Pure functions over constant tables, safe on any thread.
#pragma once

#include "platform/base/CString.h"
#include "suite/NamePacking.h"
#include "suite/SysExRows.h"

class CEventMIDI;

using SYSEX_REPLY_CODE = int;
constexpr SYSEX_REPLY_CODE SYSEX_NOT_CLASSIFIED = -1;

// The code and part of a message. True when classified; some codes come with false (the
// arranger's chord and key-part changes, the connection request, unknown reply types, the
// universal and loop-probe heads without full). Without full, universal messages and the loop
// probe are not matched against their rows. code and part are -1 when nothing is found.
bool SysExIdentify(const unsigned char* m, int n, bool full, int* code, int* part);
// The same for a SysEx event, whose extended data hold the bytes after F0; n is bounded by them.
bool SysExIdentify(const CEventMIDI* event, int n, bool full, int* code, int* part);

// Classifies a message (with full) and describes it: the row of its code, or null. bytes start
// with F0 when startsWithF0 (length counts it); with mustClassify an unclassified message gives
// null even when it got a code. GS part-block messages get section and parameter texts from
// their address, the sound module's effect switches and performance parts from theirs; other
// rows leave both texts empty.
const MIDI_SYS_EX_TYPE* SysExDescribe(const unsigned char* bytes, int length, bool startsWithF0, bool mustClassify,
                                      int* code, int* part, CString* section, CString* parameter);

// The row of a code; null for -1 and for codes no table holds.
const MIDI_SYS_EX_TYPE* SysExGetRow(SYSEX_REPLY_CODE code);

// A GS part-block address a[0] block (0x40 song parts, 0x50 style and tone parts), a[1] part
// byte: the code of the block's row and the part (-1 for the common blocks). An unknown part byte
// in these blocks sets the code to -1; another block leaves it alone. Reads a[0] and a[1].
bool ClassifyPartAddress(const unsigned char* a, int* code, int* part);
// The sound module's address a1 to a4 in m[6] to m[9] of a message of model 00 00 54 (n bytes
// after F0): effect switches, performance common, the effect blocks and the performance parts.
bool ClassifyEffectAddress(const unsigned char* m, int n, int* code, int* part);

// Texts of a GS address a[0..2] with its first data byte a[3] (four bytes are read): 0, 1 for an
// address that is not described, 2 for a part byte that names no part. The section starts as
// "-----", the parameter as "----".
int DescribeSysExAddress(SYSEX_REPLY_CODE code, const unsigned char* a, CString* section, CString* parameter);
// Texts of the sound module's effect switch (code 0x100001) or performance part (0x10000A) from
// b[0] = a3, b[1] = a4, b[2] = the data byte (three bytes are read): 0, 1 for an unknown switch
// or code, 3 for a part byte outside 0x20 to 0x2F. Both texts start empty.
int DescribeSwitchAddress(SYSEX_REPLY_CODE code, const unsigned char* b, CString* section, CString* parameter);
