/*
 * Wraps a Qt slider so that changes made through SetRange and SetPos stay silent: both raise
 * m_Setting around the Qt call, and the valueChanged handler, which runs inside that call, checks
 * it.
 */
#include "platform/ui/CSliderCtrl.h"

#include <algorithm>

CSliderCtrl::CSliderCtrl(QWidget* parent, bool vertical) : CWndT<QSlider>(parent)
{
    setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
    // Position 0 on top, growing downwards.
    setInvertedAppearance(vertical);
    setInvertedControls(vertical);
    setTickPosition(vertical ? QSlider::TicksBothSides : QSlider::TicksBelow);
    setRange(0, 100);
    QObject::connect(this, &QSlider::valueChanged, this, [this](int position) {
        if (!m_Setting && OnPositionChanged)
            OnPositionChanged(position);
    });
}

void CSliderCtrl::SetRange(int minimum, int maximum)
{
    // A narrower range can move the position, which would otherwise be reported like a user's
    // move.
    m_Setting = true;
    setRange(minimum, maximum);
    m_Setting = false;
}

void CSliderCtrl::SetPos(int position)
{
    m_Setting = true;
    setValue(std::clamp(position, minimum(), maximum()));
    m_Setting = false;
}

void CSliderCtrl::SetTicFreq(int frequency)
{
    setTickInterval(std::max(frequency, 0));
}
