// The pieces the host's MIDI bridges are made of: the byte stream cut into whole messages, and the
// ring of records between two threads.
#include <gtest/gtest.h>

#include <thread>

#include "tools/tqmx-host/CMidiMessageSplitter.h"
#include "tools/tqmx-host/CRecordRing.h"

namespace {

using Messages = std::vector<std::vector<uint8_t>>;

// Copies each message inside the callback, so the result does not depend on how long the
// splitter's own bytes stay valid.
Messages Split(const std::vector<uint8_t>& bytes)
{
    Messages messages;
    CMidiMessageSplitter splitter([&](const uint8_t* m, size_t n) { messages.emplace_back(m, m + n); });
    splitter.Put(bytes.data(), bytes.size());
    return messages;
}

} // namespace

TEST(MidiMessageSplitter, WholeMessagesFromAByteStream)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        Messages messages;
    };
    // In the first case 0x90 stays in force for 0x3E 0x41, while 0xC1 takes one data byte, so 0x05
    // and 0x06 become two messages. In the second, 0xF8 comes out ahead of the note it interrupts.
    const Case cases[] = {
        {"channel messages, running status spelled out",
         {0x90, 0x3C, 0x40, 0x3E, 0x41, 0xC1, 0x05, 0x06},
         {{0x90, 0x3C, 0x40}, {0x90, 0x3E, 0x41}, {0xC1, 0x05}, {0xC1, 0x06}}},
        {"real time inside a message and a SysEx, which go on",
         {0x90, 0x3C, 0xF8, 0x40, 0xF0, 0x43, 0xFE, 0x10, 0xF7},
         {{0xF8}, {0x90, 0x3C, 0x40}, {0xFE}, {0xF0, 0x43, 0x10, 0xF7}}},
        {"system common ends running status; stray data is dropped",
         {0x90, 0x3C, 0x40, 0xF3, 0x05, 0x3E, 0x40, 0xF6, 0x01},
         {{0x90, 0x3C, 0x40}, {0xF3, 0x05}, {0xF6}}},
        {"a status cuts a SysEx off; an end without a start is dropped",
         {0xF0, 0x01, 0x02, 0x80, 0x3C, 0x00, 0xF7, 0x12},
         {{0xF0, 0x01, 0x02}, {0x80, 0x3C, 0x00}}},
        {"data before any status", {0x3C, 0x40, 0xF2, 0x01, 0x02}, {{0xF2, 0x01, 0x02}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Split(c.bytes), c.messages);
    }
}

TEST(MidiMessageSplitter, ALongSysExComesInPiecesThatJoinUp)
{
    std::vector<uint8_t> sysEx(2500);
    sysEx.front() = 0xF0;
    // Data bytes stay below 0x80; a higher one would be a status and cut the SysEx off.
    for (size_t i = 1; i + 1 < sysEx.size(); ++i)
        sysEx[i] = static_cast<uint8_t>(i % 0x80);
    sysEx.back() = 0xF7;
    Messages pieces = Split(sysEx);
    // The count depends on kSysExPiece: a new piece size that cuts 2500 bytes differently needs
    // another number here.
    ASSERT_EQ(pieces.size(), 3u);
    std::vector<uint8_t> joined;
    for (const auto& piece : pieces) {
        EXPECT_LE(piece.size(), CMidiMessageSplitter::kSysExPiece);
        joined.insert(joined.end(), piece.begin(), piece.end());
    }
    EXPECT_EQ(joined, sysEx);
}

TEST(RecordRing, RecordsWholeInPiecesAndNeverOverwritten)
{
    CRecordRing ring(64);
    uint8_t a[] = {1, 2, 3};
    uint8_t big[70] = {};
    EXPECT_FALSE(ring.Push(big, sizeof(big)));  // never fits
    EXPECT_FALSE(ring.Push(a, 0));
    int pushed = 0;
    while (ring.Push(a, sizeof(a)))
        ++pushed;
    // A record of 3 bytes is reckoned at 5 in the ring: 12 records fill 60 of the 64 bytes, and
    // the 4 left over are too few.
    EXPECT_EQ(pushed, 64 / 5);
    ASSERT_EQ(ring.FrontLength(), 3u);
    uint8_t part[2];
    // Reads from offset 1 of the front record, hence 2 and 3; the record stays until Pop.
    ring.CopyFront(1, part, 2);
    EXPECT_EQ(part[0], 2);
    EXPECT_EQ(part[1], 3);
    ring.Pop();
    EXPECT_TRUE(ring.Push(a, sizeof(a)));  // room again, across the end
    int popped = 0;
    while (ring.FrontLength()) {
        uint8_t out[3];
        ring.CopyFront(0, out, 3);
        EXPECT_EQ(out[2], 3);
        ring.Pop();
        ++popped;
    }
    // One record was popped and one pushed since the count was taken, so 12 are still expected.
    EXPECT_EQ(popped, pushed);
    EXPECT_TRUE(ring.Empty());
}

TEST(RecordRing, OneProducerOneConsumer)
{
    CRecordRing ring(256);
    constexpr int kCount = 20000;
    std::thread producer([&] {
        for (int i = 0; i < kCount;) {
            // The first two bytes carry the low 16 bits of i, the last the length less one.
            // Lengths run 2, 3, 4 and round again: i = 2 stores 3 and pushes 4 bytes.
            uint8_t record[4] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 0, static_cast<uint8_t>(i % 3 + 1)};
            // The index moves on only after a successful push, so a full ring means a retry and
            // not a gap.
            if (ring.Push(record, record[3] + 1u))
                ++i;
            else
                std::this_thread::yield();
        }
    });
    int expected = 0;
    while (expected < kCount) {
        size_t length = ring.FrontLength();
        if (!length) {
            std::this_thread::yield();
            continue;
        }
        uint8_t record[4];
        // Copied before Pop, which gives the space back to the producer. Four bytes hold the
        // longest record.
        ring.CopyFront(0, record, length);
        ring.Pop();
        ASSERT_EQ(record[0] | record[1] << 8, expected & 0xFFFF);
        ASSERT_EQ(length, static_cast<size_t>(expected % 3 + 2));
        ++expected;
    }
    producer.join();
}
