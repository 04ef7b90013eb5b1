/*
 * Turns a style, width and colour into a QPen and holds it until DeleteObject, which must come
 * before another CreatePen.
 */
#include "platform/gdi/CPen.h"

#include <algorithm>

BOOL CPen::CreatePen(int style, int width, COLORREF colour)
{
    if (m_Created)
        return FALSE;
    QPen pen(ToQColor(colour));
    pen.setWidth(std::max(1, width));  // width 0 draws one pixel wide
    switch (style) {
    case PS_DASH: pen.setStyle(Qt::DashLine); break;
    case PS_DOT: pen.setStyle(Qt::DotLine); break;
    case PS_NULL: pen.setStyle(Qt::NoPen); break;
    // Any style without a case of its own, PS_SOLID included, draws a solid line.
    default: pen.setStyle(Qt::SolidLine); break;
    }
    m_Pen = pen;
    m_Created = true;
    return TRUE;
}

BOOL CPen::DeleteObject()
{
    if (!m_Created)
        return FALSE;
    m_Created = false;
    m_Pen = QPen();
    return TRUE;
}
