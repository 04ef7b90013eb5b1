/*
 * Holds one constant row per operation mode and gives its flags by number. The inline helpers of
 * the header check the mode, index the table with it and then ask the row for a flag or its name.
 */
#include "app/shared/OperationMode.h"

// Rows must stay in mode order, because the mode itself is the index. Row 4, for example, has Bit
// 16 and flags 1, 2, 3, 4 and 7 set.
const OPERATION_MODE_TYPE OperationModeTable[OperationModeCount] = {
    {OPERATION_MODE_STYLES_INSTRUMENT, "Play Styles (Style Control in Instrument)",
     1u << OPERATION_MODE_STYLES_INSTRUMENT, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},
    {OPERATION_MODE_STYLES_THRU, "Play Styles (Style Control via MIDI THRU)",
     1u << OPERATION_MODE_STYLES_THRU, 1, 1, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0},
    {OPERATION_MODE_STYLE_EDITOR, "Editor Styles",
     1u << OPERATION_MODE_STYLE_EDITOR, 1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0},
    {OPERATION_MODE_SONGS_INSTRUMENT, "Play Songs  (Song Control in Instrument)",
     1u << OPERATION_MODE_SONGS_INSTRUMENT, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},
    {OPERATION_MODE_SONGS_THRU, "Play Songs  (Song Control via MIDI THRU)",
     1u << OPERATION_MODE_SONGS_THRU, 0, 1, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0},
    {OPERATION_MODE_SONG_EDITOR, "Editor Songs",
     1u << OPERATION_MODE_SONG_EDITOR, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0},
    {OPERATION_MODE_SOUND_MODULE, "Sound Module (16 Parts Multi Timbral)",
     1u << OPERATION_MODE_SOUND_MODULE, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0},
};

BYTE OPERATION_MODE_TYPE::Flag(int index) const
{
    // The order here gives the flags their numbers and must match the MODE_FLAG constants.
    const BYTE flags[12] = {StyleParts,  ToneParts,  SongParts, ThruProgramMessages, ThruReceivedMessages,
                            InstrumentControlsParts, EditorMode, MapControllersThroughTables,
                            Flag8,       Flag9,      Flag10,    Flag11};
    return index >= 0 && index < 12 ? flags[index] : 0;
}
