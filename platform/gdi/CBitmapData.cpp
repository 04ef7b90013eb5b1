#include "platform/gdi/CBitmapData.h"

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
    if (!m_Recipe) {
        std::call_once(m_Once, [] {});
        m_Decoded = true;
    }
}

bool CBitmapData::IsDecoded() const
{
    return m_Decoded;
}

const QImage& CBitmapData::Image() const
{
    std::call_once(m_Once, [this] { Decode(); });
    return m_Image;
}

void CBitmapData::Decode() const
{
    QImage image = m_Recipe();
    QImage::Format format = FormatForBitsPixel(m_BitsPixel);
    if (image.isNull()) {
        // A recipe that fails still gives a picture of the promised size (black).
        image = QImage(m_Width, m_Height, QImage::Format_RGB32);
        image.fill(Qt::black);
    }
    if (image.width() != m_Width || image.height() != m_Height)
        image = image.copy(0, 0, m_Width, m_Height);
    if (image.format() != format)
        image = image.convertToFormat(format, Qt::ThresholdDither | Qt::AvoidDither);
    m_Image = std::move(image);
    m_Recipe = nullptr;  // what it held (captured state) is no longer needed
    m_Decoded = true;
}
