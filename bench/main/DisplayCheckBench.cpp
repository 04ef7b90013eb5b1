// VEXA's start on an X server that it is the only client of (Xvfb, which resets when its last
// client leaves), side by side with the same start without the display check that main() makes
// before the program object: the time from before the check to the main window shown and the
// start complete, with the sound module and the QL-4m on virtual MIDI devices. Each start runs in a
// process of its own (this program again) on a server of its own; the two starts of a pair run one
// after the other, in alternating order. Goal: the check adds no time and refuses no start.
//
// Counters: check_ms and plain_ms (the means with and without the check), ratio (their sums'
// quotient), slower (pairs in which the start with the check took longer), refused (starts of
// either kind that did not get to the main window).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/main/CVexaApp.h"
#include "bench/main/ProgramBenchWorld.h"
#include "platform/ui/CWinApp.h"
#include "tests/app/main/XServer.h"

namespace {

// The option that makes this program one start: "--start check" or "--start plain".
constexpr const char* kStartOption = "--start";
constexpr const char* kWithCheck = "check";
constexpr const char* kWithoutCheck = "plain";
// The folder of a start (its world and the file it writes its time to).
constexpr const char* kFolderSetting = "VEXA_BENCH_DISPLAY_FOLDER";
constexpr const char* kResultFile = "start-ms.txt";
// Bound against a hang only.
constexpr auto kStartBound = std::chrono::seconds(120);

// One start in this process; writes its time in milliseconds to the result file.
int RunStart(bool check)
{
    const char* folder = std::getenv(kFolderSetting);
    if (!folder || chdir(folder) != 0)
        return EXIT_FAILURE;
    ProgramBenchWorld world("start", {{INSTRUMENT_SOUND_MODULE, "Cantara-2 IN", "Cantara-2 OUT"},
                                      {INSTRUMENT_QL_4M, "QL-4m IN", "QL-4m OUT"}});
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    const auto begin = std::chrono::steady_clock::now();
    if (check && !CWinApp::CheckWindowSystem("VEXA"))
        return EXIT_FAILURE;
    auto app = std::make_unique<CVexaApp>();
    app->SetProgramPath(world.folder + "/install/VEXA");
    const bool started = app->InitInstance();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    if (started) {
        std::ofstream(kResultFile) << ms << "\n";
        app->m_App.PrepareExit(true);
    }
    app->ExitInstance();
    return started ? EXIT_SUCCESS : EXIT_FAILURE;
}

// A start of the kind in a child on a fresh X server; its time, or a negative value when it did
// not get to the main window.
double StartOnOwnServer(const std::string& folder, const char* kind)
{
    std::filesystem::remove(folder + "/" + kResultFile);
    XServer server;
    if (!server.Start().empty())
        return -1;
    ChildProgram child;
    child.SendErrorsTo(folder + "/start-errors.txt");
    if (!child.Start({"/proc/self/exe", kStartOption, kind},
                     {"DISPLAY=" + server.Display(), std::string(kFolderSetting) + "=" + folder}))
        return -1;
    child.Wait(kStartBound);
    double ms = -1;
    std::ifstream(folder + "/" + kResultFile) >> ms;
    return ms;
}

void BM_StartWithAndWithoutTheCheck(benchmark::State& state)
{
    std::string pattern = std::filesystem::absolute("tmp-bench-display-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        state.SkipWithError("no folder");
        return;
    }
    const std::string folder = pattern;
    double checkSum = 0;
    double plainSum = 0;
    int pairs = 0;
    int slower = 0;
    int refused = 0;
    for (auto _ : state) {
        const bool checkFirst = state.iterations() % 2 == 0;
        double check = -1;
        double plain = -1;
        if (checkFirst)
            check = StartOnOwnServer(folder, kWithCheck);
        plain = StartOnOwnServer(folder, kWithoutCheck);
        if (!checkFirst)
            check = StartOnOwnServer(folder, kWithCheck);
        refused += (check < 0 ? 1 : 0) + (plain < 0 ? 1 : 0);
        if (check < 0 || plain < 0) {
            state.SetIterationTime(0);
            continue;
        }
        ++pairs;
        checkSum += check;
        plainSum += plain;
        if (check > plain)
            ++slower;
        state.SetIterationTime(check / 1000.0);
    }
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    state.counters["check_ms"] = pairs ? checkSum / pairs : 0;
    state.counters["plain_ms"] = pairs ? plainSum / pairs : 0;
    state.counters["ratio"] = plainSum > 0 ? checkSum / plainSum : 0;
    state.counters["slower"] = slower;
    state.counters["pairs"] = pairs;
    state.counters["refused"] = refused;
}
BENCHMARK(BM_StartWithAndWithoutTheCheck)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], kStartOption) == 0)
        return RunStart(std::strcmp(argv[2], kWithCheck) == 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
