// Message boxes as Qt boxes. CWinApp installs QtMessageBoxHandler as the message-box service's
// handler; each button carries its answer id (IDOK, IDYES, ...) as control id.
#pragma once

#include "platform/base/MessageBox.h"

class QMessageBox;

// Sets text and title (8-bit; an empty title is the program's name; a path in the text shows
// decoded as UTF-8, see DisplayText), icon, buttons and default button of the type. The box opens
// over the window the user works in (RunModalDialog).
void SetUpMessageBox(QMessageBox& box, const char* text, const char* caption, UINT type);
// The answer of the button that closed the box; the type's default answer when none did.
int MessageBoxAnswer(const QMessageBox& box, UINT type);
// Shows the box modally on the calling thread, which must be the UI thread.
int ShowQtMessageBox(const MessageBoxRequest& request);
// Shows the box on the UI thread; another thread waits for the answer.
int QtMessageBoxHandler(const MessageBoxRequest& request);
