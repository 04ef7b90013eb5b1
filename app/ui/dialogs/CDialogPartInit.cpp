/*
 * Runs the reset of an instrument's controllers from the user's ticks to the finished send. The
 * exchange copies the ticks and the mode into m_Choice, while the part gets there through a signal
 * of the combo box. OnOK hands a copy of that choice to SendPartInit on m_Worker. The worker then
 * posts a finish to the user-interface thread, where Finished closes the dialog. From OnOK to
 * Finished, m_Sending holds off a second Apply and a Cancel.
 */
#include "app/ui/dialogs/CDialogPartInit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/shared/OperationMode.h"
#include "app/ui/dialogs/DeviceDialogIds.h"
#include "app/ui/dialogs/DialogCombos.h"
#include "platform/thread/UIThread.h"

BEGIN_MESSAGE_MAP(CDialogPartInit, CDialog)
    ON_BN_CLICKED(IDC_PART_INIT_ALL, OnSelectAll)
    ON_BN_CLICKED(IDC_PART_INIT_NONE, OnSelectNone)
    ON_BN_CLICKED(IDC_PART_INIT_CC, OnControlChange)
    ON_BN_CLICKED(IDC_PART_INIT_SYSEX, OnSysEx)
END_MESSAGE_MAP()

namespace {

// The index is the group number used throughout: the check box is IDC_PART_INIT_FIRST_CHECK plus
// the index and the tick is m_Choice.Groups at the index. The order must therefore stay in step
// with PartInit.h.
const char* const kGroupTexts[PART_INIT_GROUPS] = {
    "CC 16", "CC 17", "CC 18", "CC 19", "CC 20", "CC 50", "CC 51", "CC 52", "CC 53", "CC 54", "CC 91 (Chorus)",
    "CC 93 (Reverb)", "Attack, Decay, Release", "Filter Resonance and Cutoff", "Vibrato (Depth, Rate, Delay)",
    "Equalizer"};
// The groups that only control changes have (1503 to 1510).
constexpr int kFirstControlChangeOnly = 2;
// Inclusive, so 2 to 9 covers "CC 18" to "CC 54" in kGroupTexts.
constexpr int kLastControlChangeOnly = 9;
// What "Select All" and "Select None" touch in SysEx mode.
constexpr int kSysExGroups[] = {0, 1, 10, 11, 12, 13, 14};
// How long the dialog waits for a send still running when it goes (ms).
constexpr DWORD kWorkerBound = 30000;

bool ControlChangeOnly(int group)
{
    return group >= kFirstControlChangeOnly && group <= kLastControlChangeOnly;
}

} // namespace

CDialogPartInit::CDialogPartInit(CInstrument* instrument, int labelArgument, CInstrumentApplication* app, CWnd* parent)
    : CDialog(IDD_PART_INIT, parent), m_pInstrument(instrument), m_pApp(app), m_LabelArgument(labelArgument)
{
    // Holds until FillParts stores the value of the first entry.
    m_Choice.Part = -1;
}

CDialogPartInit::~CDialogPartInit()
{
    *m_Alive = false;
    // The flag is cleared before this wait because the worker can still post its finish meanwhile.
    // That finish then sees false, or an expired pointer, and leaves the dead dialog alone.
    m_Worker.WaitIdle(kWorkerBound);
    m_Worker.Stop();
}

void CDialogPartInit::BuildDialog()
{
    SetWindowText("Initialize Part Settings");
    auto* layout = new QVBoxLayout(this);
    auto* parts = AddControl<CComboBox>(IDC_PART_INIT_PARTS);
    parts->setMinimumWidth(300);
    layout->addWidget(parts);

    auto* groups = AddControl<QGroupBox>(0, "Controllers to initialize");
    auto* grid = new QGridLayout(groups);
    // Eight rows to a column: group 10 lands in row 10 % 8 = 2 of column 10 / 8 = 1.
    for (int g = 0; g < PART_INIT_GROUPS; ++g)
        grid->addWidget(AddControl<QCheckBox>(IDC_PART_INIT_FIRST_CHECK + g, kGroupTexts[g]), g % 8, g / 8);
    layout->addWidget(groups);

    auto* selection = new QHBoxLayout;
    selection->addWidget(AddButton(IDC_PART_INIT_ALL, "Select All"));
    selection->addWidget(AddButton(IDC_PART_INIT_NONE, "Select None"));
    selection->addStretch(1);
    layout->addLayout(selection);

    auto* mode = AddControl<QGroupBox>(0, "Transmission");
    auto* modeRow = new QHBoxLayout(mode);
    modeRow->addWidget(AddControl<QRadioButton>(IDC_PART_INIT_CC, "CC MIDI Messages"));
    modeRow->addWidget(AddControl<QRadioButton>(IDC_PART_INIT_SYSEX, "Sys Ex MIDI Messages"));
    layout->addWidget(mode);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "Apply", true));
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(buttons);
    // Ties the window to the size its layout asks for, so the user can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

BOOL CDialogPartInit::OnInitDialog()
{
    // Makes the next exchange fill the part list anew.
    m_Filled = false;
    const BOOL result = CDialog::OnInitDialog();
    // Needs the radio buttons in their final state, hence after the base class has initialised the
    // dialog.
    EnableControlChangeGroups();
    // A dialog initialised a second time would otherwise run the handler twice for one change.
    QObject::disconnect(m_Changed);
    // DoDataExchange does not read the part, so this connection is what carries the user's pick
    // into m_Choice.
    m_Changed = QObject::connect(&m_Parts, &QComboBox::currentIndexChanged, this,
                                 [this](int) { m_Choice.Part = ComboSelectedItem(&m_Parts, m_Choice.Part); });
    return result;
}

// Works in both directions: saving reads the ticks and the mode from the controls, loading writes
// them there.
void CDialogPartInit::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_PART_INIT_PARTS, m_Parts);
    for (int g = 0; g < PART_INIT_GROUPS; ++g)
        DDX_Check(dx, IDC_PART_INIT_FIRST_CHECK + g, m_Choice.Groups[g]);
    if (dx->m_bSaveAndValidate) {
        m_ModeButton = IsDlgButtonChecked(IDC_PART_INIT_SYSEX) == BST_CHECKED ? 1 : 0;
    } else {
        m_ModeButton = m_Choice.Mode == PART_INIT_SYSEX ? 1 : 0;
        CheckDlgButton(IDC_PART_INIT_CC, m_ModeButton == 0 ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(IDC_PART_INIT_SYSEX, m_ModeButton == 1 ? BST_CHECKED : BST_UNCHECKED);
    }
    // Also run when loading, so a mode other than PART_INIT_SYSEX ends up as
    // PART_INIT_CONTROL_CHANGE.
    m_Choice.Mode = m_ModeButton == 1 ? PART_INIT_SYSEX : PART_INIT_CONTROL_CHANGE;
    // Must follow DDX_Control, which binds m_Parts to the combo box that FillParts writes to.
    if (!m_Filled) {
        m_Filled = true;
        FillParts();
    }
}

void CDialogPartInit::FillParts()
{
    // Clearing and adding would otherwise signal index changes halfway through; the choice is set
    // explicitly at the end instead.
    const QSignalBlocker quiet(&m_Parts);
    m_Parts.ResetContent();
    ComboAddItem(&m_Parts, "All Parts of Instrument", PART_INIT_ALL_PARTS);
    ComboAddItem(&m_Parts, "All Tone Parts", PART_INIT_TONE_PARTS);
    // Without an application the list is built as for the styles mode.
    const int mode = m_pApp ? m_pApp->GetOperationMode() : OPERATION_MODE_STYLES_INSTRUMENT;
    if (ModeFlag(mode, MODE_FLAG_STYLE_PARTS))
        ComboAddItem(&m_Parts, "All Style Parts", PART_INIT_STYLE_PARTS);
    else
        ComboAddItem(&m_Parts, "All Song Parts", PART_INIT_SONG_PARTS);
    CWorkspaceSettings* settings = m_pApp ? m_pApp->GetWorkspaceSettings() : nullptr;
    // The item data is the 0-based part while the label is asked for with part + 1, so part 0 is
    // labelled as number 1. Without an instrument only the three collective entries remain.
    for (int part = 0; m_pInstrument && part < m_pInstrument->m_PartCount; ++part) {
        CString label;
        m_pInstrument->FormatPartLabel(m_LabelArgument, &label, false, part + 1, -1, settings);
        ComboAddItem(&m_Parts, label, part);
    }
    m_Parts.SetCurSel(0);
    m_Choice.Part = ComboSelectedItem(&m_Parts, PART_INIT_ALL_PARTS);
}

// Changes only whether groups 2 to 9 can be clicked; their ticks stay, which is why OnSysEx clears
// them itself.
void CDialogPartInit::EnableControlChangeGroups()
{
    const bool controlChange = IsDlgButtonChecked(IDC_PART_INIT_SYSEX) != BST_CHECKED;
    for (int g = kFirstControlChangeOnly; g <= kLastControlChangeOnly; ++g)
        if (QWidget* box = GetDlgItem(IDC_PART_INIT_FIRST_CHECK + g))
            box->setEnabled(controlChange);
}

// Groups 2 to 9 follow only in control change mode; in SysEx mode they stay as OnSysEx left them.
void CDialogPartInit::SelectGroups(bool on)
{
    const bool controlChange = IsDlgButtonChecked(IDC_PART_INIT_SYSEX) != BST_CHECKED;
    for (int g : kSysExGroups)
        CheckDlgButton(IDC_PART_INIT_FIRST_CHECK + g, on ? BST_CHECKED : BST_UNCHECKED);
    for (int g = 0; controlChange && g < PART_INIT_GROUPS; ++g)
        if (ControlChangeOnly(g))
            CheckDlgButton(IDC_PART_INIT_FIRST_CHECK + g, on ? BST_CHECKED : BST_UNCHECKED);
}

// Ticks that OnSysEx removed do not come back; the boxes are merely enabled again.
void CDialogPartInit::OnControlChange()
{
    CheckDlgButton(IDC_PART_INIT_CC, BST_CHECKED);
    CheckDlgButton(IDC_PART_INIT_SYSEX, BST_UNCHECKED);
    EnableControlChangeGroups();
}

void CDialogPartInit::OnSysEx()
{
    CheckDlgButton(IDC_PART_INIT_SYSEX, BST_CHECKED);
    CheckDlgButton(IDC_PART_INIT_CC, BST_UNCHECKED);
    // The exchange reads a box whether it is enabled or not, so a tick left under a disabled box
    // would still go into the choice.
    for (int g = kFirstControlChangeOnly; g <= kLastControlChangeOnly; ++g)
        CheckDlgButton(IDC_PART_INIT_FIRST_CHECK + g, BST_UNCHECKED);
    EnableControlChangeGroups();
}

void CDialogPartInit::OnOK()
{
    if (m_Sending || !UpdateData(TRUE))
        return;
    m_Sending = true;
    // The controls rest while the messages go out.
    setEnabled(false);
    if (m_pApp)
        m_pApp->ShowProgressDialog(true);
    // The worker gets copies of the pointers and the choice, so the send itself never reads the
    // dialog. Instrument and application must outlive the send.
    CInstrument* instrument = m_pInstrument;
    CInstrumentApplication* app = m_pApp;
    const PART_INIT_CHOICE choice = m_Choice;
    std::weak_ptr<bool> alive = m_Alive;
    // Captures the dialog but touches it only after the flag proves it is still there. The weak
    // pointer lets the flag die with the dialog.
    auto finish = [this, alive] {
        if (auto flag = alive.lock(); flag && *flag)
            Finished();
    };
    const bool started = m_Worker.Run(
        [instrument, app, choice, finish] {
            SendPartInit(instrument, choice, [app](int part, int count) {
                if (app)
                    app->UpdateProgressDialog(part, count);
            });
            // Finished works on widgets, so it has to run on the user-interface thread and not on
            // the worker.
            UIThreadPost(finish);
        },
        "Initialize parts");
    // On this path the call returns only after the send, and Finished is called directly, since
    // the dialog can't have gone meanwhile.
    if (!started) {
        // Without a worker the messages go out from here.
        SendPartInit(instrument, choice, [app](int part, int count) {
            if (app)
                app->UpdateProgressDialog(part, count);
        });
        Finished();
    }
}

// Common end of both ways of sending; undoes what OnOK set up before closing.
void CDialogPartInit::Finished()
{
    if (m_pApp)
        m_pApp->ShowProgressDialog(false);
    setEnabled(true);
    m_Sending = false;
    EndDialog(IDOK);
}

// During a send the request is dropped, not remembered: the dialog then closes through Finished.
void CDialogPartInit::OnCancel()
{
    if (!m_Sending)
        CDialog::OnCancel();
}
