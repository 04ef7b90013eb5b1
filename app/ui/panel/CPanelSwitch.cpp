/*
 * Keeps an on/off state, flips it and draws the picture that fits it. The state comes from the
 * first bound source in the order byte, 7-bit byte, int, and from m_OwnState when none is bound.
 * IsOn gives the state, with inversion applied, to GetValue and Draw, while Toggle works on the
 * stored value beneath it. SetGeometry measures the pictures once, so panel set, draw mode and
 * style must be set before it.
 */
#include "app/ui/panel/CPanelSwitch.h"

#include "app/ui/panel/CMiruvoView.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"

namespace {

void SizeOf(const CBitmap* bitmap, std::int32_t* width, std::int32_t* height)
{
    BITMAP info;
    if (bitmap)
        bitmap->GetBitmap(&info);
    *width = info.bmWidth;
    *height = info.bmHeight;
}

} // namespace

CPanelSwitch::CPanelSwitch()
{
    for (RECT& rect : m_Rects)
        rect = RECT{-1, -1, -1, -1};
    ParameterMessageInit(&m_Message);
}

void CPanelSwitch::SetGeometry(int a, int b, int c, int d, int x, int y, int n, int w)
{
    m_HitLeft = a;
    m_HitTop = b;
    m_HitRight = c;
    m_HitBottom = d;
    m_Background = n;
    if (n >= 0) {
        SizeOf(PanelModule(n), &m_BackgroundBitmapWidth, &m_BackgroundBitmapHeight);
        m_BackgroundX = x;
        m_BackgroundY = y;
        if (w < 0 || m_BackgroundBitmapWidth <= 0) {
            m_BackgroundWidth = m_BackgroundBitmapWidth;
            m_BackgroundHeight = m_BackgroundBitmapHeight;
        } else {
            m_BackgroundWidth = w;
            // Keeps the picture's proportions: a 200 by 100 bitmap at width 50 becomes 25 high.
            // The product is formed in long long so that it cannot overflow an int.
            m_BackgroundHeight = static_cast<int>(static_cast<long long>(w) * m_BackgroundBitmapHeight /
                                                  m_BackgroundBitmapWidth);
        }
        m_Rects[2] = RECT{x - 1, y - 1, x + m_BackgroundWidth + 1, y + m_BackgroundHeight + 1};
    }
    // Draw mode 1 measures the on picture, other modes the off picture. Whichever picture is drawn
    // later is stretched to the size found here.
    SizeOf(PanelController(m_PanelSet, m_DrawMode == 1 ? OnPicture() : OffPicture()), &m_StateBitmapWidth,
           &m_StateBitmapHeight);
    int width;
    // With a positive n the state picture starts at the hit rectangle's corner and takes its
    // width; otherwise it uses x, y and w.
    if (n > 0) {
        m_StateX = a;
        m_StateY = b;
        width = c - a;
    } else {
        m_StateX = x;
        m_StateY = y;
        width = w;
    }
    // No usable width means the bitmap's own size.
    if (width <= 0 || m_StateBitmapWidth <= 0) {
        m_StateWidth = m_StateBitmapWidth;
        m_StateHeight = m_StateBitmapHeight;
    } else {
        m_StateWidth = width;
        m_StateHeight = static_cast<int>(static_cast<long long>(width) * m_StateBitmapHeight / m_StateBitmapWidth);
    }
    m_Rects[3] = RECT{m_StateX - 1, m_StateY - 1, m_StateX + m_StateWidth + 1, m_StateY + m_StateHeight + 1};
}

void CPanelSwitch::SetDrawMode(int mode, BYTE showStateImage)
{
    m_DrawMode = mode;
    m_ShowStateImage = showStateImage;
}

void CPanelSwitch::SetValues(int onValue, int offValue)
{
    m_OnValue = onValue;
    m_OffValue = offValue;
}

void CPanelSwitch::BindByte(BYTE* value)
{
    m_Byte.BindByte(value, nullptr);
    // The copy lets the switch go on showing the last bound content after Unbind. A null pointer
    // leaves the own state as it was.
    if (value)
        m_OwnState = PanelLoad(value);
}

void CPanelSwitch::BindPart(CInstrument* instrument, int part, int subPart, int entry)
{
    m_Byte.BindPart(instrument, part, subPart, entry);
    int value;
    // If the read fails, the own state keeps its earlier value.
    if (m_Byte.Read(&value))
        m_OwnState = static_cast<BYTE>(value);
}

void CPanelSwitch::BindEffect(CInstrumentQL* arranger, int key, int member)
{
    m_Byte.BindEffect(arranger, key, member);
    int value;
    if (m_Byte.Read(&value))
        m_OwnState = static_cast<BYTE>(value);
}

namespace {

// The low seven bits of the byte; a part value above 127 is unset (not read yet): off.
bool IsSevenBitOn(const CPanelValue& bound, int value)
{
    // The value 0x81 is therefore off for a part, yet on for a plain byte, whose low bits are 1.
    if (bound.IsPartBound() && value > 0x7F)
        return false;
    return (value & 0x7F) != 0;
}

} // namespace

void CPanelSwitch::BindPart7Bit(CInstrument* instrument, int part, int subPart, int entry, BYTE on)
{
    // IsOn and Toggle ask m_Byte first, so a byte left bound would hide the 7-bit value.
    m_Byte.Clear();
    m_SevenBit.BindPart(instrument, part, subPart, entry);
    m_pSecond = nullptr;
    m_SevenBitOn = on;
    int value;
    if (m_SevenBit.Read(&value))
        m_OwnState = IsSevenBitOn(m_SevenBit, value) ? 1 : 0;
}

void CPanelSwitch::BindArrangerByte(CInstrumentQL* arranger, BYTE* value)
{
    m_SevenBit.Clear();
    m_Byte.BindArrangerByte(arranger, value, nullptr);
    int state;
    if (m_Byte.Read(&state))
        m_OwnState = static_cast<BYTE>(state);
}

void CPanelSwitch::BindArranger7Bit(CInstrumentQL* arranger, BYTE* value)
{
    // Cleared for the same reason as in BindPart7Bit: a bound m_Byte would take precedence.
    m_Byte.Clear();
    m_SevenBit.BindArrangerByte(arranger, value, nullptr);
    m_pSecond = nullptr;
    m_SevenBitOn = 1;
    int state;
    if (m_SevenBit.Read(&state))
        m_OwnState = (state & 0x7F) != 0 ? 1 : 0;
}

void CPanelSwitch::Unbind()
{
    m_Byte.Clear();
    m_SevenBit.Clear();
    m_Int.Clear();
    m_pSecond = nullptr;
}

void CPanelSwitch::Bind7Bit(BYTE* value, BYTE* second)
{
    m_SevenBit.BindByte(value, nullptr);
    m_pSecond = second;
    m_SevenBitOn = 1;
    if (value)
        m_OwnState = PanelLoad(value) == 1 ? 1 : 0;
}

void CPanelSwitch::SetState(int value)
{
    if (m_Byte.IsBound())
        m_Byte.Write(value);
    else if (m_Int.IsBound())
        m_Int.Write(value & 0xFF);
    else
        m_OwnState = static_cast<BYTE>(value);
}

int CPanelSwitch::IsOn() const
{
    int state = m_OwnState;
    int value;
    if (m_Byte.IsBound()) {
        // A failed read counts as off, which an inverted switch then reports as on.
        state = m_Byte.Read(&value) ? value : 0;
    } else if (m_SevenBit.IsBound()) {
        state = m_SevenBit.Read(&value) && IsSevenBitOn(m_SevenBit, value) ? 1 : 0;
    } else if (m_Int.IsBound()) {
        state = m_Int.Read(&value) && value != 0 ? 1 : 0;
    }
    if (m_Inverted)
        return state == 0 ? 1 : 0;
    return state;
}

int CPanelSwitch::GetValue() const
{
    // Compares with exactly 1, so a byte holding 2 gives the off value.
    return IsOn() == 1 ? m_OnValue : m_OffValue;
}

void CPanelSwitch::Toggle()
{
    // Affects toggling alone; SetState still works on a switch that is not clickable.
    if (!m_Clickable)
        return;
    int value;
    if (m_Byte.IsBound()) {
        // Nothing is written when the read fails. The raw byte is flipped, so 0 and 2 both become
        // 1, and an inverted switch changes over just the same.
        if (m_Byte.Read(&value))
            m_Byte.Write(value == 1 ? 0 : 1);
    } else if (m_SevenBit.IsBound()) {
        // From what it shows: an unset part value shows off and turns on.
        if (m_SevenBit.Read(&value))
            m_SevenBit.Write(IsSevenBitOn(m_SevenBit, value) ? 0 : m_SevenBitOn);
    } else if (m_Int.IsBound()) {
        if (m_Int.Read(&value))
            m_Int.Write(value == 1 ? 0 : 1);
    } else {
        m_OwnState = m_OwnState == 1 ? 0 : 1;
    }
}

void CPanelSwitch::SetMessage(int kind, int value1, int value2, int value3, int value4, int id)
{
    ParameterMessageSet(&m_Message, kind, value1, value2, value3, value4, -1);
    ParameterMessageSetId(&m_Message, id);
}

void CPanelSwitch::CopyMessage(const PARAMETER_MESSAGE_TYPE* message)
{
    ParameterMessageCopy(&m_Message, message);
}

void CPanelSwitch::SetPage(const CMiruvoView* view)
{
    if (!view)
        return;
    m_ViewKind = view->GetViewKind();
    m_Part = view->GetPart();
}

// Looks at the hit rectangle alone; m_Visible and m_Clickable play no part.
bool CPanelSwitch::HitTest(POINT point) const
{
    return point.x >= m_HitLeft && point.x <= m_HitRight && point.y >= m_HitTop && point.y <= m_HitBottom;
}

void CPanelSwitch::Draw(CDC* dc, const CMiruvoView* view)
{
    if (!dc || !m_Visible)
        return;
    const double z = view ? view->GetZoom() : 1.0;
    // The lit picture replaces the whole drawing: the background is skipped and m_ShowStateImage
    // is not asked. It fills the place measured from the off picture, as the mode is 2.
    if (m_DrawMode == 2 && m_LitWhileOn && IsOn() == 1) {
        PanelStretchBitmap(dc, PanelController(m_PanelSet, OnPicture()), PanelScale(m_StateX, z),
                           PanelScale(m_StateY, z), PanelScale(m_StateWidth, z), PanelScale(m_StateHeight, z));
        return;
    }
    if (m_Background >= 0) {
        PanelStretchBitmap(dc, PanelModule(m_Background), PanelScale(m_BackgroundX, z), PanelScale(m_BackgroundY, z),
                           PanelScale(m_BackgroundWidth, z), PanelScale(m_BackgroundHeight, z));
    }
    if (!m_ShowStateImage)
        return;
    const int on = IsOn();
    // Mode 1 has a picture just for on, mode 2 just for off, and other modes have both. A state
    // that is neither 0 nor 1 keeps -1, so no more than the background appears.
    int picture = -1;
    if (on == 1 && m_DrawMode != 2)
        picture = OnPicture();
    else if (on == 0 && m_DrawMode != 1)
        picture = OffPicture();
    if (picture < 0)
        return;
    PanelStretchBitmap(dc, PanelController(m_PanelSet, picture), PanelScale(m_StateX, z), PanelScale(m_StateY, z),
                       PanelScale(m_StateWidth, z), PanelScale(m_StateHeight, z));
}
