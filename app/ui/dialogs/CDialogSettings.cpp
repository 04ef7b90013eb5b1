/*
 * Edits a private copy of the global settings, m_Settings, through one window. DoDataExchange
 * moves values between that copy and the controls, while the combo handlers and OnCommand change
 * the copy as soon as the user acts. Refresh then brings the dependent buttons, captions and the
 * factor field into line with the copy. The settings dialogs of the arranger and the controllers
 * work on copies of single records, which are taken back here after IDOK. m_Exchanging tells the
 * combo handlers to ignore changes the code makes itself.
 */
#include "app/ui/dialogs/CDialogSettings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/application/SettingsDialogRules.h"
#include "app/instruments/CInstrument.h"
#include "app/ui/dialogs/CDialogSettingsController.h"
#include "app/ui/dialogs/CDialogSettingsQL.h"
#include "app/ui/dialogs/CSettingsDialogApplication.h"
#include "app/ui/dialogs/DialogCombos.h"
#include "app/ui/dialogs/SettingsDialogIds.h"
#include "app/ui/frame/ShellRoutines.h"
#include "platform/base/MessageBox.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/CEdit.h"

namespace {

// The three arrays run in parallel: index i means the same controller in each, so their order must
// be changed together.
constexpr int kControllerIds[3] = {INSTRUMENT_CONTROLLER_1, INSTRUMENT_CONTROLLER_2, INSTRUMENT_CONTROLLER_3};
constexpr int kControllerBoxes[3] = {IDC_SETTINGS_CONTROLLER_1, IDC_SETTINGS_CONTROLLER_2, IDC_SETTINGS_CONTROLLER_3};
constexpr int kControllerButtons[3] = {IDC_SETTINGS_CONTROLLER_1_SETTINGS, IDC_SETTINGS_CONTROLLER_2_SETTINGS,
                                       IDC_SETTINGS_CONTROLLER_3_SETTINGS};

void Show(CWnd* window, int id, bool show)
{
    if (QWidget* control = window->GetDlgItem(id))
        control->setVisible(show);
}

} // namespace

// With settings null, m_Settings keeps its default values.
CDialogSettings::CDialogSettings(const CWorkspaceSettings* settings, CSettingsDialogApplication* app, int /*unused*/,
                                 CWnd* parent)
    : CDialog(IDD_SETTINGS, parent), m_pApp(app)
{
    if (settings)
        m_Settings = *settings;
}

void CDialogSettings::BuildDialog()
{
    SetWindowText("Global Settings");
    auto* layout = new QVBoxLayout(this);

    auto* instruments = AddControl<QGroupBox>(0, "Instruments");
    auto* instrumentsLayout = new QGridLayout(instruments);
    instrumentsLayout->addWidget(AddControl<QCheckBox>(IDC_SETTINGS_MODULE, "Zorvan Cantara 2"), 0, 0);
    instrumentsLayout->addWidget(AddButton(IDC_SETTINGS_MODULE_SETTINGS, "Settings"), 0, 2);
    instrumentsLayout->addWidget(AddControl<QLabel>(IDC_SETTINGS_ARRANGER_LABEL, "Zorvan Arranger Series:"), 1, 0);
    m_pArrangers = AddControl<CComboBox>(IDC_SETTINGS_ARRANGER);
    m_pArrangers->setMinimumWidth(240);
    instrumentsLayout->addWidget(m_pArrangers, 1, 1);
    instrumentsLayout->addWidget(AddButton(IDC_SETTINGS_ARRANGER_SETTINGS, "Settings"), 1, 2);
    layout->addWidget(instruments);

    auto* controllers = AddControl<QGroupBox>(0, "MIDI Controller");
    auto* controllersLayout = new QGridLayout(controllers);
    // The captions set here are placeholders; Refresh replaces them with texts built from the
    // controllers' model names.
    for (int i = 0; i < 3; ++i) {
        CString text;
        text.Format("Controller %d", i + 1);
        controllersLayout->addWidget(AddControl<QCheckBox>(kControllerBoxes[i], text), i, 0);
        controllersLayout->addWidget(AddButton(kControllerButtons[i], "Settings"), i, 2);
    }
    controllersLayout->setColumnStretch(1, 1);
    layout->addWidget(controllers);

    auto* display = new QHBoxLayout;
    auto* size = AddControl<QGroupBox>(0, "Display: Size of Panels");
    auto* sizeLayout = new QGridLayout(size);
    m_pScreenSizes = AddControl<CComboBox>(IDC_SETTINGS_SCREEN_SIZE);
    sizeLayout->addWidget(m_pScreenSizes, 0, 0, 1, 2);
    sizeLayout->addWidget(AddControl<QLabel>(0, "Factor for Size:"), 1, 0);
    sizeLayout->addWidget(AddControl<CEdit>(IDC_SETTINGS_FACTOR), 1, 1);
    display->addWidget(size);
    auto* parts = AddControl<QGroupBox>(0, "Display of Part Properties");
    auto* partsLayout = new QVBoxLayout(parts);
    partsLayout->addWidget(AddControl<QRadioButton>(IDC_SETTINGS_PART_WINDOWS, "Individual window for each part"));
    partsLayout->addWidget(AddControl<QRadioButton>(IDC_SETTINGS_PART_SAME_WINDOW, "All Parts in same window"));
    display->addWidget(parts);
    layout->addLayout(display);

    auto* song = AddControl<QGroupBox>(0, "Song Display in Instrument View");
    auto* songLayout = new QVBoxLayout(song);
    songLayout->addWidget(
        AddControl<QCheckBox>(IDC_SETTINGS_SONG_MODE, "Show in Instrument View only Parts assigned to a track of the song"));
    layout->addWidget(song);

    auto* directory = AddControl<QGroupBox>(0, "System path for MIRUVO's internal data");
    auto* directoryLayout = new QHBoxLayout(directory);
    auto* path = AddControl<CEdit>(IDC_SETTINGS_DIRECTORY);
    // The path is read-only so that it changes only through OnChangeDirectory, which also writes
    // the files.
    path->setReadOnly(true);
    path->setMinimumWidth(360);
    directoryLayout->addWidget(path, 1);
    directoryLayout->addWidget(AddButton(IDC_SETTINGS_CHANGE_DIRECTORY, "Change"));
    layout->addWidget(directory);

    auto* logs = AddControl<QGroupBox>(0, "Settings for Logfiles ");
    auto* logsLayout = new QVBoxLayout(logs);
    logsLayout->addWidget(AddControl<QCheckBox>(IDC_SETTINGS_LOG_HEX, "Hex Values (instead of decimal)"));
    layout->addWidget(logs);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK", true));
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(buttons);

    // Handlers for a choice by the user. Each writes the choice into m_Settings and calls Refresh,
    // because the visible buttons and the factor field depend on it.
    QObject::connect(m_pArrangers, &QComboBox::currentIndexChanged, this, [this](int) {
        if (m_Exchanging)
            return;
        SelectArrangerItem(&m_Settings, ComboSelectedItem(m_pArrangers, ARRANGER_ITEM_NONE));
        Refresh();
    });
    QObject::connect(m_pScreenSizes, &QComboBox::currentIndexChanged, this, [this](int) {
        if (m_Exchanging)
            return;
        // The present value doubles as the fallback, so an empty selection changes nothing.
        m_Settings.m_ScreenSize = ComboSelectedItem(m_pScreenSizes, m_Settings.m_ScreenSize);
        Refresh();
    });
}

// Rebuilds the arranger combo from ArrangerItems and selects the entry that matches m_Settings. An
// item number is an instrument id plus ARRANGER_ITEM_OFFSET, so the offset is taken off again to
// find the names.
void CDialogSettings::FillArrangers()
{
    // Emptying and filling the combo moves its current index; unblocked, that could reach the
    // handler and replace the arranger in m_Settings with a passing selection.
    const QSignalBlocker quiet(m_pArrangers);
    m_pArrangers->ResetContent();
    for (int item : ArrangerItems) {
        CString text("-- No Arranger --");
        if (item != ARRANGER_ITEM_NONE) {
            CInstrument* arranger = m_pApp ? m_pApp->FindInstrument(item - ARRANGER_ITEM_OFFSET) : nullptr;
            text.Format("%s %s", arranger ? arranger->m_MakerName.GetString() : "",
                        arranger ? arranger->m_ModelName.GetString() : "");
        }
        ComboAddItem(m_pArrangers, text, item);
    }
    ComboSelectItem(m_pArrangers, ArrangerItemOfSettings(m_Settings));
    // Writes the selection back, so that m_Settings agrees with what the combo shows; if nothing
    // could be selected, that is ARRANGER_ITEM_NONE.
    SelectArrangerItem(&m_Settings, ComboSelectedItem(m_pArrangers, ARRANGER_ITEM_NONE));
}

void CDialogSettings::FillScreenSizes()
{
    const QSignalBlocker quiet(m_pScreenSizes);
    m_pScreenSizes->ResetContent();
    for (const SCREEN_SIZE_ITEM& item : ScreenSizeItems)
        ComboAddItem(m_pScreenSizes, item.Text, item.Preset);
    ComboSelectItem(m_pScreenSizes, m_Settings.m_ScreenSize);
    // As with the arrangers, the copy takes over what is really selected, and keeps its value when
    // nothing is.
    m_Settings.m_ScreenSize = ComboSelectedItem(m_pScreenSizes, m_Settings.m_ScreenSize);
}

// Runs in both directions: m_bSaveAndValidate false fills the controls, true reads them. The two
// combos are refilled from m_Settings either way, as their handlers have already stored what the
// user chose.
void CDialogSettings::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    m_Exchanging = true;
    // The sound module is never enabled here.
    Show(this, IDC_SETTINGS_MODULE, false);
    if (INSTRUMENT_SETTINGS* module = m_Settings.GetInstrumentSettings(INSTRUMENT_SOUND_MODULE))
        module->m_Enabled = 0;
    FillArrangers();
    // DDX_Check sets the box from enabled when loading and sets enabled from the box when saving.
    // Writing the value back is right in both cases; on loading it only reduces the flag to 0 or
    // 1.
    for (int i = 0; i < 3; ++i) {
        INSTRUMENT_SETTINGS* record = m_Settings.GetInstrumentSettings(kControllerIds[i]);
        int enabled = record && record->m_Enabled ? 1 : 0;
        DDX_Check(dx, kControllerBoxes[i], enabled);
        if (record)
            record->m_Enabled = static_cast<BYTE>(enabled);
    }
    // A mode other than 0 or 1 checks neither button. On saving, the mode is replaced only if one
    // of them is checked, so such a value survives.
    int individual = m_Settings.m_PartWindowMode == 0 ? 1 : 0;
    int same = m_Settings.m_PartWindowMode == 1 ? 1 : 0;
    DDX_Check(dx, IDC_SETTINGS_PART_WINDOWS, individual);
    DDX_Check(dx, IDC_SETTINGS_PART_SAME_WINDOW, same);
    if (dx->m_bSaveAndValidate && (individual || same))
        m_Settings.m_PartWindowMode = individual ? 0 : 1;
    // Any song mode other than 1 counts as off and is stored as 0, also when the dialog is only
    // being filled.
    int songMode = m_Settings.m_SongMode == 1 ? 1 : 0;
    DDX_Check(dx, IDC_SETTINGS_SONG_MODE, songMode);
    m_Settings.m_SongMode = songMode;
    FillScreenSizes();
    // The factor is kept as a whole percentage but shown as a decimal number: 125 is multiplied by
    // 0.01 and appears as 1.25. The field is parsed whichever size is selected, even while it is
    // disabled.
    if (dx->m_bSaveAndValidate) {
        CString text;
        GetDlgItemText(IDC_SETTINGS_FACTOR, text);
        int percent = 0;
        if (!ScreenSizeFactorPercent(text, &percent)) {
            AfxMessageBox("Please enter a number between 0.50 and 2.00.", MB_OK | MB_ICONEXCLAMATION);
            // The exchange goes on after a bad factor, so the other controls are still read; only
            // m_ScreenSizeFactor keeps its old value.
            dx->m_bFail = true;
        } else {
            m_Settings.m_ScreenSizeFactor = percent;
        }
    } else {
        SetDlgItemText(IDC_SETTINGS_FACTOR, ScreenSizeFactorText(m_Settings.m_ScreenSizeFactor * 0.01));
    }
    DDX_Text(dx, IDC_SETTINGS_DIRECTORY, m_Settings.m_SystemDataDirectory);
    int hex = m_Settings.m_LogfileHex ? 1 : 0;
    DDX_Check(dx, IDC_SETTINGS_LOG_HEX, hex);
    m_Settings.m_LogfileHex = static_cast<BYTE>(hex);
    // Cleared before Refresh, which touches neither combo and so needs no guard.
    m_Exchanging = false;
    Refresh();
}

// Derives the state of the dependent controls from m_Settings alone. It must follow every change
// of the copy that affects an enabled flag or the screen size.
void CDialogSettings::Refresh()
{
    Show(this, IDC_SETTINGS_MODULE_SETTINGS, m_Settings.IsInstrumentEnabled(INSTRUMENT_SOUND_MODULE));
    // This button stays visible even with no arranger chosen; OnArrangerSettings returns early if
    // there is no record for the active model.
    Show(this, IDC_SETTINGS_ARRANGER_SETTINGS, true);
    for (int i = 0; i < 3; ++i) {
        Show(this, kControllerButtons[i], m_Settings.IsInstrumentEnabled(kControllerIds[i]));
        CInstrument* controller = m_pApp ? m_pApp->FindInstrument(kControllerIds[i]) : nullptr;
        SetDlgItemText(kControllerBoxes[i], ControllerBoxText(controller ? controller->m_ModelName : CString(), i + 1));
    }
    // Only the user-defined size lets the factor be typed. For the other sizes the field shows the
    // computed scale, which therefore has to be worked out first.
    const bool userDefined = m_Settings.m_ScreenSize == SCREEN_SIZE_USER_DEFINED;
    if (QWidget* factor = GetDlgItem(IDC_SETTINGS_FACTOR))
        factor->setEnabled(userDefined);
    if (!userDefined) {
        m_Settings.ComputeDisplayScale();
        SetDlgItemText(IDC_SETTINGS_FACTOR, ScreenSizeFactorText(m_Settings.m_DisplayScale));
    }
}

BOOL CDialogSettings::OnCommand(UINT id)
{
    switch (id) {
    case IDC_SETTINGS_ARRANGER_SETTINGS:
        OnArrangerSettings();
        return TRUE;
    case IDC_SETTINGS_CONTROLLER_1:
    case IDC_SETTINGS_CONTROLLER_2:
    case IDC_SETTINGS_CONTROLLER_3:
        // A click toggles the flag in the record instead of reading the box. This works only while
        // box and record agree, so code that changes one must change the other, as
        // OnControllerSettings does. Without a record the click has no effect on the settings.
        for (int i = 0; i < 3; ++i)
            if (static_cast<UINT>(kControllerBoxes[i]) == id)
                if (INSTRUMENT_SETTINGS* record = m_Settings.GetInstrumentSettings(kControllerIds[i]))
                    record->m_Enabled = record->m_Enabled ? 0 : 1;
        Refresh();
        return TRUE;
    case IDC_SETTINGS_CONTROLLER_1_SETTINGS:
        OnControllerSettings(0);
        return TRUE;
    case IDC_SETTINGS_CONTROLLER_2_SETTINGS:
        OnControllerSettings(1);
        return TRUE;
    case IDC_SETTINGS_CONTROLLER_3_SETTINGS:
        OnControllerSettings(2);
        return TRUE;
    case IDC_SETTINGS_CHANGE_DIRECTORY:
        OnChangeDirectory();
        return TRUE;
    default:
        return CDialog::OnCommand(id);
    }
}

// Opens the settings of the active arranger model on a copy of its record. The record is written
// only after IDOK, or to disable the arranger after a device error.
void CDialogSettings::OnArrangerSettings()
{
    const int model = m_Settings.GetActiveQLModel();
    INSTRUMENT_SETTINGS* record = m_Settings.GetInstrumentSettings(model);
    if (!record || !m_pApp)
        return;
    CDialogSettingsQL dialog(model, record, &m_pApp->GetMidiDevices(), m_pApp, &m_Settings, this);
    if (dialog.DoModal() == IDOK) {
        *record = dialog.m_Record;
        // The operation mode belongs to the settings as a whole and not to the record, so it is
        // taken over separately.
        m_Settings.m_OperationMode.store(dialog.m_OperationMode);
    } else if (dialog.m_Error != 0 && !dialog.m_Record.m_Enabled) {
        // A device was missing and the user chose to disable the arranger.
        record->m_Enabled = 0;
        // No signal blocker is used here, so the flag is what keeps the combo handler from running
        // SelectArrangerItem on a selection that merely follows the settings.
        m_Exchanging = true;
        ComboSelectItem(m_pArrangers, ArrangerItemOfSettings(m_Settings));
        m_Exchanging = false;
    }
    Refresh();
}

// number is the index 0 to 2 into the parallel arrays, not an instrument id; the button for
// "Controller 3" passes 2.
void CDialogSettings::OnControllerSettings(int number)
{
    const int id = kControllerIds[number];
    INSTRUMENT_SETTINGS* record = m_Settings.GetInstrumentSettings(id);
    if (!record || !m_pApp)
        return;
    CDialogSettingsController dialog(id, record, &m_pApp->GetMidiDevices(), &m_Settings, m_pApp, this);
    if (dialog.DoModal() == IDOK) {
        *record = dialog.m_Record;
    } else if (dialog.m_Error != 0) {
        // Unlike the arranger, no look at the dialog's m_Enabled is needed:
        // CDialogSettingsController::OnCancel clears it whenever it leaves an error. The box is
        // unchecked along with the record to keep the two in step for the next click.
        record->m_Enabled = 0;
        CheckDlgButton(kControllerBoxes[number], 0);
    }
    Refresh();
}

// Asks for a folder until the system data could be written there or the user cancels. The old path
// is kept aside because each attempt already puts the new folder into m_Settings, and a cancel
// after a failed attempt must undo that.
void CDialogSettings::OnChangeDirectory()
{
    if (!m_pApp)
        return;
    const CString remembered = m_Settings.m_SystemDataDirectory;
    for (;;) {
        char folder[260] = {};
        HWND owner = GetSafeHwnd();
        if (!BrowseForFolder(&owner, folder, sizeof folder, true)) {
            // Cancelled: the directory stays as it was and nothing is written.
            m_Settings.m_SystemDataDirectory = remembered;
            break;
        }
        m_Settings.m_SystemDataDirectory = folder;
        // The files go into the directory chosen, so that they are there when the program ends.
        if (m_pApp->WriteSystemDataInto(m_Settings.m_SystemDataDirectory))
            break;
        CString text;
        text.Format("Problem to write system files into the new system directory!\nPlease check if you have access to "
                    "%s or select a new directory and try it again!",
                    m_Settings.m_SystemDataDirectory.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
    }
    // The field has to follow the copy: on saving, DoDataExchange reads the path from it, and an
    // old text would overwrite the new directory.
    SetDlgItemText(IDC_SETTINGS_DIRECTORY, m_Settings.m_SystemDataDirectory);
}
