#include "app/ui/dialogs/CDialogExStylesQL.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/ui/dialogs/PerformanceDialogIds.h"

CDialogExStylesQL::CDialogExStylesQL(CWnd* parent) : CDialog(IDD_EX_STYLES_QL, parent)
{
}

void CDialogExStylesQL::BuildDialog()
{
    SetWindowText("External Styles");
    auto* layout = new QVBoxLayout(this);
    for (const char* line : {"You selected an external style from the USB stick. ",
                             "Due to limitations in the MIDI implementation of the QL, ",
                             "this information cannot be sent via MIDI from  the QL to MIRUVO.",
                             "So you have to select the  same style in MIRUVO manually."})
        layout->addWidget(AddControl<QLabel>(0, line));
    layout->addSpacing(8);
    layout->addWidget(
        AddControl<QCheckBox>(IDC_DONT_SHOW_AGAIN, "Do not show this message again when an external style is selected"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK", true));
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CDialogExStylesQL::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    int ticked = m_DontShowAgain;
    DDX_Check(dx, IDC_DONT_SHOW_AGAIN, ticked);
    m_DontShowAgain = ticked;
}

int RunExternalStyleNotice(bool* dontShowAgain, CWnd* parent)
{
    CDialogExStylesQL dialog(parent);
    const int result = static_cast<int>(dialog.DoModal());
    if (dontShowAgain)
        *dontShowAgain = result == IDOK && dialog.m_DontShowAgain != 0;
    return result;
}
