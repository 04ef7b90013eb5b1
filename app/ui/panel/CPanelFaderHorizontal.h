// A fader whose cap slides left (minimum) to right (maximum).
#pragma once

#include "app/ui/panel/CPanelFader.h"

class CPanelFaderHorizontal : public CPanelFader {
public:
    // The message's value word becomes 0.
    void SetMessage(int kind, int value1, int value2, int value3, int value4, int id);
    // The cap's centre runs from x from + half the cap width to x to - half of it, at height y.
    void SetTrack(int xFrom, int xTo, int y);
    // A value above the maximum reads as the default.
    int GetValue(BYTE* active = nullptr) const;
    // Computes the cap's place from the value; true when it moved (the redraw rectangle then
    // covers the old and the new place).
    bool UpdateCapRect();
    // |x - cap x| <= half the width and |y - cap y| <= half the height; keeps where the cap was
    // taken.
    bool HitTest(POINT point);
    // The value at the mouse, the cap kept under it; false when the cap did not move (a fader
    // whose track is not longer than its cap keeps its value).
    bool Drag(POINT point);
    void Draw(CDC* dc, CInstrument* instrument, const CMiruvoView* view);
};
