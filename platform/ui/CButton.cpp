/*
 * Turns off auto-default, which Qt enables for dialog buttons, and copies a placeholder button's
 * text and default state.
 */
#include "platform/ui/CButton.h"

CButton::CButton(QWidget* parent) : CWndT<QPushButton>(parent)
{
    setAutoDefault(false);
}

void CButton::TakeOver(QWidget* placeholder)
{
    if (auto* button = qobject_cast<QPushButton*>(placeholder)) {
        setText(button->text());
        setDefault(button->isDefault());
    }
}
