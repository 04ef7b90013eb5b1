// The information screen (dialog 623 "MIRUVO Information Screen"): a modeless list of lines that
// the user cannot close; only its owner's DestroyWindow does.
#pragma once

#include "platform/ui/CDialog.h"

class CInfoDisplay : public CDialog {
public:
    CInfoDisplay();

protected:
    void BuildDialog() override;
    // Enter, Escape and the close box only explain that the screen closes by itself.
    void OnOK() override;
    void OnCancel() override;
};
