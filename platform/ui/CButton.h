// A push button; it sends its id as a command to its dialog.
#pragma once

#include <QPushButton>

#include "platform/ui/CWndT.h"

class CButton : public CWndT<QPushButton> {
public:
    explicit CButton(QWidget* parent = nullptr);

protected:
    void TakeOver(QWidget* placeholder) override;
};
