/*
 * Answers what the dialogs ask by passing each request on to the one application object given at
 * construction. It holds nothing but that reference, so the application object must outlive it,
 * and each answer shows the application's state at the time of the call. Only the instrument list
 * is put together here, as a new vector of the application's own pointers.
 */
#include "app/main/CVexaDialogApplication.h"

#include "app/application/CMiruvoApp.h"

CDeviceListMIDI& CVexaDialogApplication::GetMidiDevices()
{
    return m_App.m_MidiDevices;
}

CInstrument* CVexaDialogApplication::FindInstrument(int id)
{
    return m_App.FindInstrument(id);
}

std::vector<CInstrument*> CVexaDialogApplication::GetInstrumentList()
{
    std::vector<CInstrument*> instruments;
    // The count is read once, with acquire order, so that list entries written before a release
    // store of that count are visible to the loop.
    const int count = m_App.m_InstrumentCount.load(std::memory_order_acquire);
    // The list's size limits the loop as well: a count of 5 over a list of 3 copies 3 entries.
    // Entries are copied as they stand, without a null check.
    for (int i = 0; i < count && i < static_cast<int>(m_App.m_InstrumentList.size()); ++i)
        instruments.push_back(m_App.m_InstrumentList[static_cast<size_t>(i)]);
    return instruments;
}

const CWorkspaceSettings& CVexaDialogApplication::GetSettings()
{
    return m_App.m_Settings;
}

bool CVexaDialogApplication::CheckMidiInDeviceFree(int id, const char* deviceName)
{
    return m_App.CheckMidiInDeviceFree(id, deviceName);
}

bool CVexaDialogApplication::CheckMidiOutDeviceFree(int id, const char* deviceName)
{
    return m_App.CheckMidiOutDeviceFree(id, deviceName);
}

int CVexaDialogApplication::FindInstrumentByDeviceName(const char* deviceName)
{
    return m_App.FindInstrumentByDeviceName(deviceName);
}

CController* CVexaDialogApplication::FindController(int id)
{
    return m_App.FindController(id);
}

int CVexaDialogApplication::GetOperationMode()
{
    return m_App.GetOperationMode();
}

bool CVexaDialogApplication::ChooseMidiDevicesFor(int kind, int id, INSTRUMENT_SETTINGS* record,
                                                  const CWorkspaceSettings* settings)
{
    return m_App.ChooseMidiDevicesFor(kind, id, record, settings);
}

void CVexaDialogApplication::SetControllerName(int id, const CString& name)
{
    m_App.SetControllerName(id, name);
}

bool CVexaDialogApplication::WriteSystemDataInto(const CString& directory)
{
    return m_App.WriteSystemDataInto(directory);
}
