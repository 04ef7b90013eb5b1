/*
 * Edits one MIDI controller: its name, thread priority, IN device, target instrument and key
 * assignments. Name, priority, device and targets are held in m_Name and the copy m_Record until
 * OK, whereas the key functions change the controller's own assignment at once. FindDevice keeps
 * m_InIndex in step with the device name, and OnOK and OnCancel judge from that index whether a
 * device is missing. The result goes back to the caller through m_Record and m_Error.
 */
#include "app/ui/dialogs/CDialogSettingsController.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/application/SettingsDialogRules.h"
#include "app/instruments/CController.h"
#include "app/midi/CDeviceListMIDI.h"
#include "app/midi/KeyOperations.h"
#include "app/ui/dialogs/CDialogDeviceMIDI.h"
#include "app/ui/dialogs/CDialogKeyAssignment.h"
#include "app/ui/dialogs/CSettingsDialogApplication.h"
#include "app/ui/dialogs/SettingsDialogIds.h"
#include "platform/base/MessageBox.h"
#include "platform/ui/CEdit.h"
#include "suite/MidiNames.h"

namespace {

// The key assignment dialog's key for "choose a key".
constexpr int kAnyKey = 255;

} // namespace

// The record is copied before FindDevice runs, since that looks up the name in the copy. If no
// controller is found, the name starts empty and the key buttons do nothing.
CDialogSettingsController::CDialogSettingsController(int controllerId, const INSTRUMENT_SETTINGS* record,
                                                     CDeviceListMIDI* devices, CWorkspaceSettings* settings,
                                                     CSettingsDialogApplication* app, CWnd* parent)
    : CDialog(IDD_SETTINGS_CONTROLLER, parent), m_ControllerId(controllerId), m_pDevices(devices),
      m_pSettings(settings), m_pApp(app)
{
    if (record)
        m_Record = *record;
    if (m_pApp)
        m_pController = m_pApp->FindController(controllerId);
    if (m_pController)
        m_Name = m_pController->m_ModelName;
    FindDevice();
}

// Afterwards a negative m_InIndex goes with an empty device name, so a device that has disappeared
// is not kept in the record by name. Call it after each change of that name.
void CDialogSettingsController::FindDevice()
{
    // A controller has no OUT device; a name not in the IN list counts as missing.
    m_InIndex = m_pDevices ? m_pDevices->FindDevice(m_Record.m_MidiInDeviceName, CDeviceListMIDI::TYPE_IN) : -1;
    if (m_InIndex < 0)
        m_Record.m_MidiInDeviceName.Empty();
}

void CDialogSettingsController::BuildDialog()
{
    SetWindowText("Settings MIDI Controller");
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* name = AddControl<QGroupBox>(0, "Name of Controller");
    auto* nameLayout = new QVBoxLayout(name);
    auto* nameEdit = AddControl<CEdit>(IDC_CONTROLLER_NAME);
    nameEdit->setMinimumWidth(240);
    nameLayout->addWidget(nameEdit);
    top->addWidget(name, 1);
    auto* priority = AddControl<QGroupBox>(0, "Priority");
    auto* priorityLayout = new QVBoxLayout(priority);
    priorityLayout->addWidget(AddControl<QRadioButton>(IDC_CONTROLLER_PRIORITY_HIGH, "High (e.g. Keyboard)"));
    priorityLayout->addWidget(AddControl<QRadioButton>(IDC_CONTROLLER_PRIORITY_STANDARD, "Standard"));
    priorityLayout->addWidget(AddControl<QRadioButton>(IDC_CONTROLLER_PRIORITY_LOW, "Low (e.g. Miixer)"));
    top->addWidget(priority);
    layout->addLayout(top);

    auto* device = AddControl<QGroupBox>(0, "MIDI / USB Device connected to Controller");
    auto* deviceLayout = new QHBoxLayout(device);
    auto* in = AddControl<CEdit>(IDC_CONTROLLER_IN_DEVICE);
    in->setReadOnly(true);
    deviceLayout->addWidget(in, 1);
    deviceLayout->addWidget(AddButton(IDC_CONTROLLER_CHANGE, "Change"));
    layout->addWidget(device);

    auto* targets = AddControl<QGroupBox>(0, "Instruments assigned to Controller");
    auto* targetsLayout = new QGridLayout(targets);
    auto* first = AddControl<CEdit>(IDC_CONTROLLER_TARGET_1);
    first->setReadOnly(true);
    targetsLayout->addWidget(first, 0, 0);
    targetsLayout->addWidget(AddButton(IDC_CONTROLLER_CHANGE_2, "Change"), 0, 1);
    auto* second = AddControl<CEdit>(IDC_CONTROLLER_TARGET_2);
    second->setReadOnly(true);
    targetsLayout->addWidget(second, 1, 0);
    layout->addWidget(targets);

    auto* keys = AddControl<QGroupBox>(0, "Keys");
    auto* keysLayout = new QHBoxLayout(keys);
    auto* keysColumn = new QVBoxLayout;
    // The list's header carries the captions "Key #", "Note" and "Assigned Control Command".
    m_pKeyList = AddControl<CColumnList>(IDC_CONTROLLER_KEYS);
    // The first column is a narrow blank one; the rows made by FillKeys start with a tab to skip
    // it.
    m_pKeyList->SetColumns({{"", 12}, {"Key #", 56}, {"Note", 96}, {"Assigned Control Command", 220}});
    // The list reads its rows from m_Keys through this pointer, so it has to be told with Reset
    // when they change.
    m_pKeyList->SetRows(&m_Keys);
    m_pKeyList->setMinimumSize(400, 180);
    keysColumn->addWidget(m_pKeyList);
    keysLayout->addLayout(keysColumn, 1);
    auto* keyButtons = new QVBoxLayout;
    keyButtons->addWidget(AddButton(IDC_CONTROLLER_ADD_KEY, "Add"));
    keyButtons->addWidget(AddButton(IDC_CONTROLLER_EDIT_KEY, "Edit"));
    keyButtons->addWidget(AddButton(IDC_CONTROLLER_DELETE_KEY, "Delete"));
    keyButtons->addStretch(1);
    keysLayout->addLayout(keyButtons);
    layout->addWidget(keys);
    layout->addWidget(AddControl<QGroupBox>(0, "Further Options"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK", true));
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(buttons);
    QObject::connect(m_pKeyList, &QAbstractItemView::doubleClicked, this, [this] { OnEditKey(); });
}

void CDialogSettingsController::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_CONTROLLER_NAME, m_Name);
    // -1 shows as Low, 1 as High, every other value as Standard.
    int high = m_Record.m_InThreadPriority == 1 ? 1 : 0;
    int low = m_Record.m_InThreadPriority == -1 ? 1 : 0;
    // Exactly one of the three is set before the exchange; after saving they hold what the buttons
    // show.
    int standard = !high && !low ? 1 : 0;
    DDX_Check(dx, IDC_CONTROLLER_PRIORITY_HIGH, high);
    DDX_Check(dx, IDC_CONTROLLER_PRIORITY_STANDARD, standard);
    DDX_Check(dx, IDC_CONTROLLER_PRIORITY_LOW, low);
    // Only saving writes the priority. An unusual value such as 2 appears as Standard and stays in
    // the record until then, when it becomes 0.
    if (dx->m_bSaveAndValidate)
        m_Record.m_InThreadPriority = high ? 1 : low ? -1 : 0;
    Refresh();
    FillKeys();
}

// Writes the device and target fields from m_Record and m_InIndex; it reads nothing back. The
// field of the second target is hidden, though the record still carries that target.
void CDialogSettingsController::Refresh()
{
    CString in;
    if (m_pDevices)
        m_pDevices->GetDeviceName(m_InIndex, CDeviceListMIDI::TYPE_IN, &in);
    else
        in = "Not specified";
    SetDlgItemText(IDC_CONTROLLER_IN_DEVICE, in);
    // A negative target means that none is assigned and is not looked up.
    CInstrument* target = m_Record.m_ControllerTarget1 >= 0 && m_pApp ? m_pApp->FindInstrument(m_Record.m_ControllerTarget1)
                                                                      : nullptr;
    CString text("Not specified");
    if (target)
        text.Format("%s %s", target->m_MakerName.GetString(), target->m_ModelName.GetString());
    SetDlgItemText(IDC_CONTROLLER_TARGET_1, text);
    if (QWidget* second = GetDlgItem(IDC_CONTROLLER_TARGET_2))
        second->hide();
}

// Rebuilds the rows by asking for the operation of each key in turn. Without a controller the loop
// ends at once and the list stays empty.
void CDialogSettingsController::FillKeys()
{
    m_Keys.Clear();
    for (int key = 0; m_pController && key < KEY_ASSIGNMENT_KEYS; ++key) {
        int operation = 0;
        KeyAssignmentGet(&m_pController->m_KeyAssignment, key, &operation);
        // Operation 0 means unassigned. The upper bound also protects the index into
        // KeyOperationTable below.
        if (operation < 1 || operation > KEY_OPERATION_MAX)
            continue;
        char note[16] = {};
        const auto byte = static_cast<unsigned char>(key);
        NoteGetName(&byte, note);
        CString row;
        row.Format("\t%d\t%s (%03d)\t%s", key, note, key, KeyOperationTable[operation].Name);
        // The key number travels as the row's data, because rows and keys differ: if only keys 36
        // and 60 are assigned, row 1 stands for key 60. SelectedKey relies on this.
        m_Keys.AddTabbedRow(row, static_cast<DWORD_PTR>(key));
    }
    if (m_pKeyList)
        m_pKeyList->Reset();
}

// Returns the key of the selected row, or -1 after telling the user that none is selected; callers
// just return on a negative key.
int CDialogSettingsController::SelectedKey()
{
    const int row = m_pKeyList ? m_pKeyList->GetSelectedRow() : -1;
    if (row < 0) {
        AfxMessageBox("No key selected!", MB_OK | MB_ICONEXCLAMATION);
        return -1;
    }
    return static_cast<int>(m_Keys.RowData(row));
}

BOOL CDialogSettingsController::OnCommand(UINT id)
{
    switch (id) {
    case IDC_CONTROLLER_ADD_KEY: OnAddKey(); return TRUE;
    case IDC_CONTROLLER_EDIT_KEY: OnEditKey(); return TRUE;
    case IDC_CONTROLLER_DELETE_KEY: OnDeleteKey(); return TRUE;
    // Both Change buttons open the same dialog, as it sets the IN device and the targets together.
    case IDC_CONTROLLER_CHANGE:
    case IDC_CONTROLLER_CHANGE_2: OnChangeDevice(); return TRUE;
    default: return CDialog::OnCommand(id);
    }
}

// The new key comes back from the dialog through the pointer. As with editing and deleting, the
// assignment goes straight into the controller, so cancelling this window does not take it back.
void CDialogSettingsController::OnAddKey()
{
    if (!m_pController)
        return;
    CDialogKeyAssignment dialog(kAnyKey, 0, this);
    if (dialog.DoModal() == IDOK) {
        int key = -1;
        const int operation = dialog.GetAssignment(&key);
        KeyAssignmentSet(&m_pController->m_KeyAssignment, key, operation);
    }
    FillKeys();
}

// Also reached by a double click in the list. The present operation is read first to preset the
// dialog, and the key itself stays the one selected.
void CDialogSettingsController::OnEditKey()
{
    if (!m_pController)
        return;
    const int key = SelectedKey();
    if (key < 0)
        return;
    int operation = 0;
    KeyAssignmentGet(&m_pController->m_KeyAssignment, key, &operation);
    CDialogKeyAssignment dialog(key, operation, this);
    if (dialog.DoModal() == IDOK)
        KeyAssignmentSet(&m_pController->m_KeyAssignment, key, dialog.GetAssignment());
    FillKeys();
}

void CDialogSettingsController::OnDeleteKey()
{
    if (!m_pController)
        return;
    const int key = SelectedKey();
    if (key < 0)
        return;
    // Deleting means setting operation 0, which FillKeys leaves out of the list.
    KeyAssignmentSet(&m_pController->m_KeyAssignment, key, 0);
    FillKeys();
}

void CDialogSettingsController::OnChangeDevice()
{
    // The device dialog writes the IN name and the targets into the copy.
    if (!m_pApp || !m_pApp->ChooseMidiDevicesFor(DEVICE_DIALOG_CONTROLLER, m_ControllerId, &m_Record, m_pSettings))
        return;
    m_Record.m_MidiOutDeviceName.Empty();
    // The same instrument is not kept twice: targets 3 and 3 become 3 and -1, where -1 means none.
    if (m_Record.m_ControllerTarget2 == m_Record.m_ControllerTarget1)
        m_Record.m_ControllerTarget2 = -1;
    // The name may have changed, so the index is looked up again before Refresh shows the device
    // by it.
    FindDevice();
    Refresh();
}

// Closes only with a device present and a successful exchange; otherwise the window stays open. A
// missing device is reported before any control is read.
void CDialogSettingsController::OnOK()
{
    const SETTINGS_DEVICE_CHECK check = CheckControllerDevice(m_InIndex < 0);
    if (check.Error != SETTINGS_DEVICES_OK) {
        m_Error = check.Error;
        AfxMessageBox(check.Text, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // This fills m_Name and the priority from the controls, so it must come before the name is
    // handed on below.
    if (!UpdateData(TRUE))
        return;
    m_Error = SETTINGS_DEVICES_OK;
    // The name is the controller's own (its threads copy it).
    if (m_pController) {
        m_pController->SetModelName(m_Name);
        if (m_pApp)
            m_pApp->SetControllerName(m_ControllerId, m_Name);
    }
    EndDialog(IDOK);
}

// m_Error is worked out afresh here, so an error left by an earlier OK does not reach the caller
// unless it still applies.
void CDialogSettingsController::OnCancel()
{
    // A controller that is not enabled needs no device: nothing to report, nothing to disable.
    const SETTINGS_DEVICE_CHECK check =
        m_Record.m_Enabled ? CheckControllerDevice(m_InIndex < 0) : SETTINGS_DEVICE_CHECK{};
    m_Error = check.Error;
    if (check.Error != SETTINGS_DEVICES_OK) {
        AfxMessageBox(check.Text, MB_OK | MB_ICONEXCLAMATION);
        // Clears the flag in the copy only; the caller sees m_Error and disables its own record.
        m_Record.m_Enabled = 0;
    }
    CDialog::OnCancel();
}
