// The external styles of the simulated QL-4m: the style files of its root folder and subfolders
// are read at start-up, the style page's switch of external styles is on and the styles are shown;
// changing the root folder asks about them and frees them only on Yes. The styles page shows them
// in their colour after the internal styles, pages to them and filters them by the category their
// subfolder gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <QImage>

#include "app/arranger/ArrangerPages.h"
#include "app/main/CAppCommands.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/CPanelWindows.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/app/ui/panel/PanelMouse.h"
#include "tests/stylelib/StyleFileBuilder.h"
#include "tests/support/TempFolder.h"

namespace {

class ExternalStylesTest : public ArrangerProgramTest {
protected:
    void Configure(CWorkspaceSettings& settings) override
    {
        const stylefile::Bytes bytes = stylefile::TwoSections().Build();
        const std::string style(bytes.begin(), bytes.end());
        std::filesystem::create_directories(m_Root.File("Rock"));
        ASSERT_TRUE(m_Root.Write("Groove.stl", style));
        ASSERT_TRUE(m_Root.Write("Rock/Beat.STL", style));
        ASSERT_TRUE(m_Root.Write("Rock/Notes.txt", "no style"));
        settings.GetInstrumentSettings(1)->m_StylesRootFolder = m_Root.Path().c_str();
    }

    TempFolder m_Root{"external-styles"};
};

// 38 styles in the root folder, two in the category subfolder "Rock"; the arranger plays styles.
class ExternalStylesPageTest : public ArrangerProgramTest {
protected:
    int StartMode() const override { return 1; }
    void Configure(CWorkspaceSettings& settings) override
    {
        const stylefile::Bytes bytes = stylefile::TwoSections().Build();
        const std::string style(bytes.begin(), bytes.end());
        std::filesystem::create_directories(m_Root.File("Rock"));
        for (int i = 0; i < 38; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "Ext%02d.stl", i);
            ASSERT_TRUE(m_Root.Write(name, style));
        }
        ASSERT_TRUE(m_Root.Write("Rock/Beat.stl", style));
        ASSERT_TRUE(m_Root.Write("Rock/Shuffle.STL", style));
        settings.GetInstrumentSettings(1)->m_StylesRootFolder = m_Root.Path().c_str();
    }

    CMiruvoView* OpenStyles()
    {
        CMiruvoView* view = OpenPage(VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_STYLES);
        if (view)
            Draw(view);
        return view;
    }
    void Draw(CMiruvoView* view)
    {
        m_Image = QImage(view->viewport()->size(), QImage::Format_RGB32);
        view->viewport()->render(&m_Image);
    }
    void Click(CMiruvoView* view, int x, int y)
    {
        PanelClick(view, x, y);
        Settle();
        Draw(view);
    }
    // Pixels of the external styles' colour in grid cell (column c, row r) as last drawn.
    int PinkIn(CMiruvoView* view, int cell)
    {
        const int x = 173 + 198 * (cell / 7);
        const int y = 88 + 34 * (cell % 7);
        const QPoint from = PanelWindowPoint(view, x, y);
        const QPoint to = PanelWindowPoint(view, x + 191, y + 25);
        int count = 0;
        for (int py = std::max(from.y(), 0); py < std::min(to.y(), m_Image.height()); ++py)
            for (int px = std::max(from.x(), 0); px < std::min(to.x(), m_Image.width()); ++px)
                count += m_Image.pixel(px, py) == qRgb(255, 155, 155) ? 1 : 0;
        return count;
    }
    static int Kind(int value) { return value < 0 ? -1 : (value >> 24) & 0xF; }
    static int Index(int value) { return value & 0xFFFFFF; }

    TempFolder m_Root{"external-styles-page"};
    QImage m_Image;
};

// The navigation's hot spots (back, forward, first, last) and the filter switches, in panel units.
constexpr POINT kBack{56, 140};
constexpr POINT kForward{126, 140};
constexpr POINT kLast{126, 190};
constexpr POINT kSingleCategory{56, 340};
constexpr POINT kMultiCategory{126, 340};
constexpr POINT kRockCategory{181, 410};  // category 3, the third selector of the first row

} // namespace

TEST_F(ExternalStylesTest, TheRootFolderIsReadAtStartUpAndAChangeOfItAsksFirst)
{
    ASSERT_EQ(QL().GetStyleCount(STYLE_KIND_EXTERNAL), 2);
    {
        auto data = QL().LockData();
        EXPECT_STREQ(QL().GetStyle(0, STYLE_KIND_EXTERNAL)->Name, "Groove");
        EXPECT_STREQ(QL().GetStyle(1, STYLE_KIND_EXTERNAL)->Name, "Beat");
        EXPECT_EQ(QL().GetStyle(1, STYLE_KIND_EXTERNAL)->Category, 3);  // "Rock", from the folder's name
        // The page's switch is on and the style filter has run over the new styles.
        EXPECT_EQ(QL().m_Control.m_ExternalStylesShown, 1);
        EXPECT_EQ(QL().GetStyle(0, STYLE_KIND_EXTERNAL)->Visible, 1);
    }
    const std::string log = LogText();
    EXPECT_EQ(CountLines(log, "External styles for QL-4m loaded"), 1u);
    EXPECT_EQ(CountLines(log, " => 2 external styles loaded"), 1u);

    // The question about a new root folder counts them; No keeps them, Yes frees them.
    m_Vexa.Boxes().Clear();
    m_Vexa.Boxes().Push(IDNO);
    EXPECT_EQ(m_App->m_App.ConfirmRootDirectoryChange(&QL()), 1);
    EXPECT_EQ(m_Vexa.Boxes().LastText().rfind("Currently2 external styles in the style list\nrely on external styles", 0),
              0u);
    EXPECT_EQ(QL().GetStyleCount(STYLE_KIND_EXTERNAL), 2);
    m_Vexa.Boxes().Push(IDYES);
    EXPECT_EQ(m_App->m_App.ConfirmRootDirectoryChange(&QL()), 0);
    EXPECT_EQ(QL().GetStyleCount(STYLE_KIND_EXTERNAL), 0);
}

TEST_F(ExternalStylesPageTest, TheStylesPageShowsPagesAndFiltersTheStylesOfTheRootFolder)
{
    ASSERT_EQ(40, QL().GetStyleCount(STYLE_KIND_EXTERNAL));
    const int internal = QL().GetStyleCount(STYLE_KIND_INTERNAL);
    ASSERT_GE(internal, 35);
    EXPECT_EQ(CountLines(LogText(), " => 40 external styles loaded"), 1u);
    CMiruvoView* view = OpenStyles();
    ASSERT_NE(nullptr, view);

    // The category filter as the program keeps it: off.
    int mode = 0;
    {
        auto data = QL().LockData();
        mode = QL().m_Control.m_CategoryFilterMode;
    }
    if (mode == 1)
        Click(view, kSingleCategory.x, kSingleCategory.y);
    else if (mode == 2)
        Click(view, kMultiCategory.x, kMultiCategory.y);
    {
        auto data = QL().LockData();
        ASSERT_EQ(0, QL().m_Control.m_CategoryFilterMode);
    }

    // The first page: internal styles in the page's own colour.
    EXPECT_EQ(0, Kind(view->GetDisplay(0)->GetValue()));
    EXPECT_EQ(0, PinkIn(view, 0));

    // The last page: the last 35 external styles, every one in pink.
    Click(view, kLast.x, kLast.y);
    for (int cell = 0; cell < 35; ++cell) {
        SCOPED_TRACE(cell);
        const int value = view->GetDisplay(cell)->GetValue();
        EXPECT_EQ(STYLE_KIND_EXTERNAL, Kind(value));
        EXPECT_EQ(5 + cell, Index(value));
        EXPECT_GT(PinkIn(view, cell), 20);
    }
    // Back: the internal styles' tail, then the first five external styles.
    Click(view, kBack.x, kBack.y);
    EXPECT_EQ(STYLE_KIND_INTERNAL, Kind(view->GetDisplay(0)->GetValue()));
    EXPECT_EQ(0, PinkIn(view, 0));
    EXPECT_EQ(STYLE_KIND_EXTERNAL << 24 | 0, view->GetDisplay(30)->GetValue());
    EXPECT_EQ(STYLE_KIND_EXTERNAL << 24 | 4, view->GetDisplay(34)->GetValue());
    EXPECT_GT(PinkIn(view, 34), 20);
    // Forward: on from the sixth external style.
    Click(view, kForward.x, kForward.y);
    EXPECT_EQ(STYLE_KIND_EXTERNAL << 24 | 5, view->GetDisplay(0)->GetValue());

    // Category "Rock": of the external styles only the subfolder's two are left, after the
    // arranger's own Rock styles.
    Click(view, kSingleCategory.x, kSingleCategory.y);
    Click(view, kRockCategory.x, kRockCategory.y);
    {
        auto data = QL().LockData();
        ASSERT_EQ(1, QL().m_Control.m_CategoryFilterMode);
        ASSERT_EQ(3, QL().m_Control.m_SelectedCategories[0]);
    }
    Click(view, kLast.x, kLast.y);
    std::vector<std::string> shown;
    for (int cell = 0; cell < 35; ++cell) {
        const int value = view->GetDisplay(cell)->GetValue();
        if (Kind(value) != STYLE_KIND_EXTERNAL)
            continue;
        auto data = QL().LockData();
        const STYLE_TYPE* style = QL().GetStyle(Index(value), STYLE_KIND_EXTERNAL);
        ASSERT_NE(nullptr, style);
        shown.push_back(style->Name);
        EXPECT_EQ(3, style->Category);
        EXPECT_GT(PinkIn(view, cell), 20) << style->Name;
    }
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ((std::vector<std::string>{"Beat", "Shuffle"}), shown);
}
