// What the units of the style library share and do not export: the layout of the style file, the
// constant tables, the make-up record routines, the bar-state computation and builder, and the
// keyword reader.
#pragma once

#include <cstdio>

#include "stylelib/CStyleZorvan.h"

class CTrackMIDI;
class CStyleFile;

// Layout of a section (offsets from its first byte).
constexpr int STYLE_ADDRESS_TABLE = 58;
constexpr int STYLE_LENGTH_TABLE = 1594;
constexpr int STYLE_SIZE_TABLE = 2362;
constexpr int STYLE_PATTERNS = 3130;
constexpr int STYLE_FILE_INDEXES = 16;   // division indexes of a section's tables
constexpr int STYLE_DIVISION_SLOTS = 18; // division slots of both sections
constexpr int STYLE_NO_DIVISION = -99;
constexpr int STYLE_BLOCK_BYTES = 6;
constexpr int STYLE_BAR_COUNTERS = 128;  // block counters per bar of a pattern
constexpr int STYLE_BAR_STATE_MAX = 1023;
constexpr int STYLE_STATE_SLOTS = 12;
constexpr int STYLE_RESOLUTION = 120;
constexpr int STYLE_MAX_EXPONENT = 6;    // time signature denominators up to 64

// Progress: 0 to 431 reading, 432 to 863 writing.
constexpr int STYLE_PROGRESS_STEPS = 864;
constexpr int STYLE_PROGRESS_WRITE = 432;

struct DIVISION_ORDER_TYPE {
    int slot;
    char name[32];
    int kind;
    int variation;
};

struct CHORD_NAME_TYPE {
    int id;
    char name[16];
};

// Track name of each style part in the grid's songs ("Bass " keeps its blank).
extern const char PART_LABEL_STYLE[STYLE_PARTS][16];
extern const DIVISION_ORDER_TYPE DIVISION_ORDER_STYLE[STYLE_DIVISION_SLOTS];
extern const CHORD_NAME_TYPE CHORD_NAME_STYLE[STYLE_CHORD_TYPES];
// Instrument parts 0-16 in the dumps; style part p is entry 8 + p.
extern const char TRACK_NAME_STYLE[17][8];
extern const char EQ_PARAMETER_NAME[MAKEUP_EQ_BYTES][9];
// File tag of each bar-state slot; 0 for the slots without one (0, 1, 10, 11).
extern const unsigned char STATE_TAG_STYLE[STYLE_STATE_SLOTS];

// Equalizer block in record order, as a new record has it: 0, 1, 15, 5, 15, 0, 2, 15.
extern const unsigned char MAKEUP_EQ_DEFAULT[MAKEUP_EQ_BYTES];

// The bar-state slot of a tag, -1 for a tag outside the table.
int StyleStateSlotOfTag(int tag);
// Division slot (0-17) of a table index 0-15 of section 0 or 1; STYLE_NO_DIVISION otherwise.
int StyleDivisionSlot(int index, int section);
// Bar-state slot of an event (statuses with channel nibble 0): 0 bank MSB, 1 bank LSB, 2 pitch
// wheel, 3 patch, 4 modulation, 5 expression, 6 pan, 7 reverb, 8 chorus; -1 for any other.
int StyleMakeUpSlot(unsigned char status, unsigned char data1);

// Make-up records. Grows the part's tone array to tones and its kit array to kits records (a
// count not above the present one leaves that array); both 0 release the part's records. 1 after
// a failed allocation (the part's records are then released), else 0.
int MakeUpTonesAllocate(MAKEUP_PART_TYPE* part, int tones, int kits);
// n above the count grows the kit's key records; below only lowers the count; 0 releases them and
// clears keyBytes and the key entries. 1 after a failed allocation (count 0), else 0.
int MakeUpKeysAllocate(MAKEUP_KIT_TYPE* kit, int n);
void MakeUpPartRelease(MAKEUP_PART_TYPE* part);
// Patch bytes from the tone block (bytes 9-11) or the kit block (bytes 10-12, MSB 0 becomes 120).
void MakeUpTonePatch(MAKEUP_TONE_TYPE* tone);
void MakeUpKitPatch(MAKEUP_KIT_TYPE* kit);
// The file stores the on/off byte last; the record keeps it first.
void MakeUpEqualizerFromFile(unsigned char* record, const unsigned char* file);

// Bar-state values: the 24-bit parameter value with flag bits above it.
constexpr int BAR_STATE_NONE = 255;
constexpr int BAR_STATE_VALUE = 0xFFFFFF;
constexpr int BAR_STATE_NO_NOTE = 1 << 24;      // set while no note sounds
constexpr int BAR_STATE_NOTE = 1 << 25;         // set while a note sounds
constexpr int BAR_STATE_UNDECIDED = 1 << 26;    // a note sounds and an earlier bar is undecided
constexpr int BAR_STATE_CROSSING = 1 << 27;     // a note of the bar already crosses its end
constexpr int BAR_STATE_BEFORE_NOTE = 1 << 29;  // set before the pattern's first NOTE ON
constexpr int BAR_STATE_EVENT = 1 << 30;        // set by an event

struct BAR_STATE_RECORD {
    int initial[STYLE_STATE_SLOTS];
    int current[STYLE_STATE_SLOTS];
    int final[STYLE_STATE_SLOTS];
    int noteOnsInBar;
    int notesCrossing;
};

// Computes the per-bar state of a pattern track into style->m_Carry, the track's m_BarStates and
// the 32 records. 0, or 1 after the "Too many bars" message.
int StyleBarStateCompute(CStyleZorvan* style, CTrackMIDI* track, int ticksPerBar,
                         BAR_STATE_RECORD records[STYLE_CARRY_BARS]);
// Builds the bar-state block of a pattern from the computed state: at most bufferSize bytes are
// stored; the result is the number of bytes the block has (which may pass bufferSize).
int StyleBarStateBuild(const CStyleZorvan* style, const CTrackMIDI* track, const int counters[STYLE_BAR_COUNTERS],
                       int bars, int ticksPerBar, unsigned char* buffer, int bufferSize, long long patternStart,
                       long long blockPosition);

// Reads the keyword blocks that follow the patterns, from the file's present position; problems
// are message boxes and end the keyword reading. Always 0.
int StyleKeywordsRead(CStyleZorvan* style, CStyleFile* file, long long fileSize, bool* flag, FILE* dump);
// The make-up settings as text; positions: the make-up data of the eight parts and the common block.
void StyleMakeUpDump(FILE* dump, const MAKEUP_PART_TYPE* makeUp, const long long* positions);
