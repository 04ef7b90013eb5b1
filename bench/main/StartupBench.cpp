// VEXA's start-up, offscreen, to the main window shown and the start-up complete, with the sound
// module and the QL-4m on virtual MIDI devices: the time of the whole start (goal: under 1 s) and
// the memory the process holds afterwards (goal: resident under 150 MiB).
//   - BM_FirstStart: the first start in the process (Qt, fonts and libraries loaded on the way);
//   - BM_Start: starts after it; each is followed by the shutdown (not timed).
// Counters: RSS_MiB (resident after the start), Peak_MiB (the process's high-water mark).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/main/CVexaApp.h"
#include "platform/base/MessageBox.h"
#include "platform/midi/MidiBackend.h"
#include "platform/midi/VirtualMidi.h"
#include "platform/profile/Profile.h"
#include "suite/LogFile.h"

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

// A folder of the benchmark's own (in the working folder), the profile and data directory in it,
// the instruments' devices, a complete profile.
struct BenchWorld {
    BenchWorld()
    {
        char pattern[] = "./tmp-bench-startup-XXXXXX";
        folder = ::mkdtemp(pattern) ? std::filesystem::absolute(pattern).string() : std::string(".");
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("VEXA_PROFILE_DIR", (folder + "/profile").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        std::filesystem::create_directories(folder + "/profile");
        std::filesystem::create_directories(folder + "/runtime");
        std::filesystem::permissions(folder + "/runtime", std::filesystem::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", (folder + "/runtime").c_str(), 1);
        std::filesystem::create_directories(folder + "/install");
        SetMessageBoxHandler([](const MessageBoxRequest& r) { return MessageBoxDefaultAnswer(r.type); });
        MidiSetBackend(VirtualMidi::CreateBackend());
        for (const char* name : {"Cantara-2 IN", "QL-4m IN"})
            VirtualMidi::AddInput(name);
        for (const char* name : {"Cantara-2 OUT", "QL-4m OUT"})
            VirtualMidi::AddOutput(name);
        NameOfTool = "VEXA";
        SelectRegistryProfile();
        CWorkspaceSettings settings;
        APP_STORED_VALUES values;
        for (INSTRUMENT_SETTINGS& record : settings.m_Instruments)
            record.m_Enabled = 0;
        for (int id : {0, 1}) {
            INSTRUMENT_SETTINGS* record = settings.GetInstrumentSettings(id);
            record->m_Enabled = 1;
            record->m_MidiInDeviceName = id == 0 ? "Cantara-2 IN" : "QL-4m IN";
            record->m_MidiOutDeviceName = id == 0 ? "Cantara-2 OUT" : "QL-4m OUT";
        }
        settings.SaveToRegistry(false, &values);
    }
    ~BenchWorld()
    {
        MidiSetBackend(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::string folder;
};

BenchWorld& World()
{
    static BenchWorld world;
    return world;
}

void RunStarts(benchmark::State& state)
{
    BenchWorld& world = World();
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
