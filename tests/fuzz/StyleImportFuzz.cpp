// A marked song from arbitrary bytes becomes a style: the markers are evaluated, the marker list and
// the element list are built, the proposal runs with defaults from the input's first three bytes
// (any value, "ignore" among them), the proposals are confirmed and one marker is assigned by hand,
// and the style workspace converts the song. Every element track then holds only channel messages
// on its own channel at ticks from 0 on.
#include <cstdint>

#include "app/songs/CEditorStyle.h"
#include "app/songs/StyleElementList.h"
#include "app/songs/StyleImport.h"
#include "platform/base/MessageBox.h"
#include "tests/app/songs/FakeSongApplication.h"
#include "tests/fuzz/QuietLog.h"

namespace {

constexpr size_t kMaxInput = size_t{1} << 15;

int Default(uint8_t byte)
{
    // Mostly the values the dialog offers, sometimes anything.
    return byte >= 0xF0 ? STYLE_DEFAULT_IGNORE : byte >= 0xE0 ? static_cast<int>(byte) - 0xE8 : byte % 6;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (QuietLog(),
                               SetMessageBoxHandler([](const MessageBoxRequest& r) { return MessageBoxDefaultAnswer(r.type); }),
                               true);
    (void)ready;
    if (size < 4 || size > kMaxInput)
        return 0;
    const int division = Default(data[0]);
    const int variation = Default(data[1]);
    const int chord = Default(data[2]);
    CSongMIDI song;
    if (song.ReadMemory(data + 3, size - 3, 1, 1, nullptr) != 0 || song.EvaluateMarkers() != 0)
        return 0;

    static FakeSongApplication app;
    app.m_ImportDialog = [&](CEditorStyle* style, CSongMIDI* marked) {
        std::vector<STYLE_MARKER_ENTRY> entries = BuildStyleMarkerEntries(marked, (data[0] & 1) != 0);
        BuildStyleElementRows(style, STYLE_ELEMENT_FILTER(), marked);
        ProposeStyleAssignments(style, marked, division, variation, chord);
        ConfirmStyleProposals(style);
        if (!entries.empty()) {
            MarkStyleRowSelected(style, MakeStyleRowData(data[1] & 7, data[2] % 3, data[1] % 4, data[0] % 5, 0, 0),
                                 (data[0] & 1) != 0, true);
            AssignStyleMarker(style, marked, entries[data[2] % entries.size()].Data, (data[0] & 1) != 0, &app);
        }
        BuildStyleElementRows(style, STYLE_ELEMENT_FILTER(), marked);
        return IDOK;
    };
    CEditorStyle style;
    if (style.ConvertMarkedSong(&song, &app) != 0)
        return 0;
    for (int d = 0; d < STYLE_DIVISIONS; ++d)
        for (int v = 0; v < STYLE_VARIATIONS_COUNT; ++v)
            for (int c = 0; c < STYLE_CHORDS; ++c) {
                CEditorSong* element = style.GetElement(d, v, c);
                if (!element)
                    __builtin_trap();
                for (int t = 0; t < SONG_TRACKS; ++t)
                    for (POSITION pos = element->m_Tracks[t].m_EventList.GetHeadPosition(); pos;) {
                        const CEventMIDI& e = element->m_Tracks[t].m_EventList.GetNext(pos);
                        if (e.m_Status < 0x80 || e.m_Status >= 0xF0 || e.GetChannel() != t || e.m_Ticks < 0)
                            __builtin_trap();
                    }
            }
    return 0;
}
