// The writer slot of an output port and the reader list of an input port, each with its limit of
// four opens. The counts and the list are guarded by the owning engine's spin lock; the system
// timer resolution is raised while any writer or reader of the device is open.
#pragma once

#include "driver/midi/CByteRing.h"

namespace tqmx {

class CBulkOut;
class CBulkIn;

constexpr LONG PORT_OPEN_LIMIT = 4;

class COutputPortSlot {
public:
    // True while fewer than four writers are open (the count goes up, the timer resolution too).
    bool Open();
    // The count goes down, never below 0; the resolution is released when it did go down.
    void Close();
    bool InUse();

    LONG OpenCount = 0;
    CBulkOut* Engine = nullptr;
    UCHAR Cable = 0;
};

class CInputPortList {
public:
    bool Open();
    void Close();
    bool InUse();

    // With the IN engine's lock held.
    void Append(CByteRing* reader);
    CByteRing* Remove(CByteRing* reader);
    bool FindReader(const CByteRing* reader) const;
    // A private client's reader by its identity and owner; null when there is none.
    CByteRing* FindClient(ULONGLONG clientId, const void* owner) const;

    CByteRing* Head = nullptr;
    LONG OpenCount = 0;
    ULONG PortIndex = 0;
    CBulkIn* Engine = nullptr;
};

// The reader a client identity names, of that owner, compared at the identity's full 64 bits (IN
// engine's lock held): found sets *result to 0 and succeeds; else STATUS_INVALID_HANDLE.
NTSTATUS QueryReader(CInputPortList* list, ULONGLONG clientId, const void* owner, ULONG* result);

// Cable tables: both the identity; this device has one port each way, on cable 0.
constexpr ULONG OUTPUT_PORT_COUNT = 1;
constexpr ULONG INPUT_PORT_COUNT = 1;
constexpr UCHAR CableToInputPort(UCHAR cable) { return cable & 0x0F; }
constexpr UCHAR OutputPortToCable(UCHAR port) { return port & 0x0F; }

} // namespace tqmx
