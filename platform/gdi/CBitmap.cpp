/*
 * Moves shared picture data in and out of a bitmap object and reports its format; a null m_Data
 * means no bitmap.
 */
#include "platform/gdi/CBitmap.h"

BOOL CBitmap::Attach(std::shared_ptr<CBitmapData> data)
{
    if (!data || m_Data)
        return FALSE;
    m_Data = std::move(data);
    return TRUE;
}

std::shared_ptr<CBitmapData> CBitmap::Detach()
{
    // The move leaves m_Data null, so another bitmap can be attached.
    return std::move(m_Data);
}

BOOL CBitmap::DeleteObject()
{
    if (!m_Data)
        return FALSE;
    m_Data.reset();
    return TRUE;
}

int CBitmap::GetBitmap(BITMAP* info) const
{
    if (!m_Data || !info)
        return 0;
    *info = BITMAP{};
    info->bmWidth = m_Data->Width();
    info->bmHeight = m_Data->Height();
    // Rounds up to whole 16-bit words: 5 pixels of 24 bits are 120 bits, 8 words, 16 bytes.
    info->bmWidthBytes = (m_Data->Width() * m_Data->BitsPixel() + 15) / 16 * 2;
    info->bmPlanes = 1;
    info->bmBitsPixel = static_cast<WORD>(m_Data->BitsPixel());
    return static_cast<int>(sizeof(BITMAP));
}

QImage CBitmap::GetImage() const
{
    return m_Data ? m_Data->Image() : QImage();
}
