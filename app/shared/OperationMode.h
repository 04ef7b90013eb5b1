// The operation modes and the table of what each mode lets the program do.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"

// 0 to 6, kept in the settings record (CWorkspaceSettings::m_OperationMode).
using OPERATION_MODE = std::int32_t;

// The operation modes, the index of OperationModeTable.
constexpr int OPERATION_MODE_STYLES_INSTRUMENT = 0;  // "Play Styles (Style Control in Instrument)"
constexpr int OPERATION_MODE_STYLES_THRU = 1;        // "Play Styles (Style Control via MIDI THRU)"
constexpr int OPERATION_MODE_STYLE_EDITOR = 2;       // "Editor Styles"
constexpr int OPERATION_MODE_SONGS_INSTRUMENT = 3;   // "Play Songs  (Song Control in Instrument)"
constexpr int OPERATION_MODE_SONGS_THRU = 4;         // "Play Songs  (Song Control via MIDI THRU)"
constexpr int OPERATION_MODE_SONG_EDITOR = 5;        // "Editor Songs"
constexpr int OPERATION_MODE_SOUND_MODULE = 6;       // "Sound Module (16 Parts Multi Timbral)"
constexpr int OperationModeCount = 7;

// Values outside the table.
constexpr int OPERATION_MODE_NONE = 7;         // no mode: the one in force is being left, or none is chosen yet
constexpr int OPERATION_MODE_CONTROLLERS = 8;  // the instruments and controllers that send MIDI messages

// The flags by number (OPERATION_MODE_TYPE::Flag).
constexpr int MODE_FLAG_STYLE_PARTS = 0;
constexpr int MODE_FLAG_TONE_PARTS = 1;
constexpr int MODE_FLAG_SONG_PARTS = 2;
constexpr int MODE_FLAG_THRU_PROGRAM = 3;
constexpr int MODE_FLAG_THRU_RECEIVED = 4;
constexpr int MODE_FLAG_INSTRUMENT_CONTROLS = 5;
constexpr int MODE_FLAG_EDITOR = 6;
constexpr int MODE_FLAG_MAP_CONTROLLERS = 7;

struct OPERATION_MODE_TYPE {
    std::int32_t Mode;  // equal to the index
    char Name[48];
    std::uint32_t Bit;  // 1 << mode
    // Flags 0 to 11, 0 or 1.
    BYTE StyleParts;                   // 0: the arranger's channel parts act as style parts
    BYTE ToneParts;                    // 1: the arranger's tone parts take part
    BYTE SongParts;                    // 2: the channel parts 0 to 15 act as song parts
    BYTE ThruProgramMessages;          // 3: messages made by the program go to the THRU targets
    BYTE ThruReceivedMessages;         // 4: received channel messages go to the THRU targets
    BYTE InstrumentControlsParts;      // 5: the instrument controls its own parts
    BYTE EditorMode;                   // 6: a song or style editor is active
    BYTE MapControllersThroughTables;  // 7: received part controllers go through the look-up tables
    BYTE Flag8;                        // set in the editor modes; no reader
    BYTE Flag9;
    BYTE Flag10;
    BYTE Flag11;

    // Flag 0 to 11 by number; 0 for any other number.
    BYTE Flag(int index) const;
};

extern const OPERATION_MODE_TYPE OperationModeTable[OperationModeCount];

inline bool IsValidOperationMode(int mode)
{
    return mode >= 0 && mode < OperationModeCount;
}

// Whether a mode of the table has a flag; false for a mode outside the table.
inline bool ModeFlag(int mode, int flag)
{
    return IsValidOperationMode(mode) && OperationModeTable[mode].Flag(flag) != 0;
}

// The name of a mode of the table; "" for any other value.
inline const char* OperationModeName(int mode)
{
    return IsValidOperationMode(mode) ? OperationModeTable[mode].Name : "";
}
