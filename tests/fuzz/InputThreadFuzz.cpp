// Any bytes as they come down the cable of an arranger's MIDI IN: the input thread takes them in
// (short messages, SysEx in buffers, bank selects, program changes that make sub-parts, key
// operations of nobody, Start and Stop), maps them and passes them through internal THRU to the
// output thread, which sends them to a virtual MIDI OUT. The first byte chooses the operation mode
// and the monitor switch. Nothing may crash, leak or hang.
#include <cstdint>
#include <cstdlib>

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/Instruments.h"
#include "app/midi/AppMidi.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/ThreadMessages.h"
#include "platform/base/MessageBox.h"
#include "platform/midi/Midi.h"
#include "platform/thread/Thread.h"
#include "tests/app/instruments/FakeInstrumentApplication.h"
#include "tests/app/instruments/ThreadHandshake.h"

namespace {

struct Rig {
    FakeInstrumentApplication app;
    CInstrumentQL ql;

    Rig()
    {
        SetMessageBoxHandler([](const MessageBoxRequest&) { return IDOK; });
        MidiSetBackend(VirtualMidi::CreateBackend());
        VirtualMidi::AddInput("Fuzz In");
        VirtualMidi::AddOutput("Fuzz Out");
        VirtualMidi::SetCapture("Fuzz Out", false);
        LongMessageRingsReset();
        app.Install();
        app.m_MakeInput = [] { return AfxBeginThread<CInputMIDI>(THREAD_PRIORITY_NORMAL); };
        app.m_MakeOutput = [] { return AfxBeginThread<COutputMIDI>(THREAD_PRIORITY_NORMAL); };
        app.m_Devices.Enumerate(false);
        app.m_ArrangerChannels[1] = 15;  // performance selections on channel 16 (nobody answers)
        app.m_ArrangerChannels[3] = 14;
        ql.m_TypeId = INSTRUMENT_QL_4M;
        ql.m_ModelName = "QL-4m";
        ql.m_MakerName = "Zorvan";
        ql.m_MakerId = 0x41;
        ql.m_DeviceId = 0x10;
        ql.m_ModelByte = 0x54;
        if (ql.AllocateParts(24, &app) != 0)
            std::abort();
        ql.AssignRings();
        app.m_Instruments[1] = &ql;
        app.m_Arrangers[1] = &ql;
        app.m_ActiveArranger.store(&ql);
        INSTRUMENT_SETTINGS* record = app.m_Settings.GetInstrumentSettings(1);
        record->m_Enabled = 1;
        record->m_MidiInDeviceName = "Fuzz In";
        record->m_MidiOutDeviceName = "Fuzz Out";
        ql.StartMidiThreads(&app);
        if (!InitMidiThreads(ql, 1, true))
            std::abort();
        ql.BindPortThreads(&app);
        for (int i = 0; i < 24; ++i) {
            CInstrumentPart* part = ql.m_Parts[i];
            part->m_Kind = i < 16 ? PART_KIND_SONG : PART_KIND_TONE;
            PART_LUT* lut = part->GetPartLut();
            PartLutInitDefaults(lut, 0, 0, part, false, true, &app);
            CPartLutLock lock(lut);
            lut->DefaultSubPart.DefinedValues[PART_PARAMETER_CONTROLLER_MODE] = static_cast<BYTE>(i & 1);
            lut->DefaultSubPart.DefinedValues[i < 16 ? PART_PARAMETER_CHANNEL_SONG : PART_PARAMETER_CHANNEL_STYLE_TONE] =
                static_cast<BYTE>(i & 15);
            part->SetEnabled(true);
        }
        for (int channel = 0; channel < 16; ++channel)
            ql.m_ChannelInUse[channel] = 1;
        ql.BuildChannelPartMap(-1);
        ql.m_InDeviceAvailable.store(1);
        ql.m_OutDeviceAvailable.store(1);
        ql.m_ConnectionState.store(CONNECTION_CONNECTED);
        app.m_Settings.m_OperationMode.store(1);
        if (ql.OpenPorts(true, true, &app, &app.m_Settings, false) != 0)
            std::abort();
        ql.SetMidiThru(&app.m_Settings, false);
    }

    // Waits until both threads took everything handed to them so far.
    void Sync()
    {
        app.m_InputAck.ResetEvent();
        if (!ql.PostToInput(TM_IN_RESET_COUNTERS, 1, 1) || WaitForSingleObject(&app.m_InputAck, 10000) != WAIT_OBJECT_0)
            std::abort();
        CEvent done{true, false};
        COutputMIDI* output = ql.GetOutputThread();
        if (!output || !PostThreadCall(output->m_nThreadID, [&done] { done.SetEvent(); }) ||
            WaitForSingleObject(&done, 10000) != WAIT_OBJECT_0)
            std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static Rig* rig = new Rig;  // lives to the end of the process, with its threads
    if (size == 0)
        return 0;
    rig->app.m_Settings.m_OperationMode.store(data[0] % 7);
    rig->ql.PostToInput((data[0] & 0x80) ? TM_IN_MONITOR_ON : TM_IN_MONITOR_OFF, 0, 0);
    rig->ql.PostToOutput((data[0] & 0x40) ? TM_OUT_PANE_ECHO_ON : TM_OUT_PANE_ECHO_OFF, 0, 0);
    VirtualMidi::Inject("Fuzz In", data + 1, size - 1);
    rig->Sync();
    rig->app.SetTaskState(1);
    rig->app.ClearRecords();
    return 0;
}
