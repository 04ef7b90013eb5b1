// A progress bar without text.
#pragma once

#include <QProgressBar>

#include "platform/gdi/GdiTypes.h"
#include "platform/ui/CWndT.h"

class CProgressCtrl : public CWndT<QProgressBar> {
public:
    explicit CProgressCtrl(QWidget* parent = nullptr);

    void SetRange(int lower, int upper);
    // Returns the previous position; positions outside the range are taken as its nearest end.
    int SetPos(int position);
    int GetPos() const { return value(); }
    COLORREF SetBarColor(COLORREF colour);
    COLORREF SetBkColor(COLORREF colour);
    // How often SetPos reached the bar; for tests of callers that avoid needless updates.
    int PositionsSet() const { return m_PositionsSet; }

private:
    void ApplyColours();

    COLORREF m_Bar = RGB(0, 120, 215);
    COLORREF m_Background = RGB(230, 230, 230);
    int m_PositionsSet = 0;
};
