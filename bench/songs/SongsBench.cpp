// The song workspace's playback and loading.
//
// BM_PlaybackLateness plays a dense song (16 channels, 2,000 events a second, 10 seconds) through
// the playback thread and a QL-4m whose input thread hands every event on to a virtual MIDI output,
// where a peer notes the time it arrives. Each event's lateness is its arrival after its due time
// (the loop's start plus the time of its tick). Beside it, in the same run, the lateness of bare
// std::this_thread::sleep_until calls of like lengths, and the bare hand-off: a thread sleeping
// until each event's time and posting it to a woken thread. Targets: median below 20 us (below
// 50 us with every core busy), p99 below 100 us, p99.9 below 1 ms.
//
// BM_LoadMillionEvents loads a format-1 file of 1,000,000 events into the song workspace (read,
// taken into the editor tracks and processed for the first time: sub-tracks, the tracks bound to a
// QL-4m's parts, sounds suggested); target 5 M events/s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/Instruments.h"
#include "app/midi/AppMidi.h"
#include "app/shared/ThreadMessages.h"
#include "app/songs/CEditorPlayer.h"
#include "app/songs/CEditorSong.h"
#include "app/songs/CPlayThread.h"
#include "bench/midi/Arrivals.h"
#include "bench/songs/BenchArranger.h"
#include "bench/songs/BenchFolder.h"
#include "bench/songs/DenseSong.h"
#include "platform/base/MessageBox.h"
#include "platform/midi/Midi.h"
#include "platform/thread/Thread.h"
#include "tests/app/instruments/StandInThreads.h"
#include "tests/app/songs/FakeSongApplication.h"

namespace {

using Steady = std::chrono::steady_clock;

// The instrument's input thread: every message goes on to the virtual output.
class CForwardingInput : public StandInInput {
public:
    CForwardingInput(std::shared_ptr<StandInLog> log, std::shared_ptr<StandInBehaviour> behaviour, HMIDIOUT out)
        : StandInInput(std::move(log), std::move(behaviour)), m_Out(out)
    {
    }

protected:
    void OnForward(WPARAM, LPARAM lParam) { midiOutShortMsg(m_Out, static_cast<DWORD>(lParam) & 0x00FFFFFF); }

private:
    HMIDIOUT m_Out;
    DECLARE_THREAD_MESSAGE_MAP()
};

BEGIN_THREAD_MESSAGE_MAP(CForwardingInput, StandInInput)
    ON_THREAD_MESSAGE(MM_MIM_DATA, OnForward)
END_THREAD_MESSAGE_MAP()

// The bare hand-off: a thread that takes each event and notes how late it came (its due time in
// lParam, nanoseconds of the steady clock).
class CBareReceiver : public CWorkerThread {
public:
    std::vector<double> m_Lateness;

protected:
    void OnEvent(WPARAM, LPARAM due) { m_Lateness.push_back(static_cast<double>(BenchNow() - due) / 1000.0); }
    DECLARE_THREAD_MESSAGE_MAP()
};

BEGIN_THREAD_MESSAGE_MAP(CBareReceiver, CWorkerThread)
    ON_THREAD_MESSAGE(WM_APP + 7, OnEvent)
END_THREAD_MESSAGE_MAP()

void BM_PlaybackLateness(benchmark::State& state)
{
    SetMessageBoxHandler([](const MessageBoxRequest& r) { return MessageBoxDefaultAnswer(r.type); });
    VirtualMidi::Clear();
    MidiSetBackend(VirtualMidi::CreateBackend());
    VirtualMidi::AddOutput("Bench Synth");
    VirtualMidi::SetCapture("Bench Synth", false);
    const size_t total = kDenseEvents;
    auto arrivals = std::make_shared<CMessageArrivals>(total + 64);
    VirtualMidi::AttachPeer("Bench Synth", arrivals);
    HMIDIOUT out = nullptr;
    if (midiOutOpen(&out, 0, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        state.SkipWithError("no virtual output");
        return;
    }

    LongMessageRingsReset();
    FakeSongApplication app;
    app.Install();
    StandInPair threads;
    app.m_MakeOutput = [&threads] { return threads.MakeOutput(); };
    app.m_MakeInput = [&threads, out] {
        return AfxBeginThread<CForwardingInput>(THREAD_PRIORITY_TIME_CRITICAL, threads.inLog, threads.inBehaviour, out);
    };
    std::vector<double> lateness;
    std::vector<double> sleeps;
    std::vector<double> handoffs;
    {
        CInstrumentQL ql;
        ql.m_TypeId = INSTRUMENT_QL_4M;
        ql.m_MakerName = "Zorvan";
        ql.m_ModelName = "QL-4m";
        ql.AllocateParts(24, &app);
        ql.AssignRings();
        app.m_Instruments[INSTRUMENT_QL_4M] = &ql;
        app.m_Arrangers[INSTRUMENT_QL_4M] = &ql;
        app.m_Settings.GetInstrumentSettings(INSTRUMENT_QL_4M)->m_Enabled = 1;
        ql.StartMidiThreads(&app);
        ql.BindPortThreads(&app);
        for (int i = 0; i < 24; ++i) {
            CInstrumentPart* part = ql.m_Parts[i];
            part->m_Kind = i < 16 ? PART_KIND_SONG : PART_KIND_TONE;
            PartLutInitDefaults(part->GetPartLut(), 0, 0, part, false, true, &app);
            part->SetEnabled(true);
        }

        CEditorPlayer player;
        app.m_Player = &player;
        app.m_Settings.m_OperationMode.store(5);
        player.StartPlayThread(&app);
        player.SetMode(5);
        auto* song = new CEditorSong(&app);
        song->Init(&app);
        song->m_Para.m_Tempo = kDenseTempo;
        song->m_Para.m_Resolution = kDenseResolution;
        for (int c = 0; c < kDenseChannels; ++c) {
            CEditorTrack& track = song->m_Tracks[c];
            for (int k = 0; k < kDenseEventsPerTrack; ++k)
                track.m_EventList.AddTail(DenseSongEvent(c, k));
            track.AssignInstrument(INSTRUMENT_QL_4M, c, true, &app);
        }
        player.m_pSong.store(song);

        for (auto _ : state) {
            player.OnPlayCommand(PLAY_COMMAND_PLAY, -1, 0);
            const auto deadline = Steady::now() + std::chrono::seconds(60);
            while (arrivals->Count() < total && Steady::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            player.OnPlayCommand(PLAY_COMMAND_STOP, 0, 0);
        }
        const std::int64_t zero = player.GetPlayThread()->GetLoopStart().count();
        const std::int64_t ticksPerMinute = static_cast<std::int64_t>(kDenseTempo) * kDenseResolution;
        lateness = DenseSongLateness(*arrivals, zero, false, nullptr);
        if (lateness.size() < total)
            state.SkipWithError("not every event arrived");

        // The bare sleep of the same run: like lengths, the lateness of waking.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> length(300, 2000);
        for (size_t i = 0; i < total; ++i) {
            const auto target = Steady::now() + std::chrono::microseconds(length(random));
            std::this_thread::sleep_until(target);
            sleeps.push_back(std::chrono::duration<double, std::micro>(Steady::now() - target).count());
        }
        // The bare hand-off of the same run: a thread sleeping until each event's time (the song's
        // times) and posting it to a woken thread of the input thread's priority.
        {
            std::vector<std::int64_t> times;
            for (int c = 0; c < kDenseChannels; ++c)
                for (int k = 0; k < kDenseEventsPerTrack; ++k)
                    times.push_back(PlayTimeOfTicks(DenseSongTick(c, k), ticksPerMinute).count());
            std::sort(times.begin(), times.end());
            CBareReceiver* receiver = CWorkerThread::Start<CBareReceiver>(0, THREAD_PRIORITY_TIME_CRITICAL);
            if (receiver) {
                std::thread sender([&] {
                    const std::int64_t start = BenchNow() + 10'000'000;
                    for (std::int64_t t : times) {
                        const std::int64_t due = start + t;
                        std::this_thread::sleep_until(Steady::time_point(std::chrono::nanoseconds(due)));
                        ::PostThreadMessage(receiver->m_nThreadID, WM_APP + 7, 0, static_cast<LPARAM>(due));
                    }
                });
                sender.join();
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                handoffs = receiver->m_Lateness;  // the thread is idle by now
                CWorkerThread::Stop(receiver);
            }
        }
        player.EndPlayThread();
        ql.StopMidiThreads(true, &app);
    }
    midiOutClose(out);
    VirtualMidi::Clear();

    state.counters["events"] = static_cast<double>(lateness.size());
    state.counters["median_us"] = Percentile(lateness, 0.5);
    state.counters["p99_us"] = Percentile(lateness, 0.99);
    state.counters["p99.9_us"] = Percentile(lateness, 0.999);
    state.counters["max_us"] = lateness.empty() ? 0 : *std::max_element(lateness.begin(), lateness.end());
    state.counters["sleep_median_us"] = Percentile(sleeps, 0.5);
    state.counters["sleep_p99_us"] = Percentile(sleeps, 0.99);
    state.counters["sleep_p99.9_us"] = Percentile(sleeps, 0.999);
    state.counters["handoff_median_us"] = Percentile(handoffs, 0.5);
    state.counters["handoff_p99_us"] = Percentile(handoffs, 0.99);
    state.counters["handoff_p99.9_us"] = Percentile(handoffs, 0.999);
}
BENCHMARK(BM_PlaybackLateness)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

void BM_LoadMillionEvents(benchmark::State& state)
{
    SetMessageBoxHandler([](const MessageBoxRequest& r) { return MessageBoxDefaultAnswer(r.type); });
    constexpr int kEvents = 1000000;
    BenchFolder folder("bench_songs");
    {
        CSongMIDI song;
        song.m_Para.ParaSet(4, 4, 480, 120);
        for (int t = 0; t < kDenseChannels; ++t) {
            CTrackMIDI& track = song.m_Tracks[t];
            track.m_Channel = static_cast<unsigned char>(t);
            for (int i = 0; i < kEvents / kDenseChannels; ++i) {
                CEventMIDI e;
                e.m_Ticks = i * 10;
                e.m_Status = static_cast<unsigned char>((i % 3 == 1 ? 0xB0 : i % 3 == 0 ? 0x90 : 0x80) | t);
                e.m_Data1 = static_cast<unsigned char>(i % 3 == 1 ? 7 : 36 + (i / 3) % 48);
                e.m_Data2 = static_cast<unsigned char>(i % 3 == 2 ? 0 : 90);
                track.m_EventList.AddTail(e);
            }
        }
        CString base = folder.File("million").c_str();
        if (song.Write(&base, 1, false) != 0) {
            state.SkipWithError("the file was not written");
            return;
        }
    }
    // The first processing binds the tracks to the arranger's parts and suggests their sounds.
    BenchWorkspaceApp world;
    CSongApplication* app = world.App();
    const std::string path = folder.File("million.mid");
    int loaded = 0;
    size_t substitutes = 0;
    for (auto _ : state) {
        auto song = std::make_unique<CEditorSong>(app);
        if (song->LoadSong(path.c_str(), 2, false) != 0) {
            state.SkipWithError("the file was not loaded");
            break;
        }
        loaded = 0;
        for (const CEditorTrack& track : song->m_Tracks)
            loaded += track.m_EventList.GetCount();
        substitutes = song->m_Substitutes.size();
        state.PauseTiming();
        song.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kEvents);
    state.counters["events_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kEvents,
                                                        benchmark::Counter::kIsRate);
    state.counters["events"] = loaded;
    state.counters["substitutes"] = static_cast<double>(substitutes);
}
BENCHMARK(BM_LoadMillionEvents)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
