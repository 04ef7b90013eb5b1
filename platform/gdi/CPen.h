// A pen object on QPen.
#pragma once

#include <QPen>

#include "platform/gdi/GdiTypes.h"

class CPen {
public:
    CPen() = default;
    // The result can be dropped: m_Created is still false here, so CreatePen succeeds.
    CPen(int style, int width, COLORREF colour) { CreatePen(style, width, colour); }
    CPen(const CPen&) = delete;
    CPen& operator=(const CPen&) = delete;

    BOOL CreatePen(int style, int width, COLORREF colour);
    BOOL DeleteObject();
    bool IsCreated() const { return m_Created; }
    // Before creation and after DeleteObject this is a default QPen, not an invisible one.
    const QPen& GetQPen() const { return m_Pen; }

private:
    QPen m_Pen;
    bool m_Created = false;
};
