// The public header of Zorvan, the style library: the style object with its grid of songs, the
// reader of the arranger's style files (*.stl), the conversion-error counters and the exported
// tables of the style parts.
#pragma once

#include "stylelib/CStyleZorvan.h"
#include "stylelib/ConversionErrors.h"
#include "stylelib/StyleRecords.h"
#include "stylelib/StyleTables.h"
#include "stylelib/ZorvanApi.h"
