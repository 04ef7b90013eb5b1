// The MIDI tools' readers and lists at size: a message file of 100,000 lines (descriptions,
// variable and checksum bytes, comments) read; a track of 100,000 events listed with the texts of
// one screen of rows; one event appended to the list of a track of 100,000 events.
//
// Large message files as the program exports them (10 MiB, decimal, and 2 MiB), from disk:
//   - ReadLargeMessageFile: read as the message sender reads it;
//   - PlainLineReader: the same file read line by line into a list of its lines, for comparison;
//   - PlanEveryMessage: the sender's call over every message of such a file on all sixteen
//     channels, with one screen of its preview.
// Counters per byte of the file: the bytes the result holds (Held_per_byte, the resident memory it
// adds; Store_per_byte, what the message store's blocks take) and the resident memory the read
// adds at its peak (Peak_per_byte). The goal: a read in well under a second that holds a small
// multiple of the file.
//
// The shapes that held most: ReadZeroByteLine, one line of zero bytes (1 GiB); ReadOneByteMessages,
// a file of one-byte messages (10 MiB).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "app/instruments/CSenderMessages.h"
#include "app/instruments/MessageFile.h"
#include "app/songs/CEventListRows.h"
#include "bench/data/Rss.h"
#include "suite/CEventMIDI.h"
#include "suite/CSongPara.h"
#include "suite/CTrackMIDI.h"
#include "tests/app/instruments/MessageFileText.h"
#include "tests/fuzz/QuietLog.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr int kScreenRows = 40;
constexpr size_t kMiB = 1024 * 1024;

std::string MessageFileText(int lines)
{
    static const char* const kLines[5] = {
        "# a comment line",
        " \"Volume\" B0;07;VAR;",
        " \"Data set\" F0;41;10;42;12;40;00;7F;00;CS;F7;",
        "90 3C 64",
        " \"SysEx\" F0 41 10 00 00 54 12 01 02 03 04 VAR CS F7",
    };
    std::string text;
    for (int i = 0; i < lines; ++i) {
        text += kLines[i % 5];
        text += "\r\n";
    }
    return text;
}

void ReadMessageFileLines(benchmark::State& state)
{
    const std::string text = MessageFileText(static_cast<int>(state.range(0)));
    CMessageFileStore entries;
    for (auto _ : state) {
        entries.Clear();
        MESSAGE_FILE_RESULT result = ReadMessageFileText(text.data(), text.size(), true, "bench.mmh", 0, &entries);
        benchmark::DoNotOptimize(result.added);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["messages"] = static_cast<double>(entries.Count());
}
BENCHMARK(ReadMessageFileLines)->Arg(100000)->Unit(benchmark::kMillisecond);

// A large decimal message file on disk for the benchmarks below, MiB as given.
class LargeFile {
public:
    explicit LargeFile(size_t mebibytes) : m_Folder("bench-message-file")
    {
        QuietLog();  // a line for each meta event left out
        const MESSAGE_FILE_TEXT made = MakeMessageFileText(mebibytes * kMiB, false, false);
        m_Size = made.text.size();
        m_Path = m_Folder.File("large.mmd");
        m_Written = m_Folder.Write("large.mmd", made.text);
    }
    const std::string& Path() const { return m_Path; }
    size_t Size() const { return m_Size; }
    bool Written() const { return m_Written; }

private:
    TempFolder m_Folder;
    std::string m_Path;
    size_t m_Size = 0;
    bool m_Written = false;
};

// The resident memory before a read, with what the heap kept of earlier ones given back.
double ResidentBefore()
{
    malloc_trim(0);
    const double before = ResidentMiB();
    ResetPeakResident();
    return before;
}

void PerFileByte(benchmark::State& state, const LargeFile& file, double before, double held)
{
    const double size = static_cast<double>(file.Size());
    state.counters["Peak_per_byte"] = (PeakResidentMiB() - before) * kMiB / size;
    malloc_trim(0);
    state.counters["Held_per_byte"] = (ResidentMiB() - before) * kMiB / size;
    if (held > 0)
        state.counters["Store_per_byte"] = held / size;
    state.counters["File_MiB"] = size / kMiB;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.Size()));
}

void ReadLargeMessageFile(benchmark::State& state)
{
    const LargeFile file(static_cast<size_t>(state.range(0)));
    if (!file.Written()) {
        state.SkipWithError("cannot write the file");
        return;
    }
    CMessageFileStore store;
    const double before = ResidentBefore();
    for (auto _ : state) {
        store.Clear();
        MESSAGE_FILE_RESULT result = ReadMessageFile(file.Path().c_str(), 0, &store);
        store.ShrinkToFit();
        benchmark::DoNotOptimize(result.added);
    }
    PerFileByte(state, file, before, static_cast<double>(store.BytesHeld()));
    state.counters["messages"] = store.Count();
}
BENCHMARK(ReadLargeMessageFile)->Arg(10)->Arg(2)->Unit(benchmark::kMillisecond);

// The two shapes that held most before a line was bounded as it is read: a file of one line of
// zero bytes (sparse, MiB as given) and a file of one-byte messages ("1" and a line feed, MiB as
// given), read as the sender reads them. Peak_per_byte: the resident memory the read adds at its
// peak per byte of the file.
void ReadShapedMessageFile(benchmark::State& state, bool zeros)
{
    QuietLog();
    TempFolder folder("bench-message-shape");
    const std::string path = folder.File("shape.mmd");
    const size_t size = static_cast<size_t>(state.range(0)) * kMiB;
    {
        std::ofstream out(path, std::ios::binary);
        if (zeros) {
            out.seekp(static_cast<std::streamoff>(size - 1));
            out.put('\n');
        } else {
            std::string lines;
            for (size_t i = 0; i < kMiB / 2; ++i)
                lines += "1\n";
            for (size_t i = 0; i < size / kMiB; ++i)
                out << lines;
        }
        if (!out.good()) {
            state.SkipWithError("cannot write the file");
            return;
        }
    }
    CMessageFileStore store;
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        store.Clear();
        const double before = ResidentBefore();
        state.ResumeTiming();
        MESSAGE_FILE_RESULT result = ReadMessageFile(path.c_str(), 0, &store);
        store.ShrinkToFit();
        peak = std::max(peak, PeakResidentMiB() - before);
        benchmark::DoNotOptimize(result.added);
    }
    state.counters["Peak_per_byte"] = peak * kMiB / static_cast<double>(size);
    state.counters["Peak_MiB"] = peak;
    state.counters["File_MiB"] = static_cast<double>(size) / kMiB;
    state.counters["messages"] = store.Count();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
void ReadZeroByteLine(benchmark::State& state) { ReadShapedMessageFile(state, true); }
void ReadOneByteMessages(benchmark::State& state) { ReadShapedMessageFile(state, false); }
BENCHMARK(ReadZeroByteLine)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ReadOneByteMessages)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);

void PlainLineReader(benchmark::State& state)
{
    const LargeFile file(static_cast<size_t>(state.range(0)));
    if (!file.Written()) {
        state.SkipWithError("cannot write the file");
        return;
    }
    std::vector<std::string> lines;
    const double before = ResidentBefore();
    for (auto _ : state) {
        std::vector<std::string>().swap(lines);
        std::ifstream in(file.Path(), std::ios::binary);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        benchmark::DoNotOptimize(lines.data());
    }
    PerFileByte(state, file, before, 0);
    state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(PlainLineReader)->Arg(10)->Arg(2)->Unit(benchmark::kMillisecond);

void PlanEveryMessage(benchmark::State& state)
{
    const LargeFile file(static_cast<size_t>(state.range(0)));
    CMessageFileStore store;
    ReadMessageFile(file.Path().c_str(), 0, &store);
    store.ShrinkToFit();
    MESSAGE_SENDER_SETTINGS settings;
    settings.mode = 1;
    settings.channelMode = SENDER_CHANNEL_ALL;
    settings.slotChoice[0] = SENDER_CHOICE_ALL;
    CSenderMessages plan;
    const double before = ResidentBefore();
    for (auto _ : state) {
        plan.Plan(settings, 0, &store, {1});
        for (size_t line = 0; line < kScreenRows && line < plan.LineCount(); ++line)
            benchmark::DoNotOptimize(plan.Line(line));
    }
    PerFileByte(state, file, before, 0);
    state.counters["messages"] = static_cast<double>(plan.Count());
}
BENCHMARK(PlanEveryMessage)->Arg(10)->Unit(benchmark::kMillisecond);

// Notes with their ends, controllers, programs and data sets, as a recorded song track holds them.
void FillTrack(CTrackMIDI* track, int events)
{
    const unsigned char body[10] = {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    for (int i = 0; i < events; ++i) {
        CEventMIDI e;
        e.m_Ticks = 60 * i;
        switch (i % 5) {
        case 0:
            e.SetData(static_cast<unsigned char>(0x90 | (i % 16)), static_cast<unsigned char>(36 + i % 48), 90);
            break;
        case 1:
            e.SetData(static_cast<unsigned char>(0x80 | ((i - 1) % 16)), static_cast<unsigned char>(36 + (i - 1) % 48), 0);
            break;
        case 2:
            e.SetData(0xB0, 7, static_cast<unsigned char>(i % 128));
            break;
        case 3:
            e.SetData(0xC0, static_cast<unsigned char>(i % 128), 0);
            break;
        default:
            e.m_Status = 0xF0;
            e.DataAllocate(10);
            for (int b = 0; b < 10; ++b)
                e.SetDataExtended(body[b], b);
            break;
        }
        track->m_EventList.AddTail(e);
    }
}

// The cells of the first screen of rows, as the list draws them.
void DrawScreen(const CEventListRows& rows, int first)
{
    for (int r = first; r < first + kScreenRows && r < rows.RowCount(); ++r)
        for (int c = 0; c < EVENT_LIST_COLUMNS; ++c)
            benchmark::DoNotOptimize(rows.CellText(r, c));
}

void ListTrack(benchmark::State& state)
{
    CTrackMIDI track;
    FillTrack(&track, static_cast<int>(state.range(0)));
    CSongPara para;
    EVENT_LIST_OPTIONS options;
    options.para = &para;
    options.showSysEx = true;
    CEventListRows rows;
    rows.SetOptions(options);
    for (auto _ : state) {
        rows.Rebuild(&track);
        DrawScreen(rows, 0);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["rows"] = rows.RowCount();
}
BENCHMARK(ListTrack)->Arg(100000)->Unit(benchmark::kMillisecond);

void AppendOne(benchmark::State& state)
{
    CTrackMIDI track;
    FillTrack(&track, static_cast<int>(state.range(0)));
    EVENT_LIST_OPTIONS options;
    options.kind = EVENT_SOURCE_CAPTURE;
    options.hexadecimal = true;
    options.sysExByteRows = false;
    CEventListRows rows;
    rows.SetOptions(options);
    rows.Rebuild(&track);
    CEventMIDI event;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        event.SetData(0x90, static_cast<unsigned char>(n++ % 128), 100);
        event.m_Ticks = 60 * (static_cast<int>(state.range(0)) + n);
        track.m_EventList.AddTail(event);
        state.ResumeTiming();
        benchmark::DoNotOptimize(rows.Append());
        DrawScreen(rows, rows.RowCount() - kScreenRows);
    }
}
BENCHMARK(AppendOne)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
