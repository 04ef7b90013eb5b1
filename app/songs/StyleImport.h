// The style import from a marked song, apart from its windows: the marker list, the decisions the
// user records in the element tracks' assignment words (assign, confirm, ignore, reset), and the
// proposal that the marker names give with the import defaults.
#pragma once

#include <vector>

#include "platform/base/CString.h"

class CEditorStyle;
class CSongApplication;
class CSongMIDI;

// "Ignore element" among the defaults.
constexpr int STYLE_DEFAULT_IGNORE = 255;

// The file name as the import shows it: the song's name when shorter than 36 characters, else
// "..." and its last 35; then ".mid".
CString StyleImportFileName(const char* songName);

// One entry of the marker list: its text (tabs between the columns) and its data,
// (marker index + 1) * 16 + channel.
struct STYLE_MARKER_ENTRY {
    CString Text;
    int Data = 0;
};
// The markers in order: one entry each, or with individual tracks one per channel with events.
std::vector<STYLE_MARKER_ENTRY> BuildStyleMarkerEntries(const CSongMIDI* song, bool individualTracks);

// "==>  Assign   ==>": every selected style track of the grid gets state 1, the chosen marker and
// the entry's channel (individual tracks) or its own track number. 0 done; 1 no marker chosen, 2
// no track selected (each after its message; nothing changed).
int AssignStyleMarker(CEditorStyle* style, const CSongMIDI* song, int entry, bool individualTracks,
                      CSongApplication* app);
// Proposed tracks of every element (a fill's fourth variation too) become proposed and confirmed (6)
// or proposed and ignored (10).
void ConfirmStyleProposals(CEditorStyle* style);
void IgnoreStyleProposals(CEditorStyle* style);
// Every style track (or the selected ones) ignored (8). ResetSelected: 0 done, 1 none selected
// (after its message).
void ResetAllStyleTracks(CEditorStyle* style);
int ResetSelectedStyleTracks(CEditorStyle* style, CSongApplication* app);

// The element that a marker name proposes, starting from the defaults (255: ignore).
void ProposeStyleElement(const char* name, int defaultDivision, int defaultVariation, int defaultChordType,
                         int* division, int* variation, int* chordType);

struct STYLE_PROPOSAL_COUNTS {
    int Markers = 0;
    int Proposed = 0;
    int DivisionUnknown = 0;
    int VariationUnknown = 0;
    int ChordUnknown = 0;
};
// The proposal for every marker of the song: the element's track of each channel with events in
// the marker proposed (state 2, that channel, the marker). The counts of the closing message.
STYLE_PROPOSAL_COUNTS ProposeStyleAssignments(CEditorStyle* style, const CSongMIDI* song, int defaultDivision,
                                              int defaultVariation, int defaultChordType);
// The closing message of a proposal.
CString StyleProposalMessage(const STYLE_PROPOSAL_COUNTS& counts);
