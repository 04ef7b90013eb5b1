// The style control sections of the arranger's tone mixer and styles pages in the started program
// with the simulated QL-4m, clicked on the page: what a press of a variation, intro or ending switch
// sends the arranger.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <QThread>

#include "app/arranger/ArrangerPages.h"
#include "platform/base/Clock.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/app/ui/panel/PanelMouse.h"

namespace {

using Bytes = std::vector<BYTE>;

// The switches' centres: the tone mixer's rows of variations, intros and endings, the styles
// page's variations.
constexpr int kMixerColumns[4] = {389, 449, 509, 569};
constexpr int kMixerVariationY = 129;
constexpr int kMixerIntroY = 234;
constexpr int kMixerEndingY = 337;
constexpr int kStylesColumns[4] = {938, 997, 1074, 1135};
constexpr int kStylesVariationY = 425;

// The style-control programs of variations 1 to 4, intro 1 and ending 1.
constexpr BYTE kVariationPrograms[4] = {0, 1, 8, 9};
constexpr BYTE kIntro1 = 66;
constexpr BYTE kEnding1 = 74;

class ArrangerStyleSectionTest : public ArrangerProgramTest {
protected:
    CMiruvoView* Subpage(int subpage) { return OpenPage(VIEW_KIND_INSTRUMENT_PAGE, subpage); }
    // The program changes on the style-control channel that a click makes the arranger receive.
    std::vector<BYTE> ProgramsOfClick(CMiruvoView* view, int x, int y)
    {
        Flush();
        m_QL.ClearTrace();
        PanelClick(view, x, y);
        Settle();
        Flush();
        // What the output thread had in hand has reached the peer; a little more for the wire.
        QThread::msleep(50);
        Settle();
        const BYTE change = static_cast<BYTE>(0xC0 | QL().m_Control.m_StyleChannel);
        std::vector<BYTE> programs;
        for (const Bytes& m : m_QL.Received())
            if (m.size() == 2 && m[0] == change)
                programs.push_back(m[1]);
        return programs;
    }
};

} // namespace

TEST_F(ArrangerStyleSectionTest, AVariationPressSendsItsProgramOnce)
{
    struct Case {
        const char* what;
        int subpage;
        int x, y;
        int variation;
    };
    const Case cases[] = {
        {"tone mixer: variation 2", ARRANGER_PAGE_MIXER, kMixerColumns[1], kMixerVariationY, 1},
        {"tone mixer: variation 4", ARRANGER_PAGE_MIXER, kMixerColumns[3], kMixerVariationY, 3},
        {"tone mixer: variation 1", ARRANGER_PAGE_MIXER, kMixerColumns[0], kMixerVariationY, 0},
        {"styles page: variation 3", ARRANGER_PAGE_STYLES, kStylesColumns[2], kStylesVariationY, 2},
        {"styles page: variation 3 again", ARRANGER_PAGE_STYLES, kStylesColumns[2], kStylesVariationY, 2},
        {"styles page: variation 2", ARRANGER_PAGE_STYLES, kStylesColumns[1], kStylesVariationY, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMiruvoView* page = Subpage(c.subpage);
        ASSERT_NE(nullptr, page);
        EXPECT_EQ(std::vector<BYTE>{kVariationPrograms[c.variation]}, ProgramsOfClick(page, c.x, c.y));
        EXPECT_EQ(c.variation, QL().m_Control.m_Variation);
        EXPECT_EQ(c.variation, m_QL.State().variation);
    }
    EXPECT_EQ(0u, m_QL.WrongChecksums());
}

// After an intro or an ending was asked for, the tone mixer's variation switches still choose the
// variation that follows.
TEST_F(ArrangerStyleSectionTest, TheToneMixersVariationsWorkAfterAnIntroOrAnEnding)
{
    CMiruvoView* mixer = Subpage(ARRANGER_PAGE_MIXER);
    ASSERT_NE(nullptr, mixer);
    struct Case {
        const char* what;
        int armY;
        BYTE armProgram;
        int variation;
    };
    const Case cases[] = {
        {"intro 1, then variation 2", kMixerIntroY, kIntro1, 1},
        {"ending 1, then variation 3", kMixerEndingY, kEnding1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(std::vector<BYTE>{c.armProgram}, ProgramsOfClick(mixer, kMixerColumns[0], c.armY));
        EXPECT_TRUE(QL().m_Control.m_IntroArmed == 1 || QL().m_Control.m_EndingArmed == 1);
        EXPECT_EQ(std::vector<BYTE>{kVariationPrograms[c.variation]},
                  ProgramsOfClick(mixer, kMixerColumns[c.variation], kMixerVariationY));
        EXPECT_EQ(c.variation, QL().m_Control.m_Variation);
        EXPECT_EQ(c.variation, m_QL.State().variation);
        // The page shows the variation chosen.
        mixer->BindPage();
        QImage image(mixer->viewport()->size(), QImage::Format_RGB32);
        mixer->viewport()->render(&image);
        EXPECT_EQ(1, mixer->GetSwitch(72 + c.variation)->IsOn());
    }
    Grab("tone-mixer-variation-after-ending");
}
