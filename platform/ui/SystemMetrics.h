// System colours and measures, taken from the Qt application's palette and font.
#pragma once

#include "platform/gdi/GdiTypes.h"

// COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT, COLOR_BTNFACE,
// COLOR_GRAYTEXT, COLOR_BTNTEXT; other indexes give black.
COLORREF GetSysColor(int index);
// Average character width of the dialog font in the low word, its height in the high word.
LONG GetDialogBaseUnits();
