/*
 * Forwards transfer dialog operations to the user-interface thread, with their arguments captured
 * by value.
 */
#include "app/ui/dialogs/TransferDialogPost.h"

#include "app/ui/dialogs/CDialogTransfer.h"
#include "platform/thread/UIThread.h"

void PostShowTransferDialog(CDialogTransfer* dialog, bool show, bool first, bool second)
{
    if (!dialog)
        return;
    UIThreadPost([dialog, show, first, second] {
        // The window is tested when the posted call runs, not when it is posted, so a second show
        // finds the first one's window and does nothing.
        if (show && !dialog->GetSafeHwnd()) {
            dialog->SetDirection(first, second);
            dialog->CreateModeless();
        } else if (!show && dialog->GetSafeHwnd()) {
            dialog->DestroyWindow();
        }
    });
}

void PostTransferLogLine(CDialogTransfer* dialog, const CString& text)
{
    if (!dialog)
        return;
    UIThreadPost([dialog, text] { dialog->AddLogLine(text); });
}

void PostTransferProgress(CDialogTransfer* dialog, int counter, int total)
{
    if (!dialog || total <= 0)
        return;
    // The wider type keeps counter * 100 from overflowing; 1 of 3 gives 33.
    int percent = static_cast<int>(static_cast<long long>(counter) * 100 / total);
    UIThreadPost([dialog, percent] { dialog->SetProgress(percent); });
}
