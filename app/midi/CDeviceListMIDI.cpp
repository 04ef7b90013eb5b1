/*
 * Keeps a snapshot of the system's MIDI devices and answers look-ups from it by name or index.
 * Enumerate rebuilds both lists and can pass on to ReportMissing, which warns of a direction
 * without devices. The look-ups never ask the system, so they show the state of the last
 * Enumerate.
 */
#include "app/midi/CDeviceListMIDI.h"

#include "app/midi/MidiPorts.h"
#include "platform/base/MessageBox.h"

namespace {

// A device whose capabilities cannot be read is still listed, under a name of its own.
CDeviceMIDI Device(bool input, int id)
{
    // The buffer is zero-filled and one byte longer than the size passed, which leaves room for
    // the terminator.
    char buffer[64] = {};
    int length = input ? MidiInGetDeviceName(id, buffer, 63) : MidiOutGetDeviceName(id, buffer, 63);
    CDeviceMIDI device;
    if (length > 0)
        device.m_Name = buffer;
    else
        device.m_Name.Format("Unnamed MIDI %s device %d", input ? "IN" : "OUT", id);
    device.m_Id = id;
    return device;
}

} // namespace

int CDeviceListMIDI::Enumerate(bool showMessage, bool repeat)
{
    // Both lists are emptied first, so indexes and List pointers from before no longer hold.
    m_Out.clear();
    m_In.clear();
    int outputs = static_cast<int>(midiOutGetNumDevs());
    int inputs = static_cast<int>(midiInGetNumDevs());
    for (int i = 0; i < outputs; ++i)
        m_Out.push_back(Device(false, i));
    for (int i = 0; i < inputs; ++i)
        m_In.push_back(Device(true, i));
    // A direction with devices is reported again once it has none.
    if (!m_Out.empty())
        m_OutReported = false;
    if (!m_In.empty())
        m_InReported = false;
    return showMessage ? ReportMissing(repeat) : 0;
}

int CDeviceListMIDI::ReportMissing(bool repeat)
{
    int result = 0;
    auto report = [&](bool empty, bool* reported, const char* text) {
        if (!empty)
            return;
        // Set before the test for a repeated report: with repeat false, a second call on an empty
        // direction shows no box but still gives 1.
        result = 1;
        if (*reported && !repeat)
            return;
        AfxMessageBox(text);
        *reported = true;
    };
    report(m_Out.empty(), &m_OutReported, "Cannot find any MIDI OUT devices!");
    report(m_In.empty(), &m_InReported, "Cannot find any MIDI IN devices!");
    return result;
}

const std::vector<CDeviceMIDI>* CDeviceListMIDI::List(int type) const
{
    if (type == TYPE_IN)
        return &m_In;
    if (type == TYPE_OUT)
        return &m_Out;
    return nullptr;
}

int CDeviceListMIDI::FindDevice(const char* name, int type) const
{
    const std::vector<CDeviceMIDI>* list = List(type);
    if (!list || !name)
        return -1;
    // Of several devices with the same name, the one with the lowest index is found.
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].m_Name.Compare(name) == 0)
            return static_cast<int>(i);
    return -1;
}

int CDeviceListMIDI::GetDeviceName(int index, int type, CString* name) const
{
    if (!name)
        return 2;
    *name = "Not specified";
    const std::vector<CDeviceMIDI>* list = List(type);
    if (!list)
        return 0;
    // The string already holds "Not specified" here, so a bad index still leaves the caller a text
    // to show.
    if (index < 0 || index >= static_cast<int>(list->size()))
        return 1;
    *name = (*list)[static_cast<size_t>(index)].m_Name;
    return 0;
}

int CDeviceListMIDI::GetDeviceCount(int type) const
{
    const std::vector<CDeviceMIDI>* list = List(type);
    return list ? static_cast<int>(list->size()) : 0;
}
