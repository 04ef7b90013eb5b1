// CInstrument::FindSound on the GM2 instrument, which has no look-up table: every look-up searches
// the list of 265 sounds. The patches are those of its sounds, and as many with a bank LSB or MSB
// no sound has (bank and program fallbacks), in a shuffled order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "app/instruments/CInstrument.h"

namespace {

using Patch = std::array<BYTE, 3>;  // bank MSB, bank LSB, program

std::vector<Patch> Patches(CInstrument& gm2)
{
    std::vector<Patch> patches;
    for (int i = 0; i < gm2.m_SoundCount; ++i) {
        const MIDI_PATCH_TYPE& p = gm2.GetSound(i)->Patch;
        patches.push_back({p.BankMSB, p.BankLSB, p.Program});
        patches.push_back({p.BankMSB, 99, p.Program});  // no such LSB: the bank fallback
        patches.push_back({7, 0, p.Program});           // no such MSB: the program fallback
    }
    std::mt19937 random(29);
    std::shuffle(patches.begin(), patches.end(), random);
    return patches;
}

void BM_FindSoundGM2(benchmark::State& state)
{
    CInstrument gm2;
    if (gm2.InitGeneralMidi(INSTRUMENT_GM2) != 0) {
        state.SkipWithError("no GM2 sound list");
        return;
    }
    const std::vector<Patch> patches = Patches(gm2);
    size_t next = 0;
    for (auto _ : state) {
        const Patch& patch = patches[next];
        next = next + 1 == patches.size() ? 0 : next + 1;
        benchmark::DoNotOptimize(gm2.FindSound(patch.data(), false));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindSoundGM2);

void BM_FindSoundIndexGM2(benchmark::State& state)
{
    CInstrument gm2;
    if (gm2.InitGeneralMidi(INSTRUMENT_GM2) != 0) {
        state.SkipWithError("no GM2 sound list");
        return;
    }
    const std::vector<Patch> patches = Patches(gm2);
    size_t next = 0;
    for (auto _ : state) {
        const Patch& patch = patches[next];
        next = next + 1 == patches.size() ? 0 : next + 1;
        benchmark::DoNotOptimize(gm2.FindSoundIndex(patch[2], patch[0], patch[1]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindSoundIndexGM2);

} // namespace

BENCHMARK_MAIN();
