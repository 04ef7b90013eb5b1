// "System Directory" (dialog 694): asks for the folder in which the program keeps its system data
// when the proposed one cannot be written. The caller fills m_Directory (the proposal), runs
// DoModal and takes m_Directory after IDOK. "Change" chooses the folder with the folder browser.
#pragma once

#include "platform/base/CString.h"
#include "platform/ui/CDialog.h"

class CDialogSystemDirectory : public CDialog {
public:
    explicit CDialogSystemDirectory(CWnd* parent = nullptr);

    CString m_Directory;  // edit control 1202

    // The folder browser's choice (with a final separator) into the edit field; nothing on Cancel.
    void OnChange();

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    DECLARE_MESSAGE_MAP()
};
