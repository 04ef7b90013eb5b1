// A slider (the system's trackbar). A vertical one counts from its top: its lowest position is at
// the top, as the system's vertical trackbars do, so a caller that wants its highest value on top
// shows the value v as position max - v. Moving it with the mouse, the keys or the wheel tells
// OnPositionChanged; SetPos does not.
#pragma once

#include <functional>

#include <QSlider>

#include "platform/ui/CWndT.h"

class CSliderCtrl : public CWndT<QSlider> {
public:
    explicit CSliderCtrl(QWidget* parent = nullptr, bool vertical = true);

    void SetRange(int minimum, int maximum);
    int GetRangeMin() const { return minimum(); }
    int GetRangeMax() const { return maximum(); }
    // Outside the range: its nearest end.
    void SetPos(int position);
    int GetPos() const { return value(); }
    // A tick mark every frequency positions.
    void SetTicFreq(int frequency);

    // The user moved the slider to position.
    std::function<void(int position)> OnPositionChanged;

private:
    bool m_Setting = false;
};
