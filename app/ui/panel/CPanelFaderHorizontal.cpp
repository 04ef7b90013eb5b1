/*
 * Turns a bound value into the place of a cap on a horizontal track, and a mouse position back
 * into a value. SetTrack reads the half cap width, so the cap size has to be known before it.
 * HitTest stores the grab offset that Drag subtracts, and Drag and Draw both go through
 * UpdateCapRect, which derives the place from the value.
 */
#include "app/ui/panel/CPanelFaderHorizontal.h"

#include <cstdlib>

void CPanelFaderHorizontal::SetMessage(int kind, int value1, int value2, int value3, int value4, int id)
{
    ParameterMessageSet(&m_Message, kind, value1, value2, value3, value4, -1);
    ParameterMessageSetWord(&m_Message, 0);
    ParameterMessageSetId(&m_Message, id);
}

void CPanelFaderHorizontal::SetTrack(int xFrom, int xTo, int y)
{
    m_TrackStart = xFrom + m_HalfWidth;
    m_TrackEnd = xTo - m_HalfWidth;
    SetTrackFrom(y, 5);
    UpdateCapRect();
}

int CPanelFaderHorizontal::GetValue(BYTE* active) const
{
    int value = ReadValue(active);
    return value > m_Maximum ? m_Default : value;
}

bool CPanelFaderHorizontal::UpdateCapRect()
{
    const int y = m_Fixed;
    const int x = m_TrackStart + static_cast<int>((GetValue() - m_Minimum) * m_Scale);
    if (x == m_CapX && y == m_CapY)
        return false;
    // A cap going from 50 to 60 with half width 5 gives a = 11, so the left side is 60 - 5 - 11 =
    // 44, one unit beyond the old edge at 45.
    const int a = x > m_CapX ? x - m_CapX + 1 : 0;
    const int b = x < m_CapX ? m_CapX - x + 1 : 0;
    m_CapX = x;
    m_CapY = y;
    m_RedrawRect = RECT{x - m_HalfWidth - a, y - m_HalfHeight, x + m_HalfWidth + b, y + m_HalfHeight};
    return true;
}

bool CPanelFaderHorizontal::HitTest(POINT point)
{
    if (std::abs(point.x - m_CapX) > m_HalfWidth || std::abs(point.y - m_CapY) > m_HalfHeight)
        return false;
    m_GrabOffset = point.x - m_CapX;
    return true;
}

bool CPanelFaderHorizontal::Drag(POINT point)
{
    if (!CanDrag())
        return false;
    // The value is written first because UpdateCapRect reads it back to place the cap.
    m_Value.Write(m_Minimum + StepsOf(point.x - m_GrabOffset));
    return UpdateCapRect();
}

void CPanelFaderHorizontal::Draw(CDC* dc, CInstrument* instrument, const CMiruvoView* view)
{
    if (!dc || !m_Visible || !m_Value.IsBound())
        return;
    UpdateCapRect();
    BYTE active = 1;
    const int value = GetValue(&active);
    DrawFader(dc, instrument, view, value, active, 5);
}
