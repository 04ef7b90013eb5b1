/*
 * Maps a bound value to a cap on a vertical track and mouse positions back to values. Since y
 * grows downwards, the minimum sits at the track's end and the maximum at its start. A press goes
 * to HitTest, which keeps the grab offset, then Drag writes a value and UpdateCapRect moves the
 * cap to match it.
 */
#include "app/ui/panel/CPanelFaderVertical.h"

#include <cstdlib>

void CPanelFaderVertical::SetMessage(int kind, int value1, int value2, int value3, int value4, int id)
{
    ParameterMessageSet(&m_Message, kind, value1, value2, value3, value4, -1);
    ParameterMessageSetId(&m_Message, id);
}

void CPanelFaderVertical::SetTrack(int yFrom, int yTo, int x)
{
    m_TrackStart = yFrom + m_HalfHeight;
    m_TrackEnd = yTo - m_HalfHeight;
    SetTrackFrom(x, 4);
    UpdateCapRect();
}

int CPanelFaderVertical::GetValue(BYTE* active) const
{
    int value = ReadValue(active);
    return value < m_Minimum || value > m_Maximum ? m_Default : value;
}

bool CPanelFaderVertical::UpdateCapRect()
{
    const int x = m_Fixed;
    const int y = m_TrackEnd - static_cast<int>((GetValue() - m_Minimum) * m_Scale);
    if (x == m_CapX && y == m_CapY)
        return false;
    // The side the cap came from is stretched by the distance plus one, so the old picture is
    // erased too: a move from 80 to 70 gives b = 11.
    const int a = y > m_CapY ? y - m_CapY + 1 : 0;
    const int b = y < m_CapY ? m_CapY - y + 1 : 0;
    m_CapX = x;
    m_CapY = y;
    m_RedrawRect = RECT{x - m_HalfWidth, y - m_HalfHeight - a, x + m_HalfWidth, y + m_HalfHeight + b};
    return true;
}

bool CPanelFaderVertical::HitTest(POINT point)
{
    if (std::abs(point.x - m_CapX) > m_HalfWidth || std::abs(point.y - m_CapY) > m_HalfHeight)
        return false;
    m_GrabOffset = point.y - m_CapY;
    return true;
}

bool CPanelFaderVertical::Drag(POINT point)
{
    if (!CanDrag())
        return false;
    // Steps count from the top, where the maximum lies: with a maximum of 127, 10 steps down write
    // 117.
    m_Value.Write(m_Maximum - StepsOf(point.y - m_GrabOffset));
    return UpdateCapRect();
}

void CPanelFaderVertical::Draw(CDC* dc, CInstrument* instrument, const CMiruvoView* view)
{
    if (!dc || !m_Visible || !m_Value.IsBound())
        return;
    UpdateCapRect();
    BYTE active = 1;
    const int value = GetValue(&active);
    DrawFader(dc, instrument, view, value, active, 4);
}
