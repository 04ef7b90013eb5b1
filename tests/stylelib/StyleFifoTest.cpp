/*
 * Puts a named pipe where the style file should be and checks that ReadFile returns 1 with a
 * message, since opening a pipe for reading normally waits for a writer.
 */
#include <gtest/gtest.h>

#include "tests/stylelib/StyleTestHelpers.h"
#include "tests/support/FifoGuard.h"

TEST(StyleMalformed, AFifoInPlaceOfTheFileIsRefusedWithoutWaiting)
{
    TempFolder folder("style");
    std::string fifo = folder.File("piped") + ".stl";
    ASSERT_TRUE(MakeFifo(fifo));
    ScriptedMessageBoxes boxes;
    CStyleZorvan style;
    // The path is passed without ".stl", yet the message must name the file with it.
    CString path(folder.File("piped").c_str());
    int result = 0;
    EXPECT_TRUE(ReturnsWithoutBlocking(fifo, [&] { result = style.ReadFile(&path, false, nullptr, nullptr, false); }));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(boxes.LastText(), "Cannot open selected file\n\"" + fifo + "\"!");
}
