// Builds a song of 1,000,000 short events across 32 tracks the way a reader does (time-ordered
// InsertEventSorted) and copies it track by track. Reports events per second, the heap growth per
// event (glibc's mallinfo2) and the page faults per run.
//
// Argument 0: the allocator as configured by default, which gives freed memory back to the system,
// so a run may pay for fresh pages (a page fault per 4 KiB). Argument 1: the allocator keeps freed
// memory, which shows the cost of the song model alone.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <memory>

#include "suite/Miruvo.h"

namespace {

constexpr int kEvents = 1000000;
constexpr int kDefaultTrimThreshold = 128 * 1024;

size_t HeapInUse()
{
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

long PageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

void BuildSong(CSongMIDI& song)
{
    CEventMIDI e;
    for (int i = 0; i < kEvents; ++i) {
        int track = i % SONG_TRACKS;
        int step = i / SONG_TRACKS;
        e.m_Ticks = step * 30;
        unsigned char note = static_cast<unsigned char>(48 + (step / 2) % 24);
        if (step % 2 == 0)
            e.SetData(static_cast<unsigned char>(0x90 | (track & 15)), note, 100);
        else
            e.SetData(static_cast<unsigned char>(0x80 | (track & 15)), note, 0);
        song.m_Tracks[track].InsertEventSorted(&e);
    }
}

void CopySong(CSongMIDI& target, const CSongMIDI& source)
{
    target = source;
    for (int t = 0; t < SONG_TRACKS; ++t)
        target.m_Tracks[t] = source.m_Tracks[t];
    target.m_MasterTrack = source.m_MasterTrack;
    target.m_SuiteTrack = source.m_SuiteTrack;
}

class HeapMode {
public:
    explicit HeapMode(bool keep) : m_Keep(keep)
    {
        if (m_Keep)
            mallopt(M_TRIM_THRESHOLD, 1 << 30);
    }
    ~HeapMode()
    {
        if (m_Keep)
            mallopt(M_TRIM_THRESHOLD, kDefaultTrimThreshold);
    }

private:
    bool m_Keep;
};

// Runs work(song) timed on a fresh song per iteration; the song is destroyed untimed.
template <class Work>
void Measure(benchmark::State& state, Work work)
{
    HeapMode mode(state.range(0) != 0);
    double bytesPerEvent = 0;
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto song = std::make_unique<CSongMIDI>();
        size_t heapBefore = HeapInUse();
        long faultsBefore = PageFaults();
        state.ResumeTiming();

        work(*song);

        state.PauseTiming();
        faults += PageFaults() - faultsBefore;
        bytesPerEvent = static_cast<double>(HeapInUse() - heapBefore) / kEvents;
        if (song->m_Tracks[SONG_TRACKS - 1].GetNumberEvents(0) != kEvents / SONG_TRACKS)
            state.SkipWithError("events lost");
        song.reset();
        state.ResumeTiming();
    }
    state.counters["events/s"] = benchmark::Counter(kEvents, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes/event"] = bytesPerEvent;
    state.counters["faults/run"] = benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
}

void BM_BuildSong(benchmark::State& state)
{
    Measure(state, [](CSongMIDI& song) { BuildSong(song); });
}
BENCHMARK(BM_BuildSong)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CopySong(benchmark::State& state)
{
    auto source = std::make_unique<CSongMIDI>();
    BuildSong(*source);
    Measure(state, [&source](CSongMIDI& song) { CopySong(song, *source); });
}
BENCHMARK(BM_CopySong)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
