#include <gtest/gtest.h>

#include "ProfileTestFolder.h"
#include "platform/profile/Profile.h"
#include "tests/support/FifoGuard.h"

TEST(ProfileFile, AFifoInPlaceOfTheProfileIsNeitherReadNorReplaced)
{
    ProfileTestFolder folder;
    ASSERT_TRUE(MakeFifo(folder.File()));
    ProfileTestFolder::Reopen();
    CString value;
    EXPECT_TRUE(ReturnsWithoutBlocking(folder.File(), [&] { value = GetProfileString("Settings", "Name", "none"); }));
    EXPECT_EQ(std::string(value.GetString()), "none");
    BOOL written = TRUE;
    EXPECT_TRUE(
        ReturnsWithoutBlocking(folder.File(), [&] { written = WriteProfileString("Settings", "Name", "new"); }));
    EXPECT_FALSE(written);
    EXPECT_TRUE(IsFifo(folder.File()));
}
