// Song time: quantisation grids and the conversion of ticks into bar, beat and tick.
#pragma once

#include "suite/MiruvoApi.h"

class CSongPara;

// One grid point: beat (0-based within the bar) and tick within the beat.
struct QUANTIZE_TYPE {
    int Beat;
    int Tick;
};

// The grid of a bar for a note value (2, 4, 8, 16 ...): 0 with a heap array of *count entries
// (release it with FreeQuantization) and the grid step in *step; 1 when no entry can be made
// (also for a step of 0 ticks, a non-positive note value or denominator, or no memory).
MIRUVO_API int GetQuantization(const CSongPara* para, QUANTIZE_TYPE** grid, int* count, int* step, int noteValue);
MIRUVO_API void FreeQuantization(QUANTIZE_TYPE** grid);

// bar = q / numerator + 1, beat = q % numerator + 1 with q = ticks / resolution, tick = ticks %
// resolution; 0. Without parameters (or with a resolution or numerator below 1) all three become
// 0 and the result is 1. Each out argument is written only when given.
MIRUVO_API int TicksToBarBeat(unsigned ticks, const CSongPara* para, int* bar, int* beat, unsigned* tick);
