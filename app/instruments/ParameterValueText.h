// Texts of part-parameter values. The value-texts issue fills in the display types; until then
// every value reads as "%03d".
#pragma once

#include "platform/base/CString.h"

class CInstrument;

// The text of value v of display type type for an instrument.
void FormatParameterValue(CInstrument* instrument, int type, int value, int extra, CString* text, int flags);
