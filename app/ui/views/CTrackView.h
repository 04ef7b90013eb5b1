// The Track View pane: the tracks of the loaded song or style. The pane exists with the main
// window; its tree comes with the track tree.
#pragma once

#include "platform/ui/CDockablePane.h"

class CEditorSong;
class CEditorStyle;
class CSongMIDI;

class CTrackView : public CDockablePane {
public:
    CTrackView();

    // Shows the song or style (the element song of a style); update type 19 forgets the data and
    // the expanded rows, 69 redraws keeping them.
    void UpdateView(CEditorSong* song, CEditorStyle* style, CSongMIDI* elementSong, int updateType);
};
