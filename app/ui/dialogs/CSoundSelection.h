// "Sound Substitution Table" (dialog 319, the sound selection): the sounds of one instrument at a
// time, filtered by sound type, category, program and bank, each with the state of its entry in the
// global sound substitution table. A double click on the list asks for a substitute of the first
// selected sound (the sound substitution dialog) and stores it for every selected sound.
#pragma once

#include <memory>

#include "app/songs/CEditorSong.h"
#include "app/songs/CSoundSelectionList.h"
#include "platform/ui/CDialog.h"

class CColumnList;
class CComboBox;
class CSongApplication;

class CSoundSelection : public CDialog {
public:
    explicit CSoundSelection(CSongApplication* app, CWnd* parent = nullptr);
    ~CSoundSelection() override;

    // The choices of the combo boxes, and the list.
    SOUND_SELECTION_FILTER m_Filter;
    CSoundSelectionList m_List;
    // The dialog's own song workspace: the substitution search and assignment run in it.
    CEditorSong m_Workspace;

    // The list rebuilt from the choices.
    void BuildList();
    // A double click: the selected rows substituted (the list rebuilt when that went through).
    void OnDoubleClick();
    void OnColumnClick(int column);
    CColumnList* GetList() const { return m_pList; }

protected:
    void BuildDialog() override;
    BOOL OnInitDialog() override;

private:
    class Rows;

    void FillModels();
    void FillBanks();
    // The instrument chosen in "Model ": INSTRUMENT_NONE for a separator.
    int ChosenInstrument() const;
    void OnModelChanged();
    void OnFilterChanged();

    CSongApplication* m_pApp;
    std::unique_ptr<Rows> m_pRows;
    CColumnList* m_pList = nullptr;
    CComboBox* m_pModels = nullptr;
    CComboBox* m_pTypes = nullptr;
    CComboBox* m_pNumbering = nullptr;
    CComboBox* m_pCategories = nullptr;
    CComboBox* m_pPrograms = nullptr;
    CComboBox* m_pBanks = nullptr;
};
