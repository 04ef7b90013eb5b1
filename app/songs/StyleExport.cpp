/*
 * Lays the chosen style elements end to end in a song and saves it through the transport's player.
 * ExportStyleIntoSong walks the grid in the order of the element list, asks TakesTrack about each
 * track and keeps a running bar position that advances only past elements that gave something.
 * SaveStyleExport runs it on a song of its own, so the style and the transport's song are not
 * altered by the filling.
 */
#include "app/songs/StyleExport.h"

#include <cstring>

#include "app/songs/CEditorPlayer.h"
#include "app/songs/CEditorStyle.h"
#include "app/songs/CSongApplication.h"
#include "suite/CEventMIDI.h"

namespace {

constexpr unsigned char kMetaTrackName = 3;
constexpr unsigned char kMetaMarker = 6;

// A meta event of the type with the text; false when the text cannot be stored.
bool MakeMetaText(CEventMIDI* event, int ticks, unsigned char type, const char* text)
{
    // The length leaves out the terminating zero: the event stores its text by count. DataAllocate
    // has to succeed before the bytes are set.
    const int length = static_cast<int>(std::strlen(text));
    event->m_Status = 0xFF;
    event->m_Data1 = 0;
    event->m_Data2 = type;
    event->m_Ticks = ticks;
    if (event->DataAllocate(length) != MIDI_DATA_OK)
        return false;
    for (int i = 0; i < length; ++i)
        event->SetDataExtended(static_cast<unsigned char>(text[i]), i);
    return true;
}

bool TakesTrack(CEditorSong* element, int division, int variation, int chordType, int row, int mode,
                const STYLE_ELEMENT_FILTER& filter)
{
    switch (mode) {
    case STYLE_EXPORT_ALL:
        return true;
    case STYLE_EXPORT_VISIBLE:
        // The track filter counts only while tracks are displayed; with a row per element, a
        // passing element gives all its style tracks.
        return PassesStyleFilter(division, filter.Division) && PassesStyleFilter(variation, filter.Variation) &&
               PassesStyleFilter(chordType, filter.ChordType) &&
               (!filter.DisplayTracks || PassesStyleFilter(row, filter.Track));
    case STYLE_EXPORT_SELECTED: {
        int state = 0;
        element->m_Tracks[STYLE_TRACK_TABLE[row].Track].GetStyleAssignment(&state, nullptr, nullptr);
        return (state & STYLE_STATE_SELECTED) != 0;
    }
    default:
        return false;
    }
}

} // namespace

int ExportStyleIntoSong(CEditorStyle* style, int mode, const STYLE_ELEMENT_FILTER& filter, CEditorSong* song)
{
    if (!style || !song)
        return 0;
    // The song plays and shows the style as the style is timed.
    song->m_Para = style->m_Para;
    for (int r = 0; r < STYLE_PARTS_COUNT; ++r) {
        CEventMIDI name;
        if (MakeMetaText(&name, 0, kMetaTrackName, STYLE_TRACK_TABLE[r].Name))
            song->m_Tracks[r].InsertEventReverse(&name, false);
    }
    long long bar = 0;  // where the next exported element starts
    int exported = 0;
    for (int d = 0; d < STYLE_DIVISIONS; ++d)
        for (int v = 0; v < StyleVariationCount(d); ++v)
            for (int c = 0; c < STYLE_CHORDS; ++c) {
                CEditorSong* element = style->GetElement(d, v, c);
                if (!element)
                    continue;
                const int ticksPerBar = element->GetTicksPerBar();
                // The position is kept in bars and converted with the element's own bar length, so
                // elements join without gap or overlap while they share one length. After 4 bars
                // of 1920 ticks the next one starts at 7680. The 64-bit product lets the limit be
                // tested before the tick is narrowed to int.
                const long long start = bar * ticksPerBar;
                if (start > 0x7FFFFFFF)
                    return exported;
                bool taken = false;
                for (int r = 0; r < STYLE_PARTS_COUNT; ++r) {
                    if (!TakesTrack(element, d, v, c, r, mode, filter))
                        continue;
                    // The marker waits for the first track taken, so an element that gives nothing
                    // leaves neither a marker nor empty bars.
                    if (!taken) {
                        CString text;
                        text.Format("%s %d %s", DIVISION_NAMES[d].Name, v + 1, CHORD_TYPE_NAMES[c].Name);
                        CEventMIDI marker;
                        if (!MakeMetaText(&marker, static_cast<int>(start), kMetaMarker, text))
                            return exported;
                        song->m_ControlTrack.InsertEventReverse(&marker, false);
                        taken = true;
                    }
                    // The source track is found through the table, but the target is the row r, so
                    // the events land behind the name written for that row above.
                    const CEditorTrack& track = element->m_Tracks[STYLE_TRACK_TABLE[r].Track];
                    // A channel above 15 is no MIDI channel; the track number from the table takes
                    // its place.
                    const int channel = track.GetChannel() <= 15 ? track.GetChannel() : STYLE_TRACK_TABLE[r].Track;
                    song->m_Tracks[r].InsertTrackShifted(&track, static_cast<int>(start), channel);
                }
                if (taken) {
                    bar += element->GetBarCount();
                    ++exported;
                }
            }
    song->m_UsedTrackCount = -1;
    return exported;
}

int SaveStyleExport(CEditorStyle* style, int mode, const STYLE_ELEMENT_FILTER& filter, CSongApplication* app)
{
    CEditorPlayer* player = app ? app->GetEditorPlayer() : nullptr;
    if (!style || !player)
        return 1;
    // The song lives on the stack and ends with this call, after WriteSongFile has returned. Kind
    // 2 is one of the save dialog's MIDI file kinds.
    CEditorSong song(app);
    ExportStyleIntoSong(style, mode, filter, &song);
    return player->WriteSongFile(&song, 2, true);
}
