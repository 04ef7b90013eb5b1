// What each open of a control device holds: its private OUT port opens and the private readers of
// the IN port that it registered. An open of the control device (a file object) gets a client
// record; closing the file gives back what the client still holds, and so does the device going
// away for every client of it.
#pragma once

#include "platform/kernel/Io.h"

namespace tqmx {

struct CDeviceContext;

struct CControlClient {
    FILE_OBJECT* File = nullptr;
    LONG OutOpens = 0;  // under the context's ClientLock
    CControlClient* Next = nullptr;
};

// The client of a file object of the control device; null when it has none.
CControlClient* ControlClientOf(IO_STACK_LOCATION* stack);
// At the create of a file: a client record for it; false without memory.
bool AttachControlClient(CDeviceContext* context, FILE_OBJECT* file);
// At the cleanup (and close) of a file: what its client holds is given back and the record freed.
void DetachControlClient(CDeviceContext* context, FILE_OBJECT* file);
// The device goes: every client gives back what it holds (the records stay with their files).
void ReleaseAllControlClients(CDeviceContext* context);
// The last reference to the context goes: records left are freed.
void FreeControlClients(CDeviceContext* context);

// Counts an OUT open for the client; gives one back (false when it held none).
void AddClientOutOpen(CDeviceContext* context, CControlClient* client);
bool TakeClientOutOpen(CDeviceContext* context, CControlClient* client);

} // namespace tqmx
