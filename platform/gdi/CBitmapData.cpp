/*
 * Makes pictures from a finished image or from a recipe, and draws, packs and drops the latter on
 * demand. Image() asks the cache for room, unpacks or draws under m_Lock, then reports the sizes.
 * The cache calls back into DropPicture and DropPacked, which take m_Lock themselves, so the cache
 * is called only while that lock is free.
 */
#include "platform/gdi/CBitmapData.h"

#include <algorithm>

#include "platform/gdi/CBitmapCache.h"

namespace {

bool IsBitmapDepth(int bitsPixel)
{
    switch (bitsPixel) {
    case 1: case 4: case 8: case 16: case 24: case 32:
        return true;
    default:
        return false;
    }
}

}  // namespace

QImage::Format CBitmapData::FormatForBitsPixel(int bitsPixel)
{
    switch (bitsPixel) {
    case 1: return QImage::Format_Mono;
    // QImage has no 4-bit format, so these pixels take a byte each, while BitsPixel() still says
    // 4.
    case 4:
    case 8: return QImage::Format_Indexed8;
    case 16: return QImage::Format_RGB555;
    case 24: return QImage::Format_RGB888;
    default: return QImage::Format_RGB32;
    }
}

std::shared_ptr<CBitmapData> CBitmapData::FromImage(QImage image)
{
    if (image.isNull())
        return nullptr;
    int depth = image.depth();
    if (!IsBitmapDepth(depth)) {
        image = image.convertToFormat(QImage::Format_RGB32);
        depth = 32;
    }
    // Read before the image is moved from, since the order in which a call's arguments are
    // evaluated is not fixed.
    int width = image.width();
    int height = image.height();
    return std::shared_ptr<CBitmapData>(new CBitmapData(width, height, depth, nullptr, std::move(image)));
}

std::shared_ptr<CBitmapData> CBitmapData::FromRecipe(int width, int height, int bitsPixel, Recipe recipe)
{
    if (width < 1 || height < 1 || !IsBitmapDepth(bitsPixel) || !recipe)
        return nullptr;
    return std::shared_ptr<CBitmapData>(new CBitmapData(width, height, bitsPixel, std::move(recipe), QImage()));
}

CBitmapData::CBitmapData(int width, int height, int bitsPixel, Recipe recipe, QImage image)
    : m_Width(width), m_Height(height), m_BitsPixel(bitsPixel), m_Recipe(std::move(recipe)),
      m_Image(std::move(image))
{
    // The parameter has been moved from, so the member is asked.
    m_Decoded = !m_Recipe;
}

CBitmapData::~CBitmapData()
{
    if (m_Recipe)
        CBitmapCache::Instance().Forget(this);
}

bool CBitmapData::IsDecoded() const
{
    return m_Decoded;
}

bool CBitmapData::IsPacked() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return !m_Packed.IsEmpty();
}

size_t CBitmapData::DrawnBytes() const
{
    const int bits = QImage::toPixelFormat(FormatForBitsPixel(m_BitsPixel)).bitsPerPixel();
    // Rows are padded to 32 bits: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8 words, so
    // 32 bytes.
    const size_t row = (static_cast<size_t>(m_Width) * static_cast<size_t>(bits) + 31) / 32 * 4;
    return row * static_cast<size_t>(m_Height);
}

QImage CBitmapData::Image() const
{
    if (!m_Recipe)
        return m_Image;  // never changes
    CBitmapCache& cache = CBitmapCache::Instance();
    // Room first, so that a dropped picture's pixels can take this one.
    QImage spare = m_Decoded ? QImage() : cache.MakeRoom(*this);
    QImage image;
    size_t packed;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Checked again under the lock, as another thread may have drawn the picture meanwhile.
        // The recipe runs with the lock held, so it must not ask this same object for its image.
        if (!m_Decoded) {
            m_Image = m_Packed.Unpack(std::move(spare));
            if (m_Image.isNull())
                m_Image = Draw();
            m_Decoded = true;
        }
        image = m_Image;
        packed = m_Packed.Bytes();
    }
    if (packed > 0)
        cache.TouchPacked(shared_from_this(), packed);
    cache.Touch(shared_from_this(), static_cast<size_t>(image.sizeInBytes()));
    return image;
}

size_t CBitmapData::DropPicture(size_t packedMost, const CBitmapData* wanting, QImage* spare) const
{
    if (!m_Recipe)
        return 0;
    std::lock_guard<std::mutex> lock(m_Lock);
    // A packed form already held is not made anew. For 40000 bytes of pixels the limit is 10000,
    // or packedMost where that is less.
    if (m_Decoded && m_Packed.IsEmpty() && packedMost > 0)
        m_Packed = CPackedPicture::Pack(m_Image, std::min(packedMost, static_cast<size_t>(m_Image.sizeInBytes()) / 4));
    if (wanting && spare && spare->isNull() && wanting->m_Width == m_Width && wanting->m_Height == m_Height &&
        wanting->m_BitsPixel == m_BitsPixel && m_Image.isDetached())
        *spare = std::move(m_Image);
    m_Image = QImage();
    m_Decoded = false;
    return m_Packed.Bytes();
}

void CBitmapData::DropPacked() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Packed = CPackedPicture();
}

QImage CBitmapData::Draw() const
{
    QImage image = m_Recipe();
    QImage::Format format = FormatForBitsPixel(m_BitsPixel);
    if (image.isNull()) {
        // A recipe that fails still gives a picture of the promised size (black).
        image = QImage(m_Width, m_Height, QImage::Format_RGB32);
        image.fill(Qt::black);
    }
    // Crops or pads at the right and bottom instead of scaling: 100 by 50 brought to 80 by 60
    // loses 20 columns and gains 10 rows.
    if (image.width() != m_Width || image.height() != m_Height)
        image = image.copy(0, 0, m_Width, m_Height);
    if (image.format() != format)
        image = image.convertToFormat(format, Qt::ThresholdDither | Qt::AvoidDither);
    return image;
}
