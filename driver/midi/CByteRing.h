// One reader's ring of decoded MIDI bytes (a capture stream's or a private client's). Empty when
// the read position equals the write position; bytes are written only where they fit whole, so
// nothing unread is ever overwritten. Positions and the list link are guarded by the IN engine's
// spin lock; Enabled is a single 32-bit store.
#pragma once

#include <atomic>

#include "driver/midi/CPacketEncoder.h"
#include "platform/kernel/Ke.h"

namespace tqmx {

constexpr ULONG BYTE_RING_BYTES = 10240;

class CMidiStreamIn;

class CByteRing final : public CByteSink {
public:
    // Allocates (untagged, non-paged) and initialises a ring; null without memory.
    static CByteRing* Allocate();
    static void Free(CByteRing* ring);

    void Initialise();
    ULONG Count() const { return (m_Write + BYTE_RING_BYTES - m_Read) % BYTE_RING_BYTES; }
    // Places that may be written without reaching the read position.
    ULONG Free() const { return BYTE_RING_BYTES - 1 - Count(); }
    bool IsEmpty() const { return m_Read == m_Write; }

    // Writes one byte; refused (false) when the ring is full.
    void PutByte(UCHAR b) override;
    bool Put(UCHAR b);
    bool Get(UCHAR* b);

    std::atomic<ULONG> Enabled{0};
    PVOID ClientEvent = nullptr;  // a private client's event object, referenced
    CMidiStreamIn* Stream = nullptr;
    CByteRing* Next = nullptr;
    // A private client's reader: its identity (never 0, never handed out twice) and the client
    // that opened it.
    ULONGLONG ClientId = 0;
    const void* Owner = nullptr;

private:
    CByteRing() = default;

    ULONG m_Write = 0;
    ULONG m_Read = 0;
    UCHAR m_Bytes[BYTE_RING_BYTES];
};

} // namespace tqmx
