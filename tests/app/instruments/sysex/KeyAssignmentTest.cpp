/*
 * Checks how a key assignment is turned into bytes and back. Expected records are built byte by
 * byte without the writer under test, so writer and reader are each held to the file format and
 * not just to each other. Assignments are filled through KeyAssignmentInit and KeyAssignmentSet,
 * sent through memory streams and compared key by key. Further tests feed in broken records, a
 * pipe and a real file, where the result code, the stream position and what a failed read leaves
 * in the assignment matter.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/instruments/KeyAssignment.h"
#include "platform/base/Files.h"
#include "platform/base/MessageBox.h"
#include "tests/support/TempFolder.h"

namespace {

using Bytes = std::vector<unsigned char>;

const char* const VersionMessage = "Version of file format of controller data file not supported!";

// Appends the value as four bytes, lowest first, whatever the byte order of the host: 129 becomes
// 81 00 00 00.
void PutInt(Bytes* bytes, std::int32_t value)
{
    // As an unsigned number a negative value has well-defined bytes to shift out: -1 gives FF four
    // times.
    const auto u = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        bytes->push_back(static_cast<unsigned char>(u >> shift));
}

// A record as the file holds it.
Bytes Record(std::int32_t version, const std::string& name, std::int32_t count,
             const std::vector<std::pair<int, std::int32_t>>& entries)
{
    Bytes bytes;
    PutInt(&bytes, version);
    PutInt(&bytes, static_cast<std::int32_t>(name.size()));
    bytes.insert(bytes.end(), name.begin(), name.end());
    // The count is stored as given and not compared with the entries, so a test can claim 3
    // entries and supply 2.
    PutInt(&bytes, count);
    for (const auto& [key, operation] : entries) {
        // An entry takes five bytes, one for the key and four for the operation. The single byte
        // still has room for the invalid keys 128 to 255.
        bytes.push_back(static_cast<unsigned char>(key));
        PutInt(&bytes, operation);
    }
    return bytes;
}

Bytes Written(const KEY_ASSIGNMENT& assignment)
{
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    EXPECT_NE(stream, nullptr);
    EXPECT_TRUE(KeyAssignmentWrite(&assignment, stream));
    // The close must come before the copy, because open_memstream brings buffer and size up to
    // date on a flush or close. The buffer then belongs to the caller, hence the free below.
    std::fclose(stream);
    Bytes bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

struct ReadResult {
    int result;
    long position;  // where the reader stopped
};

ReadResult Read(KEY_ASSIGNMENT* assignment, Bytes bytes)
{
    if (bytes.empty())
        bytes.push_back(0);  // fmemopen needs a buffer: one byte, no whole field
    const size_t size = bytes.size();
    FILE* stream = fmemopen(bytes.data(), size, "rb");
    EXPECT_NE(stream, nullptr);
    // Items of a braced list are evaluated from left to right, so ftell runs after the read and
    // tells where it ended.
    ReadResult got{KeyAssignmentRead(assignment, stream), std::ftell(stream)};
    std::fclose(stream);
    return got;
}

// Fills the assignment through KeyAssignmentSet, so the range rules apply here too: a pair with
// operation -1 or -2 leaves its key unassigned.
KEY_ASSIGNMENT Assigned(const std::string& name, const std::vector<std::pair<int, int>>& keys)
{
    KEY_ASSIGNMENT assignment;
    KeyAssignmentInit(&assignment);
    assignment.Name = name.c_str();
    for (const auto& [key, operation] : keys)
        KeyAssignmentSet(&assignment, key, operation);
    return assignment;
}

// Compares each key slot, so an assignment that should not be there fails just as a missing one
// does.
void ExpectSame(const KEY_ASSIGNMENT& a, const KEY_ASSIGNMENT& b)
{
    EXPECT_EQ(std::string(a.Name), std::string(b.Name));
    for (int key = 0; key < KEY_ASSIGNMENT_KEYS; ++key)
        EXPECT_EQ(a.Operations[key], b.Operations[key]) << "key " << key;
}

} // namespace

TEST(KeyAssignment, Operations)
{
    // Four pairs but a count of 3: operation -2 does not count as an assignment.
    KEY_ASSIGNMENT assignment = Assigned("Pad", {{0, 5}, {64, 12}, {127, 9}, {3, -2}});
    EXPECT_EQ(KeyAssignmentCount(&assignment), 3);
    // 77 is a marker that no key holds. If it is still there after a Get, the call left the output
    // alone, as it must for keys outside 0 to 127.
    int value = 77;
    KeyAssignmentGet(&assignment, 64, &value);
    EXPECT_EQ(value, 12);
    for (int key : {128, -1, 1000}) {
        value = 77;
        KeyAssignmentGet(&assignment, key, &value);
        EXPECT_EQ(value, 77) << key;
        KeyAssignmentSet(&assignment, key, 4);
    }
    EXPECT_EQ(KeyAssignmentCount(&assignment), 3);
    KeyAssignmentClear(&assignment);
    EXPECT_TRUE(assignment.Name.IsEmpty());
    EXPECT_EQ(KeyAssignmentCount(&assignment), 0);
    for (int operation : assignment.Operations)
        EXPECT_EQ(operation, 0);
}

TEST(KeyAssignment, RecordsAsWritten)
{
    // An empty record is 12 bytes: version 2, name length 0, count 0.
    KEY_ASSIGNMENT empty = Assigned("", {});
    EXPECT_EQ(Written(empty), Bytes({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // Keys 0 and 127 with operations 5 and 9, in key order.
    KEY_ASSIGNMENT ends = Assigned("Keys", {{127, 9}, {0, 5}, {60, -1}});
    // Key 60 with operation -1 shows up neither in the count nor as an entry. The record has 26
    // bytes: 4 version, 4 name length, 4 name, 4 count and two entries of 5.
    EXPECT_EQ(Written(ends), Record(2, "Keys", 2, {{0, 5}, {127, 9}}));

    // Every key assigned: the count is 128.
    std::vector<std::pair<int, int>> all;
    // The operations run from 1 to 37 and start over: key 36 gets 37, key 37 gets 1. None is 0,
    // which would mean unassigned and lower the count.
    for (int key = 0; key < 128; ++key)
        all.push_back({key, key % 37 + 1});
    std::vector<std::pair<int, std::int32_t>> entries(all.begin(), all.end());
    EXPECT_EQ(Written(Assigned("All", all)), Record(2, "All", 128, entries));
}

TEST(KeyAssignment, RoundTrips)
{
    std::vector<std::pair<int, int>> all;
    for (int key = 0; key < 128; ++key)
        all.push_back({key, 37 - key % 37});
    const KEY_ASSIGNMENT written[] = {
        Assigned("", {}),
        Assigned("Keys", {{0, 5}, {127, 9}}),
        Assigned("Every key", all),  // count 128: refused before, losing the assignments
        Assigned(std::string("Name \xE9\xE8 with high bytes"), {{36, 1}}),
    };
    for (const KEY_ASSIGNMENT& original : written) {
        const Bytes bytes = Written(original);
        KEY_ASSIGNMENT read = Assigned("", {});
        const ReadResult got = Read(&read, bytes);
        EXPECT_EQ(got.result, KEY_ASSIGNMENT_READ_OK) << original.Name;
        // The reader has to stop right behind its own record, neither short of it nor further on,
        // or a record that follows could not be read.
        EXPECT_EQ(got.position, static_cast<long>(bytes.size())) << original.Name;
        ExpectSame(read, original);
    }
}

TEST(KeyAssignment, ReadsRecordsOneAfterAnother)
{
    Bytes file = Written(Assigned("First", {{10, 3}}));
    const Bytes second = Written(Assigned("Second", {{20, 4}}));
    file.insert(file.end(), second.begin(), second.end());
    FILE* stream = fmemopen(file.data(), file.size(), "rb");
    ASSERT_NE(stream, nullptr);
    KEY_ASSIGNMENT a = Assigned("", {});
    KEY_ASSIGNMENT b = Assigned("", {});
    // Both reads share the stream with no seek in between, so the second starts wherever the first
    // one stopped.
    EXPECT_EQ(KeyAssignmentRead(&a, stream), KEY_ASSIGNMENT_READ_OK);
    EXPECT_EQ(KeyAssignmentRead(&b, stream), KEY_ASSIGNMENT_READ_OK);
    std::fclose(stream);
    ExpectSame(a, Assigned("First", {{10, 3}}));
    ExpectSame(b, Assigned("Second", {{20, 4}}));
}

TEST(KeyAssignment, DamagedRecords)
{
    // The expected assignments show how far a failed read gets. A bad version changes nothing, a
    // name is stored once it has been read whole, and entries take effect one by one: with count 3
    // and two entries present, both stay set although the result is an error. Key 50 reveals
    // whether old content survives; it goes to 0 just where the record lists it with operation 0.
    struct Case {
        const char* what;
        Bytes bytes;
        int result;
        bool message;
        KEY_ASSIGNMENT expected;  // read into a record that holds key 50 = 7
    } cases[] = {
        {"version 1", Record(1, "Old", 0, {}), KEY_ASSIGNMENT_READ_VERSION, true, Assigned("", {{50, 7}})},
        {"no version", {}, KEY_ASSIGNMENT_READ_VERSION, true, Assigned("", {{50, 7}})},
        {"half a version", {2, 0}, KEY_ASSIGNMENT_READ_VERSION, true, Assigned("", {{50, 7}})},
        {"count 129", Record(2, "Too many", 129, {}), KEY_ASSIGNMENT_READ_ERROR, false,
         Assigned("Too many", {{50, 7}})},
        {"negative count", Record(2, "N", -1, {}), KEY_ASSIGNMENT_READ_ERROR, false, Assigned("N", {{50, 7}})},
        {"no name length", {2, 0, 0, 0, 5}, KEY_ASSIGNMENT_READ_ERROR, false, Assigned("", {{50, 7}})},
        {"negative name length", {2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, KEY_ASSIGNMENT_READ_ERROR, false,
         Assigned("", {{50, 7}})},
        {"name beyond the file", {2, 0, 0, 0, 0x00, 0x00, 0x00, 0x40, 'A', 'B', 0, 0, 0, 0}, KEY_ASSIGNMENT_READ_ERROR,
         false, Assigned("", {{50, 7}})},
        {"name one byte beyond", {2, 0, 0, 0, 3, 0, 0, 0, 'A', 'B'}, KEY_ASSIGNMENT_READ_ERROR, false,
         Assigned("", {{50, 7}})},
        {"no count", {2, 0, 0, 0, 2, 0, 0, 0, 'A', 'B'}, KEY_ASSIGNMENT_READ_ERROR, false, Assigned("AB", {{50, 7}})},
        {"count beyond the file", Record(2, "C", 3, {{1, 2}, {2, 3}}), KEY_ASSIGNMENT_READ_ERROR, false,
         Assigned("C", {{1, 2}, {2, 3}, {50, 7}})},
        {"entry cut", [] {
             // The record shrinks from 23 to 21 bytes, which leaves the second entry its key and
             // half of its operation. Key 2 must therefore stay unassigned.
             Bytes b = Record(2, "C", 2, {{1, 2}, {2, 3}});
             b.resize(b.size() - 2);
             return b;
         }(),
         KEY_ASSIGNMENT_READ_ERROR, false, Assigned("C", {{1, 2}, {50, 7}})},
        {"keys above 127 and operations outside 0 to 37 dropped",
         Record(2, "D", 7, {{128, 5}, {255, 6}, {3, 38}, {4, -1}, {5, 37}, {50, 0}, {127, 1}}), KEY_ASSIGNMENT_READ_OK,
         false, Assigned("D", {{5, 37}, {127, 1}})},
        {"unlisted keys keep their operation", Record(2, "E", 1, {{3, 4}}), KEY_ASSIGNMENT_READ_OK, false,
         Assigned("E", {{3, 4}, {50, 7}})},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so that the count below covers the boxes of this one read.
        ScriptedMessageBoxes boxes;
        KEY_ASSIGNMENT read = Assigned("", {{50, 7}});
        EXPECT_EQ(Read(&read, c.bytes).result, c.result) << c.what;
        ExpectSame(read, c.expected);
        if (c.message) {
            ASSERT_EQ(boxes.Count(), 1u) << c.what;
            EXPECT_EQ(boxes.LastText(), VersionMessage);
        } else {
            EXPECT_EQ(boxes.Count(), 0u) << c.what;
        }
    }
    EXPECT_EQ(KeyAssignmentRead(nullptr, nullptr), KEY_ASSIGNMENT_READ_ERROR);
}

TEST(KeyAssignment, ReadsFromAStreamThatCannotSeek)
{
    // A pipe: the name is bounded by what arrives.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The name length is 0x00100000, or 1048576, but three characters follow.
    const Bytes bytes = {2, 0, 0, 0, 0x00, 0x00, 0x10, 0x00, 'A', 'B', 'C'};
    ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fds[1]);
    // The write end is closed by now, so the reader meets the end of the data instead of waiting
    // for more. The stream takes over the descriptor, and fclose closes it.
    FILE* stream = ::fdopen(fds[0], "rb");
    ASSERT_NE(stream, nullptr);
    KEY_ASSIGNMENT read = Assigned("", {});
    EXPECT_EQ(KeyAssignmentRead(&read, stream), KEY_ASSIGNMENT_READ_ERROR);
    std::fclose(stream);
    // The characters that arrived are kept here, while a seekable stream with too long a name
    // leaves the name empty.
    EXPECT_EQ(std::string(read.Name), "ABC");
}

TEST(KeyAssignment, WritesThroughAnAtomicFile)
{
    TempFolder folder("keys");
    const std::string path = folder.Path() + "/Controller.mvd";
    const KEY_ASSIGNMENT original = Assigned("Pad", {{0, 5}, {127, 9}});
    {
        // The block ends the life of the AtomicFile before the path is opened again for reading.
        AtomicFile file;
        ASSERT_TRUE(file.Open(path.c_str()));
        EXPECT_TRUE(KeyAssignmentWrite(&original, file.Stream()));
        ASSERT_TRUE(file.Commit());
    }
    FILE* stream = FOpenForReading(path.c_str());
    ASSERT_NE(stream, nullptr);
    KEY_ASSIGNMENT read = Assigned("", {});
    EXPECT_EQ(KeyAssignmentRead(&read, stream), KEY_ASSIGNMENT_READ_OK);
    std::fclose(stream);
    ExpectSame(read, original);

    // A write that fails is reported.
    FILE* full = std::fopen("/dev/full", "wb");
    if (!full)
        GTEST_SKIP() << "no /dev/full";
    // Without a buffer the device refuses the bytes during the write itself. With one, so small a
    // record could wait in memory and the error might not appear before fclose.
    std::setvbuf(full, nullptr, _IONBF, 0);
    EXPECT_FALSE(KeyAssignmentWrite(&original, full));
    std::fclose(full);
}
