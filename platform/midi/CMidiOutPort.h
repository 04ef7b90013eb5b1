// Internal: an open MIDI output.
#pragma once

#include <memory>
#include <mutex>

#include "platform/midi/MidiBackend.h"

class CMidiOutPort {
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

    HMIDIOUT Handle() const { return m_Handle; }

private:
    void Post(UINT message, LPARAM lParam);

    const HMIDIOUT m_Handle;
    std::mutex m_Lock;
    std::unique_ptr<IMidiBackendOutput> m_Output;
    const DWORD m_Thread;
    const DWORD_PTR m_Instance;
    const DWORD m_Flags;
    BYTE m_Status = 0;        // running status of short messages
    WORD m_NotesSounding = 0;  // channels with a note on since the last reset
};
