// An external MIDI controller (ids -101 to -103, "Controller 1" to "Controller 3"): an instrument
// with a MIDI IN port and an input thread, no output, and a processing thread while enabled.
#pragma once

#include "app/instruments/CInstrument.h"

class CController : public CInstrument {
public:
    CController() = default;

    // Reset, SetId, then the message rings of the id: 0; 20 for an id that is no controller id; 2
    // when the reset failed.
    int Init(int id, bool defaultNames);
    // Sets the id and, for a controller id, the defaults: names "Controller %d" and "MIDI" when
    // asked, its colour, and per channel the THRU mask on, not in use, both counters 0. 1 (only the
    // id set) for an id other than -101 to -103.
    int SetId(int id, bool defaultNames);
    // Enabled: starts the controller's processing thread (CProcessController) unless one runs, sets
    // it to time-critical priority and attaches it to this controller. Not enabled: a running one
    // gets the lowest priority.
    void StartProcessThread(CInstrumentApplication* app);
};
