// The control device's request dispatch and the port operations that the private requests share
// with the MIDI streams: writing bytes to the OUT port, opening and closing a reader of the IN port.
#pragma once

#include "driver/midi/CPacketEncoder.h"
#include "driver/usb/CBulkEngine.h"

namespace tqmx {

class CMidiStreamIn;
class CUsbMidiDevice;

// Every device I/O control of a control device; completes the request.
NTSTATUS ControlDeviceDispatch(DEVICE_OBJECT* device, IRP* irp);

// Encodes bytes into the OUT ring while it has room, advancing *bytes and *count, stores the
// encoder state back and sends (or discards while stopped). Always true; *count tells the rest.
bool WritePortBytes(CBulkOut* engine, UCHAR cable, const UCHAR** bytes, ULONG* count, ENCODER_STATE* state);
// A new reader of the IN port for a capture stream; null when the port is refused or no memory.
CByteRing* OpenStreamReader(CBulkIn* engine, CMidiStreamIn* stream, ULONG port);
void CloseStreamReader(CBulkIn* engine, ULONG port, CByteRing* reader);

} // namespace tqmx
