// The control device's request dispatch and the port operations that the private requests share
// with the MIDI streams: writing bytes to the OUT port, opening and closing a reader of the IN port.
#pragma once

#include "driver/control/ControlRequests.h"
#include "driver/usb/CBulkEngine.h"

namespace tqmx {

class CMidiStreamIn;
class CUsbMidiDevice;
struct CDeviceContext;
struct CControlClient;

// Every device I/O control of a control device; completes the request with the output length as
// transferred. Each handler first checks that the request's lengths hold its record; a shorter one
// fails as a missing buffer does (STATUS_INVALID_HANDLE) and nothing is touched.
NTSTATUS ControlDeviceDispatch(DEVICE_OBJECT* device, IRP* irp);

// The three groups: settings and information, the OUT port, the private readers. Each answers
// STATUS_INVALID_PARAMETER for a code outside its group.
NTSTATUS SettingsIoctl(CDeviceContext* context, IRP* irp);
NTSTATUS OutPortIoctl(CDeviceContext* context, CBulkOut* engine, IRP* irp);
NTSTATUS InClientIoctl(CBulkIn* engine, IRP* irp);

// Encodes bytes into the OUT ring while it has room, advancing *bytes and *count, stores the
// encoder state back and sends (or discards while stopped). Always true; *count tells the rest.
bool WritePortBytes(CBulkOut* engine, UCHAR cable, const UCHAR** bytes, ULONG* count, ENCODER_STATE* state);
// A new reader of the IN port for a capture stream; null when the port is refused or no memory.
CByteRing* OpenStreamReader(CBulkIn* engine, CMidiStreamIn* stream, ULONG port);
void CloseStreamReader(CBulkIn* engine, ULONG port, CByteRing* reader);
// Frees a private client's reader (already unlinked) and lets go of its event.
void FreeClientReader(CByteRing* reader);
// The next private reader identity: never 0, never the same twice while the driver is loaded.
ULONGLONG NewClientId();
// Looks at each of the four entries whose active flag is set; changes nothing.
void VisitRequestEntries(const REQUEST_ENTRIES* request);

} // namespace tqmx
