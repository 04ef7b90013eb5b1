// Exports one track of 10,000 and of 100,000 events with ExporterTrackASCII as CSV (with the
// counts of earlier repetitions), as hexadecimal message file and as sketch text. Reports events
// per second and the fit of the time to the number of events (it must grow linearly).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "suite/Miruvo.h"

namespace {

// Notes, controllers, program changes and GS messages of recorded traffic, half sent, half
// received, so that the counts of repetitions have work to do.
void FillTrack(CTrackMIDI& track, int events)
{
    const unsigned char gs[10] = {0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x19, 0x64, 0x4A, 0xF7};
    CEventMIDI e;
    for (int i = 0; i < events; ++i) {
        e.InitData();
        e.m_Ticks = i * 10;
        switch (i % 8) {
        case 0:
            e.SetData(0x90, static_cast<unsigned char>(48 + i % 24), 100);
            break;
        case 1:
            e.SetData(0x80, static_cast<unsigned char>(48 + (i - 1) % 24), 0);
            break;
        case 2:
            e.SetData(0xB0, 7, static_cast<unsigned char>(i % 128));
            break;
        case 3:
            e.SetData(0xB0, static_cast<unsigned char>(i % 16 == 3 ? 0 : 32), 122);
            break;
        case 4:
            e.SetData(0xC0, static_cast<unsigned char>(i % 128), 0);
            break;
        case 5:
            e.m_Status = 0xF0;
            e.DataAllocate(10);
            for (int b = 0; b < 10; ++b)
                e.SetDataExtended(gs[b], b);
            e.SetDataExtended(static_cast<unsigned char>(i % 128), 7);
            break;
        case 6:
            e.SetData(0xE0, 0, static_cast<unsigned char>(i % 128));
            break;
        default:
            e.SetData(0x90, 60, 0);
            break;
        }
        e.m_UserData2 = i % 2 ? 0x80 : 0x81;
        track.m_EventList.AddTail(e);
        e.DataFree();
    }
}

class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::current_path() / "bench-export-XXXXXX").string();
        const char* made = mkdtemp(pattern.data());
        m_Path = made ? made : ".";
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_Path, ec);
    }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

void Export(benchmark::State& state, int mode, bool hexadecimal)
{
    const int events = static_cast<int>(state.range(0));
    CTrackMIDI track;
    FillTrack(track, events);
    CSongPara para;
    ScratchFolder folder;
    CString base((folder.Path() + "/track").c_str());
    for (auto _ : state)
        ExporterTrackASCII(&base, mode, -120, -1, -1, 0, 13, &para, &track, hexadecimal, true, false, true);
    state.SetItemsProcessed(state.iterations() * events);
    state.SetComplexityN(events);
}

void BM_ExportCsv(benchmark::State& state) { Export(state, 0, false); }
void BM_ExportMessageText(benchmark::State& state) { Export(state, 2, true); }
void BM_ExportSketchText(benchmark::State& state) { Export(state, 99, false); }

} // namespace

BENCHMARK(BM_ExportCsv)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ExportMessageText)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ExportSketchText)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
