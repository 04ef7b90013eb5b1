// "Expansion Slot" (dialog 333): one of the sound module's four expansion slots for a board, each
// slot shown with the board it holds and the parts that use that board. The first slot no part
// uses is preselected (slot A when every one is in use). After OK the caller takes m_Slot.
#pragma once

#include "platform/ui/CDialog.h"

class CInstrument;

class CExpansionSlotSelection : public CDialog {
public:
    // board: the bank row of the board to place.
    CExpansionSlotSelection(CInstrument* module, int board, CWnd* parent = nullptr);

    // The chosen slot, 0 to 3.
    int m_Slot = -1;

    // The texts of slot 0 to 3: its radio button and its description.
    CString SlotText(int slot) const;
    CString SlotDescription(int slot) const;

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void Prepare();

    CInstrument* m_pModule;
    int m_Board;
    CString m_Texts[4];
    CString m_Descriptions[4];
};
