// A view whose drawing is larger than its window: scroll bars over a drawing of a set size
// (pixels), with page and line steps. OnDraw gets a device context shifted by the scroll position,
// so it draws in drawing coordinates; mouse handlers get client coordinates.
#pragma once

#include "platform/gdi/CSize.h"
#include "platform/ui/CView.h"

constexpr int MM_TEXT = 1;

class CScrollView : public CView {
public:
    CScrollView();

    // Only MM_TEXT (pixels) is known; the sizes are the drawing's, a page's and a line's.
    void SetScrollSizes(int mapMode, SIZE total, SIZE page, SIZE line);
    CSize GetTotalSize() const { return m_Total; }
    CPoint GetScrollPosition() const;
    void ScrollToPosition(POINT point);

protected:
    QPoint DrawingOffset() const override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void UpdateBars();

    CSize m_Total;
    CSize m_Page;
    CSize m_Line;
};
