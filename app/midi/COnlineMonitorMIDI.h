// The MIDI online monitor: it captures the MIDI IN or MIDI OUT of an instrument, with an input
// thread of its own while it captures a MIDI IN that no instrument's thread has open. This holds
// what the application uses of it (its capture and its thread); the online-monitor issue fills in
// the monitor.
#pragma once

#include <atomic>

#include "app/instruments/InstrumentTypes.h"

class CInputMIDI;

class COnlineMonitorMIDI {
public:
    COnlineMonitorMIDI() = default;
    COnlineMonitorMIDI(const COnlineMonitorMIDI&) = delete;
    COnlineMonitorMIDI& operator=(const COnlineMonitorMIDI&) = delete;

    // Its own input thread, null while it has none.
    CInputMIDI* GetInputThread() const { return m_pInputThread.load(); }

    // What it captures: the instrument of the MIDI IN (kind 1) and of the MIDI OUT (kind 2);
    // -120 none.
    std::atomic<int> m_InId{INSTRUMENT_NONE};
    std::atomic<int> m_InKind{0};
    std::atomic<int> m_OutId{INSTRUMENT_NONE};
    std::atomic<int> m_OutKind{0};

protected:
    std::atomic<CInputMIDI*> m_pInputThread{nullptr};
};
