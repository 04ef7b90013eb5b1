// Internal: an open MIDI output. A device lost underneath is told to the callback thread as
// MM_MOM_CLOSE; the port stays open until it is closed.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/midi/MidiBackend.h"

class CMidiOutPort : public IMidiPortEvents {
public:
    // handle: the port's handle, never one given out before.
    CMidiOutPort(HMIDIOUT handle, DWORD callbackThread, DWORD_PTR instance, DWORD flags);

    MMRESULT Open(UINT deviceId);
    MMRESULT Prepare(MIDIHDR* header, UINT size);
    MMRESULT Unprepare(MIDIHDR* header, UINT size);
    MMRESULT ShortMsg(DWORD message);
    MMRESULT LongMsg(MIDIHDR* header, UINT size);
    MMRESULT Reset();
    MMRESULT Close();
    // The device went: MM_MOM_CLOSE goes to the callback thread; sends fail from now on.
    void OnMidiDeviceLost(const char* reason) override;

    HMIDIOUT Handle() const { return m_Handle; }

private:
    void Post(UINT message, LPARAM lParam);

    const HMIDIOUT m_Handle;
    std::mutex m_Lock;
    std::unique_ptr<IMidiBackendOutput> m_Output;
    const DWORD m_Thread;
    const DWORD_PTR m_Instance;
    const DWORD m_Flags;
    std::atomic<bool> m_Lost{false};
    BYTE m_Status = 0;        // running status of short messages
    WORD m_NotesSounding = 0;  // channels with a note on since the last reset
};
