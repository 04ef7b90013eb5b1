/*
 * Keeps a progress bar's position inside its range and rebuilds its style sheet from both stored
 * colours whenever one of them changes.
 */
#include "platform/ui/CProgressCtrl.h"

#include <algorithm>

CProgressCtrl::CProgressCtrl(QWidget* parent) : CWndT<QProgressBar>(parent)
{
    setTextVisible(false);
    setRange(0, 100);
    setValue(0);
    ApplyColours();
}

void CProgressCtrl::SetRange(int lower, int upper)
{
    setRange(lower, upper);
}

int CProgressCtrl::SetPos(int position)
{
    int previous = value();
    // QProgressBar ignores a value outside its range, so without the clamp the bar would stay
    // where it was. With a range of 0 to 100, a position of 130 becomes 100.
    setValue(std::clamp(position, minimum(), maximum()));
    // Counts each call, even one that leaves the position unchanged.
    ++m_PositionsSet;
    return previous;
}

COLORREF CProgressCtrl::SetBarColor(COLORREF colour)
{
    COLORREF previous = m_Bar;
    m_Bar = colour;
    ApplyColours();
    return previous;
}

COLORREF CProgressCtrl::SetBkColor(COLORREF colour)
{
    COLORREF previous = m_Background;
    m_Background = colour;
    ApplyColours();
    return previous;
}

void CProgressCtrl::ApplyColours()
{
    QColor bar = ToQColor(m_Bar);
    QColor background = ToQColor(m_Background);
    setStyleSheet(QStringLiteral("QProgressBar { background-color: %1; border: 1px solid #808080; }"
                                 "QProgressBar::chunk { background-color: %2; }")
                      .arg(background.name(), bar.name()));
}
