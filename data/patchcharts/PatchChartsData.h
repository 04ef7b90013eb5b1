// The static data of the sound table: the sound list, the drum-set list and the dense tables.
#pragma once

#include <array>
#include <cstdint>

#include "data/patchcharts/PatchCharts.h"
#include "platform/base/Types.h"

// One sound of the list.
struct PATCH_CHARTS_SOUND {
    DWORD Index;    // running index within the sound's bank (bank MSB and LSB)
    char Name[40];  // zero-terminated
    BYTE BankMSB;
    BYTE BankLSB;
    BYTE Program;
    BYTE Flags;     // 0xFF tones, 0x80 drum kits, 0x7F one kit
};

// One record of the drum-set list; only records of bank MSB 120 place a sound into the table.
struct PATCH_CHARTS_DRUM_SET {
    std::int16_t Sound;
    std::uint16_t Reserved;
    std::int32_t Number;
    BYTE BankMSB;
    BYTE BankLSB;
    BYTE Program;
    BYTE Spare;
};
static_assert(sizeof(PATCH_CHARTS_DRUM_SET) == 12);

extern const std::array<PATCH_CHARTS_SOUND, PATCH_CHARTS_SOUNDS> PatchChartsSounds;
extern const std::array<PATCH_CHARTS_DRUM_SET, PATCH_CHARTS_SOUNDS> PatchChartsDrumSets;

// One row of a program's dense table: the sound numbers of the 128 bank LSBs of one bank MSB. A
// combination that names no sound of its own holds the fallback: the sound of the same program in
// bank MSB 0 for programs 0 to 119, sound 0 for programs 120 to 127.
void PatchChartsDenseRow(int program, int bankMSB, std::int16_t row[128]);
