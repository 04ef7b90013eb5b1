// A single-line edit control.
#pragma once

#include <QLineEdit>

#include "platform/ui/CWndT.h"

class CEdit : public CWndT<QLineEdit> {
public:
    explicit CEdit(QWidget* parent = nullptr);

    // The most characters the user can enter (0: the default limit).
    void SetLimitText(UINT limit);
    void SetSel(int start, int end);
};
