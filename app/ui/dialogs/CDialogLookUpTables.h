// The substitutes of the loaded song or style (dialog 738), a modeless dialog of the application:
// the first list names each substitute with a track and an assigned part (its track and sub-track,
// the part's receive channel, part and sub-part); combo 1425 shows those of one instrument or all.
// The second list shows, for the substitute chosen in the first, one half of its sub-part's
// look-up table: what was received, defined or sent (combo 1424).
#pragma once

#include <vector>

#include "app/instruments/LookUpTableRows.h"
#include "app/shared/InstrumentIds.h"
#include "platform/gdi/CImageList.h"
#include "platform/ui/CDialog.h"

class CComboBox;
class CIconListBox;
class CSongApplication;
class CSubstituteList;

class CDialogLookUpTables : public CDialog {
public:
    explicit CDialogLookUpTables(CSongApplication* app);
    ~CDialogLookUpTables() override;

    // Creates the window when it has none and shows it.
    void Open();
    // The first list filled anew, the second emptied (the "Refresh" button).
    void Refresh();
    BOOL OnCommand(UINT id) override;

    // The choices of the two combo boxes: the half of the table (LUT_HALF_*) and the instrument
    // (INSTRUMENT_NONE all).
    int m_Half = LUT_HALF_DEFINED;
    int m_InstrumentId = INSTRUMENT_NONE;

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;

private:
    // The style's substitutes when a style is loaded, else the song's; null without either.
    CSubstituteList* Substitutes() const;
    void FillFirst();
    void FillSecond();
    void FillInstruments();

    CSongApplication* m_pApp;
    CImageList m_Images;
    CIconListBox* m_pFirst = nullptr;
    CIconListBox* m_pSecond = nullptr;
    CComboBox* m_pHalf = nullptr;
    CComboBox* m_pInstruments = nullptr;
    std::vector<SUBSTITUTE_ROW> m_Rows;
};
