// "Logfile" (dialog 782): a comment line that the application adds to the log files; the caller
// runs the dialog and takes m_Comment on OK.
#pragma once

#include "platform/ui/CDialog.h"
#include "platform/ui/CEdit.h"

class CDialogLogfileText : public CDialog {
public:
    CDialogLogfileText();

    CString m_Comment;

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};
