// Reads a style file of 60 full patterns (5 parts x 12 divisions of section 0, 8 bars of 4/4
// each), from the file and from memory, and reports patterns and events per second.
#include <benchmark/benchmark.h>

#include "bench/stylelib/StyleBenchFiles.h"
#include "platform/base/MessageBox.h"

using namespace stylebench;

namespace {

// Shared body of the two file benchmarks, which differ only in the dump argument. The file object
// is made before the loop, so the timed part is constructing a style, reading the file into it,
// counting its events and destroying the style again.
void Read(benchmark::State& state, bool dump)
{
    // A message box raised during a read gets the default answer for its type, so nobody has to be
    // there to answer it.
    SetMessageBoxHandler([](const MessageBoxRequest& request) { return MessageBoxDefaultAnswer(request.type); });
    StyleFileOnDisk file("bench_style_read");
    CString path = file.Path();
    long long events = 0;
    for (auto _ : state) {
        CStyleZorvan style;
        if (style.ReadFile(&path, dump, nullptr, nullptr, false) != 0) {
            state.SkipWithError("read failed");
            // SkipWithError does not leave the loop by itself. A break rather than a return still
            // reaches the line below that takes the handler out again.
            break;
        }
        // Overwritten, not added up: the rate counters below multiply a per-pass figure by the
        // number of passes and divide by the time. With 60 patterns, 10 passes in 2 s give 300
        // patterns/s.
        events = CountEvents(style);
        benchmark::DoNotOptimize(events);
    }
    state.counters["patterns/s"] = benchmark::Counter(PATTERNS, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["events/s"] = benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["events"] = static_cast<double>(events);
    SetMessageBoxHandler(nullptr);
}

// The same file from memory: the read without the file system.
void BM_StyleReadMemory(benchmark::State& state)
{
    SetMessageBoxHandler([](const MessageBoxRequest& request) { return MessageBoxDefaultAnswer(request.type); });
    // Built once ahead of the loop, so that making the bytes is not part of the measured time.
    const stylefile::Bytes bytes = FullStyle().Build();
    CString path("bench_style_read_memory");
    long long events = 0;
    for (auto _ : state) {
        CStyleZorvan style;
        if (style.ReadMemory(bytes.data(), bytes.size(), &path, false, nullptr, nullptr, false) != 0) {
            state.SkipWithError("read failed");
            break;
        }
        events = CountEvents(style);
        benchmark::DoNotOptimize(events);
    }
    state.counters["patterns/s"] = benchmark::Counter(PATTERNS, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["events/s"] = benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsIterationInvariantRate);
    SetMessageBoxHandler(nullptr);
}

void BM_StyleRead(benchmark::State& state)
{
    Read(state, false);
}

void BM_StyleReadWithDump(benchmark::State& state)
{
    Read(state, true);
}

} // namespace

BENCHMARK(BM_StyleRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StyleReadMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StyleReadWithDump)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
