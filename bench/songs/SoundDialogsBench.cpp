// The sound dialogs' lists without windows, on the sound module's full list (5,739 sounds) and a
// QL-6 arranger with a substitution table of 10,000 entries:
//   - BM_SoundSelectionList: the sound selection's rows of all the module's sounds (sound type
//     "Drum Sets" lists the whole list), each with its table entry, built and sorted by category
//     (goal: at most 100 ms);
//   - BM_SubstitutionCandidates: the interactive search's proposals of every enabled instrument and
//     of the table for one sound (goal: at most 10 ms);
//   - BM_ExternalStylesListing: the listing scan of the external styles' root, 1,000 style files in
//     29 category folders, with a line per style into the dialog's output (goal: at least 1,000
//     files/s).
//
// Counters: rows (rows listed), entries (table entries), proposals (sounds proposed),
// files_per_s (style files listed per second).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/SoundModule.h"
#include "app/instruments/SubstitutionTable.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/songs/CEditorSong.h"
#include "app/songs/CSoundSelectionList.h"
#include "app/songs/CSubstitutionLists.h"
#include "bench/arranger/StyleTree.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "tests/app/songs/FakeSongApplication.h"

namespace {

class QuietLog : public ILogSink {
public:
    void Write(LogCategory, const char*) override {}
};

class QuietApplication : public FakeSongApplication {
public:
    void ReportProgress(const char*, int, int) override {}
};

constexpr int kEntries = 10000;
constexpr int kArranger = INSTRUMENT_QL_6;

// The module and the arranger enabled; a table of 10,000 entries: one per module sound, the rest
// for patches of the arranger, every one with a sound of the other instrument as its target.
struct World {
    World()
    {
        previous = SetLogSink(&quiet);
        SetMessageBoxHandler([](const MessageBoxRequest& r) { return MessageBoxDefaultAnswer(r.type); });
        app.Install();
        app.m_Instruments[INSTRUMENT_SOUND_MODULE] = &module;
        app.m_Settings.GetInstrumentSettings(INSTRUMENT_SOUND_MODULE)->m_Enabled = 1;
        if (SoundModuleInitInstrument(&app) != 0)
            std::abort();
        app.m_Settings.GetInstrumentSettings(kArranger)->m_Enabled = 1;
        app.m_Arrangers[kArranger] = &arranger;
        app.m_Instruments[kArranger] = &arranger;
        if (arranger.InitModel(kArranger, &app) != 0 || arranger.m_SoundCount <= 0)
            std::abort();
        SubstitutionTableInit(&app.m_SubstitutionTable);
        for (int i = 0; i < kEntries; ++i) {
            const bool fromModule = i < module.m_SoundCount;
            CInstrument& source = fromModule ? static_cast<CInstrument&>(module) : arranger;
            CInstrument& target = fromModule ? static_cast<CInstrument&>(arranger) : module;
            const int position = fromModule ? i : (i - module.m_SoundCount) % arranger.m_SoundCount;
            const SOUND_TYPE* sound = source.GetSound(position);
            SOUND_SUBSTITUTION entry;
            SoundSubstitutionInit(&entry);
            entry.SourceInstrument = source.m_TypeId;
            entry.SourcePatch = sound->Patch;
            if (!fromModule)  // the arranger's list is shorter: more entries under other banks
                PatchSetValues(&entry.SourcePatch, static_cast<unsigned char>(i % 128),
                               static_cast<unsigned char>(64 + (i / 128) % 64), static_cast<unsigned char>(i / 8192));
            entry.TargetInstrument = target.m_TypeId;
            entry.TargetSound = i % target.m_SoundCount;
            entry.Suggestion = static_cast<BYTE>(i % 2);
            Append(entry);
        }
    }
    ~World()
    {
        SubstitutionTableFree(&app.m_SubstitutionTable);
        SetLogSink(previous);
    }

    // Entries go to the end: the bench's patches are distinct, so the table's own search for a
    // same-source entry is not needed while it is built.
    void Append(const SOUND_SUBSTITUTION& entry)
    {
        SUBSTITUTION_TABLE& table = app.m_SubstitutionTable;
        auto* grown = static_cast<SOUND_SUBSTITUTION*>(
            std::realloc(table.Entries, sizeof(SOUND_SUBSTITUTION) * static_cast<size_t>(table.Count + 1)));
        if (!grown)
            std::abort();
        table.Entries = grown;
        table.Entries[table.Count++] = entry;
    }

    QuietLog quiet;
    ILogSink* previous = nullptr;
    QuietApplication app;
    CInstrument module;
    CInstrumentQL arranger;
};

World& TheWorld()
{
    static World* world = new World;
    return *world;
}

void BM_SoundSelectionList(benchmark::State& state)
{
    World& world = TheWorld();
    size_t rows = 0;
    for (auto _ : state) {
        CSoundSelectionList list(&world.app);
        if (!list.SetInstrument(INSTRUMENT_SOUND_MODULE)) {
            state.SkipWithError("no module");
            break;
        }
        list.OnColumnClick(1);  // by category
        // Sound type "Drum Sets" lists the whole sound list.
        list.Build(SOUND_SELECTION_FILTER{INSTRUMENT_SOUND_MODULE, 1, 0, -1, -1, 0});
        rows = list.GetRows().size();
        benchmark::DoNotOptimize(list.CellText(static_cast<int>(rows / 2), 6));
    }
    if (rows != static_cast<size_t>(world.module.m_SoundCount))
        state.SkipWithError("the module's sounds were not listed");
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["entries"] = world.app.m_SubstitutionTable.Count;
}
BENCHMARK(BM_SoundSelectionList)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SubstitutionCandidates(benchmark::State& state)
{
    World& world = TheWorld();
    CEditorSong song(&world.app);
    CSubstitute substitute;
    substitute.m_Track = 0;
    substitute.m_SubTrack = 0;
    substitute.m_OriginalInstrumentId = static_cast<std::int16_t>(kArranger);
    substitute.m_OriginalPatch = world.arranger.GetSound(world.arranger.m_SoundCount / 3)->Patch;
    size_t proposals = 0;
    for (auto _ : state) {
        CSubstitutionLists lists;
        if (song.CollectSubstitutionCandidates(-1, &substitute, &lists)) {
            state.SkipWithError("a list could not grow");
            break;
        }
        proposals = 0;
        for (int n = 1; n <= SUBSTITUTION_LISTS; ++n)
            proposals += lists.GetList(n).size();
    }
    if (proposals == 0)
        state.SkipWithError("nothing was proposed");
    state.counters["proposals"] = static_cast<double>(proposals);
}
BENCHMARK(BM_SubstitutionCandidates)->Unit(benchmark::kMicrosecond)->UseRealTime();

constexpr int kFiles = 1000;

// The dialog's list: the lines kept.
class Lines : public CStyleScanOutput {
public:
    void AddString(const char* text) override { lines.emplace_back(text); }
    void ResetContent() override { lines.clear(); }
    std::vector<std::string> lines;
};

void BM_ExternalStylesListing(benchmark::State& state)
{
    World& world = TheWorld();
    StyleTree tree("vexa-external-styles", kFiles);
    Lines output;
    int counters[STYLE_CATEGORY_COUNT] = {};
    int found = 0;
    for (auto _ : state) {
        output.ResetContent();
        found = world.arranger.LoadStylesFromDirectory(&world.app, nullptr, &output, 0, counters, tree.root.c_str(), "",
                                                       STYLE_CATEGORY_USER, false, false);
    }
    if (found != kFiles || output.lines.size() < static_cast<size_t>(kFiles))
        state.SkipWithError("not every style file was listed");
    state.counters["files_per_s"] =
        benchmark::Counter(static_cast<double>(found) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExternalStylesListing)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
