// "Settings MIDI Controller" (dialog 636): one external MIDI controller (id -101 to -103): its
// name, the priority of its input thread, its MIDI IN device and the instrument it plays (through
// the MIDI connection dialog), and its key assignments. The record is a copy that the caller takes
// after IDOK; the name goes to the controller on OK; the key assignments change in the controller
// at once (Add, Edit, Delete stay even when the dialog is cancelled). Without a MIDI IN device OK
// is refused, and Cancel of an enabled controller reports it (m_Error 2) and clears the copy's
// enable byte.
#pragma once

#include "app/shared/CWorkspaceSettings.h"
#include "platform/ui/CColumnList.h"
#include "platform/ui/CColumnListRows.h"
#include "platform/ui/CDialog.h"

class CController;
class CDeviceListMIDI;
class CSettingsDialogApplication;

class CDialogSettingsController : public CDialog {
public:
    // settings: the settings being edited (which instruments may be played); null takes the
    // application's. app null: no controller, no device change.
    CDialogSettingsController(int controllerId, const INSTRUMENT_SETTINGS* record, CDeviceListMIDI* devices,
                              CWorkspaceSettings* settings, CSettingsDialogApplication* app, CWnd* parent = nullptr);

    INSTRUMENT_SETTINGS m_Record;
    int m_Error = 0;
    int m_InIndex = -1;
    CString m_Name;

    // The keys listed, in order.
    const CColumnListTexts& KeyRows() const { return m_Keys; }

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(UINT id) override;
    void OnOK() override;
    void OnCancel() override;

private:
    // The record's IN device looked up in the list (a name not found: none, emptied).
    void FindDevice();
    void Refresh();
    void FillKeys();
    // The key of the selected row; -1 (after the box) without one.
    int SelectedKey();
    void OnAddKey();
    void OnEditKey();
    void OnDeleteKey();
    void OnChangeDevice();

    int m_ControllerId;
    CDeviceListMIDI* m_pDevices;
    CWorkspaceSettings* m_pSettings;
    CSettingsDialogApplication* m_pApp;
    CController* m_pController = nullptr;
    CColumnList* m_pKeyList = nullptr;
    CColumnListTexts m_Keys;
};
