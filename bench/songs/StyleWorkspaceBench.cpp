// The style workspace with a style of 60 full patterns (5 parts x 12 divisions, 8 bars each):
//
// BM_StyleLoad reads the style file and converts it into the grid; BM_StyleAdapt adapts the grid
// (sub-tracks merged into the general tracks, first processing, the general assignment given to
// every element, loops); BM_StyleFreeze freezes every element. Target: each under 100 ms.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/songs/CEditorStyle.h"
#include "bench/songs/BenchArranger.h"
#include "bench/stylelib/StyleBenchFiles.h"
#include "platform/base/MessageBox.h"
#include "stylelib/CStyleZorvan.h"

namespace {

// A style read from the benchmark file and converted (not adapted yet).
std::unique_ptr<CEditorStyle> Converted(const stylebench::StyleFileOnDisk& file, CSongApplication* app)
{
    // The style is set up with its application and instrument ids before the conversion, which
    // fills it. On failure the unique_ptr frees the half-built style and the caller gets null.
    auto style = std::make_unique<CEditorStyle>();
    style->Reset(app);
    style->SetApp(app);
    style->SetInstrumentIds(BENCH_ARRANGER_ID, BENCH_ARRANGER_ID);
    CStyleZorvan reader;
    // Path() gives the base name without the ".stl" under which the file was written.
    CString base = file.Path();
    bool flag = false;
    // The conversion runs only if the read returned 0; a non-zero result from either one ends in
    // null.
    if (reader.ReadFile(&base, false, &flag, nullptr, false) != 0 || style->ConvertZorvanStyle(&reader, app) != 0)
        return nullptr;
    style->SetMainLoops(true);
    style->m_Para.CheckPara();
    style->PrepareElements();
    return style;
}

// Adds up the events of every track over the whole grid, passing over positions where GetElement
// gives null. For scale, FullPattern writes 8 bars x 18 blocks = 144 blocks, so 8,640 over the 60
// patterns.
long long CountEvents(CEditorStyle& style)
{
    long long events = 0;
    for (int d = 0; d < STYLE_DIVISIONS; ++d)
        for (int v = 0; v < STYLE_VARIATIONS_COUNT; ++v)
            for (int c = 0; c < STYLE_CHORDS; ++c)
                if (CEditorSong* element = style.GetElement(d, v, c))
                    for (const CEditorTrack& track : element->m_Tracks)
                        events += track.m_EventList.GetCount();
    return events;
}

// Answers each message box with its default, so that no question holds up a run.
void Quiet()
{
    SetMessageBoxHandler([](const MessageBoxRequest& r) { return MessageBoxDefaultAnswer(r.type); });
}

void BM_StyleLoad(benchmark::State& state)
{
    Quiet();
    // Must outlive the loop: each iteration reads the file again, and the destructor deletes it.
    stylebench::StyleFileOnDisk file("bench_style_load");
    BenchWorkspaceApp world;
    CSongApplication* app = world.App();
    long long events = 0;
    for (auto _ : state) {
        std::unique_ptr<CEditorStyle> style = Converted(file, app);
        if (!style) {
            state.SkipWithError("the style was not read");
            break;
        }
        // Counted while the clock runs, so the walk over the grid is part of the measured time.
        events = CountEvents(*style);
        // The style is freed by hand while the clock stands; left to the end of the scope, its
        // destructor would run after ResumeTiming and be measured.
        state.PauseTiming();
        style.reset();
        state.ResumeTiming();
    }
    state.counters["events"] = static_cast<double>(events);
}
BENCHMARK(BM_StyleLoad)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_StyleAdapt(benchmark::State& state)
{
    Quiet();
    stylebench::StyleFileOnDisk file("bench_style_adapt");
    BenchWorkspaceApp world;
    CSongApplication* app = world.App();
    for (auto _ : state) {
        // Adapt changes the style, so each iteration converts a fresh one off the clock.
        state.PauseTiming();
        std::unique_ptr<CEditorStyle> style = Converted(file, app);
        state.ResumeTiming();
        // The null test comes first, so a failed conversion ends here as well.
        if (!style || style->Adapt() != 0) {
            state.SkipWithError("the style was not adapted");
            break;
        }
        state.PauseTiming();
        // Read before the style is freed; each iteration overwrites it, so the last one's number
        // is reported.
        state.counters["substitutes"] = static_cast<double>(style->m_Substitutes.size());
        style.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StyleAdapt)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_StyleFreeze(benchmark::State& state)
{
    Quiet();
    stylebench::StyleFileOnDisk file("bench_style_freeze");
    BenchWorkspaceApp world;
    CSongApplication* app = world.App();
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CEditorStyle> style = Converted(file, app);
        // Loading and adapting both happen off the clock, which leaves the Freeze calls as the
        // measured work.
        if (!style || style->Adapt() != 0) {
            state.SkipWithError("the style was not adapted");
            break;
        }
        state.ResumeTiming();
        const STYLE_FREEZE_SCOPE all;
        // Sums the results of Freeze: a failing element does not stop the pass, and the sum is
        // tested once after the grid.
        int failed = 0;
        for (int d = 0; d < STYLE_DIVISIONS; ++d)
            for (int v = 0; v < STYLE_VARIATIONS_COUNT; ++v)
                for (int c = 0; c < STYLE_CHORDS; ++c)
                    if (CEditorSong* element = style->GetElement(d, v, c))
                        failed += element->Freeze(style.get(), true, &all);
        if (failed != 0) {
            state.SkipWithError("an element was not frozen");
            break;
        }
        state.PauseTiming();
        style.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StyleFreeze)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
