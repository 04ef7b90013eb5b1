/*
 * Times building and removing the patch chart table, and two ways of reading it: direct indexing
 * and the look-up of a name. The table is a global, so the reading benchmarks generate it before
 * their timed loop and remove it after. Both walk the same list of random patches, which makes
 * their times comparable.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "data/patchcharts/PatchCharts.h"

namespace {

constexpr int kLookups = 10'000'000;

struct Patch {
    unsigned char program, msb, lsb;
};

// The fixed seed gives the same patches in every run. The list is made at the first call, which
// the benchmarks do ahead of timing. Values stay within 0 to 127, the range used for all three
// indices.
const std::vector<Patch>& Patches()
{
    static const std::vector<Patch> patches = [] {
        std::vector<Patch> p(1 << 16);
        std::mt19937 random(7);
        for (Patch& x : p)
            x = {static_cast<unsigned char>(random() & 127), static_cast<unsigned char>(random() & 127),
                 static_cast<unsigned char>(random() & 127)};
        return p;
    }();
    return patches;
}

void BM_GenerateAndRemove(benchmark::State& state)
{
    for (auto _ : state) {
        PatchChartsGenerate(true);
        benchmark::DoNotOptimize(PatchCharts.Table);
        PatchChartsRemove();
    }
}
BENCHMARK(BM_GenerateAndRemove)->Unit(benchmark::kMillisecond);

// 10 million reads of the table, as the arranger's sound look-up does them.
void BM_TableLookups(benchmark::State& state)
{
    PatchChartsGenerate(true);
    const auto& patches = Patches();
    for (auto _ : state) {
        long sum = 0;
        std::int16_t*** table = PatchCharts.Table;
        for (int i = 0; i < kLookups; ++i) {
            // The mask must match the list's 65,536 entries: look-up 65,536 starts again at entry
            // 0, so 10 million look-ups pass through the list about 152 times.
            const Patch& p = patches[static_cast<size_t>(i) & 0xFFFF];
            sum += table[p.program][p.msb][p.lsb];
        }
        // Uses the sum, so the compiler cannot drop the reads.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
    PatchChartsRemove();
}
BENCHMARK(BM_TableLookups)->Unit(benchmark::kMillisecond);

// 10 million name look-ups, as the style library's dumps do them.
void BM_GetNameLookups(benchmark::State& state)
{
    PatchChartsGenerate(true);
    const auto& patches = Patches();
    CString name;
    for (auto _ : state) {
        int sum = 0;
        for (int i = 0; i < kLookups; ++i) {
            const Patch& p = patches[static_cast<size_t>(i) & 0xFFFF];
            sum += PatchChartsGetName(p.program, p.msb, p.lsb, &name);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
    PatchChartsRemove();
}
BENCHMARK(BM_GetNameLookups)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
