// The pictures that recipes draw, held within a memory bound: the least recently used go first and
// are drawn again when used next, the one used last always stays, a copy in use outlives a drop,
// and pictures given as images are never dropped. Dropped pictures that pack small are kept packed
// within a bound of their own and come back unpacked, the same; room is made before a picture is
// drawn, and a dropped picture's pixels take the next one of its size.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <QImage>

#include "platform/gdi/CBitmapCache.h"
#include "platform/gdi/CBitmapData.h"

namespace {

// 100 x 100 at 32 bits: 40,000 bytes a picture.
constexpr size_t kPicture = 100 * 100 * 4;

struct Counted {
    std::shared_ptr<CBitmapData> data;
    std::shared_ptr<std::atomic<int>> draws = std::make_shared<std::atomic<int>>(0);
};

Counted Make(QRgb colour)
{
    Counted made;
    auto draws = made.draws;
    made.data = CBitmapData::FromRecipe(100, 100, 32, [draws, colour] {
        ++*draws;
        QImage image(100, 100, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    });
    return made;
}

// No packed pictures kept: a dropped picture is drawn again.
class BitmapCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Previous = CBitmapCache::Instance().SetBound(3 * kPicture);
        m_PreviousPacked = CBitmapCache::Instance().SetPackedBound(0);
    }
    void TearDown() override
    {
        CBitmapCache::Instance().SetBound(m_Previous);
        CBitmapCache::Instance().SetPackedBound(m_PreviousPacked);
    }
    size_t m_Previous = 0;
    size_t m_PreviousPacked = 0;
};

TEST_F(BitmapCache, TheLeastRecentlyUsedGoFirstAndAreDrawnAgain)
{
    std::vector<Counted> pictures;
    for (QRgb colour : {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(9, 9, 9)})
        pictures.push_back(Make(colour));
    for (int i = 0; i < 3; ++i)
        pictures[static_cast<size_t>(i)].data->Image();
    pictures[0].data->Image();  // 0 is now the most recent, 1 the least
    EXPECT_EQ(3 * kPicture, CBitmapCache::Instance().Bytes());

    pictures[3].data->Image();
    EXPECT_FALSE(pictures[1].data->IsDecoded());
    EXPECT_TRUE(pictures[0].data->IsDecoded());
    EXPECT_TRUE(pictures[2].data->IsDecoded());
    EXPECT_LE(CBitmapCache::Instance().Bytes(), 3 * kPicture);

    // Used again: drawn again, the same picture.
    QImage again = pictures[1].data->Image();
    EXPECT_EQ(2, pictures[1].draws->load());
    EXPECT_EQ(qRgb(0, 255, 0), again.pixel(50, 50));
    EXPECT_EQ(1, pictures[0].draws->load());
    EXPECT_FALSE(pictures[2].data->IsDecoded());  // 2 was the least recent now
}

TEST_F(BitmapCache, APictureLargerThanTheBoundStaysWhileItIsTheLastUsed)
{
    CBitmapCache::Instance().SetBound(kPicture / 2);
    Counted a = Make(qRgb(1, 2, 3));
    Counted b = Make(qRgb(4, 5, 6));
    a.data->Image();
    EXPECT_TRUE(a.data->IsDecoded());
    a.data->Image();
    EXPECT_EQ(1, a.draws->load());
    QImage held = a.data->Image();
    b.data->Image();
    EXPECT_FALSE(a.data->IsDecoded());
    EXPECT_TRUE(b.data->IsDecoded());
    // The copy taken before the drop keeps its pixels.
    EXPECT_EQ(qRgb(1, 2, 3), held.pixel(10, 10));
    EXPECT_EQ(kPicture, CBitmapCache::Instance().Bytes());
}

TEST_F(BitmapCache, APictureThatGoesIsNoLongerCountedAndImagesAreNeverDropped)
{
    const size_t before = CBitmapCache::Instance().Bytes();
    {
        Counted a = Make(qRgb(7, 7, 7));
        a.data->Image();
        EXPECT_EQ(before + kPicture, CBitmapCache::Instance().Bytes());
    }
    EXPECT_EQ(before, CBitmapCache::Instance().Bytes());

    QImage given(100, 100, QImage::Format_RGB32);
    given.fill(qRgb(3, 3, 3));
    auto image = CBitmapData::FromImage(given);
    CBitmapCache::Instance().SetBound(0);
    image->Image();
    Counted other = Make(qRgb(8, 8, 8));
    other.data->Image();
    EXPECT_TRUE(image->IsDecoded());
    EXPECT_EQ(qRgb(3, 3, 3), image->Image().pixel(0, 0));
}

TEST_F(BitmapCache, ThreadsDrawingAndDroppingSeeWholePictures)
{
    // Without packed pictures, and with them: dropped pictures are packed, unpacked into the pixels
    // of others and their packed pictures dropped while other threads draw.
    for (size_t packedBound : {size_t{0}, size_t{3 * 200}}) {
        CBitmapCache::Instance().SetBound(2 * kPicture);
        CBitmapCache::Instance().SetPackedBound(packedBound);
        std::vector<Counted> pictures;
        for (int i = 0; i < 6; ++i)
            pictures.push_back(Make(qRgb(i * 40, 0, 0)));
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                for (int round = 0; round < 200; ++round) {
                    const size_t k = static_cast<size_t>((round * 7 + t) % 6);
                    QImage image = pictures[k].data->Image();
                    if (image.isNull() || image.pixel(99, 99) != qRgb(static_cast<int>(k) * 40, 0, 0))
                        ++wrong;
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(0, wrong.load()) << packedBound;
        EXPECT_LE(CBitmapCache::Instance().Bytes(), 2 * kPicture) << packedBound;
        EXPECT_LE(CBitmapCache::Instance().PackedBytes(), packedBound);
    }
}

// A picture of rows that differ (a gradient), a flat band and a few single pixels: it packs small.
Counted MakeDetailed(int seed)
{
    Counted made;
    auto draws = made.draws;
    made.data = CBitmapData::FromRecipe(100, 100, 24, [draws, seed] {
        ++*draws;
        QImage image(100, 100, QImage::Format_RGB32);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                image.setPixel(x, y, qRgb(y * 2, seed, x < 50 ? 30 : 90));
        for (int k = 0; k < 20; ++k)
            image.setPixel((k * 37 + seed) % 100, (k * 53) % 100, qRgb(255, 255, seed));
        return image;
    });
    return made;
}

TEST_F(BitmapCache, DroppedPicturesComeBackUnpackedTheSameWithinThePackedBound)
{
    constexpr size_t kDrawn = 100 * 100 * 3;  // 24 bits a pixel, rows of 300 bytes
    CBitmapCache& cache = CBitmapCache::Instance();
    cache.SetBound(kDrawn);
    cache.SetPackedBound(1 << 20);
    Counted a = MakeDetailed(1);
    Counted b = MakeDetailed(2);
    const QImage first = a.data->Image().copy();
    b.data->Image();
    EXPECT_FALSE(a.data->IsDecoded());
    EXPECT_TRUE(a.data->IsPacked());
    const size_t onePacked = cache.PackedBytes();
    EXPECT_GT(onePacked, 0u);
    EXPECT_LE(onePacked, kDrawn / 4);
    EXPECT_EQ(first, a.data->Image());  // b is dropped and packed now
    EXPECT_EQ(1, a.draws->load());
    // Packed pictures beyond their bound go, the least recently used first: b's is older than a's,
    // which was just unpacked. b is drawn again.
    cache.SetPackedBound(onePacked * 3 / 2);
    EXPECT_TRUE(a.data->IsPacked());
    EXPECT_FALSE(b.data->IsPacked());
    EXPECT_LE(cache.PackedBytes(), onePacked * 3 / 2);
    b.data->Image();
    EXPECT_EQ(2, b.draws->load());
    // Dropped again, b is packed in a's place: a is drawn again, the same.
    EXPECT_EQ(first, a.data->Image());
    EXPECT_TRUE(b.data->IsPacked());
    EXPECT_FALSE(a.data->IsPacked());
    EXPECT_EQ(2, a.draws->load());
    // A picture that does not pack into a quarter of its bytes is not kept packed.
    cache.SetPackedBound(1 << 20);
    Counted noise;
    noise.data = CBitmapData::FromRecipe(100, 100, 32, [] {
        QImage image(100, 100, QImage::Format_RGB32);
        unsigned state = 7;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                state = state * 1664525u + 1013904223u;
                image.setPixel(x, y, state >> 8);
            }
        return image;
    });
    noise.data->Image();
    a.data->Image();
    EXPECT_FALSE(noise.data->IsDecoded());
    EXPECT_FALSE(noise.data->IsPacked());
}

TEST_F(BitmapCache, RoomIsMadeBeforeAPictureIsDrawnAndFreedPixelsTakeTheNext)
{
    CBitmapCache& cache = CBitmapCache::Instance();
    cache.SetBound(kPicture);
    cache.SetPackedBound(1 << 20);
    Counted a = Make(qRgb(1, 1, 1));
    size_t heldWhileDrawing = 0;
    auto b = CBitmapData::FromRecipe(100, 100, 32, [&heldWhileDrawing] {
        heldWhileDrawing = CBitmapCache::Instance().Bytes();
        QImage image(100, 100, QImage::Format_RGB32);
        image.fill(qRgb(2, 2, 2));
        return image;
    });
    a.data->Image();
    b->Image();
    EXPECT_EQ(0u, heldWhileDrawing);  // a went before b was drawn
    // a comes back into the pixels b leaves, as long as no copy of b's picture is held.
    const uchar* pixelsOfB = b->Image().constBits();
    EXPECT_EQ(qRgb(1, 1, 1), a.data->Image().pixel(5, 5));
    EXPECT_EQ(pixelsOfB, a.data->Image().constBits());
    const QImage held = b->Image();
    a.data->Image();
    EXPECT_EQ(qRgb(2, 2, 2), held.pixel(5, 5));
    EXPECT_EQ(1, a.draws->load());
}

} // namespace
