// The look-up tables of a part: per received sound what was received, what was defined in its
// place and what was last sent, for each of the 170 part parameters of Controller4Parts.
//
// The input thread owns one PART_LUT per part and changes its structure (sub-tables added, removed,
// reset, copied); other threads read the tables and change single values. Every access goes under
// the table's lock: the PartLut* operations below take it themselves; whoever works on a sub-table
// (the SubPartLut* operations, PartLutGetSubPart, the fields) holds a CPartLutLock meanwhile.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>

#include "platform/base/CString.h"
#include "platform/base/Types.h"
#include "suite/PartParameters.h"
#include "suite/Patch.h"

class AtomicFile;
class CInstrumentPart;
class CInstrumentApplication;
struct PARAMETER_MESSAGE_TYPE;

constexpr int LUT_ENTRIES = PART_PARAMETER_COUNT;  // 170
constexpr int LUT_ENTRY_PATCH_KEY = 320;           // a whole packed patch key (PostValue)
constexpr int LUT_ENTRY_PLAYING_KEY = 321;         // the key a sub-part plays, sent but not defined (PostValue)
constexpr BYTE LUT_UNSET = 0xFF;
constexpr int LUT_KEY_NONE = -1;
constexpr int LUT_FACTOR_ONE = 1000;

// Adaption of a received value of a defined entry.
constexpr BYTE ADAPT_REPLACE = 0;  // send the defined value
constexpr BYTE ADAPT_SCALE = 1;    // scale by AdaptFactor
constexpr BYTE ADAPT_COMPUTE = 2;  // compute AdaptFactor from the next received value, then scale

struct SUBPART_LUT {
    std::int32_t ReceivedKey;
    std::int32_t SentKey;
    std::int32_t DefinedKey;
    std::int32_t ReservedKey;
    BYTE ReceivedFlags[LUT_ENTRIES];
    BYTE ReceivedValues[LUT_ENTRIES];
    BYTE DefinedFlags[LUT_ENTRIES];
    BYTE DefinedValues[LUT_ENTRIES];
    BYTE SentFlags[LUT_ENTRIES];
    BYTE SentValues[LUT_ENTRIES];
    BYTE AdaptStatus[LUT_ENTRIES];
    std::int32_t AdaptFactor[LUT_ENTRIES];
};

struct PART_LUT {
    PART_LUT();
    ~PART_LUT();
    PART_LUT(const PART_LUT&) = delete;
    PART_LUT& operator=(const PART_LUT&) = delete;

    BYTE DrumFlag = 0;                 // the part plays a drum bank
    std::int32_t SubPartCount = 0;
    SUBPART_LUT* SubParts = nullptr;   // C heap, grown by reallocation; none when the count is 0
    std::int32_t ActiveSubPart = -1;   // -1 none
    SUBPART_LUT DefaultSubPart;
    mutable std::mutex Lock;
};

// Holds a table's lock; a null table locks nothing.
class CPartLutLock {
public:
    explicit CPartLutLock(const PART_LUT* lut) : m_Lock(lut ? std::unique_lock<std::mutex>(lut->Lock)
                                                            : std::unique_lock<std::mutex>()) {}

private:
    std::unique_lock<std::mutex> m_Lock;
};

// The sub-table for sub-part s: SubParts[s] for a valid s, else the active one when valid, else the
// default one. The caller holds the table's lock.
SUBPART_LUT* PartLutGetSubPart(PART_LUT* lut, int subPart);
const SUBPART_LUT* PartLutGetSubPart(const PART_LUT* lut, int subPart);

// Sub-table operations; the caller holds the table's lock.
void SubPartLutClear(SUBPART_LUT* sub);
void SubPartLutReset(SUBPART_LUT* sub, bool received, bool defined, bool sent);
void SubPartLutCopy(SUBPART_LUT* target, const SUBPART_LUT* source);
void SubPartLutAssign(SUBPART_LUT* target, const SUBPART_LUT* source);
void SubPartLutGetPatch(const SUBPART_LUT* sub, MIDI_PATCH_TYPE* patch, bool received);
// Each value given is stored and its flag set; a received or defined value turns AdaptStatus 1
// into 2. The entry must lie in 0 to 169.
void SubPartLutSetValue(SUBPART_LUT* sub, int entry, const BYTE* received, const BYTE* defined, const BYTE* sent);
void SubPartLutSetPatches(SUBPART_LUT* sub, const MIDI_PATCH_TYPE* received, BYTE receivedFlag,
                          const MIDI_PATCH_TYPE* defined, BYTE definedFlag, const MIDI_PATCH_TYPE* sent, BYTE sentFlag);
void SubPartLutClearDefinedFlags(SUBPART_LUT* sub);
// The sub-part's defined sound (its key and the defined values of bank MSB, bank LSB and program);
// a byte above 127 stays unset, LUT_KEY_NONE clears them. The caller holds the table's lock.
void SubPartSetDefinedSound(SUBPART_LUT* sub, int key);
// Skip-mask bits: 0x10 leaves entry 164, 0x20 165, 0x01 166, 0x02 167, 0x100 168.
constexpr int LUT_SKIP_RX_SONG = 0x10;
constexpr int LUT_SKIP_RX_STYLE = 0x20;
constexpr int LUT_SKIP_CHANNEL_SONG = 0x01;
constexpr int LUT_SKIP_CHANNEL_STYLE = 0x02;
constexpr int LUT_SKIP_CONTROLLER_MODE = 0x100;
void SubPartLutFillDefaults(SUBPART_LUT* sub, int skipMask, BYTE drumFlag, const CInstrumentPart* part, bool received,
                            bool defined, CInstrumentApplication* app);

// Part-table operations; they take the table's lock. 0 success, 1 failure.
int PartLutInit(PART_LUT* lut, bool received, bool defined, bool sent);
int PartLutInitDefaults(PART_LUT* lut, int skipMask, BYTE drumFlag, const CInstrumentPart* part, bool received,
                        bool defined, CInstrumentApplication* app);
int PartLutAllocSubParts(PART_LUT* lut, int count);
// The new sub-table is the last one; its index is SubPartCount - 1. A failed growth frees every
// sub-table. PartLutAddSubPartHeld: the same where the caller holds the table's lock.
int PartLutAddSubPart(PART_LUT* lut, bool clear);
int PartLutAddSubPartHeld(PART_LUT* lut, bool clear);
int PartLutRemoveSubPart(PART_LUT* lut, int index);
int PartLutFreeSubParts(PART_LUT* lut);
int PartLutFree(PART_LUT* lut);
int PartLutCopy(PART_LUT* target, const PART_LUT* source);
// The table command 16 for one part: its sub-tables freed and its default sub-table filled with the
// defaults, entries 164 to 168 kept. What was sent stays, and is the part's value; with unsetDefaults
// the other defined values are unset (the tables of an instrument that starts knowing nothing).
// With forgetSent the values sent before are dropped too (the instrument was reset); the sound last
// sent stays.
int PartLutResetToDefaults(PART_LUT* lut, const CInstrumentPart* part, CInstrumentApplication* app,
                           bool unsetDefaults, bool forgetSent = false);
// The sub-tables freed; the default sub-table holds what was sent to the part (through it or a
// sub-table, the active one last) and nothing else, entries 164 to 168 kept.
int PartLutKeepSent(PART_LUT* lut, const CInstrumentPart* part, CInstrumentApplication* app);
// Whether an entry is a value of the part's own block (18 00 2p oo) that goes there as the table
// holds it: not the sound, nor the MFX module (whose own data carry another coding).
bool IsOwnBlockValue(int entry);
// Values sent to the part's own block (from the offset on) recorded as sent: in the part's default
// table and, for an entry kept per sub-part, its active sub-part's. Takes the table's lock.
void PartLutNoteOwnSent(PART_LUT* lut, int offset, const BYTE* values, int count);
// Appends one part's CSV block; 1 when no file is open.
int PartLutWriteCsv(const PART_LUT* lut, int channel, bool hexadecimal, FILE* file);
// Opens "<name>.csv" for writing; 1 when that fails.
int PartLutCsvOpen(AtomicFile* file, const char* name);
// Writes the file; 1 when none is open or the write failed.
int PartLutCsvClose(AtomicFile* file);

// 7, 10, 91, 93, 129, 130, 154, 164, 165, 166 and 167.
bool IsSpecialPartController(int entry);
// 0 to 127: the controller's long name; 128 to 169: the entry's name; otherwise empty.
CString PartControllerGetName(int entry);
// The message of a part parameter for an instrument type: 0 and the message filled, or -5 when
// the parameter has no message for that instrument.
int PartControllerBuildMessage(int entry, int instrumentType, int partIndex, int partKind,
                               PARAMETER_MESSAGE_TYPE* message);
