// What the MIDI device dialogs and the settings dialogs ask of the program, served by the
// application object: its device lists, instruments, controllers and settings, the device checks,
// the MIDI connection dialog over a settings dialog's copy of a record, a controller's name and the
// system data files. CVexaApp owns one over its application object and gives it to the dialogs it
// opens.
#pragma once

#include "app/ui/dialogs/CDeviceDialogApplication.h"
#include "app/ui/dialogs/CSettingsDialogApplication.h"

class CMiruvoApp;

class CVexaDialogApplication : public CDeviceDialogApplication, public CSettingsDialogApplication {
public:
    explicit CVexaDialogApplication(CMiruvoApp& app) : m_App(app) {}

    // Both faces.
    CDeviceListMIDI& GetMidiDevices() override;
    CInstrument* FindInstrument(int id) override;

    // CDeviceDialogApplication.
    std::vector<CInstrument*> GetInstrumentList() override;
    const CWorkspaceSettings& GetSettings() override;
    bool CheckMidiInDeviceFree(int id, const char* deviceName) override;
    bool CheckMidiOutDeviceFree(int id, const char* deviceName) override;
    int FindInstrumentByDeviceName(const char* deviceName) override;

    // CSettingsDialogApplication.
    CController* FindController(int id) override;
    int GetOperationMode() override;
    bool ChooseMidiDevicesFor(int kind, int id, INSTRUMENT_SETTINGS* record,
                              const CWorkspaceSettings* settings) override;
    void SetControllerName(int id, const CString& name) override;
    bool WriteSystemDataInto(const CString& directory) override;

private:
    CMiruvoApp& m_App;
};
