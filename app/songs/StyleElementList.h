// The element list of the style export and import dialogs, apart from their windows: which
// elements and tracks of the style workspace pass the filters, the rows with their texts and data
// words, their colours, their order when a column is clicked, and the selected flag that a row's
// selection sets in the element tracks' assignment words.
//
// A row's data word: bits 0 to 3 the style track row (0 for a row per element), 4 to 6 the chord
// type, 7 to 9 the variation, 10 to 12 the division, bit 14 set when the bar count is above 0,
// bits 16 to 23 the bar count (at most 255), 24 to 28 the row track's assignment state.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/Types.h"

class CEditorSong;
class CEditorStyle;
class CEditorTrack;
class CSongMIDI;

// A filter value that lets everything pass.
constexpr int STYLE_FILTER_ALL = 500;

// Assignment states of an element track.
constexpr int STYLE_STATE_ASSIGNED = 1;
constexpr int STYLE_STATE_PROPOSED = 2;
constexpr int STYLE_STATE_CONFIRMED = 4;
constexpr int STYLE_STATE_IGNORED = 8;
constexpr int STYLE_STATE_SELECTED = 0x10;

// Row colours as 0x00BBGGRR words.
constexpr DWORD STYLE_COLOUR_ASSIGNED = 0xFA0000;
constexpr DWORD STYLE_COLOUR_CONFIRMED = 0x00FA00;
constexpr DWORD STYLE_COLOUR_PROPOSED = 0x0096FA;
constexpr DWORD STYLE_COLOUR_SELECTED_TEXT = 0xFFFFFF;
constexpr DWORD STYLE_COLOUR_SELECTED_BACK = 0xFF0000;

struct STYLE_ELEMENT_FILTER {
    int Division = STYLE_FILTER_ALL;
    int Variation = STYLE_FILTER_ALL;
    int ChordType = STYLE_FILTER_ALL;
    int Track = STYLE_FILTER_ALL;
    bool DisplayTracks = false;
};

// One row of the list: its cells (division, variation, chord, track, bars, and for the import the
// marker and its channel) and its data word.
struct STYLE_ELEMENT_ROW {
    std::vector<CString> Cells;
    DWORD Data = 0;
};

// The variations of a division: 3 for FILL-UP and FILL_DOWN, else 4.
int StyleVariationCount(int division);
// A value passes a filter when they are equal or the filter is STYLE_FILTER_ALL.
inline bool PassesStyleFilter(int value, int filter)
{
    return filter == STYLE_FILTER_ALL || value == filter;
}

// The entries of the filter and default combo boxes after their first one: " %s" of each division,
// chord type or style track, or "   %d" of each variation of the division (three for the fills).
enum STYLE_CHOICE_KIND { STYLE_CHOICE_DIVISION, STYLE_CHOICE_VARIATION, STYLE_CHOICE_CHORD, STYLE_CHOICE_TRACK };
struct STYLE_CHOICE {
    CString Text;
    int Value = 0;
};
std::vector<STYLE_CHOICE> StyleChoices(int kind, int division);

// The bars of a track: the tick of its last event / ticks per bar + 1; 0 without events (or
// without a bar length).
int StyleTrackBarCount(const CEditorTrack& track, int ticksPerBar);

DWORD MakeStyleRowData(int row, int chordType, int variation, int division, int bars, int state);
void SplitStyleRowData(DWORD data, int* row, int* chordType, int* variation, int* division, int* bars, int* state);

// The rows of the elements that pass the filter. With markers (the import's song) the two columns
// of the marker and its channel follow, and column 3 shows "mult" while the tracks are not
// displayed.
std::vector<STYLE_ELEMENT_ROW> BuildStyleElementRows(CEditorStyle* style, const STYLE_ELEMENT_FILTER& filter,
                                                     const CSongMIDI* markers = nullptr);

// The text and background colours of a row by its state; false: the list's own (black on the
// list's background, the text colour still filled).
bool StyleRowColours(DWORD data, DWORD* text, DWORD* background);

// Compares two rows by the column's field of their data words, times sign.
int CompareStyleRows(DWORD a, DWORD b, int column, int sign);

// The selected flag of the row's track (tracks displayed) or of all eight style tracks of its
// element set or cleared; channel and marker stay.
void MarkStyleRowSelected(CEditorStyle* style, DWORD data, bool displayTracks, bool selected);

// Every style track of every element of the grid, in the order division, variation (three for
// the fills), chord type, style track row.
void ForEachStyleTrack(CEditorStyle* style, const std::function<void(CEditorSong* element, int row, CEditorTrack* track)>& visit);
