// The MIDI online monitor: it captures the traffic of one MIDI IN and one MIDI OUT port at a time,
// into the input or output log files, into the capture song the event editor shows live, or into
// the song editor's record track. For a MIDI IN device that no instrument's input thread has open
// it starts an input thread of its own ("Monitor MIDI IN Thread"), which runs without instrument:
// it uses the General MIDI instrument's rings and monitor state and port slot 7.
//
// The monitor lives on the user-interface thread and steers the MIDI threads by thread messages
// and by the capture flags of the instruments. What the processing threads read of it (the
// captured MIDI IN, the capture time base, the open editor) is its CMidiCapture. Capture tracks that the
// processing threads append to while the user-interface thread shows them are guarded by
// CaptureTrackLock.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "app/instruments/CMidiCapture.h"
#include "app/midi/CRecordTrack.h"
#include "app/songs/CEditorSong.h"
#include "app/songs/CSongApplication.h"
#include "platform/base/CString.h"
#include "platform/base/Types.h"

class CInputMIDI;
class CInstrument;
class CInstrumentApplication;

class COnlineMonitorMIDI : public CMidiCapture {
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

    // The monitor's own input thread (null while none runs).
    CInputMIDI* GetMonitorThread() const { return m_pMonitorThread; }



    // What the windows supply (the user-interface side sets them; without them the monitor
    // cannot ask). ChooseDevice: the input (output false) or output selection dialog, true with
    // the chosen device name. ShowEditor: the event editor's online view, modal.
    std::function<bool(bool output, CString* name)> ChooseDevice;
    std::function<void()> ShowEditor;
    // The song editor's record track receives what a kind-4 capture recorded.
    std::function<void(CRecordTrack* capture, RECORD_TARGET* target)> TakeRecordedEvents;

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

    CInputMIDI* m_pMonitorThread = nullptr;
};
