// Pictures drawn and converted by Qt in pieces on its thread pool, while no thread can start.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include <QPainter>

#include "platform/gdi/CBitmapData.h"
#include "platform/gdi/PaintThreads.h"
#include "tests/support/AddressSpace.h"

namespace {

constexpr int kSide = 600;  // large enough for Qt to fill and convert it in pieces
constexpr int kDepth = 24;  // drawn in 32 bits, converted

QImage PaintedSquare()
{
    QImage image(kSide, kSide, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(10, 10, kSide - 20, kSide - 20, QColor(200, 30, 40));
    painter.setPen(QPen(Qt::blue, 9));
    painter.drawEllipse(20, 20, kSide - 40, kSide - 40);
    return image;
}

} // namespace

// With the painting threads started first, a picture that Qt paints and converts in pieces is
// finished although no new thread could start; without them the wait for a thread that never
// started did not end (the alarm ends the child then).
TEST(PaintThreads, APictureDrawnWhenNoThreadCanStartIsFinished)
{
    if (!AddressSpaceCanBeLimited())
        GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(60);  // only against a wait without end
            if (!StartPaintThreads())
                std::_Exit(2);
            // Room for the picture and its conversion, none for a thread's stack.
            if (!LimitAddressSpace(AddressSpaceInUse() + 6 * 1024 * 1024))
                std::_Exit(3);
            auto data = CBitmapData::FromRecipe(kSide, kSide, kDepth, PaintedSquare);
            QImage image = data->Image();
            const bool drawn = image.width() == kSide && image.format() == QImage::Format_RGB888 &&
                               image.pixelColor(kSide / 2, kSide / 2) == QColor(200, 30, 40);
            std::_Exit(drawn ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

// No thread at all: the program is told that nothing may be painted.
TEST(PaintThreads, WithoutRoomForAnyThreadNothingMayBePainted)
{
    if (!AddressSpaceCanBeLimited())
        GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(60);
            if (!LimitAddressSpace(AddressSpaceInUse() + 256 * 1024))
                std::_Exit(3);
            std::_Exit(StartPaintThreads() ? 5 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}
