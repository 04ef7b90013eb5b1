// How the application drives its progress window from a job's position and total: total 0 changes
// nothing; position 0 opens the window when it is not open (picture only or with the bar); a
// negative position destroys it; other positions show position × 100 ÷ total per cent.
#pragma once

#include "platform/base/Types.h"

class CDialogProgress;

void ProgressDialogUpdate(CDialogProgress& dialog, int position, int total, BYTE pictureOnly);
// position × 100 ÷ total, truncated, in 64 bits (no overflow for any int position); 0 for total 0.
int ProgressPercent(int position, int total);
