// A rectangle whose right and bottom edges lie just outside it.
#pragma once

#include <QRect>

#include "platform/gdi/CPoint.h"
#include "platform/gdi/CSize.h"
#include "platform/gdi/GdiTypes.h"

// Edges are stored as given and never put in order, so Width and Height turn negative when right
// is less than left or bottom less than top.
class CRect : public RECT {
public:
    constexpr CRect() = default;
    constexpr CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    constexpr CRect(const RECT& rect) : RECT(rect) {}
    CRect(const CPoint& topLeft, const CSize& size)
        : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
    // Built from the width because QRect::right() is the last column inside: x 10 and width 5 give
    // right 15 here, where QRect::right() says 14.
    explicit CRect(const QRect& rect)
        : RECT{rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height()} {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Division rounds toward zero, so edges -3 and 0 give -1, while 0 and 3 give 1.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    bool PtInRect(const POINT& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }

    void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
    // Each edge moves, so the width grows by twice dx and the height by twice dy.
    void InflateRect(int dx, int dy) { left -= dx; right += dx; top -= dy; bottom += dy; }
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    // Takes a separate inset for each edge; large ones can leave the rectangle empty or inverted.
    void DeflateRect(int l, int t, int r, int b) { left += l; top += t; right -= r; bottom -= b; }

    QRect ToQRect() const { return QRect(left, top, Width(), Height()); }
    friend bool operator==(const CRect& a, const CRect& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
};

using LPRECT = RECT*;
using LPCRECT = const RECT*;
