// A rotary knob drawn as a pointer stroke over the dial of the page's background. Dragging it
// turns it: up or right raises the value, down or left lowers it, one step per panel unit.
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

class CPanelKnob {
public:
    CPanelKnob();

    // Centre and radius; the redraw rectangle is the square with 2 units margin.
    void SetPosition(int x, int y, int radius);
    void SetTextRect(int left, int top, int right, int bottom, int textX, int textY);
    void SetExtraRedrawRect(int left, int top, int right, int bottom);
    // Also the centre value and the degrees per step.
    void SetRange(int minimum, int maximum);
    void SetDefault(int value) { m_Default = value; }
    void BindInt(std::int32_t* value) { m_Value.BindInt(value); }
    void BindByte(BYTE* value, BYTE* active) { m_Value.BindByte(value, active); }
    void BindPart(CInstrument* instrument, int part, int subPart, int entry)
    {
        m_Value.BindPart(instrument, part, subPart, entry);
    }
    void BindEffect(CInstrumentQL* arranger, int key, int member) { m_Value.BindEffect(arranger, key, member); }
    void BindArrangerInt(CInstrumentQL* arranger, std::int32_t* value) { m_Value.BindArrangerInt(arranger, value); }
    void BindArrangerByte(CInstrumentQL* arranger, BYTE* value) { m_Value.BindArrangerByte(arranger, value, nullptr); }
    void Unbind() { m_Value.Clear(); }
    // The defined flag of a bound table value (CPanelValue::SetActive).
    bool SetActive(bool active) { return m_Value.SetActive(active); }
    const CPanelValue& GetBinding() const { return m_Value; }
    void SetMessage(int kind, int value1, int value2, int value3, int value4, int id);
    void CopyMessage(const PARAMETER_MESSAGE_TYPE* message);
    PARAMETER_MESSAGE_TYPE* GetMessage() { return &m_Message; }
    int GetMessageKind() const { return m_Message.Kind; }
    int GetMessageId() const { return m_Message.Id; }
    void SetValueTextMode(BYTE show, BYTE showWhenHighlighted);
    // A bound table value that holds nothing to show draws no pointer and reads "---".
    bool IsUnset() const { return m_Value.IsUnset(); }
    // The value text as the knob shows it.
    CString GetText(CInstrument* instrument) const;
    bool IsValueTextShown() const;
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

    // The value (a value above the maximum reads as the default); the active flag when asked.
    int GetValue(BYTE* active = nullptr) const;
    bool IsBound() const { return m_Value.IsBound(); }
    void GetBounds(int* x, int* y, int* width, int* height) const;
    // The square round the centre; the point becomes the drag origin.
    bool HitTest(POINT point);
    // True when the value changed.
    bool Drag(int x, int y);
    void Draw(CDC* dc, CInstrument* instrument, const CMiruvoView* view);

    const RECT& GetRedrawRect() const { return m_RedrawRect; }
    const RECT& GetTextRect() const { return m_TextRect; }
    bool HasExtraRect() const { return m_HasExtraRect != 0; }
    const RECT& GetExtraRect() const { return m_ExtraRect; }
    int GetMinimum() const { return m_Minimum; }
    int GetMaximum() const { return m_Maximum; }
    int GetCentreValue() const { return m_CentreValue; }
    int GetDegreesPerStep() const { return m_DegreesPerStep; }
    // The stroke the knob draws (panel units, before the zoom): from the rim towards the centre.
    void GetPointer(POINT* rim, POINT* inner) const;

private:
    RECT m_RedrawRect{};
    RECT m_TextRect{};
    BYTE m_HasExtraRect = 0;
    RECT m_ExtraRect{};
    BYTE m_ShowValueText = 0;
    BYTE m_ShowWhenHighlighted = 0;
    CPanelValue m_Value;
    std::int32_t m_Default = 64;
    std::int32_t m_Minimum = 0;
    std::int32_t m_Maximum = 127;
    std::int32_t m_CentreValue = 64;
    std::int32_t m_DegreesPerStep = 2;
    BYTE m_Visible = 1;
    BYTE m_Highlighted = 0;
    std::int32_t m_PanelSet = PANEL_SET_NONE;
    std::int32_t m_ViewKind = VIEW_KIND_NONE;
    std::int32_t m_Part = 0;
    std::int32_t m_Index = 0;
    PARAMETER_MESSAGE_TYPE m_Message;
    std::int32_t m_CentreX = 0;
    std::int32_t m_CentreY = 0;
    std::int32_t m_Radius = 0;
    std::int32_t m_OriginX = 0;
    std::int32_t m_OriginY = 0;
    std::int32_t m_TextX = 0;
    std::int32_t m_TextY = 0;
    std::int32_t m_DisplayType = 1;
    COLORREF m_HighlightColour = RGB(0, 0, 0);
    COLORREF m_NormalColour = RGB(0, 0, 0);
    CPanelFont m_Font;
};
