/*
 * Lists the grid points of one bar for a note value, and splits a tick count into bar, beat and
 * tick. Both read resolution and numerator from a CSongPara and report bad parameters with 1. A
 * grid that was handed out is malloc memory, so it has to go back through FreeQuantization, which
 * also nulls the pointer.
 */
#include "suite/SongTime.h"

#include <cstdlib>

#include "suite/CSongPara.h"

int GetQuantization(const CSongPara* para, QUANTIZE_TYPE** grid, int* count, int* step, int noteValue)
{
    if (!para || !grid || !count || noteValue <= 0 || para->m_Denominator <= 0)
        return 1;
    // With resolution 480 in 4/4, a 16 gives per 4, gridStep 120 and 16 entries; a 2 gives per 0,
    // gridStep 480 and beatStep 2, so only beats 0 and 2.
    int per = noteValue / para->m_Denominator;
    int gridStep = per > 0 ? para->m_Resolution / per : para->m_Resolution;
    int beatStep = para->m_Denominator / noteValue;
    if (beatStep < 1)
        beatStep = 1;
    if (step)
        *step = gridStep;
    if (gridStep <= 0)
        return 1;  // a grid without step has no end

    // Both counts round up to match the loops below, which also emit a last, shorter step. The
    // 64-bit product cannot overflow before the size check.
    long long beats = para->m_Numerator > 0 ? (para->m_Numerator + beatStep - 1LL) / beatStep : 0;
    long long ticks = para->m_Resolution > 0 ? (para->m_Resolution + gridStep - 1LL) / gridStep : 0;
    long long entries = beats * ticks;
    if (entries <= 0 || entries > 0x7FFFFFFF / static_cast<long long>(sizeof(QUANTIZE_TYPE)))
        return 1;
    auto* array = static_cast<QUANTIZE_TYPE*>(std::malloc(static_cast<size_t>(entries) * sizeof(QUANTIZE_TYPE)));
    if (!array)
        return 1;
    int n = 0;
    for (long long beat = 0; beat < para->m_Numerator; beat += beatStep)
        for (long long tick = 0; tick < para->m_Resolution; tick += gridStep)
            array[n++] = QUANTIZE_TYPE{static_cast<int>(beat), static_cast<int>(tick)};
    *grid = array;
    *count = n;
    return 0;
}

void FreeQuantization(QUANTIZE_TYPE** grid)
{
    if (!grid)
        return;
    std::free(*grid);
    *grid = nullptr;
}

int TicksToBarBeat(unsigned ticks, const CSongPara* para, int* bar, int* beat, unsigned* tick)
{
    if (!para || para->m_Resolution < 1 || para->m_Numerator < 1) {
        if (bar)
            *bar = 0;
        if (beat)
            *beat = 0;
        if (tick)
            *tick = 0;
        return 1;
    }
    unsigned resolution = static_cast<unsigned>(para->m_Resolution);
    unsigned numerator = static_cast<unsigned>(para->m_Numerator);
    unsigned q = ticks / resolution;
    // Ticks 2000 at resolution 480 in 4/4 give q 4, hence bar 2, beat 1, tick 80; tick stays
    // 0-based.
    if (bar)
        *bar = static_cast<int>(q / numerator + 1);
    if (beat)
        *beat = static_cast<int>(q % numerator + 1);
    if (tick)
        *tick = ticks % resolution;
    return 0;
}
