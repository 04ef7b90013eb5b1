// The ring of event packets waiting for the bulk OUT pipe. Empty when the read position equals
// the write position; a new packet needs more than 4 free places, so the ring never fills up and
// a full ring never looks empty. Guarded by the OUT engine's spin lock.
#pragma once

#include "platform/kernel/KernelTypes.h"

namespace tqmx {

constexpr ULONG PACKET_RING_PACKETS = 10240;

class CPacketRing {
public:
    CPacketRing() { Empty(); }

    void Empty()
    {
        m_Read = 0;
        m_Write = 0;
    }
    bool IsEmpty() const { return m_Read == m_Write; }
    ULONG Count() const { return (m_Write + PACKET_RING_PACKETS - m_Read) % PACKET_RING_PACKETS; }
    ULONG Free() const { return PACKET_RING_PACKETS - Count(); }
    bool HasRoom() const { return Free() > 4; }
    // Room for count packets, each put with room as HasRoom tests it.
    bool HasRoomFor(ULONG count) const { return count == 0 || Free() >= count + 4; }
    // Puts one packet; refused (false) without room, so that nothing queued is overwritten.
    bool Put(ULONG packet)
    {
        if (!HasRoom())
            return false;
        m_Packets[m_Write] = packet;
        m_Write = (m_Write + 1) % PACKET_RING_PACKETS;
        return true;
    }
    // Moves up to count packets into out; the number moved.
    ULONG Read(ULONG* out, ULONG count)
    {
        ULONG n = 0;
        while (n < count && m_Read != m_Write) {
            out[n++] = m_Packets[m_Read];
            m_Read = (m_Read + 1) % PACKET_RING_PACKETS;
        }
        return n;
    }

private:
    ULONG m_Write = 0;
    ULONG m_Read = 0;
    ULONG m_Packets[PACKET_RING_PACKETS];
};

} // namespace tqmx
