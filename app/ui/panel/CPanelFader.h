// What the horizontal and the vertical fader share: a cap picture that slides along a track of the
// page's background, the value it stands for, its value text and its message. The two classes
// (CPanelFaderHorizontal, CPanelFaderVertical) differ in the direction of the track.
#pragma once

#include <cstdint>

#include "app/instruments/ParameterMessage.h"
#include "app/ui/panel/CPanelValue.h"
#include "app/ui/panel/PanelDrawing.h"
#include "platform/gdi/CPoint.h"
#include "platform/gdi/GdiTypes.h"

class CDC;
class CInstrument;
class CInstrumentQL;
class CMiruvoView;

class CPanelFader {
public:
    CPanelFader();

    void SetCapSize(int width, int height);
    void SetRange(int minimum, int maximum);
    void SetDefault(int value) { m_Default = value; }
    void BindInt(std::int32_t* value) { m_Value.BindInt(value); }
    void BindByte(BYTE* value, BYTE* active) { m_Value.BindByte(value, active); }
    void BindPart(CInstrument* instrument, int part, int subPart, int entry)
    {
        m_Value.BindPart(instrument, part, subPart, entry);
    }
    void BindArrangerByte(CInstrumentQL* arranger, BYTE* value, BYTE* active)
    {
        m_Value.BindArrangerByte(arranger, value, active);
    }
    void BindArrangerInt(CInstrumentQL* arranger, std::int32_t* value) { m_Value.BindArrangerInt(arranger, value); }
    void Unbind() { m_Value.Clear(); }
    const CPanelValue& GetBinding() const { return m_Value; }
    // Writes the bound int, else the bound byte; nothing without either.
    void SetValue(int value) { m_Value.Write(value); }
    bool IsBound() const { return m_Value.IsBound(); }
    PARAMETER_MESSAGE_TYPE* GetMessage() { return &m_Message; }
    int GetMessageKind() const { return m_Message.Kind; }
    int GetMessageId() const { return m_Message.Id; }
    void SetValueTextMode(BYTE show, BYTE showWhenHighlighted);
    bool IsValueTextShown() const;
    void SetTextRect(int left, int top, int right, int bottom, int textX, int textY);
    void SetFont(int red, int green, int blue, int highRed, int highGreen, int highBlue, int height);
    const CFont* GetFont() const { return m_Font.Current(); }
    void SetDisplayType(int type) { m_DisplayType = type; }
    void SetVisible(BYTE visible) { m_Visible = visible; }
    BYTE IsVisible() const { return m_Visible; }
    void SetHighlighted(BYTE highlighted) { m_Highlighted = highlighted; }
    BYTE IsHighlighted() const { return m_Highlighted; }
    void SetIndex(int index) { m_Index = index; }
    int GetIndex() const { return m_Index; }
    void SetPanelSet(int set) { m_PanelSet = set; }
    void SetPage(const CMiruvoView* view);

    const RECT& GetRedrawRect() const { return m_RedrawRect; }
    const RECT& GetTextRect() const { return m_TextRect; }
    int GetTrackStart() const { return m_TrackStart; }
    int GetTrackEnd() const { return m_TrackEnd; }
    double GetScale() const { return m_Scale; }
    POINT GetCapCentre() const { return POINT{m_CapX, m_CapY}; }

protected:
    // The cap picture's size from the fader's controller set (picture 5 horizontal, 4 vertical),
    // then the track; scale 0 when the track is not longer than the cap or the range is empty.
    void SetTrackFrom(int fixed, int picture);
    bool CanDrag() const { return m_Value.IsBound() && m_Scale > 0.0; }
    int ReadValue(BYTE* active) const;
    // The value of a cap position along the track (clamped to it), counted from the track start.
    int StepsOf(int position) const;
    void DrawFader(CDC* dc, CInstrument* instrument, const CMiruvoView* view, int value, BYTE active, int picture);

    RECT m_RedrawRect{};
    RECT m_TextRect{};
    BYTE m_ShowValueText = 0;
    BYTE m_ShowWhenHighlighted = 0;
    CPanelValue m_Value;
    std::int32_t m_Minimum = 0;
    std::int32_t m_Maximum = 127;
    std::int32_t m_Default = 64;
    BYTE m_Visible = 1;
    BYTE m_Highlighted = 0;
    std::int32_t m_PanelSet = PANEL_SET_NONE;
    std::int32_t m_ViewKind = VIEW_KIND_NONE;
    std::int32_t m_Part = 0;
    std::int32_t m_Index = 0;
    PARAMETER_MESSAGE_TYPE m_Message;
    std::int32_t m_TrackStart = 0;
    std::int32_t m_TrackEnd = 0;
    std::int32_t m_Fixed = 0;
    std::int32_t m_CapX = 0;
    std::int32_t m_CapY = 0;
    std::int32_t m_GrabOffset = 0;
    double m_Scale = 0.0;
    std::int32_t m_TextX = 0;
    std::int32_t m_TextY = 0;
    std::int32_t m_CapBitmapWidth = 0;
    std::int32_t m_CapBitmapHeight = 0;
    std::int32_t m_CapWidth = 0;
    std::int32_t m_CapHeight = 0;
    std::int32_t m_HalfWidth = 0;
    std::int32_t m_HalfHeight = 0;
    std::int32_t m_DisplayType = 1;
    COLORREF m_HighlightColour = RGB(0, 0, 0);
    COLORREF m_NormalColour = RGB(0, 0, 0);
    CPanelFont m_Font;
};
