// The transfer dialog driven from any thread (the arrangers' sends run on their worker thread):
// each operation is posted to the user-interface thread and runs there, in order. The dialog
// object must outlive what was posted (the application object's member does).
#pragma once

#include "platform/base/CString.h"

class CDialogTransfer;

// show: sets the state from the two flags and makes the window when it has none; !show: destroys
// the window when it has one.
void PostShowTransferDialog(CDialogTransfer* dialog, bool show, bool first, bool second);
// A line of the dialog's log (an owned copy travels).
void PostTransferLogLine(CDialogTransfer* dialog, const CString& text);
// The bar at counter of total.
void PostTransferProgress(CDialogTransfer* dialog, int counter, int total);
