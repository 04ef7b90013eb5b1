// The system's MIDI OUT and MIDI IN devices, in the system's order; rebuilt on request. Type 1 is
// the IN list, type 2 the OUT list.
#pragma once

#include <vector>

#include "app/midi/CDeviceMIDI.h"

class CDeviceListMIDI {
public:
    static constexpr int TYPE_IN = 1;
    static constexpr int TYPE_OUT = 2;

    CDeviceListMIDI() = default;
    ~CDeviceListMIDI() = default;

    // Rebuilds both lists. 0; with showMessage, a direction without any device is reported with a
    // message box and the result is 1.
    int Enumerate(bool showMessage);
    // The message boxes of Enumerate for the lists as they are: 1 when a direction has no device.
    int ReportMissing() const;
    // Index of the first device of that name (exact, case-sensitive); -1 when absent or for
    // another type.
    int FindDevice(const char* name, int type) const;
    // 2: no string; otherwise the string is "Not specified" first; 1: index out of range; 0: the
    // device's name (another type leaves "Not specified" and gives 0).
    int GetDeviceName(int index, int type, CString* name) const;
    int GetDeviceCount(int type) const;

private:
    const std::vector<CDeviceMIDI>* List(int type) const;

    std::vector<CDeviceMIDI> m_Out;
    std::vector<CDeviceMIDI> m_In;
};
