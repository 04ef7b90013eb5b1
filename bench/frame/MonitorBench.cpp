// The MIDI monitor fed by a worker thread, as the processing threads feed it, while the
// user-interface thread shows the rows of an offscreen main window:
//   - BM_AddMonitorEvent: the time of one AddMonitorEvent call on the worker (percentiles of every
//     call), with the user-interface thread busy adding and painting the rows meanwhile;
//   - BM_RowsShown: rows per second from the first call to the last row shown (painted), and
//     whether every row arrived.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include <QApplication>

#include "app/midi/MidiPortTypes.h"
#include "app/midi/RecordResets.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/ui/frame/CFrameApplication.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/frame/COutputTab.h"
#include "app/ui/frame/COutputWnd.h"
#include "platform/thread/UIThread.h"
#include "platform/ui/CWinApp.h"

namespace {

using Clock = std::chrono::steady_clock;

// The application as the monitor sees it: one instrument, id 1.
class CBenchApplication : public CFrameApplication {
public:
    // The monitor state is initialised here, before the frame can ask for it through
    // GetMonitorState.
    CBenchApplication()
    {
        MonitorStateInit(&m_Monitor);
        m_Settings.m_ToolbarsDisplay = 1;
        m_Settings.m_MonitorDocking = 'r';
    }
    void UpdateProgressDialog(int, int, bool) override {}
    bool IsModelPortPresent(int) override { return false; }
    bool EditInstrumentPorts(int) override { return false; }
    // For id 1 this is merely a non-null mark: the address belongs to the monitor state, not to a
    // CInstrument, so nothing may read through it. GetInstrumentNames accordingly ignores its
    // instrument argument.
    CInstrument* FindInstrument(int id) override { return id == 1 ? reinterpret_cast<CInstrument*>(&m_Monitor) : nullptr; }
    void GetInstrumentNames(const CInstrument*, CString* family, CString* model) override
    {
        *family = "Zorvan";
        *model = "QL-4m";
    }
    int GetOperationMode() override { return 4; }
    CString GetOperationModeName(int) override { return "Mode"; }
    void GetVersion(int* major, int* minor, int* build) override { *major = *minor = *build = 0; }
    CWorkspaceSettings& GetSettings() override { return m_Settings; }
    void GetDisplayScale(float* x, float* y) override { *x = *y = 1.0f; }
    int GetTaskState() override { return 1; }
    bool AskDiscardChanges(bool, bool, bool) override { return true; }
    void PrepareExit() override {}
    void UpdateStatusPanes(bool) override {}
    bool GetCurrentStyleElement(int*, int*, int*) override { return false; }
    void SetPaneViews(CPartView*, CTrackView*, CTableView*) override {}
    // Fills in the names for any id; just the result tells whether the instrument exists.
    bool GetInstrumentNamesById(int id, CString* family, CString* model) override
    {
        GetInstrumentNames(nullptr, family, model);
        return id == 1;
    }
    bool GetInstrumentBaseColour(int id, DWORD* colour) override
    {
        *colour = 0x00C85A00;
        return id == 1;
    }
    MONITOR_STATE_TYPE* GetMonitorState(int id) override { return id == 1 ? &m_Monitor : nullptr; }
    DWORD GetMidiThreadId(int, bool) override { return 0; }
    bool GetSoundName(int, int program, int, int, CString* name) override
    {
        name->Format("Sound %d", program);
        return true;
    }
    bool IsArranger(int id) override { return id == 1; }
    bool IsStyleControlChannel(int, int channel) override { return channel == 9; }
    bool IsPerformanceChannel(int, int channel) override { return channel == 12; }
    bool GetStyleNameByBank(int, int, int, CString*) override { return false; }
    DWORD GetMonitorTimeBase() override { return 0; }
    bool SaveRecording(int, bool, bool, char, CTrackMIDI*) override { return false; }

private:
    MONITOR_STATE_TYPE m_Monitor;
    CWorkspaceSettings m_Settings;
};

// Set by main before the benchmarks run and cleared after them. Traffic and MonitorTab use it
// without a null check.
CMainFrame* g_Frame = nullptr;

// The traffic of a keyboard player with the odd controller and SysEx: one message in 16 is a
// 20-byte SysEx (three rows).
struct Traffic {
    std::vector<BYTE> sysex = std::vector<BYTE>(20, 0x10);
    Traffic()
    {
        sysex.front() = 0xF0;
        sysex.back() = 0xF7;
    }
    // Sends message i and returns the number of rows the monitor should add for it. The callers
    // sum these as the target for ShowRows, so the 3 for a SysEx must match how the monitor splits
    // 20 bytes into rows.
    int Send(int i, int direction)
    {
        BYTE note[3] = {static_cast<BYTE>(0x90 | (i & 3)), static_cast<BYTE>(36 + i % 48), static_cast<BYTE>(i % 128)};
        // Of 16 messages, one is a SysEx, one a program change and 14 are note-ons, which makes 18
        // rows: 20,000 calls give 22,500 rows and 100,000 give 112,500. For example, i = 23 is
        // program change 23, and i = 20 is note 56 with velocity 20.
        if (i % 16 == 15) {
            g_Frame->AddMonitorEvent(1, sysex.data(), static_cast<int>(sysex.size()), 0, direction);
            return 3;
        }
        if (i % 16 == 7) {
            BYTE program[2] = {0xC0, static_cast<BYTE>(i % 128)};
            g_Frame->AddMonitorEvent(1, program, 2, 0, direction);
            return 1;
        }
        g_Frame->AddMonitorEvent(1, note, 3, 0, direction);
        return 1;
    }
};

COutputTab& MonitorTab()
{
    return *g_Frame->GetMonitorWnd()->GetTab(0);
}

// Runs the user-interface thread until the rows are there (or the bound has passed).
bool ShowRows(int rows, double boundSeconds)
{
    // To be called on the user-interface thread, whose events it processes. The bound ends the
    // wait if rows are missing. The final test is for equality, so surplus rows count as a failure
    // too.
    auto end = Clock::now() + std::chrono::duration<double>(boundSeconds);
    while (MonitorTab().m_LineCount < rows && Clock::now() < end) {
        PumpUIThread();
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QApplication::processEvents();  // the last paint
    return MonitorTab().m_LineCount == rows;
}

// Picks the value at position p * n of the sorted order without sorting everything: of 60,000
// values, p = 0.99 takes index 59,400. The index is capped at the last element. The vector is
// reordered in place, which does not disturb later calls, as they don't depend on its order.
double Percentile(std::vector<double>& values, double p)
{
    if (values.empty())
        return 0;
    size_t index = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
    return values[index];
}

// The worker times its own calls, while this thread keeps the user interface busy. The percentiles
// are taken over the calls of all runs together.
void BM_AddMonitorEvent(benchmark::State& state)
{
    const int calls = static_cast<int>(state.range(0));
    std::vector<double> latencies;
    latencies.reserve(static_cast<size_t>(calls) * 4);
    bool lost = false;
    for (auto _ : state) {
        MonitorTab().OnClearDisplay();
        // Sized beforehand, so that storing a latency allocates nothing between the measured
        // calls. This thread reads it after the join.
        std::vector<double> mine(static_cast<size_t>(calls));
        std::atomic<int> expected{0};
        std::atomic<bool> done{false};
        auto start = Clock::now();
        std::thread worker([&] {
            Traffic traffic;
            int rows = 0;
            for (int i = 0; i < calls; ++i) {
                auto before = Clock::now();
                // The measured span includes building the message bytes as well as
                // AddMonitorEvent.
                rows += traffic.Send(i, i & 1);
                mine[static_cast<size_t>(i)] = std::chrono::duration<double, std::micro>(Clock::now() - before).count();
                // A fast player: one message every 20 µs on average, in bursts.
                if (i % 50 == 49)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // Stored before done, so whoever sees done set also finds the final row count.
            expected = rows;
            done = true;
        });
        // The user interface keeps adding and painting rows meanwhile.
        while (!done.load()) {
            PumpUIThread();
            // At most about 2 ms of events at a time, so that the loop soon looks at done again.
            QApplication::processEvents(QEventLoop::AllEvents, 2);
        }
        worker.join();
        // Taken before ShowRows, so painting the remaining rows is left out. The worker's pauses
        // are in it: 20,000 calls make 400 sleeps of at least 1 ms, hence no run is shorter than
        // 0.4 s, and the item rate reflects this pacing, not the cost of a call.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        lost = lost || !ShowRows(expected.load(), 30.0);
        latencies.insert(latencies.end(), mine.begin(), mine.end());
    }
    if (lost)
        state.SkipWithError("rows were lost");
    state.counters["p50_us"] = Percentile(latencies, 0.5);
    state.counters["p99_us"] = Percentile(latencies, 0.99);
    state.counters["p99.9_us"] = Percentile(latencies, 0.999);
    state.counters["max_us"] = *std::max_element(latencies.begin(), latencies.end());
    state.SetItemsProcessed(state.iterations() * calls);
}
BENCHMARK(BM_AddMonitorEvent)->Arg(20000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// Sends without pauses and times everything up to the last painted row, so the result is the speed
// of showing rows, not of queueing them.
void BM_RowsShown(benchmark::State& state)
{
    const int calls = static_cast<int>(state.range(0));
    double rowsShown = 0;
    double seconds = 0;
    bool lost = false;
    for (auto _ : state) {
        MonitorTab().OnClearDisplay();
        // Lets the cleared pane repaint before the clock starts.
        QApplication::processEvents();
        std::atomic<int> expected{0};
        auto start = Clock::now();
        std::thread worker([&] {
            Traffic traffic;
            int rows = 0;
            for (int i = 0; i < calls; ++i)
                rows += traffic.Send(i, i & 1);
            expected = rows;
        });
        // This thread processes no events during the join, so AddMonitorEvent must not wait for
        // the user interface, or both threads would stand still.
        worker.join();  // the worker is done long before the rows are
        // Shown before the clock is read, so painting belongs to the elapsed time.
        bool complete = ShowRows(expected.load(), 60.0);
        double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed);
        lost = lost || !complete;
        // Adds the rows that were due; if some did not arrive, the run is reported as an error
        // below.
        rowsShown += expected.load();
        seconds += elapsed;
    }
    if (lost)
        state.SkipWithError("rows were lost");
    state.counters["rows_per_s"] = rowsShown / seconds;
    state.counters["rows"] = rowsShown / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RowsShown)->Arg(100000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The 0 keeps a platform that the environment already names.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    CWinApp app("VEXA");
    CBenchApplication application;
    // Must come before the frame is created and be undone after it is destroyed, so that the frame
    // has its application throughout its life.
    SetFrameApplication(&application);
    auto frame = std::make_unique<CMainFrame>();
    frame->resize(1400, 860);
    if (!frame->LoadFrame())
        return 1;
    frame->InitPaneLayout();
    frame->AddOutputTab("QL-4m", 1, 1);
    frame->ShowOutputPane(TRUE, 1);
    frame->show();
    app.m_pMainWnd = frame.get();
    g_Frame = frame.get();
    // Handles the events of the first showing now, so they don't fall into a measurement.
    QApplication::processEvents();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Clears the pointers to the frame before destroying it, and takes the application away last.
    g_Frame = nullptr;
    app.m_pMainWnd = nullptr;
    frame.reset();
    SetFrameApplication(nullptr);
    return 0;
}
