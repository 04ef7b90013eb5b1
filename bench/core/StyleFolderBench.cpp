// The developer's conversion check of a style folder (goal: 100 small styles under 1 s): each file
// read with the check, its dump and rule logs written, the statistics and the history. The folder
// lies on the disk of the temporary folder (each dump is synced there), and, where the system has
// one, in memory (/dev/shm), which leaves the reading and writing without the disk's syncs.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/application/CStyleFolderCheck.h"
#include "platform/base/MessageBox.h"
#include "tests/stylelib/StyleFileBuilder.h"

namespace {

// A style of one short pattern per main variation.
stylefile::Bytes SmallStyle(int seed)
{
    stylefile::StyleFile file = stylefile::TwoSections();
    for (int slot = 2; slot < 6; ++slot) {
        stylefile::Pattern pattern;
        pattern.part = seed % 5;
        pattern.slot = slot;
        for (int n = 0; n < 8; ++n)
            pattern.blocks.push_back(stylefile::Note(60, 48 + (seed + n) % 24, 100, 50));
        file.section0.patterns.push_back(pattern);
    }
    return file.Build();
}

void Check(benchmark::State& state, const std::filesystem::path& base)
{
    const std::string folder = (base / ("vexa-bench-styles-" + std::to_string(::getpid()))).string() + "/";
    std::filesystem::create_directories(folder);
    const int styles = static_cast<int>(state.range(0));
    for (int i = 0; i < styles; ++i)
        stylefile::WriteBytes(folder + "Style" + std::to_string(i) + ".stl", SmallStyle(i));
    STYLE_FOLDER_RESULT result;
    for (auto _ : state) {
        CStyleFolderCheck check;
        result = check.Run(CString(folder.c_str()), "stl");
    }
    state.counters["styles"] = result.Succeeded;
    state.counters["failed"] = result.Failed;
    std::filesystem::remove_all(folder);
}
void BM_StyleFolderCheck(benchmark::State& state)
{
    Check(state, std::filesystem::temp_directory_path());
}
BENCHMARK(BM_StyleFolderCheck)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StyleFolderCheckInMemory(benchmark::State& state)
{
    if (!std::filesystem::is_directory("/dev/shm")) {
        state.SkipWithError("no /dev/shm");
        return;
    }
    Check(state, "/dev/shm");
}
BENCHMARK(BM_StyleFolderCheckInMemory)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    SetMessageBoxHandler([](const MessageBoxRequest&) { return IDOK; });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
