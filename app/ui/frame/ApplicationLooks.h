// The application looks 210 to 218: one Qt style (Fusion) with a palette of ours per look.
#pragma once

#include <QPalette>

#include "platform/base/Types.h"

// The palette of the look; an id outside 210 to 218 gives the silver look (217).
QPalette ApplicationLookPalette(UINT lookId);
// The menu text of the look ("Windows &2000" ...); "" outside 210 to 218.
const char* ApplicationLookName(UINT lookId);
