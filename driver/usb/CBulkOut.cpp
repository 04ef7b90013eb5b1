/*
 * Drains the packet ring into bulk OUT transfers. Kick starts one when the engine runs and nothing
 * is in flight; from there each completion leads back to Submit until the ring is empty. RunState
 * gates Kick, Error gates Submit, and both are read under Lock.
 */
#include "driver/usb/CBulkEngine.h"
#include "driver/usb/CUsbMidiDevice.h"

namespace tqmx {

CBulkOut::CBulkOut()
{
    Slot.Engine = this;
    Slot.Cable = OutputPortToCable(0);
}

void CBulkOut::Setup(CUsbMidiDevice* device, CUsbPipe* pipe)
{
    Device = device;
    Pipe = pipe;
    CSpinLockGuard guard(&Lock);
    Ring.Empty();
    RunState = OutRun;
}

void CBulkOut::Submit(CSpinLockGuard& guard)
{
    while (!Error) {
        if (Ring.IsEmpty())
            return;
        // While a transfer is out, less than a full batch waits to be sent together with later
        // packets.
        if (Pool.InFlight.load() > 0 && Ring.Count() < PacketsPerTransfer)
            return;
        CTransferRequest* request = Pool.Acquire();
        if (!request)
            return;
        // A 64-byte buffer has room for 16 packets; a 512-byte one has room for 128 but is held to
        // the cap of 16.
        ULONG room = request->DataLength / 4;
        ULONG packets = Ring.Read(reinterpret_cast<ULONG*>(request->Buffer()),
                                  room < OUT_PACKETS_PER_TRANSFER_CAP ? room : OUT_PACKETS_PER_TRANSFER_CAP);
        if (!SendRequest(guard, request, 0, packets * 4))
            return;
    }
}

NTSTATUS CBulkOut::OnTransferComplete(DEVICE_OBJECT*, IRP*, CTransferRequest* request)
{
    CSpinLockGuard guard(&Lock);
    URB* urb = request->Urb();
    if (!urb || urb->UrbHeader.Status != USBD_STATUS_SUCCESS || !request->HasBuffer() ||
        urb->UrbBulkOrInterruptTransfer.TransferBufferLength == 0) {
        // A cancel by CancelAndWait ends here too and is no error.
        if (!Closing)
            Error = 1;
    }
    return FinishTransfer(guard, request);
}

void CBulkOut::Kick(CSpinLockGuard& guard)
{
    if (RunState == OutRun && Pool.InFlight.load() == 0)
        Submit(guard);
}

void CBulkOut::StartOut()
{
    CSpinLockGuard guard(&Lock);
    RunState = OutRun;
    if (!Ring.IsEmpty())
        Kick(guard);
}

void CBulkOut::StopOut()
{
    {
        CSpinLockGuard guard(&Lock);
        // Set before the cancel, so that packets added meanwhile are emptied by KickOut and not
        // sent.
        RunState = OutStopped;
    }
    CancelAndWait();
    ClearErrorAfterStop();
}

void CBulkOut::RecoverOut()
{
    CancelAndWait();
    if (Device->IsPortConnected() && Device->ResetPipe(Pipe)) {
        CSpinLockGuard guard(&Lock);
        // Packets queued before the failure are dropped, and the next KickOut starts sending
        // again.
        Ring.Empty();
        Error = 0;
        ErrorCount = 0;
    }
}

} // namespace tqmx
