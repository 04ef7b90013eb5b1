// The message sender's slots: control changes of the controller board, messages of the files with
// their variable and checksum bytes, the channel modes, disabled slots, files not selected, and the
// preview lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/instruments/CSenderMessages.h"
#include "app/instruments/MessageFile.h"

namespace {

using Bytes = std::vector<BYTE>;

CMessageFileStore Entries(const std::string& text, int fileIndex = 0)
{
    CMessageFileStore entries;
    ReadMessageFileText(text.data(), text.size(), true, "s.mmh", fileIndex, &entries);
    return entries;
}

// The messages of a call, made one by one as a send makes them.
struct Built {
    std::vector<SENDER_MESSAGE> messages;
    bool failed = false;
    CString error;
};

Built Build(const MESSAGE_SENDER_SETTINGS& settings, int slot, CMessageFileStore* entries,
            const std::vector<BYTE>& fileSelected)
{
    CSenderMessages plan;
    Built built;
    built.failed = !plan.Plan(settings, slot, entries, fileSelected);
    EXPECT_EQ(built.failed, plan.Failed());
    built.error = plan.Error();
    for (size_t n = 0; n < plan.Count(); ++n)
        built.messages.push_back(plan.Message(n));
    return built;
}

void PreviewLines(const SENDER_MESSAGE& message, std::vector<CString>* lines)
{
    for (int line = 0; line <= message.length; ++line)
        lines->push_back(SenderPreviewLine(message, line));
}

Bytes BytesOf(const SENDER_MESSAGE& message)
{
    return Bytes(message.bytes, message.bytes + message.length);
}

} // namespace

TEST(SenderMessagesTest, TheControllerBoardSendsOneControlChangePerSlot)
{
    MESSAGE_SENDER_SETTINGS settings;
    settings.mode = 0;
    settings.slotChoice[0] = 8;  // controller 7
    settings.slotValue[0] = 100;
    settings.slotChoice[2] = 11;  // controller 10
    settings.slotValue[2] = 64;
    settings.channel = 3;
    Built all = Build(settings, -1, nullptr, {});
    ASSERT_FALSE(all.failed);
    ASSERT_EQ(2u, all.messages.size());  // slot 2 disabled, skipped
    EXPECT_EQ((Bytes{0xB3, 7, 100}), BytesOf(all.messages[0]));
    EXPECT_EQ((Bytes{0xB3, 10, 64}), BytesOf(all.messages[1]));
    EXPECT_EQ(2, all.messages[1].slot);
    EXPECT_EQ(2, all.messages[0].varIndex);

    Built one = Build(settings, 2, nullptr, {});
    ASSERT_EQ(1u, one.messages.size());
    EXPECT_EQ(2, one.messages[0].slot);

    settings.channelMode = SENDER_CHANNEL_ALL;
    Built sixteen = Build(settings, 0, nullptr, {});
    ASSERT_EQ(16u, sixteen.messages.size());
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(0xB0 + c, sixteen.messages[static_cast<size_t>(c)].bytes[0]);
    EXPECT_TRUE(sixteen.messages[0].numbered);
    EXPECT_STREQ("CC  7 (Volume)", SenderControllerText(7).GetString());
}

TEST(SenderMessagesTest, FileMessagesTakeTheSliderAndTheirChecksum)
{
    CMessageFileStore entries =
        Entries("\"Data\" F0 41 10 00 00 54 12 01 02 03 04 VAR CS F7\n\"Note\" 90 3C 64\n\"S\" F0 7E 7F 09 01 F7\n");
    MESSAGE_SENDER_SETTINGS settings;
    settings.mode = 1;
    settings.channelMode = SENDER_CHANNEL_FROM_FILE;
    settings.slotChoice[0] = 2;  // message 0
    settings.slotValue[0] = 0x05;
    Built result = Build(settings, 0, &entries, {1});
    ASSERT_EQ(1u, result.messages.size());
    EXPECT_EQ((Bytes{0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x01, 0x02, 0x03, 0x04, 0x05, 0x71, 0xF7}),
              BytesOf(result.messages[0]));
    // The entry keeps the values of the last send.
    EXPECT_EQ(0x05, entries.Bytes(0)[11]);
    EXPECT_EQ(0x71, entries.Bytes(0)[12]);

    // All channels: the note sixteen times, the SysEx once; every message numbered.
    settings.slotChoice[0] = SENDER_CHOICE_ALL;
    settings.channelMode = SENDER_CHANNEL_ALL;
    result = Build(settings, -1, &entries, {1});
    ASSERT_EQ(18u, result.messages.size());
    EXPECT_EQ(0x90, result.messages[1].bytes[0]);
    EXPECT_EQ(0x9F, result.messages[16].bytes[0]);
    EXPECT_EQ(0xF0, result.messages[17].bytes[0]);
    EXPECT_EQ(18, result.messages[17].number);

    // A fixed channel changes channel messages only.
    settings.channelMode = SENDER_CHANNEL_FIXED;
    settings.channel = 9;
    result = Build(settings, 0, &entries, {1});
    ASSERT_EQ(3u, result.messages.size());
    EXPECT_EQ(0x99, result.messages[1].bytes[0]);
    EXPECT_EQ(0xF0, result.messages[2].bytes[0]);
}

TEST(SenderMessagesTest, UnselectedFilesDisabledSlotsAndBreaks)
{
    CMessageFileStore entries = Entries("\"A\" 90 3C 64\n", 0);
    CMessageFileStore second = Entries("\"BREAK\" C8\n\"B\" 80 3C 00\n", 1);
    ASSERT_TRUE(entries.Take(second, 1));
    MESSAGE_SENDER_SETTINGS settings;
    settings.mode = 1;
    settings.channelMode = SENDER_CHANNEL_ALL;
    settings.slotChoice[1] = 2;  // "A", file 0
    settings.slotChoice[3] = 3;  // "BREAK", file 1
    settings.slotChoice[4] = 99;  // names no message
    // File 0 not selected: "A" is not taken; the disabled slots before and between are skipped.
    Built result = Build(settings, -1, &entries, {0, 1});
    ASSERT_EQ(1u, result.messages.size());
    // A pause is never repeated per channel, even with a first byte of a channel status.
    EXPECT_TRUE(result.messages[0].isBreak);
    EXPECT_EQ(0xC8, result.messages[0].bytes[0]);
    EXPECT_EQ(3, result.messages[0].slot);

    result = Build(settings, -1, &entries, {1, 1});
    ASSERT_EQ(17u, result.messages.size());
}

TEST(SenderMessagesTest, AChecksumThatCannotBeComputedStopsTheCall)
{
    // The variable byte stands where the header decides the form: read with 0, it is a known form.
    CMessageFileStore entries =
        Entries("\"Note\" 90 3C 64\n\"Moved\" F0 41 10 00 VAR 54 12 01 02 03 04 05 CS F7\n");
    ASSERT_EQ(2, entries.Count());
    MESSAGE_SENDER_SETTINGS settings;
    settings.mode = 1;
    settings.channelMode = SENDER_CHANNEL_FROM_FILE;
    settings.slotChoice[0] = 3;
    EXPECT_FALSE(Build(settings, 0, &entries, {1}).failed);
    settings.slotValue[0] = 5;
    Built result = Build(settings, 0, &entries, {1});
    EXPECT_TRUE(result.failed);
    EXPECT_TRUE(result.messages.empty());
    EXPECT_STREQ("Error inselected message (Moved) assigned to slider 1.\nCannot compute checksum.\nMessage cannot be "
                 "sent!",
                 result.error.GetString());
    settings.slotChoice[0] = SENDER_CHOICE_ALL;
    result = Build(settings, -1, &entries, {1});
    EXPECT_TRUE(result.failed);
    EXPECT_TRUE(result.messages.empty());  // the note before it goes neither
    EXPECT_STREQ("Error in message 2 (Moved) assigned to slider 1.\nCannot compute checksum.\nNot possible to send "
                 "messages!",
                 result.error.GetString());
}

TEST(SenderMessagesTest, PreviewLinesAndWhatSlotsVary)
{
    CMessageFileStore entries = Entries("\"V\" B0 07 VAR\n\"C\" F0 41 10 42 12 40 00 7F 00 CS F7\n");
    MESSAGE_SENDER_SETTINGS settings;
    settings.mode = 1;
    settings.channelMode = SENDER_CHANNEL_FROM_FILE;
    settings.slotChoice[0] = 2;
    settings.slotValue[0] = 0x40;
    settings.slotChoice[1] = 3;
    Built result = Build(settings, -1, &entries, {1});
    ASSERT_EQ(2u, result.messages.size());
    std::vector<CString> lines;
    PreviewLines(result.messages[0], &lines);
    PreviewLines(result.messages[1], &lines);
    ASSERT_EQ(3u + 1u + 11u + 1u, lines.size());
    EXPECT_STREQ("001\tB0\t176", lines[0].GetString());
    EXPECT_STREQ("003 var\t40\t064", lines[2].GetString());
    EXPECT_STREQ("----------------------", lines[3].GetString());
    EXPECT_STREQ("010 cs\t41\t065", lines[13].GetString());
    settings.channelMode = SENDER_CHANNEL_ALL;
    result = Build(settings, 0, &entries, {1});
    lines.clear();
    PreviewLines(result.messages[15], &lines);
    EXPECT_STREQ("016-001\tBF\t191", lines[0].GetString());

    EXPECT_TRUE(SenderSlotVaries(settings, 0, entries));
    EXPECT_FALSE(SenderSlotVaries(settings, 1, entries));
    EXPECT_FALSE(SenderSlotVaries(settings, 2, entries));
    settings.slotChoice[1] = SENDER_CHOICE_ALL;
    EXPECT_TRUE(SenderSlotVaries(settings, 1, entries));
    settings.mode = 0;
    settings.slotChoice[2] = 1;
    EXPECT_TRUE(SenderSlotVaries(settings, 2, entries));
}

// The preview a plan makes line by line is the lines of its messages one after the other: channel
// messages on all sixteen channels, a SysEx with its checksum, a pause and a message of no bytes,
// across two slots.
TEST(SenderMessagesTest, ThePlansLinesAreThoseOfItsMessages)
{
    CMessageFileStore entries = Entries("\"V\" B0 07 VAR\n\"C\" F0 41 10 42 12 40 00 7F VAR CS F7\n\"BREAK\" 10\n"
                                        "\"Empty\"\n\"N\" 90 3C 64\n");
    MESSAGE_SENDER_SETTINGS settings;
    settings.mode = 1;
    settings.slotChoice[0] = SENDER_CHOICE_ALL;
    settings.slotValue[0] = 0x11;
    settings.slotChoice[2] = 3;  // "C"
    settings.slotValue[2] = 0x22;
    for (int channelMode : {SENDER_CHANNEL_FROM_FILE, SENDER_CHANNEL_FIXED, SENDER_CHANNEL_ALL}) {
        SCOPED_TRACE(channelMode);
        settings.channelMode = channelMode;
        settings.channel = 5;
        CSenderMessages plan;
        ASSERT_TRUE(plan.Plan(settings, -1, &entries, {1}));
        std::vector<CString> lines;
        for (size_t n = 0; n < plan.Count(); ++n)
            PreviewLines(plan.Message(n), &lines);
        ASSERT_EQ(lines.size(), plan.LineCount());
        for (size_t l = 0; l < lines.size(); ++l)
            EXPECT_STREQ(lines[l].GetString(), plan.Line(l).GetString()) << l;
        // Slot 0 after slot 2 wrote its value: each message carries its own slot's.
        const SENDER_MESSAGE last = plan.Message(plan.Count() - 1);
        EXPECT_EQ(2, last.slot);
        EXPECT_EQ(0x22, last.bytes[8]);
        EXPECT_EQ(0x11, plan.Message(channelMode == SENDER_CHANNEL_ALL ? 16 : 1).bytes[8]);
        EXPECT_EQ(channelMode == SENDER_CHANNEL_ALL ? 16u + 1u + 1u + 1u + 16u + 1u : 6u, plan.Count());
    }
}
