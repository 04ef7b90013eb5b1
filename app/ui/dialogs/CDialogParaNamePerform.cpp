/*
 * Asks for a performance's name and where to insert it in a list, or for the name alone.
 * RunPerformanceNameDialog copies a request into the dialog, runs it, and copies the result back
 * only after OK. Inside, m_Mode drives the display: DoDataExchange and the radio buttons set it,
 * and UpdateControls then shows, hides or enables the controls to match. The typed position is
 * checked when the dialog is saved, not while it is edited.
 */
#include "app/ui/dialogs/CDialogParaNamePerform.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdlib>

#include "app/arranger/PerformanceRecord.h"
#include "app/ui/dialogs/PerformanceDialogIds.h"
#include "platform/base/MessageBox.h"
#include "platform/ui/CEdit.h"

namespace {

// The radio buttons in the order of the modes 0 to 3.
constexpr int kModeButtons[4] = {IDC_INSERT_AT_HEAD, IDC_INSERT_AT_TAIL, IDC_INSERT_ALPHABETICALLY,
                                 IDC_INSERT_AT_POSITION};
// Lies outside the radio buttons' 0 to 3, so no button is checked for it and saving leaves m_Mode
// at 4.
constexpr int kRenameOnly = 4;
constexpr int kAtPosition = 3;

} // namespace

// The position comes in counted from 0 and is kept as the user sees it, counted from 1: 0 is shown
// as 1.
CDialogParaNamePerform::CDialogParaNamePerform(const char* name, int mode, int position, int count, bool nameEditable,
                                               CWnd* parent)
    : CDialog(IDD_PARA_NAME_PERFORM, parent), m_Name(name), m_Mode(mode), m_NameEditable(nameEditable ? 1 : 0),
      m_Position(position + 1), m_Count(count)
{
}

void CDialogParaNamePerform::BuildDialog()
{
    SetWindowText("Performance");
    auto* layout = new QVBoxLayout(this);
    auto* nameGroup = AddControl<QGroupBox>(IDC_PERFORMANCE_NAME_GROUP, "Name of Performance");
    auto* nameRow = new QVBoxLayout(nameGroup);
    auto* edit = AddControl<CEdit>(IDC_PERFORMANCE_NAME);
    edit->setMinimumWidth(300);
    nameRow->addWidget(edit);
    layout->addWidget(nameGroup);

    auto* modeGroup = AddControl<QGroupBox>(IDC_INSERT_MODE_GROUP, "Insert Mode");
    auto* modes = new QVBoxLayout(modeGroup);
    static const char* const kTexts[4] = {"Insert at Head of List", "Insert at Tail of List",
                                          "Insert alphabetically in List", "Insert at Poosition"};
    for (int mode = 0; mode < 4; ++mode) {
        auto* button = AddControl<QRadioButton>(kModeButtons[mode], kTexts[mode]);
        // A change of mode toggles two buttons, one off and one on; only the one going on sets the
        // mode.
        connect(button, &QRadioButton::toggled, this, [this, mode](bool on) {
            if (on)
                OnModeChosen(mode);
        });
        if (mode == kAtPosition) {
            auto* row = new QHBoxLayout;
            row->addWidget(button);
            auto* position = AddControl<CEdit>(IDC_INSERT_POSITION);
            position->setMaximumWidth(60);
            row->addWidget(position);
            row->addStretch(1);
            modes->addLayout(row);
        } else {
            modes->addWidget(button);
        }
    }
    layout->addWidget(modeGroup);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK", true));
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(buttons);
    // The window follows the size its layout asks for, so it shrinks when UpdateControls hides the
    // insert mode group.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CDialogParaNamePerform::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_PERFORMANCE_NAME, m_Name);
    if (!dx->m_bSaveAndValidate) {
        // Checking a button fires toggled and so OnModeChosen, which only stores the same mode
        // again.
        for (int mode = 0; mode < 4; ++mode)
            CheckDlgButton(kModeButtons[mode], m_Mode == mode ? 1 : 0);
        CString position;
        position.Format("%d", m_Position);
        SetDlgItemText(IDC_INSERT_POSITION, position);
    } else {
        for (int mode = 0; mode < 4; ++mode)
            if (IsDlgButtonChecked(kModeButtons[mode]))
                m_Mode = mode;
        CString text;
        GetDlgItemText(IDC_INSERT_POSITION, text);
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        // The whole text must be a number: "12a" stops at the "a" and fails. Empty text has to be
        // tested separately, since there strtol stops at the terminator at once and would pass as
        // 0.
        const bool number = !text.IsEmpty() && end && *end == '\0';
        // Only mode 3 needs a valid position, so bad text doesn't block the other modes. With
        // m_Count 8, 1 and 8 are accepted, 0 and 9 refused.
        if (m_Mode == kAtPosition && (!number || value < 1 || value > m_Count)) {
            CString message;
            message.Format("Please enter an integer between 1 and %d.", m_Count);
            ShowMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
            if (QWidget* edit = GetDlgItem(IDC_INSERT_POSITION))
                edit->setFocus();
            // Marks the exchange as failed. m_Position keeps its old value, while the name and the
            // mode have already been taken over.
            dx->m_bFail = true;
            return;
        }
        if (number)
            m_Position = static_cast<int>(value);
    }
    UpdateControls();
}

void CDialogParaNamePerform::OnModeChosen(int mode)
{
    m_Mode = mode;
    UpdateControls();
}

void CDialogParaNamePerform::UpdateControls()
{
    if (QWidget* edit = GetDlgItem(IDC_PERFORMANCE_NAME))
        edit->setEnabled(m_NameEditable != 0);
    // Rename only hides the insert controls altogether; in modes 0 to 2 the position field stays
    // visible but greyed.
    const bool choices = m_Mode != kRenameOnly;
    for (int id : {IDC_INSERT_AT_HEAD, IDC_INSERT_AT_TAIL, IDC_INSERT_AT_POSITION, IDC_INSERT_ALPHABETICALLY,
                   IDC_INSERT_MODE_GROUP, IDC_INSERT_POSITION})
        if (QWidget* control = GetDlgItem(id))
            control->setVisible(choices);
    if (QWidget* position = GetDlgItem(IDC_INSERT_POSITION))
        position->setEnabled(m_Mode == kAtPosition);
}

bool RunPerformanceNameDialog(PERFORMANCE_NAME_REQUEST* request, CWnd* parent)
{
    if (!request)
        return false;
    CDialogParaNamePerform dialog(request->name, request->mode, request->position, request->count,
                                  request->nameEditable, parent);
    // On Cancel the request is left as it came in.
    if (dialog.DoModal() != IDOK)
        return false;
    request->name = dialog.m_Name;
    request->mode = dialog.m_Mode;
    request->position = dialog.GetPosition();
    return true;
}
