// Reads a style file of 60 full patterns (5 parts x 12 divisions of section 0, 8 bars of 4/4
// each) and reports patterns and events per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/base/MessageBox.h"
#include "stylelib/Zorvan.h"
#include "suite/Miruvo.h"
#include "tests/stylelib/StyleFileBuilder.h"

using namespace stylefile;

namespace {

constexpr int PATTERNS = 60;
constexpr int BARS = 8;

// Per bar: a controller and a pitch-wheel value on the beat, and sixteen notes of a sixteenth.
Pattern FullPattern(int part, int slot)
{
    Pattern p;
    p.part = part;
    p.slot = slot;
    p.length = BARS * 4 * RESOLUTION;
    for (int bar = 0; bar < BARS; ++bar) {
        p.blocks.push_back(Controller(0, 11, 100 - bar));
        p.blocks.push_back(PitchWheel(0, 0, 64));
        for (int n = 0; n < 16; ++n)
            p.blocks.push_back(Note(30, 36 + (bar * 16 + n) % 48, 100, 25));
    }
    return p;
}

class StyleFileOnDisk {
public:
    StyleFileOnDisk() : m_Base("bench_style_read-" + std::to_string(::getpid()))
    {
        StyleFile file = TwoSections();
        for (int part = 0; part < 5; ++part)
            for (int slot = 0; slot < 12; ++slot)
                file.section0.patterns.push_back(FullPattern(part, slot));
        WriteBytes(m_Base + ".stl", file.Build());
    }
    ~StyleFileOnDisk()
    {
        std::remove((m_Base + ".stl").c_str());
        std::remove((m_Base + ".txt").c_str());
    }
    CString Path() const { return CString(m_Base.c_str()); }

private:
    std::string m_Base;
};

long long CountEvents(CStyleZorvan& style)
{
    long long events = 0;
    for (int k = 0; k < 5; ++k)
        for (int v = 0; v < 4; ++v)
            for (int c = 0; c < 3; ++c)
                if (CSongMIDI* song = style.GetSong(k, v, c))
                    for (const CTrackMIDI& track : song->m_Tracks)
                        events += track.m_EventList.GetCount();
    return events;
}

void Read(benchmark::State& state, bool dump)
{
    SetMessageBoxHandler([](const MessageBoxRequest& request) { return MessageBoxDefaultAnswer(request.type); });
    StyleFileOnDisk file;
    CString path = file.Path();
    long long events = 0;
    for (auto _ : state) {
        CStyleZorvan style;
        if (style.ReadFile(&path, dump, nullptr, nullptr, false) != 0) {
            state.SkipWithError("read failed");
            break;
        }
        events = CountEvents(style);
        benchmark::DoNotOptimize(events);
    }
    state.counters["patterns/s"] = benchmark::Counter(PATTERNS, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["events/s"] = benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["events"] = static_cast<double>(events);
    SetMessageBoxHandler(nullptr);
}

void BM_StyleRead(benchmark::State& state)
{
    Read(state, false);
}

void BM_StyleReadWithDump(benchmark::State& state)
{
    Read(state, true);
}

} // namespace

BENCHMARK(BM_StyleRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StyleReadWithDump)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
