// A read of the 999 performance names of the simulated QL arranger, which sends them back to back
// without a gap, through the real MIDI threads to the arranger's processing thread, on the virtual
// back-end. Goal: none lost; the rate of names per second is reported.
//
// Counters: names (rows filled), lost (replies overwritten in the ring before the processing
// thread took them), names_per_s.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/arranger/CInstrumentQL.h"
#include "app/arranger/CProcessZorvanQL.h"
#include "app/instruments/Instruments.h"
#include "app/midi/AppMidi.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/ThreadMessages.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "platform/midi/Midi.h"
#include "platform/midi/VirtualMidi.h"
#include "platform/thread/Thread.h"
#include "tests/app/instruments/FakeInstrumentApplication.h"
#include "tests/app/instruments/ThreadHandshake.h"
#include "tests/peers/CQLArrangerPeer.h"

namespace {

constexpr int kNames = 999;

// Drops each log line, so that writing logs takes no time out of the measured run.
class QuietLog : public ILogSink {
public:
    void Write(LogCategory, const char*) override {}
};

struct Arranger {
    // Each step that fails returns early and leaves ok false. The constructor has still completed
    // then, so the destructor runs and stops whatever was started. The thread factories are set
    // before StartMidiThreads, which needs them.
    Arranger()
    {
        LongMessageRingsReset();
        app.Install();
        app.m_MakeInput = [] { return AfxBeginThread<CInputMIDI>(THREAD_PRIORITY_NORMAL); };
        app.m_MakeOutput = [] { return AfxBeginThread<COutputMIDI>(THREAD_PRIORITY_NORMAL); };
        peer = std::make_shared<CQLArrangerPeer>();
        std::vector<std::string> names;
        // Names count from 1: k = 0 gives "Performance 1", k = 998 gives "Performance 999". None
        // is empty, so an empty row after a run means a name that did not arrive.
        for (int k = 0; k < kNames; ++k)
            names.push_back("Performance " + std::to_string(k + 1));
        peer->SetPerformanceList("Bench", names);
        peer->SetNameGap(0, kNames);
        // The peer's ports must be open before Enumerate, so that the device list can hold them.
        // The settings record below picks both directions by this same name.
        peer->OpenVirtual("QL-4m");
        app.m_Devices.Enumerate(false);
        ql.m_TypeId = INSTRUMENT_QL_4M;
        app.m_Instruments[INSTRUMENT_QL_4M] = &ql;
        app.m_Arrangers[INSTRUMENT_QL_4M] = &ql;
        app.m_ActiveArranger.store(&ql);
        INSTRUMENT_SETTINGS* record = app.m_Settings.GetInstrumentSettings(INSTRUMENT_QL_4M);
        record->m_Enabled = 1;
        record->m_MidiInDeviceName = "QL-4m";
        record->m_MidiOutDeviceName = "QL-4m";
        ql.StartMidiThreads(&app);
        if (!InitMidiThreads(ql, INSTRUMENT_QL_4M, true))
            return;
        ql.BindPortThreads(&app);
        if (ql.InitModel(INSTRUMENT_QL_4M, &app) != 0)
            return;
        ql.m_InDeviceAvailable.store(1);
        ql.m_OutDeviceAvailable.store(1);
        ql.m_ConnectionState.store(CONNECTION_CONNECTED);
        if (ql.OpenPorts(true, true, &app, &app.m_Settings, false) != 0)
            return;
        ql.StartProcessThread(&app);
        ok = ql.GetProcessingThread() != nullptr;
    }
    // Stops the consumer of the replies first, then the MIDI threads, and closes the peer only
    // when no thread of the arranger uses its ports any more.
    ~Arranger()
    {
        ql.StopProcessThread();
        ql.StopMidiThreads(true, &app);
        peer->Close();
    }

    FakeInstrumentApplication app;
    CInstrumentQL ql;
    std::shared_ptr<CQLArrangerPeer> peer;
    bool ok = false;
};

void BM_ReadPerformanceNames(benchmark::State& state)
{
    SetMessageBoxHandler([](const MessageBoxRequest&) { return IDOK; });
    // Static, so the sink outlives the threads that may log to it; the previous sink is put back
    // at the end.
    static QuietLog quiet;
    ILogSink* previousSink = SetLogSink(&quiet);
    VirtualMidi::Clear();
    MidiSetBackend(VirtualMidi::CreateBackend());
    {
        // The inner block ends the arranger's life, and with it its threads, before the virtual
        // ports are cleared and the log sink is changed back.
        Arranger arranger;
        if (!arranger.ok) {
            state.SkipWithError("the arranger could not be set up");
        } else {
            CProcessZorvanQL* thread = arranger.ql.GetProcessingThread();
            CPerformanceLists& lists = arranger.ql.m_PerformanceLists;
            lists.SetModeValue(PERFORMANCE_MODE_NAMES);
            double seconds = 0;
            int filled = 0;
            for (auto _ : state) {
                // Starts from empty rows, so that names of the iteration before are not counted as
                // filled.
                lists.Names().Reset();
                // The thread's counters run on from one iteration to the next, so progress is
                // measured from these starting values. With 999 evaluated and 0 lost at the start,
                // the wait ends at 1990 evaluated and 8 lost: 991 + 8 = 999. Unsigned subtraction
                // keeps this right if a counter wraps.
                const DWORD evaluated = thread->m_RepliesEvaluated.load();
                const DWORD lost = thread->m_RepliesLost.load();
                // Switched on before the request goes out, so that it covers the first reply too,
                // and off only after the time was taken.
                thread->m_CountPerformances.store(true);
                auto start = std::chrono::steady_clock::now();
                arranger.ql.SendPredefinedMessage(REQUEST_PERFORMANCES_IN_LIST);
                // Done when every reply was evaluated or lost (bounded).
                auto deadline = start + std::chrono::seconds(30);
                // A lost reply counts as done, otherwise one loss would hold the loop until the
                // deadline. When the deadline ends it, the iteration is still recorded with its 30
                // seconds, and the shortfall shows in the names counter.
                while (thread->m_RepliesEvaluated.load() - evaluated + thread->m_RepliesLost.load() - lost <
                           static_cast<DWORD>(kNames) &&
                       std::chrono::steady_clock::now() < deadline)
                    std::this_thread::yield();
                const double run = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                state.SetIterationTime(run);
                seconds += run;
                thread->m_CountPerformances.store(false);
                filled = 0;
                for (int k = 0; k < kNames; ++k)
                    if (!lists.Names().GetName(k).IsEmpty())
                        ++filled;
            }
            state.counters["names"] = filled;
            // The thread's total over all iterations, whereas names comes from the last iteration
            // alone.
            state.counters["lost"] = static_cast<double>(thread->m_RepliesLost.load());
            if (seconds > 0)
                state.counters["names_per_s"] = kNames * static_cast<double>(state.iterations()) / seconds;
        }
    }
    VirtualMidi::Clear();
    SetLogSink(previousSink);
}

} // namespace

// Manual time takes only what SetIterationTime was given, from the request to the last reply, so
// emptying and counting the rows stay out of the result.
BENCHMARK(BM_ReadPerformanceNames)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
