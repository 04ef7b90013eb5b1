// Writes and reads a format-1 Standard MIDI File of 1,000,000 short events (16 channel tracks of
// notes and controllers, and the master track). Reports events per second each way, the file's
// bytes per event and, after reading, the heap per event (glibc's mallinfo2), the page faults of one
// read (getrusage of the reading thread: minor and major) and the process's peak resident memory
// during a read (VmHWM, reset before the read through /proc/self/clear_refs).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/base/Files.h"
#include "suite/Miruvo.h"

namespace {

constexpr int kEvents = 1000000;
constexpr int kTracks = 16;

// Minor and major page faults of the calling thread so far.
void PageFaults(double* minor, double* major)
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    *minor = static_cast<double>(usage.ru_minflt);
    *major = static_cast<double>(usage.ru_majflt);
}

// Starts a new peak of the process's resident memory at what it holds now; false when the system
// does not allow it.
bool ResetResidentPeak()
{
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

// A line of /proc/self/status in KiB ("VmHWM:", "VmRSS:"), in MiB; 0 when it is not there.
double StatusMiB(const char* key)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    double kib = 0;
    const size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, n) == 0) {
            kib = std::strtod(line + n, nullptr);
            break;
        }
    std::fclose(f);
    return kib / 1024;
}

size_t HeapInUse()
{
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A folder beside the program for the file, removed at the end.
class BenchFolder {
public:
    BenchFolder() : m_Path(ExecutableDirectory().Str() + "/bench_smf." + std::to_string(::getpid()))
    {
        std::filesystem::create_directories(m_Path);
    }
    ~BenchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_Path, ec);
    }
    CString Base() const { return CString(m_Path + "/song"); }

private:
    std::string m_Path;
};

BenchFolder& Folder()
{
    static BenchFolder folder;
    return folder;
}

// Note on, controller, note off, ... every 10 ticks on each track's own channel.
void BuildSong(CSongMIDI& song)
{
    song.m_Para.ParaSet(4, 4, 480, 120);
    CEventMIDI e;
    for (int t = 0; t < kTracks; ++t) {
        CTrackMIDI& track = song.m_Tracks[t];
        track.m_Channel = static_cast<unsigned char>(t);
        for (int i = 0; i < kEvents / kTracks; ++i) {
            const unsigned char note = static_cast<unsigned char>(36 + (i / 3) % 48);
            switch (i % 3) {
            case 0:
                e.SetData(static_cast<unsigned char>(0x90 | t), note, 100);
                break;
            case 1:
                e.SetData(static_cast<unsigned char>(0xB0 | t), 11, static_cast<unsigned char>(i % 128));
                break;
            default:
                e.SetData(static_cast<unsigned char>(0x80 | t), note, 0);
                break;
            }
            e.m_Ticks = i * 10;
            track.m_EventList.AddTail(e);
        }
    }
}

int CountEvents(const CSongMIDI& song)
{
    int n = 0;
    for (const CTrackMIDI& t : song.m_Tracks)
        n += t.m_EventList.GetCount();
    return n;
}

void BM_WriteSmf(benchmark::State& state)
{
    auto song = std::make_unique<CSongMIDI>();
    BuildSong(*song);
    CString base = Folder().Base();
    for (auto _ : state) {
        if (song->Write(&base, 1, false) != 0)
            state.SkipWithError("write failed");
    }
    const auto size = std::filesystem::file_size(base.Str() + ".mid");
    state.counters["events/s"] = benchmark::Counter(kEvents, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["file bytes/event"] = static_cast<double>(size) / kEvents;
}
BENCHMARK(BM_WriteSmf)->Unit(benchmark::kMillisecond)->UseRealTime();  // the write ends with a sync to disk

void BM_ReadSmf(benchmark::State& state)
{
    CString base = Folder().Base();
    {
        auto song = std::make_unique<CSongMIDI>();
        BuildSong(*song);
        if (song->Write(&base, 1, false) != 0)
            state.SkipWithError("write failed");
    }
    double bytesPerEvent = 0;
    double minorFaults = 0;
    double majorFaults = 0;
    double peak = 0;
    double peakRise = 0;
    bool peakKnown = true;
    for (auto _ : state) {
        state.PauseTiming();
        auto song = std::make_unique<CSongMIDI>();
        const size_t before = HeapInUse();
        double minorBefore = 0;
        double majorBefore = 0;
        peakKnown = ResetResidentPeak() && peakKnown;
        const double residentBefore = StatusMiB("VmRSS:");
        PageFaults(&minorBefore, &majorBefore);
        state.ResumeTiming();

        int result = song->Read(&base, 0, 0, false, 1);

        state.PauseTiming();
        double minorAfter = 0;
        double majorAfter = 0;
        PageFaults(&minorAfter, &majorAfter);
        minorFaults += minorAfter - minorBefore;
        majorFaults += majorAfter - majorBefore;
        const double hwm = StatusMiB("VmHWM:");
        peak = std::max(peak, hwm);
        peakRise = std::max(peakRise, hwm - residentBefore);
        bytesPerEvent = static_cast<double>(HeapInUse() - before) / kEvents;
        if (result != 0 || CountEvents(*song) != kEvents)
            state.SkipWithError("read failed");
        song.reset();
        state.ResumeTiming();
    }
    state.counters["events/s"] = benchmark::Counter(kEvents, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["heap bytes/event"] = bytesPerEvent;
    state.counters["minor faults/read"] = benchmark::Counter(minorFaults, benchmark::Counter::kAvgIterations);
    state.counters["major faults/read"] = benchmark::Counter(majorFaults, benchmark::Counter::kAvgIterations);
    if (peakKnown) {
        state.counters["peak MiB"] = peak;
        state.counters["peak rise MiB"] = peakRise;
    }
}
BENCHMARK(BM_ReadSmf)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
