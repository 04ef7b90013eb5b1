/*
 * Converts between a bound value, the angle of a pointer stroke and mouse movement. SetRange
 * derives the centre value and the whole degrees per step that GetPointer uses. HitTest records
 * the drag origin, and Drag then adds the movement since that origin to the value. Drawing, text
 * and dragging all read through GetValue, so they share its fallback to the default.
 */
#include "app/ui/panel/CPanelKnob.h"

#include <algorithm>
#include <cmath>

#include "app/instruments/ParameterValueText.h"
#include "app/ui/panel/CMiruvoView.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CPen.h"

CPanelKnob::CPanelKnob()
{
    ParameterMessageInit(&m_Message);
}

void CPanelKnob::SetPosition(int x, int y, int radius)
{
    m_CentreX = x;
    m_CentreY = y;
    m_Radius = radius;
    // The pointer is 4 units wide and starts at the rim, so half its width can pass the radius;
    // the margin of 2 takes that in.
    m_RedrawRect = RECT{x - radius - 2, y - radius - 2, x + radius + 2, y + radius + 2};
}

void CPanelKnob::SetTextRect(int left, int top, int right, int bottom, int textX, int textY)
{
    m_TextRect = RECT{left, top, right, bottom};
    m_TextX = textX;
    m_TextY = textY;
}

void CPanelKnob::SetExtraRedrawRect(int left, int top, int right, int bottom)
{
    m_HasExtraRect = 1;
    m_ExtraRect = RECT{left, top, right, bottom};
}

void CPanelKnob::SetRange(int minimum, int maximum)
{
    m_Minimum = minimum;
    m_Maximum = maximum;
    const int steps = maximum - minimum + 1;
    m_CentreValue = minimum + steps / 2;
    // Whole-number division: 0 to 127 has 128 steps, so the centre is 64 and a step is 2 degrees.
    // More than 360 steps give 0, and the pointer then stays upright.
    m_DegreesPerStep = steps > 0 ? 360 / steps : 0;
}

void CPanelKnob::SetMessage(int kind, int value1, int value2, int value3, int value4, int id)
{
    ParameterMessageSet(&m_Message, kind, value1, value2, value3, value4, -1);
    ParameterMessageSetId(&m_Message, id);
}

void CPanelKnob::CopyMessage(const PARAMETER_MESSAGE_TYPE* message)
{
    ParameterMessageCopy(&m_Message, message);
}

void CPanelKnob::SetValueTextMode(BYTE show, BYTE showWhenHighlighted)
{
    m_ShowValueText = show;
    m_ShowWhenHighlighted = showWhenHighlighted;
}

bool CPanelKnob::IsValueTextShown() const
{
    return m_ShowValueText == 1 || (m_ShowWhenHighlighted == 1 && m_Highlighted);
}

void CPanelKnob::SetFont(int red, int green, int blue, int highRed, int highGreen, int highBlue, int height)
{
    m_NormalColour = RGB(red, green, blue);
    m_HighlightColour = RGB(highRed, highGreen, highBlue);
    m_Font.SetHeight(height);
}

void CPanelKnob::SetPage(const CMiruvoView* view)
{
    if (!view)
        return;
    m_ViewKind = view->GetViewKind();
    m_Part = view->GetPart();
}

int CPanelKnob::GetValue(BYTE* active) const
{
    int value = m_Default;
    bool on = true;
    if (!m_Value.Read(&value, &on))
        value = m_Default;
    if (value > m_Maximum)
        value = m_Default;
    // Without an active flag the caller's variable is left alone, so callers set it to 1
    // beforehand.
    if (active && m_Value.HasActiveFlag())
        *active = on ? 1 : 0;
    return value;
}

void CPanelKnob::GetBounds(int* x, int* y, int* width, int* height) const
{
    const int r = m_Radius + 3;
    if (x)
        *x = m_CentreX - r;
    if (y)
        *y = m_CentreY - r;
    if (width)
        *width = 2 * r;
    if (height)
        *height = 2 * r;
}

bool CPanelKnob::HitTest(POINT point)
{
    if (point.x < m_CentreX - m_Radius || point.x > m_CentreX + m_Radius || point.y < m_CentreY - m_Radius ||
        point.y > m_CentreY + m_Radius)
        return false;
    m_OriginX = point.x;
    m_OriginY = point.y;
    return true;
}

bool CPanelKnob::Drag(int x, int y)
{
    if (!m_Value.IsBound())
        return false;
    // Up and right turn the knob up, down and left turn it down, wherever on the knob the mouse
    // took hold.
    const int delta = (m_OriginY - y) + (x - m_OriginX);
    // The origin follows the mouse even when the value is at its limit, so each delta covers just
    // the last movement and turning back acts at once.
    m_OriginX = x;
    m_OriginY = y;
    // Opposite movements cancel out: 5 right and 5 down leave the value as it is.
    if (delta == 0)
        return false;
    const int v = GetValue();
    if ((v == m_Maximum && delta > 0) || (v == m_Minimum && delta < 0))
        return false;
    // From 120 a delta of 10 stops at a maximum of 127. The inner max keeps the upper bound from
    // falling below the lower one, which std::clamp does not allow.
    return m_Value.Write(std::clamp(v + delta, m_Minimum, std::max(m_Minimum, m_Maximum)));
}

void CPanelKnob::GetPointer(POINT* rim, POINT* inner) const
{
    // The angle is counted clockwise from straight up, and the factor turns degrees into radians.
    // With the range 0 to 127, value 64 points up and value 0 gives -64 * 2 = -128 degrees, to the
    // lower left. At radius 20 that makes dx -15 and dy -12, so the rim point is 15 left of and 12
    // below the centre.
    const double angle = (GetValue() - m_CentreValue) * m_DegreesPerStep * 0.017452777;
    const int dx = static_cast<int>(std::sin(angle) * m_Radius);
    const int dy = static_cast<int>(std::cos(angle) * m_Radius);
    if (rim)
        *rim = POINT{m_CentreX + dx, m_CentreY - dy};
    if (inner)
        *inner = POINT{m_CentreX + static_cast<int>(dx * 0.5), m_CentreY - static_cast<int>(dy * 0.5)};
}

void CPanelKnob::Draw(CDC* dc, CInstrument* instrument, const CMiruvoView* view)
{
    if (!dc || !m_Visible || !m_Value.IsBound())
        return;
    const double z = view ? view->GetZoom() : 1.0;
    if (m_Highlighted) {
        CPen frame(PS_SOLID, 2, m_HighlightColour);
        CPen* previous = dc->SelectObject(&frame);
        const int l = PanelScale(m_CentreX - m_Radius, z);
        const int t = PanelScale(m_CentreY - m_Radius, z);
        const int r = PanelScale(m_CentreX + m_Radius, z);
        const int b = PanelScale(m_CentreY + m_Radius, z);
        dc->MoveTo(l, t);
        dc->LineTo(r, t);
        dc->LineTo(r, b);
        dc->LineTo(l, b);
        dc->LineTo(l, t);
        // The old pen goes back before frame is destroyed, since GDI must not delete a pen that is
        // still selected.
        dc->SelectObject(previous);
    }
    if (!IsUnset()) {
        POINT rim;
        POINT inner;
        GetPointer(&rim, &inner);
        // Below a zoom of 0.25 the width would become 0, so it is held at 1.
        CPen pointer(PS_SOLID, std::max(1, static_cast<int>(z * 4.0)), RGB(255, 255, 255));
        CPen* previous = dc->SelectObject(&pointer);
        dc->MoveTo(PanelScale(rim.x, z), PanelScale(rim.y, z));
        dc->LineTo(PanelScale(inner.x, z), PanelScale(inner.y, z));
        dc->SelectObject(previous);
    }
    if (IsValueTextShown()) {
        BYTE active = 1;
        GetValue(&active);
        PanelDrawText(dc, m_Font.Get(z), PanelTextColour(m_NormalColour, m_HighlightColour, m_Highlighted, active),
                      m_TextX, m_TextY, z, GetText(instrument));
    }
}

CString CPanelKnob::GetText(CInstrument* instrument) const
{
    if (IsUnset())
        return PANEL_UNSET_TEXT;
    CString text;
    // Formats what GetValue returns, so the text and the pointer agree when the default stands in.
    FormatParameterValue(instrument, m_DisplayType, GetValue(), -1, &text);
    return text;
}
