// Whole rebuilds of the panes, offscreen, as the main frame asks for them (goal: below 100 ms each):
//   - BM_PartView: four instruments (the sound module and the three QL arrangers), 16 channel parts
//     with 8 sub-parts each;
//   - BM_TrackView: a song of 32 tracks with 8 sub-tracks each (256 substitutes, assigned);
//   - BM_StyleTrackView: a style of 60 elements (5 divisions x 4 variations x 3 chord types), its
//     eight parts with 8 sub-tracks each, every sub-track with events in every element (18 style
//     module rows each);
//   - BM_TableView: the four instruments' tables, every controller row of every sub-part shown
//     (BM_TableNodes: the rows alone, without the tree).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include <QApplication>

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/Instruments.h"
#include "app/instruments/SoundModule.h"
#include "app/midi/AppMidi.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/ThreadMessages.h"
#include "app/songs/CEditorPlayer.h"
#include "app/songs/CEditorSong.h"
#include "app/songs/CEditorStyle.h"
#include "app/ui/views/CPartView.h"
#include "app/ui/views/CTableView.h"
#include "app/ui/views/CTrackView.h"
#include "app/ui/views/ViewIds.h"
#include "platform/thread/Thread.h"
#include "platform/ui/CWinApp.h"
#include "suite/CPatchMIDI.h"
#include "tests/app/instruments/ThreadHandshake.h"
#include "tests/app/ui/views/FakeViewApplication.h"

namespace {

// Sub-parts for each channel part and sub-tracks for each track alike, so that every substitute
// has a sub-part to point to.
constexpr int kSubParts = 8;

// All that the benchmarks share. The panes come last and so would be destroyed first, before the
// song, style and instruments that they show; main also resets them explicitly.
struct World {
    FakeViewApplication app;
    CInstrument module;
    CInstrumentQL arrangers[3];
    CEditorPlayer player;
    CEditorSong song;
    CEditorStyle style;
    std::unique_ptr<CPartView> partView;
    std::unique_ptr<CTrackView> trackView;
    std::unique_ptr<CTableView> tableView;
};
// Benchmark functions receive nothing but their state, so they reach the world through this
// pointer. The helpers below use it too, so main sets it before calling them.
World* g_World = nullptr;

// Enables the instrument in the settings, starts its MIDI threads, initializes them and binds them
// to the ports, in that order. The id joins the application's list only when all of it has worked;
// on false the caller gives up.
bool StartThreads(CInstrument& instrument, int id)
{
    g_World->app.m_Settings.GetInstrumentSettings(id)->m_Enabled = 1;
    instrument.StartMidiThreads(&g_World->app);
    if (!instrument.GetInputThread())
        return false;
    if (!InitMidiThreads(instrument, id, false))
        return false;
    instrument.BindPortThreads(&g_World->app);
    g_World->app.m_List.push_back(id);
    return true;
}

// Channel parts 0 to 15 with 8 sub-parts, every tracked controller received, defined and sent.
void FillTables(CInstrument& instrument)
{
    // Every part gets default tables and is enabled, but only the first 16 get sub-parts in the
    // loop after this. The second loop checks the part count as well, for an instrument with fewer
    // than 16.
    for (int i = 0; i < instrument.m_PartCount; ++i) {
        CInstrumentPart* part = instrument.m_Parts[i];
        PartLutInitDefaults(part->GetPartLut(), 0, 0, part, false, true, &g_World->app);
        part->SetEnabled(true);
    }
    for (int i = 0; i < 16 && i < instrument.m_PartCount; ++i) {
        instrument.m_Parts[i]->CreateSubParts(kSubParts, true);
        PART_LUT* lut = nullptr;
        if (instrument.GetPartLut(&lut, i) != 0 || !lut)
            continue;
        // The instrument's MIDI threads are already running when main calls this, so the table is
        // written under its lock. The lock is released at the end of each part's pass.
        CPartLutLock lock(lut);
        for (int s = 0; s < lut->SubPartCount; ++s) {
            SUBPART_LUT& sub = lut->SubParts[s];
            sub.SentKey = s;
            for (int e = 0; e < LUT_ENTRIES; ++e) {
                // No entry is left unset, so that the table view has the largest number of
                // controller rows to build.
                sub.ReceivedFlags[e] = sub.DefinedFlags[e] = sub.SentFlags[e] = 1;
                sub.ReceivedValues[e] = sub.DefinedValues[e] = sub.SentValues[e] = 64;
            }
        }
    }
}

// Puts 8 sub-tracks on each track, each with a patch, one note and the substitute that assigns it
// to a sub-part of the arranger. 32 tracks give 32 * 8 = 256 substitutes.
void FillSong(CEditorSong& song, CInstrument& arranger)
{
    for (int t = 0; t < SONG_TRACKS; ++t) {
        CEditorTrack& track = song.m_Tracks[t];
        track.m_InstrumentId = arranger.m_TypeId;
        // Tracks beyond the sixteenth share parts and channels with the first ones: t = 17 gives
        // part 1 and status 0x91.
        track.m_PartIndex = t % 16;
        track.m_Name.Format("Track %d", t + 1);
        for (int k = 0; k < kSubParts; ++k) {
            CPatchMIDI patch;
            // Patches and events count sub-channels from 1, while the substitute's sub-track and
            // sub-part count from 0. The first sub-track, k = 0, therefore has sub-index 1 here
            // and m_SubTrack 0 below.
            patch.SetSubIndex(static_cast<unsigned char>(k + 1));
            track.AddPatch(&patch);
            CEventMIDI on;
            // Ticks rise with k, from 0 to 3360, so appending at the tail keeps the list in time
            // order.
            on.m_Ticks = 480 * k;
            on.m_Status = static_cast<unsigned char>(0x90 | (t % 16));
            on.m_Data1 = 60;
            on.m_Data2 = 100;
            on.m_SubChannel = static_cast<unsigned char>(k + 1);
            track.m_EventList.AddTail(on);
            CSubstitute s;
            s.m_Track = t;
            s.m_SubTrack = k;
            s.m_pInstrument = &arranger;
            s.m_InstrumentId = arranger.m_TypeId;
            s.m_PartIndex = t % 16;
            s.m_SubPart = k;
            // Agrees with the single note added above; it is set by hand, so adding events here
            // means changing it too.
            s.m_EventCount = 1;
            s.m_HasNotes = 1;
            s.m_OriginalTrackName = track.m_Name;
            s.m_OriginalChannel = t % 16;
            s.m_OriginalPatch.Program = static_cast<unsigned char>(k);
            s.m_OriginalSoundName = "Piano";
            song.m_Substitutes.push_back(s);
        }
    }
}

// The eight style parts with 8 sub-tracks each, the same assignment in every element, events in
// every element's tracks.
bool FillStyle(CEditorStyle& style, CInstrument& arranger)
{
    // The style is reset and its elements allocated before anything is filled in, as the loops
    // below fetch each element by its indices.
    style.Reset(&g_World->app);
    if (style.AllocateElements(STYLE_DIVISIONS, STYLE_VARIATIONS_COUNT, STYLE_CHORDS) != 0)
        return false;
    style.SetFileNames("/styles/Bench.stl");
    for (int i = 0; i < STYLE_PARTS_COUNT; ++i) {
        // The table gives the track for each style part. The substitutes here and the events below
        // both go through it, so they land on the same tracks.
        const int t = STYLE_TRACK_TABLE[i].Track;
        for (int k = 0; k < kSubParts; ++k) {
            CSubstitute s;
            s.m_Track = t;
            s.m_SubTrack = k;
            s.m_pInstrument = &arranger;
            s.m_InstrumentId = arranger.m_TypeId;
            s.m_PartIndex = t;
            s.m_SubPart = k;
            s.m_EventCount = 4;
            s.m_HasNotes = 1;
            s.m_OriginalTrackName = STYLE_TRACK_TABLE[i].Name;
            s.m_OriginalChannel = t;
            s.m_OriginalPatch.Program = static_cast<unsigned char>(k);
            style.m_Substitutes.push_back(s);
        }
    }
    for (int d = 0; d < style.m_Divisions; ++d)
        for (int v = 0; v < style.m_Variations; ++v)
            for (int c = 0; c < style.m_ChordTypes; ++c) {
                CEditorSong* element = style.GetElement(d, v, c);
                // Each element gets the style's whole list, so the assignment is the same
                // whichever element is looked at. The list must be complete by now, since later
                // additions to the style's own would not reach the elements.
                element->m_Substitutes = style.m_Substitutes;
                for (int i = 0; i < STYLE_PARTS_COUNT; ++i) {
                    CEditorTrack& track = element->m_Tracks[STYLE_TRACK_TABLE[i].Track];
                    track.m_SettingsScope = 1;
                    // One note for each sub-track, 64 in an element; over 5 * 4 * 3 = 60 elements
                    // that makes 3840 events.
                    for (int k = 0; k < kSubParts; ++k) {
                        CEventMIDI on;
                        on.m_Ticks = 120 * k;
                        on.m_Status = static_cast<unsigned char>(0x90 | STYLE_TRACK_TABLE[i].Track);
                        on.m_Data1 = 60;
                        on.m_Data2 = 100;
                        on.m_SubChannel = static_cast<unsigned char>(k + 1);
                        track.m_EventList.AddTail(on);
                    }
                }
            }
    // Selected last, once all elements hold their substitutes and events. The result is the
    // function's own, so a failed selection stops main as well.
    return style.SelectElement(1, 0, 0, false);
}

void BM_PartView(benchmark::State& state)
{
    for (auto _ : state)
        g_World->partView->FillPartView();
    state.counters["rows"] = g_World->partView->GetTree()->topLevelItemCount();
}

void BM_TrackView(benchmark::State& state)
{
    for (auto _ : state)
        g_World->trackView->UpdateSong(&g_World->song, nullptr, nullptr, 5);
}

void BM_StyleTrackView(benchmark::State& state)
{
    // The style editor mode with the style in the transport.
    g_World->app.m_Settings.m_OperationMode.store(2);
    // The style is in the player only while this benchmark runs. The pointer and the operation
    // mode are put back at the end to what main had set, because BM_TableView runs afterwards on
    // the same world.
    g_World->player.m_pStyle.store(&g_World->style);
    size_t rows = 0;
    for (auto _ : state) {
        g_World->trackView->UpdateView(nullptr, &g_World->style, nullptr, 21);
        VIEW_NODES nodes;
        // These nodes are built only to count the rows for the report, so the timer stands still
        // meanwhile.
        state.PauseTiming();
        g_World->trackView->BuildTrackNodes(&nodes);
        // front() is undefined on an empty list, so no nodes count as 0 rows.
        rows = nodes.empty() ? 0 : nodes.front().CountRows();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(rows);
    g_World->player.m_pStyle.store(nullptr);
    g_World->app.m_Settings.m_OperationMode.store(5);
}

void BM_TableView(benchmark::State& state)
{
    for (auto _ : state)
        g_World->tableView->UpdateView(5);
}

// Calls the static node builder directly with a default view state, so no pane takes part.
// Compared with BM_TableView it shows how much of a rebuild goes into the tree.
void BM_TableNodes(benchmark::State& state)
{
    TABLE_VIEW_STATE tableState;
    size_t rows = 0;
    for (auto _ : state) {
        VIEW_NODES nodes;
        CTableView::BuildTableNodes(&g_World->app, tableState, &nodes);
        rows = nodes.empty() ? 0 : nodes.front().CountRows();
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// Benchmarks run in the order they are registered, all on the one world, so one that changes its
// state must restore it for those after it.
BENCHMARK(BM_TableNodes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StyleTrackView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableView)->Unit(benchmark::kMillisecond);

}  // namespace

// Builds the world once, runs all benchmarks on it and takes it down. The order matters:
// application, instruments with their threads, style, tables, song, and the panes last, when there
// is something for them to show. A failed step ends the program with 1 before anything is
// measured.
int main(int argc, char** argv)
{
    // Qt reads this when its application object is created, so it is set first. The final 0 keeps
    // a platform already chosen in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    CWinApp app("VEXA");
    LongMessageRingsReset();
    auto world = std::make_unique<World>();
    g_World = world.get();
    FakeViewApplication& fake = world->app;
    fake.Install();
    fake.m_StartingUp = true;
    // The two thread factories are in place before the first StartThreads call below.
    fake.m_MakeInput = [] { return AfxBeginThread<CInputMIDI>(THREAD_PRIORITY_NORMAL); };
    fake.m_MakeOutput = [] { return AfxBeginThread<COutputMIDI>(THREAD_PRIORITY_NORMAL); };
    fake.m_Settings.m_OperationMode.store(5);
    fake.m_Instruments[INSTRUMENT_SOUND_MODULE] = &world->module;
    if (SoundModuleInitInstrument(&fake) != 0)
        return 1;
    world->module.AssignRings();
    if (!StartThreads(world->module, INSTRUMENT_SOUND_MODULE))
        return 1;
    for (int k = 0; k < 3; ++k) {
        // The three arrangers have consecutive ids from INSTRUMENT_QL_4M on. The type id and both
        // application tables are filled in before the threads start, so that the id already leads
        // to this object.
        const int id = INSTRUMENT_QL_4M + k;
        CInstrumentQL& arranger = world->arrangers[k];
        arranger.m_TypeId = static_cast<std::int16_t>(id);
        fake.m_Instruments[id] = &arranger;
        fake.m_Arrangers[id] = &arranger;
        // The model is initialized only when the threads have started, since the right-hand side
        // is not evaluated after a failure.
        if (!StartThreads(arranger, id) || arranger.InitModel(id, &fake) != 0)
            return 1;
        // Run again now that the model is set; StartThreads made its own call before InitModel.
        InitMidiThreads(arranger, id, false);
    }
    fake.m_StartingUp = false;
    fake.m_Player = &world->player;
    world->player.m_pApp = &fake;
    // Selecting the style's element resets the tables: before they are filled.
    if (!FillStyle(world->style, world->arrangers[0]))
        return 1;
    FillTables(world->module);
    for (CInstrumentQL& arranger : world->arrangers)
        FillTables(arranger);
    world->song.Init(&fake);
    world->song.SetFileNames("Bench.mid");
    FillSong(world->song, world->arrangers[0]);
    fake.m_Player = &world->player;
    world->player.m_pSong.store(&world->song);
    fake.m_Settings.m_TrackViewShowNrEvents = 1;

    world->partView = std::make_unique<CPartView>();
    world->trackView = std::make_unique<CTrackView>();
    world->tableView = std::make_unique<CTableView>();
    for (QWidget* pane : {static_cast<QWidget*>(world->partView.get()), static_cast<QWidget*>(world->trackView.get()),
                          static_cast<QWidget*>(world->tableView.get())}) {
        // Sized and shown, so that the rebuilds work on visible panes of a fixed size and runs can
        // be compared.
        pane->resize(400, 800);
        pane->show();
    }

    benchmark::Initialize(&argc, argv);
    // Initialize has removed the arguments it knows, so whatever is left is a mistyped option, and
    // the run ends instead of ignoring it.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Taken down from the users to the used: first the panes, then the player's pointer to the
    // song, then the MIDI threads, which still need the application. The world itself is freed on
    // return, before the CWinApp object that was created ahead of it.
    world->partView.reset();
    world->trackView.reset();
    world->tableView.reset();
    world->player.m_pSong.store(nullptr);
    world->module.StopMidiThreads(true, &fake);
    for (CInstrumentQL& arranger : world->arrangers)
        arranger.StopMidiThreads(true, &fake);
    g_World = nullptr;
    return 0;
}
