// The item words of the Part, Track and Table View rows, their decoding into the panes' selection
// records, and the rules that choose a row's context menu and enable its commands. Pure functions:
// no window, no instrument is touched.
#pragma once

#include <cstdint>

#include "app/shared/InstrumentIds.h"
#include "platform/base/Types.h"

class CInstrument;
class CInstrumentPart;
class CSubstitute;

// Part-parameter indexes in listing order (the Table View lists slots 3 to 55).
constexpr int PART_CONTROLLER_ORDER_COUNT = 56;
extern const int PartControllerOrder[PART_CONTROLLER_ORDER_COUNT];

// ---- Part View ----------------------------------------------------------------------------------

constexpr int PART_NODE_INSTRUMENT = 0;
constexpr int PART_NODE_GROUP = 1;
constexpr int PART_NODE_PART = 2;
constexpr int PART_NODE_PAGE = 4;
constexpr int PART_NODE_SUB_PART = 5;
// "General" and "Mixers" carry the word -1 (all bits set).
constexpr DWORD PART_NODE_FOLDER_WORD = 0xFFFFFFFFu;

// kind << 24 + id << 16 + (sub-part + 1) << 8 + part; the fields wrap as the word's arithmetic
// does (the caller checks the ranges).
DWORD MakePartNodeWord(int part, int subPart, int instrumentId, int kind);
struct PART_NODE_FIELDS {
    int Kind;
    int InstrumentId;
    int SubPart;  // -1 none
    int Part;     // or the page code
};
PART_NODE_FIELDS DecodePartNodeWord(DWORD word);
// The context menu of a node kind: 521, 770, 769 or 174.
UINT PartViewMenuForKind(int kind);

// ---- Track View ---------------------------------------------------------------------------------

constexpr int TRACK_ROW_ORIGINAL_CONTROL = 0;
constexpr int TRACK_ROW_SONG_TRACK = 1;
constexpr int TRACK_ROW_SUB_TRACK = 2;
constexpr int TRACK_ROW_INSTRUMENT_PART = 3;
constexpr int TRACK_ROW_INSTRUMENT = 4;
constexpr int TRACK_ROW_ORIGINAL = 5;
constexpr int TRACK_ROW_EVENTS = 6;
constexpr int TRACK_ROW_PATCH = 7;
constexpr int TRACK_ROW_SUGGESTION = 9;
constexpr int TRACK_ROW_ASSIGNMENT = 10;
constexpr int TRACK_ROW_FILE_INSTRUMENT = 13;
constexpr int TRACK_ROW_ROOT = 14;
constexpr int TRACK_ROW_CONTROL = 15;
constexpr int TRACK_ROW_STYLE_MODULES = 16;
constexpr int TRACK_ROW_STYLE_MODULE = 17;
constexpr int TRACK_NONE = 0x7F;

// Kinds 1, 3, 4, 15: track, instrument id (8 bits) and part index (12 bits).
std::uint64_t MakeTrackPartWord(int kind, int track, int instrumentId, int partIndex);
// Every other kind but 17: track and the 16-bit index field (substitute index + 1, or 0).
std::uint64_t MakeTrackIndexWord(int kind, int track, int indexField);
// Kind 17: division, variation, part (bits 16-19) and substitute index + 1.
std::uint64_t MakeStyleModuleWord(int division, int variation, int part, int indexField);

struct TRACK_VIEW_SELECTION {
    int Kind = 0;
    int Track = -1;
    int SubTrack = -1;
    std::int16_t InstrumentId = INSTRUMENT_NONE;
    CInstrument* Instrument = nullptr;
    int PartIndex = 0;
    CInstrumentPart* Part = nullptr;
    int Division = -1;
    int Variation = -1;
    int SubstituteIndex = -1;
    CSubstitute* Substitute = nullptr;
};

// Fills kind, track, instrument id, part index, division, variation and substitute index from the
// word; the instrument id of 8 bits is read signed (-1 GM, -2 GM2, -80 user; 0x88 is INSTRUMENT_NONE).
void DecodeItemWord(std::uint64_t word, TRACK_VIEW_SELECTION* selection);

// The command-enable flags that a selection sets.
struct TRACK_COMMAND_FLAGS {
    BYTE NumberEvents = 1;
    BYTE ChannelOptions = 1;
    BYTE AssignmentOptions = 1;
    BYTE EditName = 0;
    BYTE SoundSelection = 0;
    BYTE DisplayEvents = 0;
    BYTE SubTrackEdit = 0;
    BYTE AssignInstrument = 0;
};
// The flags and the context menu (0 none) of a row kind; style chooses the root's menu.
TRACK_COMMAND_FLAGS TrackCommandFlags(int kind);
UINT TrackViewMenuForKind(int kind, bool style);

// ---- Table View ---------------------------------------------------------------------------------

constexpr int TABLE_ROW_ROOT = 0;  // also the "(Received via MIDI)" rows
constexpr int TABLE_ROW_INSTRUMENT = 1;
constexpr int TABLE_ROW_CHANNEL = 2;
constexpr int TABLE_ROW_SUB_CHANNEL = 3;
constexpr int TABLE_ROW_CONTROLLER = 6;
constexpr int TABLE_ROW_DEFINED = 7;
constexpr int TABLE_KIND_NONE = 15;
constexpr int TABLE_SLOT_NONE = 0x7F;

// part: the part number (-1 none); subChannel -1 none; slot TABLE_SLOT_NONE none; the instrument
// id keeps 6 bits (0x3F on the root), the channel 4 (0x0F on root and instrument rows).
std::uint64_t MakeTableWord(int kind, int channel, int subChannel, int part, int instrumentId, int slot);

struct TABLE_VIEW_SELECTION {
    int Kind = TABLE_KIND_NONE;
    int Channel = -1;
    int SubChannel = -1;
    std::int16_t InstrumentId = INSTRUMENT_NONE;
    int Part = 0;
    int Controller = -1;  // part-parameter index, -1 none
};
void ResetTableSelection(TABLE_VIEW_SELECTION* selection);
void DecodeTableSelection(std::uint64_t word, TABLE_VIEW_SELECTION* selection);
// 826, 827, 828, 829 or 0.
UINT TableViewMenuForKind(int kind);
// Whether a Table View command is enabled for a selection kind (the display options always are).
bool TableCommandEnabled(UINT command, int kind);
