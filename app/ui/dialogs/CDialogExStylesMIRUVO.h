// "External Styles" (dialog 646): the notice that an external style chosen in VEXA cannot travel
// over MIDI to the arranger, so the same style must be chosen on the arranger by hand. Its one
// value is the check box "do not show again".
#pragma once

#include <cstdint>

#include "platform/ui/CDialog.h"

class CDialogExStylesMIRUVO : public CDialog {
public:
    explicit CDialogExStylesMIRUVO(CWnd* parent = nullptr);

    std::int32_t m_DontShowAgain = 0;  // check box 1278

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};

// Runs the notice (on the user-interface thread); the dialog's result, *dontShowAgain its box.
int RunExternalStyleSendNotice(bool* dontShowAgain, CWnd* parent = nullptr);
