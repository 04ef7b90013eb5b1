#include "app/ui/frame/CDialogEditName.h"

#include "app/ui/frame/FrameIds.h"
#include "app/ui/frame/TextEntryLayout.h"

CDialogEditName::CDialogEditName() : CDialog(IDD_EDIT_NAME)
{
}

void CDialogEditName::BuildDialog()
{
    SetWindowText("Edit Text");
    BuildTextEntryLayout(this, "Edit Name", AddControl<CEdit>(IDC_EDIT_TEXT), AddButton(IDOK, "OK", true),
                         AddButton(IDCANCEL, "Cancel"));
}

void CDialogEditName::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_EDIT_TEXT, m_Text);
}
