// The arranger's pages at 200 % in the started program: a page shown again after other pages took
// the picture memory comes back from its packed picture, drawn the same.
#include <QApplication>
#include <QImage>

#include "app/application/SettingsDialogRules.h"
#include "app/arranger/ArrangerPages.h"
#include "app/ui/panel/PanelDrawing.h"
#include "platform/gdi/CBitmap.h"
#include "tests/app/main/ArrangerProgram.h"

namespace {

class PanelPicturesTest : public ArrangerProgramTest {
protected:
    // The panel windows at 200 %.
    void Configure(CWorkspaceSettings& settings) override
    {
        settings.m_ScreenSize = SCREEN_SIZE_USER_DEFINED;
        settings.m_ScreenSizeFactor = 200;
    }

    // The subpage opened or shown again, its window showing the whole page, drawn.
    QImage Show(int subpage, const char* name)
    {
        CPanelWindows* panels = m_App->GetCommands()->GetPanels();
        CMiruvoView* view = OpenPanelPage(panels, 1, VIEW_KIND_INSTRUMENT_PAGE, subpage);
        if (!view || view->GetZoom() != kZoom)
            return QImage();
        view->parentWidget()->resize(PanelScale(PANEL_WIDTH, kZoom) + 60, PanelScale(PANEL_HEIGHT, kZoom) + 60);
        Settle();
        GrabWindow(view->parentWidget(), name);
        QImage image(view->viewport()->size(), QImage::Format_RGB32);
        view->viewport()->render(&image);
        return image;
    }

    static constexpr double kZoom = 2.0;
    // The background of the mixer subpage in the arrangers' set.
    static constexpr int kMixerBackground = 11;
};

TEST_F(PanelPicturesTest, APageAt200PercentShowsTheSameAfterOtherPagesTookItsPicturesPlace)
{
    const QImage mixer = Show(ARRANGER_PAGE_MIXER, "panel-200-mixer");
    ASSERT_FALSE(mixer.isNull());
    ASSERT_GE(mixer.width(), PanelScale(PANEL_WIDTH, kZoom));
    ASSERT_FALSE(Show(ARRANGER_PAGE_EFFECTS, "panel-200-effects").isNull());
    ASSERT_FALSE(Show(ARRANGER_PAGE_SETUP, "panel-200-setup").isNull());
    const CBitmap* background = PanelBackground(1, kMixerBackground);
    ASSERT_NE(nullptr, background);
    EXPECT_FALSE(background->GetData()->IsDecoded());
    EXPECT_TRUE(background->GetData()->IsPacked());
    EXPECT_EQ(mixer, Show(ARRANGER_PAGE_MIXER, "panel-200-mixer-again"));
}

} // namespace
