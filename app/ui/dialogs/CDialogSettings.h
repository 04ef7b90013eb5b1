// "Global Settings" (dialog 517): which arranger and which MIDI controllers the program drives
// (with their settings dialogs), the size of the instrument panels, the part windows, the song
// display, the system data directory and the number format of the traffic logs. It works on its
// own copy of the settings; after IDOK the caller takes m_Settings. Only a change of the system
// data directory acts at once: the system data files are written into the directory chosen.
#pragma once

#include "app/shared/CWorkspaceSettings.h"
#include "platform/ui/CDialog.h"

class CComboBox;
class CSettingsDialogApplication;

class CDialogSettings : public CDialog {
public:
    // unused: kept, without effect. app null: no instrument names, no settings dialog of an
    // instrument, no change of the directory.
    CDialogSettings(const CWorkspaceSettings* settings, CSettingsDialogApplication* app, int unused = 0,
                    CWnd* parent = nullptr);

    CWorkspaceSettings m_Settings;

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(UINT id) override;

private:
    void Refresh();
    void FillArrangers();
    void FillScreenSizes();
    void OnArrangerSettings();
    void OnControllerSettings(int number);
    void OnChangeDirectory();

    CSettingsDialogApplication* m_pApp;
    CComboBox* m_pArrangers = nullptr;
    CComboBox* m_pScreenSizes = nullptr;
    bool m_Exchanging = false;
};
