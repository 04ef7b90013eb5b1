/*
 * Keeps a rectangle in panel units, tests points against it, and remembers the view kind and part
 * of its page.
 */
#include "app/ui/panel/CPanelHotSpot.h"

#include "app/ui/panel/CMiruvoView.h"

void CPanelHotSpot::SetArea(int left, int top, int right, int bottom)
{
    m_Left = left;
    m_Top = top;
    m_Right = right;
    m_Bottom = bottom;
}

void CPanelHotSpot::SetPage(const CMiruvoView* view)
{
    // Without a view the earlier kind and part stay.
    if (!view)
        return;
    m_ViewKind = view->GetViewKind();
    m_Part = view->GetPart();
}

bool CPanelHotSpot::HitTest(POINT point) const
{
    return point.x >= m_Left && point.x <= m_Right && point.y >= m_Top && point.y <= m_Bottom;
}

void CPanelHotSpot::GetArea(int* left, int* top, int* right, int* bottom) const
{
    // A caller may pass null for a side it does not need.
    if (left)
        *left = m_Left;
    if (top)
        *top = m_Top;
    if (right)
        *right = m_Right;
    if (bottom)
        *bottom = m_Bottom;
}
