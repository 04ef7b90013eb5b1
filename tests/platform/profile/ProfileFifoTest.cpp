/*
 * Puts a FIFO where the profile belongs: a read must give the default and a write must fail,
 * neither waiting for a peer, with the FIFO left in place and the reason logged.
 */
#include <gtest/gtest.h>

#include "platform/profile/Profile.h"
#include "tests/support/FifoGuard.h"
#include "tests/support/TestWorld.h"

TEST(ProfileFile, AFifoInPlaceOfTheProfileIsNeitherReadNorReplaced)
{
    TestWorld world;
    TestProfile& profile = world.Profile();
    ASSERT_TRUE(MakeFifo(profile.File()));
    TestProfile::Reopen();
    CString value;
    EXPECT_TRUE(ReturnsWithoutBlocking(profile.File(), [&] { value = GetProfileString("Settings", "Name", "none"); }));
    EXPECT_EQ(std::string(value.GetString()), "none");
    // Starts as TRUE, so that a call that never stores its result cannot pass.
    BOOL written = TRUE;
    EXPECT_TRUE(
        ReturnsWithoutBlocking(profile.File(), [&] { written = WriteProfileString("Settings", "Name", "new"); }));
    EXPECT_FALSE(written);
    EXPECT_TRUE(IsFifo(profile.File()));
    EXPECT_GT(world.Log().CountContaining("it is not a regular file"), 0u);
}
