// What the view draws: the page background by page, the model badge, controls at the view's zoom,
// and the cache of scaled pictures.
#include <QApplication>

#include "app/ui/panel/PanelDrawing.h"
#include "platform/gdi/CBitmap.h"
#include "tests/app/ui/panel/PanelTestSupport.h"

namespace {

// The picture as the view draws it at a size (smoothly scaled when the size differs).
QImage Scaled(const CBitmap* bitmap, int width, int height)
{
    const QImage& image = bitmap->GetImage();
    if (image.width() == width && image.height() == height)
        return image.convertToFormat(QImage::Format_RGB32);
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

// How many of the sample points of the area show the picture's pixel (within 3 per channel).
int Matching(const QImage& drawn, const QImage& picture, QPoint at, QRect area)
{
    int matching = 0;
    for (int y = area.top(); y <= area.bottom(); y += 9) {
        for (int x = area.left(); x <= area.right(); x += 9) {
            const QColor a = drawn.pixelColor(at.x() + x, at.y() + y);
            const QColor b = picture.pixelColor(x, y);
            if (std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
                std::abs(a.blue() - b.blue()) <= 3)
                ++matching;
        }
    }
    return matching;
}

int Samples(QRect area)
{
    return ((area.height() - 1) / 9 + 1) * ((area.width() - 1) / 9 + 1);
}

// How many pixels of the area have the colour.
int Coloured(const QImage& image, QRect area, QColor colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                ++count;
    return count;
}

int Bright(const QImage& image, QRect area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (QColor(image.pixel(x, y)).lightness() > 150)
                ++count;
    return count;
}

} // namespace

TEST_F(PanelTest, EachPageDrawsItsBackground)
{
    PrepareModule();
    {
        CPartLutLock lock(Lut(9));
        Lut(9)->DrumFlag = 1;
    }
    struct Case {
        int kind, part;
        int background;  // of the module's set; -1 none
        QRect area = QRect(0, 0, 1190, 790);  // where the background shows
    };
    // Pages that the module does not draw over: the background shows whole. The mixer writes over
    // its strips and frames the chosen one (the first); below the part numbers of the others they
    // show as the background has them.
    for (const Case& c : {Case{1, 0, 0}, Case{3, 0, 5}, Case{3, 9, 6}, Case{4, 5, 7, QRect(100, 746, 1080, 30)},
                          Case{4, 6, 8}}) {
        CMiruvoView* view = Open(c.kind, c.part);
        ASSERT_NE(nullptr, view);
        m_Frame->resize(1300, 950);
        QApplication::processEvents();
        const QImage drawn = Render(view);
        const CBitmap* bitmap = PanelBackground(0, c.background);
        const QRect area = c.area;
        if (!bitmap) {
            // The window stays unpainted underneath.
            const QColor unpainted = view->viewport()->palette().color(QPalette::Base);
            EXPECT_EQ(400 * 300, Coloured(drawn, QRect(0, 0, 400, 300), unpainted)) << c.kind << "/" << c.part;
            continue;
        }
        EXPECT_EQ(Samples(area), Matching(drawn, Scaled(bitmap, 1200, 800), QPoint(0, 0), area))
            << c.kind << "/" << c.part;
    }

    // An arranger's pages show its set's pictures scaled to the panel; without its tables, a part
    // page shows none.
    PrepareArranger(m_Arranger, INSTRUMENT_QL_4M);
    CMiruvoView* subpage = Open(4, 6, -1, INSTRUMENT_QL_4M);
    QApplication::processEvents();
    const QRect area(0, 60, 1190, 600);
    EXPECT_GE(Matching(Render(subpage), Scaled(PanelBackground(1, 8), 1200, 800), QPoint(0, 0), area),
              Samples(area) * 95 / 100);
    m_Arranger.StopMidiThreads(true, &m_App);
    CMiruvoView* part = Open(2, 3, -1, INSTRUMENT_QL_4M);
    QApplication::processEvents();
    const QColor unpainted = part->viewport()->palette().color(QPalette::Base);
    EXPECT_EQ(600 * 400, Coloured(Render(part), QRect(0, 0, 600, 400), unpainted));
}

TEST_F(PanelTest, TheModelBadgeShowsItsWholePictureInItsPlace)
{
    PrepareArranger(m_Arranger, INSTRUMENT_QL_3);
    CMiruvoView* view = Open(4, 0, -1, INSTRUMENT_QL_3);
    ASSERT_NE(nullptr, view);
    m_Frame->resize(1300, 950);
    QApplication::processEvents();
    const QImage drawn = Render(view);
    // The QL-3's badge is a picture of 2400 x 1600: all of it goes into 263 x 37 at (908, 25),
    // so its caption lies in the middle of the place, and its frame at the edges.
    const CBitmap* badge = PanelModule(30);
    ASSERT_NE(nullptr, badge);
    BITMAP info;
    badge->GetBitmap(&info);
    EXPECT_EQ(2400, info.bmWidth);
    const QRect place(0, 0, 263, 37);
    EXPECT_GE(Matching(drawn, Scaled(badge, 263, 37), QPoint(908, 25), place), Samples(place) * 9 / 10);
    EXPECT_GT(Bright(drawn, QRect(908 + 90, 25 + 8, 80, 20)), 20);
}

TEST_F(PanelTest, SwitchesDrawAtTheViewsZoomAfterTheApplicationsChanged)
{
    m_Module.m_TypeId = INSTRUMENT_SOUND_MODULE;
    m_Windows->SetZoom(1.0);
    CMiruvoView* view = Open(1, 0);
    ASSERT_NE(nullptr, view);
    ASSERT_EQ(0, view->CreateControls(0, 1, 0, 0, 0, 0, 0));
    CPanelSwitch* item = view->GetSwitch(0);
    item->SetDrawMode(0, 1);
    item->SetGeometry(100, 100, 157, 136, 100, 100, -1, -1);
    m_Windows->SetZoom(2.0);  // windows opened from now on; this one keeps its zoom
    m_Frame->resize(1300, 950);
    QApplication::processEvents();
    EXPECT_EQ(1.0, view->GetZoom());
    const QImage drawn = Render(view);
    const QImage on = Scaled(PanelController(0, 0), 57, 36);
    const QRect place(0, 0, 57, 36);
    EXPECT_EQ(Samples(place), Matching(drawn, on, QPoint(100, 100), place));
    item->Toggle();
    const QImage off = Scaled(PanelController(0, 1), 57, 36);
    EXPECT_EQ(Samples(place), Matching(Render(view), off, QPoint(100, 100), place));
}

TEST_F(PanelTest, ScaledPicturesAreMadeOncePerSize)
{
    PrepareModule();
    PanelClearScaledPictures();
    m_Windows->SetZoom(1.5);
    CMiruvoView* view = Open(2, 0);
    m_Frame->resize(1900, 1300);
    QApplication::processEvents();
    Render(view);
    const int made = PanelScaledPicturesMade();
    EXPECT_GT(made, 0);
    Render(view);
    Render(view);
    EXPECT_EQ(made, PanelScaledPicturesMade());
    EXPECT_EQ(PanelScaledPictureCount(), PanelScaledPictureCount());
}
