// The two "External Styles" notices: an external style of the arranger's USB memory cannot travel
// over MIDI, in either direction, so the same style must be chosen by hand on the other side. Dialog
// 647: the arranger played one, choose it in VEXA. Dialog 646: one was chosen in VEXA, choose it on
// the arranger. Their one value is the check box "do not show again".
#pragma once

#include <cstdint>

#include "platform/ui/CDialog.h"

class CDialogExStyles : public CDialog {
public:
    std::int32_t m_DontShowAgain = 0;  // check box 1278

protected:
    // from: the side the style cannot be sent from; to: the side it must be chosen on by hand.
    CDialogExStyles(UINT id, const char* from, const char* to, CWnd* parent);
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    const char* m_From;
    const char* m_To;
};

class CDialogExStylesQL : public CDialogExStyles {
public:
    explicit CDialogExStylesQL(CWnd* parent = nullptr);
};

class CDialogExStylesMIRUVO : public CDialogExStyles {
public:
    explicit CDialogExStylesMIRUVO(CWnd* parent = nullptr);
};

// Run a notice (on the user-interface thread): the dialog's result, *dontShowAgain its box.
// The arranger's external style (647).
int RunExternalStyleNotice(bool* dontShowAgain, CWnd* parent = nullptr);
// VEXA's external style, to be chosen on the arranger (646).
int RunExternalStyleSendNotice(bool* dontShowAgain, CWnd* parent = nullptr);
