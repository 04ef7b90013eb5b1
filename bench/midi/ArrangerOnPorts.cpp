/*
 * Builds a working arranger step by step on the caller's two objects: the fake application gets
 * its settings and the pointers to the arranger, then the arranger's threads, model, mode and
 * ports follow, each step relying on those before it. The first step that fails ends the set-up
 * with false.
 */
#include "bench/midi/ArrangerOnPorts.h"

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/Instruments.h"
#include "app/midi/AppMidi.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/OperationMode.h"
#include "app/shared/ThreadMessages.h"
#include "platform/thread/Thread.h"
#include "tests/app/instruments/FakeInstrumentApplication.h"
#include "tests/app/instruments/ThreadHandshake.h"

bool StartArrangerOnPorts(FakeInstrumentApplication& app, CInstrumentQL& ql, int mode, const char* in,
                          const char* out)
{
    LongMessageRingsReset();
    app.Install();
    // Set before StartMidiThreads below, so that the fake hands out real MIDI threads.
    app.m_MakeInput = [] { return AfxBeginThread<CInputMIDI>(THREAD_PRIORITY_TIME_CRITICAL); };
    app.m_MakeOutput = [] { return AfxBeginThread<COutputMIDI>(THREAD_PRIORITY_TIME_CRITICAL); };
    app.m_Devices.Enumerate(false);
    app.m_Settings.m_OperationMode.store(mode);
    ql.m_TypeId = INSTRUMENT_QL_4M;
    ql.m_MakerName = "Zorvan";
    ql.m_ModelName = "QL-4m";  // the threads are named after it
    // The application holds plain pointers; ql stays the caller's and must outlive their use.
    app.m_Instruments[INSTRUMENT_QL_4M] = &ql;
    app.m_Arrangers[INSTRUMENT_QL_4M] = &ql;
    app.m_ActiveArranger.store(&ql);
    INSTRUMENT_SETTINGS* record = app.m_Settings.GetInstrumentSettings(INSTRUMENT_QL_4M);
    if (!record)
        return false;
    record->m_Enabled = 1;
    record->m_MidiInDeviceName = in;
    record->m_MidiOutDeviceName = out;
    // As start-up: the threads, then the model, then the ports.
    ql.StartMidiThreads(&app);
    // From here on a false return does not stop the threads; that is left to the caller, through
    // StopMidiThreads.
    if (!InitMidiThreads(ql, INSTRUMENT_QL_4M, true))
        return false;
    ql.BindPortThreads(&app);
    if (ql.InitModel(INSTRUMENT_QL_4M, &app) != 0)
        return false;
    // A copy, since the call can write through the pointer while mode is still needed below.
    int requested = mode;
    if (ql.ConfigureForOperationMode(&requested, true, false, record, &app) != 0)
        return false;
    ql.BuildChannelPartMap(255);
    // Availability and connection are set by hand before the ports open; nothing here probes the
    // instrument.
    ql.m_InDeviceAvailable.store(1);
    ql.m_OutDeviceAvailable.store(1);
    ql.m_ConnectionState.store(CONNECTION_CONNECTED);
    if (ql.OpenPorts(true, true, &app, &app.m_Settings, false) != 0)
        return false;
    ql.SetMidiThru(&app.m_Settings, false);
    // The THRU modes ask for input 12 and output 13, the others for 3 and 4.
    const bool thruMode = mode == OPERATION_MODE_STYLES_THRU || mode == OPERATION_MODE_SONGS_THRU;
    ql.PostToInput(TM_IN_PRIORITY, 1, thruMode ? 12 : 3);
    ql.PostToOutput(TM_OUT_CONTROL, 1, thruMode ? 13 : 4);
    // Exactly one THRU port counts as success; none or two give false.
    return ql.GetInputThread() && ql.GetInputThread()->GetThruPortCount() == 1;
}
