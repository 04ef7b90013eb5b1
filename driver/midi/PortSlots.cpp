/*
 * Counts the opens of the output slot and the input list, and keeps the input readers in a singly
 * linked list. Open, Close and InUse take the engine's lock themselves; the list methods take
 * none, so callers must keep others from changing the list meanwhile. The list does not own its
 * readers: removing one only unlinks it.
 */
#include "driver/midi/PortSlots.h"

#include "driver/usb/CBulkEngine.h"
#include "driver/usb/CUsbMidiDevice.h"

namespace tqmx {

namespace {

// An open of a writer or reader: counted under the engine's lock, up to four at a time.
bool OpenCounted(CBulkEngine* engine, LONG* count)
{
    {
        CSpinLockGuard guard(&engine->Lock);
        if (*count >= PORT_OPEN_LIMIT)
            return false;
        ++*count;
    }
    // Called after the guard's scope has ended, so this function no longer holds the lock or its
    // raised IRQL.
    if (engine->Device)
        engine->Device->TimerResolutionAcquire();
    return true;
}

void CloseCounted(CBulkEngine* engine, LONG* count)
{
    bool closed = false;
    {
        CSpinLockGuard guard(&engine->Lock);
        // A Close without an Open changes nothing, so the timer release is not made either.
        if (*count > 0) {
            --*count;
            closed = true;
        }
    }
    if (closed && engine->Device)
        engine->Device->TimerResolutionRelease();
}

bool Counted(CBulkEngine* engine, const LONG* count)
{
    CSpinLockGuard guard(&engine->Lock);
    return *count != 0;
}

} // namespace

bool COutputPortSlot::Open() { return OpenCounted(Engine, &OpenCount); }
void COutputPortSlot::Close() { CloseCounted(Engine, &OpenCount); }
bool COutputPortSlot::InUse() { return Counted(Engine, &OpenCount); }

bool CInputPortList::Open() { return OpenCounted(Engine, &OpenCount); }
void CInputPortList::Close() { CloseCounted(Engine, &OpenCount); }
bool CInputPortList::InUse() { return Counted(Engine, &OpenCount); }

void CInputPortList::Append(CByteRing* reader)
{
    // The reader must not be in the list already: clearing Next makes it the last entry, and the
    // walk would then link it to itself.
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

// Only addresses are compared, so the pointer asked about is not itself dereferenced.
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
