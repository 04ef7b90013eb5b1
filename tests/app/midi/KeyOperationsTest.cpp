// The key-operation table and the layouts of the MIDI threads' messages.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/midi/AppMidi.h"
#include "app/shared/ThreadMessages.h"

namespace {

using Bytes = std::vector<BYTE>;

// Builds key operations for given channels and compares the finished messages byte by byte with
// the expected ones, where an empty list means that nothing may be built. It then checks names and
// patch kinds at single places of the table, and the packing of ids, lengths and ring numbers into
// the words of thread messages. The build cases run against the program's own table, so a build
// that wrote into it would spoil later cases. The layout tests pack a value, then read it back or
// compare it with the bits written out by hand.
struct BuildCase {
    int operation;
    int channel;
    std::vector<Bytes> messages;
};

TEST(KeyOperations, BuildPatchesACopyForTheChannel)
{
    // The channel counts from 0 and goes into the low four bits of the status byte: operation 4 on
    // channel 9 gives 0xC0 | 9 = 0xC9. 0xFA and 0xFC carry no channel, so operation 20 is built
    // even with channel -1, which stops operation 1.
    const BuildCase cases[] = {
        {1, 0, {{0xC0, 0x00}}},
        {4, 9, {{0xC9, 0x09}}},
        {19, 15, {{0xCF, 0x54}}},
        {20, -1, {{0xFA}}},
        {21, 7, {{0xFC}}},
        {25, 3,
         {{0xB3, 0x63, 0x4F}, {0xB3, 0x62, 0x1B}, {0xB3, 0x06, 0x7F}, {0xB3, 0x26, 0x00}, {0xB3, 0x63, 0x7F},
          {0xB3, 0x62, 0x7F}}},
        {36, 0,
         {{0xB0, 0x63, 0x4F}, {0xB0, 0x62, 0x19}, {0xB0, 0x06, 0x00}, {0xB0, 0x26, 0x00}, {0xB0, 0x63, 0x7F},
          {0xB0, 0x62, 0x7F}}},
        {1, -1, {}},   // the channel is off
        {1, 16, {}},
        {0, 0, {}},    // no operation
        {38, 0, {}},   // beyond the table
        {-5, 0, {}},
    };
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.operation);
        BYTE messages[KEY_OPERATION_MAX_MESSAGES][KEY_OPERATION_MAX_LENGTH];
        int length = 0;
        // One length serves all messages of an operation, so the rows are cut alike below. A count
        // of 0 leaves the list empty, as the refused cases expect.
        int count = KeyOperationBuild(c.operation, c.channel, messages, &length);
        std::vector<Bytes> built;
        for (int m = 0; m < count; ++m)
            built.emplace_back(messages[m], messages[m] + length);
        EXPECT_EQ(c.messages, built);
    }
    // The table keeps its own bytes, whatever was built from it.
    EXPECT_EQ(0xC0, KeyOperationTable[4].Bytes[0]);
    // Operation 25 was built above for channel 3; patching the table itself would leave 0xB3 here.
    EXPECT_EQ(0xB0, KeyOperationTable[25].Bytes[0]);
}

TEST(KeyOperations, NamesAndKinds)
{
    EXPECT_STREQ("-- No assignment --", KeyOperationTable[0].Name);
    EXPECT_STREQ("Fill Down 2", KeyOperationTable[9].Name);
    EXPECT_STREQ("Intro 4", KeyOperationTable[14].Name);
    EXPECT_STREQ("Drums Un-Mute", KeyOperationTable[23].Name);
    EXPECT_STREQ("ACC 6 Un-Mute", KeyOperationTable[37].Name);
    EXPECT_EQ(KEY_PATCH_STYLE_CONTROL, KeyOperationPatchKind(11));
    EXPECT_EQ(KEY_PATCH_PERFORMANCE, KeyOperationPatchKind(30));
    EXPECT_EQ(KEY_PATCH_NONE, KeyOperationPatchKind(20));
    // 40 lies past the last operation, 37, and must answer like an operation without a channel.
    EXPECT_EQ(KEY_PATCH_NONE, KeyOperationPatchKind(40));
}

TEST(ThreadMessageLayouts, ProcessingMessagesKeepTheSendersIdWhole)
{
    // The id shares its word with the length and the flag, so the negative ids show that the sign
    // survives the packing.
    for (int id : {0, 1, 3, -1, -101, -103, -110}) {
        SCOPED_TRACE(id);
        WPARAM shortMessage = ProcMessageWParam(id, 3, PROC_MESSAGE_SHORT);
        EXPECT_EQ(id, ProcMessageSenderId(shortMessage));
        EXPECT_EQ(3, ProcMessageLength(shortMessage));
        EXPECT_TRUE(ProcMessageIsShort(shortMessage));
        // 256 is the length of a full ring slot and needs nine bits; one byte for the length would
        // turn it into 0. The 77 is a ring number, which must not disturb the id or the length.
        WPARAM sysex = ProcMessageWParam(id, 256, 0, 77);
        EXPECT_EQ(id, ProcMessageSenderId(sysex));
        EXPECT_EQ(256, ProcMessageLength(sysex));
        EXPECT_FALSE(ProcMessageIsShort(sysex));
        EXPECT_EQ(77u, MessageRingNumberOf(sysex));
    }
    EXPECT_NE(ProcMessageWParam(0, 3, PROC_MESSAGE_SHORT) & PROC_MESSAGE_ID_MASK,
              ProcMessageWParam(1, 3, PROC_MESSAGE_SHORT) & PROC_MESSAGE_ID_MASK);
}

TEST(ThreadMessageLayouts, PartChangedAndStatusWords)
{
    WPARAM changed = PartChangedWParam(-101, 3);
    // -101 in 16 bits is 65536 - 101 = 65435 = 0xFF9B; without the cut to 16 bits its sign would
    // run into the part number above.
    EXPECT_EQ(0xFF9Bu, changed & 0xFFFF);
    EXPECT_EQ(3u, changed >> 16);
    EXPECT_EQ(-101, PartChangedInstrumentId(changed));
    EXPECT_EQ(-120, PartChangedInstrumentId(PartChangedWParam(-120, 0)));
    // The id is stored with 1024 added, which keeps these negative ids positive: 1 becomes 1025
    // and -101 becomes 923. The second argument starts at bit 16, and the third sets bit 30.
    EXPECT_EQ(static_cast<WPARAM>(1) << 30 | 4u << 16 | 1025u, PackStatusParam(1, 4, 1));
    EXPECT_EQ(3u << 16 | 923u, PackStatusParam(-101, 3, 0));
}

TEST(ThreadMessageLayouts, LookUpTableSubPartForm)
{
    // As the parts post it: wParam value << 8 | channel, lParam sub-part << 4 | code (part above).
    EXPECT_EQ(static_cast<WPARAM>(0x123456) << 8 | 5, LutSetCcWParam(5, 0x123456));
    // Part 2, sub-part 7 and code 1 give 0x200000 + 0x70 + 1 = 0x200071.
    EXPECT_EQ(static_cast<LPARAM>(2) << 20 | 7 << 4 | 1, LutSetCcLParam(1, 7, 2));
}

} // namespace
