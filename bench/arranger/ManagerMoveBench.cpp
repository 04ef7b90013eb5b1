// The Performance List Manager's move of 500 selected performances (every other one) of a QL-6
// list of 999 to position 1; goal below 0.5 s a move. Counter: records moved per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/arranger/CPerformanceList.h"
#include "app/arranger/PerformanceListManager.h"
#include "app/arranger/PerformanceRecord.h"
#include "platform/base/Log.h"
#include "tests/app/instruments/FakeInstrumentApplication.h"

namespace {

// Drops log lines, so that writing them out takes no part in the measured time.
class QuietLog : public ILogSink {
public:
    void Write(LogCategory, const char*) override {}
};

constexpr int kRecords = 999;
constexpr int kMoved = 500;

// Rebuilds the list from empty, because a move leaves it in another order. The format and the name
// fields are set before Grow and the inserts that fill it.
void Fill(CPerformanceList* list, FakeInstrumentApplication* app)
{
    list->Clear();
    list->SetFormat(40, QL_RECORD_LENGTH_LONG);
    const int lengths[3] = {256, 256, 256};
    list->SetNameFields(lengths, PERFORMANCE_FIELD_OFFSETS);
    list->Grow(kRecords, false);
    QL_PERFORMANCE record{};
    for (int i = 0; i < kRecords; ++i) {
        // The cast wraps at 256, so records 0, 256, 512 and 768 all carry 0 here; the names,
        // "Performance 1" to "Performance 999", are what tells the records apart.
        record.Bytes[300] = static_cast<BYTE>(i);
        const std::string name = "Performance " + std::to_string(i + 1);
        list->InsertPerformance(name.c_str(), &record, nullptr, nullptr, INSERT_AT_TAIL, 0, app);
    }
}

void BM_MoveSelectedPerformances(benchmark::State& state)
{
    QuietLog quiet;
    ILogSink* previous = SetLogSink(&quiet);
    FakeInstrumentApplication app;
    CPerformanceList list;
    std::vector<int> selected;
    // Gives the indices 0, 2, ... 998. The last one is the list's last index, so a larger kMoved
    // needs a larger kRecords.
    for (int i = 0; i < kMoved; ++i)
        selected.push_back(2 * i);
    for (auto _ : state) {
        state.PauseTiming();
        Fill(&list, &app);
        state.ResumeTiming();
        // The count shows that no record vanished or was doubled; the new order is not compared.
        if (CopyOrMovePerformances(&list, selected, true, INSERT_AT_POSITION, 0, &app) != 0 ||
            list.GetCount() != kRecords)
            state.SkipWithError("records lost");
    }
    state.counters["records_per_s"] = benchmark::Counter(static_cast<double>(kMoved) * state.iterations(),
                                                         benchmark::Counter::kIsRate);
    // The sink is a local object, so the previous one must be back before this function returns.
    SetLogSink(previous);
}
BENCHMARK(BM_MoveSelectedPerformances)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
