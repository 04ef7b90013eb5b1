// The ring between the JACK process callback and the other threads: whole events or none, in
// order, across the ring's end, read in pieces; a producer and a consumer thread at once.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/midi/CJackEventRing.h"

namespace {

// Byte i is seed + 3i modulo 256, so a test can rebuild an event's contents from its length and
// seed alone, and a shifted or mixed-up event shows.
std::vector<BYTE> Event(size_t length, int seed)
{
    std::vector<BYTE> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<BYTE>(seed + i * 3);
    return bytes;
}

} // namespace

TEST(JackEventRing, EventsGoWholeInOrderAcrossTheEndAndInPieces)
{
    CJackEventRing ring(100);  // 128 bytes
    EXPECT_EQ(128u, ring.Capacity());
    EXPECT_EQ(64u, ring.MaxEvent());
    EXPECT_FALSE(ring.Push(1, Event(1, 0).data(), 0));
    EXPECT_FALSE(ring.Push(1, Event(65, 0).data(), 65));  // longer than half the ring
    for (int round = 0; round < 20; ++round) {  // the positions move across the end many times
        std::vector<BYTE> a = Event(37, round);
        std::vector<BYTE> b = Event(50, round + 1);
        // The time needs more than 32 bits: cut to 32, it would read back as just the round
        // number.
        ASSERT_TRUE(ring.Push(100 + round, a.data(), a.size(), (std::uint64_t{7} << 32) + round));
        ASSERT_TRUE(ring.Push(200 + round, b.data(), b.size()));
        std::vector<BYTE> c = Event(40, 0);
        // The payloads alone would fit, 37 + 50 + 40 = 127 of 128 bytes; the refusal relies on
        // what the ring stores beside each event.
        EXPECT_FALSE(ring.Push(300, c.data(), c.size()));  // no room: nothing of it goes in
        std::uint32_t frame;
        size_t length;
        std::uint64_t time;
        ASSERT_TRUE(ring.Front(&frame, &length, &time));
        EXPECT_EQ(100u + round, frame);
        EXPECT_EQ((std::uint64_t{7} << 32) + round, time);
        ASSERT_EQ(a.size(), length);
        std::vector<BYTE> got(length);
        // Copying takes an offset into the front event and consumes nothing; the event stays in
        // front until Pop.
        ring.CopyFront(0, got.data(), 10);
        ring.CopyFront(10, got.data() + 10, length - 10);
        EXPECT_EQ(a, got);
        ring.Pop();
        ASSERT_TRUE(ring.Front(&frame, &length, &time));
        EXPECT_EQ(200u + round, frame);
        EXPECT_EQ(0u, time);
        got.resize(length);
        ring.CopyFront(0, got.data(), length);
        EXPECT_EQ(b, got);
        ring.Pop();
        // Empty after two pops: the refused third event left no trace.
        EXPECT_TRUE(ring.Empty());
    }
}

TEST(JackEventRing, AProducerAndAConsumerThreadLoseAndMixNothing)
{
    // About 2 million payload bytes pass through 4096, so the positions cross the end hundreds of
    // times.
    CJackEventRing ring(1 << 12);
    constexpr std::uint32_t kEvents = 20000;
    std::thread producer([&ring] {
        for (std::uint32_t n = 0; n < kEvents;) {
            // Lengths run from 1 to 200 and start over (n = 199 gives 200, n = 200 gives 1), never
            // the refused 0.
            std::vector<BYTE> e = Event(1 + n % 200, static_cast<int>(n));
            // A full ring refuses the event; n stays, so the same event is tried again and no
            // number is skipped.
            if (ring.Push(n, e.data(), e.size()))
                ++n;
            else
                std::this_thread::yield();
        }
    });
    std::uint32_t next = 0;
    std::vector<BYTE> got(256);
    while (next < kEvents) {
        std::uint32_t frame;
        size_t length;
        if (!ring.Front(&frame, &length)) {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(next, frame);
        ASSERT_EQ(1 + next % 200, length);
        ring.CopyFront(0, got.data(), length);
        ASSERT_EQ(Event(length, static_cast<int>(next)), std::vector<BYTE>(got.begin(), got.begin() + static_cast<long>(length)));
        // Only after the bytes are compared, since Pop gives their room back to the producer.
        ring.Pop();
        ++next;
    }
    producer.join();
    EXPECT_TRUE(ring.Empty());
}
