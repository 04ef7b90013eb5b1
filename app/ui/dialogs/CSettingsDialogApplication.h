// What the settings dialogs (Global Settings, the settings of an arranger, of the sound module and
// of a controller) ask of the application: its device lists, its instruments and controllers, the
// operation mode, the MIDI connection dialog over a copy of a record, a controller's name and the
// system data files. The program implements it; a dialog given none changes no device.
#pragma once

#include "platform/base/CString.h"

class CController;
class CDeviceListMIDI;
class CInstrument;
class CWorkspaceSettings;
struct INSTRUMENT_SETTINGS;

class CSettingsDialogApplication {
public:
    virtual ~CSettingsDialogApplication() = default;

    // The application's MIDI device lists.
    virtual CDeviceListMIDI& GetMidiDevices() = 0;
    // The instrument or controller of the id, or null.
    virtual CInstrument* FindInstrument(int id) = 0;
    // The controller of the id (-101 to -103), or null.
    virtual CController* FindController(int id) = 0;
    // The settings' operation mode.
    virtual int GetOperationMode() = 0;
    // The MIDI connection dialog over a settings dialog's copy of a record (kind
    // DEVICE_DIALOG_INSTRUMENT or DEVICE_DIALOG_CONTROLLER): true after OK with the choice in
    // *record. settings: the settings being edited; null the application's.
    virtual bool ChooseMidiDevicesFor(int kind, int id, INSTRUMENT_SETTINGS* record,
                                      const CWorkspaceSettings* settings) = 0;
    // The name of controller -101 to -103 that the profile keeps.
    virtual void SetControllerName(int id, const CString& name) = 0;
    // The system data files written into the directory; false when that failed.
    virtual bool WriteSystemDataInto(const CString& directory) = 0;
};
