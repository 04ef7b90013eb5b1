// The style folder scan over a temporary tree (categories by folder name, file names, running
// numbers per folder, symbolic links, the path limit) and performances of a list as styles.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/arranger/CPerformanceList.h"
#include "tests/app/arranger/ArrangerTestSupport.h"
#include "tests/stylelib/StyleFileBuilder.h"
#include "tests/support/TempFolder.h"

namespace {

// Collects what the scan writes to its list box so a test can compare it afterwards. A null text
// is stored as an empty string, because building a std::string from a null pointer is undefined.
class Lines : public CStyleScanOutput {
public:
    void AddString(const char* text) override { lines.push_back(text ? text : ""); }
    std::vector<std::string> lines;
};

// Builds the bytes of a two-section style file. Both sections get the same tempo and metre, so the
// expected values don't depend on which section a reader takes them from. The exponent is a power
// of two: 3 gives a denominator of 8, 2 gives 4. The tempo works out as 500000 / tempoMicros, so
// 5000 is 100 BPM and 4166 is 120 after rounding.
std::string StyleBytes(unsigned tempoMicros, int numerator, int exponent)
{
    stylefile::StyleFile file = stylefile::TwoSections();
    for (stylefile::Section* s : {&file.section0, &*file.section1}) {
        s->header.tempoMicros = tempoMicros;
        s->header.numerator = numerator;
        s->header.exponent = exponent;
    }
    const stylefile::Bytes bytes = file.Build();
    // The iterator pair keeps zero bytes inside the image, which a C string conversion would cut
    // off.
    return std::string(bytes.begin(), bytes.end());
}

class StyleScan : public ArrangerModelTest {
protected:
    void SetUp() override
    {
        ArrangerModelTest::SetUp();
        MakeModel(m_QL, INSTRUMENT_QL_4M);
        namespace fs = std::filesystem;
        fs::create_directories(m_Root.File("rock/My Rock"));
        fs::create_directories(m_Root.File("JAZZ"));
        const std::string waltz = StyleBytes(5000, 3, 3);  // 100 BPM, 3/8
        const std::string four = StyleBytes(4166, 4, 2);   // 120 BPM, 4/4
        ASSERT_TRUE(m_Root.Write("Song.STL", waltz));
        // Same valid content as Song.STL, so only the extension can keep it out of the count.
        ASSERT_TRUE(m_Root.Write("Song.sty", waltz));
        // The opposite case: the extension fits, but the content can't be read as a style.
        ASSERT_TRUE(m_Root.Write("Broken.stl", "not a style"));
        ASSERT_TRUE(m_Root.Write("rock/A.stl", four));
        // Mixed case in the extension must still match.
        ASSERT_TRUE(m_Root.Write("rock/B.Stl", four));
        ASSERT_TRUE(m_Root.Write("rock/My Rock/C.stl", waltz));
        ASSERT_TRUE(m_Root.Write("JAZZ/D.stl", four));
        // A loop back to the root: not followed.
        fs::create_directory_symlink(m_Root.Path(), m_Root.File("rock/Loop"));
    }
    // Returns each external style as "path|name" with its category, in model order. The texts are
    // copied while the lock is held, so the result stays usable after it is released.
    std::vector<std::pair<std::string, int>> External()
    {
        std::vector<std::pair<std::string, int>> styles;
        auto data = m_QL.LockData();
        for (int i = 0; i < m_QL.GetStyleCount(STYLE_KIND_EXTERNAL); ++i) {
            const STYLE_TYPE* s = m_QL.GetStyle(i, STYLE_KIND_EXTERNAL);
            styles.push_back({std::string(s->Path) + "|" + s->Name, s->Category});
        }
        return styles;
    }

    CInstrumentQL m_QL;
    TempFolder m_Root{"styles"};
};

TEST_F(StyleScan, FoldersGiveCategoriesAndOnlyStyleFilesAreRead)
{
    Lines lines;
    int counters[STYLE_CATEGORY_COUNT];
    // A non-zero start value shows that the scan resets the counters itself: category 1 gets no
    // style and must still end at 0, not 7.
    std::fill(std::begin(counters), std::end(counters), 7);
    // The last two flags choose what is kept: the first makes performances, the second adds
    // external styles. With both false, styles are only counted and listed.
    const int found = m_QL.LoadStylesFromDirectory(&m_App, nullptr, &lines, 0, counters, m_Root.Path().c_str(), "",
                                                   STYLE_CATEGORY_USER, false, true);
    EXPECT_EQ(5, found);
    // The order is part of the expectation: a folder's own files come before its subfolders, so
    // Song precedes JAZZ and rock, and A and B precede C. Song lies in the root and takes the
    // category passed in.
    const std::vector<std::pair<std::string, int>> expected = {
        {"|Song", 14}, {"/JAZZ|D", 7}, {"/rock|A", 3}, {"/rock|B", 3}, {"/rock/My Rock|C", 3},
    };
    EXPECT_EQ(expected, External());
    EXPECT_EQ(1, counters[14]);
    EXPECT_EQ(1, counters[7]);
    EXPECT_EQ(3, counters[3]);
    EXPECT_EQ(0, counters[1]);
    {
        auto data = m_QL.LockData();
        const STYLE_TYPE* song = m_QL.GetStyle(0, STYLE_KIND_EXTERNAL);
        EXPECT_EQ(100, song->Tempo);
        EXPECT_EQ(3, song->Numerator);
        EXPECT_EQ(8, song->Denominator);
        EXPECT_EQ(STYLE_KIND_EXTERNAL, song->Kind);
        EXPECT_EQ(127, song->BankMSB);
        EXPECT_EQ(127, song->BankLSB);
    }
    // Running numbers start at 1 in every folder.
    std::vector<std::string> numbered;
    // Only style rows start with a tab; the other lines, such as the summaries, are left out here.
    for (const std::string& line : lines.lines)
        if (line.rfind("\t", 0) == 0)
            numbered.push_back(line);
    const std::vector<std::string> rows = {
        "\t1\t100 \t3/8 \tSong", "\t1\t120 \t4/4 \tD", "\t1\t120 \t4/4 \tA", "\t2\t120 \t4/4 \tB", "\t1\t100 \t3/8 \tC",
    };
    EXPECT_EQ(rows, numbered);
    // The summary counts one folder alone: rock reports 2 although its category counter reaches 3,
    // since C belongs to the subfolder. The second check covers the singular wording.
    EXPECT_NE(std::find(lines.lines.begin(), lines.lines.end(),
                        "2 styles from \"" + m_Root.Path() + "/rock/*.stl\" added to category \"Rock\""),
              lines.lines.end());
    EXPECT_NE(std::find(lines.lines.begin(), lines.lines.end(),
                        "1 style from \"" + m_Root.Path() + "/*.stl\" added to category \"User\""),
              lines.lines.end());
}

TEST_F(StyleScan, WithoutAListBoxTheLinesGoToTheProgressAndNothingIsKeptWithoutAFlag)
{
    // The return value still counts all five styles found, even though no flag asks for them to be
    // kept.
    EXPECT_EQ(5, m_QL.LoadStylesFromDirectory(&m_App, nullptr, nullptr, 0, nullptr, m_Root.Path().c_str(), "",
                                              STYLE_CATEGORY_USER, false, false));
    EXPECT_TRUE(External().empty());
    const std::vector<std::string> progress = m_App.Progress();
    EXPECT_NE(std::find(progress.begin(), progress.end(), "    \t   2   \tB"), progress.end());
}

TEST_F(StyleScan, AFolderWhosePatternReachesTheLimitIsSkippedWithItsSubfolders)
{
    // The fixed part around the name is the root plus 12 characters. With a root of 40, for
    // example, the name gets 251 - 52 = 199. The sizes are unsigned, so the root must stay shorter
    // than 239 characters or the subtraction wraps.
    const size_t room = 251 - (m_Root.Path().size() + std::string("/rock//*.stl").size());
    const std::string longName(room, 'x');  // the pattern has exactly 251 characters
    std::filesystem::create_directories(m_Root.File("rock/" + longName + "/deeper"));
    ASSERT_TRUE(m_Root.Write("rock/" + longName + "/E.stl", StyleBytes(4166, 4, 2)));
    ASSERT_TRUE(m_Root.Write("rock/" + longName + "/deeper/F.stl", StyleBytes(4166, 4, 2)));
    // Still five: neither E nor F is counted.
    EXPECT_EQ(5, m_QL.LoadStylesFromDirectory(&m_App, nullptr, nullptr, 0, nullptr, m_Root.Path().c_str(), "",
                                              STYLE_CATEGORY_USER, false, true));
    const auto boxes = m_App.Boxes();
    // A single box shows that the subfolder "deeper" isn't reported on its own.
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Path \"" + m_Root.Path() + "/rock/" + longName + "/*.stl\" is too long.\nCannot consider styles in "
                                                                  "this directory!",
              boxes[0].text);
}

TEST_F(StyleScan, APerformanceBasedScanMakesAPerformancePerStyle)
{
    CPerformanceList list;
    m_QL.InitPerformanceRecordFormat(&list, &m_App);
    EXPECT_EQ(5, m_QL.LoadStylesFromDirectory(&m_App, &list, nullptr, 0, nullptr, m_Root.Path().c_str(), "",
                                              STYLE_CATEGORY_USER, true, false));
    EXPECT_EQ(5, list.GetCount());
    auto data = m_QL.LockData();
    ASSERT_EQ(5, m_QL.GetStyleCount(STYLE_KIND_PERFORMANCE));
    // C is the last of the five in scan order (Song, D, A, B, C), hence index 4 both here and in
    // the performance list.
    const STYLE_TYPE* c = m_QL.GetStyle(4, STYLE_KIND_PERFORMANCE);
    EXPECT_STREQ("C", c->Name);
    EXPECT_EQ(STYLE_KIND_PERFORMANCE, c->Kind);
    EXPECT_EQ(4, c->BankLSB);
    CString name;
    list.GetFieldText(4, &name, PERFORMANCE_FIELD_NAME);
    EXPECT_STREQ("C", name.GetString());
}

// ---- Performances as styles ---------------------------------------------------------------------

class PerformanceStyles : public ArrangerModelTest {
protected:
    void SetUp() override
    {
        ArrangerModelTest::SetUp();
        MakeModel(m_QL, INSTRUMENT_QL_4M);
        m_QL.InitPerformanceRecordFormat(&m_List, &m_App);
    }
    // Appends one performance, so its number equals the count of earlier calls. Byte 650 holding
    // 'P' marks it as using an external style. The numbers text carries numerator, denominator and
    // category. The tempo must fit into one byte.
    void Add(const char* name, bool external, const char* style, const char* numbers, int tempo)
    {
        QL_PERFORMANCE record{};
        record.Bytes[650] = external ? 'P' : 0;
        record.Bytes[PERFORMANCE_TEMPO] = static_cast<BYTE>(tempo);
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_GE(m_List.InsertPerformance(name, &record, style, numbers, INSERT_AT_TAIL, 0, &m_App), 0);
    }

    CInstrumentQL m_QL;
    CPerformanceList m_List;
};

TEST_F(PerformanceStyles, CodesAndTheStyleMade)
{
    // Fills numbers 0 to 130, with only the first and last marked external. This gives a number
    // above 127 and internal neighbours for the refusal code 999.
    for (int i = 0; i < 131; ++i) {
        const bool external = i == 0 || i == 130;
        Add(("P" + std::to_string(i)).c_str(), external, i == 0 ? "Groove Bass  .stl" : "/Rock/Party\\Wild.STL",
            " 3  4  5", 90 + i % 10);
    }
    struct Case {
        int number;
        int code;
    };
    // 131 is the first number past the end of the list and gets its own code, while 999 and 1000
    // are refused with -6. Numbers 1 and 129 exist but aren't external.
    const Case cases[] = {{-1, -5}, {999, -6}, {1000, -6}, {131, -99}, {1, 999}, {129, 999}};
    for (const Case& c : cases) {
        // A marker address that is compared but never dereferenced; it proves that a refused call
        // leaves the output pointer alone.
        STYLE_TYPE* style = reinterpret_cast<STYLE_TYPE*>(1);
        EXPECT_EQ(c.code, m_QL.AddPerformanceStyle(c.number, &m_List, &style, &m_App)) << c.number;
        EXPECT_EQ(reinterpret_cast<STYLE_TYPE*>(1), style);
    }
    // Refused calls must not leave a partly made style behind.
    EXPECT_EQ(0, m_QL.GetStyleCount(STYLE_KIND_PERFORMANCE));

    STYLE_TYPE* first = nullptr;
    ASSERT_EQ(0, m_QL.AddPerformanceStyle(0, &m_List, &first, &m_App));
    ASSERT_NE(nullptr, first);
    EXPECT_STREQ("Groove Bass", first->Name);  // trailing blanks and ".stl" gone
    EXPECT_EQ(3, first->Numerator);
    // Here the denominator is taken as written, not as an exponent like in a style file.
    EXPECT_EQ(4, first->Denominator);
    EXPECT_EQ(5, first->Category);  // from the numbers: no folder
    EXPECT_EQ(90, first->Tempo);
    EXPECT_EQ(STYLE_KIND_PERFORMANCE, first->Kind);
    EXPECT_EQ(122, first->BankMSB);
    EXPECT_EQ(0, first->BankLSB);
    EXPECT_EQ(0, first->Program);

    STYLE_TYPE* second = nullptr;
    ASSERT_EQ(0, m_QL.AddPerformanceStyle(130, &m_List, &second, &m_App));
    // The name starts after the last separator, be it slash or backslash, and the extension goes
    // regardless of case.
    EXPECT_STREQ("Wild", second->Name);
    EXPECT_STREQ("/Rock/Party", second->Path);
    EXPECT_EQ(3, second->Category);  // the folder's text wins
    EXPECT_EQ(1, second->BankLSB);
    // A program number ends at 127, so 130 wraps to 130 - 128 = 2.
    EXPECT_EQ(2, second->Program);
    // The position among the styles made, not the performance number 130.
    EXPECT_EQ(1, second->ListIndex);
    EXPECT_EQ(2, m_QL.GetStyleCount(STYLE_KIND_PERFORMANCE));
}

} // namespace
