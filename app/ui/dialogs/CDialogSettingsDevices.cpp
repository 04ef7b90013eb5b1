/*
 * Keeps an instrument's device names and their list indexes in step while a derived dialog edits a
 * copy of the record. The constructor resolves the names, and a device change resolves them again
 * before they are shown. OK and Cancel judge the indexes alone, so code that changes a name in the
 * record must call FindDevices before either of them runs.
 */
#include "app/ui/dialogs/CDialogSettingsDevices.h"

#include "app/application/SettingsDialogRules.h"
#include "app/midi/CDeviceListMIDI.h"
#include "app/ui/dialogs/CDialogDeviceMIDI.h"
#include "app/ui/dialogs/CSettingsDialogApplication.h"
#include "app/ui/dialogs/SettingsDialogIds.h"
#include "platform/base/MessageBox.h"

CDialogSettingsDevices::CDialogSettingsDevices(UINT templateId, int instrumentId, const INSTRUMENT_SETTINGS* record,
                                               CDeviceListMIDI* devices, CSettingsDialogApplication* app,
                                               CWorkspaceSettings* settings, CWnd* parent)
    : CDialog(templateId, parent), m_InstrumentId(instrumentId), m_pDevices(devices), m_pApp(app),
      m_pSettings(settings)
{
    // A null record leaves the copy as its own construction made it.
    if (record)
        m_Record = *record;
    FindDevices();
}

// Without device lists both indexes become -1 and both names are emptied, so the copy then reads
// as having no devices at all.
void CDialogSettingsDevices::FindDevices()
{
    // A name that is not in the lists counts as missing; the record keeps no name for it.
    m_OutIndex = m_pDevices ? m_pDevices->FindDevice(m_Record.m_MidiOutDeviceName, CDeviceListMIDI::TYPE_OUT) : -1;
    m_InIndex = m_pDevices ? m_pDevices->FindDevice(m_Record.m_MidiInDeviceName, CDeviceListMIDI::TYPE_IN) : -1;
    if (m_OutIndex < 0)
        m_Record.m_MidiOutDeviceName.Empty();
    if (m_InIndex < 0)
        m_Record.m_MidiInDeviceName.Empty();
}

void CDialogSettingsDevices::ShowDevices()
{
    if (!m_pDevices)
        return;
    CString name;
    m_pDevices->GetDeviceName(m_InIndex, CDeviceListMIDI::TYPE_IN, &name);
    SetDlgItemText(IDC_INSTRUMENT_IN_DEVICE, name);
    m_pDevices->GetDeviceName(m_OutIndex, CDeviceListMIDI::TYPE_OUT, &name);
    SetDlgItemText(IDC_INSTRUMENT_OUT_DEVICE, name);
}

void CDialogSettingsDevices::OnChangeDevices()
{
    // The device dialog writes the chosen names into the copy; "Not specified" finds no device.
    if (!m_pApp || !m_pApp->ChooseMidiDevicesFor(DEVICE_DIALOG_INSTRUMENT, m_InstrumentId, &m_Record, m_pSettings))
        return;
    // The lookup comes first because ShowDevices reads the indexes, not the names in the record.
    FindDevices();
    ShowDevices();
}

void CDialogSettingsDevices::OnOK()
{
    const SETTINGS_DEVICE_CHECK check = CheckSettingsDevices(m_OutIndex < 0, m_InIndex < 0, true);
    if (check.Error != SETTINGS_DEVICES_OK) {
        m_Error = check.Error;
        AfxMessageBox(check.Text, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Clears what an earlier refused OK left: a first press without OUT stores its error, and a
    // second press after choosing devices must not hand it on.
    m_Error = SETTINGS_DEVICES_OK;
    CDialog::OnOK();
}

void CDialogSettingsDevices::OnCancel()
{
    // An instrument that is not enabled needs no devices: nothing to report, nothing to disable.
    const SETTINGS_DEVICE_CHECK check = m_Record.m_Enabled
                                            ? CheckSettingsDevices(m_OutIndex < 0, m_InIndex < 0, false)
                                            : SETTINGS_DEVICE_CHECK{};
    m_Error = check.Error;
    if (check.Error != SETTINGS_DEVICES_OK) {
        AfxMessageBox(check.Text, MB_OK | MB_ICONEXCLAMATION);
        // The answer changes only the enable byte. The dialog closes after Yes and No alike, and
        // m_Error keeps the error in both cases.
        if (AfxMessageBox(DisableQuestion(), MB_YESNO | MB_ICONQUESTION) == IDYES)
            m_Record.m_Enabled = 0;
    }
    CDialog::OnCancel();
}
