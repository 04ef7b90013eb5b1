// Modal windows of the UI layer (dialogs, message boxes, file dialogs) run through RunModalDialog:
// while one runs, the calls that other threads hand to the UI thread keep running, and in tests a
// ModalScript answers it.
#pragma once

class QDialog;
class QWidget;

// Runs the dialog modally on the UI thread over its owner; returns its result. The owner is the
// given window's top-level window when it is shown, else the window the user works in (the modal
// window on top, the active window, the main window); with none the dialog has no owner.
int RunModalDialog(QDialog* dialog, QWidget* owner = nullptr);
