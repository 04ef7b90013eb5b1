// The part parameter table: every value a part of an instrument can hold, indexed by row. Rows
// 0 to 127 are the MIDI controllers, rows 128 to 169 further part parameters.
#pragma once

#include "suite/MiruvoApi.h"

constexpr int PART_PARAMETER_COUNT = 170;

// Kinds of a row.
constexpr unsigned char PART_PARAMETER_KIND_PART = 1;           // part parameter without controller
constexpr unsigned char PART_PARAMETER_KIND_CONTROLLER_PART = 2; // controller that is a part parameter
constexpr unsigned char PART_PARAMETER_KIND_CONTROLLER = 3;
constexpr unsigned char PART_PARAMETER_KIND_CHANNEL_MODE = 4;
constexpr unsigned char PART_PARAMETER_KIND_DATA_ENTRY = 5;     // data entry, increment, RPN, NRPN
constexpr unsigned char PART_PARAMETER_KIND_BANK_SELECT = 6;

// Rows that the program uses by number.
constexpr int PART_PARAMETER_BANK_MSB = 0;
constexpr int PART_PARAMETER_BANK_LSB = 32;
constexpr int PART_PARAMETER_PROGRAM = 128;
constexpr int PART_PARAMETER_OUTPUT_PORT = 129;
constexpr int PART_PARAMETER_EFFECT_MODULE = 130;
constexpr int PART_PARAMETER_EXPRESSION_OFFSET = 131;
constexpr int PART_PARAMETER_PITCH_COARSE = 132;
constexpr int PART_PARAMETER_PITCH_FINE = 133;
constexpr int PART_PARAMETER_LEVEL_DRY = 134;
constexpr int PART_PARAMETER_MONO_POLY = 135;
constexpr int PART_PARAMETER_LEGATO = 136;
constexpr int PART_PARAMETER_VOICE_RESERVE = 137;
constexpr int PART_PARAMETER_AFTERTOUCH = 138;
constexpr int PART_PARAMETER_EXPRESSION_PEDAL = 139;
constexpr int PART_PARAMETER_HOLD_PEDAL = 142;
constexpr int PART_PARAMETER_C1 = 143;
constexpr int PART_PARAMETER_VELOCITY_OFFSET = 149;
constexpr int PART_PARAMETER_VELOCITY_LOWER = 150;
constexpr int PART_PARAMETER_VELOCITY_FADE_LOWER = 151;
constexpr int PART_PARAMETER_VELOCITY_FADE_UPPER = 152;
constexpr int PART_PARAMETER_VELOCITY_UPPER = 153;
constexpr int PART_PARAMETER_EQ_ENABLED = 154;
constexpr int PART_PARAMETER_EQ_LOW_FREQ = 155;
constexpr int PART_PARAMETER_EQ_LOW_GAIN = 156;
constexpr int PART_PARAMETER_EQ_MID_FREQ = 157;
constexpr int PART_PARAMETER_EQ_MID_GAIN = 158;
constexpr int PART_PARAMETER_EQ_MID_Q = 159;
constexpr int PART_PARAMETER_EQ_HIGH_FREQ = 160;
constexpr int PART_PARAMETER_EQ_HIGH_GAIN = 161;
constexpr int PART_PARAMETER_OCTAVE_SHIFT = 162;
constexpr int PART_PARAMETER_BENDER_RANGE = 163;
constexpr int PART_PARAMETER_RX_SONG = 164;
constexpr int PART_PARAMETER_RX_STYLE_TONE = 165;
constexpr int PART_PARAMETER_CHANNEL_SONG = 166;
constexpr int PART_PARAMETER_CHANNEL_STYLE_TONE = 167;
constexpr int PART_PARAMETER_CONTROLLER_MODE = 168;
constexpr int PART_PARAMETER_FIXED_VELOCITY = 169;

struct PART_PARAMETER_TYPE {
    int Number;                  // the row index
    char Name[32];               // empty for controllers without a name
    unsigned char Kind;          // PART_PARAMETER_KIND_*
    unsigned char Relative;      // 1: may be adapted relative to its centre
    unsigned char Marked;        // read by no component
    int Default;                 // the low byte is the value before anything is defined or received
    int Centre;                  // fixed point of relative and proportional scaling
    unsigned char Kept;          // 1: stored per sub-part in the part look-up tables
    unsigned char RepeatFilter;  // 1: a repeated received value may be dropped
    unsigned int PartMaskP;      // bit n: the configuration report marks "P" for part index n
    unsigned int PartMaskM;      // bit n: the report marks "M" for part index n
    int DisplayType;             // how the value is shown as text
    unsigned char GsAddress[4];  // 0x40, part place (0x10), offset, 0; first byte 0: none
    unsigned char OwnAddress[4]; // 0x18, 0x00, part placeholder, offset; first byte 0: none
    unsigned int ChangeFlags;    // bits 0-3 main settings, bits 16 and 17 further part marks
};

extern MIRUVO_API PART_PARAMETER_TYPE Controller4Parts[PART_PARAMETER_COUNT];
