// "Track Editor" (dialog 539): one sub-track of the loaded song with its original sound, assigned to
// an instrument, part and sound; a sub-track assigned to an instrument and an empty song track; or a
// track (or sub-track) with the sound it plays, assigned to another instrument and part.
#pragma once

#include "app/application/TrackDialogs.h"
#include "platform/ui/CDialog.h"

class CDialogTrackEditor : public CDialog {
public:
    CDialogTrackEditor(CMiruvoApp* app, CEditorSong* workspace, const CSubstitute& record, bool hideOriginal, int mode,
                       CWnd* parent = nullptr);

    int GetResult(int* instrumentId, int* part, int* targetTrack, int* soundIndex, int* saveSubstitution) const
    {
        return TrackEditorResult(m_Values, instrumentId, part, targetTrack, soundIndex, saveSubstitution);
    }
    bool Failed() const { return m_Values.Failed; }
    // A new instrument chosen in its combo box.
    void OnInstrumentChanged(int instrumentId);
    void OnSuggestSounds();

    TRACK_EDITOR_VALUES m_Values;

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(UINT id) override;

private:
    void FillInstruments();
    void FillParts();
    void FillTargets();
    void UpdateSoundTexts(bool original);
    void ShowModeControls();

    CMiruvoApp* m_pApp;
    CEditorSong* m_pWorkspace;
};
