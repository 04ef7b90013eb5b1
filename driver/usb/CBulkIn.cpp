/*
 * Keeps a read open on the bulk IN pipe and spreads what arrives over the listed readers. Each
 * completion cuts the received bytes into 4-byte packets, puts their MIDI bytes into the readers'
 * rings and lets FinishTransfer submit the next read. A failed read sets Error, which ends this
 * cycle until StopIn or RecoverIn clears it. Submit and the walk over the list both need Lock
 * held.
 */
#include "driver/midi/CMidiStreamIn.h"
#include "driver/usb/CBulkEngine.h"
#include "driver/usb/CUsbMidiDevice.h"

namespace tqmx {

CBulkIn::CBulkIn()
{
    List.Engine = this;
    List.PortIndex = 0;
}

void CBulkIn::Setup(CUsbMidiDevice* device, CUsbPipe* pipe)
{
    Device = device;
    Pipe = pipe;
}

void CBulkIn::Submit(CSpinLockGuard& guard)
{
    // SendRequest drops the lock, so after a send the loop looks again; it normally leaves because
    // the new read is in flight.
    while (!Error) {
        if (Pool.InFlight.load() > 0)
            return;
        CTransferRequest* request = Pool.Acquire();
        if (!request)
            return;
        // With the short-transfer flag a read that brings fewer bytes than the buffer holds, even
        // one packet, still succeeds.
        if (!SendRequest(guard, request, USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK, PacketsPerTransfer * 4))
            return;
    }
}

NTSTATUS CBulkIn::OnTransferComplete(DEVICE_OBJECT*, IRP*, CTransferRequest* request)
{
    CSpinLockGuard guard(&Lock);
    URB* urb = request->Urb();
    if (urb && urb->UrbHeader.Status == USBD_STATUS_SUCCESS && request->HasBuffer()) {
        // On completion the bus has put the received byte count here; the cap keeps the dispatch
        // within the buffer.
        ULONG length = urb->UrbBulkOrInterruptTransfer.TransferBufferLength;
        DispatchPackets(request->Buffer(), length < request->DataLength ? length : request->DataLength);
    } else if (!Closing) {
        // A read cancelled by CancelAndWait also ends unsuccessfully, and that must not count as
        // an error.
        Error = 1;
    }
    return FinishTransfer(guard, request);
}

void CBulkIn::StopIn()
{
    CancelAndWait();
    ClearErrorAfterStop();
}

void CBulkIn::RecoverIn()
{
    CancelAndWait();
    // With the port gone or the reset refused, Error stays set and no read is submitted.
    if (Device->IsPortConnected() && Device->ResetPipe(Pipe)) {
        CSpinLockGuard guard(&Lock);
        Error = 0;
        ErrorCount = 0;
        Submit(guard);
    }
}

void CBulkIn::DispatchPackets(const UCHAR* buffer, ULONG length)
{
    // An incomplete packet at the end is dropped: 10 bytes give packets at 0 and 4, and the last
    // two bytes are skipped.
    for (ULONG i = 0; i + 4 <= length; i += 4) {
        // The first byte becomes the lowest: 09 90 3C 64 gives 0x643C9009, so the code index is 9
        // and the cable 0.
        ULONG packet = static_cast<ULONG>(buffer[i]) | static_cast<ULONG>(buffer[i + 1]) << 8 |
                       static_cast<ULONG>(buffer[i + 2]) << 16 | static_cast<ULONG>(buffer[i + 3]) << 24;
        UCHAR cin = packet & 0x0F;
        if (cin == 0x0 || cin == 0x1)
            continue;
        UCHAR port = CableToInputPort(static_cast<UCHAR>((packet >> 4) & 0x0F));
        packet = (packet & ~0xF0u) | static_cast<ULONG>(port) << 4;
        // With one input port, a packet on cable 2 is skipped.
        if (port >= INPUT_PORT_COUNT)
            continue;
        for (CByteRing* reader = List.Head; reader; reader = reader->Next)
            DeliverPacket(reader, packet);
    }
}

void DeliverPacket(CByteRing* reader, ULONG packet)
{
    if (!reader->Enabled.load())
        return;
    UCHAR bytes[3];
    ULONG n = DecodePacket(packet, bytes);
    // The packet's bytes whole or none: a ring with less room misses the packet.
    if (n == 0 || reader->Free() < n)
        return;
    for (ULONG i = 0; i < n; ++i)
        reader->Put(bytes[i]);
    // After the bytes are in the ring, so that a woken stream finds them.
    NotifyStream(reader);
}

void NotifyStream(CByteRing* reader)
{
    if (reader->Stream)
        reader->Stream->NotifyPort();
}

} // namespace tqmx
