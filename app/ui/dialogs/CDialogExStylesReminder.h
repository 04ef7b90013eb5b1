// "Reminder" (dialog 797): the arranger still plays an internal style while an external one was
// chosen in VEXA; the user keeps the external style (button 1) or takes the internal one
// (button 2), and may have the choice remembered. The two edits show the two styles' names.
#pragma once

#include <cstdint>

#include "platform/base/CString.h"
#include "platform/ui/CDialog.h"

class CDialogExStylesReminder : public CDialog {
public:
    explicit CDialogExStylesReminder(CWnd* parent = nullptr);

    CString m_ExternalStyle;         // edit 1500
    CString m_InternalStyle;         // edit 1501
    std::int32_t m_Remember = 0;     // check box 1278

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(UINT id) override;
};

// Runs the reminder (on the user-interface thread): 1 the external style, 2 the internal one;
// *remember its check box.
int RunExternalStyleReminder(const char* externalStyle, const char* internalStyle, bool* remember,
                             CWnd* parent = nullptr);
