/*
 * Tests callbacks registered per thread, the split of a path into folder and name, and the packing
 * of names into MIDI messages. Packing takes the characters and a closing zero as one stream of
 * 8-bit units and cuts it into 7-bit bytes, so a packed byte stays below 0x80. The tests follow
 * this format from EncryptName to DecryptName and on to SysExDecryptString, which finds the packed
 * name inside a reply. Preset marker values in buffers and texts show whether a call wrote to
 * them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "suite/Miruvo.h"

namespace {

// The callback gets no user data, so the count lives in a global that the test resets before use.
int g_ProgressCalls = 0;
int ProgressCallback(int position, int range)
{
    ++g_ProgressCalls;
    // A range of 0 would divide by zero here, so ProgressBarUpdate has to answer without calling
    // it.
    return position * 100 / range;
}
int ConnectCallback(int request, int instrument)
{
    // Keeps both arguments visible: 1 and 7 give 1007, swapped they would give 7001.
    return request * 1000 + instrument;
}

std::string Hex(const unsigned char* bytes, int count)
{
    std::string out;
    char buffer[4];
    for (int i = 0; i < count; ++i) {
        std::snprintf(buffer, sizeof buffer, "%02X ", bytes[i]);
        out += buffer;
    }
    return out;
}

} // namespace

TEST(Callbacks, RegisteredPerThread)
{
    CALLBACK_VARIABLES record{};
    EXPECT_EQ(CallbackSetProgressBarUpdate(ProgressCallback, &record), 0);
    EXPECT_EQ(CallbackSetConnectDevice(ConnectCallback, &record), 0);
    EXPECT_EQ(record.pProgressBarUpdate, &ProgressCallback);
    EXPECT_EQ(record.pConnectDevice, &ConnectCallback);
    EXPECT_EQ(CallbackGetVariables()->pProgressBarUpdate, &ProgressCallback);

    g_ProgressCalls = 0;
    EXPECT_EQ(ProgressBarUpdate(25, 50), 50);
    EXPECT_EQ(ProgressBarUpdate(3, 0), 0);  // range 0: nothing is called
    EXPECT_EQ(g_ProgressCalls, 1);
    EXPECT_EQ(ConnectDevice(1, 7), 1007);

    // Another thread sees none of them and gets a zeroed block of its own.
    int progress = -1, connect = -1;
    // Non-null at first, so the null checks below prove that the thread's block was copied over
    // them.
    CALLBACK_VARIABLES seen{&ProgressCallback, &ConnectCallback};
    std::thread([&] {
        progress = ProgressBarUpdate(25, 50);
        connect = ConnectDevice(1, 7);
        seen = *CallbackGetVariables();
        CallbackSetConnectDevice(ConnectCallback, nullptr);  // its own, without a record
    }).join();
    EXPECT_EQ(progress, 0);
    EXPECT_EQ(connect, 0);
    EXPECT_EQ(seen.pProgressBarUpdate, nullptr);
    EXPECT_EQ(seen.pConnectDevice, nullptr);
    EXPECT_EQ(g_ProgressCalls, 1);

    // Null removes the registration, after which both calls answer 0 again.
    CallbackSetProgressBarUpdate(nullptr, nullptr);
    CallbackSetConnectDevice(nullptr, nullptr);
    EXPECT_EQ(ProgressBarUpdate(1, 2), 0);
    EXPECT_EQ(ConnectDevice(1, 2), 0);
}

TEST(PathHelpers, SplitAtTheLaterSeparator)
{
    // Either separator counts, and the one further right decides. It belongs to neither half, and
    // without one the folder is empty.
    struct Case { const char* path; const char* name; const char* folder; } cases[] = {
        {"C:\\a/b.mid", "b.mid", "C:\\a"},
        {"b.mid", "b.mid", ""},
        {"/home/u/songs/x.mid", "x.mid", "/home/u/songs"},
        {"/home/u\\songs\\y.mid", "y.mid", "/home/u\\songs"},
        {"dir/", "", "dir"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        CString path = c.path;
        EXPECT_EQ(RemovePath(&path), c.name) << c.path;
        EXPECT_EQ(ExtractPath(&path), c.folder) << c.path;
    }
    EXPECT_EQ(RemovePath(nullptr), "");
}

TEST(NamePacking, DocumentedBytes)
{
    // "A" and its zero are 01000001 00000000; cut into sevens and padded this is 0100000 1000000
    // 0000000, hence 20 40 00. Four units for "abc" make 32 bits and so 5 bytes.
    struct Case { std::string text; std::string bytes; int count; } cases[] = {
        {"abc", "30 58 4C 30 00 ", 5},
        {"", "00 00 ", 2},
        {"A", "20 40 00 ", 3},
    };
    for (const Case& c : cases) {
        unsigned char out[140];
        // 0xEE has its top bit set and so cannot be a packed byte.
        std::memset(out, 0xEE, sizeof out);
        int count = 0;
        CString text(c.text);
        EncryptName(&text, out, &count, 0, 0);
        EXPECT_EQ(count, c.count) << c.text;
        EXPECT_EQ(Hex(out, count), c.bytes) << c.text;
        EXPECT_EQ(out[count], 0xEE) << c.text;  // the byte behind is left alone
    }
}

TEST(NamePacking, LengthLimitsAndTheByteBehind)
{
    unsigned char out[141];
    int count = 0;
    CString longest(std::string(120, 'x'));
    std::memset(out, 0xEE, sizeof out);
    EncryptName(&longest, out, &count, 0, 0);
    // With the closing zero, 121 units make 968 bits, which need 139 bytes.
    EXPECT_EQ(count, 139);
    EXPECT_EQ(out[139], 0xEE);

    // Seven packed characters fill exactly eight bytes: the byte behind them is zeroed as well.
    CString six("sixchr");
    std::memset(out, 0xEE, sizeof out);
    EncryptName(&six, out, &count, 0, 0);
    EXPECT_EQ(count, 8);
    // A buffer therefore needs one byte more than the count whenever the number of units, closing
    // zero included, is a multiple of 7.
    EXPECT_EQ(out[8], 0);
    EXPECT_EQ(out[9], 0xEE);

    // Too long (also by leading positions), or a negative number of them: nothing is touched.
    struct Refused { int length, leading; } refused[] = {{121, 0}, {118, 3}, {5, -1}};
    // Text and leading positions share the limit of 120: 118 plus 3 is refused.
    for (const Refused& r : refused) {
        CString text(std::string(static_cast<size_t>(r.length), 'y'));
        std::memset(out, 0xEE, sizeof out);
        count = -7;
        EncryptName(&text, out, &count, r.leading, 0);
        EXPECT_EQ(count, -7) << r.length;
        EXPECT_EQ(out[0], 0xEE) << r.length;
    }
}

TEST(NamePacking, RoundTrips)
{
    // 7-bit characters come back as they were; 8-bit ones come back as their low 7 bits.
    struct Case { std::string text; std::string back; } cases[] = {
        {"Piano 1", "Piano 1"},
        {"", ""},
        {"Grand Piano & Strings (Layer) - 120 chars are allowed here", "Grand Piano & Strings (Layer) - 120 chars are allowed here"},
        {"Gr\xFC\xDF" "e", "Gr\x7C\x5F" "e"},
        {std::string(120, '~'), std::string(120, '~')},
    };
    for (const Case& c : cases) {
        for (int mode : {0, 1, 5}) {
            unsigned char out[140];
            int count = 0;
            CString text(c.text);
            EncryptName(&text, out, &count, 0, mode);  // the mode has no effect
            CString back = "stale";
            DecryptName(&back, out, count, nullptr, 0);
            EXPECT_EQ(std::string(back), c.back) << c.text << " mode " << mode;
        }
    }

    // Leading positions are packed as zero characters: skipped or dropped on unpacking.
    unsigned char out[140];
    int count = 0;
    CString text("Style");
    EncryptName(&text, out, &count, 3, 0);
    // Three leading zeros, five letters and the closing zero make 72 bits, rounded up to 11 bytes.
    EXPECT_EQ(count, 11);  // 9 characters
    for (int skip : {0, 3}) {
        CString back;
        DecryptName(&back, out, count, &skip, 0);
        EXPECT_EQ(back, "Style");
    }
    CString hex;
    int skip = 3;
    // Hex mode keeps zero characters: the skip removes the three leading ones and the closing one
    // shows as 00.
    DecryptName(&hex, out, count, &skip, 1);
    EXPECT_EQ(hex, ";53;74;79;6C;65;00");
}

TEST(NamePacking, UnpackingCountsSkipsAndModes)
{
    unsigned char packed[16];
    int count = 0;
    CString text("ABCDEFGHIJ");
    EncryptName(&text, packed, &count, 0, 0);

    // Only whole characters come out, bytes * 7 / 8 rounded down: 1 byte gives none, 3 give two.
    // The skip counts characters. Mode 9, and mode 2 with just four bytes, give an empty text.
    struct Case { int bytes; int skip; int mode; std::string text; } cases[] = {
        {1, 0, 0, ""},
        {0, 0, 0, ""},
        {2, 0, 0, "A"},
        {8, 0, 0, "ABCDEFG"},
        {8, 3, 0, "DEFG"},
        {8, 6, 0, "G"},  // character 6 starts in byte 7
        {3, 0, 1, ";41;42"},
        {4, 0, 2, ""},
        {4, 0, 9, ""},
    };
    for (const Case& c : cases) {
        CString out = "stale";
        int skip = c.skip;
        DecryptName(&out, packed, c.bytes, &skip, c.mode);
        EXPECT_EQ(std::string(out), c.text) << c.bytes << "/" << c.skip << "/" << c.mode;
    }
    CString out = "stale";
    DecryptName(&out, nullptr, 5, nullptr, 0);
    EXPECT_EQ(out, "");

    // Zero characters are dropped wherever they stand.
    CString withZero(std::string("a\0b", 3));
    EncryptName(&withZero, packed, &count, 0, 0);
    DecryptName(&out, packed, count, nullptr, 0);
    EXPECT_EQ(out, "ab");

    // Mode 2 with more than four bytes reports two numbers from bytes 3 and 4.
    unsigned char numbers[] = {0, 0, 0, 0x35, 0x27, 0};
    DecryptName(&out, numbers, 5, nullptr, 2);
    EXPECT_EQ(out, " 3 / 4 ");
}

namespace {

// A reply: F0, 23 header bytes, the packed name, checksum, F7.
std::vector<unsigned char> Reply(const std::string& name, int leading)
{
    std::vector<unsigned char> message(24, 0x10);
    message[0] = 0xF0;
    unsigned char packed[140];
    int count = 0;
    CString text(name);
    EncryptName(&text, packed, &count, leading, 0);
    message.insert(message.end(), packed, packed + count);
    message.push_back(0x00);
    message.push_back(0xF7);
    return message;
}

} // namespace

TEST(NamePacking, NameTextOfAReply)
{
    struct Case { int code; int leading; bool withStatus; std::string text; } cases[] = {
        {0x20006, 0, true, "Jazz Organ"},
        {0x2000D, 0, false, "Jazz Organ"},
        {0x4000A, 0, true, "Jazz Organ"},
        {0x40001, 3, true, "Jazz Organ"},
        {0x40005, 3, false, "Jazz Organ"},
        {0x2000F, 0, true, ";4A;61;7A;7A;00"},
        {0x12345, 0, true, "untouched"},
    };
    for (const Case& c : cases) {
        std::string name = c.code == 0x2000F ? "Jazz" : "Jazz Organ";
        std::vector<unsigned char> message = Reply(name, c.leading);
        // Without the status byte the pointer starts behind F0 and the size is one less, which
        // moves the name from offset 24 to 23.
        unsigned char* start = message.data() + (c.withStatus ? 0 : 1);
        short size = static_cast<short>(message.size() - (c.withStatus ? 0 : 1));
        MIDI_SYS_EX_TYPE type{c.code};
        CString text = "untouched";
        // The result is the length of the text after the call, even when an unknown code leaves it
        // alone: "untouched" gives 9.
        EXPECT_EQ(SysExDecryptString(&type, start, &size, c.withStatus, &text), static_cast<int>(c.text.size()));
        EXPECT_EQ(std::string(text), c.text) << std::hex << c.code;
    }

    MIDI_SYS_EX_TYPE type{0x20006};
    std::vector<unsigned char> message = Reply("Name", 0);
    // A first byte other than F0 is refused when the status byte is announced: the result is 0,
    // although the text stays.
    message[0] = 0x41;
    short size = static_cast<short>(message.size());
    CString text = "kept";
    EXPECT_EQ(SysExDecryptString(&type, message.data(), &size, true, &text), 0);
    EXPECT_EQ(text, "kept");

    // A message too short for a name gives the empty text.
    unsigned char shortMessage[] = {0xF0, 0x41, 0xF7};
    size = 3;
    EXPECT_EQ(SysExDecryptString(&type, shortMessage, &size, true, &text), 0);
    EXPECT_EQ(text, "");
}
