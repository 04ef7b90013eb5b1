/*
 * Stores bytes in a circular buffer that Put fills and Get empties in order; neither takes a lock,
 * so the caller must hold it.
 */
#include "driver/midi/CByteRing.h"

#include <new>

#include "platform/kernel/Pool.h"

namespace tqmx {

CByteRing* CByteRing::Allocate()
{
    void* memory = ExAllocatePool(NonPagedPool, sizeof(CByteRing));
    if (!memory)
        return nullptr;
    auto* ring = new (memory) CByteRing;
    ring->Initialise();
    return ring;
}

void CByteRing::Free(CByteRing* ring)
{
    if (!ring)
        return;
    ring->~CByteRing();
    ExFreePool(ring);
}

void CByteRing::Initialise()
{
    m_Write = 0;
    m_Read = 0;
    Enabled.store(0);
    ClientEvent = nullptr;
    Stream = nullptr;
    Next = nullptr;
    ClientId = 0;
    Owner = nullptr;
}

// A byte that finds the ring full is dropped without notice; callers that must not lose one check
// Free() first.
void CByteRing::PutByte(UCHAR b)
{
    Put(b);
}

bool CByteRing::Put(UCHAR b)
{
    // One place stays unused, so 10239 bytes fill the ring; equal positions can then only mean
    // empty.
    if (Free() == 0)
        return false;
    m_Bytes[m_Write] = b;
    m_Write = (m_Write + 1) % BYTE_RING_BYTES;
    return true;
}

bool CByteRing::Get(UCHAR* b)
{
    if (m_Read == m_Write)
        return false;
    *b = m_Bytes[m_Read];
    m_Read = (m_Read + 1) % BYTE_RING_BYTES;
    return true;
}

} // namespace tqmx
