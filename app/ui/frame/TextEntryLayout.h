// The layout of the one-line text dialogs: a group with the edit control, OK and Cancel below.
#pragma once

class QWidget;

void BuildTextEntryLayout(QWidget* dialog, const char* groupTitle, QWidget* edit, QWidget* ok, QWidget* cancel);
