// The style folder scan over 1,000 small style files in 29 category folders (goal: at least 1,000
// files/s), and the style-list filter over the full lists of a QL-6 (internal, external and
// performance-based styles at their largest).
//
// Counters: files_per_s (style files read per second of the scan), styles (styles filtered per run).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/arranger/CInstrumentQL.h"
#include "app/shared/CWorkspaceSettings.h"
#include "bench/arranger/StyleTree.h"
#include "platform/base/Log.h"
#include "tests/app/instruments/FakeInstrumentApplication.h"

namespace {

class QuietLog : public ILogSink {
public:
    void Write(LogCategory, const char*) override {}
};

// Progress calls do nothing here, which keeps their cost out of the scan's time.
class QuietApplication : public FakeInstrumentApplication {
public:
    void ReportProgress(const char*, int, int) override {}
};

constexpr int kFiles = 1000;

// One enabled instrument of the given type, entered in the application as both arranger and
// instrument before InitModel runs. app is declared before ql and so outlives it on destruction. A
// failing InitModel aborts the process, as the constructor has no benchmark state to report to.
struct Arranger {
    explicit Arranger(int type)
    {
        app.Install();
        app.m_Settings.GetInstrumentSettings(type)->m_Enabled = 1;
        app.m_Arrangers[type] = &ql;
        app.m_Instruments[type] = &ql;
        if (ql.InitModel(type, &app) != 0)
            std::abort();
    }
    QuietApplication app;
    CInstrumentQL ql;
};

void BM_StyleFolderScan(benchmark::State& state)
{
    QuietLog quiet;
    ILogSink* previous = SetLogSink(&quiet);
    StyleTree tree("vexa-style-scan", kFiles);
    Arranger arranger(INSTRUMENT_QL_6);
    int found = 0;
    for (auto _ : state) {
        // Empties the external styles untimed, so that a scan starts from none and its result
        // counts one folder's files. The inner braces give the lock back before the clock resumes.
        state.PauseTiming();
        {
            auto data = arranger.ql.LockData();
            arranger.ql.ResizeStyleArray(0, STYLE_KIND_EXTERNAL, &arranger.app);
        }
        state.ResumeTiming();
        found = arranger.ql.LoadStylesFromDirectory(&arranger.app, nullptr, nullptr, 0, nullptr, tree.root.c_str(),
                                                    "", STYLE_CATEGORY_USER, false, true);
    }
    // Holds the result of the last scan; the counter below multiplies it by the number of scans.
    if (found != kFiles)
        state.SkipWithError("not every style file was read");
    state.counters["files_per_s"] =
        benchmark::Counter(static_cast<double>(found) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    SetLogSink(previous);
}
// Wall-clock time makes the rate include waiting for the disk, which processor time would leave
// out.
BENCHMARK(BM_StyleFolderScan)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StyleFilterFullLists(benchmark::State& state)
{
    QuietLog quiet;
    ILogSink* previous = SetLogSink(&quiet);
    Arranger arranger(INSTRUMENT_QL_6);
    CInstrumentQL& ql = arranger.ql;
    int styles = 0;
    {
        auto data = ql.LockData();
        // Makes 2,000 external and 999 performance styles. GetStyle is asked for an element after
        // its array has grown to the full count.
        for (int kind : {STYLE_KIND_EXTERNAL, STYLE_KIND_PERFORMANCE}) {
            const int count = kind == STYLE_KIND_EXTERNAL ? 2000 : 999;
            if (ql.GrowStyleArray(count, kind, &arranger.app) != 0)
                std::abort();
            for (int i = 0; i < count; ++i) {
                STYLE_TYPE* style = ql.GetStyle(i, kind);
                style->Category = i % STYLE_CATEGORY_COUNT;
                // Tempos run from 60 to 199 and then repeat, and one style in three is in 3/4:
                // style 31 gets tempo 91 in 4/4, style 140 is back at 60. The limits of 90 and 140
                // set below lie inside this range, so styles fall on both sides of them.
                style->Tempo = 60 + i % 140;
                style->Numerator = i % 3 == 0 ? 3 : 4;
                style->Denominator = 4;
            }
        }
        // Sums the lists of all kinds, including what InitModel may have put there, not just the
        // styles made above.
        for (int kind = 0; kind < STYLE_KINDS; ++kind)
            styles += ql.GetStyleCount(kind);
        CArrangerControl& c = ql.m_Control;
        c.m_TempoFilterOn = 1;
        c.m_TempoMinimum = 90;
        c.m_TempoMaximum = 140;
        c.m_TimeSignatureFilterOn = 1;
        c.m_TimeSignatureFlags[0] = 1;
    }
    for (auto _ : state)
        ql.m_Control.ApplyStyleFilter(&ql);
    state.counters["styles"] = styles;
    SetLogSink(previous);
}
BENCHMARK(BM_StyleFilterFullLists)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
