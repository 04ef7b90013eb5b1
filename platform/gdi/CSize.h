// An extent.
#pragma once

#include <QSize>

#include "platform/gdi/GdiTypes.h"

// Adds only conversions and comparison to SIZE; negative extents are kept as given, in both
// directions between SIZE and QSize.
class CSize : public SIZE {
public:
    constexpr CSize() = default;
    constexpr CSize(int width, int height) : SIZE{width, height} {}
    explicit CSize(const QSize& size) : SIZE{size.width(), size.height()} {}

    QSize ToQSize() const { return QSize(cx, cy); }
    friend bool operator==(const CSize& a, const CSize& b) { return a.cx == b.cx && a.cy == b.cy; }
};
