// Small helpers of the songs component: status lines and boxes through the application, or the
// platform's box service without one.
#pragma once

#include "platform/base/Types.h"

class CSongApplication;

// A status line of the message window (and the log file while logging is on).
void SongReport(CSongApplication* app, const char* text);
// A modal box (any thread); the button pressed.
int SongBox(CSongApplication* app, const char* text, UINT style);
