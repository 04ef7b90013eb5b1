// The small shared routines: time signature indexes and colour records.
#include <gtest/gtest.h>

#include "app/shared/ColourRecords.h"
#include "app/shared/TimeSignatures.h"

TEST(SmallRoutines, TimeSignaturesMapToTheirIndexes)
{
    // Numerator, denominator and expected index, with -1 for a signature that has none. Both
    // numbers must match: 4/4 is 0, yet 4/2 gives -1.
    const int table[][3] = {{4, 4, 0}, {3, 4, 1}, {2, 4, 2}, {12, 8, 3}, {6, 8, 4}, {2, 2, 5}, {5, 4, 6},
                            {3, 8, -1}, {7, 8, -1}, {4, 2, -1}, {0, 0, -1}};
    for (const auto& row : table)
        EXPECT_EQ(TimeSignatureToIndex(row[0], row[1]), row[2]) << row[0] << "/" << row[1];
    // Indexes 0 to 6 must survive the way to a signature and back.
    for (int index = 0; index < 7; ++index) {
        int numerator = 0, denominator = 0;
        EXPECT_EQ(IndexToTimeSignature(index, &numerator, &denominator), 0);
        EXPECT_EQ(TimeSignatureToIndex(numerator, denominator), index);
    }
    // A refused index, 7 just past the end or -1, returns 1 and leaves both outputs alone; 99 and
    // 98 would show a write.
    int numerator = 99, denominator = 98;
    EXPECT_EQ(IndexToTimeSignature(7, &numerator, &denominator), 1);
    EXPECT_EQ(IndexToTimeSignature(-1, &numerator, &denominator), 1);
    EXPECT_EQ(numerator, 99);
    EXPECT_EQ(denominator, 98);
}

TEST(SmallRoutines, ColourRecords)
{
    RGB_RECORD a{}, b{};
    RgbSet(&a, 255, 100, 0);
    EXPECT_EQ(a.red, 255);
    EXPECT_EQ(a.green, 100);
    EXPECT_EQ(a.blue, 0);
    EXPECT_EQ(RgbCopy(&b, &a), &b);
    EXPECT_EQ(b.green, 100);
    EXPECT_EQ(ReturnSelf(&a), &a);
    // One byte for each colour, with no padding after them.
    EXPECT_EQ(sizeof(RGB_RECORD), 3u);
}
