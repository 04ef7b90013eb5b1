// What the MIDI device dialogs (the MIDI connection dialog and the online monitor's device choice)
// ask of the application: its device lists, its instruments and settings, and whether a device is
// free for an instrument. The program implements it; a dialog given none lists no device.
#pragma once

#include <vector>

class CDeviceListMIDI;
class CInstrument;
class CWorkspaceSettings;

class CDeviceDialogApplication {
public:
    virtual ~CDeviceDialogApplication() = default;

    // The application's MIDI device lists; the dialogs enumerate them afresh.
    virtual CDeviceListMIDI& GetMidiDevices() = 0;
    // The instrument or controller of the id, or null.
    virtual CInstrument* FindInstrument(int id) = 0;
    // The instruments of the instrument list, in its order.
    virtual std::vector<CInstrument*> GetInstrumentList() = 0;
    // The application's settings.
    virtual const CWorkspaceSettings& GetSettings() = 0;
    // False when another enabled instrument or controller uses the device (after saying so).
    virtual bool CheckMidiInDeviceFree(int id, const char* deviceName) = 0;
    virtual bool CheckMidiOutDeviceFree(int id, const char* deviceName) = 0;
    // The enabled instrument or controller whose IN or OUT device it is; INSTRUMENT_NONE for none.
    virtual int FindInstrumentByDeviceName(const char* deviceName) = 0;
};
