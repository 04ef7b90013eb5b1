// "Edit Text" (dialog 758): one line of text to edit; the caller fills m_Text, runs the dialog and
// takes m_Text on OK.
#pragma once

#include "platform/ui/CDialog.h"
#include "platform/ui/CEdit.h"

class CDialogEditName : public CDialog {
public:
    CDialogEditName();

    CString m_Text;

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};
