#include "driver/midi/PortSlots.h"

#include "driver/usb/CBulkEngine.h"
#include "driver/usb/CUsbMidiDevice.h"

namespace tqmx {

bool COutputPortSlot::Open()
{
    {
        CSpinLockGuard guard(&Engine->Lock);
        if (OpenCount >= PORT_OPEN_LIMIT)
            return false;
        ++OpenCount;
    }
    if (Engine->Device)
        Engine->Device->TimerResolutionAcquire();
    return true;
}

void COutputPortSlot::Close()
{
    bool closed = false;
    {
        CSpinLockGuard guard(&Engine->Lock);
        if (OpenCount > 0) {
            --OpenCount;
            closed = true;
        }
    }
    if (closed && Engine->Device)
        Engine->Device->TimerResolutionRelease();
}

bool COutputPortSlot::InUse()
{
    CSpinLockGuard guard(&Engine->Lock);
    return OpenCount != 0;
}

bool CInputPortList::Open()
{
    {
        CSpinLockGuard guard(&Engine->Lock);
        if (OpenCount >= PORT_OPEN_LIMIT)
            return false;
        ++OpenCount;
    }
    if (Engine->Device)
        Engine->Device->TimerResolutionAcquire();
    return true;
}

void CInputPortList::Close()
{
    bool closed = false;
    {
        CSpinLockGuard guard(&Engine->Lock);
        if (OpenCount > 0) {
            --OpenCount;
            closed = true;
        }
    }
    if (closed && Engine->Device)
        Engine->Device->TimerResolutionRelease();
}

bool CInputPortList::InUse()
{
    CSpinLockGuard guard(&Engine->Lock);
    return OpenCount != 0;
}

void CInputPortList::Append(CByteRing* reader)
{
    reader->Next = nullptr;
    CByteRing** link = &Head;
    while (*link)
        link = &(*link)->Next;
    *link = reader;
}

CByteRing* CInputPortList::Remove(CByteRing* reader)
{
    for (CByteRing** link = &Head; *link; link = &(*link)->Next)
        if (*link == reader) {
            *link = reader->Next;
            reader->Next = nullptr;
            return reader;
        }
    return nullptr;
}

bool CInputPortList::FindReader(const CByteRing* reader) const
{
    for (CByteRing* r = Head; r; r = r->Next)
        if (r == reader)
            return true;
    return false;
}

CByteRing* CInputPortList::FindClient(ULONGLONG clientId, const void* owner) const
{
    if (clientId == 0 || !owner)
        return nullptr;
    for (CByteRing* r = Head; r; r = r->Next)
        if (r->ClientId == clientId && r->Owner == owner)
            return r;
    return nullptr;
}

NTSTATUS QueryReader(CInputPortList* list, ULONGLONG clientId, const void* owner, ULONG* result)
{
    if (!list->FindClient(clientId, owner))
        return STATUS_INVALID_HANDLE;
    if (result)
        *result = 0;
    return STATUS_SUCCESS;
}

} // namespace tqmx
