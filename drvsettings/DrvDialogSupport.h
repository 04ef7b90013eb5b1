// What both dialogs of DriverSettings share: their frame, the program icon, dialog units, and wide
// texts on controls.
#pragma once

#include <QIcon>
#include <QString>

class QWidget;

// Caption only: no system menu, no minimise, maximise or close box (Escape still cancels).
void SetDrvDialogFrame(QWidget* dialog);
// The program icon (resource 128).
QIcon DrvPropIcon();
// Dialog units of the widget's font in pixels, horizontally and vertically.
int DluX(const QWidget* widget, int units);
int DluY(const QWidget* widget, int units);
// Sets the text of a label, button or group box; false for other widgets and none.
bool SetControlText(QWidget* control, const QString& text);
