// A brush object on QBrush.
#pragma once

#include <QBrush>

#include "platform/gdi/GdiTypes.h"

class CBrush {
public:
    CBrush() = default;
    explicit CBrush(COLORREF colour) { CreateSolidBrush(colour); }
    CBrush(const CBrush&) = delete;
    CBrush& operator=(const CBrush&) = delete;

    BOOL CreateSolidBrush(COLORREF colour);
    BOOL DeleteObject();
    bool IsCreated() const { return m_Created; }
    const QBrush& GetQBrush() const { return m_Brush; }

private:
    QBrush m_Brush;
    // Tells a created brush from an empty one, since a default QBrush is valid too; CDC skips the
    // fill or takes its default brush while this is false.
    bool m_Created = false;
};
