// An invisible clickable area of a panel page. The view fires it on the press or on the release
// (its fires-on-press flag) and hands its index and id to the page.
#pragma once

#include <cstdint>

#include "app/instruments/ParameterMessage.h"
#include "app/ui/panel/PanelDrawing.h"
#include "platform/base/Types.h"
#include "platform/gdi/CPoint.h"

class CMiruvoView;

class CPanelHotSpot {
public:
    void SetArea(int left, int top, int right, int bottom);
    void SetIndex(int index) { m_Index = index; }
    int GetIndex() const { return m_Index; }
    void SetFiresOnPress(BYTE onPress) { m_FiresOnPress = onPress; }
    BYTE FiresOnPress() const { return m_FiresOnPress; }
    void SetVisible(BYTE visible) { m_Visible = visible; }
    BYTE IsVisible() const { return m_Visible; }
    void SetId(int id) { m_Id = id; }
    int GetId() const { return m_Id; }
    void SetPanelSet(int set) { m_PanelSet = set; }
    int GetPanelSet() const { return m_PanelSet; }
    void SetPage(const CMiruvoView* view);
    // left <= x <= right and top <= y <= bottom.
    bool HitTest(POINT point) const;
    void GetArea(int* left, int* top, int* right, int* bottom) const;

private:
    std::int32_t m_Left = 0;
    std::int32_t m_Top = 0;
    std::int32_t m_Right = 0;
    std::int32_t m_Bottom = 0;
    BYTE m_Visible = 1;
    BYTE m_FiresOnPress = 0;
    std::int32_t m_Index = 0;
    std::int32_t m_Id = 0;
    std::int32_t m_PanelSet = PANEL_SET_NONE;
    std::int32_t m_ViewKind = VIEW_KIND_NONE;
    std::int32_t m_Part = 0;
};

inline bool PanelHotSpotIsVisible(const CPanelHotSpot* hotSpot)
{
    return hotSpot && hotSpot->IsVisible() != 0;
}
