/*
 * Turns a job's position into opening, updating or destroying the progress window; the window
 * handle alone tells whether it is open.
 */
#include "app/ui/frame/ProgressDialogUpdate.h"

#include <cstdint>
#include <limits>

#include "app/ui/frame/CDialogProgress.h"

int ProgressPercent(int position, int total)
{
    if (total == 0)
        return 0;
    // Widened before multiplying: 30,000,000 × 100 no longer fits an int.
    std::int64_t percent = static_cast<std::int64_t>(position) * 100 / total;
    if (percent > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (percent < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(percent);
}

void ProgressDialogUpdate(CDialogProgress& dialog, int position, int total, BYTE pictureOnly)
{
    if (total == 0)
        return;
    if (position == 0) {
        if (!dialog.GetSafeHwnd()) {
            // Set before opening; a repeated position 0 leaves an open window alone.
            dialog.SetProgress(0, pictureOnly);
            dialog.Open();
        }
        return;
    }
    if (position < 0) {
        if (dialog.GetSafeHwnd())
            dialog.DestroyWindow();
        return;
    }
    if (dialog.GetSafeHwnd())
        dialog.SetProgress(ProgressPercent(position, total), pictureOnly);
}
