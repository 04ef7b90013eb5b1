/*
 * Holds one panel value and turns it into text, from a bound int, a bound byte or the display's
 * own number. Draw asks GetText for the string and GetValue for the active state, and both judge
 * the same bindings, the int ahead of the byte. Setters only store state and repaint nothing.
 * HitTest works from the stored hit area and page, apart from the value.
 */
#include "app/ui/panel/CPanelDisplay.h"

#include "app/instruments/ParameterValueText.h"
#include "app/instruments/PartLut.h"
#include "app/ui/panel/CMiruvoView.h"
#include "platform/gdi/CDC.h"

CPanelDisplay::CPanelDisplay()
{
    ParameterMessageInit(&m_Message);
}

void CPanelDisplay::SetArea(int left, int top, int right, int bottom)
{
    // The redraw rectangle and the hit area start out equal; the second and third rectangles never
    // widen what HitTest accepts.
    m_RedrawRect = RECT{left, top, right, bottom};
    m_HitLeft = left;
    m_HitTop = top;
    m_HitRight = right;
    m_HitBottom = bottom;
}

void CPanelDisplay::SetSecondRect(int left, int top, int right, int bottom)
{
    m_SecondRect = RECT{left, top, right, bottom};
    m_HasSecondRect = 1;
}

void CPanelDisplay::SetThirdRect(int left, int top, int right, int bottom)
{
    m_ThirdRect = RECT{left, top, right, bottom};
    m_HasThirdRect = 1;
}

void CPanelDisplay::SetTextPosition(int x, int y)
{
    m_TextX = x;
    m_TextY = y;
}

void CPanelDisplay::GetTextPosition(int* x, int* y) const
{
    if (x)
        *x = m_HitLeft;
    if (y)
        *y = m_HitTop;
}

void CPanelDisplay::SetRange(int minimum, int maximum)
{
    m_Minimum = minimum;
    m_Maximum = maximum;
}

void CPanelDisplay::BindOverride(BYTE* value, BYTE* second)
{
    m_pOverride = value;
    m_pSecondOverride = second;
}

void CPanelDisplay::SetValue(int value)
{
    if (m_Int.IsBound())
        m_Int.Write(value);
    // The own value changes only while no byte is bound, so after Unbind a display that had a byte
    // shows its older own value again.
    if (m_Byte.IsBound())
        m_Byte.Write(value);
    else
        m_OwnValue = value;
}

int CPanelDisplay::GetValue(BYTE* active) const
{
    int value = m_OwnValue;
    bool on = true;
    bool flagged = false;
    if (m_Int.IsBound()) {
        m_Int.Read(&value, &on);
    } else if (m_Byte.IsBound()) {
        // A failed read gives the fixed value. The override pointer is tested first, and the
        // part-table override is read only when that pointer is null or its byte is 0.
        if (!m_Byte.Read(&value, &on))
            value = m_FixedValue;
        else if (m_pOverride && PanelLoad(m_pOverride) != 0)
            value = m_FixedValue;
        else if (int overriding = 0; m_Override.Read(&overriding) && overriding != 0)
            value = m_FixedValue;
        flagged = m_Byte.HasActiveFlag();
    }
    // With a maximum of 127, a value of 200 becomes the fixed value, not 127. The minimum is not
    // checked here.
    if (m_Maximum > 0 && value > m_Maximum)
        value = m_FixedValue;
    // Written only for a bound byte with an active flag; otherwise the caller's variable keeps its
    // content, so callers must initialise it.
    if (active && flagged)
        *active = on ? 1 : 0;
    return value;
}

void CPanelDisplay::SetValueTextMode(BYTE show, BYTE showWhenHighlighted)
{
    m_ShowValueText = show;
    m_ShowWhenHighlighted = showWhenHighlighted;
}

bool CPanelDisplay::IsValueTextShown() const
{
    return m_ShowValueText == 1 || (m_ShowWhenHighlighted == 1 && m_Highlighted);
}

void CPanelDisplay::SetFont(int red, int green, int blue, int highRed, int highGreen, int highBlue, int height)
{
    m_NormalColour = RGB(red, green, blue);
    m_HighlightColour = RGB(highRed, highGreen, highBlue);
    m_Font.SetHeight(height);
}

void CPanelDisplay::SetMessage(int kind, int value1, int value2, int value3, int value4, int id)
{
    ParameterMessageSet(&m_Message, kind, value1, value2, value3, value4, -1);
    ParameterMessageSetId(&m_Message, id);
}

void CPanelDisplay::CopyMessage(const PARAMETER_MESSAGE_TYPE* message)
{
    ParameterMessageCopy(&m_Message, message);
}

void CPanelDisplay::AddToMessage(const int* offset1, const int* offset2, const int* offset3, const int* offset4)
{
    ParameterMessageAddOffsets(&m_Message, offset1, offset2, offset3, offset4);
}

void CPanelDisplay::SetPage(const CMiruvoView* view)
{
    // Without a view the earlier page stays; a display never given one answers on every page.
    if (!view)
        return;
    m_ViewKind = view->GetViewKind();
    m_Part = view->GetPart();
}

bool CPanelDisplay::HitTest(POINT point, int viewKind, int part) const
{
    if (m_ViewKind != VIEW_KIND_NONE && (viewKind != m_ViewKind || part != m_Part))
        return false;
    // All four edges count as inside: left 10 and right 20 accept 11 columns.
    return point.x >= m_HitLeft && point.x <= m_HitRight && point.y >= m_HitTop && point.y <= m_HitBottom;
}

bool CPanelDisplay::IsUnset() const
{
    return m_Int.IsBound() ? m_Int.IsUnset() : m_Byte.IsUnset();
}

CString CPanelDisplay::GetText(CInstrument* instrument) const
{
    // Tested before formatting, because GetValue returns a plain number that cannot tell an unset
    // entry apart.
    if (IsUnset())
        return PANEL_UNSET_TEXT;
    CString text;
    FormatParameterValue(instrument, m_DisplayType, GetValue(), m_FormatArgument, &text);
    return text;
}

void CPanelDisplay::Draw(CDC* dc, CInstrument* instrument, const CMiruvoView* view)
{
    if (!dc || !m_Visible || !IsValueTextShown())
        return;
    const double z = view ? view->GetZoom() : 1.0;
    // Starts at 1 so that values without an active flag are drawn as active.
    BYTE active = 1;
    GetValue(&active);
    PanelDrawText(dc, m_Font.Get(z), PanelTextColour(m_NormalColour, m_HighlightColour, m_Highlighted, active),
                  m_TextX, m_TextY, z, GetText(instrument));
}
