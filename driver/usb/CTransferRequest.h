// The request that an engine sends for each bulk transfer, allocated once and reused, and the
// pool of one request per engine.
#pragma once

#include <atomic>

#include "platform/kernel/Usb.h"

namespace tqmx {

class CBulkEngine;

class CTransferRequest {
public:
    virtual ~CTransferRequest() = default;
    virtual bool AllocateUrb();
    virtual bool AllocateBuffer(ULONG length);
    virtual void FreeUrb();
    virtual void FreeBuffer();
    virtual bool HasUrb() const { return UrbBlock != nullptr; }
    virtual bool HasBuffer() const { return Data != nullptr; }
    virtual URB* Urb() { return UrbBlock; }
    virtual UCHAR* Buffer() { return Data; }
    virtual ULONG ElementSize() const { return 4; }

    // IRP, URB and buffer; false (with nothing left allocated) on any failure.
    bool Allocate(CCHAR stackCount, ULONG bufferLength);
    void Free();

    ULONG Busy = 0;
    CBulkEngine* Owner = nullptr;
    CCHAR StackCount = 0;
    IRP* Irp = nullptr;
    URB* UrbBlock = nullptr;
    UCHAR* Data = nullptr;
    ULONG DataLength = 0;
};

class CRequestPool {
public:
    // Refused (null) when InFlight has reached the maximum; else the first idle request, busy.
    CTransferRequest* Acquire();
    // Clears the busy flag of a busy request and counts it back.
    void Return(CTransferRequest* request);

    std::atomic<LONG> InFlight{0};
    ULONG Count = 1;
    LONG MaxInFlight = 1;
    CTransferRequest First;
};

// The completion routine of every transfer: hands the request to its engine; the IRP stays with
// the driver.
NTSTATUS TransferCompletion(DEVICE_OBJECT* device, IRP* irp, PVOID context);

} // namespace tqmx
