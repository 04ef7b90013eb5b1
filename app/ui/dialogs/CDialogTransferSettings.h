// "Transfer current configuration of VEXA to the instrument" (dialog 812): which groups of the
// arranger's configuration a send takes, as the bits of a 32-bit mask. The caller removes the bits
// of groups that cannot be sent before opening it; their boxes are then unticked and disabled.
#pragma once

#include "platform/base/Types.h"
#include "platform/ui/CDialog.h"

class CDialogTransferSettings : public CDialog {
public:
    static constexpr DWORD kDefaultMask = 0xBFFFFFED;

    explicit CDialogTransferSettings(CWnd* parent = nullptr);

    DWORD m_Mask = kDefaultMask;  // in and out
    bool m_FirstExchangeDone = false;

    // One check box: its control, text, group box and the mask bits it stands for.
    struct Box {
        int id;
        const char* text;
        const char* group;
        DWORD bits;
    };
    static const Box kBoxes[16];

protected:
    void BuildDialog() override;
    // The first exchange ticks each box whose bits are in the mask and disables those without any;
    // every taking exchange sets the bits of a ticked box and clears those of an unticked one.
    void DoDataExchange(CDataExchange* dx) override;
};

// Opens the dialog with *mask; on OK the chosen groups go into *mask and the result is true.
bool RunTransferSettingsDialog(DWORD* mask, CWnd* parent = nullptr);
