// Writes a style of 60 full patterns (5 parts x 12 divisions of section 0, 8 bars of 4/4 each,
// read once from a built file) and reports patterns and events per second; with and without the
// text dump.
#include <benchmark/benchmark.h>

#include "bench/stylelib/StyleBenchFiles.h"
#include "platform/base/MessageBox.h"

using namespace stylebench;

namespace {

void Write(benchmark::State& state, bool dump)
{
    SetMessageBoxHandler([](const MessageBoxRequest& request) { return MessageBoxDefaultAnswer(request.type); });
    StyleFileOnDisk source("bench_style_write-source");
    StyleFileOnDisk target("bench_style_write");
    CString sourcePath = source.Path();
    CString targetPath = target.Path();
    CStyleZorvan style;
    if (style.ReadFile(&sourcePath, false, nullptr, nullptr, false) != 0) {
        state.SkipWithError("read failed");
        return;
    }
    const long long events = CountEvents(style);
    for (auto _ : state) {
        if (style.WriteFile(&targetPath, dump, nullptr) != 0) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.counters["patterns/s"] = benchmark::Counter(PATTERNS, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["events/s"] = benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["events"] = static_cast<double>(events);
    SetMessageBoxHandler(nullptr);
}

void BM_StyleWrite(benchmark::State& state)
{
    Write(state, false);
}

void BM_StyleWriteWithDump(benchmark::State& state)
{
    Write(state, true);
}

} // namespace

BENCHMARK(BM_StyleWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StyleWriteWithDump)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
