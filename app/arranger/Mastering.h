// The mastering equalizer and the three-band mastering compressor of a QL arranger: their records
// with defaults and presets, and their sends (instrument data sets at 02 00 02 xx).
#pragma once

#include <cstdint>

#include "platform/base/Types.h"

class CInstrumentApplication;
class CInstrumentQL;

struct MASTERING_EQUALIZER {
    BYTE SectionSwitch;   // chooses the group in the transfer dialog; not sent
    BYTE Switch;          // 0x02
    std::int32_t Preset;  // 0 to 5, 6 after set-up; not sent
    std::int32_t ValueA;  // 0x0B
    std::int32_t ValueB;  // 0x0A
    std::int32_t BandFirst[3];   // 0x03, 0x05, 0x08
    std::int32_t BandSecond[3];  // 0x04, 0x06, 0x09
    std::int32_t ValueC;         // 0x07
};

struct MASTERING_COMPRESSOR {
    BYTE SectionSwitch;   // chooses the group in the transfer dialog; not sent
    BYTE Switch;          // 0x0C
    std::int32_t ValueA;  // shown on the setup page; not sent
    std::int32_t ValueB;  // 0x1F
    std::int32_t ValueC;  // 0x1E
    std::int32_t Bands[3][5];  // band n value k at 0x0D + 5n + k
    std::int32_t ValueD;  // 0x1D
    std::int32_t ValueE;  // 0x1C
};

// The defaults of both records.
void MasteringCompressorInit(MASTERING_EQUALIZER* equalizer, MASTERING_COMPRESSOR* compressor);
// Preset 0 to 5 sets value A, B, the band values and value C; other numbers change nothing.
void MasteringEqualizerPreset(MASTERING_EQUALIZER* equalizer, int preset);
// The address bytes of the sends, in the order they go out (10 and 20 messages).
constexpr int MASTERING_EQUALIZER_MESSAGES = 10;
constexpr int MASTERING_COMPRESSOR_MESSAGES = 20;
// Each value as kind 350 at 02 00 02 <address> (value word 569): the equalizer in the order switch,
// B, A, band 1 first and second, band 2, band 3, C; the compressor switch, C, B, the five values of
// bands 1 to 3, E, D.
void MasteringEqualizerSend(CInstrumentQL* instrument, CInstrumentApplication* app);
void MasteringCompressorSend(CInstrumentQL* instrument, CInstrumentApplication* app);
