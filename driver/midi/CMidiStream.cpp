/*
 * Connects the port driver's stream calls to the USB engines. A capture stream opens a reader ring
 * in Init, switches it with SetState and drains it in Read; a render stream takes a place on its
 * slot in Init and passes bytes through the encoder in Write. Init must succeed before data moves,
 * and the destructors give back the ring, the place and the miniport reference.
 */
#include "driver/PoolNew.h"
#include "driver/control/ControlDevice.h"
#include "driver/midi/CMidiStreamIn.h"
#include "driver/usb/CBulkEngine.h"

namespace tqmx {

CMidiStream::~CMidiStream()
{
    if (Miniport)
        Miniport->Release();
}

// Under an outer object, identity and lifetime belong to that object; the non-delegating versions
// act on this stream itself.
NTSTATUS CMidiStream::QueryInterface(REFIID iid, PVOID* object)
{
    return OuterUnknown ? OuterUnknown->QueryInterface(iid, object) : NonDelegatingQueryInterface(iid, object);
}

ULONG CMidiStream::AddRef()
{
    return OuterUnknown ? OuterUnknown->AddRef() : NonDelegatingAddRef();
}

ULONG CMidiStream::Release()
{
    return OuterUnknown ? OuterUnknown->Release() : NonDelegatingRelease();
}

NTSTATUS CMidiStream::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IMiniportMidiStream)) {
        *object = static_cast<IMiniportMidiStream*>(this);
        NonDelegatingAddRef();
        return STATUS_SUCCESS;
    }
    *object = nullptr;
    return STATUS_INVALID_PARAMETER;
}

ULONG CMidiStream::NonDelegatingAddRef()
{
    return static_cast<ULONG>(++ReferenceCount);
}

// The count starts at 0, so a creator must add a reference before releasing one. The result is
// kept in a local because the object is gone after PoolDelete.
ULONG CMidiStream::NonDelegatingRelease()
{
    LONG left = --ReferenceCount;
    if (left == 0)
        PoolDelete(this);
    return static_cast<ULONG>(left);
}

CMidiStreamIn::~CMidiStreamIn()
{
    if (Ring && InputList)
        CloseStreamReader(InputList->Engine, InputList->PortIndex, Ring);
    Ring = nullptr;
}

NTSTATUS CMidiStreamIn::Init(CMiniportMidi* miniport, CInputPortList* list)
{
    Miniport = miniport;
    Miniport->AddRef();
    InputList = list;
    Ring = OpenStreamReader(list->Engine, this, list->PortIndex);
    // On failure the miniport reference stays held until the destructor releases it.
    return Ring ? STATUS_SUCCESS : STATUS_UNSUCCESSFUL;
}

NTSTATUS CMidiStreamIn::SetState(KSSTATE state)
{
    if (state == State)
        return STATUS_SUCCESS;
    State = state;
    // Bytes reach the ring only while the stream runs.
    if (Ring && state == KSSTATE_RUN)
        Ring->Enabled.store(1);
    else if (Ring && state == KSSTATE_STOP)
        Ring->Enabled.store(0);
    return STATUS_SUCCESS;
}

NTSTATUS CMidiStreamIn::Read(PVOID buffer, ULONG length, ULONG* bytesRead)
{
    ULONG moved = 0;
    if (Ring && InputList && buffer) {
        auto* out = static_cast<UCHAR*>(buffer);
        // The engine's lock guards the ring positions against bytes arriving meanwhile. An empty
        // ring ends the loop early, so a short or zero count is still a success.
        CSpinLockGuard guard(&InputList->Engine->Lock);
        while (moved < length && Ring->Get(&out[moved]))
            ++moved;
    }
    if (bytesRead)
        *bytesRead = moved;
    return STATUS_SUCCESS;
}

CMidiStreamOut::~CMidiStreamOut()
{
    // Engine is set only after Open succeeded, so a failed Init never closes a place it did not
    // get.
    if (Engine && Slot)
        Slot->Close();
    Encoder = 0;
    Engine = nullptr;
}

NTSTATUS CMidiStreamOut::Init(CMiniportMidi* miniport, COutputPortSlot* slot)
{
    Miniport = miniport;
    Miniport->AddRef();
    Slot = slot;
    Encoder = 0;
    if (!slot->Open())
        return STATUS_UNSUCCESSFUL;
    Engine = slot->Engine;
    Cable = slot->Cable;
    return STATUS_SUCCESS;
}

NTSTATUS CMidiStreamOut::SetState(KSSTATE state)
{
    if (state == State)
        return STATUS_SUCCESS;
    State = state;
    // Running again starts clean: no running status, no half SysEx from before.
    if (state == KSSTATE_RUN)
        Encoder = 0;
    return STATUS_SUCCESS;
}

NTSTATUS CMidiStreamOut::Write(PVOID buffer, ULONG length, ULONG* bytesWritten)
{
    ULONG remaining = length;
    if (Engine && buffer) {
        const auto* cursor = static_cast<const UCHAR*>(buffer);
        WritePortBytes(Engine, Cable, &cursor, &remaining, &Encoder);
    }
    // Bytes that found no room are left uncounted: with 10 given and 3 remaining, 7 is reported.
    if (bytesWritten)
        *bytesWritten = length - remaining;
    return STATUS_SUCCESS;
}

} // namespace tqmx
