// A full configuration send (every group, with the transfer progress) of each QL model through the
// real MIDI threads to the simulated QL arranger on the virtual back-end, on the real clock. The
// sends' pauses are the arranger's own; the benchmark adds them up as they are asked for.
// Goal: the whole send takes at most 5 % longer than the sum of its pauses.
//
// Counters: pauses_ms (the sum of the pauses of one send), overhead_pct (how much longer the send
// took than its pauses), messages (what the arranger received), wrong (checksum errors), lost
// (ring messages lost).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/InstrumentPause.h"
#include "app/instruments/Instruments.h"
#include "app/midi/AppMidi.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/ThreadMessages.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "platform/midi/Midi.h"
#include "platform/midi/VirtualMidi.h"
#include "platform/thread/Thread.h"
#include "platform/thread/ThreadPayload.h"
#include "tests/app/instruments/FakeInstrumentApplication.h"
#include "tests/app/instruments/ThreadHandshake.h"
#include "tests/peers/CQLArrangerPeer.h"

namespace {

std::atomic<unsigned long long> g_Paused{0};

// The log lines of the run are not the benchmark's output.
class QuietLog : public ILogSink {
public:
    void Write(LogCategory, const char*) override {}
};

void CountedPause(DWORD milliseconds)
{
    g_Paused.fetch_add(milliseconds);
    Sleep(milliseconds);
}

const char* Name(int type)
{
    return type == INSTRUMENT_QL_3 ? "QL-3" : type == INSTRUMENT_QL_6 ? "QL-6" : "QL-4m";
}

// One arranger of the model with its peer, ports open.
struct Arranger {
    explicit Arranger(int type) : type(type)
    {
        LongMessageRingsReset();
        app.Install();
        app.m_MakeInput = [] { return AfxBeginThread<CInputMIDI>(THREAD_PRIORITY_NORMAL); };
        app.m_MakeOutput = [] { return AfxBeginThread<COutputMIDI>(THREAD_PRIORITY_NORMAL); };
        QLPeerSettings settings;
        settings.model = static_cast<QLModel>(type);
        peer = std::make_shared<CQLArrangerPeer>(settings);
        peer->OpenVirtual(Name(type));
        app.m_Devices.Enumerate(false);
        ql.m_TypeId = static_cast<std::int16_t>(type);
        app.m_Instruments[type] = &ql;
        app.m_Arrangers[type] = &ql;
        app.m_ActiveArranger.store(&ql);
        INSTRUMENT_SETTINGS* record = app.m_Settings.GetInstrumentSettings(type);
        record->m_Enabled = 1;
        record->m_MidiInDeviceName = Name(type);
        record->m_MidiOutDeviceName = Name(type);
        ql.StartMidiThreads(&app);
        if (!InitMidiThreads(ql, type, true))
            return;
        ql.BindPortThreads(&app);
        if (ql.InitModel(type, &app) != 0)
            return;
        for (int i = 0; i < ql.m_PartCount; ++i)
            ql.m_Parts[i]->SetEnabled(true);
        ql.m_MasteringEqualizer.SectionSwitch = 1;
        ql.m_MasteringCompressor.SectionSwitch = 1;
        ql.m_InDeviceAvailable.store(1);
        ql.m_OutDeviceAvailable.store(1);
        ql.m_ConnectionState.store(CONNECTION_CONNECTED);
        ok = ql.OpenPorts(true, true, &app, &app.m_Settings, false) == 0;
    }
    ~Arranger()
    {
        ql.WaitForJobs(60000);
        ql.StopMidiThreads(true, &app);
        peer->Close();
    }
    // Waits until the output thread has sent what it was handed.
    bool Drain()
    {
        COutputMIDI* output = ql.GetOutputThread();
        CEvent done{true, false};
        return output && PostThreadCall(output->m_nThreadID, [&done] { done.SetEvent(); }) &&
               WaitForSingleObject(&done, 60000) == WAIT_OBJECT_0;
    }

    int type;
    FakeInstrumentApplication app;
    CInstrumentQL ql;
    std::shared_ptr<CQLArrangerPeer> peer;
    bool ok = false;
};

void BM_FullConfigurationSend(benchmark::State& state)
{
    SetMessageBoxHandler([](const MessageBoxRequest&) { return IDOK; });
    static QuietLog quiet;
    ILogSink* previousSink = SetLogSink(&quiet);
    VirtualMidi::Clear();
    MidiSetBackend(VirtualMidi::CreateBackend());
    InstrumentPauseFunction previous = SetInstrumentPause(&CountedPause);
    {
        Arranger arranger(static_cast<int>(state.range(0)));
        if (!arranger.ok) {
            state.SkipWithError("the arranger could not be set up");
        } else {
            double pauses = 0, elapsed = 0;
            for (auto _ : state) {
                arranger.peer->ClearTrace();
                g_Paused.store(0);
                auto start = std::chrono::steady_clock::now();
                arranger.ql.SendConfiguration(QL_SEND_ALL, -1, -1, 0, &arranger.app, 0, nullptr, false);
                if (!arranger.ql.WaitForJobs(60000) || !arranger.Drain()) {
                    state.SkipWithError("the send did not end");
                    break;
                }
                double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                state.SetIterationTime(seconds);
                elapsed += seconds * 1000;
                pauses += static_cast<double>(g_Paused.load());
            }
            const double runs = static_cast<double>(state.iterations());
            if (runs > 0 && pauses > 0) {
                state.counters["pauses_ms"] = pauses / runs;
                state.counters["overhead_pct"] = (elapsed - pauses) / pauses * 100;
            }
            state.counters["messages"] = static_cast<double>(arranger.peer->Received().size());
            state.counters["wrong"] = static_cast<double>(arranger.peer->WrongChecksums());
            state.counters["lost"] = static_cast<double>(OutputRings[arranger.type].lost.load());
        }
    }
    SetInstrumentPause(previous);
    VirtualMidi::Clear();
    SetLogSink(previousSink);
}

} // namespace

BENCHMARK(BM_FullConfigurationSend)
    ->ArgName("model")
    ->Arg(INSTRUMENT_QL_4M)
    ->Arg(INSTRUMENT_QL_3)
    ->Arg(INSTRUMENT_QL_6)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
