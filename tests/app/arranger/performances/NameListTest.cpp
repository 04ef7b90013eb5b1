// The performance-list container: names received over MIDI, their rows and count, the letter
// filter and its paging, the mode change and the reset.
#include <gtest/gtest.h>

#include <string>

#include "app/arranger/CPerformanceLists.h"
#include "platform/base/MessageBox.h"
#include "tests/app/arranger/FakeArrangerApplication.h"

namespace {

// Drives one CPerformanceLists object through the rows a MIDI transfer fills and the filter that
// decides which of them show. A test first stores names by row, then sets a filter kind with its
// class arrays, and ApplyLetterFilter turns these into the visibility that IsVisible and
// StepVisibleBack read. Changed filter settings are therefore followed by another
// ApplyLetterFilter before the rows are asked again. The remaining tests follow the modified
// flags, which make a mode change ask first, and the release of records and arrays.
class NameList : public ::testing::Test {
protected:
    // SetModeValue sets the mode without the question SetMode may ask, so no application object is
    // needed here.
    void SetUp() override { m_Lists.SetModeValue(PERFORMANCE_MODE_NAMES); }
    // Rows are given out from 0 in the order of the arguments, so a test can refer to a name by
    // its position.
    void Names(std::initializer_list<const char*> names)
    {
        int i = 0;
        for (const char* name : names)
            m_Lists.SetReceivedName(i++, name);
    }
    CPerformanceLists m_Lists;
};

// The count is the highest row received plus one: row 998 alone makes it 999, although no earlier
// row was sent.
TEST_F(NameList, Row998IsTheLastOne)
{
    m_Lists.SetReceivedName(998, "Last");
    EXPECT_EQ(999, m_Lists.GetCount());
    EXPECT_TRUE(m_Lists.IsModified());
    // Rows outside 0 to 998 are dropped without touching the count.
    m_Lists.SetReceivedName(999, "Beyond");
    m_Lists.SetReceivedName(-1, "Before");
    EXPECT_EQ(999, m_Lists.GetCount());
    CString name;
    m_Lists.GetName(998, &name);
    EXPECT_STREQ("Last", name);
    // The string still holds "Last" from the call before, so this shows that a row out of range
    // empties it.
    m_Lists.GetName(999, &name);
    EXPECT_STREQ("", name);
    // The filter keeps to its rows with a full list.
    m_Lists.ApplyLetterFilter();
    EXPECT_TRUE(m_Lists.IsVisible(998));
    EXPECT_FALSE(m_Lists.IsVisible(999));
}

TEST_F(NameList, ANameOf256CharactersFillsItsRowAndALongerOneIsCut)
{
    const std::string full(256, 'x');
    // 258 characters go in and the first 256 come back; the "yz" is lost.
    m_Lists.SetReceivedName(3, (full + "yz").c_str());
    CString name;
    m_Lists.GetName(3, &name);
    EXPECT_EQ(full, std::string(name.GetString()));
    // A short name over a full row must end where it ends, with none of the old x characters
    // behind it.
    m_Lists.SetReceivedName(3, "Short");
    m_Lists.GetName(3, &name);
    EXPECT_STREQ("Short", name);
}

// Classes 0 to 25 are the letters without regard to case, 26 is a digit and 27 everything else. An
// empty name falls into 27 through its terminator, and so does 0xC4, which is negative where char
// is signed.
TEST(PerformanceLetters, ClassesOfTheFirstCharacter)
{
    struct Case {
        char first;
        int letterClass;
    };
    for (const Case& c : {Case{'A', 0}, Case{'a', 0}, Case{'Z', 25}, Case{'z', 25}, Case{'9', 26}, Case{'0', 26},
                          Case{'-', 27}, Case{'\0', 27}, Case{'\xC4', 27}}) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(c.letterClass, PerformanceLetterClass(c.first));
    }
}

TEST_F(NameList, TheLetterFilterHidesTheClassesSwitchedOff)
{
    Names({"alpha", "Beta", "9 to 5", "-dash", "Another"});
    // The flags start switched on: classes 1 and 26 are not set below, yet "Beta" and "9 to 5"
    // stay visible.
    m_Lists.AllocFilterArrays(PERFORMANCE_LETTER_CLASSES, 1);
    // Kind 2 looks up one flag for each class, so clearing class 0 hides both "alpha" and
    // "Another".
    m_Lists.m_FilterKind = 2;
    m_Lists.GetLetterFlags()[0] = 0;   // A
    m_Lists.GetLetterFlags()[27] = 0;  // other
    m_Lists.ApplyLetterFilter();
    EXPECT_FALSE(m_Lists.IsVisible(0));
    EXPECT_TRUE(m_Lists.IsVisible(1));
    EXPECT_TRUE(m_Lists.IsVisible(2));
    EXPECT_FALSE(m_Lists.IsVisible(3));
    EXPECT_FALSE(m_Lists.IsVisible(4));
    // One class: only the digits.
    m_Lists.m_FilterKind = 1;
    // Kind 1 compares with the selected class instead of the flags: "Beta" disappears although its
    // flag is still on.
    m_Lists.GetSelectedClasses()[0] = 26;
    m_Lists.ApplyLetterFilter();
    EXPECT_FALSE(m_Lists.IsVisible(1));
    EXPECT_TRUE(m_Lists.IsVisible(2));
    // Without the arrays no class is selected: everything shows.
    m_Lists.FreeFilterArrays();
    m_Lists.ApplyLetterFilter();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(m_Lists.IsVisible(i));
}

TEST_F(NameList, StepVisibleBackCountsVisibleEntriesDownToOne)
{
    Names({"A0", "B1", "A2", "B3", "A4", "B5"});
    m_Lists.AllocFilterArrays(PERFORMANCE_LETTER_CLASSES, 1);
    m_Lists.m_FilterKind = 2;
    m_Lists.GetLetterFlags()[1] = 0;  // the B entries hidden
    m_Lists.ApplyLetterFilter();
    struct Case {
        int count, start, steps, result;
    };
    // Rows 0, 2 and 4 are visible. The start row counts as a step if it shows, so 4 with 1 step
    // stays at 4 and with 2 steps reaches 2. A start of 100 begins at the last row, and running
    // out of rows or an empty list gives 0.
    for (const Case& c : {Case{6, 5, 1, 4}, Case{6, 4, 1, 4}, Case{6, 4, 2, 2}, Case{6, 100, 2, 2},
                          Case{6, 4, 3, 0}, Case{6, 5, 99, 0}, Case{0, 5, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << c.count << " " << c.start << " " << c.steps);
        EXPECT_EQ(c.result, m_Lists.StepVisibleBack(c.count, c.start, c.steps));
    }
}

TEST_F(NameList, EntryNamesExistOnlyForFileLists)
{
    Names({"One"});
    CString text("unchanged");
    EXPECT_EQ(1, m_Lists.GetEntryName(0, &text));
    EXPECT_STREQ("", text);
}

TEST_F(NameList, ChangingTheModeAnsweredNoKeepsEverything)
{
    FakeArrangerApplication app;
    Names({"One", "Two"});
    m_Lists.SetListNumber(17);
    app.m_BoxAnswers.push_back(IDNO);
    EXPECT_FALSE(m_Lists.SetMode(PERFORMANCE_MODE_FILE, &app));
    EXPECT_EQ(PERFORMANCE_MODE_NAMES, m_Lists.GetMode());
    EXPECT_EQ(17, m_Lists.GetListNumber());
    EXPECT_EQ(2, m_Lists.GetCount());
    ASSERT_EQ(1u, app.Boxes().size());
    EXPECT_EQ("If you change the current mode\nall modifications of the curent\nperformance list will be lost.\nDo you "
              "really want to change the mode?",
              app.Boxes()[0].text);
    // Yes: the mode changes, the list number is forgotten.
    app.m_BoxAnswers.push_back(IDYES);
    app.m_LoadAnswer = 0;
    // The refused change left the names modified, so the question comes again and takes the second
    // answer.
    EXPECT_TRUE(m_Lists.SetMode(PERFORMANCE_MODE_FILE, &app));
    EXPECT_EQ(PERFORMANCE_MODE_FILE, m_Lists.GetMode());
    EXPECT_EQ(-1, m_Lists.GetListNumber());
}

TEST_F(NameList, ResetFreesTheRecordsAndTheFilterArrays)
{
    CPerformanceList& list = m_Lists.List();
    list.SetFormat(32, 1252);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(0, list.AppendRecord(nullptr));
    m_Lists.AllocFilterArrays(PERFORMANCE_LETTER_CLASSES, 1);
    m_Lists.Reset();
    // Nothing left to leak (the sanitizer of the test build checks the rest).
    EXPECT_EQ(0, list.GetCount());
    EXPECT_EQ(0, list.GetCapacity());
    EXPECT_EQ(0, list.GetRecordLength());
    EXPECT_EQ(0, m_Lists.GetLetterFlagCount());
    EXPECT_EQ(nullptr, m_Lists.GetLetterFlags());
    EXPECT_EQ(0, m_Lists.GetSelectedClassCount());
    EXPECT_FALSE(m_Lists.IsModified());
    // Reset also leaves the names mode the fixture had set.
    EXPECT_EQ(PERFORMANCE_MODE_FILE, m_Lists.GetMode());
}

} // namespace

TEST_F(NameList, ClearingTheModifiedFlagsTakesTheModesListOrBoth)
{
    struct Case {
        int mode;
        bool both;
        bool listModified, namesModified;  // afterwards
    };
    const Case cases[] = {
        {PERFORMANCE_MODE_NAMES, false, true, false},
        {PERFORMANCE_MODE_FILE, false, false, true},
        {PERFORMANCE_MODE_NAMES, true, false, false},
        {PERFORMANCE_MODE_FILE, true, false, false},
    };
    for (const Case& c : cases) {
        m_Lists.SetModeValue(c.mode);
        // Both flags are raised again in each round, so a row of the table doesn't depend on the
        // one before.
        m_Lists.List().SetModified(true);
        m_Lists.Names().SetModified(true);
        if (c.both)
            m_Lists.ClearBothModified();
        else
            m_Lists.ClearModified();
        EXPECT_EQ(c.listModified, m_Lists.List().IsModified()) << c.mode << " " << c.both;
        EXPECT_EQ(c.namesModified, m_Lists.Names().IsModified()) << c.mode << " " << c.both;
        // IsModified reports a change in either list, whatever the mode. After ClearModified in
        // names mode the file list's flag still makes it true.
        EXPECT_EQ(c.listModified || c.namesModified, m_Lists.IsModified()) << c.mode << " " << c.both;
    }
}
