// A value shown as text on a panel page, and the clickable field of a choice: a press may open its
// context menu (menu code), choose an entry of a list (selector types), or start a drag (a sound
// bank of the sound module).
#pragma once

#include <cstdint>

#include "app/instruments/ParameterMessage.h"
#include "app/ui/panel/CPanelValue.h"
#include "app/ui/panel/PanelMenuCodes.h"
#include "app/ui/panel/PanelDrawing.h"
#include "platform/gdi/CPoint.h"
#include "platform/gdi/GdiTypes.h"

class CDC;
class CInstrument;
class CInstrumentQL;
class CMiruvoView;

class CPanelDisplay {
public:
    CPanelDisplay();

    // The redraw rectangle and the hit area.
    void SetArea(int left, int top, int right, int bottom);
    void SetSecondRect(int left, int top, int right, int bottom);
    void SetThirdRect(int left, int top, int right, int bottom);
    bool HasSecondRect() const { return m_HasSecondRect != 0; }
    bool HasThirdRect() const { return m_HasThirdRect != 0; }
    const RECT& GetRedrawRect() const { return m_RedrawRect; }
    const RECT& GetSecondRect() const { return m_SecondRect; }
    const RECT& GetThirdRect() const { return m_ThirdRect; }
    void SetTextPosition(int x, int y);
    // Where the value's text starts (panel units).
    int GetTextX() const { return m_TextX; }
    // The hit area's left and top: the anchor for dragging the display.
    void GetTextPosition(int* x, int* y) const;
    void SetRange(int minimum, int maximum);
    void SetFixedValue(int value) { m_FixedValue = value; }
    void BindInt(std::int32_t* value) { m_Int.BindInt(value); }
    void BindByte(BYTE* value, BYTE* active) { m_Byte.BindByte(value, active); }
    void BindPart(CInstrument* instrument, int part, int subPart, int entry)
    {
        m_Byte.BindPart(instrument, part, subPart, entry);
    }
    void BindEffect(CInstrumentQL* arranger, int key, int member) { m_Int.BindEffect(arranger, key, member); }
    void BindArrangerInt(CInstrumentQL* arranger, std::int32_t* value) { m_Int.BindArrangerInt(arranger, value); }
    void BindAtomic(std::atomic<int>* value) { m_Int.BindAtomic(value); }
    // Forgets what the display was bound to (its own value shows again).
    void Unbind()
    {
        m_Int.Clear();
        m_Byte.Clear();
        m_Override.Clear();
    }
    bool IsBound() const { return m_Int.IsBound() || m_Byte.IsBound(); }
    const CPanelValue& GetBinding() const { return m_Int.IsBound() ? m_Int : m_Byte; }
    // While the override byte is not 0, a bound byte reads as the fixed value.
    void BindOverride(BYTE* value, BYTE* second);
    // The same with a value of a part's table as the override.
    void BindOverridePart(CInstrument* instrument, int part, int subPart, int entry)
    {
        m_Override.BindPart(instrument, part, subPart, entry);
    }
    // Writes the bound int and the bound byte; without a byte also the own value.
    void SetValue(int value);
    // The int, else the byte (or the fixed value while overridden), else the own value; above a
    // maximum greater than 0 the fixed value.
    int GetValue(BYTE* active = nullptr) const;
    void SetDisplayType(int type) { m_DisplayType = type; }
    int GetDisplayType() const { return m_DisplayType; }
    void SetFormatArgument(int argument) { m_FormatArgument = argument; }
    int GetFormatArgument() const { return m_FormatArgument; }
    // PANEL_MENU_CODE_...; with a negative code a press on the display does nothing.
    void SetMenuCode(int code) { m_MenuCode = code; }
    int GetMenuCode() const { return m_MenuCode; }
    void SetRefreshPartPane(BYTE refresh) { m_RefreshPartPane = refresh; }
    BYTE RefreshesPartPane() const { return m_RefreshPartPane; }
    void SetValueTextMode(BYTE show, BYTE showWhenHighlighted);
    bool IsValueTextShown() const;
    void SetFont(int red, int green, int blue, int highRed, int highGreen, int highBlue, int height);
    const CFont* GetFont() const { return m_Font.Current(); }
    void SetMessage(int kind, int value1, int value2, int value3, int value4, int id);
    void CopyMessage(const PARAMETER_MESSAGE_TYPE* message);
    void AddToMessage(const int* offset1, const int* offset2, const int* offset3, const int* offset4);
    PARAMETER_MESSAGE_TYPE* GetMessage() { return &m_Message; }
    int GetMessageKind() const { return m_Message.Kind; }
    void SetMessageId(int id) { m_Message.Id = id; }
    int GetMessageId() const { return m_Message.Id; }
    void SetVisible(BYTE visible) { m_Visible = visible; }
    BYTE IsVisible() const { return m_Visible; }
    void SetHighlighted(BYTE highlighted) { m_Highlighted = highlighted; }
    BYTE IsHighlighted() const { return m_Highlighted; }
    void SetIndex(int index) { m_Index = index; }
    int GetIndex() const { return m_Index; }
    void SetPanelSet(int set) { m_PanelSet = set; }
    void SetPage(const CMiruvoView* view);

    // A display made for a page (view kind not 0) answers only on that page and part.
    bool HitTest(POINT point, int viewKind, int part) const;
    // The value's text as the display draws it.
    CString GetText(CInstrument* instrument) const;
    // Draws the value text only (no frame, no background).
    void Draw(CDC* dc, CInstrument* instrument, const CMiruvoView* view);

private:
    // A bound table value that holds nothing to show (it reads "---").
    bool IsUnset() const;

    RECT m_RedrawRect{};
    RECT m_SecondRect{};
    RECT m_ThirdRect{};
    BYTE m_ShowValueText = 0;
    BYTE m_ShowWhenHighlighted = 0;
    BYTE m_HasSecondRect = 0;
    BYTE m_HasThirdRect = 0;
    BYTE m_RefreshPartPane = 0;
    BYTE* m_pSecondOverride = nullptr;
    BYTE* m_pOverride = nullptr;
    CPanelValue m_Byte;
    CPanelValue m_Int;
    CPanelValue m_Override;
    std::int32_t m_OwnValue = 0;
    std::int32_t m_Minimum = 0;
    std::int32_t m_Maximum = 127;
    std::int32_t m_FixedValue = 0;
    std::int32_t m_FormatArgument = 0;
    BYTE m_Visible = 1;
    BYTE m_Highlighted = 0;
    std::int32_t m_MenuCode = PANEL_MENU_CODE_NONE;
    std::int32_t m_PanelSet = PANEL_SET_NONE;
    std::int32_t m_ViewKind = VIEW_KIND_NONE;
    std::int32_t m_Part = 0;
    std::int32_t m_Index = 0;
    PARAMETER_MESSAGE_TYPE m_Message;
    std::int32_t m_HitLeft = 0;
    std::int32_t m_HitRight = 0;
    std::int32_t m_HitTop = 0;
    std::int32_t m_HitBottom = 0;
    std::int32_t m_TextX = 0;
    std::int32_t m_TextY = 0;
    std::int32_t m_DisplayType = 1;
    COLORREF m_NormalColour = RGB(0, 0, 0);
    COLORREF m_HighlightColour = RGB(0, 0, 0);
    CPanelFont m_Font;
};
