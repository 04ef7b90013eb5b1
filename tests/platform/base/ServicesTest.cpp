#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/base/Base.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

TEST(Clock, ManualClockReplacesTheSystemClockWhileInstalled)
{
    DWORD before = timeGetTime();
    {
        ManualClock clock;
        clock.SetMilliseconds(1000);
        // The time set before Install is kept: 1000, then 234 more, gives 1234.
        clock.Install();
        clock.Advance(234);
        EXPECT_EQ(timeGetTime(), 1234u);
        SYSTEMTIME t{};
        t.wYear = 2026;
        t.wMonth = 12;
        t.wDay = 13;
        clock.SetLocalTime(t);
        SYSTEMTIME got;
        GetLocalTime(&got);
        EXPECT_EQ(got.wDay, 13);
    }
    EXPECT_GE(timeGetTime(), before);  // the system clock is back
}

TEST(MessageBoxService, ScriptAnswersInOrderThenDefaults)
{
    ScriptedMessageBoxes boxes({IDNO});
    EXPECT_EQ(AfxMessageBox("first?", MB_YESNO), IDNO);
    // The one scripted answer is used up, so the buttons decide: the first one, Yes, by default,
    // and the second, No, with MB_DEFBUTTON2.
    EXPECT_EQ(AfxMessageBox("second?", MB_YESNO), IDYES);
    EXPECT_EQ(AfxMessageBox("third?", MB_YESNO | MB_DEFBUTTON2), IDNO);
    ASSERT_EQ(boxes.Count(), 3u);
    EXPECT_EQ(boxes.Shown()[0].text, "first?");
    EXPECT_EQ(boxes.LastText(), "third?");
}

TEST(MessageBoxService, DefaultAnswers)
{
    struct Case { UINT type; int answer; } cases[] = {
        {MB_OK, IDOK}, {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL}, {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_YESNO | MB_ICONEXCLAMATION, IDYES}, {MB_RETRYCANCEL, IDRETRY},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageBoxDefaultAnswer(c.type), c.answer) << c.type;
}

TEST(MessageBoxService, BoxFromAnotherThreadReachesTheScript)
{
    ScriptedMessageBoxes boxes({IDCANCEL});
    int answer = 0;
    // The join comes before the checks, so the answer is complete when this thread reads it.
    std::thread([&] { answer = ShowMessageBox("worker", MB_OKCANCEL, "VEXA"); }).join();
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(boxes.Shown()[0].caption, "VEXA");
}

TEST(ThreadLocalData, EachThreadHasItsOwnZeroedBlock)
{
    struct Tag {};
    struct Block { int value; };
    using Local = CThreadGlobal<Tag, Block>;
    Local::Get()->value = 5;
    int seen = -1;
    std::thread([&] {
        seen = Local::Get()->value;
        Local::Get()->value = 9;
    }).join();
    // The new thread found 0, not the 5 set here, and its 9 did not reach this thread's block.
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(Local::Get()->value, 5);
    Local::Detach();
    EXPECT_EQ(Local::Peek(), nullptr);
}

class FilesTest : public ::testing::Test {
protected:
    TempFolder m_Folder{"files"};
    fs::path m_Dir = m_Folder.Path();
};

TEST_F(FilesTest, DirectoryCreation)
{
    std::string one = (m_Dir / "one").string();
    EXPECT_EQ(CreateDirectoryOne(one.c_str()), DirResult::Created);
    EXPECT_EQ(CreateDirectoryOne(one.c_str()), DirResult::Exists);
    std::string orphan = (m_Dir / "missing" / "child").string();
    // A single create needs an existing parent; the tree call makes "missing" first and then
    // "child".
    EXPECT_EQ(CreateDirectoryOne(orphan.c_str()), DirResult::Failed);
    EXPECT_TRUE(CreateDirectoryTree(orphan.c_str()));
    EXPECT_TRUE(DirectoryExists(orphan.c_str()));
}

TEST_F(FilesTest, AtomicFileReplacesOnlyOnCommit)
{
    std::string target = (m_Dir / "song.mid").string();
    std::ofstream(target) << "old";
    {
        AtomicFile f;
        ASSERT_TRUE(f.Open(target.c_str()));
        std::fputs("half", f.Stream());
    }  // abandoned
    std::ifstream in(target);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "old");
    AtomicFile f;
    ASSERT_TRUE(f.Open(target.c_str()));
    std::fputs("new", f.Stream());
    ASSERT_TRUE(f.Commit());
    std::ifstream in2(target);
    std::string text2((std::istreambuf_iterator<char>(in2)), {});
    EXPECT_EQ(text2, "new");
    // One entry means that neither the abandoned nor the committed write left a temporary file
    // beside song.mid.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_Dir), fs::directory_iterator{}), 1);
    AtomicFile bad;
    EXPECT_FALSE(bad.Open((m_Dir / "no" / "such.mid").string().c_str()));
}
