/*
 * Checks the drawing layer by painting on small images in memory and reading the pixels back. A
 * test attaches a QImage to a CDC, selects pens, brushes, fonts or bitmaps, draws, and releases
 * the image before it looks at the result. Text conversion and colour values are checked first,
 * without a device context, since text drawing and fills rest on them. Expected places are exact
 * for shapes and blits, but text is judged by counts and ranges, because glyph shapes depend on
 * the installed fonts.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include <QFontMetrics>
#include <QGuiApplication>

#include "platform/gdi/Gdi.h"
#include "tests/support/UiTestWorld.h"

namespace {

// Text needs the font database, which needs a QGuiApplication: one for the whole program, made
// before the first test. (Made for some tests only, it found Qt's thread pool started by the
// pictures that other tests drew on threads without it, and its end left that pool's parts
// behind.)
class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The last argument 0 keeps a platform that is already set in the environment; otherwise
        // no display is needed.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // QGuiApplication keeps a reference to argc and uses argv for as long as it lives, so
        // these must outlast SetUp.
        static int argc = 1;
        static char name[] = "test_gdi";
        static char* argv[] = {name, nullptr};
        m_App = std::make_unique<QGuiApplication>(argc, argv);
    }
    void TearDown() override { m_App.reset(); }

private:
    std::unique_ptr<QGuiApplication> m_App;
};

// Runs during static initialization, before the tests start. GoogleTest owns the environment from
// here on and deletes it, so nothing else may.
[[maybe_unused]] ::testing::Environment* const g_Gui = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

// Each test starts without bitmap resources.
class Gdi : public UiWorldTest {
protected:

    static QImage White(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }
    static int Count(const QImage& image, QRgb colour, const QRect& area)
    {
        int n = 0;
        // The bounds are inclusive because QRect::right() is left + width - 1: a rectangle at 10
        // with width 4 ends at 13.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += image.pixel(x, y) == colour;
        return n;
    }
};

// A 4 × 2 picture: left half red, right half blue.
QImage TwoColours()
{
    QImage image(4, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, x < 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    return image;
}

}  // namespace

TEST(Text1252, BytesMapToTheirCharacters)
{
    struct Case {
        unsigned char byte;
        char16_t code;
    };
    // Bytes from 0x80 to 0x9F are where this code page differs from Latin-1: 0x80 becomes U+20AC.
    // The unassigned 0x81 keeps its own number, which lets every byte from 1 to 255 survive the
    // round trip below.
    const Case cases[] = {{'A', u'A'},     {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x93, 0x201C},
                          {0x96, 0x2013}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF}};
    for (const Case& c : cases) {
        char text[2] = {static_cast<char>(c.byte), 0};
        QString s = FromWindows1252(text);
        ASSERT_EQ(s.size(), 1);
        EXPECT_EQ(s[0].unicode(), c.code) << int(c.byte);
    }
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(ToWindows1252(FromWindows1252(all)), all);
    // Each character outside the code page becomes one question mark, even the second one here,
    // which takes two UTF-16 units in a QString. The literals are split because a hex escape would
    // otherwise take the following b or c as another digit.
    EXPECT_EQ(ToWindows1252(QString::fromUtf8("a\xE4\xB8\xAD" "b\xF0\x9F\x8E\xB9" "c")), "a?b?c");
    EXPECT_TRUE(FromWindows1252(nullptr).isEmpty());
    // The view carries its length, so the zero byte in the middle does not end the text.
    EXPECT_EQ(FromWindows1252(std::string_view("a\0b", 3)).size(), 3);
}

TEST(Colours, RedIsTheLowByte)
{
    // 1 + 2 × 256 + 3 × 65536 = 0x030201.
    EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
    EXPECT_EQ(GetRValue(RGB(255, 100, 0)), 255);
    EXPECT_EQ(GetGValue(RGB(255, 100, 0)), 100);
    EXPECT_EQ(GetBValue(RGB(255, 100, 0)), 0);
    EXPECT_EQ(ToQColor(RGB(0, 155, 50)), QColor(0, 155, 50));
    EXPECT_EQ(FromQColor(QColor(127, 127, 127)), RGB(127, 127, 127));
    CRect r(10, 20, 30, 60);
    EXPECT_EQ(r.Width(), 20);
    // A CRect stores its right and bottom edges just past the area, a QRect a size: 30 - 10 gives
    // 20 and 60 - 20 gives 40. Converting back must restore 30 and 60.
    EXPECT_EQ(r.ToQRect(), QRect(10, 20, 20, 40));
    EXPECT_EQ(CRect(r.ToQRect()), r);
}

TEST_F(Gdi, BlitsCopyAndStretchFromAMemoryDc)
{
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.Attach(CBitmapData::FromImage(TwoColours())));
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
    memory.SelectObject(&bitmap);

    QImage target = White(20, 10);
    CDC dc;
    ASSERT_TRUE(dc.AttachImage(&target));
    EXPECT_TRUE(dc.BitBlt(1, 1, 4, 2, &memory, 0, 0, SRCCOPY));
    // Each source pixel becomes a 2 × 2 block, so the red half of 2 × 2 pixels fills 4 × 4, which
    // is the 16 counted below.
    EXPECT_TRUE(dc.StretchBlt(10, 2, 8, 4, &memory, 0, 0, 4, 2, SRCCOPY));
    CDC empty;
    empty.CreateCompatibleDC(nullptr);
    // No bitmap is selected into this context, so there is nothing to copy and the target stays as
    // it was.
    EXPECT_FALSE(dc.BitBlt(0, 0, 4, 2, &empty, 0, 0, SRCCOPY));
    dc.ReleaseImage();

    EXPECT_EQ(target.pixel(1, 1), qRgb(255, 0, 0));
    // The copy covers x 1 to 4 and y 1 to 2, so this is the source's last pixel (3, 1), and x 5 is
    // the first column beyond it.
    EXPECT_EQ(target.pixel(4, 2), qRgb(0, 0, 255));
    EXPECT_EQ(target.pixel(5, 1), qRgb(255, 255, 255));
    // Doubled without blending: every pixel is one of the source's.
    EXPECT_EQ(Count(target, qRgb(255, 0, 0), QRect(10, 2, 4, 4)), 16);
    EXPECT_EQ(Count(target, qRgb(0, 0, 255), QRect(14, 2, 4, 4)), 16);
    EXPECT_EQ(target.pixel(18, 2), qRgb(255, 255, 255));
}

TEST_F(Gdi, TextIsDrawnInTheTextColourOverTheBackgroundMode)
{
    CFont font;
    // A negative height asks for characters of 20 pixels without the extra line space, so the
    // measured line is at least 20 high.
    ASSERT_TRUE(font.CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, "Arial"));
    QImage image = White(200, 60);
    CDC dc;
    dc.AttachImage(&image);
    dc.SelectObject(&font);
    CSize extent = dc.GetTextExtent("WWW", 3);
    EXPECT_GT(extent.cx, 20);
    EXPECT_GE(extent.cy, 20);

    dc.SetTextColor(RGB(0, 0, 250));
    dc.SetBkColor(RGB(0, 255, 0));
    // A new context starts opaque, so the first text fills its cell with green and the second,
    // after the switch, must leave none.
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
    dc.TextOut(2, 2, "WWW", -1);
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(100, 2, CString("WWW"));
    dc.ReleaseImage();

    QRect opaque(2, 2, extent.cx, extent.cy);
    QRect transparent(100, 2, extent.cx, extent.cy);
    EXPECT_GT(Count(image, qRgb(0, 0, 250), opaque), 20);
    EXPECT_GT(Count(image, qRgb(0, 255, 0), opaque), 20);
    EXPECT_GT(Count(image, qRgb(0, 0, 250), transparent), 20);
    EXPECT_EQ(Count(image, qRgb(0, 255, 0), transparent), 0);
}

TEST_F(Gdi, ExtTextOutClipsAndFillsItsRectangle)
{
    QImage image = White(100, 40);
    CDC dc;
    dc.AttachImage(&image);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.SetBkColor(RGB(200, 200, 200));
    CRect box(10, 5, 30, 25);
    // The box covers x 10 to 29 and y 5 to 24. The text starts inside it and is far too long, so
    // without the clip black would show from x 30 on; without the fill, white would remain around
    // the letters.
    dc.ExtTextOut(12, 6, ETO_OPAQUE | ETO_CLIPPED, &box, "MMMMMMMMMMMM", -1);
    dc.ReleaseImage();
    EXPECT_EQ(image.pixel(10, 5), qRgb(200, 200, 200));
    EXPECT_EQ(image.pixel(29, 24), qRgb(200, 200, 200));
    EXPECT_EQ(Count(image, qRgb(255, 255, 255), QRect(10, 5, 20, 20)), 0);
    EXPECT_EQ(Count(image, qRgb(0, 0, 0), QRect(30, 0, 70, 40)), 0);  // nothing beyond the clip
    EXPECT_GT(Count(image, qRgb(0, 0, 0), QRect(10, 5, 20, 20)), 0);
}

TEST_F(Gdi, DrawTextFitsAndCentres)
{
    QImage image = White(200, 60);
    CDC dc;
    dc.AttachImage(&image);
    // The rectangle starts empty: DT_CALCRECT measures the text and widens the rectangle to fit
    // instead of drawing.
    CRect fit(5, 5, 5, 5);
    int height = dc.DrawText("Hello\tthere", -1, &fit, DT_SINGLELINE | DT_EXPANDTABS | DT_CALCRECT);
    EXPECT_EQ(height, fit.Height());
    EXPECT_GT(fit.Width(), dc.GetTextExtent("Hellothere", -1).cx);  // the tab takes room

    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    CRect line(0, 0, 200, 60);
    dc.DrawText(CString("Mid"), &line, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    dc.ReleaseImage();
    int top = 60, bottom = 0, left = 200, right = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // The slack is needed because the line's cell is centred, and the ink of "Mid" need not lie in
    // the middle of that cell.
    EXPECT_NEAR((top + bottom) / 2.0, 30, 6);
    EXPECT_NEAR((left + right) / 2.0, 100, 6);
}

TEST_F(Gdi, FocusRectangleDrawnTwiceLeavesNoTrace)
{
    QImage image = White(30, 20);
    image.setPixel(5, 5, qRgb(10, 20, 30));
    QImage before = image;
    CDC dc;
    dc.AttachImage(&image);
    CRect box(2, 2, 20, 15);
    dc.DrawFocusRect(&box);
    dc.ReleaseImage();
    EXPECT_NE(image, before);
    // The image is attached afresh, so the second drawing has to undo the first from the pixels
    // alone, not from anything the context remembers.
    dc.AttachImage(&image);
    dc.DrawFocusRect(&box);
    dc.ReleaseImage();
    EXPECT_EQ(image, before);
}

TEST_F(Gdi, FillsSetTheBackgroundColourAndShapesUseThePenAndBrush)
{
    QImage image = White(40, 40);
    CDC dc;
    dc.AttachImage(&image);
    dc.FillSolidRect(0, 0, 10, 10, RGB(1, 2, 3));
    EXPECT_EQ(dc.GetBkColor(), RGB(1, 2, 3));
    CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
    CBrush brush(RGB(0, 255, 0));
    dc.SelectObject(&pen);
    CBrush* previous = dc.SelectObject(&brush);
    // No brush was selected before, and null says so.
    EXPECT_EQ(previous, nullptr);
    // The right and bottom edges are left out: the red outline runs from 20 to 29 on both axes,
    // the brush fills the inside, and (30, 30) stays white.
    dc.Rectangle(20, 20, 30, 30);
    dc.MoveTo(0, 35);
    dc.LineTo(39, 35);
    dc.ReleaseImage();
    EXPECT_EQ(image.pixel(5, 5), qRgb(1, 2, 3));
    EXPECT_EQ(image.pixel(20, 20), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(29, 29), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(25, 25), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(30, 30), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(20, 35), qRgb(255, 0, 0));
}

TEST_F(Gdi, FontHeightsFollowTheCellAndCharacterConventions)
{
    CFont cell;
    ASSERT_TRUE(cell.CreateFont(35, 0, 0, 900, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, "Tahoma"));
    // A positive height of 35 means the whole cell, ascent and descent together, so the font's
    // line height must come close to 35 without passing it by more than a pixel.
    EXPECT_LE(QFontMetrics(cell.GetQFont()).height(), 36);
    EXPECT_GE(QFontMetrics(cell.GetQFont()).height(), 30);
    EXPECT_FALSE(cell.CreatePointFont(100, "Arial"));  // already made
    LOGFONT log;
    ASSERT_TRUE(cell.GetLogFont(&log));
    EXPECT_EQ(log.lfHeight, 35);
    EXPECT_EQ(log.lfOrientation, 900);
    EXPECT_STREQ(log.lfFaceName, "Tahoma");

    CFont character;
    ASSERT_TRUE(character.CreateFont(-12, 0, 0, 0, FW_BOLD, 1, 1, 0, 0, 0, 0, 0, 0, "Arial"));
    // A negative height is the character height, which is taken directly as the pixel size: -12
    // gives 12.
    EXPECT_EQ(character.GetQFont().pixelSize(), 12);
    EXPECT_TRUE(character.GetQFont().bold());
    EXPECT_TRUE(character.GetQFont().italic());
    EXPECT_TRUE(character.GetQFont().underline());
    EXPECT_TRUE(character.DeleteObject());
    EXPECT_FALSE(character.DeleteObject());
}

TEST_F(Gdi, BitmapResourcesAreSharedAndDrawnOnce)
{
    auto runs = std::make_shared<int>(0);
    ASSERT_TRUE(RegisterBitmapResource(9001, 4, 2, 24, [runs] {
        ++*runs;
        return TwoColours();
    }));
    // A number that is taken is refused and its first recipe stays: the picture loaded below still
    // has the two colours. A width of 0 is refused too.
    EXPECT_FALSE(RegisterBitmapResource(9001, 4, 2, 24, [] { return QImage(); }));
    EXPECT_FALSE(RegisterBitmapResource(9002, 0, 2, 24, [] { return QImage(); }));

    CBitmap a, b, none;
    ASSERT_TRUE(a.LoadBitmap(9001));
    ASSERT_TRUE(b.LoadBitmap(9001));
    EXPECT_FALSE(a.LoadBitmap(9001));  // holds one already
    EXPECT_FALSE(none.LoadBitmap(9999));
    EXPECT_EQ(a.GetSafeHandle(), b.GetSafeHandle());
    EXPECT_EQ(*runs, 0);
    EXPECT_EQ(a.GetImage().pixel(3, 1), qRgb(0, 0, 255));
    b.GetImage();
    EXPECT_EQ(*runs, 1);
}

TEST_F(Gdi, ImageListCutsStripsAndDrawsByIndex)
{
    CImageList list;
    ASSERT_TRUE(list.Create(2, 2));
    // Add returns the index of the first new image; the strip 4 pixels wide is cut into two of
    // width 2.
    EXPECT_EQ(list.Add(TwoColours()), 0);
    EXPECT_EQ(list.GetImageCount(), 2);
    QImage image = White(10, 10);
    CDC dc;
    dc.AttachImage(&image);
    // Index 1 is the blue half, drawn over x and y 4 to 5, so (6, 6) stays white. Index 2 is one
    // past the last image and is refused.
    EXPECT_TRUE(list.Draw(&dc, 1, CPoint(4, 4), ILD_NORMAL));
    EXPECT_FALSE(list.Draw(&dc, 2, CPoint(0, 0), ILD_NORMAL));
    dc.ReleaseImage();
    EXPECT_EQ(image.pixel(4, 4), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(6, 6), qRgb(255, 255, 255));
}
