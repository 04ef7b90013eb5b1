/*
 * Allocates a transfer request, lends it out through the pool and routes its completion to the
 * owning engine. The engines call Acquire and Return with their lock held, because Busy and
 * InFlight have to change together. The IRP, URB and buffer serve every transfer until Free, which
 * must not run while the bus holds the request.
 */
#include "driver/usb/CTransferRequest.h"

#include <cstring>

#include "driver/PoolNew.h"
#include "driver/usb/CBulkEngine.h"

namespace tqmx {

bool CTransferRequest::AllocateUrb()
{
    UrbBlock = static_cast<URB*>(PoolAllocateZeroed(sizeof(_URB_BULK_OR_INTERRUPT_TRANSFER)));
    return UrbBlock != nullptr;
}

bool CTransferRequest::AllocateBuffer(ULONG length)
{
    Data = static_cast<UCHAR*>(PoolAllocateZeroed(length));
    DataLength = Data ? length : 0;
    return Data != nullptr;
}

void CTransferRequest::FreeUrb()
{
    PoolFree(UrbBlock);
}

void CTransferRequest::FreeBuffer()
{
    PoolFree(Data);
    DataLength = 0;
}

bool CTransferRequest::Allocate(CCHAR stackCount, ULONG bufferLength)
{
    StackCount = stackCount;
    Irp = IoAllocateIrp(stackCount, FALSE);
    if (Irp)
        IoInitializeIrp(Irp, IoSizeOfIrp(stackCount), stackCount);
    // The tests stop at the first failure, and Free then releases what came before it.
    if (!Irp || !AllocateUrb() || !AllocateBuffer(bufferLength)) {
        Free();
        return false;
    }
    Busy = 0;
    return true;
}

void CTransferRequest::Free()
{
    if (Irp) {
        IoFreeIrp(Irp);
        Irp = nullptr;
    }
    FreeUrb();
    FreeBuffer();
    Busy = 0;
}

CTransferRequest* CRequestPool::Acquire()
{
    if (InFlight.load() >= MaxInFlight)
        return nullptr;
    // Without an IRP the request was not allocated or is already freed, so an engine's Submit just
    // returns.
    if (First.Busy || !First.Irp)
        return nullptr;
    First.Busy = 1;
    ++InFlight;
    return &First;
}

void CRequestPool::Return(CTransferRequest* request)
{
    // A request that is not busy has been counted back already; a second return must not lower
    // InFlight again.
    if (!request || !request->Busy)
        return;
    request->Busy = 0;
    if (--InFlight < 0)
        InFlight = 0;
}

NTSTATUS TransferCompletion(DEVICE_OBJECT* device, IRP* irp, PVOID context)
{
    auto* request = static_cast<CTransferRequest*>(context);
    // Prepare passed the request as context, and the virtual call picks the IN or the OUT engine.
    return request->Owner->OnTransferComplete(device, irp, request);
}

} // namespace tqmx
