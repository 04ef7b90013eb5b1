// "MIDI Devices" (dialog 534): the system's MIDI OUT and MIDI IN devices, as the caller enumerated
// them. Nothing to read afterwards.
#pragma once

#include "platform/ui/CDialog.h"

class CDeviceListMIDI;

class CDialogDevicesMIDI : public CDialog {
public:
    explicit CDialogDevicesMIDI(CDeviceListMIDI* devices, CWnd* parent = nullptr);

protected:
    void BuildDialog() override;
    BOOL OnInitDialog() override;

private:
    CDeviceListMIDI* m_pDevices;
};
