// "Look Up Table" (dialog 767): the modeless dialog that shows, for one enabled instrument, one part
// and one sub-part, the part's look-up table: per part parameter what was received over MIDI, what
// is defined in the program, what was sent, and how a received value is adapted. It re-initialises
// the tables and exports them as CSV. The application holds one; its window exists on demand.
//
// The dialog keeps only the instrument id, part and sub-part: each fill finds the table anew.
#pragma once

#include <memory>
#include <vector>

#include "app/instruments/LookUpTableRows.h"
#include "app/shared/InstrumentIds.h"
#include "platform/ui/CDialog.h"

class CColumnList;
class CComboBox;
class CInstrument;
class CInstrumentApplication;

class CDialogLookUpTable : public CDialog {
public:
    explicit CDialogLookUpTable(CInstrumentApplication* app);
    ~CDialogLookUpTable() override;

    // Creates the window, then shows the part (ShowPart).
    void CreateForPart(int instrumentId, int part, int subPart);
    // Nothing for id INSTRUMENT_NONE or an instrument that is not found or not enabled; otherwise the three
    // are stored and the list rebuilt while the window exists.
    void ShowPart(int instrumentId, int part, int subPart);
    // Instrument id (INSTRUMENT_NONE none), part, sub-part.
    void GetSelection(int* instrumentId, int* part, int* subPart) const;
    // The list, the three combo boxes and the caption rebuilt.
    void Refresh();
    BOOL OnCommand(UINT id) override;

    bool IsHexadecimal() const { return m_Hexadecimal; }
    // The rows the list shows.
    const std::vector<LUT_ROW>& GetRows() const { return m_Rows; }

protected:
    void BuildDialog() override;
    BOOL OnInitDialog() override;
    // Close, OK and Cancel destroy the window; the object and its selections stay.
    void OnOK() override;
    void OnCancel() override;

private:
    class Rows;

    CInstrument* Instrument() const;
    void FillInstruments();
    void FillParts();
    void FillSubParts();
    void FillList();
    void UpdateCaption();
    void OnInstrumentChanged();
    void OnPartChanged();
    void OnSubPartChanged();
    void OnNumberMode(bool hexadecimal);
    void OnReinitPart();
    void OnReinitAll();
    void OnExport(bool all);
    // The part's table to its defaults, the defined half only (entries 164 to 168 kept).
    void ReinitPart(CInstrument* instrument, int part);

    CInstrumentApplication* m_pApp;
    int m_InstrumentId = INSTRUMENT_NONE;
    int m_Part = -1;
    int m_SubPart = -1;
    bool m_Hexadecimal = false;
    std::vector<LUT_ROW> m_Rows;
    std::unique_ptr<Rows> m_pRows;
    CComboBox* m_pInstruments = nullptr;
    CComboBox* m_pParts = nullptr;
    CComboBox* m_pSubParts = nullptr;
    CColumnList* m_pList = nullptr;
    bool m_Filling = false;
};
