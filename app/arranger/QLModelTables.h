// The model tables of the QL arrangers: per model the sound list and the internal styles, the
// effect types (MFX, two reverb and two chorus tables) and the capacities of each model. The
// names are ours; the shapes and counts are the arrangers'.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"

// What a model holds: 0 melodic sounds, 1 drum sets, 2 internal styles, 3 MFX units of the tone
// parts, 4 MFX units of the song and style parts, 5 MFX types, 6 chorus types, 7 chorus types
// (song and style parts), 8 reverb types, 9 reverb types (song and style parts). 0 for a type
// other than 1 to 3 or a kind outside 0 to 9.
int GetQLModelCapacity(int type, int kind);

// One sound of a model's table.
struct QL_SOUND_RECORD {
    std::int32_t Number;     // the sound's number in the arranger's numbering
    char Name[16];
    BYTE Category;           // row of SOUND_CATEGORY
    BYTE BankMSB;
    BYTE BankLSB;
    BYTE Program;
    BYTE DrumProgram;        // the program of a drum set; 255 for melodic sounds
};

// One internal style of a model's table.
struct QL_STYLE_RECORD {
    std::int32_t Number;     // the arranger's style number
    char Name[32];
    std::int32_t Category;   // row of STYLE_CATEGORY
    std::int32_t Tempo;
    std::int32_t Numerator;
    std::int32_t Denominator;
    BYTE BankMSB;
    BYTE BankLSB;
};

// The sound table of a model (melodic sounds first, then the drum sets; count out) and its style
// table; null for another type. The QL-4m's sounds are PatchCharts' list, numbered as PatchCharts
// numbers them; its styles carry the arranger's own numbers (-1 for a bank it does not number).
const QL_SOUND_RECORD* QLSoundTable(int type, int* count);
const QL_STYLE_RECORD* QLStyleTable(int type, int* count);

constexpr int EFFECT_TYPE_PARAMETERS = 40;

struct EFFECT_PARAMETER_RECORD {
    const char* Name;
    std::int32_t DisplayType;  // as FormatEffectValue takes it
    std::int32_t Default;
    std::int32_t Minimum = 0;    // the values the parameter takes (EffectValueRange of its type)
    std::int32_t Maximum = 127;
};

struct EFFECT_TYPE_RECORD {
    const char* Name;
    std::int32_t ParameterCount;
    std::int32_t AddressCount;  // parameters the data sets address
    EFFECT_PARAMETER_RECORD Parameters[EFFECT_TYPE_PARAMETERS];
};

// The effect-type tables.
enum QL_EFFECT_TABLE {
    EFFECT_TABLE_MFX = 0,         // 84 types, every MFX unit
    EFFECT_TABLE_REVERB_1 = 1,    // 12 types: tone reverb of the QL-4m and QL-6
    EFFECT_TABLE_REVERB_2 = 2,    // 8 types: song and style reverb; tone reverb of the QL-3
    EFFECT_TABLE_CHORUS_1 = 3,    // 8 types: tone chorus of the QL-4m and QL-6
    EFFECT_TABLE_CHORUS_2 = 4,    // 8 types: song and style chorus; tone chorus of the QL-3
    EFFECT_TABLES = 5,
};

const EFFECT_TYPE_RECORD* QLEffectTable(int table, int* count);
