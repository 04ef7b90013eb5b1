// Internal: an open MIDI input. Parses what the back-end delivers into short messages and SysEx,
// fills the queued headers and posts the notifications to the callback thread, each with the time
// its bytes came in. Where the back-end delivers on a thread of its own, a short message is
// handled on that thread in the place of the idle callback thread when its object takes it there
// (CWinThread::DispatchInPlace): what comes in then wakes one thread, not two.
// A SysEx goes into the headers only once it is whole (its F7 came), one header after the other,
// and what comes after it waits behind it while it waits for headers (real-time bytes excepted);
// a real-time byte inside it is passed on at once and the SysEx goes on. One that a status byte
// (a new F0 among them) or a stop cuts short is dropped, and one longer than the port keeps
// (kPendingSize) is refused whole; both are logged. What comes before or after is not touched.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/midi/MidiBackend.h"

class CMidiInPort : public IMidiInputSink {
public:
    // handle: the port's handle, never one given out before.
    CMidiInPort(HMIDIIN handle, DWORD callbackThread, DWORD_PTR instance, DWORD flags);
    ~CMidiInPort() override;

    MMRESULT Open(UINT deviceId);
    void OnMidiInput(const BYTE* data, size_t length, DWORD time) override;
    // The device went: MM_MIM_CLOSE goes to the callback thread; nothing more comes in.
    void OnMidiDeviceLost(const char* reason) override;

    MMRESULT Prepare(MIDIHDR* header, UINT size);
    MMRESULT Unprepare(MIDIHDR* header, UINT size);
    MMRESULT AddBuffer(MIDIHDR* header, UINT size);
    MMRESULT Start();
    MMRESULT Stop();
    MMRESULT Reset();
    // MIDIERR_STILLPLAYING while headers are queued.
    MMRESULT Close();

    HMIDIIN Handle() const { return m_Handle; }

    // The bytes a port keeps: the SysEx being received and the whole ones that wait for headers.
    static constexpr size_t kPendingSize = MIDI_SYSEX_MAX_LENGTH;

private:
    void Parse(BYTE b);
    void SysExByte(BYTE b);   // a byte of a SysEx, F0 and F7 included
    void PassShort(DWORD message, int length);  // a whole short message (not real-time)
    void DropSysEx(const char* why);  // the SysEx being received ended before its F7
    // Counts a SysEx dropped or refused; whether to log it: the first few, then one in many.
    bool NoteDrop();
    void ReturnHeader();     // the first queued header goes back
    void DrainPending();
    void Post(UINT message, LPARAM lParam);
    // A notification of a delivery, told after the port's lock is released.
    struct Notice {
        UINT message;
        LPARAM lParam;
        DWORD time;
    };
    void Tell(const std::vector<Notice>& notices);

    const HMIDIIN m_Handle;
    std::mutex m_Lock;
    std::unique_ptr<IMidiBackendInput> m_Input;
    const DWORD m_Thread;
    const DWORD_PTR m_Instance;
    const DWORD m_Flags;
    bool m_Open = false;
    bool m_Started = false;
    bool m_Lost = false;
    bool m_InPlace = false;                    // the back-end delivers on a thread of its own
    std::vector<Notice>* m_Notices = nullptr;  // while a delivery is parsed under the lock
    bool m_Telling = false;  // a delivery's notifications are being told: headers wait to be filled
    std::vector<Notice> m_Told;                // the notifications of the last delivery
    DWORD m_Time = 0;  // when the bytes being parsed came in
    // parser
    BYTE m_Status = 0;  // running status, 0 none
    BYTE m_Data[2] = {};
    int m_Count = 0;
    bool m_InSysEx = false;
    // queued headers (linked through lpNext)
    MIDIHDR* m_First = nullptr;
    MIDIHDR* m_Last = nullptr;
    // Whole SysEx that wait for headers, and the short messages behind them (count), then the SysEx
    // being received (collected); refused: the one being received is too long and its bytes are
    // skipped; draining: the head of the pending bytes is inside a SysEx.
    std::vector<BYTE> m_Pending;
    size_t m_PendingHead = 0;
    size_t m_PendingCount = 0;
    size_t m_Collected = 0;
    bool m_Refused = false;
    bool m_DrainingSysEx = false;
    unsigned m_Dropped = 0;  // SysEx dropped or refused since the port opened
};
