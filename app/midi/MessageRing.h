// The rings through which long MIDI messages travel between threads. A writer claims the next slot
// (the first message after a reset lands in slot 1, the 64th in slot 0, the 65th in slot 1 again),
// copies the message and posts the slot to the reader; readers take no lock.
//
// Each slot also keeps the number of the message it holds. A writer hands that number to the
// reader with the slot (MessageRingWParam); a reader that has fallen 64 messages behind finds
// another number in the slot, counts the loss and does not take the newer message for the old one.
//
// Writers take no lock either: a message's number comes from one atomic counter, and a writer
// marks its slot while it fills it, so two writers never fill one slot at once (a writer waits
// only for one that is 64 messages ahead of it and still copying). The slot bytes, lengths and
// index are read and written as atomics (std::atomic_ref), so that a reader copying a slot while
// a writer refills it is no data race; the numbers tell the reader whether its copy is whole.
//
// A reader takes a message by reading it (MessageRingRead); a reader that drops a message posted to
// it unread releases it (MessageRingRelease). MessageRingWrite reuses a slot whatever its message;
// MessageRingWriteWaiting, the writer of the instruments' output rings, waits (bounded) until the
// message in the slot has been taken, so that a full ring makes its writer wait instead of
// overwriting an unsent message.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/base/Types.h"
#include "platform/thread/CEvent.h"

constexpr int MESSAGE_RING_SLOTS = 64;
constexpr int MESSAGE_RING_SLOT_SIZE = 256;

struct MESSAGE_RING {
    std::int32_t index;                                          // slot used last, 0 to 63
    std::int16_t length[MESSAGE_RING_SLOTS];                     // bytes in each slot
    BYTE slot[MESSAGE_RING_SLOTS][MESSAGE_RING_SLOT_SIZE];       // one message per slot
    std::int32_t reserved[MESSAGE_RING_SLOTS];
    // The number of the message in each slot (0: none); with MESSAGE_RING_WRITING while written.
    std::atomic<std::uint64_t> sequence[MESSAGE_RING_SLOTS];
    std::atomic<DWORD> written;                                  // numbers given out since the reset
    std::atomic<DWORD> lost;                                     // messages readers found overwritten
    // The number of the message last taken from (or released in) each slot, and of the message a
    // waiting writer gave up on (its loss is counted already).
    std::atomic<DWORD> taken[MESSAGE_RING_SLOTS];
    std::atomic<DWORD> abandoned[MESSAGE_RING_SLOTS];
    std::atomic<int> waiters;  // writers waiting for a slot to be taken
    std::atomic<DWORD> wakeAt;  // the message whose taking wakes them (0: any)
    CEvent slotTaken{true, false};
};

constexpr std::uint64_t MESSAGE_RING_WRITING = std::uint64_t{1} << 32;

extern MESSAGE_RING OutputRings[4];  // instrument ids 0 to 3
extern MESSAGE_RING InputRings[8];   // 0 to 3 the instruments, 4 to 6 the controllers, 7 the GM instrument
extern MESSAGE_RING ThruRings[7];    // as InputRings, without 7

// Index 0, every slot's bytes, length, reserved word and number 0, no message written, none lost.
// Only while no thread writes to the ring.
void MessageRingReset(MESSAGE_RING* ring);
// MessageRingReset on every ring of the three arrays: first in start-up.
void LongMessageRingsReset();
// The same, last in shutdown; the rings are static and nothing is freed.
void LongMessageRingsFree();

// Writes a message into the next slot. Returns the message's number (its slot is number & 63), or
// 0 when refused: a message of more than 256 bytes is refused with a log line, not cut.
DWORD MessageRingWrite(MESSAGE_RING* ring, const BYTE* data, int length);
inline int MessageRingSlotIndex(DWORD number) { return static_cast<int>(number % MESSAGE_RING_SLOTS); }
inline BYTE* MessageRingSlot(MESSAGE_RING* ring, DWORD number) { return ring->slot[MessageRingSlotIndex(number)]; }

// As MessageRingWrite, but a slot whose message has not been taken yet is not reused before it is:
// the writer waits up to bound ms (installed clock; a pumping wait on the UI thread). When the bound
// runs out, a log line says so, the old message counts as lost, the slot is reused and *gaveUp (when
// given) is set.
DWORD MessageRingWriteWaiting(MESSAGE_RING* ring, const BYTE* data, int length, DWORD bound, bool* gaveUp = nullptr);
// For a writer that waits for a slot only while its reader keeps up. With *stalled (a wait ran out
// before) and the next slot still untaken it does not wait: the message is written over the untaken
// one when overwrite is set, else refused (0). Otherwise as MessageRingWriteWaiting, and *stalled
// tells whether this wait ran out.
DWORD MessageRingWriteUnlessStalled(MESSAGE_RING* ring, const BYTE* data, int length, DWORD bound, bool* stalled,
                                    bool overwrite);
// As MessageRingWrite, but only into a slot whose message has been taken (or that holds none):
// 0, and nothing written, when the next slot still holds an untaken message. For a writer that
// must not wait, such as the output thread's echo copies.
DWORD MessageRingWriteIfFree(MESSAGE_RING* ring, const BYTE* data, int length);
// Marks message number as taken without reading it (a post that failed, a reader that drops it).
void MessageRingRelease(MESSAGE_RING* ring, DWORD number);
// Marks every message in the ring as taken: for a ring whose reader has ended.
void MessageRingReleaseAll(MESSAGE_RING* ring);
// Whether the message in the slot of number, if any, has been taken.
bool MessageRingSlotFree(MESSAGE_RING* ring, DWORD number);

// Copies message number out of the ring (buffer of 256 bytes) and marks it taken. False, and the
// loss counted, when the slot holds another message by now.
bool MessageRingRead(MESSAGE_RING* ring, DWORD number, BYTE* buffer, int* length);
// The same for a slot known by its address; false also when the address is no slot of a ring.
bool MessageRingReadSlot(const void* slotAddress, DWORD number, BYTE* buffer, int* length);
// The ring and slot index of a slot address of OutputRings, InputRings or ThruRings; null if none.
MESSAGE_RING* MessageRingOfSlot(const void* slotAddress, int* slotIndex);

// Thread messages that name a slot carry its message number in bits 32 to 63 of wParam.
static_assert(sizeof(WPARAM) == 8, "the message number travels in the upper half of wParam");
inline WPARAM MessageRingWParam(WPARAM low, DWORD number) { return (low & 0xFFFFFFFFu) | static_cast<WPARAM>(number) << 32; }
inline DWORD MessageRingNumberOf(WPARAM wParam) { return static_cast<DWORD>(wParam >> 32); }
