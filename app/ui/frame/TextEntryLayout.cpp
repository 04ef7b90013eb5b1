/*
 * Stacks a titled group with the edit over a button row; the dialog, as Qt parent, comes to own
 * the widgets and layouts.
 */
#include "app/ui/frame/TextEntryLayout.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/gdi/Text1252.h"

void BuildTextEntryLayout(QWidget* dialog, const char* groupTitle, QWidget* edit, QWidget* ok, QWidget* cancel)
{
    auto* layout = new QVBoxLayout(dialog);
    auto* group = new QGroupBox(FromWindows1252(groupTitle), dialog);
    auto* inside = new QVBoxLayout(group);
    edit->setMinimumWidth(320);
    inside->addWidget(edit);
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    // The stretch takes the spare width and keeps both buttons at the right.
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}
