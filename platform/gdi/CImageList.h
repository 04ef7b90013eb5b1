// A list of equally sized small pictures (icons), drawn by index.
#pragma once

#include <vector>

#include <QImage>

#include "platform/gdi/CPoint.h"
#include "platform/gdi/GdiTypes.h"

class CDC;
class CBitmap;

constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;

class CImageList {
public:
    CImageList() = default;
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    // Pictures of width × height; flags, initial and grow counts are accepted as given.
    BOOL Create(int width, int height, UINT flags = 0, int initial = 0, int grow = 0);
    BOOL DeleteImageList();
    bool IsCreated() const { return m_Width > 0; }

    // Adds the picture, or each picture of a strip as wide as a multiple of the width; returns
    // the index of the first one added, -1 when nothing fits.
    int Add(const QImage& strip);
    int Add(CBitmap* bitmap);
    int GetImageCount() const { return static_cast<int>(m_Images.size()); }
    const QImage& GetImage(int index) const;

    // FALSE for an index outside the list.
    BOOL Draw(CDC* dc, int index, POINT point, UINT style) const;

private:
    int m_Width = 0;
    int m_Height = 0;
    std::vector<QImage> m_Images;
};
