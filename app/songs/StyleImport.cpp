/*
 * Links the markers of a MIDI song to the tracks of the style grid by writing a state, a channel
 * and a marker index into each track's assignment; no events are copied here. The links come
 * either by hand, from a list entry applied to the selected tracks, or as proposals read from the
 * marker names, which can then be confirmed or ignored. Each of these steps replaces the whole
 * state word, so it also clears the selected flag. The state flags are what connects the steps,
 * since each operation finds its tracks by them.
 */
#include "app/songs/StyleImport.h"

#include <cctype>
#include <cstring>
#include <string>

#include "app/songs/CEditorStyle.h"
#include "app/songs/SongsInternal.h"
#include "app/songs/StyleElementList.h"
#include "platform/base/MessageBox.h"
#include "suite/CSongMIDI.h"

namespace {

const char kNothingSelected[] = "No style element(s) selected!\nCannot process the requested operation.\n\nPlease "
                                "select one or more sytle modules\nand try it again!";

// The marker's name (at most its 31 characters, up to its end).
std::string MarkerName(const MIDI_MARKER_TYPE& marker)
{
    return std::string(marker.Name, strnlen(marker.Name, sizeof marker.Name));
}

// Every style track whose state matches gets the new state (channel and marker kept), in every
// element of the grid: a fill's fourth variation, which a marker may name, too.
int SetStates(CEditorStyle* style, int mask, int newState)
{
    int changed = 0;
    for (int d = 0; style && d < STYLE_DIVISIONS; ++d)
        for (int v = 0; v < STYLE_VARIATIONS_COUNT; ++v)
            for (int c = 0; c < STYLE_CHORDS; ++c) {
                CEditorSong* element = style->GetElement(d, v, c);
                for (int r = 0; element && r < STYLE_PARTS_COUNT; ++r) {
                    CEditorTrack& track = element->m_Tracks[STYLE_TRACK_TABLE[r].Track];
                    int state = 0;
                    track.GetStyleAssignment(&state, nullptr, nullptr);
                    // A mask of 0 matches every track, which is how ResetAllStyleTracks reaches
                    // those without any flag. A matching track counts even when its state was
                    // already the new one.
                    if (mask == 0 || (state & mask) != 0) {
                        track.SetStyleAssignment(newState, nullptr, nullptr);
                        ++changed;
                    }
                }
            }
    return changed;
}

} // namespace

CString StyleImportFileName(const char* songName)
{
    const std::string name = songName ? songName : "";
    CString text;
    // Long names keep their end: one of 40 characters becomes "..." and its last 35, then ".mid".
    // Up to 35 characters stay whole.
    if (name.size() < 36)
        text = name.c_str();
    else
        text.Format("...%s", name.substr(name.size() - 35).c_str());
    text += ".mid";
    return text;
}

std::vector<STYLE_MARKER_ENTRY> BuildStyleMarkerEntries(const CSongMIDI* song, bool individualTracks)
{
    std::vector<STYLE_MARKER_ENTRY> entries;
    if (!song || !song->m_Markers)
        return entries;
    for (int m = 0; m < song->m_MarkerCount; ++m) {
        const MIDI_MARKER_TYPE& marker = song->m_Markers[m];
        const std::string name = MarkerName(marker);
        if (individualTracks) {
            for (int channel = 0; channel < 16; ++channel) {
                if (marker.EventCount[channel] <= 0)
                    continue;
                STYLE_MARKER_ENTRY entry;
                entry.Text.Format("%3d\t%3d\t%02d\t%s", marker.StartBar + 1, marker.EndBar, channel + 1, name.c_str());
                // Packs marker and channel into one number that AssignStyleMarker takes apart
                // again. Adding 1 to the marker keeps 0 free for "no entry": marker 2 on channel
                // index 9 gives 3 * 16 + 9 = 57.
                entry.Data = (m + 1) * 16 + channel;
                entries.push_back(entry);
            }
        } else {
            STYLE_MARKER_ENTRY entry;
            entry.Text.Format("%3d\t%3d\t \t%s", marker.StartBar + 1, marker.EndBar, name.c_str());
            entry.Data = (m + 1) * 16;
            entries.push_back(entry);
        }
    }
    return entries;
}

int AssignStyleMarker(CEditorStyle* style, const CSongMIDI* song, int entry, bool individualTracks,
                      CSongApplication* app)
{
    // Reverses the packing: 57 / 16 - 1 gives marker 2, and 57 % 16 gives channel 9. Entry 0 comes
    // out as marker -1 and is refused.
    const int marker = entry / 16 - 1;
    if (!song || marker < 0 || marker >= song->m_MarkerCount) {
        SongBox(app,
                "You did not select a part of the MIDI file\nto be assigned to a style!\nPlease select a part of the "
                "MIDI file and try it again",
                MB_OK | MB_ICONEXCLAMATION);
        return 1;
    }
    int changed = 0;
    ForEachStyleTrack(style, [&](CEditorSong*, int row, CEditorTrack* track) {
        int state = 0;
        track->GetStyleAssignment(&state, nullptr, nullptr);
        if ((state & STYLE_STATE_SELECTED) == 0)
            return;
        // For a whole marker each track takes the channel equal to its own track number, the
        // pattern by which the element list recognises a common marker.
        const int channel = individualTracks ? entry % 16 : STYLE_TRACK_TABLE[row].Track;
        // Writing the bare ASSIGNED state drops the selection and any earlier proposal, so a
        // second call without a new selection ends in the message below.
        track->SetStyleAssignment(STYLE_STATE_ASSIGNED, &channel, &marker);
        ++changed;
    });
    if (changed == 0) {
        SongBox(app, kNothingSelected, MB_OK | MB_ICONEXCLAMATION);
        return 2;
    }
    return 0;
}

void ConfirmStyleProposals(CEditorStyle* style)
{
    // PROPOSED stays set, so a confirmed track can still be found and ignored later. Tracks
    // assigned by hand lack the flag and are left alone.
    SetStates(style, STYLE_STATE_PROPOSED, STYLE_STATE_PROPOSED | STYLE_STATE_CONFIRMED);
}

void IgnoreStyleProposals(CEditorStyle* style)
{
    // Replaces CONFIRMED where it was set; a later ConfirmStyleProposals turns the track back,
    // since PROPOSED remains.
    SetStates(style, STYLE_STATE_PROPOSED, STYLE_STATE_PROPOSED | STYLE_STATE_IGNORED);
}

void ResetAllStyleTracks(CEditorStyle* style)
{
    SetStates(style, 0, STYLE_STATE_IGNORED);
}

int ResetSelectedStyleTracks(CEditorStyle* style, CSongApplication* app)
{
    // A count of 0 means that no track was selected, or that there is no style; both lead to the
    // message.
    if (SetStates(style, STYLE_STATE_SELECTED, STYLE_STATE_IGNORED) == 0) {
        SongBox(app, kNothingSelected, MB_OK | MB_ICONEXCLAMATION);
        return 1;
    }
    return 0;
}

void ProposeStyleElement(const char* name, int defaultDivision, int defaultVariation, int defaultChordType,
                         int* division, int* variation, int* chordType)
{
    std::string lower = name ? name : "";
    // Through unsigned char: 8-bit letters are no negative arguments.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto has = [&lower](const char* word) { return lower.find(word) != std::string::npos; };
    int d = defaultDivision;
    // The position of a word is the division it stands for, and the first word found wins: "Main
    // End" gives 1, not 2. The words match inside longer ones too, so "Ending" counts as "end".
    static const char* const kDivisionWords[STYLE_DIVISIONS] = {"intro", "main", "end", "up", "down"};
    for (int i = 0; i < STYLE_DIVISIONS; ++i)
        if (has(kDivisionWords[i])) {
            d = i;
            break;
        }
    int v = defaultVariation;
    // The loop runs on after a match, so the highest digit from 1 to 4 in the name decides,
    // wherever it stands: "Main 1 Part 3" gives variation 2.
    for (char digit = '1'; digit <= '4'; ++digit)
        if (lower.find(digit) != std::string::npos)
            v = digit - '1';
    int c = defaultChordType;
    // "min" is tested before "7th", so a name with both becomes chord type 1. "Fill Up 2 Min 7th"
    // thus gives division 3, variation 1 and chord type 1.
    if (has("maj"))
        c = 0;
    else if (has("min"))
        c = 1;
    else if (has("7th"))
        c = 2;
    if (division)
        *division = d;
    if (variation)
        *variation = v;
    if (chordType)
        *chordType = c;
}

STYLE_PROPOSAL_COUNTS ProposeStyleAssignments(CEditorStyle* style, const CSongMIDI* song, int defaultDivision,
                                              int defaultVariation, int defaultChordType)
{
    STYLE_PROPOSAL_COUNTS counts;
    if (!song || !song->m_Markers)
        return counts;
    counts.Markers = song->m_MarkerCount;
    int unassigned = 0;
    for (int m = 0; m < song->m_MarkerCount; ++m) {
        const MIDI_MARKER_TYPE& marker = song->m_Markers[m];
        int d = 0, v = 0, c = 0;
        ProposeStyleElement(MarkerName(marker).c_str(), defaultDivision, defaultVariation, defaultChordType, &d, &v, &c);
        // One marker can raise several of these counters, so their sum may exceed the number of
        // markers left without a proposal.
        if (d == STYLE_DEFAULT_IGNORE)
            ++counts.DivisionUnknown;
        if (v == STYLE_DEFAULT_IGNORE)
            ++counts.VariationUnknown;
        if (c == STYLE_DEFAULT_IGNORE)
            ++counts.ChordUnknown;
        // Every element of the grid exists while importing, a fill's fourth variation too.
        CEditorSong* element = style ? style->GetElement(d, v, c) : nullptr;
        if (!element) {
            ++unassigned;
            continue;
        }
        // Only channels with events are linked, each to the track of the same number. When two
        // markers name the same element, the later one takes over the channels they share.
        for (int channel = 0; channel < 16; ++channel)
            if (marker.EventCount[channel] > 0)
                element->m_Tracks[channel].SetStyleAssignment(STYLE_STATE_PROPOSED, &channel, &m);
    }
    // Counts the markers that found an element, even if none of their channels held events.
    counts.Proposed = counts.Markers - unassigned;
    return counts;
}

CString StyleProposalMessage(const STYLE_PROPOSAL_COUNTS& counts)
{
    CString text;
    text.Format("All %d markers in the MIDI file ehave been evaluated.\n%d got a proposal for an assignment to a style "
                "element.\n%d were not assigned automatically (division unknown)\n%d were not assigned automatically "
                "(variation unknown)\n%d were not assigned automatically (chord unknown)\n",
                counts.Markers, counts.Proposed, counts.DivisionUnknown, counts.VariationUnknown, counts.ChordUnknown);
    return text;
}
