// Pictures packed and unpacked: the same pixels, format and colours at every depth a bitmap has,
// small for flat and gradient pictures, nothing kept beyond the most asked for, and the pixels of
// a given image reused only when nothing else shares them.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/gdi/CPackedPicture.h"

namespace {

// Flat bands, a vertical gradient, runs longer than a short run holds and scattered single pixels.
QImage Picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, x < width / 3 ? qRgb(20, 40, 60) : qRgb(y % 256, 90, x * 7 % 256 / 128 * 100));
    for (int k = 0; k < 50; ++k)
        image.setPixel(k * 31 % width, k * 17 % height, qRgb(255, k, 3 * k));
    return image;
}

TEST(PackedPicture, UnpacksTheSamePictureAtEveryDepth)
{
    const QImage source = Picture(333, 71);
    for (QImage::Format format : {QImage::Format_Mono, QImage::Format_Indexed8, QImage::Format_RGB555,
                                  QImage::Format_RGB888, QImage::Format_RGB32}) {
        const QImage image = source.convertToFormat(format, Qt::ThresholdDither | Qt::AvoidDither);
        const CPackedPicture packed = CPackedPicture::Pack(image, static_cast<size_t>(image.sizeInBytes()));
        ASSERT_FALSE(packed.IsEmpty()) << format;
        const QImage back = packed.Unpack();
        EXPECT_EQ(image.format(), back.format()) << format;
        EXPECT_EQ(image.colorTable(), back.colorTable()) << format;
        EXPECT_EQ(image, back) << format;
    }
    // Long rows of one colour and rows like the one above take little.
    QImage flat(3000, 400, QImage::Format_RGB888);
    flat.fill(qRgb(1, 2, 3));
    const CPackedPicture packed = CPackedPicture::Pack(flat, 1 << 20);
    EXPECT_LT(packed.Bytes(), 400u * 16);
    EXPECT_EQ(flat, packed.Unpack());
}

TEST(PackedPicture, KeepsNothingBeyondTheMostAndNothingOfANullImage)
{
    const QImage image = Picture(200, 200).convertToFormat(QImage::Format_RGB888);
    const CPackedPicture whole = CPackedPicture::Pack(image, 1 << 20);
    ASSERT_FALSE(whole.IsEmpty());
    EXPECT_TRUE(CPackedPicture::Pack(image, whole.Bytes() / 2).IsEmpty());
    EXPECT_TRUE(CPackedPicture::Pack(QImage(), 1 << 20).IsEmpty());
    EXPECT_TRUE(CPackedPicture().Unpack().isNull());
}

TEST(PackedPicture, UnpacksIntoGivenPixelsOnlyWhenNothingElseSharesThem)
{
    const QImage image = Picture(120, 80).convertToFormat(QImage::Format_RGB888);
    const CPackedPicture packed = CPackedPicture::Pack(image, 1 << 20);
    QImage spare(120, 80, QImage::Format_RGB888);
    spare.fill(Qt::white);
    const uchar* pixels = spare.constBits();
    QImage back = packed.Unpack(std::move(spare));
    EXPECT_EQ(pixels, back.constBits());
    EXPECT_EQ(image, back);

    const QImage shared = back;
    const QImage again = packed.Unpack(back);
    EXPECT_NE(shared.constBits(), again.constBits());
    EXPECT_EQ(image, shared);
    // Another size or format: new pixels.
    QImage other(120, 80, QImage::Format_RGB32);
    EXPECT_NE(other.constBits(), packed.Unpack(other).constBits());
}

} // namespace
