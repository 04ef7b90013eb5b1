/*
 * Scrolls a view by using the scroll bars' values as the only record of the position.
 * SetScrollSizes stores the sizes, and UpdateBars derives the bars' limits from them and from the
 * viewport, so it runs again at each resize. DrawingOffset is the negated position, the shift that
 * brings the content to its scrolled place.
 */
#include "platform/ui/CScrollView.h"

#include <algorithm>

#include <QScrollBar>

CScrollView::CScrollView()
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void CScrollView::SetScrollSizes(int, SIZE total, SIZE page, SIZE line)
{
    m_Total = CSize(std::max<LONG>(0, total.cx), std::max<LONG>(0, total.cy));
    m_Page = CSize(page.cx, page.cy);
    m_Line = CSize(line.cx, line.cy);
    UpdateBars();
    viewport()->update();
}

void CScrollView::UpdateBars()
{
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // The range ends where the far edge of the content comes into view: a width of 1000 in a
    // viewport of 300 scrolls up to 700. Content that fits gives 0, and the bar is hidden.
    h->setRange(0, std::max(0, static_cast<int>(m_Total.cx) - viewport()->width()));
    v->setRange(0, std::max(0, static_cast<int>(m_Total.cy) - viewport()->height()));
    // Steps are at least 1, so that a page or line size of 0 still scrolls.
    h->setPageStep(std::max(1, static_cast<int>(m_Page.cx)));
    v->setPageStep(std::max(1, static_cast<int>(m_Page.cy)));
    h->setSingleStep(std::max(1, static_cast<int>(m_Line.cx)));
    v->setSingleStep(std::max(1, static_cast<int>(m_Line.cy)));
}

CPoint CScrollView::GetScrollPosition() const
{
    return CPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CScrollView::ScrollToPosition(POINT point)
{
    // The bars clamp the values to their ranges, so a point outside ends at the nearest edge.
    horizontalScrollBar()->setValue(point.x);
    verticalScrollBar()->setValue(point.y);
}

QPoint CScrollView::DrawingOffset() const
{
    return QPoint(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

void CScrollView::resizeEvent(QResizeEvent* event)
{
    UpdateBars();
    CView::resizeEvent(event);
}

void CScrollView::scrollContentsBy(int, int)
{
    viewport()->update();
}
