// A capture stream as the IN path sees it: its miniport, whose port is told when bytes wait.
#pragma once

#include "driver/midi/CMiniportMidi.h"
#include "driver/midi/PortSlots.h"

namespace tqmx {

class CMidiStreamIn {
public:
    // Tells the port driver that the stream's ring holds bytes (it then reads them).
    void NotifyPort()
    {
        if (Miniport && Miniport->Port)
            Miniport->Port->Notify(Miniport->ServiceGroup);
    }

    KSSTATE State = KSSTATE_STOP;
    CMiniportMidi* Miniport = nullptr;
    CInputPortList* InputList = nullptr;
    CByteRing* Ring = nullptr;
};

} // namespace tqmx
