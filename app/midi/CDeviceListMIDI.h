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
    // message box and the result is 1. Without repeat, a direction reported before is reported
    // again only after it has had devices since.
    int Enumerate(bool showMessage, bool repeat = true);
    // The message boxes of Enumerate for the lists as they are: 1 when a direction has no device.
    int ReportMissing(bool repeat = true);
    // The next report tells of a direction without devices even when it told of it before.
    void ForgetReported() { m_OutReported = m_InReported = false; }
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
    // A box told that the direction has no device, and it has had none since.
    bool m_OutReported = false;
    bool m_InReported = false;
};
