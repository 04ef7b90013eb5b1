// Global Settings taken over, offscreen, with the sound module, the QL-4m and controller 1 on virtual
// MIDI devices: the time from OK to "MIDI Ports restored!" (goal: under 1 s): the connections
// closed, the new settings stored, the threads checked, the ports opened again with the loop probes
// and THRU. The program is started once; each OK keeps the settings, so every run reconnects the
// same three.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/main/CVexaApp.h"
#include "bench/main/ProgramBenchWorld.h"

namespace {

void BM_GlobalSettingsOk(benchmark::State& state)
{
    ProgramBenchWorld world("tmp-bench-global-settings", {{INSTRUMENT_SOUND_MODULE, "Cantara-2 IN", "Cantara-2 OUT"},
                                                          {INSTRUMENT_QL_4M, "QL-4m IN", "QL-4m OUT"},
                                                          {INSTRUMENT_CONTROLLER_1, "Keys IN", "Keys OUT"}});
    auto app = std::make_unique<CVexaApp>();
    app->SetProgramPath(world.folder + "/install/VEXA");
    if (!app->InitInstance()) {
        state.SkipWithError("start-up failed");
        return;
    }
    CMiruvoApp& model = app->m_App;
    for (auto _ : state) {
        // What the dialog hands over on OK: the settings as they are.
        model.ApplyGlobalSettings(CWorkspaceSettings(model.m_Settings));
        if (!model.FindInstrument(1)->ArePortsOpen(true, true) || !model.FindController(-101)->ArePortsOpen(false, true)) {
            state.SkipWithError("not reconnected");
            break;
        }
    }
    model.PrepareExit(true);
    app->ExitInstance();
}
BENCHMARK(BM_GlobalSettingsOk)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
