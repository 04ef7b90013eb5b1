/*
 * Lays out a settings page from what the derived page supplies, and runs its tests. BuildDialog
 * fetches the rows into m_Rows and creates the controls; DoDataExchange then writes the row values
 * into them, and OnCommand turns button ids back into row numbers for OnCheck, so the rows must be
 * made first. A page's OnCheck can call RunReceiveTest or OpenSupervisor. While a test runs,
 * m_Testing keeps a second test or a cancel from cutting into it.
 */
#include "app/ui/dialogs/CDialogMidiCheck.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/instruments/CInstrumentApplication.h"
#include "app/shared/OperationMode.h"
#include "app/ui/dialogs/CDialogSupervisorMIDI.h"
#include "app/ui/dialogs/MidiDialogIds.h"
#include "platform/ui/CEdit.h"
#include "platform/ui/UiWait.h"

namespace {

// Also the stride of the value ids: row 2, column 1 has the id IDC_CHECK_VALUE + 4 * 2 + 1. A
// fifth value in a row would get the id of the next row's first one, so both loops over the values
// stop at four.
constexpr int kValueColumns = 4;

} // namespace

// The fallback to the installed application can itself give null, so the methods test m_pApp
// before they use it.
CDialogMidiCheck::CDialogMidiCheck(UINT templateId, int page, CInstrument* arranger, CInstrumentApplication* app)
    : CDialog(templateId), m_pArranger(arranger), m_pApp(app ? app : GetInstrumentApplication()), m_Page(page)
{
}

bool CDialogMidiCheck::GetRequiredChecks()
{
    return MidiCheckPageApplies(m_Page, Mode());
}

int CDialogMidiCheck::Mode() const
{
    return m_pApp ? m_pApp->GetOperationMode() : OPERATION_MODE_STYLES_INSTRUMENT;
}

int CDialogMidiCheck::ArrangerChannel(int kind) const
{
    return m_pApp && m_pArranger ? m_pApp->GetArrangerChannel(m_pArranger->m_TypeId, kind) : -1;
}

void CDialogMidiCheck::BuildDialog()
{
    SetWindowText("Check the MIDI Settings of the Zorvan QL");
    // Asked for here and not in the constructor, where virtual calls don't reach the derived page.
    m_Rows = MakeRows();
    const std::vector<CString> path = MenuPath();
    auto* layout = new QVBoxLayout(this);

    CString caption = "MIDI Settings of the Zorvan QL-4m:";
    for (const CString& step : path)
        caption += " " + step;
    auto* instructions = AddControl<QGroupBox>(0, caption);
    auto* steps = new QVBoxLayout(instructions);
    steps->addWidget(AddControl<QLabel>(0, "=> Press the button MENU on the front panel of the QL"));
    steps->addWidget(AddControl<QLabel>(0, "=> MIDI"));
    for (const CString& step : path)
        steps->addWidget(AddControl<QLabel>(0, "=> " + step));
    layout->addWidget(instructions);

    auto* required = AddControl<QGroupBox>(0, "Required Settings");
    auto* grid = new QGridLayout(required);
    for (size_t r = 0; r < m_Rows.size(); ++r) {
        const Row& row = m_Rows[r];
        const int line = static_cast<int>(r);
        grid->addWidget(AddControl<QLabel>(0, row.label), line, 0);
        for (size_t c = 0; c < row.values.size() && c < kValueColumns; ++c) {
            auto* value = AddControl<CEdit>(IDC_CHECK_VALUE + kValueColumns * line + static_cast<int>(c));
            value->setEnabled(false);
            value->setMinimumWidth(110);
            grid->addWidget(value, line, 1 + static_cast<int>(c));
        }
        if (!row.button.IsEmpty())
            grid->addWidget(AddButton(IDC_CHECK_BUTTON + line, row.button), line, 1 + kValueColumns);
    }
    // Grid line m_Rows.size() is the first free one below the rows; the button goes into column 5,
    // under the row buttons.
    if (HasCheckAll())
        grid->addWidget(AddButton(IDC_CHECK_ALL, "Check All Parts"), static_cast<int>(m_Rows.size()), 1 + kValueColumns);
    layout->addWidget(required);
    const CString note = Note();
    if (!note.IsEmpty()) {
        auto* label = AddControl<QLabel>(0, note);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    if (HasCurrentTest()) {
        auto* test = new QHBoxLayout;
        test->addWidget(AddControl<QLabel>(0, "Current Test:"));
        auto* current = AddControl<QLabel>(IDC_CHECK_CURRENT_TEST, "");
        current->setMinimumWidth(260);
        test->addWidget(current, 1);
        layout->addLayout(test);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "Continue", true));
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(buttons);
}

void CDialogMidiCheck::DoDataExchange(CDataExchange* dx)
{
    // The fields are read-only, so there is nothing to take back on saving.
    if (dx->m_bSaveAndValidate)
        return;
    for (size_t r = 0; r < m_Rows.size(); ++r)
        for (size_t c = 0; c < m_Rows[r].values.size() && c < kValueColumns; ++c)
            SetDlgItemText(IDC_CHECK_VALUE + kValueColumns * static_cast<int>(r) + static_cast<int>(c),
                           m_Rows[r].values[c]);
}

BOOL CDialogMidiCheck::OnCommand(UINT id)
{
    const int command = static_cast<int>(id);
    // Only ids of existing rows count: with three rows, IDC_CHECK_BUTTON + 0 to + 2 reach OnCheck
    // as 0 to 2. During a test the click is swallowed, not passed on to the base.
    if (command >= IDC_CHECK_BUTTON && command < IDC_CHECK_BUTTON + static_cast<int>(m_Rows.size())) {
        if (!m_Testing)
            OnCheck(command - IDC_CHECK_BUTTON);
        return TRUE;
    }
    if (command == IDC_CHECK_ALL) {
        if (!m_Testing)
            OnCheck(-1);
        return TRUE;
    }
    return CDialog::OnCommand(id);
}

void CDialogMidiCheck::OnCancel()
{
    if (!m_Testing)
        CDialog::OnCancel();
}

void CDialogMidiCheck::RunReceiveTest(const CString& box, const std::vector<MIDI_CHECK_STEP>& steps)
{
    if (!m_pArranger || m_Testing)
        return;
    if (m_pApp)
        m_pApp->ShowMessageBox(box, MB_OK | MB_ICONINFORMATION);
    // Set before the first wait, because the window goes on handling events during UiWait and a
    // command could arrive in the middle of the steps.
    m_Testing = true;
    setEnabled(false);
    for (const MIDI_CHECK_STEP& step : steps) {
        switch (step.kind) {
        case MIDI_CHECK_STEP_TEXT:
            SetDlgItemText(IDC_CHECK_CURRENT_TEST, step.text);
            break;
        case MIDI_CHECK_STEP_SEND: {
            // The steps are const and SendMessage takes a pointer to a message that isn't, so it
            // gets a copy.
            MIDI_MESSAGE message = step.message;
            m_pArranger->SendMessage(&message, step.checksumStart, -1, -1, 0);
            break;
        }
        case MIDI_CHECK_STEP_WAIT:
            UiWait(step.waitMs);
            break;
        default:
            break;
        }
    }
    // The value fields stay grey: Qt doesn't re-enable children that were disabled on their own.
    setEnabled(true);
    m_Testing = false;
}

void CDialogMidiCheck::OpenSupervisor(int mode, bool style)
{
    if (!m_pArranger)
        return;
    CDialogSupervisorMIDI supervisor(-1, 0, mode, m_pArranger->m_TypeId, style ? 1 : 0, m_pApp, this);
    supervisor.DoModal();
}
