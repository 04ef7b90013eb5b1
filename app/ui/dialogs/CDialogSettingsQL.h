// "Settings Zorvan QL Series" (dialog 520): the MIDI devices of a QL arranger (model 1 QL-4m, 2
// QL-3, 3 QL-6), its operation mode, whether the Part View shows the mode, and the root folder of
// its external styles, over a copy of its settings record. After IDOK the caller takes m_Record
// and m_OperationMode; after IDCANCEL m_Error (CDialogSettingsDevices).
#pragma once

#include "app/ui/dialogs/CDialogSettingsDevices.h"

class CDialogSettingsQL : public CDialogSettingsDevices {
public:
    CDialogSettingsQL(int modelId, const INSTRUMENT_SETTINGS* record, CDeviceListMIDI* devices,
                      CSettingsDialogApplication* app, CWorkspaceSettings* settings = nullptr, CWnd* parent = nullptr);

    int m_OperationMode;

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(UINT id) override;
    CString DisableQuestion() const override;

private:
    void Refresh();
    void OnChangeMode();
    void OnChangeStylesFolder();

    int m_ModelId;
};
