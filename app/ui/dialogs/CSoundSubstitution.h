// "Sound Substitution" (dialog 540): which sound replaces one sound of a MIDI file. It shows the sound
// to be replaced and up to four lists of proposals (CSubstitutionLists) that the substitution search
// gathered; one list's "Select" button takes its chosen sound and ends with OK, "Cancel" chooses
// nothing. Each list shows the drum sets of its proposals while "Drums Track" is checked, else the
// melodic sounds; "Drums Track" starts checked when the sound to be replaced is a drum set.
#pragma once

#include "app/songs/CSubstitutionLists.h"
#include "platform/ui/CDialog.h"

class CComboBox;
class CInstrumentApplication;
class CSubstitute;

class CSoundSubstitution : public CDialog {
public:
    // show: the check box "Continue with all other sounds not yet substituted" is shown (and starts
    // checked). The lists are the caller's; the dialog empties them when it ends.
    CSoundSubstitution(CInstrumentApplication* app, const CSubstitute* substitute, bool show, CSubstitutionLists* lists,
                       CWnd* parent = nullptr);

    // CSubstitutionLists::AddToLists on the dialog's lists.
    bool AddToLists(bool first, bool second, bool third, bool fourth, bool preferred, int soundId);
    // The chosen sound split into instrument and position; true (no sound) when none was chosen.
    bool GetSelectedSound(int* instrumentId, int* position) const;
    BOOL OnCommand(UINT id) override;

    int m_Continue = 0;    // the check box "Continue with ..." (1 checked)
    int m_DrumsTrack = 0;  // "Drums Track"
    int m_Selected = -1;   // the chosen combined id
    int m_Current[SUBSTITUTION_LISTS] = {-1, -1, -1, -1};

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnCancel() override;

private:
    void FillList(int list);
    void OnSelect(int list);

    CInstrumentApplication* m_pApp;
    const CSubstitute* m_pSubstitute;
    bool m_Show;
    CSubstitutionLists* m_pLists;
    CSubstitutionLists m_OwnLists;
    CComboBox* m_pCombos[SUBSTITUTION_LISTS] = {};
};
