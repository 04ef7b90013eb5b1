/*
 * Cuts picture strips into cells of one size, keeps each cell as its own premultiplied image and
 * paints it by index. Create has to come first, because Add and DeleteImageList refuse while the
 * width is zero. DeleteImageList returns the list to that state, so a new size can then be set.
 */
#include "platform/gdi/CImageList.h"

#include <QPainter>

#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"

BOOL CImageList::Create(int width, int height, UINT /*flags*/, int initial, int /*grow*/)
{
    if (width <= 0 || height <= 0 || IsCreated())
        return FALSE;
    m_Width = width;
    m_Height = height;
    m_Images.reserve(static_cast<size_t>(std::max(0, initial)));
    return TRUE;
}

BOOL CImageList::DeleteImageList()
{
    if (!IsCreated())
        return FALSE;
    m_Images.clear();
    m_Width = m_Height = 0;
    return TRUE;
}

int CImageList::Add(const QImage& strip)
{
    if (!IsCreated() || strip.isNull() || strip.width() < m_Width)
        return -1;
    int first = GetImageCount();
    QImage source = strip.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // With cells 16 wide, a strip of 40 gives cells at 0 and 16, and the last 8 columns are
    // dropped. Rows missing from a low strip come out transparent.
    for (int x = 0; x + m_Width <= source.width(); x += m_Width)
        m_Images.push_back(source.copy(x, 0, m_Width, m_Height));
    return first;
}

int CImageList::Add(CBitmap* bitmap)
{
    return bitmap ? Add(bitmap->GetImage()) : -1;
}

const QImage& CImageList::GetImage(int index) const
{
    static const QImage none;
    return index >= 0 && index < GetImageCount() ? m_Images[static_cast<size_t>(index)] : none;
}

BOOL CImageList::Draw(CDC* dc, int index, POINT point, UINT /*style*/) const
{
    if (!dc || !dc->GetPainter() || index < 0 || index >= GetImageCount())
        return FALSE;
    dc->GetPainter()->drawImage(QPoint(point.x, point.y), m_Images[static_cast<size_t>(index)]);
    return TRUE;
}
