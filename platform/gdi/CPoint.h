// A point.
#pragma once

#include <QPoint>

#include "platform/gdi/GdiTypes.h"

// Adds no fields to POINT, so passing one where a POINT is taken by value cuts nothing off.
class CPoint : public POINT {
public:
    constexpr CPoint() = default;
    constexpr CPoint(int px, int py) : POINT{px, py} {}
    explicit CPoint(const QPoint& point) : POINT{point.x(), point.y()} {}

    void Offset(int dx, int dy) { x += dx; y += dy; }
    QPoint ToQPoint() const { return QPoint(x, y); }
    friend bool operator==(const CPoint& a, const CPoint& b) { return a.x == b.x && a.y == b.y; }
};
