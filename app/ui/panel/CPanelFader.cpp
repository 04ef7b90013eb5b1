/*
 * Keeps a fader's geometry, reads its bound value and draws the cap with optional value text.
 * SetTrackFrom derives the scale, in track units per value step, and StepsOf divides by it to turn
 * a position back into steps. Range and track ends must therefore be set before SetTrackFrom runs.
 */
#include "app/ui/panel/CPanelFader.h"

#include <algorithm>
#include <cmath>

#include "app/instruments/ParameterValueText.h"
#include "app/ui/panel/CMiruvoView.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"

CPanelFader::CPanelFader()
{
    ParameterMessageInit(&m_Message);
}

void CPanelFader::SetCapSize(int width, int height)
{
    m_CapWidth = width;
    m_CapHeight = height;
    // Integer halves: a width of 15 gives 7, so the cap is drawn from 7 units left of its centre.
    m_HalfWidth = width / 2;
    m_HalfHeight = height / 2;
}

void CPanelFader::SetRange(int minimum, int maximum)
{
    m_Minimum = minimum;
    m_Maximum = maximum;
}

void CPanelFader::SetValueTextMode(BYTE show, BYTE showWhenHighlighted)
{
    m_ShowValueText = show;
    m_ShowWhenHighlighted = showWhenHighlighted;
}

bool CPanelFader::IsValueTextShown() const
{
    return m_ShowValueText == 1 || (m_ShowWhenHighlighted == 1 && m_Highlighted);
}

void CPanelFader::SetTextRect(int left, int top, int right, int bottom, int textX, int textY)
{
    m_TextRect = RECT{left, top, right, bottom};
    m_TextX = textX;
    m_TextY = textY;
}

void CPanelFader::SetFont(int red, int green, int blue, int highRed, int highGreen, int highBlue, int height)
{
    m_NormalColour = RGB(red, green, blue);
    m_HighlightColour = RGB(highRed, highGreen, highBlue);
    m_Font.SetHeight(height);
}

void CPanelFader::SetPage(const CMiruvoView* view)
{
    if (!view)
        return;
    m_ViewKind = view->GetViewKind();
    m_Part = view->GetPart();
}

void CPanelFader::SetTrackFrom(int fixed, int picture)
{
    // If there is no such picture, the bitmap size stays as it was.
    if (const CBitmap* cap = PanelController(m_PanelSet, picture)) {
        BITMAP info;
        cap->GetBitmap(&info);
        m_CapBitmapWidth = info.bmWidth;
        m_CapBitmapHeight = info.bmHeight;
    }
    m_Fixed = fixed;
    const int range = m_Maximum - m_Minimum;
    const int length = m_TrackEnd - m_TrackStart;
    // A track that is not longer than the cap, or an empty range, moves nothing: scale 0.
    m_Scale = range > 0 && length > 0 ? static_cast<double>(length) / range : 0.0;
}

int CPanelFader::ReadValue(BYTE* active) const
{
    int value = m_Default;
    bool on = true;
    // The default is assigned again so that a failed read returns it whatever the call left in the
    // variable.
    if (!m_Value.Read(&value, &on))
        value = m_Default;
    if (active && m_Value.HasActiveFlag())
        *active = on ? 1 : 0;
    return value;
}

int CPanelFader::StepsOf(int position) const
{
    // Needs a scale above 0. Positions off the track count as its nearest end, and adding 0.5
    // rounds to the nearest step: start 100, scale 2 and position 105 give 2.5, so 3. The result
    // counts from 0, without the minimum added.
    const int p = std::clamp(position, m_TrackStart, m_TrackEnd);
    return static_cast<int>((p - m_TrackStart) / m_Scale + 0.5);
}

void CPanelFader::DrawFader(CDC* dc, CInstrument* instrument, const CMiruvoView* view, int value, BYTE active,
                            int picture)
{
    const double z = view ? view->GetZoom() : 1.0;
    // The cap is centred on its stored point; corner and size are scaled separately by the zoom.
    PanelStretchBitmap(dc, PanelController(m_PanelSet, picture), PanelScale(m_CapX - m_HalfWidth, z),
                       PanelScale(m_CapY - m_HalfHeight, z), PanelScale(m_CapWidth, z), PanelScale(m_CapHeight, z));
    if (IsValueTextShown()) {
        CString text = PANEL_UNSET_TEXT;
        // The text formats the value passed in, but the binding decides whether it shows as unset.
        if (!m_Value.IsUnset())
            FormatParameterValue(instrument, m_DisplayType, value, 0, &text);
        PanelDrawText(dc, m_Font.Get(z), PanelTextColour(m_NormalColour, m_HighlightColour, m_Highlighted, active),
                      m_TextX, m_TextY, z, text);
    }
}
