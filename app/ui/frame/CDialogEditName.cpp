#include "app/ui/frame/CDialogEditName.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/ui/frame/FrameIds.h"
#include "platform/ui/CEdit.h"

CDialogEditName::CDialogEditName(CWnd* parent) : CDialog(IDD_EDIT_NAME, parent)
{
}

void CDialogEditName::BuildDialog()
{
    SetWindowText("Edit Text");
    // The group "Edit Name" around the edit control; OK (the default button) and Cancel below it.
    // Texts are 8-bit; the controls are children of the dialog, found again by their ids.
    auto* layout = new QVBoxLayout(this);
    auto* group = AddControl<QGroupBox>(0, "Edit Name");
    auto* inside = new QVBoxLayout(group);
    auto* edit = AddControl<CEdit>(IDC_EDIT_TEXT);
    edit->setMinimumWidth(320);
    inside->addWidget(edit);
    layout->addWidget(group);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK", true));
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(buttons);
}

void CDialogEditName::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_EDIT_TEXT, m_Text);
}
