/*
 * Runs the part of a bulk transfer that both directions share: filling and sending the pool's
 * request, taking it back and stopping the engine. A transfer goes from the derived Submit through
 * SendRequest to the bus, and its completion ends in FinishTransfer, which submits again unless
 * the engine is closing or has an error. Error blocks further sends until a stop or a recovery
 * clears it, while Closing blocks them just for the length of CancelAndWait. These flags, the
 * counts and the pool are shared under Lock, which must not be held across a wait.
 */
#include "driver/usb/CBulkEngine.h"

#include <cstring>

#include "driver/usb/CUsbMidiDevice.h"
#include "platform/base/Log.h"

namespace tqmx {

CBulkEngine::CBulkEngine()
{
    KeInitializeEvent(&Idle, NotificationEvent, FALSE);
    KeInitializeSpinLock(&Lock);
    Pool.First.Owner = this;
}

bool CBulkEngine::AllocateRequests()
{
    ULONG size = Device->HighSpeed ? 512 : 64;
    CCHAR stack = static_cast<CCHAR>(Device->TargetDevice->StackSize + 1);
    Pool.First.Owner = this;
    if (!Pool.First.Allocate(stack, size))
        return false;
    // A packet is 4 bytes, so 64 bytes make 16 packets and 512 bytes make 128.
    PacketsPerTransfer = size / 4;
    return true;
}

void CBulkEngine::FreeRequests()
{
    bool busy;
    {
        CSpinLockGuard guard(&Lock);
        busy = Pool.First.Busy != 0;
    }
    if (busy) {
        // The bus still holds the request: freeing it would hand it memory that is gone.
        LogWrite(LogCategory::Driver, "A transfer request still held by the bus is not freed");
    } else {
        Pool.First.Free();
    }
    PacketsPerTransfer = 0;
}

void CBulkEngine::Prepare(CTransferRequest* request)
{
    // Reuse wipes the IRP, so the stack location and the completion routine are set after it and
    // again for every send.
    IoReuseIrp(request->Irp, STATUS_SUCCESS);
    IO_STACK_LOCATION* next = IoGetNextIrpStackLocation(request->Irp);
    next->MajorFunction = IRP_MJ_INTERNAL_DEVICE_CONTROL;
    next->Parameters.DeviceIoControl.IoControlCode = IOCTL_INTERNAL_USB_SUBMIT_URB;
    next->Parameters.Others.Argument1 = request->Urb();
    // Called on success, error and cancel alike, because each of these outcomes has to bring the
    // request back to the pool.
    IoSetCompletionRoutine(request->Irp, TransferCompletion, request, TRUE, TRUE, TRUE);
    std::memset(request->Urb(), 0, sizeof(_URB_BULK_OR_INTERRUPT_TRANSFER));
    request->Urb()->UrbHeader.Function = URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER;
    request->Urb()->UrbHeader.Length = sizeof(_URB_BULK_OR_INTERRUPT_TRANSFER);
}

bool CBulkEngine::SendRequest(CSpinLockGuard& guard, CTransferRequest* request, ULONG flags, ULONG length)
{
    Prepare(request);
    auto& bulk = request->Urb()->UrbBulkOrInterruptTransfer;
    bulk.PipeHandle = Pipe->PipeHandle;
    bulk.TransferFlags = flags;
    bulk.TransferBuffer = request->Buffer();
    bulk.TransferBufferLength = length;
    IRP* irp = request->Irp;
    // The completion can run inside this call on the same thread and takes Lock itself, so holding
    // it here would deadlock. Callers must test the engine's state afresh after the return.
    guard.Release();
    NTSTATUS status = IofCallDriver(Device->TargetDevice, irp);
    guard.Acquire();
    if (NT_SUCCESS(status))
        return true;
    Error = 1;
    Pool.Return(request);
    return false;
}

NTSTATUS CBulkEngine::FinishTransfer(CSpinLockGuard& guard, CTransferRequest* request)
{
    // The pool has a single request, so it must be idle again before the in-flight test and before
    // Submit can acquire it.
    Pool.Return(request);
    if (Closing && Pool.InFlight.load() == 0)
        KeSetEvent(&Idle, 0, FALSE);
    if (!Closing && !Error)
        Submit(guard);
    // Keeps the I/O manager from finishing with the IRP, which the engine owns and reuses.
    return STATUS_MORE_PROCESSING_REQUIRED;
}

bool CBulkEngine::CancelAndWait()
{
    KeInitializeEvent(&Idle, NotificationEvent, FALSE);
    IRP* busy = nullptr;
    bool idle;
    {
        CSpinLockGuard guard(&Lock);
        // Set in the same hold of the lock that reads InFlight: a completion has either come back
        // already, or it sees Closing and sets Idle.
        Closing = 1;
        idle = Pool.InFlight.load() == 0;
        if (!idle && Pool.First.Busy)
            busy = Pool.First.Irp;
    }
    bool ended = true;
    if (!idle) {
        // Called without the lock, since cancelling can run the completion at once.
        if (busy)
            IoCancelIrp(busy);
        if (KeWaitForSingleObject(&Idle, Executive, KernelMode, FALSE, nullptr) == STATUS_TIMEOUT) {
            LogWrite(LogCategory::Driver, "A cancelled USB transfer did not end; the device does not answer");
            ended = false;
        }
    }
    CSpinLockGuard guard(&Lock);
    Closing = 0;
    return ended;
}

void CBulkEngine::CountError(KEVENT* recoverEvent)
{
    CSpinLockGuard guard(&Lock);
    if (Closing || !Error || ErrorCount >= ERROR_COUNT_LIMIT)
        return;
    // This counts timer expiries with Error standing, not single failures: 100 of them at 800
    // microseconds are about 80 ms. The event is set on the step from 99 to 100 and the count then
    // rests there until it is reset.
    if (++ErrorCount == ERROR_COUNT_LIMIT)
        KeSetEvent(recoverEvent, 0, FALSE);
}

void CBulkEngine::ClearErrorAfterStop()
{
    bool error;
    {
        CSpinLockGuard guard(&Lock);
        error = Error != 0;
    }
    if (!error)
        return;
    // The port query and the pipe reset both wait, so the lock is dropped before them and taken
    // again to clear the error.
    if (Device->IsPortConnected())
        Device->ResetPipe(Pipe);
    CSpinLockGuard guard(&Lock);
    Error = 0;
    ErrorCount = 0;
}

void CRingSink::PutPacket(ULONG packet)
{
    CSpinLockGuard guard(&m_Engine->Lock);
    m_Engine->Ring.Put(packet);
}

bool CRingSink::HasRoom()
{
    CSpinLockGuard guard(&m_Engine->Lock);
    return m_Engine->Ring.HasRoom();
}

bool CRingSink::HasRoomFor(ULONG count)
{
    CSpinLockGuard guard(&m_Engine->Lock);
    return m_Engine->Ring.HasRoomFor(count);
}

void KickOut(CBulkOut* engine)
{
    CSpinLockGuard guard(&engine->Lock);
    if (engine->RunState == OutRun || engine->RunState == OutHold) {
        // Kick submits in OutRun alone, so packets added during OutHold stay in the ring until
        // StartOut.
        if (!engine->Ring.IsEmpty())
            engine->Kick(guard);
    } else {
        // Dropped here so that a later start does not send stale packets.
        engine->Ring.Empty();
    }
}

} // namespace tqmx
