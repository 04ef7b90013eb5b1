// A fader whose cap slides from the bottom (minimum) to the top (maximum).
#pragma once

#include "app/ui/panel/CPanelFader.h"

class CPanelFaderVertical : public CPanelFader {
public:
    // The message's value word is kept.
    void SetMessage(int kind, int value1, int value2, int value3, int value4, int id);
    // The cap's centre runs from y from (the top) + half the cap height to y to - half of it, at x.
    void SetTrack(int yFrom, int yTo, int x);
    // A value outside minimum to maximum reads as the default.
    int GetValue(BYTE* active = nullptr) const;
    bool UpdateCapRect();
    bool HitTest(POINT point);
    bool Drag(POINT point);
    void Draw(CDC* dc, CInstrument* instrument, const CMiruvoView* view);
};
