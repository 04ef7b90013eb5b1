/*
 * Turns a stored device name into an open MIDI port and takes it down again. Each open allocates a
 * port record, but headers and buffers come from static pools indexed by the context's port slot,
 * so a slot must be closed before it is opened again. The context functions wrap the port
 * functions: they store the callback thread first, because the open reads it from the context, and
 * a close that fails leaves the port in the context.
 */
#include "app/midi/MidiPorts.h"

#include <cstring>

#include "platform/thread/Thread.h"

MIDIHDR MidiOutHeaders[MIDI_OUT_PORT_SLOTS][MIDI_PORT_HEADERS];
BYTE MidiOutBuffers[MIDI_OUT_PORT_SLOTS][MIDI_PORT_HEADERS][MIDI_PORT_BUFFER_SIZE];
// A queued header and its buffer belong to the device until it returns them, so they must outlive
// the call that queues them.
MIDIHDR MidiInHeaders[MIDI_IN_PORT_SLOTS][MIDI_PORT_HEADERS];
BYTE MidiInBuffers[MIDI_IN_PORT_SLOTS][MIDI_PORT_HEADERS][MIDI_PORT_BUFFER_SIZE];
BYTE MidiInWorkAreas[MIDI_IN_PORT_SLOTS][MIDI_IN_WORK_AREA_SIZE];

namespace {

bool NoDevice(const char* name)
{
    return !name || !*name || !std::strcmp(name, "(None)");
}

// Whether a stored name stands for the capability name: the same name, or a device's full name
// that is listed shortened.
bool NameMatches(const char* name, const char* capabilityName)
{
    if (std::strcmp(name, capabilityName) == 0)
        return true;
    // A capability name holds at most MAXPNAMELEN - 1 = 31 characters. A stored name of up to 31
    // must match exactly; a longer one, say of 40, can only match through its shortened form.
    return std::strlen(name) > MAXPNAMELEN - 1 && MidiShortDeviceName(name) == capabilityName;
}

// Returns the id of the first match, so of two devices with the same name the second is not found;
// -1 when there is none. A device whose capabilities cannot be read is passed over.
int FindInput(const char* name)
{
    UINT count = midiInGetNumDevs();
    for (UINT id = 0; id < count; ++id) {
        MIDIINCAPS caps;
        if (midiInGetDevCaps(id, &caps, sizeof(caps)) == MMSYSERR_NOERROR && NameMatches(name, caps.szPname))
            return static_cast<int>(id);
    }
    return -1;
}

int FindOutput(const char* name)
{
    UINT count = midiOutGetNumDevs();
    for (UINT id = 0; id < count; ++id) {
        MIDIOUTCAPS caps;
        if (midiOutGetDevCaps(id, &caps, sizeof(caps)) == MMSYSERR_NOERROR && NameMatches(name, caps.szPname))
            return static_cast<int>(id);
    }
    return -1;
}

// Cleans up after a failed open, when the array may be partly filled: entries not reached are
// null, and a header whose prepare failed lacks MHDR_PREPARED.
void UnprepareAll(MIDI_IN_PORT_TYPE* port)
{
    for (MIDIHDR* h : port->headers)
        if (h && (h->dwFlags & MHDR_PREPARED))
            midiInUnprepareHeader(port->handle, h, sizeof(MIDIHDR));
}

void CopyName(char (&target)[64], const char* name)
{
    // strncpy writes no terminator when the name has 63 characters or more; the zero in the last
    // byte comes from this memset.
    std::memset(target, 0, sizeof(target));
    if (name)
        std::strncpy(target, name, sizeof(target) - 1);
}

} // namespace

// Not recursive: a thread that takes a record it already holds waits for itself. The acquire here
// pairs with the release in PortUnlock, so a new holder sees what the previous one wrote.
void PortLock(MIDI_IN_PORT_TYPE* port)
{
    if (!port)
        return;
    std::int32_t expected = 0;
    while (!port->busy.compare_exchange_strong(expected, 1, std::memory_order_acquire)) {
        // A failed exchange stores the value it found, 1, in expected. Without this line the next
        // round would compare 1 with 1 and take a record that is still held.
        expected = 0;
        Sleep(1);
    }
}

void PortUnlock(MIDI_IN_PORT_TYPE* port)
{
    if (port)
        port->busy.store(0, std::memory_order_release);
}

MIDI_IN_PORT_TYPE* MidiInPortOpen(const char* name, MIDI_IN_PORT_CONTEXT* context)
{
    if (!context || NoDevice(name))
        return nullptr;
    int slot = context->portSlot;
    if (slot < 0 || slot >= MIDI_IN_PORT_SLOTS)
        return nullptr;
    int id = FindInput(name);
    if (id < 0)
        return nullptr;

    auto* port = new MIDI_IN_PORT_TYPE;
    port->name = name;
    port->kind = 0;
    {
        CPortLockGuard lock(port);
        port->workArea = MidiInWorkAreas[slot];
        port->workAreaSize = MIDI_IN_WORK_AREA_SIZE;
    }

    if (midiInOpen(&port->handle, static_cast<UINT>(id), context->callbackThread, reinterpret_cast<DWORD_PTR>(port),
                   CALLBACK_THREAD) != MMSYSERR_NOERROR) {
        // No header is prepared yet, so the record is all there is to undo.
        delete port;
        return nullptr;
    }
    bool failed = false;
    for (int j = 0; j < MIDI_PORT_HEADERS && !failed; ++j) {
        // Clearing the pool header drops the flags of its last use, so MHDR_PREPARED speaks for
        // this open alone.
        MIDIHDR* h = &MidiInHeaders[slot][j];
        *h = MIDIHDR{};
        h->lpData = reinterpret_cast<LPSTR>(MidiInBuffers[slot][j]);
        h->dwBufferLength = MIDI_PORT_BUFFER_SIZE;
        port->headers[j] = h;
        if (midiInPrepareHeader(port->handle, h, sizeof(MIDIHDR)) != MMSYSERR_NOERROR) {
            failed = true;
            break;
        }
        // A header the device still holds is tried five times, with waits of 0 to 200 ms; then
        // the port does without it.
        for (int attempt = 0; attempt < 5; ++attempt) {
            // The waits of 0, 50, 100, 150 and 200 ms add up to 500 ms for one header, so eight
            // held headers would delay the open by 4 s.
            Sleep(static_cast<DWORD>(attempt * 50));
            MMRESULT result = midiInAddBuffer(port->handle, h, sizeof(MIDIHDR));
            if (result == MMSYSERR_NOERROR)
                break;
            // Other errors fail the whole open. A header still held after the fifth try does not:
            // it stays prepared but unqueued, a state MidiInPortClose handles separately.
            if (result != MIDIERR_STILLPLAYING) {
                failed = true;
                break;
            }
        }
    }
    if (!failed && midiInStart(port->handle) != MMSYSERR_NOERROR)
        failed = true;
    if (failed) {
        // Queued headers must come back before they can be unprepared and the device closed.
        midiInReset(port->handle);
        UnprepareAll(port);
        midiInClose(port->handle);
        delete port;
        return nullptr;
    }
    port->started = 1;
    return port;
}

// The steps build on each other: the reset hands back the queued headers, only returned headers
// can be unprepared, and the device closes last. The caller's pointer is cleared only at the very
// end, so a call that returned 0 can be repeated with the same address.
int MidiInPortClose(MIDI_IN_PORT_TYPE** portAddress)
{
    if (!portAddress || !*portAddress)
        return 1;
    MIDI_IN_PORT_TYPE* port = *portAddress;
    if (midiInStop(port->handle) != MMSYSERR_NOERROR)
        return 0;
    port->started = 0;
    if (midiInReset(port->handle) != MMSYSERR_NOERROR)
        return 0;
    // Headers that never went into the queue come back from nowhere.
    for (MIDIHDR* h : port->headers)
        if (h && (h->dwFlags & MHDR_PREPARED) && !(h->dwFlags & (MHDR_DONE | MHDR_INQUEUE)))
            if (midiInUnprepareHeader(port->handle, h, sizeof(MIDIHDR)) != MMSYSERR_NOERROR)
                return 0;
    // Wait up to 10 s for the queued ones.
    for (int tries = 0; tries < 100; ++tries) {
        // Looks at all headers afresh each round, 100 rounds of 100 ms. If one is still queued
        // after that, its unprepare below fails and the close returns 0.
        bool queued = false;
        for (MIDIHDR* h : port->headers)
            if (h && (h->dwFlags & MHDR_INQUEUE))
                queued = true;
        if (!queued)
            break;
        Sleep(100);
    }
    // This also meets the headers unprepared above; the API accepts unpreparing such a header
    // again and reports success.
    for (MIDIHDR* h : port->headers)
        if (h && midiInUnprepareHeader(port->handle, h, sizeof(MIDIHDR)) != MMSYSERR_NOERROR)
            return 0;
    // With the entries null, a repeated call after a failing midiInClose skips the header steps
    // and goes on to the close.
    for (MIDIHDR*& h : port->headers) {
        if (h)
            h->lpData = nullptr;
        h = nullptr;
    }
    if (midiInClose(port->handle) != MMSYSERR_NOERROR)
        return 0;
    {
        // The guard's block must end before the delete, because its destructor still writes to the
        // record.
        CPortLockGuard lock(port);
        port->workArea = nullptr;
        port->workAreaSize = 0;
        port->name.Empty();
    }
    delete port;
    *portAddress = nullptr;
    return 1;
}

MIDI_OUT_PORT_TYPE* MidiOutPortOpen(const char* name, MIDI_OUT_PORT_CONTEXT* context)
{
    if (!context || NoDevice(name))
        return nullptr;
    int slot = context->portSlot;
    if (slot < 0 || slot >= MIDI_OUT_PORT_SLOTS)
        return nullptr;
    UINT id;
    // The mapper's id lies outside the range 0 to count - 1 that FindOutput searches, so its two
    // names are handled before the lookup.
    if (!std::strcmp(name, "Default") || !std::strcmp(name, "MIDI Mapper")) {
        id = MIDI_MAPPER;
    } else {
        int found = FindOutput(name);
        if (found < 0)
            return nullptr;
        id = static_cast<UINT>(found);
    }
    auto* port = new MIDI_OUT_PORT_TYPE;
    port->name = name;
    port->kind = 1;
    if (midiOutOpen(&port->handle, id, context->callbackThread, reinterpret_cast<DWORD_PTR>(port), CALLBACK_THREAD) !=
        MMSYSERR_NOERROR) {
        delete port;
        return nullptr;
    }
    for (int k = 0; k < MIDI_PORT_HEADERS; ++k) {
        MIDIHDR* h = &MidiOutHeaders[slot][k];
        *h = MIDIHDR{};
        h->lpData = reinterpret_cast<LPSTR>(MidiOutBuffers[slot][k]);
        h->dwBufferLength = MIDI_PORT_BUFFER_SIZE;
        h->dwBytesRecorded = MIDI_PORT_BUFFER_SIZE;
        port->headers[k] = h;
        midiOutPrepareHeader(port->handle, h, sizeof(MIDIHDR));  // a failed prepare is ignored
    }
    return port;
}

int MidiOutPortClose(MIDI_OUT_PORT_TYPE** portAddress)
{
    if (!portAddress || !*portAddress)
        return 1;
    MIDI_OUT_PORT_TYPE* port = *portAddress;
    // Returns buffers still being sent, so that the headers can be unprepared. Only a failing
    // midiOutClose makes the function return 0; the results of the reset and of the unprepares are
    // not looked at.
    midiOutReset(port->handle);
    for (MIDIHDR*& h : port->headers) {
        if (h)
            midiOutUnprepareHeader(port->handle, h, sizeof(MIDIHDR));
        h = nullptr;
    }
    if (midiOutClose(port->handle) != MMSYSERR_NOERROR)
        return 0;
    port->reserved = nullptr;
    delete port;
    *portAddress = nullptr;
    return 1;
}

namespace {
// Shared by both directions. The buffer is cleared only once the capabilities have been read,
// which keeps it untouched on failure.
int GetName(bool input, int deviceId, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    char name[MAXPNAMELEN];
    if (input) {
        MIDIINCAPS caps;
        if (deviceId < 0 || midiInGetDevCaps(static_cast<UINT_PTR>(deviceId), &caps, sizeof(caps)) != MMSYSERR_NOERROR)
            return 0;
        std::memcpy(name, caps.szPname, sizeof(name));
    } else {
        MIDIOUTCAPS caps;
        // Negative ids are let through here, unlike for input: -1 is the mapper. The inner cast to
        // UINT keeps it 0xFFFFFFFF; widening -1 directly to 64 bits would set the upper half too.
        if (midiOutGetDevCaps(static_cast<UINT_PTR>(static_cast<UINT>(deviceId)), &caps, sizeof(caps)) != MMSYSERR_NOERROR)
            return 0;
        std::memcpy(name, caps.szPname, sizeof(name));
    }
    name[MAXPNAMELEN - 1] = 0;
    std::memset(buffer, 0, static_cast<size_t>(size));
    int length = static_cast<int>(std::strlen(name));
    // With size 8 and a name of 20 characters, 7 are copied and the eighth byte keeps the zero
    // from the memset.
    if (length > size - 1)
        length = size - 1;
    std::memcpy(buffer, name, static_cast<size_t>(length));
    return length;
}
} // namespace

int MidiInGetDeviceName(int deviceId, char* buffer, int size)
{
    return GetName(true, deviceId, buffer, size);
}

int MidiOutGetDeviceName(int deviceId, char* buffer, int size)
{
    return GetName(false, deviceId, buffer, size);
}

// Forgets the port without closing it, so an open one must go through MidiInContextClose first.
// portSlot is left alone: the owner sets it before opening, and it survives a close for the next
// open.
void MidiInContextReset(MIDI_IN_PORT_CONTEXT* context)
{
    if (!context)
        return;
    context->port = nullptr;
    context->openAttempted = 0;
    for (THRU_TARGET& t : context->thru) {
        t.threadId = 0;
        std::memset(t.channelMask, 1, sizeof(t.channelMask));
    }
    context->monitorState = nullptr;
    context->callbackThread = 0;
    std::memset(context->deviceName, 0, sizeof(context->deviceName));
}

MIDI_IN_PORT_TYPE* MidiInContextOpen(const char* name, MIDI_IN_PORT_CONTEXT* context, MONITOR_STATE_TYPE* state,
                                     DWORD threadId)
{
    if (!context)
        return nullptr;
    context->monitorState = state;
    context->callbackThread = threadId;
    CopyName(context->deviceName, name);
    context->port = MidiInPortOpen(name, context);
    // Set whether or not the open succeeded: 1 with a null port means tried and failed, 0 means
    // not tried since the reset.
    context->openAttempted = 1;
    return context->port;
}

int MidiInContextClose(MIDI_IN_PORT_CONTEXT* context)
{
    if (!context)
        return 1;
    // On success MidiInPortClose has already nulled context->port through the address it is given.
    if (context->port && !MidiInPortClose(&context->port))
        return 0;  // still open: the caller may try again
    context->port = nullptr;
    context->openAttempted = 0;
    MidiInContextReset(context);
    return 1;
}

// Like the input reset it closes nothing. portSlot and headerRotation keep their values.
void MidiOutContextReset(MIDI_OUT_PORT_CONTEXT* context)
{
    if (!context)
        return;
    context->port = nullptr;
    context->openAttempted = 0;
    context->monitorState = nullptr;
    context->callbackThread = 0;
    std::memset(context->deviceName, 0, sizeof(context->deviceName));
}

MIDI_OUT_PORT_TYPE* MidiOutContextOpen(const char* name, MIDI_OUT_PORT_CONTEXT* context, MONITOR_STATE_TYPE* state,
                                       DWORD threadId)
{
    if (!context)
        return nullptr;
    context->monitorState = state;
    context->callbackThread = threadId;
    CopyName(context->deviceName, name);
    context->port = MidiOutPortOpen(name, context);
    context->openAttempted = 1;
    return context->port;
}

int MidiOutContextClose(MIDI_OUT_PORT_CONTEXT* context)
{
    if (!context)
        return 1;
    if (context->port && !MidiOutPortClose(&context->port))
        return 0;
    context->port = nullptr;
    context->openAttempted = 0;
    MidiOutContextReset(context);
    return 1;
}

// Copies the target's thread id rather than keeping a link to it, so it must be called again once
// the output port has been opened or its thread has changed. A channelMask that is given must hold
// 16 bytes.
int ThruTargetSet(const BYTE* channelMask, const MIDI_OUT_PORT_CONTEXT* target, MIDI_IN_PORT_CONTEXT* context,
                  int which)
{
    if (!context)
        return 1;
    if (which < 0)
        return 3;
    if (which > 1)
        return 4;
    THRU_TARGET& t = context->thru[which];
    t.threadId = 0;
    // A target whose port is not open gets a mask of all 1 but keeps thread id 0, which means no
    // destination; without a target the mask is zeroed as well.
    std::memset(t.channelMask, target ? 1 : 0, sizeof(t.channelMask));
    if (target && target->port) {
        t.threadId = target->callbackThread;
        if (channelMask)
            std::memcpy(t.channelMask, channelMask, sizeof(t.channelMask));
    }
    return 0;
}
