// An on/off button drawn from pictures: an optional background picture of the page's modules and
// the on or off picture of the panel set's controls. Its state is a byte, a 7-bit byte, an int or
// a table value of the model, else a state of its own.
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

class CPanelSwitch {
public:
    CPanelSwitch();

    // Hit rectangle (a, b, c, d), the background picture n of the page modules (-1 none) at (x, y)
    // with width w (-1: its own size), and the place of the state picture. Draw mode and style
    // come before it.
    void SetGeometry(int a, int b, int c, int d, int x, int y, int n, int w);
    void SetDrawMode(int mode, BYTE showStateImage);
    void SetStyle(int style) { m_Style = style; }
    void SetValues(int onValue, int offValue);
    void SetInverted() { m_Inverted = 1; }
    void SetClickable(BYTE clickable) { m_Clickable = clickable; }
    // In draw mode 2 (a picture while off) the on picture is also drawn at the state place while
    // on: the switch's lamp lit.
    void SetLitWhileOn() { m_LitWhileOn = 1; }
    bool IsLitWhileOn() const { return m_LitWhileOn != 0; }
    // A byte that is the state (0 off, 1 on; 2 and more neither); its content becomes the own state.
    void BindByte(BYTE* value);
    // The same byte of a part's table (defined value of an entry).
    void BindPart(CInstrument* instrument, int part, int subPart, int entry);
    // The on byte of an effect block (PANEL_EFFECT_ON) of a QL arranger.
    void BindEffect(CInstrumentQL* arranger, int key, int member);
    // A byte that is on while any of its low 7 bits is set; the own state becomes 1 when it is 1.
    void Bind7Bit(BYTE* value, BYTE* second);
    // The same of a part's table value; a toggle stores on (1, or 127 where the value is a
    // controller's) or 0.
    void BindPart7Bit(CInstrument* instrument, int part, int subPart, int entry, BYTE on = 1);
    // A byte of a QL arranger's own data, read and written under its data lock; as a state, or
    // on while any of its low 7 bits is set.
    void BindArrangerByte(CInstrumentQL* arranger, BYTE* value);
    void BindArranger7Bit(CInstrumentQL* arranger, BYTE* value);
    void Unbind();
    const CPanelValue& GetBinding() const { return m_Byte.IsBound() ? m_Byte : m_SevenBit.IsBound() ? m_SevenBit : m_Int; }
    void BindInt(std::int32_t* value) { m_Int.BindInt(value); }
    // Writes the byte (or table value), else the int (value & 0xFF), else the own state.
    void SetState(int value);
    // 0 off, 1 on; a byte of 2 or more gives its content (neither). Inverted: 1 for 0, else 0.
    int IsOn() const;
    // The on value when on, else the off value.
    int GetValue() const;
    // Flips the byte, the int or the own state (the first bound): 1 becomes 0, anything else 1. A
    // 7-bit byte flips by what it shows: on becomes 0, off its stored on value. Nothing while not
    // clickable.
    void Toggle();
    BYTE GetOwnState() const { return m_OwnState; }

    void SetMessage(int kind, int value1, int value2, int value3, int value4, int id);
    void CopyMessage(const PARAMETER_MESSAGE_TYPE* message);
    PARAMETER_MESSAGE_TYPE* GetMessage() { return &m_Message; }
    int GetMessageKind() const { return m_Message.Kind; }
    void SetMessageId(int id) { m_Message.Id = id; }
    int GetMessageId() const { return m_Message.Id; }
    void SetVisible(BYTE visible) { m_Visible = visible; }
    BYTE IsVisible() const { return m_Visible; }
    void SetIndex(int index) { m_Index = index; }
    int GetIndex() const { return m_Index; }
    void SetPanelSet(int set) { m_PanelSet = set; }
    void SetPage(const CMiruvoView* view);
    int GetDrawMode() const { return m_DrawMode; }

    // left <= x <= right and top <= y <= bottom of the hit rectangle.
    bool HitTest(POINT point) const;
    // Draws at the view's zoom.
    void Draw(CDC* dc, const CMiruvoView* view);

    // The rectangles 0 and 1 (set by a page), 2 the background picture's, 3 the state picture's;
    // a side of -1 where there is none.
    RECT m_Rects[4];
    const RECT& GetBackgroundRect() const { return m_Rects[2]; }
    const RECT& GetStateRect() const { return m_Rects[3]; }
    // The state picture's place and size (panel units).
    RECT GetStatePlace() const { return RECT{m_StateX, m_StateY, m_StateX + m_StateWidth, m_StateY + m_StateHeight}; }

private:
    int OnPicture() const { return m_Style == 3 ? 2 : 0; }
    int OffPicture() const { return m_Style == 3 ? 3 : 1; }

    BYTE m_OwnState = 1;
    CPanelValue m_Byte;
    CPanelValue m_SevenBit;
    BYTE* m_pSecond = nullptr;
    BYTE m_SevenBitOn = 1;
    CPanelValue m_Int;
    std::int32_t m_OnValue = 1;
    std::int32_t m_OffValue = 0;
    BYTE m_Visible = 1;
    BYTE m_Clickable = 1;
    BYTE m_Inverted = 0;
    std::int32_t m_DrawMode = 2;
    BYTE m_LitWhileOn = 0;
    BYTE m_ShowStateImage = 1;
    std::int32_t m_PanelSet = PANEL_SET_NONE;
    std::int32_t m_ViewKind = VIEW_KIND_NONE;
    std::int32_t m_Part = 0;
    std::int32_t m_Background = -1;
    PARAMETER_MESSAGE_TYPE m_Message;
    std::int32_t m_Index = -1;
    std::int32_t m_Style = 0;
    std::int32_t m_HitLeft = 0;
    std::int32_t m_HitTop = 0;
    std::int32_t m_HitRight = 0;
    std::int32_t m_HitBottom = 0;
    std::int32_t m_BackgroundX = 0;
    std::int32_t m_BackgroundY = 0;
    std::int32_t m_BackgroundWidth = 0;
    std::int32_t m_BackgroundHeight = 0;
    std::int32_t m_BackgroundBitmapWidth = 0;
    std::int32_t m_BackgroundBitmapHeight = 0;
    std::int32_t m_StateX = 0;
    std::int32_t m_StateY = 0;
    std::int32_t m_StateWidth = 0;
    std::int32_t m_StateHeight = 0;
    std::int32_t m_StateBitmapWidth = 0;
    std::int32_t m_StateBitmapHeight = 0;
};
