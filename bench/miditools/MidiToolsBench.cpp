// The MIDI tools' readers and lists at size: a message file of 100,000 lines (descriptions,
// variable and checksum bytes, comments) read; a track of 100,000 events listed with the texts of
// one screen of rows; one event appended to the list of a track of 100,000 events.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/instruments/MessageFile.h"
#include "app/songs/CEventListRows.h"
#include "suite/CEventMIDI.h"
#include "suite/CSongPara.h"
#include "suite/CTrackMIDI.h"

namespace {

constexpr int kScreenRows = 40;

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
    std::vector<MESSAGE_FILE_ENTRY> entries;
    entries.reserve(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        entries.clear();
        MESSAGE_FILE_RESULT result = ReadMessageFileText(text.data(), text.size(), true, "bench.mmh", 0, &entries);
        benchmark::DoNotOptimize(result.added);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["messages"] = static_cast<double>(entries.size());
}
BENCHMARK(ReadMessageFileLines)->Arg(100000)->Unit(benchmark::kMillisecond);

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
