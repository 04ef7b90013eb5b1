/*
 * Implements the C-style MIDI calls on top of port objects and the chosen back-end. Opening
 * creates a port under a fresh handle and enters it in a table once its Open has succeeded; later
 * calls look the handle up and forward to the port, and a successful close takes it out again. The
 * device queries need no port and go straight to the back-end. Each table has its own lock, held
 * only for the lookup or change and not while a port works.
 */
#include "platform/midi/MidiApi.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/midi/CMidiInPort.h"
#include "platform/midi/CMidiOutPort.h"
#include "platform/midi/MidiBackend.h"

namespace {

// A handle is a number that no port, input or output, had before: a closed port's handle stays
// invalid even when another port opens after it.
std::atomic<std::uintptr_t> g_NextHandle{1};

template <class HANDLE>
HANDLE NewHandle()
{
    // Relaxed order is enough because only the uniqueness of the number matters. Counting starts
    // at 1, so the first handles differ from null.
    return reinterpret_cast<HANDLE>(g_NextHandle.fetch_add(1, std::memory_order_relaxed));
}

// Open ports by handle; a closed or unknown handle is refused instead of used.
template <class PORT, class HANDLE>
class HandleTable {
public:
    void Add(const std::shared_ptr<PORT>& port)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Ports[port->Handle()] = port;
    }
    // Returns a shared reference, so a port stays alive through a call even if another thread
    // removes its handle meanwhile.
    std::shared_ptr<PORT> Get(HANDLE handle)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        auto it = m_Ports.find(handle);
        return it == m_Ports.end() ? nullptr : it->second;
    }
    void Remove(HANDLE handle)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Ports.erase(handle);
    }
    // Empties the table; the ports go once their last user lets them go, outside the lock.
    UINT Drop()
    {
        // Outlives the inner block on purpose: the ports are released after the lock, so their
        // destructors cannot block other users of the table.
        std::map<HANDLE, std::shared_ptr<PORT>> ports;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            ports.swap(m_Ports);
        }
        return static_cast<UINT>(ports.size());
    }

private:
    std::mutex m_Lock;
    std::map<HANDLE, std::shared_ptr<PORT>> m_Ports;
};

HandleTable<CMidiInPort, HMIDIIN>& Inputs()
{
    // Allocated and never deleted, so no static destructor tears down ports that are still open
    // when the process exits.
    static auto* table = new HandleTable<CMidiInPort, HMIDIIN>;
    return *table;
}

HandleTable<CMidiOutPort, HMIDIOUT>& Outputs()
{
    static auto* table = new HandleTable<CMidiOutPort, HMIDIOUT>;
    return *table;
}

void CopyName(char (&target)[MAXPNAMELEN], const std::string& name)
{
    // Cuts a name that is too long and always ends it with a zero.
    std::snprintf(target, MAXPNAMELEN, "%s", name.c_str());
}

} // namespace

UINT midiInGetNumDevs()
{
    return MidiBackend().InputCount();
}

UINT midiOutGetNumDevs()
{
    return MidiBackend().OutputCount();
}

MMRESULT midiInGetDevCaps(UINT_PTR deviceId, MIDIINCAPS* caps, UINT size)
{
    // A larger size is accepted, but only a MIDIINCAPS is written.
    if (!caps || size < sizeof(MIDIINCAPS))
        return MMSYSERR_INVALPARAM;
    IMidiBackend& backend = MidiBackend();
    // MMSYSERR_NOERROR is zero, so the branch is taken only for a real failure.
    if (MMRESULT fault = backend.Fault(MidiOp::InCaps))
        return fault;
    std::string name;
    // Checked before the cast, which would turn 0x100000000 into device 0.
    if (deviceId > 0xFFFFFFFFu || !backend.InputName(static_cast<UINT>(deviceId), &name))
        return MMSYSERR_BADDEVICEID;
    *caps = MIDIINCAPS{};
    CopyName(caps->szPname, name);
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutGetDevCaps(UINT_PTR deviceId, MIDIOUTCAPS* caps, UINT size)
{
    if (!caps || size < sizeof(MIDIOUTCAPS))
        return MMSYSERR_INVALPARAM;
    IMidiBackend& backend = MidiBackend();
    if (MMRESULT fault = backend.Fault(MidiOp::OutCaps))
        return fault;
    *caps = MIDIOUTCAPS{};
    caps->wChannelMask = 0xFFFF;
    // Compares the low 32 bits only, so a mapper id that was sign-extended to 64 bits matches too.
    // It has to come before the range check below, which would refuse such a value. The mapper is
    // answered without asking the back-end for a name.
    if (static_cast<UINT>(deviceId) == MIDI_MAPPER) {
        CopyName(caps->szPname, "MIDI Mapper");
        caps->wTechnology = MOD_MAPPER;
        return MMSYSERR_NOERROR;
    }
    std::string name;
    if (deviceId > 0xFFFFFFFFu || !backend.OutputName(static_cast<UINT>(deviceId), &name))
        return MMSYSERR_BADDEVICEID;
    CopyName(caps->szPname, name);
    caps->wTechnology = MOD_MIDIPORT;
    return MMSYSERR_NOERROR;
}

MMRESULT midiInOpen(HMIDIIN* handle, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance, DWORD flags)
{
    if (!handle)
        return MMSYSERR_INVALPARAM;
    *handle = nullptr;
    // Flags of zero pass as well, for a port without notifications; any other callback type is
    // refused.
    if ((flags & ~CALLBACK_THREAD) != 0)
        return MMSYSERR_INVALFLAG;
    auto port = std::make_shared<CMidiInPort>(NewHandle<HMIDIIN>(), static_cast<DWORD>(callback), instance, flags);
    MMRESULT result = port->Open(deviceId);
    if (result != MMSYSERR_NOERROR)
        return result;
    // Only an opened port enters the table; after a failure the caller's handle stays null and the
    // number is not used again.
    Inputs().Add(port);
    *handle = port->Handle();
    return MMSYSERR_NOERROR;
}

MMRESULT midiInClose(HMIDIIN handle)
{
    auto port = Inputs().Get(handle);
    if (!port)
        return MMSYSERR_INVALHANDLE;
    MMRESULT result = port->Close();
    // A refused close, such as MIDIERR_STILLPLAYING with headers queued, keeps the handle valid so
    // that the caller can reset the port and close it again.
    if (result == MMSYSERR_NOERROR)
        Inputs().Remove(handle);
    return result;
}

// Declares a variable and returns, so it must be the whole body of a function that has a parameter
// named handle.
#define VEXA_IN_CALL(call)                   \
    auto port = Inputs().Get(handle);        \
    if (!port)                               \
        return MMSYSERR_INVALHANDLE;         \
    return port->call

MMRESULT midiInPrepareHeader(HMIDIIN handle, MIDIHDR* header, UINT size) { VEXA_IN_CALL(Prepare(header, size)); }
MMRESULT midiInUnprepareHeader(HMIDIIN handle, MIDIHDR* header, UINT size) { VEXA_IN_CALL(Unprepare(header, size)); }
MMRESULT midiInAddBuffer(HMIDIIN handle, MIDIHDR* header, UINT size) { VEXA_IN_CALL(AddBuffer(header, size)); }
MMRESULT midiInStart(HMIDIIN handle) { VEXA_IN_CALL(Start()); }
MMRESULT midiInStop(HMIDIIN handle) { VEXA_IN_CALL(Stop()); }
MMRESULT midiInReset(HMIDIIN handle) { VEXA_IN_CALL(Reset()); }

MMRESULT midiOutOpen(HMIDIOUT* handle, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance, DWORD flags)
{
    if (!handle)
        return MMSYSERR_INVALPARAM;
    *handle = nullptr;
    if ((flags & ~CALLBACK_THREAD) != 0)
        return MMSYSERR_INVALFLAG;
    // The callback value is narrowed to a thread id, the only kind of target the flags check lets
    // through.
    auto port = std::make_shared<CMidiOutPort>(NewHandle<HMIDIOUT>(), static_cast<DWORD>(callback), instance, flags);
    MMRESULT result = port->Open(deviceId);
    if (result != MMSYSERR_NOERROR)
        return result;
    Outputs().Add(port);
    *handle = port->Handle();
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutClose(HMIDIOUT handle)
{
    auto port = Outputs().Get(handle);
    if (!port)
        return MMSYSERR_INVALHANDLE;
    MMRESULT result = port->Close();
    // As for inputs, the handle is given up only when the port agreed to close.
    if (result == MMSYSERR_NOERROR)
        Outputs().Remove(handle);
    return result;
}

#define VEXA_OUT_CALL(call)                  \
    auto port = Outputs().Get(handle);       \
    if (!port)                               \
        return MMSYSERR_INVALHANDLE;         \
    return port->call

MMRESULT midiOutPrepareHeader(HMIDIOUT handle, MIDIHDR* header, UINT size) { VEXA_OUT_CALL(Prepare(header, size)); }
MMRESULT midiOutUnprepareHeader(HMIDIOUT handle, MIDIHDR* header, UINT size) { VEXA_OUT_CALL(Unprepare(header, size)); }
MMRESULT midiOutShortMsg(HMIDIOUT handle, DWORD message) { VEXA_OUT_CALL(ShortMsg(message)); }
MMRESULT midiOutLongMsg(HMIDIOUT handle, MIDIHDR* header, UINT size) { VEXA_OUT_CALL(LongMsg(header, size)); }
MMRESULT midiOutReset(HMIDIOUT handle) { VEXA_OUT_CALL(Reset()); }

UINT MidiDropOpenPorts()
{
    // Close is not called on any port; a port that another thread is using right now lives until
    // that call ends.
    return Inputs().Drop() + Outputs().Drop();
}
