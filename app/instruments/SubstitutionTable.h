// The global sound substitution table: for a sound of one instrument (source instrument and patch)
// the sound of another instrument that replaces it (target instrument and the sound's position in
// its sound list). Entries keep the order in which they were stored; a look-up gives the earliest
// match; nothing is removed, and an entry whose source instrument is SUBSTITUTION_FREE is a free slot.
//
// SubTable.mvd, little-endian without padding: version (int32), count (int32), then count records:
// source instrument id, program, bank MSB, bank LSB (1 byte each), name length n (int32), n
// characters, category, board, target instrument id (1 byte each), target sound (int32), reserved
// and suggestion flag (1 byte each). Version 1 holds the ids in one byte (sign-extended when
// read); version 2, written when an id does not fit a byte, holds both ids as int16.
#pragma once

#include <cstdint>

#include "app/shared/InstrumentIds.h"
#include "platform/base/Types.h"
#include "suite/Patch.h"

constexpr int SUBSTITUTION_NAME_SIZE = 48;  // name field, NUL included
constexpr int SUBSTITUTION_FREE = INSTRUMENT_NONE;     // source instrument of a free slot

struct SOUND_SUBSTITUTION {
    std::int16_t SourceInstrument;    // SUBSTITUTION_FREE a free slot
    MIDI_PATCH_TYPE SourcePatch;
    BYTE Category;                    // stored, not interpreted
    BYTE Board;                       // stored, not interpreted
    char SourceName[SUBSTITUTION_NAME_SIZE];
    std::int16_t TargetInstrument;
    std::int32_t TargetSound;         // position in the target instrument's sound list
    BYTE Reserved;
    BYTE Suggestion;                  // 1 offered as a suggestion, 0 taken without asking
};

struct SUBSTITUTION_TABLE {
    std::int32_t Count;
    SOUND_SUBSTITUTION* Entries;  // C heap; none while the count is 0
    BYTE Modified;
};

// Results of SubstitutionTableRead.
constexpr int SUBSTITUTION_READ_OK = 0;
constexpr int SUBSTITUTION_READ_FAILED = 1;   // not opened, no memory, or damaged (entries read whole kept)
constexpr int SUBSTITUTION_READ_VERSION = 2;  // neither version 1 nor 2: nothing read
constexpr int SUBSTITUTION_FILE_VERSION = 1;
constexpr int SUBSTITUTION_FILE_VERSION_WIDE = 2;

void SubstitutionTableInit(SUBSTITUTION_TABLE* table);
// Ids INSTRUMENT_NONE, patch unset, category 0, board 255, empty name, target sound 0, suggestion 1.
void SoundSubstitutionInit(SOUND_SUBSTITUTION* entry);
void SoundSubstitutionCopy(SOUND_SUBSTITUTION* target, const SOUND_SUBSTITUTION* source);
// n initialised entries (none for n <= 0); 0, or 1 with an empty table when there is no memory.
int SubstitutionTableAllocate(SUBSTITUTION_TABLE* table, int n);
// Appends n initialised entries and sets modified; 0, or 1 (entries kept) when there is no memory.
int SubstitutionTableGrow(SUBSTITUTION_TABLE* table, int n);
// Stores a copy in the first free slot, else in a new one at the end; sets modified. 0, or 1 after
// "Memory Problems.\nData is lost." with the table as it was.
int SubstitutionTableSet(SUBSTITUTION_TABLE* table, const SOUND_SUBSTITUTION* entry);
// Stores the entry in place of the first one with the same source (instrument and patch) and the
// same target instrument, which a look-up for that target would return; else as
// SubstitutionTableSet. 0, or 1 after its message.
int SubstitutionTableStore(SUBSTITUTION_TABLE* table, const SOUND_SUBSTITUTION* entry);
// The first entry with this source instrument (as 16 bits) and the patch's program, MSB and LSB
// bytes (0xFF matches only 0xFF) and, when targetId is given, that target instrument; its index
// into *position. None (position -1) otherwise.
SOUND_SUBSTITUTION* SubstitutionTableFind(SUBSTITUTION_TABLE* table, int instrumentId, const MIDI_PATCH_TYPE* patch,
                                          const int* targetId = nullptr, int* position = nullptr);
// Releases the entries; count 0, modified cleared.
void SubstitutionTableFree(SUBSTITUTION_TABLE* table);
// Reads the file into the table (its entries replaced); the modified flag is left as it was.
// A name above 47 characters is cut and its further bytes skipped. A negative name length, a count
// beyond the file or a file ending inside a record gives 1 and a log line, with the entries read
// whole kept.
int SubstitutionTableRead(SUBSTITUTION_TABLE* table, const char* path);
// Writes the file (through a temporary file): version 1, or version 2 when an instrument id does
// not fit one byte. 0 written and modified cleared; 1 the file could not be written.
int SubstitutionTableWrite(SUBSTITUTION_TABLE* table, const char* path);
