// The started program (offscreen) with the sound module and the QL-4m on virtual MIDI devices and
// the QL-4m's look-up-table dialog open on part 0, sub-part A, while the simulated arranger sends
// 10,000 controllers a second (volume, changing values) for three seconds. Every 10 ms a probe thread hands the user interface
// a call through Qt's event queue (as a key press or a click reaches it) and one through the
// program's own queue of the user-interface thread; the time until each runs is the answer time
// (goal: at most 50 ms). At the end the dialog shows the last value sent.
//
// Counters: median_ms, p99_ms, max_ms (Qt's queue), own_max_ms (the program's queue), sent (the
// controllers sent), answers (probes answered).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/LookUpTableRows.h"
#include "app/main/CVexaApp.h"
#include "app/ui/dialogs/CDialogLookUpTable.h"
#include "bench/main/ProgramBenchWorld.h"
#include "platform/thread/UIThread.h"
#include "tests/peers/CQLArrangerPeer.h"

namespace {

using Steady = std::chrono::steady_clock;

constexpr int kRate = 10000;       // controllers a second
constexpr int kSeconds = 3;
constexpr int kProbeEveryMs = 10;

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

// Runs the user-interface thread's event loop for the time given, or until the condition holds.
bool RunLoop(int milliseconds, const std::function<bool()>& done = {})
{
    const auto end = Steady::now() + std::chrono::milliseconds(milliseconds);
    while (Steady::now() < end) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        PumpUIThread();
        if (done && done())
            return true;
    }
    return !done;
}

int ReceivedVolume(const CDialogLookUpTable& dialog)
{
    for (const LUT_ROW& row : dialog.GetRows())
        if (row.Entry == 7)
            return std::atoi(row.Received);
    return -1;
}

// The flood and the probes, on the started program with the peer behind the QL-4m's device.
void Flood(benchmark::State& state, CMiruvoApp& model, CQLArrangerPeer& peer)
{
    CInstrumentQL* ql = model.FindArrangerQL(INSTRUMENT_QL_4M);
    // A sound on channel 1 gives part 0 its sub-part A; sent again until it does (what comes in
    // while the start-up still sends the arranger its configuration makes none).
    bool subPart = false;
    for (int attempt = 0; ql && attempt < 10 && !subPart; ++attempt) {
        peer.Send({0xB0, 0x00, 0x00});
        peer.Send({0xB0, 0x20, 0x00});
        peer.Send({0xC0, 0x05});
        subPart = RunLoop(1000, [&] { return ql->GetSubPartCount(0) == 1; });
    }
    if (!subPart) {
        state.SkipWithError("part 0 got no sub-part");
        return;
    }
    model.ShowLookUpTableDialog(true, INSTRUMENT_QL_4M, 0, 0);
    if (!model.IsLookUpTableDialogOpen()) {
        state.SkipWithError("the dialog did not open");
        return;
    }
    CDialogLookUpTable& dialog = *model.m_DlgLookUpTable;

    std::vector<double> answers, ownAnswers;
    std::mutex lock;
    int sent = 0;
    BYTE last = 0;
    for (auto _ : state) {
        std::atomic<bool> flooding{true};
        std::thread flood([&] {
            const auto start = Steady::now();
            for (int i = 0; i < kRate * kSeconds; ++i) {
                if (i % 10 == 0)  // ten a millisecond
                    std::this_thread::sleep_until(start + std::chrono::microseconds(i * 1000000LL / kRate));
                last = static_cast<BYTE>(i % 128);
                if (peer.Send({0xB0, 0x07, last}))
                    ++sent;
            }
            flooding = false;
        });
        std::thread probe([&] {
            while (flooding) {
                const auto posted = Steady::now();
                QMetaObject::invokeMethod(
                    qApp,
                    [&, posted] {
                        std::lock_guard<std::mutex> guard(lock);
                        answers.push_back(std::chrono::duration<double, std::milli>(Steady::now() - posted).count());
                    },
                    Qt::QueuedConnection);
                UIThreadPost([&, posted] {
                    std::lock_guard<std::mutex> guard(lock);
                    ownAnswers.push_back(std::chrono::duration<double, std::milli>(Steady::now() - posted).count());
                });
                std::this_thread::sleep_for(std::chrono::milliseconds(kProbeEveryMs));
            }
        });
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, [&] {
            if (!flooding)
                loop.quit();
        });
        check.start(5);
        loop.exec();
        flood.join();
        probe.join();
        // The probes still on their way are answered before their records go.
        RunLoop(200);
    }
    if (!RunLoop(2000, [&] { return ReceivedVolume(dialog) == last; }))
        state.SkipWithError("the dialog does not show the last value sent");
    std::lock_guard<std::mutex> guard(lock);
    state.counters["median_ms"] = Percentile(answers, 0.5);
    state.counters["p99_ms"] = Percentile(answers, 0.99);
    state.counters["max_ms"] = answers.empty() ? 0 : *std::max_element(answers.begin(), answers.end());
    state.counters["own_max_ms"] = ownAnswers.empty() ? 0 : *std::max_element(ownAnswers.begin(), ownAnswers.end());
    state.counters["answers"] = static_cast<double>(answers.size());
    state.counters["sent"] = sent;
}

void BM_LookUpTableDialogUnderFlood(benchmark::State& state)
{
    // The sound module's device has no one behind it.
    ProgramBenchWorld world("tmp-bench-lut-flood",
                            {{INSTRUMENT_SOUND_MODULE, "Cantara-2", "Cantara-2"}, {INSTRUMENT_QL_4M, "QL-4m", "QL-4m"}}, 4);
    CQLArrangerPeer peer;
    peer.OpenVirtual("QL-4m");
    auto app = std::make_unique<CVexaApp>();
    app->SetProgramPath(world.folder + "/install/VEXA");
    if (app->InitInstance())
        Flood(state, app->m_App, peer);
    else
        state.SkipWithError("start-up failed");
    app->m_App.PrepareExit(true);
    app->ExitInstance();
    app.reset();
    peer.Close();
}
BENCHMARK(BM_LookUpTableDialogUnderFlood)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
