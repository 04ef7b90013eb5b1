// The pattern for the dialogs to come: layout built in code, ids in FrameIds.h, data exchange.
//
// "Edit Text" (dialog 758): one line of text to edit. The caller fills m_Text, runs DoModal and
// takes m_Text when it returns IDOK; Cancel leaves m_Text as it was.
#pragma once

#include "platform/base/CString.h"
#include "platform/ui/CDialog.h"

class CDialogEditName : public CDialog {
public:
    // The dialog opens over the parent (null: over the window the user works in).
    explicit CDialogEditName(CWnd* parent = nullptr);

    CString m_Text;  // the text of edit control IDC_EDIT_TEXT

protected:
    // Makes the controls with their ids and lays them out; runs each time the window is made.
    void BuildDialog() override;
    // Members and controls: OnInitDialog fills the controls from the members, OK takes them back.
    void DoDataExchange(CDataExchange* dx) override;
};
