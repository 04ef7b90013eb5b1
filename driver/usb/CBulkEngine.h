// The two bulk transfer engines: CBulkOut sends what the packet ring holds, CBulkIn keeps one read
// pending and hands each received buffer to the packet dispatch. Each has one spin lock that
// guards its flags, counts, pool, ring positions and reader lists; it is dropped around every
// call into the USB stack.
#pragma once

#include "driver/midi/CPacketRing.h"
#include "driver/midi/CSpinLockGuard.h"
#include "driver/midi/PortSlots.h"
#include "driver/usb/CTransferRequest.h"

namespace tqmx {

class CUsbMidiDevice;
struct CUsbPipe;

constexpr ULONG OUT_PACKETS_PER_TRANSFER_CAP = 16;
constexpr ULONG ERROR_COUNT_LIMIT = 100;

class CBulkEngine {
public:
    CBulkEngine();
    virtual ~CBulkEngine() = default;
    CBulkEngine(const CBulkEngine&) = delete;
    CBulkEngine& operator=(const CBulkEngine&) = delete;

    virtual NTSTATUS OnTransferComplete(DEVICE_OBJECT* device, IRP* irp, CTransferRequest* request) = 0;
    // With the lock held (the guard is dropped around the call into the stack).
    virtual void Submit(CSpinLockGuard& guard) = 0;

    // The transfer size is 512 bytes at high speed, else 64.
    bool AllocateRequests();
    void FreeRequests();
    // Cancels what is in flight and waits until nothing is; false when the wait ran into its bound.
    bool CancelAndWait();
    // The poll timer's count of a standing error (dispatch level).
    void CountError(KEVENT* recoverEvent);
    // After a stop: an error left standing is cleared (with a pipe reset when the port is there).
    void ClearErrorAfterStop();

    ULONG Error = 0;
    ULONG Closing = 0;
    KEVENT Idle;
    KSPIN_LOCK Lock;
    CUsbPipe* Pipe = nullptr;
    CRequestPool Pool;
    CUsbMidiDevice* Device = nullptr;
    ULONG PacketsPerTransfer = 0;  // transfer size / 4
    ULONG ErrorCount = 0;          // 0 to 100

protected:
    void Prepare(CTransferRequest* request);
    // Prepares and sends a request of the pool with the lock held (dropped around the call into the
    // stack); false, with the error set and the request back in the pool, when the stack refused it.
    bool SendRequest(CSpinLockGuard& guard, CTransferRequest* request, ULONG flags, ULONG length);
    // The end of a completion, lock held: the request back in the pool, Idle set when the last one of
    // a closing engine came back, else the next transfer.
    NTSTATUS FinishTransfer(CSpinLockGuard& guard, CTransferRequest* request);
};

enum OUT_STATE : ULONG { OutRun = 0, OutHold = 1, OutStopped = 2 };

class CBulkOut final : public CBulkEngine {
public:
    CBulkOut();
    NTSTATUS OnTransferComplete(DEVICE_OBJECT* device, IRP* irp, CTransferRequest* request) override;
    void Submit(CSpinLockGuard& guard) override;
    // Lock held by the caller: submits only when running and nothing is in flight.
    void Kick(CSpinLockGuard& guard);

    // Engine setup at device start.
    void Setup(CUsbMidiDevice* device, CUsbPipe* pipe);
    void StartOut();
    void StopOut();
    void RecoverOut();

    CPacketRing Ring;
    COutputPortSlot Slot;
    ULONG RunState = OutStopped;
};

class CBulkIn final : public CBulkEngine {
public:
    CBulkIn();
    NTSTATUS OnTransferComplete(DEVICE_OBJECT* device, IRP* irp, CTransferRequest* request) override;
    void Submit(CSpinLockGuard& guard) override;

    void Setup(CUsbMidiDevice* device, CUsbPipe* pipe);
    void StopIn();
    void RecoverIn();

    // A received transfer, with the lock held: each packet to the readers of its port.
    void DispatchPackets(const UCHAR* buffer, ULONG length);

    CInputPortList List;
};

// One packet to one reader: only while it is enabled and its ring holds the packet's bytes whole.
void DeliverPacket(CByteRing* reader, ULONG packet);
// Tells a capture stream's port that bytes are waiting.
void NotifyStream(CByteRing* reader);

// The encoder's sink bound to an output port: each packet and each room test under the OUT
// engine's lock.
class CRingSink final : public CPacketSink {
public:
    explicit CRingSink(CBulkOut* engine) : m_Engine(engine) {}
    void PutPacket(ULONG packet) override;
    bool HasRoom() override;
    bool HasRoomFor(ULONG count) override;

private:
    CBulkOut* m_Engine;
};

// After writers added packets: sends when running or holding, empties the ring when stopped.
void KickOut(CBulkOut* engine);

} // namespace tqmx
