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
// stored; the result is the number of bytes the block has (which may pass bufferSize). Building
// stops once 993 bytes are built; *barsBuilt (when given) receives the number of bar records.
int StyleBarStateBuild(const CStyleZorvan* style, const CTrackMIDI* track, const int counters[STYLE_BAR_COUNTERS],
                       int bars, int ticksPerBar, unsigned char* buffer, int bufferSize, long long patternStart,
                       long long blockPosition, int* barsBuilt = nullptr);

// Reads the keyword blocks that follow the patterns, from the file's present position; problems
// are message boxes and end the keyword reading. Always 0.
int StyleKeywordsRead(CStyleZorvan* style, CStyleFile* file, long long fileSize, bool* flag, FILE* dump);
// The make-up settings as text; positions: the make-up data of the eight parts and the common block.
void StyleMakeUpDump(FILE* dump, const MAKEUP_PART_TYPE* makeUp, const long long* positions);

// The message box of a failed read or write without a message of its own.
void StyleStructureError(int result);

// ---- the text dump (reader and writer) ----------------------------------------------------------

// Bytes of a bar-state element by its first byte: carried note, pitch wheel 3; patch, adaptive
// chord voicing 4; every other tag 2.
int StyleStateElementLength(int first);
// The dump's label of a bar-state tag.
const char* StyleStateTagLabel(int tag);
// The controller's name as the dumps print it.
const char* StyleControllerName(int controller);

// The 58 header bytes of a section at its file position.
void StyleDumpHeader(FILE* out, const unsigned char* header, int section, long long position);
// The address table of a section: starts are absolute file positions (0 no pattern).
void StyleDumpAddressTable(FILE* out, int section, long long tablePosition, long long sectionStart,
                           const long long starts[STYLE_PARTS][STYLE_DIVISION_SLOTS][STYLE_CHORD_TYPES], bool writing);
void StyleDumpLengthSizeTables(FILE* out, int section, int resolution,
                               const int lengths[STYLE_PARTS][STYLE_DIVISION_SLOTS][STYLE_CHORD_TYPES],
                               const int sizes[STYLE_PARTS][STYLE_DIVISION_SLOTS][STYLE_CHORD_TYPES], bool writing);
void StyleDumpPatternTitle(FILE* out, long long start, int part, int slot, int chord);
// The text of a data block at its pattern time (reading shows a note's last tick, writing the
// tick after it).
CString StyleBlockText(const unsigned char* block, int time, int resolution, int numerator, bool writing);
void StyleDumpBlockLine(FILE* out, const unsigned char* block, int number, int time, int resolution, int numerator,
                        bool writing);

// What the address report after a pattern shows.
struct STYLE_ADDRESS_REPORT {
    int part = 0;
    int slot = 0;
    int chord = 0;
    long long sectionStart = 0;
    long long start = 0;       // the pattern's first block
    long long next = 0;        // the next pattern's start (reading; 0 none)
    long long position = 0;    // after the end-of-division block: the bar-state block
    long long size = 0;        // bytes of the pattern with its bar-state block
    long long stateBytes = 0;  // bytes of the bar-state block
    int bars = 0;
    const int* counters = nullptr;  // blocks per bar (STYLE_BAR_COUNTERS)
};
void StyleDumpAddressReport(FILE* out, const STYLE_ADDRESS_REPORT& report, bool writing);
// The bar records of a bar-state block, with their carried notes and state entries.
void StyleDumpBarStates(FILE* out, const unsigned char* block, int size);
