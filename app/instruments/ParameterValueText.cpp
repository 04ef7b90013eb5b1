#include "app/instruments/ParameterValueText.h"

void FormatParameterValue(CInstrument*, int, int value, int, CString* text, int)
{
    if (text)
        text->Format("%03d", value);
}
