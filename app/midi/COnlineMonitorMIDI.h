// The MIDI online monitor: it captures the traffic of one MIDI IN and one MIDI OUT port at a time,
// into the input or output log files, into the capture song the event editor shows live, or into
// the song editor's record track. For a MIDI IN device that no instrument's input thread has open
// it starts an input thread of its own ("Monitor MIDI IN Thread"), which runs without instrument:
// it uses the General MIDI instrument's rings and monitor state and port slot 7.
//
// The monitor lives on the user-interface thread and steers the MIDI threads by thread messages
// and by the capture flags of the instruments. What the processing threads read of it (the
// captured MIDI IN, the capture time base, the open editor) is atomic. Capture tracks that the
// processing threads append to while the user-interface thread shows them are guarded by
// CaptureTrackLock.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "app/songs/CEditorSong.h"
#include "app/songs/CSongApplication.h"
#include "platform/base/CString.h"
#include "platform/base/Types.h"

class CInputMIDI;
class CInstrument;
class CInstrumentApplication;

// Capture kinds.
constexpr int CAPTURE_NONE = 0;
constexpr int CAPTURE_IN_LOG = 1;      // a MIDI IN port into the input log
constexpr int CAPTURE_OUT_LOG = 2;     // a MIDI OUT port into the output log
constexpr int CAPTURE_ONLINE = 3;      // MIDI IN into the capture song, shown by the event editor
constexpr int CAPTURE_RECORD_TRACK = 4;  // MIDI IN into the song editor's record track

// Instrument ids of StartCapture beside the instruments': the user chooses the port, the record
// target's instrument.
constexpr int CAPTURE_CHOOSE = -120;
constexpr int CAPTURE_RECORD_TARGET = -115;
// The id the monitor's own input thread is initialised with (a monitor id of the input thread).
constexpr int CAPTURE_MONITOR_THREAD_ID = -115;

// The lock of the capture tracks (the instruments' IN and OUT recording tracks) between the
// processing threads that append and the user-interface thread that shows, saves or clears them.
std::mutex& CaptureTrackLock();

// Told when captured events arrived (the event editor's online view); called on a processing
// thread, so the listener posts what it does to its window.
class CCaptureListener {
public:
    virtual ~CCaptureListener() = default;
    virtual void OnEventsReceived() = 0;
};

class COnlineMonitorMIDI {
public:
    COnlineMonitorMIDI();
    ~COnlineMonitorMIDI();
    COnlineMonitorMIDI(const COnlineMonitorMIDI&) = delete;
    COnlineMonitorMIDI& operator=(const COnlineMonitorMIDI&) = delete;

    // Starts capturing (kind 2 MIDI OUT, others MIDI IN) at the instrument of id, or at a port the
    // user chooses (CAPTURE_CHOOSE), or at the record target's instrument (CAPTURE_RECORD_TARGET).
    // ask: the log file is asked for (kinds 1 and 2). 0 started; 1 cancelled or refused (with its
    // box); 2 no application.
    int StartCapture(int id, int kind, bool ask, CInstrumentApplication* app);
    // Stops the capture of the instrument of id: which 0 MIDI IN, 1 MIDI OUT.
    void StopCapture(int id, int which, CInstrumentApplication* app);
    // The command "MIDI Online Monitor ...": capture a chosen MIDI IN into the capture song while
    // the event editor shows it (ShowEditor, modal), then stop and empty the song.
    void Run(CInstrumentApplication* app);

    // What the captures are now.
    int GetInKind() const { return m_InKind.load(); }
    int GetInId() const { return m_InId.load(); }
    int GetOutKind() const { return m_OutKind.load(); }
    int GetOutId() const { return m_OutId.load(); }
    // The monitor's own input thread (null while none runs).
    CInputMIDI* GetMonitorThread() const { return m_pMonitorThread; }
    // The device name of the last chosen port (what the monitor's own input thread opens).
    CString GetDeviceName() const;

    // The time stamp of a captured message that arrives now: milliseconds since the capture
    // started (timeGetTime at the start of the MIDI IN capture, or of a MIDI OUT capture that
    // began while no MIDI IN was captured, is the base); 0 while nothing is captured.
    DWORD CaptureTime() const;
    DWORD GetCaptureBase() const { return m_CaptureBase.load(); }

    // The open event editor, told after each captured event (null: none).
    void SetListener(CCaptureListener* listener) { m_pListener.store(listener); }
    // Called by a processing thread after it appended an event of instrument id.
    void NotifyEventsReceived(int id);

    // What the windows supply (the user-interface side sets them; without them the monitor
    // cannot ask). ChooseDevice: the input (output false) or output selection dialog, true with
    // the chosen device name. ShowEditor: the event editor's online view, modal.
    std::function<bool(bool output, CString* name)> ChooseDevice;
    std::function<void()> ShowEditor;
    // The song editor's record track receives what a kind-4 capture recorded.
    std::function<void(CEditorTrack* capture, RECORD_TARGET* target)> TakeRecordedEvents;

    // How long StopCapture waits for the monitor thread to close its port (ms). Returns the old.
    static DWORD SetPortCloseBound(DWORD milliseconds);

    CString m_Text;
    RECORD_TARGET m_RecordTarget;
    // The capture song of the online view.
    CEditorSong m_CaptureSong;

private:
    void Log(CInstrumentApplication* app, const CString& text) const;
    int FindInstrumentByMidiIn(CInstrumentApplication* app, const CString& device) const;
    void StopMonitorThread(CInstrumentApplication* app);

    std::atomic<int> m_OutId{-120};
    std::atomic<int> m_InKind{CAPTURE_NONE};
    std::atomic<int> m_InId{-120};
    std::atomic<int> m_OutKind{CAPTURE_NONE};
    std::atomic<DWORD> m_CaptureBase{0};
    std::atomic<CCaptureListener*> m_pListener{nullptr};
    mutable std::mutex m_NameLock;
    CString m_DeviceName;
    CInputMIDI* m_pMonitorThread = nullptr;
};
