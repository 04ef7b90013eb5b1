/*
 * Checks CString as a text value: formatted output of any length, slices with arguments out of
 * range, searches and comparisons, edits in place, and bytes above 0x7F. Each test builds its own
 * strings, so they run in any order.
 */
#include <gtest/gtest.h>

#include "platform/base/Base.h"

TEST(CString, FormatGrowsBeyondTheSmallBuffer)
{
    CString s;
    s.Format("%s-%04d", std::string(300, 'x').c_str(), 7);
    // 300 letters, the dash and the four digits of "0007".
    EXPECT_EQ(s.GetLength(), 305);
    EXPECT_EQ(s.Right(5), "-0007");
    s.AppendFormat("%c", '!');
    EXPECT_EQ(s.Right(2), "7!");
}

TEST(CString, SlicingClampsOutOfRangeArguments)
{
    CString s("abcdef");
    EXPECT_EQ(s.Left(3), "abc");
    EXPECT_EQ(s.Left(99), "abcdef");
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Right(2), "ef");
    EXPECT_EQ(s.Mid(4), "ef");
    EXPECT_EQ(s.Mid(2, 2), "cd");
    EXPECT_EQ(s.Mid(10, 2), "");
    // The start is raised to 0 and the count stays 2, which gives characters 0 and 1.
    EXPECT_EQ(s.Mid(-3, 2), "ab");
}

TEST(CString, SearchAndCompare)
{
    CString s("C:\\a/b.mid");
    EXPECT_EQ(s.Find('a'), 3);
    EXPECT_EQ(s.Find('a', 4), -1);
    EXPECT_EQ(s.Find("b.m"), 5);
    EXPECT_EQ(s.ReverseFind('/'), 4);
    EXPECT_EQ(s.FindOneOf("/\\"), 2);
    EXPECT_EQ(CString("abc").CompareNoCase("ABC"), 0);
    EXPECT_LT(CString("abc").Compare("abd"), 0);
    EXPECT_TRUE(CString("x") == "x");
}

TEST(CString, EditingOperations)
{
    CString s("  a,b,,c  ");
    s.Trim();
    EXPECT_EQ(s, "a,b,,c");
    EXPECT_EQ(s.Replace(",", ";"), 3);
    EXPECT_EQ(s, "a;b;;c");
    EXPECT_EQ(s.Remove(';'), 3);
    s.MakeUpper();
    EXPECT_EQ(s, "ABC");
    s.Insert(1, "--");
    EXPECT_EQ(s, "A--BC");
    s.Delete(1, 2);
    EXPECT_EQ(s, "ABC");
    char* buffer = s.GetBuffer(10);
    // This zero ends the text: ReleaseBuffer, given no length, takes the new one from it, so "ABC"
    // becomes "A".
    buffer[1] = 0;
    s.ReleaseBuffer();
    EXPECT_EQ(s, "A");
}

TEST(CString, KeepsEightBitBytes)
{
    CString s("\x8D\xE4");
    EXPECT_EQ(s.GetLength(), 2);
    EXPECT_EQ(static_cast<unsigned char>(s[0]), 0x8D);
    s.MakeUpper();  // only ASCII letters change
    EXPECT_EQ(static_cast<unsigned char>(s[1]), 0xE4);
}
