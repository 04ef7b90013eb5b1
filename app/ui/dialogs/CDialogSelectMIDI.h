// The common part of "MIDI IN Monitor" (dialog 615) and "MIDI OUT Monitor" (dialog 616): one device
// of the application's IN or OUT list (CDeviceDialogApplication), enumerated afresh, for the online
// monitor. With the in-use
// filter only devices that an enabled instrument or controller uses are listed.
#pragma once

#include "platform/base/CString.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/CDialog.h"

class CDeviceDialogApplication;
class CDeviceListMIDI;

class CDialogSelectMIDI : public CDialog {
public:
    // The name of the device at the device index, as CDeviceListMIDI::GetDeviceName gives it: 0
    // found, 1 "Not specified" (none chosen).
    int GetSelectedDevice(CString* name) const;

    int m_DeviceIndex = 0;

protected:
    // type: CDeviceListMIDI::TYPE_IN or TYPE_OUT. app null: no device.
    CDialogSelectMIDI(UINT templateId, int type, bool inUseFilter, const CString* currentName,
                      CDeviceDialogApplication* app, CWnd* parent);

    void BuildDialog() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void TakeSelection();

    int m_Type;
    CDeviceDialogApplication* m_pApp;
    CDeviceListMIDI* m_pDevices;
    bool m_InUseFilter;
    int m_ListId;
    CComboBox m_List;
    QMetaObject::Connection m_Changed;
};
