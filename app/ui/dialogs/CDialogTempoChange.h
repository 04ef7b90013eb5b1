// "Tempo Variations" (dialog 612): the arranger's fill-in ritardando and its tempo change, the tempo
// change of ritardando and accelerando (per cent, 5 to 92) and the length of a tempo change (ticks,
// 0 to 3825).
#pragma once

#include "platform/ui/CDialog.h"

class CDialogTempoChange : public CDialog {
public:
    CDialogTempoChange(bool fillInRitardando, int fillChange, int change, int length, CWnd* parent = nullptr);

    int m_FillInRitardando;
    int m_FillChange;
    int m_Change;
    int m_Length;

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};
