/*
 * Packs the identity of a tree row into one integer and unpacks it again, with a separate bit
 * layout for each of the three panes. A row's word is built by a Make function; its Decode
 * counterpart splits the word into fields, and the decoded kind then picks the context menu and,
 * in the Track and Table Views, the enabled commands. Each Make and Decode pair must keep the same
 * shifts and widths, so a layout change has to be made on both sides. Optional indexes are mostly
 * stored plus one, so that a zero field decodes to -1.
 */
#include "app/ui/views/ViewWords.h"

#include "app/ui/views/ViewIds.h"

// Maps a listing slot to a part-parameter index. Table View words carry the slot, not the index,
// so reordering entries changes what DecodeTableSelection returns for the same word: slot 3 gives
// 7.
const int PartControllerOrder[PART_CONTROLLER_ORDER_COUNT] = {
    128, 0,   32,  7,   11,  10,  91,  93,  130, 129, 131, 134, 165, 167, 164, 166, 163, 71,  74,
    73,  75,  72,  76,  77,  78,  162, 5,   65,  135, 154, 156, 155, 158, 157, 159, 161, 160, 138,
    139, 140, 141, 142, 143, 137, 132, 133, 145, 146, 148, 147, 150, 151, 153, 152, 149, 169};

// ---- Part View ----------------------------------------------------------------------------------

DWORD MakePartNodeWord(int part, int subPart, int instrumentId, int kind)
{
    // The sum of the fields, as 32-bit arithmetic makes it.
    std::uint32_t word = static_cast<std::uint32_t>(kind) << 24;
    // The fields are added without masks, so a value outside its byte carries into the next field:
    // sub-part 255 becomes 256 << 8 and raises the instrument id by one.
    word += static_cast<std::uint32_t>(instrumentId) << 16;
    // Stored plus one so that -1 (no sub-part) becomes 0. Kind 5, id 3, sub-part 1, part 10 make
    // 0x0503020A.
    word += static_cast<std::uint32_t>(subPart + 1) << 8;
    word += static_cast<std::uint32_t>(part);
    return word;
}

// Reads four bytes, each 0 to 255, and takes one off the sub-part. The folder word of all ones is
// not treated specially: it comes out as kind 255, which PartViewMenuForKind sends to its default
// menu.
PART_NODE_FIELDS DecodePartNodeWord(DWORD word)
{
    PART_NODE_FIELDS fields;
    fields.Kind = static_cast<int>(word >> 24 & 0xFF);
    fields.InstrumentId = static_cast<int>(word >> 16 & 0xFF);
    fields.SubPart = static_cast<int>(word >> 8 & 0xFF) - 1;
    fields.Part = static_cast<int>(word & 0xFF);
    return fields;
}

UINT PartViewMenuForKind(int kind)
{
    switch (kind) {
    case PART_NODE_INSTRUMENT:
        return IDR_PART_VIEW_INSTRUMENT;
    case PART_NODE_PART:
        return IDR_PART_VIEW_PART;
    case PART_NODE_SUB_PART:
        return IDR_PART_VIEW_SUB_PART;
    default:
        return IDR_PART_VIEW_OTHER;
    }
}

// ---- Track View ---------------------------------------------------------------------------------

std::uint64_t MakeTrackPartWord(int kind, int track, int instrumentId, int partIndex)
{
    // Bits 25-31 hold the track, 20-24 the kind, 12-19 the id and 0-11 the part index. Masking
    // keeps a negative id out of its neighbours: kind 3, track 2, id -2, part 5 make 0x043FE005.
    std::uint32_t word = static_cast<std::uint32_t>(track & 0x7F) << 25;
    word |= static_cast<std::uint32_t>(kind & 0x1F) << 20;
    word |= static_cast<std::uint32_t>(instrumentId & 0xFF) << 12;
    word |= static_cast<std::uint32_t>(partIndex & 0xFFF);
    return word;
}

std::uint64_t MakeTrackIndexWord(int kind, int track, int indexField)
{
    // Track and kind sit where MakeTrackPartWord puts them, so the decoder can read the kind
    // before it knows the layout. Bits 16-19 stay zero.
    std::uint32_t word = static_cast<std::uint32_t>(track & 0x7F) << 25;
    word |= static_cast<std::uint32_t>(kind & 0x1F) << 20;
    word |= static_cast<std::uint32_t>(indexField & 0xFFFF);
    return word;
}

std::uint64_t MakeStyleModuleWord(int division, int variation, int part, int indexField)
{
    // Division and variation share the seven bits that hold the track in other words: division in
    // 25-27, variation in 28-29. Division 2, variation 1, part 9, index field 4 make 0x15190004.
    std::uint32_t word = static_cast<std::uint32_t>((variation & 0x3) << 3 | (division & 0x7)) << 25;
    word |= static_cast<std::uint32_t>(TRACK_ROW_STYLE_MODULE) << 20;
    word |= static_cast<std::uint32_t>(part & 0xF) << 16;
    word |= static_cast<std::uint32_t>(indexField & 0xFFFF);
    return word;
}

// Reads the kind first, since it decides how the other bits are read. Fields that the layout lacks
// are reset, so nothing stays from the previous selection; SubTrack and the three pointers are
// left untouched and remain the caller's to set.
void DecodeItemWord(std::uint64_t word64, TRACK_VIEW_SELECTION* selection)
{
    if (!selection)
        return;
    const std::uint32_t word = static_cast<std::uint32_t>(word64);
    selection->Kind = static_cast<int>(word >> 20 & 0x1F);
    switch (selection->Kind) {
    case TRACK_ROW_SONG_TRACK:
    case TRACK_ROW_INSTRUMENT_PART:
    case TRACK_ROW_INSTRUMENT:
    case TRACK_ROW_CONTROL:
        selection->Track = static_cast<int>(word >> 25 & 0x7F);
        // Signed: the reference and user instruments have negative ids.
        selection->InstrumentId = static_cast<std::int8_t>(word >> 12 & 0xFF);
        selection->PartIndex = static_cast<int>(word & 0xFFF);
        selection->Division = -1;
        selection->Variation = -1;
        selection->SubstituteIndex = -1;
        break;
    case TRACK_ROW_STYLE_MODULE:
        selection->Track = -1;
        selection->InstrumentId = INSTRUMENT_NONE;
        selection->PartIndex = static_cast<int>(word >> 16 & 0xF);
        selection->Division = static_cast<int>(word >> 25 & 0x7);
        selection->Variation = static_cast<int>(word >> 28 & 0x3);
        // An index field of 0 gives -1, no substitute; 4 gives index 3.
        selection->SubstituteIndex = static_cast<int>(word & 0xFFFF) - 1;
        break;
    default:
        selection->Track = static_cast<int>(word >> 25 & 0x7F);
        selection->InstrumentId = INSTRUMENT_NONE;
        selection->PartIndex = -1;
        selection->Division = -1;
        selection->Variation = -1;
        selection->SubstituteIndex = static_cast<int>(word & 0xFFFF) - 1;
        break;
    }
}

// Starts from the record's defaults, where the first three flags are already on, and adds those of
// the kind. Unlisted kinds keep just the defaults.
TRACK_COMMAND_FLAGS TrackCommandFlags(int kind)
{
    TRACK_COMMAND_FLAGS flags;
    switch (kind) {
    case TRACK_ROW_SONG_TRACK:
        flags.EditName = flags.DisplayEvents = flags.AssignInstrument = 1;
        break;
    case TRACK_ROW_SUB_TRACK:
    case 8:
        flags.SoundSelection = flags.DisplayEvents = flags.SubTrackEdit = 1;
        break;
    case TRACK_ROW_ORIGINAL:
        flags.EditName = 1;
        break;
    case TRACK_ROW_EVENTS:
        flags.SoundSelection = flags.DisplayEvents = 1;
        break;
    case TRACK_ROW_ASSIGNMENT:
        flags.AssignInstrument = 1;
        break;
    case TRACK_ROW_ROOT:
        flags.EditName = 1;
        break;
    case TRACK_ROW_CONTROL:
        flags.DisplayEvents = flags.AssignInstrument = 1;
        break;
    default:
        break;
    }
    return flags;
}

UINT TrackViewMenuForKind(int kind, bool style)
{
    switch (kind) {
    case TRACK_ROW_SONG_TRACK:
        return IDR_TRACK_SONG_TRACK;
    case TRACK_ROW_SUB_TRACK:
    case 8:
        return IDR_TRACK_SUB_TRACK;
    case TRACK_ROW_INSTRUMENT_PART:
    case TRACK_ROW_PATCH:
    case 11:
    case 12:
    case TRACK_ROW_FILE_INSTRUMENT:
        return IDR_TRACK_OTHER;
    case TRACK_ROW_ORIGINAL:
        return IDR_TRACK_FILE_DATA;
    case TRACK_ROW_EVENTS:
        return IDR_TRACK_EVENTS;
    case TRACK_ROW_SUGGESTION:
        return IDR_TRACK_SUGGESTION;
    case TRACK_ROW_ASSIGNMENT:
        return IDR_TRACK_ASSIGNMENT;
    case TRACK_ROW_ROOT:
        // The root is the one kind whose menu depends on style.
        return style ? IDR_TRACK_STYLE_ROOT : IDR_TRACK_SONG_ROOT;
    case TRACK_ROW_CONTROL:
        return IDR_TRACK_CONTROL;
    case TRACK_ROW_STYLE_MODULE:
        return IDR_TRACK_STYLE_MODULE;
    default:
        return 0;
    }
}

// ---- Table View ---------------------------------------------------------------------------------

std::uint64_t MakeTableWord(int kind, int channel, int subChannel, int part, int instrumentId, int slot)
{
    // The six fields fill all 32 bits. Part and sub-channel are stored plus one in 6 bits, so they
    // hold -1 to 62; 63 would wrap to 0 and decode as -1. Kind 6, channel 9, sub-channel 1, part
    // 0, id 4, slot 3 make 0x9C0C2044.
    std::uint32_t word = static_cast<std::uint32_t>(instrumentId & 0x3F);
    word |= static_cast<std::uint32_t>((part + 1) & 0x3F) << 6;
    word |= static_cast<std::uint32_t>((subChannel + 1) & 0x3F) << 12;
    word |= static_cast<std::uint32_t>(slot & 0x7F) << 18;
    word |= static_cast<std::uint32_t>(kind & 0x7) << 25;
    word |= static_cast<std::uint32_t>(channel & 0xF) << 28;
    return word;
}

void ResetTableSelection(TABLE_VIEW_SELECTION* selection)
{
    if (!selection)
        return;
    // This value does not fit the word's 3-bit kind, so no decoded row can be mistaken for an
    // empty selection.
    selection->Kind = TABLE_KIND_NONE;
    selection->Channel = -1;
    selection->SubChannel = -1;
    selection->InstrumentId = INSTRUMENT_NONE;
    selection->Part = 0;
    selection->Controller = -1;
}

void DecodeTableSelection(std::uint64_t word64, TABLE_VIEW_SELECTION* selection)
{
    if (!selection)
        return;
    const std::uint32_t word = static_cast<std::uint32_t>(word64);
    selection->Kind = static_cast<int>(word >> 25 & 0x7);
    // Unsigned, so a row stored with 0x0F gives channel 15, not the -1 of a reset selection.
    selection->Channel = static_cast<int>(word >> 28 & 0xF);
    selection->SubChannel = static_cast<int>(word >> 12 & 0x3F) - 1;
    // Not sign-extended, unlike the Track View's id: 0x3F reads as 63.
    selection->InstrumentId = static_cast<std::int16_t>(word & 0x3F);
    selection->Part = static_cast<int>(word >> 6 & 0x3F) - 1;
    const int slot = static_cast<int>(word >> 18 & 0x7F);
    // The 7-bit slot can reach 127 but the table has 56 entries; the test keeps the read in bounds
    // and turns TABLE_SLOT_NONE into -1.
    selection->Controller = slot < PART_CONTROLLER_ORDER_COUNT ? PartControllerOrder[slot] : -1;
}

UINT TableViewMenuForKind(int kind)
{
    switch (kind) {
    case 0:
        return IDR_TABLE_ROOT;
    case 2:
    case 4:
        return IDR_TABLE_CHANNEL;
    case 3:
        return IDR_TABLE_SUB_CHANNEL;
    case 6:
        return IDR_TABLE_CONTROLLER;
    default:
        return 0;
    }
}

// Row commands need an exact match of kind, so with TABLE_KIND_NONE only the display options
// remain on. A command without a case here is disabled.
bool TableCommandEnabled(UINT command, int kind)
{
    switch (command) {
    case ID_TABLE_DELETE_ALL:
    case ID_TABLE_REINIT_ALL:
    case ID_TABLE_SHOW_LUT_ALL:
    case ID_TABLE_SHOW_SUBSTITUTES:
        return kind == TABLE_ROW_ROOT;
    case ID_TABLE_EXPORT_ALL:
    case ID_TABLE_IMPORT_ALL:
        return false;
    case ID_TABLE_DELETE_CHANNEL:
    case ID_TABLE_REINIT_CHANNEL:
    case ID_MUTE_CHANNEL:
    case ID_TABLE_SHOW_LUT_CHANNEL:
        return kind == TABLE_ROW_CHANNEL;
    case ID_TABLE_DELETE_SUB_CHANNEL:
    case ID_TABLE_REINIT_SUB_CHANNEL:
    case ID_TABLE_SHOW_LUT_SUB_CHANNEL:
        return kind == TABLE_ROW_SUB_CHANNEL;
    case ID_TABLE_DELETE_CONTROLLER:
    case ID_TABLE_DELETE_SUBSTITUTION:
    case ID_TABLE_SHOW_LUT_CONTROLLER:
        return kind == TABLE_ROW_CONTROLLER;
    case ID_TABLE_SHOW_CONTROLLERS:
    case ID_TABLE_SHOW_CHANNELS:
    case ID_TABLE_SHOW_ORIGINAL:
    case ID_TABLE_REFRESH:
        return true;
    default:
        return false;
    }
}
