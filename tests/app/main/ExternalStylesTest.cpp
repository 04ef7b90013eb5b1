// The external styles of the simulated QL-4m: the style files of its root folder and subfolders
// are read at start-up, the style page's switch of external styles is on and the styles are shown;
// changing the root folder asks about them and frees them only on Yes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/app/main/ArrangerProgram.h"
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
