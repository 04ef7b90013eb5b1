#include "app/shared/OperationMode.h"

const OPERATION_MODE_TYPE OperationModeTable[OperationModeCount] = {
    {0, "Play Styles (Style Control in Instrument)", 1u << 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},
    {1, "Play Styles (Style Control via MIDI THRU)", 1u << 1, 1, 1, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0},
    {2, "Editor Styles", 1u << 2, 1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0},
    {3, "Play Songs  (Song Control in Instrument)", 1u << 3, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},
    {4, "Play Songs  (Song Control via MIDI THRU)", 1u << 4, 0, 1, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0},
    {5, "Editor Songs", 1u << 5, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0},
    {6, "Sound Module (16 Parts Multi Timbral)", 1u << 6, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0},
};

BYTE OPERATION_MODE_TYPE::Flag(int index) const
{
    const BYTE flags[12] = {StyleParts,  ToneParts,  SongParts, ThruProgramMessages, ThruReceivedMessages,
                            InstrumentControlsParts, EditorMode, MapControllersThroughTables,
                            Flag8,       Flag9,      Flag10,    Flag11};
    return index >= 0 && index < 12 ? flags[index] : 0;
}
