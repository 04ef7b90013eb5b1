// "Logfile" (dialog 782): a comment line that the application adds to the log files; the caller
// runs the dialog and takes m_Comment on OK. Built as CDialogEditName.
#pragma once

#include "platform/base/CString.h"
#include "platform/ui/CDialog.h"

class CDialogLogfileText : public CDialog {
public:
    explicit CDialogLogfileText(CWnd* parent = nullptr);

    CString m_Comment;  // the text of edit control IDC_EDIT_TEXT

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};
