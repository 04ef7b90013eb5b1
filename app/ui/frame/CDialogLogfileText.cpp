#include "app/ui/frame/CDialogLogfileText.h"

#include "app/ui/frame/FrameIds.h"
#include "app/ui/frame/TextEntryLayout.h"

CDialogLogfileText::CDialogLogfileText() : CDialog(IDD_LOGFILE_TEXT)
{
}

void CDialogLogfileText::BuildDialog()
{
    SetWindowText("Logfile");
    BuildTextEntryLayout(this, "Comment to be added to Logfile(s)", AddControl<CEdit>(IDC_EDIT_TEXT),
                         AddButton(IDOK, "OK", true), AddButton(IDCANCEL, "Cancel"));
}

void CDialogLogfileText::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_EDIT_TEXT, m_Comment);
}
