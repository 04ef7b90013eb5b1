// Reading and writing a *.ups list of 999 QL-6 performances (1.8 MB). Goal: at least 100 MB/s
// each way.
#include <benchmark/benchmark.h>

#include <string>

#include "app/arranger/CPerformanceList.h"
#include "platform/base/MessageBox.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr int kRecords = 999;

// Sets the record layout, with three name fields of 256 bytes. It is called on a list before its
// first insertion or read, and the written and the read list must agree on it.
void Format(CPerformanceList& list)
{
    list.SetFormat(QL_HEADER_LENGTH, QL_RECORD_LENGTH_LONG);
    const int lengths[PERFORMANCE_FIELDS] = {256, 256, 256};
    list.SetNameFields(lengths, PERFORMANCE_FIELD_OFFSETS);
}

// A list of 999 records with their names, written once into a folder of the benchmark's own.
struct Lists {
    Lists()
    {
        SetMessageBoxHandler([](const MessageBoxRequest&) { return IDOK; });
        path = folder.File("Bench.ups");
        copy = folder.File("Copy.ups");
        Format(list);
        for (int k = 0; k < kRecords; ++k) {
            QL_PERFORMANCE record{};
            // The first 256 bytes stay zero; the rest get a pattern within 0 to 127 that shifts
            // with the record. Byte 257 is 1799 & 0x7F = 7 in record 0 and 8 in record 1.
            for (int b = 256; b < QL_RECORD_LENGTH_LONG; ++b)
                record.Bytes[b] = static_cast<BYTE>((b * 7 + k) & 0x7F);
            std::string name = "Performance " + std::to_string(k + 1);
            if (list.InsertPerformance(name.c_str(), &record, "Styles/Pop.stl", "Song", INSERT_AT_TAIL, 0) < 0)
                return;
        }
        ok = list.WriteFile(path.c_str(), nullptr) == 0;
    }
    TempFolder folder{"ups-bench"};
    CPerformanceList list;
    std::string path, copy;
    bool ok = false;
};

// Built on the first call, before either timed loop, and then shared by both benchmarks, however
// often the library calls them again to settle the iteration count.
Lists& Shared()
{
    static Lists lists;
    return lists;
}

constexpr double kBytes = QL_HEADER_LENGTH + kRecords * static_cast<double>(QL_RECORD_LENGTH_LONG);

void BM_ReadUps(benchmark::State& state)
{
    Lists& lists = Shared();
    if (!lists.ok) {
        state.SkipWithError("the list could not be written");
        return;
    }
    for (auto _ : state) {
        // A fresh list each time, so its set-up and destruction are part of the measured time.
        CPerformanceList list;
        Format(list);
        // The count is checked as well, so that a read that returns 0 with fewer records does not
        // pass as a fast one.
        if (list.ReadFile(lists.path.c_str(), false, false, nullptr, true) != 0 || list.GetCount() != kRecords) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(list.GetRecord(kRecords - 1));
    }
    state.SetBytesProcessed(static_cast<int64_t>(kBytes * static_cast<double>(state.iterations())));
}

void BM_WriteUps(benchmark::State& state)
{
    Lists& lists = Shared();
    if (!lists.ok) {
        state.SkipWithError("the list could not be written");
        return;
    }
    for (auto _ : state) {
        // Goes to the copy, so that the file BM_ReadUps reads stays as it was set up.
        if (lists.list.WriteFile(lists.copy.c_str(), nullptr) != 0) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(kBytes * static_cast<double>(state.iterations())));
}

} // namespace

BENCHMARK(BM_ReadUps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteUps)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
