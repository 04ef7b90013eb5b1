/*
 * Checks that reading a song promptly refuses a named pipe at the file's path, where a plain open
 * could wait for a writer, and leaves the pipe in place.
 */
#include <gtest/gtest.h>

#include "MidiFileTestHelpers.h"
#include "tests/support/FifoGuard.h"

TEST(MidiFileRead, AFifoInPlaceOfTheFileIsRefusedWithoutWaiting)
{
    SongFile file;
    for (const char* extension : {"mid", "mvs"}) {
        SCOPED_TRACE(extension);
        std::string fifo = file.BasePath() + "." + extension;
        ASSERT_TRUE(MakeFifo(fifo));
        ScriptedMessageBoxes boxes;
        CSongMIDI song;
        int result = 0;
        // The second letter decides: "mid" reads from 0, "mvs" from 8.
        long offset = extension[1] == 'v' ? 8 : 0;  // a song inside a suite file
        EXPECT_TRUE(ReturnsWithoutBlocking(fifo, [&] { result = file.Read(song, 0, false, offset); }));
        EXPECT_EQ(result, SMF_READ_NOT_OPENED);
        EXPECT_EQ(Texts(boxes), std::vector<std::string>{"Cannot open selected file\n\"" + fifo + "\"!"});
        EXPECT_TRUE(IsFifo(fifo));
    }
}
