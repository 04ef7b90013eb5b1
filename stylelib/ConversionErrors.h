// Counters of the conversion check: how the bar states stored in a style file differ from those
// computed from its patterns.
#pragma once

#include "stylelib/ZorvanApi.h"

// Row 0: read and computed value differ; row 1: value only in the file; row 2: value only
// computed. Columns 2-9 are the bar-state slots (pitch wheel, patch, modulation, expression, pan,
// reverb, chorus, adaptive chord voicing); column 11 is the row's total.
struct CONVERSION_ERRORS {
    int counts[3][12];
};

constexpr int CONVERSION_DIFFERENT = 0;
constexpr int CONVERSION_ONLY_READ = 1;
constexpr int CONVERSION_ONLY_COMPUTED = 2;
constexpr int CONVERSION_TOTAL = 11;

// All 36 counters to 0.
ZORVAN_API void ConversionErrorInit(CONVERSION_ERRORS* errors);
// sum += add, counter by counter.
ZORVAN_API void ConversionErrorAdd(CONVERSION_ERRORS* sum, const CONVERSION_ERRORS* add);
