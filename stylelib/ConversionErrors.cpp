/*
 * Clears and sums the 3 x 12 counter tables; both functions return without effect on a null
 * pointer, so callers need no check.
 */
#include "stylelib/ConversionErrors.h"

void ConversionErrorInit(CONVERSION_ERRORS* errors)
{
    if (!errors)
        return;
    for (auto& row : errors->counts)
        for (int& count : row)
            count = 0;
}

void ConversionErrorAdd(CONVERSION_ERRORS* sum, const CONVERSION_ERRORS* add)
{
    if (!sum || !add)
        return;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 12; ++c)
            sum->counts[r][c] += add->counts[r][c];
}
