// The style export into a song: the elements of the style workspace (all, those that pass the
// filters, or the selected ones) one after another in a new song, each behind a marker that names
// it, then saved as a Standard MIDI File.
#pragma once

#include "app/songs/StyleElementList.h"

class CEditorSong;
class CEditorStyle;
class CSongApplication;

constexpr int STYLE_EXPORT_ALL = 0;
constexpr int STYLE_EXPORT_VISIBLE = 1;
constexpr int STYLE_EXPORT_SELECTED = 2;

// Fills the empty song: the eight track names, then per element that gives at least one track a
// marker "%s %d %s" on the control track and the tracks' events shifted to where the elements
// before it end. The song takes the style's tempo, resolution and time signature. The number of
// elements exported.
int ExportStyleIntoSong(CEditorStyle* style, int mode, const STYLE_ELEMENT_FILTER& filter, CEditorSong* song);

// The export of the mode into a new song, saved as a Standard MIDI File with the save dialog (the
// transport's song and the views stay as they are): 0 saved, 1 nothing to export from, 2 cancelled,
// 3 not written (after the transport's message).
int SaveStyleExport(CEditorStyle* style, int mode, const STYLE_ELEMENT_FILTER& filter, CSongApplication* app);
