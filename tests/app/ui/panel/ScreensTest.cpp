// Whole pages drawn offscreen: the sound module's part and expansion pages at 100 % and 200 %, a
// context menu over its page and a board being dragged. Each picture must show the page; with
// VEXA_PANEL_SHOTS naming a folder they are also written there as PNG files to look at.
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPainter>

#include <cstdlib>

#include "app/ui/panel/PanelDrawing.h"
#include "app/ui/panel/SoundModulePage.h"
#include "tests/app/ui/panel/PanelTestSupport.h"

namespace {

void Save(const QImage& image, const char* name)
{
    const char* folder = std::getenv("VEXA_PANEL_SHOTS");
    if (!folder || !*folder)
        return;
    QDir().mkpath(folder);
    image.save(QString::fromUtf8(folder) + "/" + name + ".png");
}

// How many distinct colours a picture has (a blank one has one or two).
int Colours(const QImage& image)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

} // namespace

class PanelScreens : public PanelTest {
protected:
    // A view sized to show the whole panel at the zoom.
    CMiruvoView* OpenWhole(double zoom, int kind, int part)
    {
        m_Windows->SetZoom(zoom);
        m_Frame->resize(PanelScale(1200, zoom) + 60, PanelScale(800, zoom) + 120);
        CMiruvoView* view = Open(kind, part);
        QApplication::processEvents();
        return view;
    }
};

TEST_F(PanelScreens, ThePagesOfTheModuleAtBothSizes)
{
    PrepareModule();
    for (double zoom : {1.0, 2.0}) {
        CMiruvoView* part = OpenWhole(zoom, 2, 0);
        ASSERT_NE(nullptr, part);
        // A sound chosen, a knob turned, the equalizer raised.
        const RECT& r = part->GetDisplay(5)->GetRedrawRect();
        Click(part, r.left + 5, r.top + 5);
        const QImage page = Render(part);
        EXPECT_GT(Colours(page), 40);
        EXPECT_GE(page.width(), PanelScale(1200, zoom));
        Save(page, zoom == 1.0 ? "module-part-100" : "module-part-200");

        CMiruvoView* expansion = OpenWhole(zoom, 4, 3);
        ASSERT_NE(nullptr, expansion);
        SoundModuleData().Slots[0] = 10;
        SoundModuleData().Slots[2] = 24;
        const QImage slots = Render(expansion);
        EXPECT_GT(Colours(slots), 40);
        Save(slots, zoom == 1.0 ? "module-expansion-100" : "module-expansion-200");

        CMiruvoView* mixer = OpenWhole(zoom, 4, 5);
        ASSERT_NE(nullptr, mixer);
        ASSERT_EQ(64, mixer->GetKnobCount());
        // Part 3 chosen, its reverb read, its pan turned.
        m_Module.m_Parts[2]->SetControllerValue(91, -1, 40, false);
        const RECT& choice = mixer->GetSwitch(20)->GetStateRect();
        Click(mixer, choice.left + 10, choice.top + 10);
        int x = 0, y = 0, width = 0, height = 0;
        mixer->GetKnob(10)->GetBounds(&x, &y, &width, &height);
        Press(mixer, x + 4, y + height / 2);
        Move(mixer, x + 4, y + height / 2 - 20);
        Release(mixer, x + 4, y + height / 2 - 20);
        const QImage strips = Render(mixer);
        EXPECT_GT(Colours(strips), 40);
        Save(strips, zoom == 1.0 ? "module-mixer-100" : "module-mixer-200");
        m_Frame->CloseAllChildFrames();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(PanelScreens, AMenuOverThePage)
{
    PrepareModule();
    CMiruvoView* view = OpenWhole(1.0, 2, 0);
    const RECT& r = view->GetDisplay(40)->GetRedrawRect();
    Press(view, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    QMenu* menu = view->GetOpenMenu();
    ASSERT_NE(nullptr, menu);
    QImage image = Render(view);
    const QImage popup = menu->grab().toImage();
    QPainter painter(&image);
    painter.drawImage(view->viewport()->mapFromGlobal(menu->pos()), popup);
    painter.end();
    EXPECT_GT(Colours(popup), 3);
    Save(image, "module-menu");
    menu->close();
}

TEST_F(PanelScreens, ABoardBeingDragged)
{
    PrepareModule();
    CMiruvoView* view = OpenWhole(1.0, 4, 3);
    const RECT& r = view->GetDisplay(5)->GetRedrawRect();
    Press(view, r.left + 40, r.top + 50);
    Move(view, 600, 300);
    Move(view, 760, 180);  // over slot B
    ASSERT_TRUE(view->IsDragging());
    const QImage image = Render(view);
    Save(image, "module-drag");
    // The dragged board's slot picture lies under the mouse.
    const QPoint inside = WindowPoint(view, 760 - 40 + 50, 180 - 50 + 60);
    EXPECT_NE(Render(view).pixel(inside), QColor(0, 0, 0).rgb());
    Release(view, 760, 180);
    EXPECT_EQ(15, SoundModuleData().Slots[1]);
}
