/*
 * Lets the user settle whether the external or the internal style counts, and reports it as 1 or
 * 2. RunExternalStyleReminder sets the two names, runs the dialog and reads the check box
 * afterwards. Both buttons must pass through a saving data exchange, or the tick would be lost.
 */
#include "app/ui/dialogs/CDialogExStylesReminder.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/ui/dialogs/PerformanceDialogIds.h"
#include "platform/ui/CEdit.h"

namespace {

// These numbers serve as button ids, dialog results and return values at once. They must stay
// equal to IDOK and IDCANCEL, because button 1 is left to the base class to handle as OK.
constexpr int kExternal = 1;
constexpr int kInternal = 2;

} // namespace

CDialogExStylesReminder::CDialogExStylesReminder(CWnd* parent) : CDialog(IDD_EX_STYLES_REMINDER, parent)
{
}

void CDialogExStylesReminder::BuildDialog()
{
    SetWindowText("Reminder");
    auto* layout = new QVBoxLayout(this);
    auto text = [&](const char* line) { layout->addWidget(AddControl<QLabel>(0, line)); };
    // Adds a read-only edit, which DoDataExchange fills later through the same id.
    auto name = [&](int id) {
        auto* edit = AddControl<CEdit>(id);
        edit->setReadOnly(true);
        edit->setMinimumWidth(320);
        layout->addWidget(edit);
    };
    text("From the UBS stick you selected the external style ");
    name(IDC_REMINDER_EXTERNAL);
    text("But in the QL the internal style ");
    name(IDC_REMINDER_INTERNAL);
    text("is still selected.");
    layout->addSpacing(6);
    text("But external styles cannot be changed with \nMIDI commands in the QL.");
    text("Therefore you were requested to change\nthe style manually in the QL via the front\npanel of the QL.");
    layout->addSpacing(6);
    text("Please select the style you want to use:");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AddButton(kExternal, "External Style", true));
    buttons->addWidget(AddButton(kInternal, "Internal Style"));
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addWidget(AddControl<QCheckBox>(IDC_DONT_SHOW_AGAIN, "Remember this selection for similar issues in the future"));
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CDialogExStylesReminder::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_REMINDER_EXTERNAL, m_ExternalStyle);
    DDX_Text(dx, IDC_REMINDER_INTERNAL, m_InternalStyle);
    int ticked = m_Remember;
    DDX_Check(dx, IDC_DONT_SHOW_AGAIN, ticked);
    m_Remember = ticked;
}

BOOL CDialogExStylesReminder::OnCommand(UINT id)
{
    // Button 1 is OK (the external style), button 2 Cancel (the internal one); both keep the box.
    if (id == kInternal) {
        // A plain cancel would close without saving, so the exchange is run here first. If it
        // fails, the dialog stays open and the command still counts as handled.
        if (!UpdateData(TRUE))
            return TRUE;
        EndDialog(kInternal);
        return TRUE;
    }
    return CDialog::OnCommand(id);
}

int RunExternalStyleReminder(const char* externalStyle, const char* internalStyle, bool* remember, CWnd* parent)
{
    CDialogExStylesReminder dialog(parent);
    // Both names must be set before DoModal, since the exchange at opening puts them into the
    // edits.
    dialog.m_ExternalStyle = externalStyle;
    dialog.m_InternalStyle = internalStyle;
    // Any result other than 1 counts as the internal style, so a dialog that ends in some other
    // way also yields 2.
    const int result = static_cast<int>(dialog.DoModal()) == kExternal ? kExternal : kInternal;
    if (remember)
        *remember = dialog.m_Remember != 0;
    return result;
}
