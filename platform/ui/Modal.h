// Modal windows of the UI layer (dialogs, message boxes, file dialogs) run through RunModalDialog:
// while one runs, the calls that other threads hand to the UI thread keep running, and in tests a
// ModalScript answers it.
#pragma once

class QDialog;

// Runs the dialog modally on the UI thread; returns its result.
int RunModalDialog(QDialog* dialog);
