// What the settings dialogs of the arranger and of the sound module share: a copy of the
// instrument's settings record, its MIDI OUT and MIDI IN device (as indexes of the application's
// device lists, -1 none), "Change Devices" with the MIDI connection dialog, and the device check:
// OK is refused while a device is missing; Cancel of an enabled instrument with a missing device
// says so, asks whether to disable it (Yes clears the copy's enable byte) and leaves the error for
// the caller.
#pragma once

#include "app/shared/CWorkspaceSettings.h"
#include "platform/ui/CDialog.h"

class CDeviceListMIDI;
class CSettingsDialogApplication;

class CDialogSettingsDevices : public CDialog {
public:
    INSTRUMENT_SETTINGS m_Record;
    // After Cancel: 0, 1 OUT missing (or both), 2 IN missing.
    int m_Error = 0;
    int m_OutIndex = -1;
    int m_InIndex = -1;

protected:
    // settings: the settings the record belongs to (whose other instruments' devices are in use);
    // null takes the application's. app null: "Change Devices" changes nothing.
    CDialogSettingsDevices(UINT templateId, int instrumentId, const INSTRUMENT_SETTINGS* record,
                           CDeviceListMIDI* devices, CSettingsDialogApplication* app, CWorkspaceSettings* settings,
                           CWnd* parent);

    // The question of Cancel with a missing device.
    virtual CString DisableQuestion() const = 0;
    // The record's device names looked up in the lists (a name not found: none, emptied).
    void FindDevices();
    // The device names into 1138 and 1139.
    void ShowDevices();
    // "Change Devices".
    void OnChangeDevices();
    void OnOK() override;
    void OnCancel() override;

    int m_InstrumentId;
    CDeviceListMIDI* m_pDevices;
    CSettingsDialogApplication* m_pApp;
    CWorkspaceSettings* m_pSettings;
};
