/*
 * Lays out a one-line edit control above OK, the default button, and Cancel, and ties the control
 * to m_Comment through the data exchange.
 */
#include "app/ui/frame/CDialogLogfileText.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/ui/frame/FrameIds.h"
#include "platform/ui/CEdit.h"

CDialogLogfileText::CDialogLogfileText(CWnd* parent) : CDialog(IDD_LOGFILE_TEXT, parent)
{
}

void CDialogLogfileText::BuildDialog()
{
    SetWindowText("Logfile");
    auto* layout = new QVBoxLayout(this);
    auto* group = AddControl<QGroupBox>(0, "Comment to be added to Logfile(s)");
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

void CDialogLogfileText::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // Works in both directions: the member fills the control when the dialog opens, and OK copies
    // the text back.
    DDX_Text(dx, IDC_EDIT_TEXT, m_Comment);
}
