/*
 * Checks the pictures behind a CBitmap. Data made from a recipe knows its size and depth at once
 * but is drawn at the first request for its image, while data made from an image is ready from the
 * start. A CBitmap holds at most one shared handle to such data, and several bitmaps may hold the
 * same one. Counting the runs of a recipe shows when it is drawn, and that later requests, other
 * bitmaps and other threads get the picture already made.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <QPainter>

#include "platform/gdi/Gdi.h"

namespace {

// A recipe that counts its runs and draws a red square on white.
struct CountingRecipe {
    // Copies of the recipe share this counter, so a test still sees the runs of the copy it gave
    // to FromRecipe.
    std::shared_ptr<std::atomic<int>> runs = std::make_shared<std::atomic<int>>(0);
    int width;
    int height;

    QImage operator()() const
    {
        ++*runs;
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // The halves are whole numbers: at 57 × 36 the red covers 28 × 18, so (0, 0) is red and
        // (56, 35) stays white.
        painter.fillRect(0, 0, width / 2, height / 2, Qt::red);
        return image;
    }
};

}  // namespace

TEST(CBitmap, SizeAndDepthAreKnownBeforeThePictureIsDrawn)
{
    CountingRecipe recipe{.width = 57, .height = 36};
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.Attach(CBitmapData::FromRecipe(57, 36, 24, recipe)));

    BITMAP info;
    ASSERT_EQ(bitmap.GetBitmap(&info), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(info.bmWidth, 57);
    EXPECT_EQ(info.bmHeight, 36);
    EXPECT_EQ(info.bmBitsPixel, 24);
    EXPECT_EQ(info.bmPlanes, 1);
    EXPECT_EQ(info.bmWidthBytes, 172);  // 57 × 3 = 171 bytes, rounded up to an even count
    EXPECT_EQ(*recipe.runs, 0);
    EXPECT_FALSE(bitmap.GetSafeHandle()->IsDecoded());

    const QImage& image = bitmap.GetImage();
    EXPECT_EQ(*recipe.runs, 1);
    EXPECT_TRUE(bitmap.GetSafeHandle()->IsDecoded());
    EXPECT_EQ(image.size(), QSize(57, 36));
    // The recipe draws in RGB32; the declared 24 bits decide the format that is handed out.
    EXPECT_EQ(image.format(), QImage::Format_RGB888);
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(56, 35), qRgb(255, 255, 255));
    bitmap.GetImage();
    EXPECT_EQ(*recipe.runs, 1);
}

TEST(CBitmap, RecipeResultIsBroughtToTheDeclaredSizeAndDepth)
{
    // The declared size and depth win over what is drawn: a 50 × 300 drawing comes out as 100 ×
    // 122 at 8 bits, and a null image still gives 18 × 78 at 24 bits.
    struct Case {
        int width, height, bits;
        int drawnWidth, drawnHeight;  // 0: the recipe draws nothing
        QImage::Format format;
        int depth;
    } cases[] = {
        {100, 122, 8, 100, 122, QImage::Format_Indexed8, 8},
        {100, 122, 8, 50, 300, QImage::Format_Indexed8, 8},
        {18, 78, 24, 0, 0, QImage::Format_RGB888, 24},
        {40, 20, 32, 40, 20, QImage::Format_RGB32, 32},
        {33, 7, 1, 33, 7, QImage::Format_Mono, 1},
    };
    for (const Case& c : cases) {
        auto data = CBitmapData::FromRecipe(c.width, c.height, c.bits, [c] {
            if (c.drawnWidth == 0)
                return QImage();
            QImage image(c.drawnWidth, c.drawnHeight, QImage::Format_ARGB32);
            image.fill(Qt::blue);
            return image;
        });
        ASSERT_TRUE(data);
        const QImage& image = data->Image();
        EXPECT_EQ(image.size(), QSize(c.width, c.height)) << c.width << "x" << c.height;
        EXPECT_EQ(image.format(), c.format);
        EXPECT_EQ(image.depth(), c.depth);
        EXPECT_EQ(data->BitsPixel(), c.bits);
    }
}

TEST(CBitmap, InvalidPicturesAreRefused)
{
    // This recipe would work, so the first three refusals come from the width, the height and the
    // depth alone.
    auto draw = [] { return QImage(4, 4, QImage::Format_RGB32); };
    EXPECT_FALSE(CBitmapData::FromRecipe(0, 10, 24, draw));
    EXPECT_FALSE(CBitmapData::FromRecipe(10, -1, 24, draw));
    EXPECT_FALSE(CBitmapData::FromRecipe(10, 10, 12, draw));
    EXPECT_FALSE(CBitmapData::FromRecipe(10, 10, 24, nullptr));
    EXPECT_FALSE(CBitmapData::FromImage(QImage()));

    auto data = CBitmapData::FromImage(QImage(5, 6, QImage::Format_ARGB32));
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->IsDecoded());
    EXPECT_EQ(data->BitsPixel(), 32);
}

TEST(CBitmap, HoldsOneHandleOrNone)
{
    CBitmap bitmap;
    BITMAP info;
    EXPECT_EQ(bitmap.GetSafeHandle(), nullptr);
    EXPECT_EQ(bitmap.GetBitmap(&info), 0);
    EXPECT_TRUE(bitmap.GetImage().isNull());
    EXPECT_FALSE(bitmap.DeleteObject());
    EXPECT_FALSE(bitmap.Attach(nullptr));

    auto first = CBitmapData::FromImage(QImage(3, 3, QImage::Format_RGB888));
    auto second = CBitmapData::FromImage(QImage(4, 4, QImage::Format_RGB888));
    ASSERT_TRUE(bitmap.Attach(first));
    EXPECT_FALSE(bitmap.Attach(second));  // the first stays
    EXPECT_EQ(bitmap.GetSafeHandle(), first.get());

    auto detached = bitmap.Detach();
    EXPECT_EQ(detached, first);
    EXPECT_EQ(bitmap.GetSafeHandle(), nullptr);
    ASSERT_TRUE(bitmap.Attach(second));
    EXPECT_TRUE(bitmap.DeleteObject());
    EXPECT_EQ(bitmap.GetSafeHandle(), nullptr);
    // DeleteObject gives up the bitmap's share and leaves the data to its other owners; the count
    // of 1 is this test's own pointer.
    EXPECT_EQ(second.use_count(), 1);
}

TEST(CBitmap, BitmapsOfOnePictureShareItsPixels)
{
    CountingRecipe recipe{.width = 81, .height = 50};
    auto data = CBitmapData::FromRecipe(81, 50, 24, recipe);
    CBitmap a;
    CBitmap b;
    ASSERT_TRUE(a.Attach(data));
    ASSERT_TRUE(b.Attach(data));
    EXPECT_EQ(a.GetSafeHandle(), b.GetSafeHandle());
    // Equal cache keys mean that both images share one block of pixels, not just equal content.
    EXPECT_EQ(a.GetImage().cacheKey(), b.GetImage().cacheKey());
    EXPECT_EQ(*recipe.runs, 1);
    EXPECT_TRUE(a.DeleteObject());
    EXPECT_FALSE(b.GetImage().isNull());  // the other bitmap still shows it
}

TEST(CBitmap, ConcurrentFirstDrawsDecodeOnce)
{
    CountingRecipe recipe{.width = 200, .height = 100};
    auto data = CBitmapData::FromRecipe(200, 100, 24, recipe);
    std::vector<std::thread> threads;
    std::atomic<int> wrongSize{0};
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            if (data->Image().size() != QSize(200, 100))
                ++wrongSize;
        });
    for (auto& t : threads)
        t.join();
    // Whichever thread comes first draws; the others must get the finished picture rather than
    // draw their own.
    EXPECT_EQ(*recipe.runs, 1);
    EXPECT_EQ(wrongSize, 0);
}
