// "External Styles" (dialog 647): the notice that the arranger played an external style from its
// USB memory, which cannot travel over MIDI, so the same style must be chosen in VEXA by hand. Its
// one value is the check box "do not show again".
#pragma once

#include <cstdint>

#include "platform/ui/CDialog.h"

class CDialogExStylesQL : public CDialog {
public:
    explicit CDialogExStylesQL(CWnd* parent = nullptr);

    std::int32_t m_DontShowAgain = 0;  // check box 1278

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};

// Runs the notice (on the user-interface thread); the dialog's result, *dontShowAgain its box.
int RunExternalStyleNotice(bool* dontShowAgain, CWnd* parent = nullptr);
