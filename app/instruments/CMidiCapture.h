// What the MIDI threads read of the online monitor: the kind and instrument of the MIDI IN and MIDI
// OUT captures, their time base, the device of the monitor's own input thread and the open event
// editor. The online monitor (app/songs) derives from it and sets it; the processing threads read
// it through the application. Every field a thread reads is atomic or under its lock.
#pragma once

#include <atomic>
#include <mutex>

#include "app/shared/InstrumentIds.h"
#include "platform/base/CString.h"
#include "platform/base/Types.h"

// Capture kinds.
constexpr int CAPTURE_NONE = 0;
constexpr int CAPTURE_IN_LOG = 1;      // a MIDI IN port into the input log
constexpr int CAPTURE_OUT_LOG = 2;     // a MIDI OUT port into the output log
constexpr int CAPTURE_ONLINE = 3;      // MIDI IN into the capture song, shown by the event editor
constexpr int CAPTURE_RECORD_TRACK = 4;  // MIDI IN into the song editor's record track

// Instrument ids of StartCapture beside the instruments': the user chooses the port, the record
// target's instrument.
constexpr int CAPTURE_CHOOSE = INSTRUMENT_NONE;
constexpr int CAPTURE_RECORD_TARGET = -115;
// The id the monitor's own input thread is initialised with (a monitor id of the input thread).
constexpr int CAPTURE_MONITOR_THREAD_ID = -115;

// Told when captured events arrived (the event editor's online view); called on a processing
// thread, so the listener posts what it does to its window.
class CCaptureListener {
public:
    virtual ~CCaptureListener() = default;
    virtual void OnEventsReceived() = 0;
};

class CMidiCapture {
public:
    // What the captures are now.
    int GetInKind() const { return m_InKind.load(); }
    int GetInId() const { return m_InId.load(); }
    int GetOutKind() const { return m_OutKind.load(); }
    int GetOutId() const { return m_OutId.load(); }
    // The device name of the last chosen port (what the monitor's own input thread opens).
    CString GetDeviceName() const;

    // The time stamp of a captured message that arrives now: milliseconds since the capture
    // started (timeGetTime at the start of the MIDI IN capture, or of a MIDI OUT capture that
    // began while no MIDI IN was captured, is the base); 0 while nothing is captured.
    DWORD CaptureTime() const;
    // The same for a message that arrived at the time given (timeGetTime); 0 for one before the base.
    DWORD CaptureTimeAt(DWORD arrival) const;
    DWORD GetCaptureBase() const { return m_CaptureBase.load(); }

    // The open event editor, told after each captured event (null: none).
    void SetListener(CCaptureListener* listener) { m_pListener.store(listener); }
    // Called by a processing thread after it appended an event of instrument id.
    void NotifyEventsReceived(int id);

protected:
    std::atomic<int> m_OutId{INSTRUMENT_NONE};
    std::atomic<int> m_InKind{CAPTURE_NONE};
    std::atomic<int> m_InId{INSTRUMENT_NONE};
    std::atomic<int> m_OutKind{CAPTURE_NONE};
    std::atomic<DWORD> m_CaptureBase{0};
    std::atomic<CCaptureListener*> m_pListener{nullptr};
    mutable std::mutex m_NameLock;
    CString m_DeviceName;
};
