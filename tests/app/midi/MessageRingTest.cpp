// Message rings and the record resets.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/midi/AppMidi.h"
#include "app/shared/ThreadMessages.h"

namespace {

std::vector<BYTE> Message(DWORD tag, int length)
{
    std::vector<BYTE> m(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        m[static_cast<size_t>(i)] = static_cast<BYTE>((tag + static_cast<DWORD>(i)) & 0x7F);
    if (length >= 2) {
        m.front() = 0xF0;
        m.back() = 0xF7;
    }
    return m;
}

} // namespace

TEST(MessageRing, TheFirstMessageAfterAResetLandsInSlotOneAndThe65thReusesIt)
{
    MESSAGE_RING& ring = OutputRings[2];
    MessageRingReset(&ring);
    for (int i = 0; i < MESSAGE_RING_SLOTS; ++i)
        EXPECT_EQ(0, ring.length[i]);
    std::vector<int> slots;
    for (int i = 1; i <= 66; ++i) {
        auto m = Message(static_cast<DWORD>(i), 10);
        DWORD number = MessageRingWrite(&ring, m.data(), 10);
        ASSERT_EQ(static_cast<DWORD>(i), number);
        slots.push_back(ring.index);
        EXPECT_EQ(ring.index, MessageRingSlotIndex(number));
    }
    EXPECT_EQ(1, slots[0]);
    EXPECT_EQ(63, slots[62]);
    EXPECT_EQ(0, slots[63]);
    EXPECT_EQ(1, slots[64]);
    EXPECT_EQ(2, slots[65]);
    EXPECT_EQ(0, std::memcmp(ring.slot[1], Message(65, 10).data(), 10));
    MessageRingReset(&ring);
    auto m = Message(1, 3);
    EXPECT_EQ(1u, MessageRingWrite(&ring, m.data(), 3));
    EXPECT_EQ(1, ring.index);
}

TEST(MessageRing, AMessageLongerThanASlotIsRefusedWithALogLine)
{
    LogCapture log;
    MESSAGE_RING& ring = ThruRings[0];
    MessageRingReset(&ring);
    auto big = Message(0, 257);
    EXPECT_EQ(0u, MessageRingWrite(&ring, big.data(), 257));
    EXPECT_EQ(0, ring.index);
    std::vector<std::string> lines = log.Texts(LogCategory::Midi);
    ASSERT_EQ(1u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find("257 bytes refused"));
    auto full = Message(0, 256);
    DWORD number = MessageRingWrite(&ring, full.data(), 256);
    ASSERT_NE(0u, number);
    BYTE out[256];
    int length = 0;
    ASSERT_TRUE(MessageRingRead(&ring, number, out, &length));
    EXPECT_EQ(256, length);
    EXPECT_EQ(0, std::memcmp(out, full.data(), 256));
    EXPECT_EQ(0u, MessageRingWrite(&ring, nullptr, 5));
}

TEST(MessageRing, AReaderThatFellBehindCountsTheLossInsteadOfReadingTheNewerMessage)
{
    MESSAGE_RING& ring = InputRings[7];
    MessageRingReset(&ring);
    auto first = Message(1, 20);
    DWORD old = MessageRingWrite(&ring, first.data(), 20);
    // The posted thread message: wParam with the length below and the number above, lParam the slot.
    WPARAM wParam = MessageRingWParam(0x01000000 | 20, old);
    LPARAM lParam = reinterpret_cast<LPARAM>(MessageRingSlot(&ring, old));
    EXPECT_EQ(0x01000014u, wParam & 0xFFFFFFFF);
    for (DWORD i = 2; i <= 64; ++i) {
        auto m = Message(i, 30);
        MessageRingWrite(&ring, m.data(), 30);
    }
    BYTE out[256];
    int length = 0;
    EXPECT_TRUE(MessageRingReadSlot(reinterpret_cast<void*>(lParam), MessageRingNumberOf(wParam), out, &length));
    EXPECT_EQ(20, length);  // 63 messages later the slot still holds it
    auto m65 = Message(65, 30);
    MessageRingWrite(&ring, m65.data(), 30);
    length = -1;
    EXPECT_FALSE(MessageRingReadSlot(reinterpret_cast<void*>(lParam), MessageRingNumberOf(wParam), out, &length));
    EXPECT_EQ(-1, length);
    EXPECT_EQ(1u, ring.lost.load());
    EXPECT_TRUE(MessageRingRead(&ring, 65, out, &length));
    EXPECT_EQ(0, std::memcmp(out, m65.data(), 30));
    // A number the ring has not written yet is no message either.
    EXPECT_FALSE(MessageRingRead(&ring, 66, out, &length));
    EXPECT_EQ(2u, ring.lost.load());
}

TEST(MessageRing, SlotAddressesAreFoundOnlyInTheRings)
{
    int index = -1;
    EXPECT_EQ(&ThruRings[3], MessageRingOfSlot(ThruRings[3].slot[5], &index));
    EXPECT_EQ(5, index);
    EXPECT_EQ(&OutputRings[0], MessageRingOfSlot(OutputRings[0].slot[63], &index));
    EXPECT_EQ(63, index);
    EXPECT_EQ(nullptr, MessageRingOfSlot(ThruRings[3].slot[5] + 1, &index));
    BYTE elsewhere[256];
    EXPECT_EQ(nullptr, MessageRingOfSlot(elsewhere, &index));
    BYTE out[256];
    EXPECT_FALSE(MessageRingReadSlot(elsewhere, 1, out, nullptr));
}

TEST(MessageRing, TwoWritersOfAnOutputRingNeverShareASlot)
{
    MESSAGE_RING& ring = OutputRings[1];
    MessageRingReset(&ring);
    constexpr int kEach = 2000;
    // Each writer writes its share and goes on until the other has written its share too, so
    // that the two write at once however the threads are scheduled.
    std::atomic<int> started{0};
    std::atomic<int> written[2] = {0, 0};
    std::vector<DWORD> numbers[2];
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w)
        writers.emplace_back([&, w] {
            ++started;
            while (started.load() < 2)
                std::this_thread::yield();
            for (int i = 0; i < kEach || written[1 - w].load() < kEach; ++i) {
                auto m = Message(static_cast<DWORD>(w * 100000 + i), 5 + (i % 200));
                DWORD number = MessageRingWrite(&ring, m.data(), static_cast<int>(m.size()));
                numbers[w].push_back(number);
                written[w].store(i + 1);
            }
        });
    for (auto& t : writers)
        t.join();
    const DWORD total = static_cast<DWORD>(numbers[0].size() + numbers[1].size());
    ASSERT_EQ(total, ring.written.load());
    std::vector<bool> seen(total + 1, false);
    for (int w = 0; w < 2; ++w) {
        for (DWORD n : numbers[w]) {
            ASSERT_GE(n, 1u);
            ASSERT_LE(n, total);
            EXPECT_FALSE(seen[n]);
            seen[n] = true;
        }
    }
    // The last 64 messages are intact, each in the slot its number names.
    for (int w = 0; w < 2; ++w) {
        for (size_t i = 0; i < numbers[w].size(); ++i) {
            DWORD n = numbers[w][i];
            if (n <= total - MESSAGE_RING_SLOTS)
                continue;
            auto m = Message(static_cast<DWORD>(w * 100000) + static_cast<DWORD>(i), 5 + static_cast<int>(i % 200));
            BYTE out[256];
            int length = 0;
            ASSERT_TRUE(MessageRingRead(&ring, n, out, &length));
            ASSERT_EQ(static_cast<int>(m.size()), length);
            EXPECT_EQ(0, std::memcmp(out, m.data(), m.size()));
        }
    }
}

// A reader copies the newest slots while the writer refills them. Every copy it keeps is the
// message of that number, whole; every other read is counted as lost. Under the thread sanitizer
// the test also shows that copying a slot while it is refilled is no data race. The writer starts
// once the reader runs and writes until the reader has made its rounds.
TEST(MessageRing, ASysExStreamReadWhileTheWriterLapsTheReader)
{
    MESSAGE_RING& ring = InputRings[3];
    MessageRingReset(&ring);
    constexpr DWORD kMessages = 20000;
    constexpr int kRounds = 2000;
    auto length = [](DWORD number) { return static_cast<int>(6 + number % 250); };
    std::atomic<bool> reading{false};
    std::atomic<int> rounds{0};
    std::atomic<bool> done{false};
    std::atomic<DWORD> newest{0};
    std::thread writer([&] {
        while (!reading.load())
            std::this_thread::yield();
        for (DWORD i = 1; i <= kMessages || rounds.load() < kRounds; ++i) {
            auto m = Message(i, length(i));
            if (MessageRingWrite(&ring, m.data(), length(i)) != i) {
                ADD_FAILURE() << "message " << i << " got another number";
                break;
            }
            newest = i;
        }
        done = true;
    });
    int whole = 0;
    int lost = 0;
    int wrong = 0;
    BYTE out[256];
    reading = true;
    while (!done) {
        DWORD last = newest.load();
        if (last < MESSAGE_RING_SLOTS)
            continue;
        // The newest message, and the oldest ones, which the writer refills next.
        for (DWORD n : {last, last - 62, last - 63}) {
            int got = -1;
            if (!MessageRingRead(&ring, n, out, &got)) {
                ++lost;
                continue;
            }
            ++whole;
            auto m = Message(n, length(n));
            if (got != length(n) || std::memcmp(out, m.data(), m.size()) != 0)
                ++wrong;
        }
        ++rounds;
    }
    writer.join();
    const DWORD written = newest.load();
    EXPECT_EQ(0, wrong);
    EXPECT_GT(whole, 0);
    EXPECT_EQ(static_cast<DWORD>(lost), ring.lost.load());
    EXPECT_FALSE(MessageRingRead(&ring, written - MESSAGE_RING_SLOTS, out, nullptr));  // lapped
    EXPECT_TRUE(MessageRingRead(&ring, written - MESSAGE_RING_SLOTS + 1, out, nullptr));
}

namespace {
// A SysEx that carries its writer and sequence (its low 14 bits) in its first bytes, so that a
// reader can tell a whole message from a torn one without knowing its number.
std::vector<BYTE> Tagged(int writer, int i)
{
    i &= 0x3FFF;
    int length = 8 + (i * 7 + writer * 31) % 240;
    std::vector<BYTE> m(static_cast<size_t>(length));
    m[0] = 0xF0;
    m[1] = static_cast<BYTE>(writer);
    m[2] = static_cast<BYTE>(i & 0x7F);
    m[3] = static_cast<BYTE>((i >> 7) & 0x7F);
    for (int k = 4; k < length - 1; ++k)
        m[static_cast<size_t>(k)] = static_cast<BYTE>((i + writer + k) & 0x7F);
    m.back() = 0xF7;
    return m;
}
} // namespace

// The writers start once both readers run and write until each reader has made its rounds over
// a full ring, so that the readers copy slots while the writers refill them however the threads
// are scheduled.
TEST(MessageRing, TwoWritersAndTwoReadersOfAnOutputRingSeeOnlyWholeMessages)
{
    MESSAGE_RING& ring = OutputRings[0];
    MessageRingReset(&ring);
    constexpr int kEach = 6000;
    constexpr int kRounds = 2000;
    std::atomic<int> readersRunning{0};
    std::atomic<int> rounds[2] = {0, 0};
    std::atomic<int> running{2};
    std::atomic<DWORD> newest{0};
    auto readersDone = [&] { return rounds[0].load() >= kRounds && rounds[1].load() >= kRounds; };
    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w)
        threads.emplace_back([&, w] {
            while (readersRunning.load() < 2)
                std::this_thread::yield();
            for (int i = 0; i < kEach || !readersDone(); ++i) {
                auto m = Tagged(w, i);
                DWORD number = MessageRingWrite(&ring, m.data(), static_cast<int>(m.size()));
                if (number == 0) {
                    ADD_FAILURE() << "message " << i << " of writer " << w << " refused";
                    break;
                }
                newest = number;
            }
            --running;
        });
    std::atomic<int> whole{0};
    std::atomic<int> wrong{0};
    for (int r = 0; r < 2; ++r)
        threads.emplace_back([&, r] {
            BYTE out[256];
            ++readersRunning;
            while (running.load() > 0) {
                DWORD last = newest.load();
                // No round before the ring holds a lap of messages.
                if (last < MESSAGE_RING_SLOTS)
                    continue;
                for (DWORD back = static_cast<DWORD>(r); back < MESSAGE_RING_SLOTS; back += 9) {
                    int got = 0;
                    if (!MessageRingRead(&ring, last - back, out, &got))
                        continue;
                    ++whole;
                    auto m = Tagged(out[1], out[2] | out[3] << 7);
                    if (out[1] > 1 || got != static_cast<int>(m.size()) || std::memcmp(out, m.data(), m.size()) != 0)
                        ++wrong;
                }
                ++rounds[r];
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(0, wrong.load());
    EXPECT_GT(whole.load(), 0);
}

TEST(MessageRing, ResetAndFreeClearEveryRing)
{
    auto m = Message(3, 8);
    MessageRingWrite(&InputRings[4], m.data(), 8);
    MessageRingWrite(&ThruRings[6], m.data(), 8);
    LongMessageRingsReset();
    EXPECT_EQ(0, InputRings[4].index);
    EXPECT_EQ(0, ThruRings[6].length[1]);
    EXPECT_EQ(0, ThruRings[6].slot[1][0]);
    MessageRingWrite(&OutputRings[3], m.data(), 8);
    LongMessageRingsFree();
    EXPECT_EQ(0, OutputRings[3].length[1]);
}

TEST(RecordResets, MonitorStateDefaultsAndClear)
{
    MONITOR_STATE_TYPE state;
    std::memset(static_cast<void*>(&state), 0x5A, sizeof(state));  // its switches are atomic bytes
    MonitorStateInit(&state);
    EXPECT_EQ(0x5A5A5A5A, state.keyOperation[17]);  // untouched by the init
    EXPECT_EQ(0, MonitorStateClear(&state));
    EXPECT_EQ(0, state.instrumentId);
    EXPECT_EQ(0, state.controller);
    BYTE flags[] = {state.echoNotes, state.echoProgramChanges, state.echoControlChanges, state.echoPolyPressure,
                    state.echoChannelPressure, state.echoPitchBend, state.echoSysEx, state.echoRequests};
    BYTE expected[] = {1, 1, 1, 0, 0, 1, 1, 0};
    EXPECT_EQ(0, std::memcmp(flags, expected, sizeof(flags)));
    EXPECT_EQ(nullptr, state.inputRing);
    EXPECT_EQ(nullptr, state.outputRing);
    EXPECT_EQ(nullptr, state.thruRing);
    EXPECT_EQ(0, state.keyCount);
    for (int op : state.keyOperation)
        EXPECT_EQ(0, op);
}

TEST(RecordResets, FreePointerArrayAndChannelBlocks)
{
    void* array[128] = {};
    array[0] = std::malloc(16);
    array[127] = std::malloc(32);
    FreePointerArray(array);
    for (void* p : array)
        EXPECT_EQ(nullptr, p);
    FreePointerArray(array);  // nothing left to free

    CHANNEL_BLOCK_TYPE block;
    std::memset(&block, 7, sizeof(block));
    ChannelBlockClear(&block);
    EXPECT_FALSE(ChannelBlockAnySet(&block));
    block.block[5] = 1;
    EXPECT_TRUE(ChannelBlockAnySet(&block));
    block.block[5] = 2;  // counts only as 1
    EXPECT_FALSE(ChannelBlockAnySet(&block));
}

// The writer that must not wait (the output thread's echo) takes a slot only once its message was
// taken, and leaves the numbering whole for the other writers.
TEST(MessageRing, WriteIfFreeNeverTakesAnUntakenSlot)
{
    MESSAGE_RING* ring = &OutputRings[2];
    MessageRingReset(ring);
    const BYTE message[3] = {0xF0, 0x01, 0xF7};
    for (int i = 0; i < MESSAGE_RING_SLOTS; ++i)
        ASSERT_NE(0u, MessageRingWrite(ring, message, 3));
    EXPECT_EQ(0u, MessageRingWriteIfFree(ring, message, 3));  // slot 1 still holds message 1
    EXPECT_EQ(64u, ring->written.load());
    MessageRingRelease(ring, 1);
    DWORD number = MessageRingWriteIfFree(ring, message, 3);
    EXPECT_EQ(65u, number);
    EXPECT_EQ(66u, MessageRingWrite(ring, message, 3));  // the next writer goes on from there
    MessageRingReset(ring);
}
