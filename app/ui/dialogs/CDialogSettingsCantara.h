// "Settings Zorvan Cantara 2" (dialog 568): the MIDI devices of the sound module over a copy of
// its settings record. After IDOK the caller takes m_Record; after IDCANCEL m_Error
// (CDialogSettingsDevices).
#pragma once

#include "app/ui/dialogs/CDialogSettingsDevices.h"

class CDialogSettingsCantara : public CDialogSettingsDevices {
public:
    CDialogSettingsCantara(const INSTRUMENT_SETTINGS* record, CDeviceListMIDI* devices, CSettingsDialogApplication* app,
                           CWorkspaceSettings* settings = nullptr, CWnd* parent = nullptr);

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(UINT id) override;
    CString DisableQuestion() const override;
};
