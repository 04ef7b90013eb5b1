// The public header of PatchCharts, the sound table of the QL arrangers: for every program, bank
// select MSB and bank select LSB the number of the sound they choose, and the sound's name.
#pragma once

#include <cstdint>

#include "platform/base/CString.h"

#define PATCHCHARTS_API __attribute__((visibility("default")))

// Number of sounds in the sound list; sound numbers are 0 to PATCH_CHARTS_SOUNDS - 1.
constexpr int PATCH_CHARTS_SOUNDS = 1193;

// The table, indexed Table[program][bank MSB][bank LSB] (each 0 to 127); a cell is a sound number
// or -1 for no sound. Table is null while no table exists. Built once, then only read.
struct PATCH_CHARTS {
    std::int16_t*** Table = nullptr;
};

extern PATCHCHARTS_API PATCH_CHARTS PatchCharts;

// With true builds the table; with false does nothing. On failure the table stays absent. While a
// table exists it is kept as it is (its readers may hold it).
PATCHCHARTS_API void PatchChartsGenerate(bool generate);

// Sets the name to the empty text, then: -1 when no table exists; 1 when an index lies outside 0 to
// 127 or the cell holds no sound; 2 when the cell holds no valid sound number; else 0 with the
// sound's name. The name may be null.
PATCHCHARTS_API int PatchChartsGetName(int program, int bankMSB, int bankLSB, CString* name);

// Frees the table; nothing happens when none exists.
PATCHCHARTS_API void PatchChartsRemove();
