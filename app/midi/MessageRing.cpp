#include "app/midi/MessageRing.h"

#include <cstring>
#include <thread>

#include "app/midi/MidiLog.h"

MESSAGE_RING OutputRings[4];
MESSAGE_RING InputRings[8];
MESSAGE_RING ThruRings[7];

namespace {

class RingLock {
public:
    explicit RingLock(MESSAGE_RING* ring) : m_Ring(ring)
    {
        int expected = 0;
        while (!m_Ring->busy.compare_exchange_weak(expected, 1, std::memory_order_acquire)) {
            expected = 0;
            std::this_thread::yield();
        }
    }
    ~RingLock() { m_Ring->busy.store(0, std::memory_order_release); }

private:
    MESSAGE_RING* m_Ring;
};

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
    RingLock lock(ring);
    ring->index = 0;
    for (int i = 0; i < MESSAGE_RING_SLOTS; ++i) {
        ring->sequence[i].store(0, std::memory_order_relaxed);
        std::memset(ring->slot[i], 0, MESSAGE_RING_SLOT_SIZE);
        ring->length[i] = 0;
        ring->reserved[i] = 0;
    }
    ring->written = 0;
    ring->lost.store(0);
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

DWORD MessageRingWrite(MESSAGE_RING* ring, const BYTE* data, int length)
{
    if (!ring || length < 0 || (length > 0 && !data))
        return 0;
    if (length > MESSAGE_RING_SLOT_SIZE) {
        MidiLogWrite("Long MIDI message of %d bytes refused: a message ring slot holds 256 bytes\n", length);
        return 0;
    }
    RingLock lock(ring);
    DWORD number = ++ring->written;
    if (number == 0)  // after 2^32 messages: 0 means "being written"
        number = ring->written = MESSAGE_RING_SLOTS;
    int index = MessageRingSlotIndex(number);
    // Marked as being written before the bytes change (an acquiring exchange keeps the copy after it).
    ring->sequence[index].exchange(0, std::memory_order_acq_rel);
    if (length)
        std::memcpy(ring->slot[index], data, static_cast<size_t>(length));
    ring->length[index] = static_cast<std::int16_t>(length);
    ring->sequence[index].store(number, std::memory_order_release);
    ring->index = index;
    return number;
}

bool MessageRingRead(MESSAGE_RING* ring, DWORD number, BYTE* buffer, int* length)
{
    if (!ring || !number || !buffer)
        return false;
    int index = MessageRingSlotIndex(number);
    if (ring->sequence[index].load(std::memory_order_acquire) != number) {
        ring->lost.fetch_add(1);
        return false;
    }
    int n = ring->length[index];
    if (n < 0 || n > MESSAGE_RING_SLOT_SIZE)
        n = 0;
    std::memcpy(buffer, ring->slot[index], static_cast<size_t>(n));
    // Still the same message after the copy (a releasing read-modify-write keeps the copy before it)?
    if (ring->sequence[index].fetch_add(0, std::memory_order_acq_rel) != number) {
        ring->lost.fetch_add(1);
        return false;
    }
    if (length)
        *length = n;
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
