// CVexaApp: the MIDI device dialogs the application object, the instruments, the online monitor
// and the Part View ask for, and the dialog of the user-defined instruments.
#include "app/main/CVexaApp.h"

#include "app/instruments/CInstrument.h"
#include "app/midi/CDeviceListMIDI.h"
#include "app/ui/dialogs/CDialogDeviceMIDI.h"
#include "app/ui/dialogs/CDialogDisconnected.h"
#include "app/ui/dialogs/CDialogInputSelectMIDI.h"
#include "app/ui/dialogs/CDialogOutputSelectMIDI.h"
#include "app/ui/dialogs/CInstrumentsUser.h"
#include "app/ui/frame/CMainFrame.h"

int CVexaApp::ShowDisconnectedDialog(bool /*inFound*/, bool /*outFound*/, const char* text, const char* title)
{
    CDialogDisconnected dialog(m_MainFrame.get());
    const CString message(text ? text : "");
    const CString caption(title ? title : "");
    dialog.SetTexts(&message, &caption);
    // Its buttons end it with OK; a dialog ended otherwise is the close box: connect later.
    if (dialog.DoModal() != IDOK)
        return DISCONNECTED_LATER;
    return dialog.m_Result;
}

bool CVexaApp::RunDeviceDialog(int kind, int id, CString* outName, CString* inName, INSTRUMENT_SETTINGS* record,
                               const CWorkspaceSettings* settings)
{
    const bool controller = kind == DEVICE_DIALOG_CONTROLLER;
    CDialogDeviceMIDI dialog(kind, static_cast<std::int16_t>(id), outName, inName,
                             controller && record ? record->m_ControllerTarget1 : std::int16_t(0),
                             controller && record ? record->m_ControllerTarget2 : std::int16_t(0), record, settings,
                             &m_DialogApp, m_MainFrame.get());
    if (dialog.DoModal() != IDOK)
        return false;
    // "Not specified" is no device: the name given stays.
    CString name;
    if (inName && dialog.GetSelectedInDevice(&name) == 0)
        *inName = name;
    if (controller) {
        // A controller's choice is its target; it has no OUT device.
        if (record) {
            record->m_ControllerTarget1 = dialog.m_Target1;
            record->m_ControllerTarget2 = dialog.m_Target2;
        }
    } else if (outName && dialog.GetSelectedOutDevice(&name, 0) == 0) {
        *outName = name;
    }
    return true;
}

bool CVexaApp::ChooseMidiDevices(int kind, int id, CString* outName, CString* inName)
{
    // The dialog edits a copy of the record; the caller stores the names, a controller's targets
    // are stored here.
    INSTRUMENT_SETTINGS* stored = m_App.m_Settings.GetInstrumentSettings(id);
    INSTRUMENT_SETTINGS copy = stored ? *stored : INSTRUMENT_SETTINGS();
    if (!RunDeviceDialog(kind, id, outName, inName, stored ? &copy : nullptr, &m_App.m_Settings))
        return false;
    if (stored && kind == DEVICE_DIALOG_CONTROLLER) {
        stored->m_ControllerTarget1 = copy.m_ControllerTarget1;
        stored->m_ControllerTarget2 = copy.m_ControllerTarget2;
    }
    return true;
}

bool CVexaApp::ChooseMidiDevicesFor(int kind, int id, INSTRUMENT_SETTINGS* record, const CWorkspaceSettings* settings)
{
    // A settings dialog's copy: the names and a controller's targets go into it, nothing is stored.
    if (!record)
        return false;
    CString outName = record->m_MidiOutDeviceName;
    CString inName = record->m_MidiInDeviceName;
    if (!RunDeviceDialog(kind, id, &outName, &inName, record, settings ? settings : &m_App.m_Settings))
        return false;
    if (kind != DEVICE_DIALOG_CONTROLLER)
        record->m_MidiOutDeviceName = outName;
    record->m_MidiInDeviceName = inName;
    return true;
}

bool CVexaApp::ChooseMonitorDevice(bool output, CString* name)
{
    if (!name)
        return false;
    const CString none;
    int found = 1;
    if (output) {
        CDialogOutputSelectMIDI dialog(&none, &m_DialogApp, m_MainFrame.get());
        if (dialog.DoModal() == IDOK)
            found = dialog.GetSelectedDevice(name);
    } else {
        CDialogInputSelectMIDI dialog(true, &none, &m_DialogApp, m_MainFrame.get());
        if (dialog.DoModal() == IDOK)
            found = dialog.GetSelectedDevice(name);
    }
    return found == 0 && !name->IsEmpty();
}

void CVexaApp::EditMidiConnection(int instrumentId)
{
    CInstrument* instrument = m_App.FindInstrument(instrumentId);
    if (!instrument || !m_App.m_Settings.GetInstrumentSettings(instrumentId))
        return;
    CString outName, inName;
    m_App.GetMidiOutDeviceName(instrumentId, 0, &outName);
    m_App.GetMidiInDeviceName(instrumentId, &inName);
    const bool controller = instrument->IsController();
    if (!ChooseMidiDevices(controller ? DEVICE_DIALOG_CONTROLLER : DEVICE_DIALOG_INSTRUMENT, instrumentId, &outName,
                           &inName))
        return;
    // Each port is stored, saved and opened again on its device (a controller's target with it).
    if (!controller)
        m_App.ChangeMidiOutDevice(instrumentId, outName);
    m_App.ChangeMidiInDevice(instrumentId, inName);
}

int CVexaApp::EditUserInstruments()
{
    CInstrumentsUser dialog(&m_App, m_MainFrame.get());
    return static_cast<int>(dialog.DoModal());
}
