// VEXA's start-up, offscreen, to the main window shown and the start-up complete, with the sound
// module and the QL-4m on virtual MIDI devices: the time of the whole start (goal: under 1 s) and
// the memory the process holds afterwards (goal: resident under 150 MiB).
//   - BM_FirstStart: the first start in the process (Qt, fonts and libraries loaded on the way);
//   - BM_Start: starts after it; each is followed by the shutdown (not timed).
// Counters: RSS_MiB (resident after the start), Peak_MiB (the process's high-water mark).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/main/CVexaApp.h"
#include "bench/main/ProgramBenchWorld.h"

namespace {

// The process's memory in MiB: "VmRSS" or "VmHWM" of /proc/self/status.
double MemoryMiB(const char* field)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    double kib = 0;
    size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, field, length) == 0 && line[length] == ':')
            kib = std::atof(line + length + 1);
    std::fclose(status);
    return kib / 1024.0;
}

// The sound module and the QL-4m on devices of their own for IN and OUT.
ProgramBenchWorld& World()
{
    static ProgramBenchWorld world("tmp-bench-startup", {{INSTRUMENT_SOUND_MODULE, "Cantara-2 IN", "Cantara-2 OUT"},
                                                         {INSTRUMENT_QL_4M, "QL-4m IN", "QL-4m OUT"}});
    return world;
}

void RunStarts(benchmark::State& state)
{
    ProgramBenchWorld& world = World();
    double rss = 0;
    for (auto _ : state) {
        auto app = std::make_unique<CVexaApp>();
        app->SetProgramPath(world.folder + "/install/VEXA");
        if (!app->InitInstance()) {
            state.SkipWithError("start-up failed");
            break;
        }
        state.PauseTiming();
        rss = MemoryMiB("VmRSS");
        app->m_App.PrepareExit(true);
        app->ExitInstance();
        app.reset();
        state.ResumeTiming();
    }
    state.counters["RSS_MiB"] = rss;
    state.counters["Peak_MiB"] = MemoryMiB("VmHWM");
}

void BM_FirstStart(benchmark::State& state)
{
    RunStarts(state);
}
BENCHMARK(BM_FirstStart)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Start(benchmark::State& state)
{
    RunStarts(state);
}
BENCHMARK(BM_Start)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
