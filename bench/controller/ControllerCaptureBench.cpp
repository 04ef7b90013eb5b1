// A controller played as fast as the virtual MIDI IN takes it: every short message goes through the
// controller's input thread (MM_MIM_DATA, forwarded while recording) to its processing thread,
// which appends it to the controller's MIDI IN capture track. Reported: messages per second from
// the first injection to the last append, and how many did not arrive. Then the captured track is
// exported as CSV, as a recording is saved.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "app/instruments/CController.h"
#include "app/instruments/CProcessController.h"
#include "app/instruments/Instruments.h"
#include "app/midi/AppMidi.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/ThreadMessages.h"
#include "app/songs/COnlineMonitorMIDI.h"
#include "platform/base/MessageBox.h"
#include "platform/midi/Midi.h"
#include "platform/thread/Thread.h"
#include "suite/Exporter.h"
#include "tests/app/instruments/FakeInstrumentApplication.h"
#include "tests/app/instruments/ThreadHandshake.h"

namespace {

using Clock = std::chrono::steady_clock;

// The whole way from a virtual MIDI port to the capture track, with live threads. A failed step
// leaves ok false, and the benchmarks then skip instead of running.
struct Road {
    Road()
    {
        // Answers message boxes with OK, as nobody is there to close one.
        SetMessageBoxHandler([](const MessageBoxRequest&) { return IDOK; });
        VirtualMidi::Clear();
        MidiSetBackend(VirtualMidi::CreateBackend());
        // The port must exist before Enumerate below looks for devices. Its name is repeated in
        // SetUp's settings record and in the Inject call, and the three must agree.
        VirtualMidi::AddInput("Keys");
        LongMessageRingsReset();
        app.Install();
        app.m_MakeInput = [] { return AfxBeginThread<CInputMIDI>(THREAD_PRIORITY_TIME_CRITICAL); };
        app.m_Devices.Enumerate(false);
        app.m_Settings.m_OperationMode.store(1);
        ok = SetUp();
    }
    ~Road()
    {
        // Stops the threads while controller and app still exist; the members are destroyed after
        // this body.
        controller.StopThreads(true, &app);
        VirtualMidi::Clear();
    }
    // Brings the controller up in dependent steps: it is registered and initialised, its settings
    // name the port, its MIDI threads start and are bound, the ports open, and last the processing
    // thread starts. Returns false at the first step that fails.
    bool SetUp()
    {
        app.m_Controllers[-101] = &controller;
        if (controller.Init(-101, true) != 0)
            return false;
        controller.AssignRings();
        app.m_Instruments[-101] = &controller;
        INSTRUMENT_SETTINGS* record = app.m_Settings.GetInstrumentSettings(-101);
        record->m_Enabled = 1;
        record->m_MidiInDeviceName = "Keys";
        controller.StartMidiThreads(&app);
        if (!controller.GetInputThread())
            return false;
        if (!InitMidiThreads(controller, -101, false))
            return false;
        controller.BindPortThreads(&app);
        // Availability and connection state are set directly, ahead of OpenPorts, with no real
        // device to report them.
        controller.m_InDeviceAvailable.store(1);
        controller.m_ConnectionState.store(CONNECTION_CONNECTED);
        if (controller.OpenPorts(true, false, &app, &app.m_Settings, false) != 0)
            return false;
        controller.StartProcessThread(&app);
        process = static_cast<CProcessController*>(controller.GetProcessThread());
        if (!process)
            return false;
        // Recording is switched on in two places, by a message to the input thread and by the
        // controller's own flag, since the input thread forwards messages just while recording.
        controller.PostToInput(TM_IN_RECORD_ON, 0, 0);
        controller.m_InRecording.store(1);
        // Waits for the processing thread to take up the controller, in up to 1,000 sleeps of at
        // least 1 ms. The loop may also end by running out, so the condition is tested again for
        // the result.
        for (int i = 0; i < 1000 && process->GetController() != &controller; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return process->GetController() == &controller;
    }

    FakeInstrumentApplication app;
    CController controller;
    CProcessController* process = nullptr;
    bool ok = false;
};

// Built at the first call and shared by both benchmarks, so the export finds the track that the
// streaming benchmark filled. The object is not deleted, so its destructor does not run.
Road& TheRoad()
{
    static Road* road = new Road;  // the threads run until the process ends
    return *road;
}

constexpr size_t kCount = 200000;

void BM_ControllerStreamIntoCaptureTrack(benchmark::State& state)
{
    Road& road = TheRoad();
    if (!road.ok) {
        state.SkipWithError("the controller's threads did not start");
        return;
    }
    double perSecond = 0;
    double lost = 0;
    for (auto _ : state) {
        {
            // The processing thread appends to this track, so clearing it needs the lock. Clearing
            // per run leaves the messages of the last run for the export.
            std::lock_guard<std::mutex> lock(CaptureTrackLock());
            road.controller.m_InRecordTrack.Clear();
        }
        // m_Captured keeps counting across runs; the difference from this value is what the
        // present run captured.
        const DWORD before = road.process->m_Captured.load();
        const auto start = Clock::now();
        for (size_t n = 0; n < kCount; ++n) {
            // Note-ons whose channel, note and velocity follow from n: 200 gives channel nibble 8,
            // note 1 and velocity 72, the bytes 98 01 48. The pattern repeats after 16,384
            // messages.
            BYTE message[3] = {static_cast<BYTE>(0x90 | (n & 0x0F)), static_cast<BYTE>((n >> 7) & 0x7F),
                               static_cast<BYTE>(n & 0x7F)};
            VirtualMidi::Inject("Keys", message, 3);
        }
        // Bounds the wait, as a lost message would otherwise keep the count below kCount for good.
        // Yielding instead of sleeping keeps the end time close to the last append.
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (road.process->m_Captured.load() - before < kCount && Clock::now() < deadline)
            std::this_thread::yield();
        const auto end = Clock::now();
        const double got = static_cast<double>(road.process->m_Captured.load() - before);
        // Overwritten in each run, so the counters show the last one. When messages are lost, the
        // 30 seconds of waiting are in the time and pull the rate down.
        perSecond = got / std::chrono::duration<double>(end - start).count();
        lost = static_cast<double>(kCount) - got;
    }
    state.counters["msgs_per_s"] = perSecond;
    state.counters["lost"] = lost;
    state.counters["goal_msgs_per_s"] = 200000;
}
BENCHMARK(BM_ControllerStreamIntoCaptureTrack)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CaptureTrackCsvExport(benchmark::State& state)
{
    Road& road = TheRoad();
    if (!road.ok) {
        state.SkipWithError("the controller's threads did not start");
        return;
    }
    const std::filesystem::path folder = std::filesystem::current_path() / "bench-controller-export";
    std::filesystem::create_directories(folder);
    CEditorTrack track;
    {
        // Copies the track under the lock once, so the timed exports work on a private copy and
        // hold no lock. Run without the streaming benchmark before it, the copy has none of its
        // messages.
        std::lock_guard<std::mutex> lock(CaptureTrackLock());
        track.CopyTrackData(&road.controller.m_InRecordTrack);
    }
    for (auto _ : state) {
        CString path((folder / "Capture").string().c_str());
        ExporterTrackASCII(&path, EXPORT_MODE_CSV, -101, 9, 9, 12, 12, nullptr, &track, true, true, false, false);
    }
    state.counters["events"] = static_cast<double>(track.m_EventList.GetCount());
    // With an error code, a failed clean-up does not throw and leaves the result standing.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_CaptureTrackCsvExport)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
