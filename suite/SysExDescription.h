// The library's classification of SysEx messages for the exports: the message type code
// (SYSEX_REPLY_CODE), the description row with the message's name and column layout, part and
// parameter texts from the address, and the arranger's data dumps as table lines.
// Internal to MIRUVO. Messages are the bytes after F0 (index 0 is the first byte after F0) and
// their count.
#pragma once

#include <cstdio>

#include "platform/base/CString.h"
#include "suite/NamePacking.h"
#include "suite/SysExAddress.h"
#include "suite/SysExRows.h"

class CEventMIDI;

using SYSEX_DESCRIPTION_TYPE = MIDI_SYS_EX_TYPE;

// One kind of the arranger's data dumps.
struct SYSEX_DUMP_TYPE {
    int Code;
    char Name[68];
    int Length;
    unsigned char Bytes[9];  // F0 41 10 42 12 00 00 6E and the dump's type byte
    int Byte22;              // byte 22 of a message of 24 bytes or more after F0
};

// Classifies a message: its code and part (-1 each when nothing is found). Only the bytes the
// message has are read; one too short for what its header asks is not classified.
bool SysExClassify(const unsigned char* message, const short* count, int* code, int* part);
// The decoders of the GS part blocks and of the sound module's addresses, and the texts of a GS
// address: SysExDecodeGsPartAddress, SysExDecodeModuleAddress and SysExDescribeGsParameter
// (SysExAddress.h).

// Texts of a sound module address from its third byte on (third byte, fourth byte, data byte):
// 0 described, 1 not described, 3 part byte out of range.
int SysExDescribeModuleParameter(int code, const unsigned char* address, CString* partText, CString* parameterText);
// The description row of a code; null when there is none.
const SYSEX_DESCRIPTION_TYPE* SysExFindDescription(int code);

// The dump row that the event's SysEx matches: *code becomes its code (0x80000 to 0x80009);
// untouched when none matches.
void SysExFindDataDump(int* code, const CEventMIDI* event, int count);
// Writes the table line of a dump message. The running numbers count the style and drum-set
// lines of the stream.
void SysExWriteDataDump(int code, const CEventMIDI* event, FILE* stream, char separator, int* styleNumber,
                        int* drumNumber);
