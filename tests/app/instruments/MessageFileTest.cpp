// MIDI message files: the lines the reader takes (descriptions, numbers in both files, CS and VAR,
// BREAK, comments, separators, quotes), the lines it refuses with their texts (limits, checksums,
// tokens that are no number), meta lines of the exports, files written by the suite's exporter
// read back whole, and the store that holds the messages of large files compactly.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/instruments/MessageFile.h"
#include "bench/data/Rss.h"
#include "platform/base/Log.h"
#include "suite/CEventMIDI.h"
#include "suite/CSongPara.h"
#include "suite/CTrackMIDI.h"
#include "suite/Exporter.h"
#include "tests/app/instruments/MessageFileText.h"
#include "tests/suite/SuiteTestHelpers.h"
#include "tests/support/TempFolder.h"

namespace {

using Bytes = std::vector<BYTE>;

struct Read {
    MESSAGE_FILE_RESULT result;
    std::vector<MESSAGE_FILE_ENTRY> entries;
};

std::vector<MESSAGE_FILE_ENTRY> EntriesOf(const CMessageFileStore& store)
{
    std::vector<MESSAGE_FILE_ENTRY> entries;
    for (int i = 0; i < store.Count(); ++i)
        entries.push_back(store.Entry(i));
    return entries;
}

Read ReadText(const std::string& text, bool hexadecimal)
{
    Read read;
    CMessageFileStore store;
    read.result = ReadMessageFileText(text.data(), text.size(), hexadecimal, "f.mmh", 3, &store);
    read.entries = EntriesOf(store);
    return read;
}

// Reads the file at the path as file 0 or 1.
Read ReadPath(const std::string& path, int fileIndex = 0)
{
    Read read;
    CMessageFileStore store;
    read.result = ReadMessageFile(path.c_str(), fileIndex, &store);
    read.entries = EntriesOf(store);
    return read;
}

Bytes BytesOf(const MESSAGE_FILE_ENTRY& entry)
{
    return Bytes(entry.bytes, entry.bytes + entry.byteCount);
}

} // namespace

TEST(MessageFileTest, LinesAndTheMessagesTheyGive)
{
    struct Case {
        const char* line;
        bool hexadecimal;
        const char* description;
        Bytes bytes;
        int varIndex;
        int csIndex;
    };
    const Case cases[] = {
        {" \"Vol\" B0;07;VAR;", true, "Vol", {0xB0, 0x07, 0x00}, 2, -1},
        {"240 300 -1 +5", false, "No description", {0xF0, 0x2C, 0xFF, 0x05}, -1, -1},
        {"0x7F 7F 0X0a", true, "No description", {0x7F, 0x7F, 0x0A}, -1, -1},
        {"AA/BB;CC", true, "No description", {0xAA, 0xBB, 0xCC}, -1, -1},
        {"\"a; b /c\" 90 3C 64", true, "a; b /c", {0x90, 0x3C, 0x64}, -1, -1},
        {"\"only a description\"", true, "only a description", {}, -1, -1},
        // The GS data set of the manual: the checksum 41 over the whole line.
        {"F0 41 10 42 12 40 00 7F 00 CS F7", true, "No description",
         {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}, -1, 9},
        {"f0 41 10 00 00 54 12 01 02 03 04 05 cs f7", true, "No description",
         {0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x01, 0x02, 0x03, 0x04, 0x05, 0x71, 0xF7}, -1, 12},
        {"\"BREAK\" 100", false, "BREAK", {100}, -1, -1},
        {"12zz 0x", true, "No description", {0x12, 0x00}, -1, -1},
        {"FF", true, "No description", {0xFF}, -1, -1},  // a lone System Reset stays
        {"\"x\" B0 07 var\r", true, "x", {0xB0, 0x07, 0x00}, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Read read = ReadText(c.line, c.hexadecimal);
        EXPECT_TRUE(read.result.problems.empty());
        ASSERT_EQ(1u, read.entries.size());
        const MESSAGE_FILE_ENTRY& e = read.entries[0];
        EXPECT_STREQ(c.description, e.description);
        EXPECT_EQ(c.bytes, BytesOf(e));
        EXPECT_EQ(c.varIndex, e.varIndex);
        EXPECT_EQ(c.csIndex, e.csIndex);
        EXPECT_EQ(3, e.fileIndex);
    }
    // A decimal number of any length keeps its low 8 bits: 10^26 - 1 mod 256.
    Read big = ReadText("99999999999999999999999999", false);
    ASSERT_EQ(1u, big.entries.size());
    unsigned low = 0;
    for (int i = 0; i < 26; ++i)
        low = (low * 10 + 9) % 256;
    EXPECT_EQ(low, big.entries[0].bytes[0]);
}

TEST(MessageFileTest, CommentsAndEmptyLinesGiveNothing)
{
    Read read = ReadText("# comment\n* star\n/ slash\n\n   \t ;;\n\r\n90 3C 64\n", true);
    EXPECT_TRUE(read.result.problems.empty());
    EXPECT_TRUE(read.result.anyTokens);
    ASSERT_EQ(1u, read.entries.size());
    EXPECT_EQ((Bytes{0x90, 0x3C, 0x64}), BytesOf(read.entries[0]));

    Read none = ReadText("# only comments\n\n", true);
    EXPECT_FALSE(none.result.anyTokens);
    EXPECT_TRUE(none.entries.empty());
}

TEST(MessageFileTest, RefusedLinesSayWhyAndReadingGoesOn)
{
    std::string tooLong(2042, '1');
    std::string tooManyTokens;
    for (int i = 0; i < 511; ++i)
        tooManyTokens += "1 ";
    std::string tooManyBytes = "\"d\"";
    for (int i = 0; i < 201; ++i)
        tooManyBytes += " 1";
    std::string longDescription = "\"" + std::string(128, 'x') + "\" 1";
    struct Case {
        std::string line;
        const char* text;
    };
    const Case cases[] = {
        {tooLong, "Line 1 in file \"f.mmh\" too long!\nContent will be ignored"},
        {tooManyTokens, "Line 1 in file \"f.mmh\" has too many MIDI bytes!\nContent will be ignored"},
        {longDescription, "Error in line 1 in file \"f.mmh\"!\nDescription of message is too long\n(max 127 characters "
                          "allowed).\nMessage will be ignored!"},
        {tooManyBytes, "Error in line 1 in file \"f.mmh\"!\nMessage contains 201 bytes a nd is too long\n(max 200 bytes "
                       "allowed).\nMessage will be ignored!"},
        {"F0 43 10 CS F7", "Error in line 1 in file \"f.mmh\"!\nCannot compute checksum.\nMessage will be ignored!"},
        {"B0 ZZ 10", "Error in line 1 in file \"f.mmh\"!\n\"ZZ\" is not a number.\nMessage will be ignored!"},
        {"B0 07 \"quoted\"", "Error in line 1 in file \"f.mmh\"!\n\"\"quoted\"\" is not a number.\nMessage will be "
                             "ignored!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Read read = ReadText(c.line + "\n90 3C 64", true);
        ASSERT_EQ(1u, read.result.problems.size());
        EXPECT_STREQ(c.text, read.result.problems[0].GetString());
        ASSERT_EQ(1u, read.entries.size());  // the next line is read
    }
    // The limits themselves are taken.
    std::string atLimit = "\"" + std::string(127, 'x') + "\"";
    for (int i = 0; i < 200; ++i)
        atLimit += " 1";
    Read read = ReadText(atLimit, false);
    EXPECT_TRUE(read.result.problems.empty());
    ASSERT_EQ(1u, read.entries.size());
    EXPECT_EQ(200, read.entries[0].byteCount);
    // A decimal file reads hexadecimal digits as no number.
    EXPECT_EQ(1u, ReadText("B0", false).result.problems.size());
}

// The exports write meta events as FF lines, a text event with its characters before its type;
// sent, they would be a System Reset and stray bytes. They are left out without a box, however
// long their text.
TEST(MessageFileTest, MetaLinesAreLeftOut)
{
    const std::string longText(500, 'x');
    struct Case {
        std::string line;
        bool hexadecimal;
    };
    const Case cases[] = {
        {" \"META Set Tempo\" FF;51;03;07;A1;20;", true},
        {" \"META Track Name\" 255;Demo;3;68;101;109;111;", false},
        {" \"META Track Name\" FF;Track 1;03;54;72;61;63;6B;20;31;", true},
        {" \"META Lyric\" 255;say \"hi;5;115;97;121;32;34;104;105;", false},
        {" \"META Text\" 255;a/b;c;1;97;47;98;59;99;", false},
        {" \"META End of Track\" 255;;47;", false},
        {"ff 2f", true},
        {" \"META Copyright\" 255;" + longText + ";2;", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 60));
        Read read = ReadText(c.line + "\n \"Note\" 144;60;100;\n", c.hexadecimal);
        EXPECT_TRUE(read.result.problems.empty()) << read.result.problems[0].GetString();
        ASSERT_EQ(1u, read.entries.size());
        EXPECT_STREQ("Note", read.entries[0].description);
        EXPECT_TRUE(read.result.anyTokens);
    }
}

TEST(MessageFileTest, FilesByPathAndTheirKind)
{
    TempFolder folder("message-file");
    EXPECT_TRUE(IsHexadecimalMessageFile("a.mmh"));
    EXPECT_TRUE(IsHexadecimalMessageFile("a.MmH"));
    EXPECT_FALSE(IsHexadecimalMessageFile("a.mmd"));
    EXPECT_FALSE(IsHexadecimalMessageFile("mmh"));

    ASSERT_TRUE(WriteWholeFile(folder.File("m.mmd"), "\"Vol\" 176 7 VAR\r\n144 60 100\r\n"));
    CMessageFileStore store;
    MESSAGE_FILE_RESULT result = ReadMessageFile(folder.File("m.mmd").c_str(), 0, &store);
    EXPECT_TRUE(result.opened);
    EXPECT_EQ(2, result.added);
    std::vector<MESSAGE_FILE_ENTRY> entries = EntriesOf(store);
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ((Bytes{0xB0, 0x07, 0x00}), BytesOf(entries[0]));
    EXPECT_EQ((Bytes{0x90, 0x3C, 0x64}), BytesOf(entries[1]));

    result = ReadMessageFile(folder.File("missing.mmh").c_str(), 1, &store);
    EXPECT_FALSE(result.opened);
    result = ReadMessageFile(folder.Path().c_str(), 1, &store);  // a folder
    EXPECT_FALSE(result.opened);
    EXPECT_EQ(2, store.Count());
}

// Tracks written by the suite's exporter as *.mmd and *.mmh come back message by message: channel
// messages, SysEx up to 200 bytes; the meta events the exporter writes, text events among them, are
// left out.
TEST(MessageFileTest, ExportedTracksReadBack)
{
    TempFolder folder("message-export");
    CTrackMIDI track;
    std::vector<Bytes> messages = {{0x90, 0x3C, 0x64}, {0xB3, 0x07, 0x7F}, {0xC9, 0x05}, {0xE0, 0x00, 0x40}};
    Bytes sysEx{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    messages.push_back(sysEx);
    Bytes longSysEx{0xF0, 0x7D};
    while (longSysEx.size() < 199)
        longSysEx.push_back(static_cast<BYTE>(longSysEx.size() & 0x7F));
    longSysEx.push_back(0xF7);
    messages.push_back(longSysEx);
    int ticks = 0;
    // A track name, a tempo and a lyric of blanks, separators and a quote.
    const std::pair<BYTE, std::string> metas[] = {
        {0x03, "Demo"}, {0x51, "\x07\xA1\x20"}, {0x05, "a b;c\"d/"}};
    for (const auto& [type, data] : metas) {
        CEventMIDI meta = MakeExtended(0, 0xFF, type, data);
        track.InsertEventSorted(&meta);
    }
    for (const Bytes& m : messages) {
        CEventMIDI event;
        short length = static_cast<short>(m.size());
        ASSERT_EQ(0, event.SetFromBytes(m.data(), &length));
        event.m_Ticks = ticks += 10;
        track.InsertEventSorted(&event);
    }
    CSongPara para;
    for (int mode : {EXPORT_MODE_MESSAGES_DECIMAL, EXPORT_MODE_MESSAGES_HEX}) {
        SCOPED_TRACE(mode);
        CString base(folder.File("track").c_str());
        ExporterTrackASCII(&base, mode, -120, -1, -1, -1, -1, &para, &track, mode == EXPORT_MODE_MESSAGES_HEX, false,
                           false, false);
        const std::string path = folder.File(mode == EXPORT_MODE_MESSAGES_HEX ? "track.mmh" : "track.mmd");
        Read read = ReadPath(path);
        const MESSAGE_FILE_RESULT& result = read.result;
        const std::vector<MESSAGE_FILE_ENTRY>& entries = read.entries;
        EXPECT_TRUE(result.problems.empty()) << (result.problems.empty() ? "" : result.problems[0].GetString());
        ASSERT_EQ(messages.size(), entries.size());
        for (size_t i = 0; i < messages.size(); ++i)
            EXPECT_EQ(messages[i], BytesOf(entries[i])) << i;
    }
}

// The exporter's golden files, decimal and hexadecimal, give the same messages and no box; their
// track name is left out.
TEST(MessageFileTest, TheExportersGoldenFilesReadAlike)
{
    Read readDecimal = ReadPath(VEXA_SUITE_FIXTURES "/golden-track.mmd", 0);
    Read readHexadecimal = ReadPath(VEXA_SUITE_FIXTURES "/golden-track.mmh", 1);
    const MESSAGE_FILE_RESULT& d = readDecimal.result;
    const MESSAGE_FILE_RESULT& h = readHexadecimal.result;
    const std::vector<MESSAGE_FILE_ENTRY>& decimal = readDecimal.entries;
    const std::vector<MESSAGE_FILE_ENTRY>& hexadecimal = readHexadecimal.entries;
    ASSERT_TRUE(d.opened);
    ASSERT_TRUE(h.opened);
    EXPECT_TRUE(d.problems.empty()) << (d.problems.empty() ? "" : d.problems[0].GetString());
    EXPECT_TRUE(h.problems.empty()) << (h.problems.empty() ? "" : h.problems[0].GetString());
    ASSERT_EQ(15u, decimal.size());  // 18 lines, three of them meta events
    ASSERT_EQ(decimal.size(), hexadecimal.size());
    EXPECT_EQ((Bytes{0xB0, 0x00, 0x7A}), BytesOf(decimal[0]));
    EXPECT_STREQ("CONTROL Bank Select MSB", decimal[0].description);
    for (size_t i = 0; i < decimal.size(); ++i) {
        EXPECT_EQ(BytesOf(decimal[i]), BytesOf(hexadecimal[i])) << i;
        EXPECT_STREQ(decimal[i].description, hexadecimal[i].description);
    }
}

// A large file is kept in memory proportional to its size: the program's export form (a comment
// and an empty line around each message) and the densest file (a one-byte message per two
// characters), read from disk as the sender reads them, every message as written.
TEST(MessageFileTest, ALargeFileIsHeldInMemoryProportionalToItsSize)
{
    LogCapture log;  // a line for each meta event left out
    TempFolder folder("message-file-large");
    const MESSAGE_FILE_TEXT exported = MakeMessageFileText(4u << 20, false);
    std::string dense;
    while (dense.size() < (1u << 20))
        dense += "1\n";
    struct Case {
        const char* name;
        const std::string& text;
        size_t messages;
        double bytesPerByte;  // bound of what the store holds per byte of the file
    };
    const Case cases[] = {
        {"exported.mmd", exported.text, exported.count, 1.0},
        // Per message a record of 8 bytes and its byte.
        {"dense.mmd", dense, dense.size() / 2, 4.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(folder.Write(c.name, c.text));
        CMessageFileStore store;
        MESSAGE_FILE_RESULT result = ReadMessageFile(folder.File(c.name).c_str(), 0, &store);
        store.ShrinkToFit();
        EXPECT_TRUE(result.problems.empty());
        ASSERT_EQ(c.messages, static_cast<size_t>(store.Count()));
        // ... and the file's run.
        EXPECT_LE(static_cast<double>(store.BytesHeld()), c.bytesPerByte * static_cast<double>(c.text.size()) + 64);
    }
    CMessageFileStore store;
    ReadMessageFileText(exported.text.data(), exported.text.size(), false, "e.mmd", 0, &store);
    ASSERT_EQ(exported.messages.size(), static_cast<size_t>(store.Count()));
    for (size_t i = 0; i < exported.messages.size(); ++i)
        ASSERT_EQ(exported.messages[i], Bytes(store.Bytes(static_cast<int>(i)), store.Bytes(static_cast<int>(i)) +
                                                                                  store.ByteCount(static_cast<int>(i))))
            << i;
}

// A small store holds no more than its messages once shrunk (its records' last block is cut to
// them), and grows again past that block and the next without losing a message.
TEST(MessageFileTest, AShrunkStoreHoldsItsMessagesAndGrowsAgain)
{
    CMessageFileStore store;
    const auto add = [&store](int n) {
        const BYTE bytes[2] = {0x90, static_cast<BYTE>(n & 0x7F)};
        return store.Add(nullptr, bytes, 2, -1, -1, 0);
    };
    ASSERT_TRUE(add(0));
    store.ShrinkToFit();
    // One record of 8 bytes, the message's description and bytes, and the file's run.
    EXPECT_LE(store.BytesHeld(), 8u + 64u);
    for (int n = 1; n < 10000; ++n)
        ASSERT_TRUE(add(n)) << n;
    store.ShrinkToFit();
    ASSERT_EQ(10000, store.Count());
    for (int n = 0; n < store.Count(); ++n) {
        ASSERT_EQ(2, store.ByteCount(n)) << n;
        ASSERT_EQ(n & 0x7F, store.Bytes(n)[1]) << n;
    }
}

// A line longer than any message is refused as it is read: of a 256 MiB line of zero bytes (a
// sparse file) no more is held than a line may have, and the line after it is read (the whole file
// was held before). A file larger than the store can hold is refused before it is read.
TEST(MessageFileTest, ALongLineIsRefusedAsItIsReadAndAFileTooLargeBeforeIt)
{
    TempFolder folder("message-file-long");
    const std::string zeros = folder.File("zeros.mmd");
    constexpr off_t kLine = off_t{256} << 20;
    {
        std::ofstream out(zeros, std::ios::binary);
        out.seekp(kLine);
        out << "\n144 60 100\n";
        ASSERT_TRUE(out.good());
    }
    if (!ResetPeakResident())
        GTEST_SKIP() << "the system cannot reset the peak of resident memory";
    const double before = PeakResidentMiB();
    CMessageFileStore store;
    MESSAGE_FILE_RESULT result = ReadMessageFile(zeros.c_str(), 0, &store);
    EXPECT_LT(PeakResidentMiB() - before, 32.0) << "the long line was held";
    ASSERT_EQ(1u, result.problems.size());
    EXPECT_EQ(0, result.problems[0].Find("Line 1 in file")) << result.problems[0].GetString();
    EXPECT_NE(-1, result.problems[0].Find("too long!"));
    ASSERT_EQ(1, store.Count());
    EXPECT_EQ((Bytes{0x90, 0x3C, 0x64}), Bytes(store.Bytes(0), store.Bytes(0) + store.ByteCount(0)));
    EXPECT_EQ(2, result.firstMessageLine);

    // A line over two pieces of the read, one of the longest a line may be, one just past it.
    for (size_t length : {size_t{70000}, size_t{MESSAGE_FILE_MAX_LINE}, size_t{MESSAGE_FILE_MAX_LINE} + 1}) {
        SCOPED_TRACE(length);
        std::string text(length, ' ');
        text.replace(0, 8, "1 2 3 4 ");
        ASSERT_TRUE(folder.Write("bound.mmd", text + "\n5\n"));
        CMessageFileStore bound;
        MESSAGE_FILE_RESULT read = ReadMessageFile(folder.File("bound.mmd").c_str(), 0, &bound);
        const bool fits = length <= static_cast<size_t>(MESSAGE_FILE_MAX_LINE);
        EXPECT_EQ(fits ? 0u : 1u, read.problems.size());
        EXPECT_EQ(fits ? 2 : 1, bound.Count());
    }

    const std::string large = folder.File("large.mmh");
    {
        std::ofstream out(large, std::ios::binary);
        out << "90 3C 64\n";
        out.seekp(static_cast<off_t>(MESSAGE_FILE_MAX_SIZE));
        out << "\n";
        ASSERT_TRUE(out.good());
    }
    int progress = 0;
    MESSAGE_FILE_CALLS calls;
    calls.progress = [&progress](size_t, size_t) {
        ++progress;
        return true;
    };
    CMessageFileStore none;
    result = ReadMessageFile(large.c_str(), 0, &none, calls);
    EXPECT_TRUE(result.opened);
    EXPECT_TRUE(result.tooLarge);
    EXPECT_EQ(MESSAGE_FILE_MAX_SIZE + 1, result.size);
    EXPECT_EQ(0, progress) << "the file was read";
    EXPECT_EQ(0, none.Count());
}

// The messages of several files in one store: each keeps its description, bytes, variable and
// checksum bytes and file; a store taken into another keeps them, under the file it is given.
TEST(MessageFileTest, TheStoreKeepsEveryPartOfAMessage)
{
    const std::string one = " \"Vol\" B0 07 VAR\n90 3C 64\n";
    CMessageFileStore first;
    ReadMessageFileText(one.data(), one.size(), true, "a.mmh", 0, &first);
    const std::string text = " \"GS\" F0 41 10 42 12 40 00 7F 00 CS F7\n\"\" 80 3C 00\n\"BREAK\" 64\n";
    CMessageFileStore second;
    ReadMessageFileText(text.data(), text.size(), true, "b.mmh", 7, &second);
    ASSERT_EQ(3, second.Count());
    EXPECT_EQ(7, second.FileIndex(2));
    ASSERT_TRUE(first.Take(second, 1));
    EXPECT_TRUE(second.Empty());
    ASSERT_EQ(5, first.Count());
    struct Expected {
        const char* description;
        Bytes bytes;
        int varIndex;
        int csIndex;
        int fileIndex;
    };
    const Expected expected[] = {
        {"Vol", {0xB0, 0x07, 0x00}, 2, -1, 0},
        {"No description", {0x90, 0x3C, 0x64}, -1, -1, 0},
        {"GS", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}, -1, 9, 1},
        {"", {0x80, 0x3C, 0x00}, -1, -1, 1},
        {"BREAK", {0x64}, -1, -1, 1},
    };
    for (int i = 0; i < first.Count(); ++i) {
        SCOPED_TRACE(i);
        const Expected& e = expected[i];
        EXPECT_EQ(e.description, std::string(first.Description(i)));
        EXPECT_EQ(e.bytes, Bytes(first.Bytes(i), first.Bytes(i) + first.ByteCount(i)));
        EXPECT_EQ(e.varIndex, first.VarIndex(i));
        EXPECT_EQ(e.csIndex, first.CsIndex(i));
        EXPECT_EQ(e.fileIndex, first.FileIndex(i));
        const MESSAGE_FILE_ENTRY entry = first.Entry(i);
        EXPECT_STREQ(e.description, entry.description);
        EXPECT_EQ(e.fileIndex, entry.fileIndex);
    }
    EXPECT_TRUE(first.AnyVariable());
    first.Clear();
    EXPECT_TRUE(first.Empty());
    EXPECT_FALSE(first.AnyVariable());
    EXPECT_EQ(0u, first.BytesHeld());
}
