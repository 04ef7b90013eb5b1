// The style export into a song and the import back from the marked song, with a grid of 60
// elements of 8 tracks holding 240,000 events in all:
//
// BM_StyleExport puts every element one after another into a new song behind its marker;
// BM_StyleImport converts the exported song, read back as a marked song, into a new style (the
// marker names' proposal confirmed for every element). Target: each under 200 ms.
//
// Counter: events_per_s (events of the style exported, or of the song imported, per second).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/songs/CEditorStyle.h"
#include "app/songs/StyleExport.h"
#include "app/songs/StyleImport.h"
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

constexpr int kEventsPerTrack = 500;  // 60 elements x 8 tracks x 500 = 240,000

void Fill(CEditorStyle* style)
{
    style->m_Para.ParaSet(4, 4, 120, 120);
    style->AllocateElements(STYLE_DIVISIONS, STYLE_VARIATIONS_COUNT, STYLE_CHORDS);
    for (int d = 0; d < STYLE_DIVISIONS; ++d)
        for (int v = 0; v < STYLE_VARIATIONS_COUNT; ++v)
            for (int c = 0; c < STYLE_CHORDS; ++c) {
                CEditorSong* element = style->GetElement(d, v, c);
                element->m_Para = style->m_Para;
                for (int r = 0; r < STYLE_PARTS_COUNT; ++r) {
                    const int track = STYLE_TRACK_TABLE[r].Track;
                    CEditorTrack& t = element->m_Tracks[track];
                    t.SetChannel(track);
                    for (int i = 0; i < kEventsPerTrack; ++i) {
                        CEventMIDI e;
                        e.m_Ticks = i * 8;
                        e.m_Status = static_cast<unsigned char>((i % 2 ? 0x80 : 0x90) | track);
                        e.m_Data1 = static_cast<unsigned char>(36 + r + i % 24);
                        e.m_Data2 = i % 2 ? 0 : 90;
                        t.m_EventList.AddTail(e);
                    }
                }
            }
}

bool ReadBytes(const std::string& path, std::vector<unsigned char>* bytes)
{
    std::ifstream in(path, std::ios::binary);
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return in.good() || in.eof();
}

struct World {
    World()
    {
        previous = SetLogSink(&quiet);
        SetMessageBoxHandler([](const MessageBoxRequest& r) { return MessageBoxDefaultAnswer(r.type); });
        Fill(&style);
    }
    ~World() { SetLogSink(previous); }

    QuietLog quiet;
    ILogSink* previous = nullptr;
    QuietApplication app;
    CEditorStyle style;
};

void BM_StyleExport(benchmark::State& state)
{
    World world;
    long long events = 0;
    for (auto _ : state) {
        CEditorSong song(&world.app);
        if (ExportStyleIntoSong(&world.style, STYLE_EXPORT_ALL, STYLE_ELEMENT_FILTER(), &song) != 54)
            state.SkipWithError("elements missing");
        state.PauseTiming();
        for (const CEditorTrack& track : song.m_Tracks)
            events += track.m_EventList.GetCount();
        state.ResumeTiming();
    }
    state.counters["events_per_s"] = benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StyleExport)->Unit(benchmark::kMillisecond);

void BM_StyleImport(benchmark::State& state)
{
    World world;
    // The exported song as a file, read back as a marked song.
    CEditorSong exported(&world.app);
    ExportStyleIntoSong(&world.style, STYLE_EXPORT_ALL, STYLE_ELEMENT_FILTER(), &exported);
    char folder[] = "/tmp/vexa-style-import-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no folder");
        return;
    }
    const std::string path = std::string(folder) + "/Exported.mid";
    CSongMIDI marked;
    std::vector<unsigned char> bytes;
    if (exported.SaveFile(path.c_str(), 2) != 0 || !ReadBytes(path, &bytes) ||
        marked.ReadMemory(bytes.data(), bytes.size(), 1, 1, nullptr) != 0 || marked.EvaluateMarkers() != 0) {
        state.SkipWithError("the exported song did not read back");
        return;
    }
    world.app.m_ImportDialog = [](CEditorStyle* style, CSongMIDI* song) {
        ProposeStyleAssignments(style, song, STYLE_DEFAULT_IGNORE, STYLE_DEFAULT_IGNORE, 0);
        ConfirmStyleProposals(style);
        return IDOK;
    };
    for (auto _ : state) {
        CEditorStyle style;
        style.Reset(&world.app);
        if (style.ConvertMarkedSong(&marked, &world.app) != 0)
            state.SkipWithError("conversion failed");
    }
    state.counters["events_per_s"] = benchmark::Counter(
        static_cast<double>(marked.m_MasterTrack.m_EventList.GetCount()) * state.iterations(), benchmark::Counter::kIsRate);
    std::remove(path.c_str());
    rmdir(folder);
}
BENCHMARK(BM_StyleImport)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
