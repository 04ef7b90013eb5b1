// Reads arbitrary bytes as a Standard MIDI File and lists its tracks in the event list with filters,
// number format and source kind from the first bytes: every row has its event, every cell its
// bounded text, and an append after more events lists exactly the new ones.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/songs/CEventListRows.h"
#include "platform/base/MessageBox.h"
#include "suite/Miruvo.h"
#include "tests/fuzz/QuietLog.h"

namespace {

constexpr size_t kMaxInput = size_t{1} << 16;
constexpr int kMaxCellRows = 3000;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void ListTrack(CTrackMIDI* track, const EVENT_LIST_OPTIONS& options)
{
    CEventListRows rows;
    rows.SetOptions(options);
    rows.Rebuild(track);
    const int count = rows.RowCount();
    for (int r = 0; r < count && r < kMaxCellRows; ++r) {
        Check(rows.RowEvent(r) != nullptr);
        for (int c = 0; c < EVENT_LIST_COLUMNS; ++c)
            Check(rows.CellText(r, c).GetLength() <= EVENT_SYSEX_TEXT_LIMIT + 16);
        rows.RowColour(r);
    }
    Check(rows.CellText(count, 0).IsEmpty());
    // Nothing new: nothing added. One note more: one row more.
    Check(rows.Append() == 0);
    CEventMIDI note;
    note.SetData(0x90, 60, 100);
    track->m_EventList.AddTail(note);
    const int added = rows.Append();
    Check(added == (options.showNotes && (options.channelFilter == 0 || options.channelFilter == 1) ? 1 : 0));
    Check(rows.RowCount() == count + added);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        SetMessageBoxHandler([](const MessageBoxRequest& r) { return MessageBoxDefaultAnswer(r.type); });
        return true;
    }();
    (void)quiet;
    QuietLog();
    if (size < 4 || size > kMaxInput)
        return 0;
    const BYTE flags = data[0];
    EVENT_LIST_OPTIONS options;
    options.kind = data[1] % 3;
    options.showNotes = flags & 1;
    options.showControllers = flags & 2;
    options.showPatches = flags & 4;
    options.showPressure = flags & 8;
    options.showPitchBend = flags & 16;
    options.showSysEx = flags & 32;
    options.hexadecimal = flags & 64;
    options.sysExByteRows = flags & 128;
    options.channelFilter = data[2] % 18;
    options.subFilter = data[3] % 4;
    options.subChannelCount = data[3] >> 4;
    CSongMIDI song;
    if (song.ReadMemory(data + 4, size - 4, (data[1] >> 2) & 1, 0) != 0)
        return 0;
    CSongPara para = song.m_Para;
    options.para = data[1] & 8 ? &para : nullptr;
    ListTrack(&song.m_MasterTrack, options);
    for (CTrackMIDI& track : song.m_Tracks)
        if (!track.m_EventList.IsEmpty())
            ListTrack(&track, options);
    return 0;
}
