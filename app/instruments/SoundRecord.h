// One sound of an instrument's sound list, its small operations, and the two tables its category
// and board bytes index: the sound categories and the sound module's banks.
#pragma once

#include <cstdint>

#include "platform/base/CString.h"
#include "platform/base/Types.h"
#include "suite/Patch.h"

class CBitmap;

constexpr int SOUND_NAME_SIZE = 32;  // name field, NUL included
constexpr int SOUND_KEY_TEXTS = 128;
constexpr int SOUND_RANK_STANDARD = 2;

struct SOUND_TYPE {
    char Name[SOUND_NAME_SIZE];
    std::int32_t Index;      // position in the instrument's sound list
    std::int32_t ListIndex;  // the sound's number in the instrument's own numbering; -1 none
    MIDI_PATCH_TYPE Patch;   // bank select MSB, LSB, program and the packed id
    CString* KeyTexts;       // owned table of 128 per-key texts, or none
    std::int32_t ReferenceProgram;  // program under which like sounds are compared; 255 none
    std::int32_t Type;              // tone type of the instrument's sound table
    BYTE Board;                     // bank or expansion board; 255 none
    BYTE Category;                  // row of SOUND_CATEGORY
    std::int32_t FavoriteRank;      // 1 (below standard) to 5 (excellent)
    std::int16_t Owner;             // user-defined instrument that filled the record; INSTRUMENT_NONE otherwise
    BYTE Shown;                     // 1 while the part's filters show the sound
};

// Every field to its initial value: name "Unknown", patch bytes 0xFF (id 0xFFFFFF), reference
// program 255, board 255, category 0, ranking 2, owner INSTRUMENT_NONE, no key texts. Shown is left alone.
// Key texts the record owned must be freed first (SoundFreeList).
void SoundInit(SOUND_TYPE* sound);
void SoundFreeList(SOUND_TYPE* sound);
void SoundSetPatch(SOUND_TYPE* sound, int program, int bankMSB, int bankLSB);
void SoundGetPatch(const SOUND_TYPE* sound, MIDI_PATCH_TYPE* patch);
// Cut to 31 characters.
void SoundSetName(SOUND_TYPE* sound, const char* name);
// "%s" of the record's first field, its name.
void RecordGetName(const SOUND_TYPE* sound, CString* name);
void SoundSetBoardIndex(SOUND_TYPE* sound, int board);
// The board byte when it is a row of SOUND_BANK (0 to 32), else 255.
int SoundGetBoardIndex(const SOUND_TYPE* sound);
void SoundSetCategory(SOUND_TYPE* sound, int category);
// Long and short name of the category row; "Unknown" outside the table.
void SoundFormatCategory(const SOUND_TYPE* sound, CString* text);
void SoundGetCategoryName(const SOUND_TYPE* sound, CString* text);
void SoundSetType(SOUND_TYPE* sound, int type);
// Clamped to 1 to 5; true when the stored value changed.
bool SoundSetFavoriteRank(SOUND_TYPE* sound, int rank);
int SoundGetFavoriteRank(const SOUND_TYPE* sound);
void SoundSetShown(SOUND_TYPE* sound, bool shown);
bool SoundIsShown(const SOUND_TYPE* sound);
// False for the sound module's user banks (boards 1, 3, 5, 7, 9).
bool SoundCheckKind(const SOUND_TYPE* sound);
int SoundGetListIndex(const SOUND_TYPE* sound);
void SoundSetListIndex(SOUND_TYPE* sound, int listIndex);

struct SOUND_CATEGORY_TYPE {
    std::uint32_t Code;  // equal to the row
    char ShortName[14];
    char LongName[34];
};

constexpr int SOUND_CATEGORY_COUNT = 38;
constexpr int SOUND_CATEGORY_UNKNOWN = 0;
constexpr int SOUND_CATEGORY_DRUM_SET = 34;

extern const SOUND_CATEGORY_TYPE SOUND_CATEGORY[SOUND_CATEGORY_COUNT];

// The sound module's banks, one row per bank (the board byte of its sounds): rows 0 to 5 the
// internal banks of the tone technology and rows 6 to 9 the internal sampled banks, preset and
// user alternating; 10 to 21 the sample-expansion boards, 22 to 27 the tone-expansion boards, 28 a
// further sampled expansion, 29 and 30 the General MIDI and GM2 sets, 31 and 32 the two
// technologies as a whole.
struct SOUND_BANK_TYPE {
    std::uint32_t Row;
    char ShortName[14];
    char LongName[40];
    BYTE Flags[4];         // Flags[3]: 1 a preset bank (shown in a new part's bank filter), 0 a user bank
    CBitmap* Bitmaps[3];   // the bank's pictures, set by the sound module's set-up; none before
};

constexpr int SOUND_BANK_COUNT = 33;
constexpr int SOUND_BANK_PRESET_FLAG = 3;

extern SOUND_BANK_TYPE SOUND_BANK[SOUND_BANK_COUNT];
