/*
 * Turns the style grid into list rows and back: BuildStyleElementRows walks division, variation,
 * chord type and style track, and packs each row's place, bar count and state into one data word.
 * Colouring, sorting and selecting then work from that word alone, without the cell texts. The
 * state in the word is a snapshot, while MarkStyleRowSelected changes the assignment in the track
 * itself, so a word made earlier does not show a later selection. Grid indices count from 0
 * throughout; the variation gets 1 added for display.
 */
#include "app/songs/StyleElementList.h"

#include "app/songs/CEditorStyle.h"
#include "app/songs/CEditorTrack.h"
#include "suite/CSongMIDI.h"

int StyleVariationCount(int division)
{
    return division == STYLE_DIVISION_FILL_UP || division == STYLE_DIVISION_FILL_DOWN ? 3 : 4;
}

std::vector<STYLE_CHOICE> StyleChoices(int kind, int division)
{
    std::vector<STYLE_CHOICE> choices;
    CString text;
    // Value is what PassesStyleFilter compares, so it stays zero-based: the variation shown as "2"
    // carries 1, and a track carries its row in STYLE_TRACK_TABLE, not its track number. The
    // division matters to the variation list alone, and an unknown kind gives an empty list.
    switch (kind) {
    case STYLE_CHOICE_DIVISION:
        for (const STYLE_NAME_ENTRY& entry : DIVISION_NAMES) {
            text.Format(" %s", entry.Name);
            choices.push_back({text, entry.Id});
        }
        break;
    case STYLE_CHOICE_VARIATION:
        for (int v = 0; v < StyleVariationCount(division); ++v) {
            text.Format("   %d", v + 1);
            choices.push_back({text, v});
        }
        break;
    case STYLE_CHOICE_CHORD:
        for (const STYLE_NAME_ENTRY& entry : CHORD_TYPE_NAMES) {
            text.Format(" %s", entry.Name);
            choices.push_back({text, entry.Id});
        }
        break;
    case STYLE_CHOICE_TRACK:
        for (int r = 0; r < STYLE_PARTS_COUNT; ++r) {
            text.Format(" %s", STYLE_TRACK_TABLE[r].Name);
            choices.push_back({text, r});
        }
        break;
    default:
        break;
    }
    return choices;
}

int StyleTrackBarCount(const CEditorTrack& track, int ticksPerBar)
{
    if (!track.HasEvents() || ticksPerBar <= 0)
        return 0;
    // The tail is read as the latest event, so the list has to be in tick order. With 1920 ticks
    // per bar, a last tick of 1919 gives 1 bar and 1920 gives 2; a negative tick counts as 0 and
    // gives 1.
    const int last = track.m_EventList.GetTail().m_Ticks;
    return (last > 0 ? last : 0) / ticksPerBar + 1;
}

DWORD MakeStyleRowData(int row, int chordType, int variation, int division, int bars, int state)
{
    // The bar count is limited rather than masked, since masking would turn 256 bars into 0. Row
    // 2, chord type 1, variation 3, division 4, 8 bars and state 1 pack to 0x01085192, in which
    // 0x4000 is the mark for a bar count above 0.
    const int capped = bars < 0 ? 0 : bars > 255 ? 255 : bars;
    DWORD data = static_cast<DWORD>(row & 0x0F) | static_cast<DWORD>(chordType & 0x07) << 4 |
                 static_cast<DWORD>(variation & 0x07) << 7 | static_cast<DWORD>(division & 0x07) << 10 |
                 static_cast<DWORD>(capped) << 16 | static_cast<DWORD>(state & 0x1F) << 24;
    if (bars > 0)
        data |= 1u << 14;
    return data;
}

// Callers pass null for the fields they don't need. The bar count comes back as stored, so a track
// of 300 bars reads as 255.
void SplitStyleRowData(DWORD data, int* row, int* chordType, int* variation, int* division, int* bars, int* state)
{
    if (row)
        *row = static_cast<int>(data & 0x0F);
    if (chordType)
        *chordType = static_cast<int>(data >> 4 & 0x07);
    if (variation)
        *variation = static_cast<int>(data >> 7 & 0x07);
    if (division)
        *division = static_cast<int>(data >> 10 & 0x07);
    if (bars)
        *bars = static_cast<int>(data >> 16 & 0xFF);
    if (state)
        *state = static_cast<int>(data >> 24 & 0x1F);
}

void ForEachStyleTrack(CEditorStyle* style,
                       const std::function<void(CEditorSong* element, int row, CEditorTrack* track)>& visit)
{
    if (!style)
        return;
    for (int d = 0; d < STYLE_DIVISIONS; ++d)
        for (int v = 0; v < StyleVariationCount(d); ++v)
            for (int c = 0; c < STYLE_CHORDS; ++c) {
                CEditorSong* element = style->GetElement(d, v, c);
                if (!element)
                    continue;
                // The visitor gets the style track row, while the track comes from the number that
                // the table holds for that row; the two need not be equal.
                for (int r = 0; r < STYLE_PARTS_COUNT; ++r)
                    visit(element, r, &element->m_Tracks[STYLE_TRACK_TABLE[r].Track]);
            }
}

namespace {

// The marker and channel columns of the import for one row.
void MarkerColumns(CEditorSong* element, int row, bool displayTracks, const CSongMIDI* markers, CString* name,
                   CString* channelText)
{
    *name = "-----";
    *channelText = "--";
    auto markerName = [markers](int marker) -> CString {
        if (marker < 0 || marker >= markers->m_MarkerCount || !markers->m_Markers)
            return CString();
        // One character longer than the name field and filled with zeros, so a name that uses the
        // whole field still ends properly.
        char text[sizeof markers->m_Markers[0].Name + 1] = {};
        for (size_t i = 0; i < sizeof markers->m_Markers[0].Name && markers->m_Markers[marker].Name[i]; ++i)
            text[i] = markers->m_Markers[marker].Name[i];
        return CString(text);
    };
    auto named = [markers](int marker) { return marker >= 0 && marker < markers->m_MarkerCount; };
    // With tracks displayed, each row speaks for its own track. An ignored track, or one without a
    // valid marker and channel, keeps the dashes.
    if (displayTracks) {
        int state = 0, channel = 0, marker = -1;
        element->m_Tracks[STYLE_TRACK_TABLE[row].Track].GetStyleAssignment(&state, &channel, &marker);
        if (named(marker) && (state & STYLE_STATE_IGNORED) == 0 && channel >= 0) {
            *name = markerName(marker);
            channelText->Format("%2d", channel + 1);
        }
        return;
    }
    // A row for a whole element compares its tracks with the first one. The marker name appears
    // when all of them share the first track's marker and each uses the channel equal to its own
    // track number, which is what AssignStyleMarker sets without individual tracks. Any deviation
    // shows "Different ", provided the first track itself has a usable marker and channel.
    int state0 = 0, channel0 = 0, marker0 = -1;
    element->m_Tracks[STYLE_TRACK_TABLE[0].Track].GetStyleAssignment(&state0, &channel0, &marker0);
    int following = 0;
    for (int r = 0; r < STYLE_PARTS_COUNT; ++r) {
        int state = 0, channel = 0, marker = -1;
        element->m_Tracks[STYLE_TRACK_TABLE[r].Track].GetStyleAssignment(&state, &channel, &marker);
        if (marker != marker0 || channel != STYLE_TRACK_TABLE[r].Track)
            break;
        ++following;
    }
    const bool usable = named(marker0) && (state0 & STYLE_STATE_IGNORED) == 0;
    if (following == STYLE_PARTS_COUNT) {
        if (usable) {
            *name = markerName(marker0);
            *channelText = "multi";
        }
    } else if (usable && channel0 >= 0) {
        *name = "Different ";
        *channelText = "multi";
    }
}

} // namespace

std::vector<STYLE_ELEMENT_ROW> BuildStyleElementRows(CEditorStyle* style, const STYLE_ELEMENT_FILTER& filter,
                                                     const CSongMIDI* markers)
{
    std::vector<STYLE_ELEMENT_ROW> rows;
    if (!style)
        return rows;
    for (int d = 0; d < STYLE_DIVISIONS; ++d) {
        if (!PassesStyleFilter(d, filter.Division))
            continue;
        for (int v = 0; v < StyleVariationCount(d); ++v) {
            if (!PassesStyleFilter(v, filter.Variation))
                continue;
            for (int c = 0; c < STYLE_CHORDS; ++c) {
                if (!PassesStyleFilter(c, filter.ChordType))
                    continue;
                CEditorSong* element = style->GetElement(d, v, c);
                if (!element)
                    continue;
                const int ticksPerBar = element->GetTicksPerBar();
                for (int r = 0; r < STYLE_PARTS_COUNT; ++r) {
                    // Without displayed tracks just the first style track gets this far, so its
                    // bar count and state stand for the whole element.
                    if (!PassesStyleFilter(r, filter.Track) || (!filter.DisplayTracks && r != 0))
                        continue;
                    const CEditorTrack& track = element->m_Tracks[STYLE_TRACK_TABLE[r].Track];
                    const int bars = StyleTrackBarCount(track, ticksPerBar);
                    int state = 0;
                    track.GetStyleAssignment(&state, nullptr, nullptr);
                    STYLE_ELEMENT_ROW row;
                    CString text;
                    // Names are taken by position here, while StyleChoices hands out each entry's
                    // Id as the filter value. The two agree as long as an entry's Id equals its
                    // position in the table.
                    row.Cells.push_back(DIVISION_NAMES[d].Name);
                    text.Format("%d", v + 1);
                    row.Cells.push_back(text);
                    row.Cells.push_back(CHORD_TYPE_NAMES[c].Name);
                    if (filter.DisplayTracks)
                        row.Cells.push_back(STYLE_TRACK_TABLE[r].Name);
                    else
                        row.Cells.push_back(markers ? "mult" : "");
                    text.Format(" %2d", bars);
                    row.Cells.push_back(text);
                    if (markers) {
                        CString name, channel;
                        MarkerColumns(element, r, filter.DisplayTracks, markers, &name, &channel);
                        row.Cells.push_back(name);
                        row.Cells.push_back(channel);
                    }
                    row.Data = MakeStyleRowData(filter.DisplayTracks ? r : 0, c, v, d, bars, state);
                    rows.push_back(std::move(row));
                }
            }
        }
    }
    return rows;
}

bool StyleRowColours(DWORD data, DWORD* text, DWORD* background)
{
    int state = 0;
    SplitStyleRowData(data, nullptr, nullptr, nullptr, nullptr, nullptr, &state);
    DWORD colour = 0;
    // The order decides between flags that occur together: ConfirmStyleProposals leaves PROPOSED
    // set beside CONFIRMED, so the confirmed test has to come before the proposed one.
    if (state & STYLE_STATE_ASSIGNED)
        colour = STYLE_COLOUR_ASSIGNED;
    else if (state & STYLE_STATE_CONFIRMED)
        colour = STYLE_COLOUR_CONFIRMED;
    else if (state & STYLE_STATE_PROPOSED)
        colour = STYLE_COLOUR_PROPOSED;
    const bool selected = (state & STYLE_STATE_SELECTED) != 0;
    if (text)
        *text = selected ? STYLE_COLOUR_SELECTED_TEXT : colour;
    // The background is written for a selected row alone; otherwise the caller's value stays, so
    // it should be set beforehand.
    if (background && selected)
        *background = STYLE_COLOUR_SELECTED_BACK;
    return selected || colour != 0;
}

int CompareStyleRows(DWORD a, DWORD b, int column, int sign)
{
    DWORD mask = 0;
    switch (column) {
    case 0:
        mask = 0x3C00;  // bits 10 to 13
        break;
    case 1:
        mask = 0x0380;
        break;
    case 2:
        mask = 0x0070;
        break;
    case 3:
        mask = 0x000F;
        break;
    case 4:
        mask = 0x00FF0000;
        break;
    case 5:
        mask = 0xFF000000;
        break;
    default:
        return 0;
    }
    // The fields are compared in place, since both words share the mask and shifting would not
    // change the order. For column 4, 12 bars against 3 give 0xC0000 - 0x30000, hence 1, or -1
    // with a negative sign. The 64-bit difference keeps the unsigned words from wrapping around
    // when a is the smaller one.
    const long long difference = static_cast<long long>(a & mask) - static_cast<long long>(b & mask);
    return difference == 0 ? 0 : (difference < 0 ? -1 : 1) * (sign < 0 ? -1 : 1);
}

void MarkStyleRowSelected(CEditorStyle* style, DWORD data, bool displayTracks, bool selected)
{
    int row = 0, chord = 0, variation = 0, division = 0;
    SplitStyleRowData(data, &row, &chord, &variation, &division, nullptr, nullptr);
    CEditorSong* element = style ? style->GetElement(division, variation, chord) : nullptr;
    if (!element)
        return;
    // displayTracks has to be the setting the row was built with: a row for a whole element
    // carries track row 0, and would otherwise change the first style track alone.
    for (int r = 0; r < STYLE_PARTS_COUNT; ++r) {
        if (displayTracks && r != row)
            continue;
        CEditorTrack& track = element->m_Tracks[STYLE_TRACK_TABLE[r].Track];
        int state = 0;
        track.GetStyleAssignment(&state, nullptr, nullptr);
        state = selected ? state | STYLE_STATE_SELECTED : state & ~STYLE_STATE_SELECTED;
        track.SetStyleAssignment(state, nullptr, nullptr);
    }
}
