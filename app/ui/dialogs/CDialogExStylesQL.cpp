/*
 * Shows one of two notices that share a base class and differ only in dialog id and two phrases. A
 * run function creates the dialog on the stack and passes it to RunNotice, which runs it and turns
 * the check box into a bool for the caller. The box starts unticked on each run, since
 * m_DontShowAgain starts at 0.
 */
#include "app/ui/dialogs/CDialogExStylesQL.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/ui/dialogs/PerformanceDialogIds.h"

// Keeps the two pointers without copying the texts, so they must stay valid until BuildDialog has
// run; the string literals passed below do.
CDialogExStyles::CDialogExStyles(UINT id, const char* from, const char* to, CWnd* parent)
    : CDialog(id, parent), m_From(from), m_To(to)
{
}

CDialogExStylesQL::CDialogExStylesQL(CWnd* parent) : CDialogExStyles(IDD_EX_STYLES_QL, " the QL to MIRUVO", "MIRUVO", parent)
{
}

CDialogExStylesMIRUVO::CDialogExStylesMIRUVO(CWnd* parent)
    : CDialogExStyles(IDD_EX_STYLES_MIRUVO, "MIRUVO to the QL", "the QL", parent)
{
}

void CDialogExStyles::BuildDialog()
{
    SetWindowText("External Styles");
    auto* layout = new QVBoxLayout(this);
    CString sent, chosen;
    // For dialog 646 the phrases give "from MIRUVO to the QL." here and "in the QL manually." in
    // the next text.
    sent.Format("this information cannot be sent via MIDI from %s.", m_From);
    chosen.Format("So you have to select the  same style in %s manually.", m_To);
    for (const char* line : {"You selected an external style from the USB stick. ",
                             "Due to limitations in the MIDI implementation of the QL, ", sent.GetString(),
                             chosen.GetString()})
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

void CDialogExStyles::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // The local int serves both directions: on loading it sets the box, on saving it brings the
    // tick back.
    int ticked = m_DontShowAgain;
    DDX_Check(dx, IDC_DONT_SHOW_AGAIN, ticked);
    m_DontShowAgain = ticked;
}

namespace {

int RunNotice(CDialogExStyles& dialog, bool* dontShowAgain)
{
    const int result = static_cast<int>(dialog.DoModal());
    // The tick counts only together with OK: ticking the box and then pressing Escape gives false.
    // Whatever the caller's bool held before is overwritten; a null pointer is allowed.
    if (dontShowAgain)
        *dontShowAgain = result == IDOK && dialog.m_DontShowAgain != 0;
    return result;
}

} // namespace

int RunExternalStyleNotice(bool* dontShowAgain, CWnd* parent)
{
    CDialogExStylesQL dialog(parent);
    return RunNotice(dialog, dontShowAgain);
}

int RunExternalStyleSendNotice(bool* dontShowAgain, CWnd* parent)
{
    CDialogExStylesMIRUVO dialog(parent);
    return RunNotice(dialog, dontShowAgain);
}
