/*
 * Captures MIDI traffic by posting messages to the MIDI threads and raising recording flags on the
 * instruments. StartCapture resolves the requested source to an instrument, ends a capture already
 * running in that direction, then uses the instrument's own thread or, for MIDI IN without an
 * instrument, a monitor thread that borrows the General MIDI instrument. StopCapture undoes those
 * steps and leaves the monitor thread to StopMonitorThread, which waits for it within a bound. One
 * id and one kind per direction record what is running; both functions read them, so they change
 * only after the messages that depend on them are posted.
 */
#include "app/songs/COnlineMonitorMIDI.h"

#include "app/instruments/CInputMIDI.h"
#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/COutputMIDI.h"
#include "app/midi/CDeviceListMIDI.h"
#include "app/midi/RecordResets.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/ThreadMessages.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/thread/ThreadMessages.h"

namespace {

// Milliseconds. StopMonitorThread applies it to the closing of the port and again to the end of
// the thread, so at the start value its two waits can block the caller for up to 10 s together.
std::atomic<DWORD> g_PortCloseBound{5000};

// TM_IN_LOG_FILE / TM_OUT_LOG_FILE wParam.
constexpr WPARAM kLogOpen = 1;
constexpr WPARAM kLogClose = 2;

// The order decides: the searches below take the first id whose device name matches, so an earlier
// id wins when two instruments share a device.
constexpr int kSearchIds[] = {0, 1, 2, 3, -101, -102, -103};

} // namespace

COnlineMonitorMIDI::COnlineMonitorMIDI()
{
    ResetRecordTarget(&m_RecordTarget);
}

COnlineMonitorMIDI::~COnlineMonitorMIDI() = default;

DWORD COnlineMonitorMIDI::SetPortCloseBound(DWORD milliseconds)
{
    // The old value comes back so that a caller can restore it. A stop that has already loaded the
    // bound keeps its own copy for both waits.
    return g_PortCloseBound.exchange(milliseconds);
}

void COnlineMonitorMIDI::Log(CInstrumentApplication* app, const CString& text) const
{
    if (app->IsLogging())
        LogWrite(LogCategory::Midi, "%s", text.GetString());
}

int COnlineMonitorMIDI::FindInstrumentByMidiIn(CInstrumentApplication* app, const CString& device) const
{
    // The instrument whose input thread serves the device; the monitor opens it otherwise.
    for (int id : kSearchIds) {
        CString name;
        app->GetMidiInDeviceName(id, &name);
        CInstrument* instrument = app->FindInstrument(id);
        // An id without a device gives an empty name and must not match. An instrument without an
        // input thread is passed over too, since nothing there could serve the capture.
        if (!name.IsEmpty() && name == device && instrument && instrument->GetInputThread())
            return id;
    }
    return INSTRUMENT_NONE;
}

// The checks for a missing thread come before the running capture is stopped, so a refusal there
// leaves that capture going. The monitor thread is started after the stop, so when that start
// fails the earlier capture has already ended.
int COnlineMonitorMIDI::StartCapture(int id, int kind, bool ask, CInstrumentApplication* app)
{
    if (!app)
        return 2;
    const bool out = kind == CAPTURE_OUT_LOG;
    const LPARAM openMode = ask ? 1 : 2;

    if (id == CAPTURE_RECORD_TARGET) {
        id = m_RecordTarget.DeviceInstrumentId;
        // A target with a device name but no instrument keeps INSTRUMENT_NONE: for MIDI IN this
        // leads to the monitor thread below, for MIDI OUT to the refusal box.
        if (id == INSTRUMENT_NONE) {
            // Without a device the record target has nothing to capture.
            if (m_RecordTarget.DeviceName.IsEmpty())
                return 1;
            std::lock_guard<std::mutex> lock(m_NameLock);
            m_DeviceName = m_RecordTarget.DeviceName;
        }
    } else if (id == CAPTURE_CHOOSE) {
        if (CDeviceListMIDI* devices = app->GetMidiDevices())
            devices->Enumerate(false);
        CString name;
        // No dialog supplied, a cancelled dialog and an empty name all count as cancelled, and the
        // device name kept so far stays.
        if (!ChooseDevice || !ChooseDevice(out, &name) || name.IsEmpty())
            return 1;
        {
            // The lock covers only the assignment and not the dialog before it, so nothing that
            // needs the name waits while the user chooses.
            std::lock_guard<std::mutex> lock(m_NameLock);
            m_DeviceName = name;
        }
        id = INSTRUMENT_NONE;
        if (out) {
            // A MIDI OUT port is captured through the output thread of the instrument it belongs to.
            for (int candidate : kSearchIds) {
                CString outName;
                app->GetMidiOutDeviceName(candidate, 0, &outName);
                // Unlike the input search this one does not ask for a thread; a matching
                // instrument without an output thread is refused with a box further down.
                if (!outName.IsEmpty() && outName == name && app->FindInstrument(candidate)) {
                    id = candidate;
                    break;
                }
            }
        } else {
            // INSTRUMENT_NONE is no failure here: it means that the monitor has to start its own
            // input thread.
            id = FindInstrumentByMidiIn(app, name);
        }
    }

    CInstrument* instrument = id != INSTRUMENT_NONE ? app->FindInstrument(id) : nullptr;
    CString text;
    if (out) {
        if (!instrument || !instrument->GetOutputThread()) {
            app->ShowMessageBox("No output thread available to capture MIDI messages at selected MIDI device!",
                                MB_OK | MB_ICONERROR);
            return 1;
        }
        text.Format("Prepare to capture (record) MIDI messages at the MIDI OUT port of \"%s %s\"",
                    instrument->m_MakerName.GetString(), instrument->m_ModelName.GetString());
        Log(app, text);
    } else if (instrument) {
        if (!instrument->GetInputThread()) {
            app->ShowMessageBox("No input thread available to capture MIDI messages at selected MIDI device!",
                                MB_OK | MB_ICONERROR);
            return 1;
        }
        text.Format("Prepare to capture (record) MIDI messages at the MIDI IN port of \"%s %s\"",
                    instrument->m_MakerName.GetString(), instrument->m_ModelName.GetString());
        Log(app, text);
    }

    if (out) {
        // The old capture is stopped while m_OutId and m_OutKind still describe it. Overwriting
        // them first would leave the former instrument with its flag, its echo and its log file
        // on.
        if (m_OutKind.load() != CAPTURE_NONE)
            StopCapture(m_OutId.load(), 1, app);
        {
            std::lock_guard<std::mutex> lock(CaptureTrackLock());
            instrument->m_OutRecordTrack.Clear();
        }
        if (kind == CAPTURE_OUT_LOG)
            instrument->PostToOutput(TM_OUT_LOG_FILE, kLogOpen, openMode);
        text.Format("Open the file to capture (record) MIDI messages at the MIDI OUT port of \"%s %s\"",
                    instrument->m_MakerName.GetString(), instrument->m_ModelName.GetString());
        Log(app, text);
        instrument->PostToOutput(TM_OUT_CAPTURE_ECHO_ON, 0, 0);
        // Both directions share one time base. A running MIDI IN capture keeps the base it started
        // with, so its times do not jump when MIDI OUT joins.
        if (m_InKind.load() == CAPTURE_NONE)
            m_CaptureBase.store(timeGetTime());
        instrument->m_OutRecording.store(1);
        // The id goes in before the kind, so that a reader that loads the new kind first then
        // finds the id belonging to it.
        m_OutId.store(id);
        m_OutKind.store(kind);
        return 0;
    }

    // MIDI IN: a running capture first ends (its own thread with it).
    if (m_InKind.load() != CAPTURE_NONE || m_pMonitorThread)
        StopCapture(m_InId.load(), 0, app);

    if (!instrument) {
        CInstrument* gm = app->FindInstrument(INSTRUMENT_GM);
        // Without the General MIDI instrument no thread is started at all, because there would be
        // no rings or events to lend it.
        CInputMIDI* thread = gm ? app->BeginInputThread() : nullptr;
        if (!thread) {
            app->ShowMessageBox("Cannot start further thread to capture MIDI messages at selected MIDI device!",
                                MB_OK | MB_ICONERROR);
            return 1;
        }
        Log(app, "Starting new thread to capture MIDI messages at selected MIDI device");
        // The thread runs without instrument: the General MIDI instrument only lends its rings,
        // its monitor state and its events (bound before the thread's first message, so that the
        // thread's initialisation finds it unbound whatever runs first). It never becomes the
        // instrument's input thread.
        m_pMonitorThread = thread;
        thread->SetThreadName("Monitor MIDI IN Thread");
        thread->BindInstrument(gm);
        {
            std::lock_guard<std::mutex> lock(CaptureTrackLock());
            m_CaptureSong.DeleteAllTracks(false);
        }
        gm->PreparePortContext(app->GetWorkspaceSettings());
        // A set input ring marks a state that is already initialised. It is then left alone, since
        // clearing it would throw away what the instrument has in use.
        if (!gm->m_MonitorState.inputRing) {
            MonitorStateInit(&gm->m_MonitorState);
            MonitorStateClear(&gm->m_MonitorState);
            gm->m_MonitorState.instrumentId = INSTRUMENT_GM;
            gm->m_MonitorState.inputRing = gm->m_InputRing;
            gm->m_MonitorState.outputRing = gm->m_OutputRing;
            gm->m_MonitorState.thruRing = gm->m_ThruRing;
        }
        // Messages posted from one thread are taken in their order: initialise, connect, open the
        // log, record. The log is opened before recording goes on, so that the first captured
        // message already finds it.
        const DWORD tid = thread->m_nThreadID;
        PostThreadMessage(tid, TM_IN_INIT, 0, CAPTURE_MONITOR_THREAD_ID);
        PostThreadMessage(tid, TM_IN_CONNECT, 0, 0);
        text.Format("Open the file to capture (record) MIDI messages at the MIDI IN port of \"%s %s\"",
                    gm->m_MakerName.GetString(), gm->m_ModelName.GetString());
        Log(app, text);
        if (kind == CAPTURE_IN_LOG)
            PostThreadMessage(tid, TM_IN_LOG_FILE, kLogOpen, openMode);
        PostThreadMessage(tid, TM_IN_RECORD_ON, 0, 0);
        gm->m_InRecording.store(1);
        m_CaptureBase.store(timeGetTime());
        // The lending instrument's id is stored, not the INSTRUMENT_NONE that led here.
        // StopCapture recognises this capture by m_pMonitorThread and not by the id.
        m_InId.store(INSTRUMENT_GM);
        m_InKind.store(kind);
        return 0;
    }

    {
        std::lock_guard<std::mutex> lock(CaptureTrackLock());
        instrument->m_InRecordTrack.Clear();
    }
    text.Format("Open the file to capture (record) MIDI messages at the MIDI IN port of \"%s %s\"",
                instrument->m_MakerName.GetString(), instrument->m_ModelName.GetString());
    Log(app, text);
    if (kind == CAPTURE_IN_LOG)
        instrument->PostToInput(TM_IN_LOG_FILE, kLogOpen, openMode);
    instrument->PostToInput(TM_IN_RECORD_ON, 0, 0);
    // The base is set before the flag goes up, so that an event recorded because of the flag is
    // timed from this start.
    m_CaptureBase.store(timeGetTime());
    instrument->m_InRecording.store(1);
    m_InId.store(id);
    m_InKind.store(kind);
    return 0;
}

// Needs a running monitor thread, which StopCapture checks. It also reads m_InKind to decide
// whether a log is open, so the caller may clear the kind only afterwards.
void COnlineMonitorMIDI::StopMonitorThread(CInstrumentApplication* app)
{
    CInputMIDI* thread = m_pMonitorThread;
    m_pMonitorThread = nullptr;
    CInstrument* gm = app->FindInstrument(INSTRUMENT_GM);
    if (gm)
        gm->m_InRecording.store(0);
    // Copied while the thread object surely exists: the object deletes itself after
    // TM_IN_TERMINATE, and from here on only the id is used.
    const DWORD tid = thread->m_nThreadID;
    PostThreadMessage(tid, TM_IN_RECORD_OFF, 0, 0);
    if (m_InKind.load() == CAPTURE_IN_LOG)
        PostThreadMessage(tid, TM_IN_LOG_FILE, kLogClose, 0);
    CEvent* closed = gm ? gm->GetEvent(EVENT_PORT_CLOSED) : nullptr;
    CEvent* ended = gm ? gm->GetEvent(EVENT_INPUT_ENDED) : nullptr;
    // Both events are reset before the messages that lead to them are posted. A signal left from
    // an earlier close would otherwise end the wait at once, and a reset after posting could wipe
    // out the real one.
    if (closed)
        closed->ResetEvent();
    if (ended)
        ended->ResetEvent();
    const bool posted = PostThreadMessage(tid, TM_IN_DISCONNECT, 0, 0);
    const DWORD bound = g_PortCloseBound.load();
    // If the message could not be posted nothing would signal the event, so the wait is skipped.
    // After a timeout the user is told and the thread is still asked to end.
    if (posted && closed && WaitForSingleObject(closed, bound) != WAIT_OBJECT_0) {
        LogWrite(LogCategory::Midi, "The monitor's input thread did not close its port within %u ms",
                 static_cast<unsigned>(bound));
        app->ShowMessageBox("Cannot close the MIDI port recorded!\nSoftware might no longer be stable.\nPlease restart "
                            "the application!",
                            MB_OK | MB_ICONERROR);
    }
    // The thread ends (and deletes itself); its end is waited for, bounded, so that nothing it
    // still does runs beside the next capture.
    if (PostThreadMessage(tid, TM_IN_TERMINATE, 0, INSTRUMENT_GM) && ended &&
        WaitForSingleObject(ended, bound) != WAIT_OBJECT_0)
        LogWrite(LogCategory::Midi, "The monitor's input thread did not end within %u ms", static_cast<unsigned>(bound));
}

void COnlineMonitorMIDI::StopCapture(int id, int which, CInstrumentApplication* app)
{
    if (!app)
        return;
    // While the monitor thread exists it is the MIDI IN capture, whatever id the caller passes.
    if (which == 0 && m_pMonitorThread) {
        StopMonitorThread(app);
        m_InId.store(INSTRUMENT_NONE);
        m_InKind.store(CAPTURE_NONE);
        return;
    }
    CInstrument* instrument = id != INSTRUMENT_NONE ? app->FindInstrument(id) : nullptr;
    if (which == 1) {
        if (instrument) {
            instrument->m_OutRecording.store(0);
            instrument->PostToOutput(TM_OUT_CAPTURE_ECHO_OFF, 0, 0);
            // The flag and the echo go off for the instrument named, but the log is closed only if
            // this instrument is the one being logged.
            if (m_OutKind.load() == CAPTURE_OUT_LOG && m_OutId.load() == id)
                instrument->PostToOutput(TM_OUT_LOG_FILE, kLogClose, 0);
        }
        // Stopping another instrument leaves the record of the running capture as it is.
        if (m_OutId.load() == id) {
            m_OutId.store(INSTRUMENT_NONE);
            m_OutKind.store(CAPTURE_NONE);
        }
        return;
    }
    // Evaluated once, before anything is cleared, because the log, the record track and the final
    // reset all depend on it.
    const bool captured = m_InId.load() == id && m_InKind.load() != CAPTURE_NONE;
    if (instrument) {
        instrument->m_InRecording.store(0);
        instrument->PostToInput(TM_IN_RECORD_OFF, 0, 0);
        if (captured && m_InKind.load() == CAPTURE_IN_LOG)
            instrument->PostToInput(TM_IN_LOG_FILE, kLogClose, 0);
        if (captured && m_InKind.load() == CAPTURE_RECORD_TRACK && TakeRecordedEvents) {
            // TM_IN_RECORD_OFF is only posted, so the input thread may still be appending; the
            // lock keeps it out while the events are taken. The callback must not lock
            // CaptureTrackLock again, since a std::mutex cannot be taken twice by one thread.
            std::lock_guard<std::mutex> lock(CaptureTrackLock());
            TakeRecordedEvents(&instrument->m_InRecordTrack, &m_RecordTarget);
        }
    }
    if (captured) {
        m_InId.store(INSTRUMENT_NONE);
        m_InKind.store(CAPTURE_NONE);
    }
}

void COnlineMonitorMIDI::Run(CInstrumentApplication* app)
{
    if (StartCapture(CAPTURE_CHOOSE, CAPTURE_ONLINE, true, app) != 0)
        return;
    if (ShowEditor)
        ShowEditor();
    // Reached once the modal editor has closed, or straight away when no editor is supplied. The
    // capture is stopped before the song is emptied, so that new events do not refill it.
    StopCapture(m_InId.load(), 0, app);
    std::lock_guard<std::mutex> lock(CaptureTrackLock());
    m_CaptureSong.DeleteAllTracks(false);
}
