#include "app/midi/MessageRing.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "platform/base/Log.h"

MESSAGE_RING OutputRings[4];
MESSAGE_RING InputRings[8];
MESSAGE_RING ThruRings[7];

namespace {

template <class T>
T Load(T& field)
{
    return std::atomic_ref<T>(field).load(std::memory_order_relaxed);
}

template <class T>
void Store(T& field, T value)
{
    std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

// Whether message a was written after message b (numbers wrap after 2^32 messages).
bool Later(DWORD a, DWORD b)
{
    return static_cast<std::int32_t>(a - b) > 0;
}

template <size_t N>
MESSAGE_RING* Owner(MESSAGE_RING (&rings)[N], const BYTE* address, int* slotIndex)
{
    for (MESSAGE_RING& ring : rings) {
        const BYTE* first = &ring.slot[0][0];
        if (address >= first && address < first + sizeof(ring.slot)) {
            std::ptrdiff_t offset = address - first;
            if (offset % MESSAGE_RING_SLOT_SIZE != 0)
                return nullptr;
            if (slotIndex)
                *slotIndex = static_cast<int>(offset / MESSAGE_RING_SLOT_SIZE);
            return &ring;
        }
    }
    return nullptr;
}

} // namespace

void MessageRingReset(MESSAGE_RING* ring)
{
    if (!ring)
        return;
    Store(ring->index, 0);
    for (int i = 0; i < MESSAGE_RING_SLOTS; ++i) {
        ring->sequence[i].store(0, std::memory_order_relaxed);
        ring->taken[i].store(0, std::memory_order_relaxed);
        ring->abandoned[i].store(0, std::memory_order_relaxed);
        for (BYTE& b : ring->slot[i])
            Store(b, BYTE{0});
        Store(ring->length[i], std::int16_t{0});
        ring->reserved[i] = 0;
    }
    ring->written.store(0);
    ring->lost.store(0);
    ring->wakeAt.store(0);
}

void LongMessageRingsReset()
{
    for (MESSAGE_RING& ring : OutputRings)
        MessageRingReset(&ring);
    for (MESSAGE_RING& ring : InputRings)
        MessageRingReset(&ring);
    for (MESSAGE_RING& ring : ThruRings)
        MessageRingReset(&ring);
}

void LongMessageRingsFree()
{
    LongMessageRingsReset();
}

namespace {

bool LengthAccepted(MESSAGE_RING* ring, const BYTE* data, int length)
{
    if (!ring || length < 0 || (length > 0 && !data))
        return false;
    if (length > MESSAGE_RING_SLOT_SIZE) {
        LogWrite(LogCategory::Midi, "Long MIDI message of %d bytes refused: a message ring slot holds 256 bytes\n",
                 length);
        return false;
    }
    return true;
}

DWORD NextNumber(MESSAGE_RING* ring)
{
    DWORD number = ring->written.fetch_add(1, std::memory_order_relaxed) + 1;
    if (number == 0)  // after 2^32 messages: 0 means "no message"
        number = ring->written.fetch_add(1, std::memory_order_relaxed) + 1;
    return number;
}

// Copies the message into the slot of number.
DWORD WriteAs(MESSAGE_RING* ring, DWORD number, const BYTE* data, int length)
{
    int index = MessageRingSlotIndex(number);
    std::atomic<std::uint64_t>& sequence = ring->sequence[index];

    // Claim the slot: mark it as being written. An acquiring exchange keeps the copy after it and
    // pairs with the releasing check of a reader that copied the slot before.
    std::uint64_t current = sequence.load(std::memory_order_relaxed);
    for (;;) {
        DWORD holder = static_cast<DWORD>(current);
        if (holder && Later(holder, number))
            return number;  // a later message has the slot already: this one is overwritten
        if (current & MESSAGE_RING_WRITING) {  // the writer 64 messages before is still copying
            std::this_thread::yield();
            current = sequence.load(std::memory_order_relaxed);
            continue;
        }
        if (sequence.compare_exchange_weak(current, number | MESSAGE_RING_WRITING, std::memory_order_acq_rel,
                                           std::memory_order_relaxed))
            break;
    }
    BYTE* slot = ring->slot[index];
    for (int i = 0; i < length; ++i)
        Store(slot[i], data[i]);
    Store(ring->length[index], static_cast<std::int16_t>(length));
    sequence.store(number, std::memory_order_release);
    Store(ring->index, static_cast<std::int32_t>(index));
    return number;
}

// Messages a waiting writer lets the reader take beyond the one it waits for before it is woken.
constexpr DWORD kWakeSlack = 16;

// The message that holds the slot of number before it (0: none), when it has not been taken.
DWORD UntakenHolder(MESSAGE_RING* ring, DWORD number)
{
    int index = MessageRingSlotIndex(number);
    DWORD holder = static_cast<DWORD>(ring->sequence[index].load(std::memory_order_acquire));
    if (!holder || !Later(number, holder))
        return 0;
    return ring->taken[index].load() == holder ? 0 : holder;
}

void MarkTaken(MESSAGE_RING* ring, DWORD number)
{
    int index = MessageRingSlotIndex(number);
    DWORD previous = ring->taken[index].load(std::memory_order_relaxed);
    // A late release of an older message must not hide a newer one.
    while ((!previous || Later(number, previous)) &&
           !ring->taken[index].compare_exchange_weak(previous, number))
        ;
    if (ring->waiters.load() > 0) {
        DWORD target = ring->wakeAt.load();
        if (!target || !Later(target, number))
            ring->slotTaken.SetEvent();
    }
}

} // namespace

DWORD MessageRingWrite(MESSAGE_RING* ring, const BYTE* data, int length)
{
    if (!LengthAccepted(ring, data, length))
        return 0;
    return WriteAs(ring, NextNumber(ring), data, length);
}

DWORD MessageRingWriteWaiting(MESSAGE_RING* ring, const BYTE* data, int length, DWORD bound, bool* gaveUp)
{
    if (gaveUp)
        *gaveUp = false;
    if (!LengthAccepted(ring, data, length))
        return 0;
    DWORD number = NextNumber(ring);
    DWORD holder = UntakenHolder(ring, number);
    if (holder) {
        // Woken once the reader has taken a few more: a full ring then fills by that many at once
        // instead of one message per wake-up.
        ring->wakeAt.store(holder + kWakeSlack);
        ring->waiters.fetch_add(1);
        ClockTime deadline = ClockDeadline(bound);
        bool expired = false;
        for (;;) {
            ring->slotTaken.ResetEvent();
            if (!UntakenHolder(ring, number))
                break;
            ClockTime now = ClockNow();
            if (now >= deadline) {
                expired = true;
                break;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
            WaitForSingleObject(&ring->slotTaken, static_cast<DWORD>(std::min<long long>(left, 20)));
        }
        ring->waiters.fetch_sub(1);
        if (expired && (holder = UntakenHolder(ring, number)) != 0) {
            if (gaveUp)
                *gaveUp = true;
            ring->abandoned[MessageRingSlotIndex(number)].store(holder);
            ring->lost.fetch_add(1);
            LogWrite(LogCategory::Midi,
                     "Message ring slot %d: message %u was not taken within %u ms; it is lost and the slot reused",
                     MessageRingSlotIndex(number), holder, bound);
        }
    }
    return WriteAs(ring, number, data, length);
}

DWORD MessageRingWriteUnlessStalled(MESSAGE_RING* ring, const BYTE* data, int length, DWORD bound, bool* stalled,
                                    bool overwrite)
{
    if (!ring || !stalled)
        return 0;
    if (*stalled && !MessageRingSlotFree(ring, ring->written.load() + 1))
        return overwrite ? MessageRingWrite(ring, data, length) : 0;
    return MessageRingWriteWaiting(ring, data, length, bound, stalled);
}

DWORD MessageRingWriteIfFree(MESSAGE_RING* ring, const BYTE* data, int length)
{
    if (!LengthAccepted(ring, data, length))
        return 0;
    // The number is taken only when its slot is free; another writer taking numbers meanwhile makes
    // the exchange fail and the test run again for the next number.
    DWORD written = ring->written.load(std::memory_order_relaxed);
    for (;;) {
        DWORD number = written + 1;
        if (number == 0)
            number = 1;
        if (UntakenHolder(ring, number))
            return 0;
        if (ring->written.compare_exchange_weak(written, number, std::memory_order_relaxed))
            return WriteAs(ring, number, data, length);
    }
}

void MessageRingRelease(MESSAGE_RING* ring, DWORD number)
{
    if (ring && number)
        MarkTaken(ring, number);
}

void MessageRingReleaseAll(MESSAGE_RING* ring)
{
    if (!ring)
        return;
    for (int i = 0; i < MESSAGE_RING_SLOTS; ++i) {
        DWORD holder = static_cast<DWORD>(ring->sequence[i].load(std::memory_order_acquire));
        if (holder)
            MarkTaken(ring, holder);
    }
}

bool MessageRingSlotFree(MESSAGE_RING* ring, DWORD number)
{
    if (!ring || !number)
        return false;
    int index = MessageRingSlotIndex(number);
    DWORD holder = static_cast<DWORD>(ring->sequence[index].load(std::memory_order_acquire));
    return !holder || ring->taken[index].load() == holder;
}

bool MessageRingRead(MESSAGE_RING* ring, DWORD number, BYTE* buffer, int* length)
{
    if (!ring || !number || !buffer)
        return false;
    int index = MessageRingSlotIndex(number);
    auto countLoss = [&] {
        if (ring->abandoned[index].load() != number)  // a waiting writer counted it already
            ring->lost.fetch_add(1);
    };
    if (ring->sequence[index].load(std::memory_order_acquire) != number) {
        countLoss();
        return false;
    }
    int n = Load(ring->length[index]);
    if (n < 0 || n > MESSAGE_RING_SLOT_SIZE)
        n = 0;
    BYTE* slot = ring->slot[index];
    for (int i = 0; i < n; ++i)
        buffer[i] = Load(slot[i]);
    // Still the same message after the copy (a releasing read-modify-write keeps the copy before it)?
    if (ring->sequence[index].fetch_add(0, std::memory_order_acq_rel) != number) {
        countLoss();
        return false;
    }
    if (length)
        *length = n;
    MarkTaken(ring, number);
    return true;
}

MESSAGE_RING* MessageRingOfSlot(const void* slotAddress, int* slotIndex)
{
    const BYTE* address = static_cast<const BYTE*>(slotAddress);
    if (MESSAGE_RING* ring = Owner(OutputRings, address, slotIndex))
        return ring;
    if (MESSAGE_RING* ring = Owner(InputRings, address, slotIndex))
        return ring;
    return Owner(ThruRings, address, slotIndex);
}

bool MessageRingReadSlot(const void* slotAddress, DWORD number, BYTE* buffer, int* length)
{
    int index = -1;
    MESSAGE_RING* ring = MessageRingOfSlot(slotAddress, &index);
    if (!ring || index != MessageRingSlotIndex(number))
        return false;
    return MessageRingRead(ring, number, buffer, length);
}
