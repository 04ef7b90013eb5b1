// The hand-shake with an instrument's started MIDI threads, as start-up does it.
#pragma once

#include "app/instruments/CInstrument.h"
#include "app/shared/ThreadMessages.h"
#include "platform/thread/CEvent.h"

// TM_IN_INIT (and, with output, TM_OUT_INIT) with the id, then the thread's ready event; false when
// a post fails or a thread does not answer within 7.5 s.
inline bool InitMidiThreads(CInstrument& instrument, int id, bool output)
{
    instrument.GetEvent(EVENT_INPUT_READY)->ResetEvent();
    if (!instrument.PostToInput(TM_IN_INIT, 0, id) ||
        WaitForSingleObject(instrument.GetEvent(EVENT_INPUT_READY), 7500) != WAIT_OBJECT_0)
        return false;
    if (!output)
        return true;
    instrument.GetEvent(EVENT_OUTPUT_READY)->ResetEvent();
    return instrument.PostToOutput(TM_OUT_INIT, 0, id) &&
           WaitForSingleObject(instrument.GetEvent(EVENT_OUTPUT_READY), 7500) == WAIT_OBJECT_0;
}
