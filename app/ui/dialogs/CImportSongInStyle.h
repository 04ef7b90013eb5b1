// "Style Import" (dialog 791): which range of a marked MIDI file (a marker, optionally one channel
// of it) goes into which element track of the style, by hand or by the proposal the marker names
// give. Every decision is kept in the element tracks' assignment words; after OK the style
// workspace imports what they say, Cancel drops the conversion.
#pragma once

#include <vector>

#include "app/songs/StyleImport.h"
#include "app/ui/dialogs/CStyleElementDialog.h"

class CImportSongInStyle : public CStyleElementDialog {
public:
    CImportSongInStyle(CSongApplication* app, CEditorStyle* style, CSongMIDI* song, const char* fileName,
                       CWnd* parent = nullptr);

    void FillMarkerList();
    // An entry of the marker list chosen (or none: the message).
    void OnMarkerChosen();
    void OnAssign();
    void OnShowProposal();
    void OnConfirm();
    void OnIgnore();
    void OnResetSelected();
    void OnResetAll();
    void OnDisplayIndividualTracks();

    CSongMIDI* m_pSong;
    CString m_FileName;
    int m_ChosenMarker = -1;
    int m_DefaultDivision = STYLE_DEFAULT_IGNORE;
    int m_DefaultVariation = STYLE_DEFAULT_IGNORE;
    int m_DefaultChordType = 0;

protected:
    void BuildDialog() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT id) override;
    const CSongMIDI* Markers() const override { return m_pSong; }
};
