// CInstrument: ports and MIDI threads.
#include "app/instruments/CInstrument.h"

#include <atomic>
#include <memory>

#include "app/instruments/CArrangerModel.h"
#include "app/instruments/CController.h"
#include "app/instruments/CInputMIDI.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/COutputMIDI.h"
#include "app/midi/CDeviceListMIDI.h"
#include "app/midi/RecordResets.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/TaskState.h"
#include "app/shared/ThreadMessages.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "platform/thread/CEvent.h"
#include "platform/thread/ThreadMessages.h"

namespace {

// Runs the MIDI threads of one instrument and opens and closes their ports by posted messages. A
// request that needs an answer follows one pattern: reset its event in m_Events, post the message
// under m_ThreadLock, wait for the event within a bound. The reset comes first, because after the
// post it could erase an answer that came at once. The usual path is StartMidiThreads, OpenPorts
// with CheckConnection inside it if asked, ClosePorts, StopMidiThreads. A controller gets no
// output thread here, so the output steps pass it by. The bounds below are in milliseconds and
// shared by all instruments.
std::atomic<DWORD> g_PortWaitBound{5000};
std::atomic<DWORD> g_SlotWaitBound{1000};
// Bounds the look-up table requests and the THRU switch as well as the waits for a thread's end,
// so a lower value also shortens the time StopMidiThreads gives a thread.
std::atomic<DWORD> g_TableWaitBound{10000};

// The program's name in the texts of the port errors.
constexpr const char* kProgramName = "VEXA";

constexpr int kNoticeConnection = 12;

// Without an application object the text still reaches the user, through the plain MFC box.
int Box(CInstrumentApplication* app, const char* text, UINT style)
{
    return app ? app->ShowMessageBox(text, style) : AfxMessageBox(text, style);
}

} // namespace

// Returns the bound that was in force before, so that a caller can put it back afterwards.
DWORD CInstrument::SetPortWaitBound(DWORD milliseconds)
{
    return g_PortWaitBound.exchange(milliseconds);
}

DWORD CInstrument::SetSlotWaitBound(DWORD milliseconds)
{
    return g_SlotWaitBound.exchange(milliseconds);
}

DWORD CInstrument::GetPortWaitBound()
{
    return g_PortWaitBound.load();
}

DWORD CInstrument::GetSlotWaitBound()
{
    return g_SlotWaitBound.load();
}

DWORD CInstrument::SetTableWaitBound(DWORD milliseconds)
{
    return g_TableWaitBound.exchange(milliseconds);
}

DWORD CInstrument::GetTableWaitBound()
{
    return g_TableWaitBound.load();
}

// False covers a timeout and a failed wait alike; the caller cannot tell them apart.
bool CInstrument::WaitEvent(int event, DWORD timeout)
{
    return WaitForSingleObject(&m_Events[event], timeout) == WAIT_OBJECT_0;
}

bool CInstrument::WaitForThread(int event, const char* what)
{
    return WaitForThreadGone(&m_Events[event], what);
}

// A null event counts as a thread already gone. Otherwise the wait ends after g_TableWaitBound at
// the latest, and a miss is logged and returned as false, so that the caller goes on instead of
// hanging.
bool CInstrument::WaitForThreadGone(CEvent* gone, const char* what)
{
    const DWORD bound = g_TableWaitBound.load();
    if (!gone || WaitForSingleObject(gone, bound) == WAIT_OBJECT_0)
        return true;
    LogWrite(LogCategory::Midi, "%s %s: %s within %u ms", m_MakerName.GetString(), m_ModelName.GetString(), what,
             bound);
    return false;
}

// The lock is taken although the pointer is atomic: PostToInput holds it from reading the pointer
// until the message is posted, so the thread cannot be exchanged between these two steps.
void CInstrument::SetInputThread(CInputMIDI* thread)
{
    std::lock_guard<std::mutex> lock(m_ThreadLock);
    m_pInputThread.store(thread);
}

void CInstrument::SetOutputThread(COutputMIDI* thread)
{
    std::lock_guard<std::mutex> lock(m_ThreadLock);
    m_pOutputThread.store(thread);
}

// Clears the pointer only while it still names the given thread. If another thread has been set in
// the meantime, the late release of the old one leaves the new one in place.
void CInstrument::ReleaseInputThread(CInputMIDI* thread)
{
    std::lock_guard<std::mutex> lock(m_ThreadLock);
    m_pInputThread.compare_exchange_strong(thread, nullptr);
}

void CInstrument::ReleaseOutputThread(COutputMIDI* thread)
{
    std::lock_guard<std::mutex> lock(m_ThreadLock);
    m_pOutputThread.compare_exchange_strong(thread, nullptr);
}

// Compares and clears in one atomic step, without m_ThreadLock; a pointer to a different thread
// stays as it is.
void CInstrument::ReleaseProcessThread(CWinThread* thread)
{
    m_pProcessThread.compare_exchange_strong(thread, nullptr);
}

// False means that there is no input thread or that the message was not queued. Callers use this
// to skip waiting for an answer that cannot come. True says only that the message is queued, not
// that the thread has handled it.
bool CInstrument::PostToInput(UINT message, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard<std::mutex> lock(m_ThreadLock);
    CInputMIDI* input = m_pInputThread.load();
    return input && PostThreadMessage(input->m_nThreadID, message, wParam, lParam);
}

bool CInstrument::PostToOutput(UINT message, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard<std::mutex> lock(m_ThreadLock);
    COutputMIDI* output = m_pOutputThread.load();
    return output && PostThreadMessage(output->m_nThreadID, message, wParam, lParam);
}

// Does nothing while no processing thread is set, so the name has to be given after the thread is
// there.
void CInstrument::SetProcessThreadName()
{
    if (CWinThread* thread = GetProcessThread()) {
        CString name;
        name.Format("MIDI Processing: %s", m_ModelName.GetString());
        thread->SetThreadName(name);
    }
}

// Missing settings count as not enabled.
bool CInstrument::IsOwnSettingsEnabled(const CWorkspaceSettings* settings) const
{
    return settings && settings->IsInstrumentEnabled(m_TypeId);
}

bool CInstrument::IsEnabled(const CWorkspaceSettings* settings) const
{
    return IsOwnSettingsEnabled(settings);
}

// Can be called again for a running instrument: a thread that is already set is kept and only a
// missing one is begun. A refusal in one direction does not keep the other from being tried.
void CInstrument::StartMidiThreads(CInstrumentApplication* app)
{
    if (!app || !IsOwnSettingsEnabled(app->GetWorkspaceSettings()))
        return;
    // During start-up a refused thread ends the start, which tells of it once: the text goes to the log.
    auto refused = [this, app](const char* direction) {
        CString text;
        text.Format("Cannot start a new thread for the MIDI %s of %s %s", direction, m_MakerName.GetString(),
                    m_ModelName.GetString());
        if (app->IsStartingUp())
            LogWrite(LogCategory::Thread, "%s", text.GetString());
        else
            app->ShowMessageBox(text, MB_OK | MB_ICONERROR);
    };
    if (!IsController() && !GetOutputThread()) {
        if (COutputMIDI* thread = app->BeginOutputThread())
            app->AttachOutputThread(thread, this);
        else
            refused("OUT");
    }
    if (!GetInputThread()) {
        if (CInputMIDI* thread = app->BeginInputThread())
            app->AttachInputThread(thread, this, false);
        else
            refused("IN");
    }
}

// Works in three steps: ask the open ports to close without waiting, take away both thread
// pointers and post the end, then wait if asked. The close messages are queued ahead of the end
// messages, so a thread meets them in that order.
void CInstrument::StopMidiThreads(bool wait, CInstrumentApplication* app)
{
    ClosePorts(true, true, true, app);
    bool inputEnding = false;
    bool outputEnding = false;
    std::shared_ptr<CEvent> inputGone;  // the threads' own ends, set when nothing of them runs any more
    std::shared_ptr<CEvent> outputGone;
    {
        // The pointers are cleared before the end is posted, under the lock the senders hold, so that
        // nothing is posted to a thread after its end.
        std::lock_guard<std::mutex> lock(m_ThreadLock);
        if (CInputMIDI* input = m_pInputThread.load()) {
            // The parts let go of their look-up tables before the input thread is told to end,
            // since the part tables are reached through that thread, as CleanLookUpTables shows.
            for (int i = 0; i < m_PartCount; ++i)
                if (m_Parts && m_Parts[i])
                    m_Parts[i]->SetPartLut(nullptr);
            m_Events[EVENT_INPUT_ENDED].ResetEvent();
            DWORD id = input->m_nThreadID;
            // The shared pointer keeps the end event alive for the wait below, even if the thread
            // object is gone by then.
            inputGone = input->m_hThread;
            m_pInputThread.store(nullptr);
            inputEnding = PostThreadMessage(id, TM_IN_TERMINATE, 0, m_TypeId);
        }
        if (COutputMIDI* output = m_pOutputThread.load()) {
            m_Events[EVENT_OUTPUT_ENDED].ResetEvent();
            DWORD id = output->m_nThreadID;
            outputGone = output->m_hThread;
            m_pOutputThread.store(nullptr);
            outputEnding = PostThreadMessage(id, TM_OUT_TERMINATE, 0, m_TypeId);
        }
    }
    if (wait) {
        // Both threads, so that a restart never runs beside a thread that still ends.
        // A thread tells its end from its last message and then leaves its loop: with wait,
        // nothing of it runs any more on return (what the caller frees next may be what it uses).
        if (outputEnding && WaitForThread(EVENT_OUTPUT_ENDED, "the output thread did not end"))
            WaitForThreadGone(outputGone.get(), "the output thread did not end");
        if (inputEnding && WaitForThread(EVENT_INPUT_ENDED, "the input thread did not end"))
            WaitForThreadGone(inputGone.get(), "the input thread did not end");
    }
    if (outputEnding) {
        // What the ended thread had not taken yet is not waited for by the next writer.
        MessageRingReleaseAll(m_OutputRing);
    }
}

// The MIDI threads come first, then the processing thread, which an arranger starts through its
// CArrangerModel and a controller through its CController. Other instruments get MIDI threads
// only. Without an application nothing is started, as StartMidiThreads returns at once too.
void CInstrument::StartThreads(CInstrumentApplication* app)
{
    StartMidiThreads(app);
    if (!app)
        return;
    if (IsArrangerQL()) {
        if (CArrangerModel* arranger = ArrangerOfApp(app))
            arranger->StartProcessThread(app);
    } else if (IsController()) {
        if (CController* controller = app->FindController(m_TypeId))
            controller->StartProcessThread(app);
    }
}

// Falls back to the current application if none is given, because the arranger model and the
// controller are found through it. If there is none either, only the MIDI threads are stopped.
void CInstrument::StopThreads(bool wait, CInstrumentApplication* app)
{
    CInstrumentApplication* current = AppOrCurrent(app);
    CArrangerModel* arranger = current && IsArrangerQL() ? ArrangerOfApp(current) : nullptr;
    // An arranger's long sends read the input thread's tables: they end before the threads.
    if (arranger)
        arranger->StopJobs();
    // The caller's own argument is passed on, not the current application: with null, ClosePorts
    // closes the ports without reporting progress.
    StopMidiThreads(wait, app);
    app = current;
    if (!app)
        return;
    if (IsArrangerQL()) {
        if (arranger)
            arranger->StopProcessThread();
    } else if (IsController()) {
        if (CController* controller = app->FindController(m_TypeId)) {
            // Taking the thread out of the controller first means that this call alone posts its
            // end and waits for it.
            if (CWinThread* thread = controller->TakeProcessThread()) {
                // With wait, the thread has ended (bounded) before the controller can go.
                const std::shared_ptr<CEvent> ended = thread->m_hThread;
                // The post stands first in the condition, so a failed post skips the wait. Without
                // wait the thread is only told to end, and the log line is written only after a
                // wait that ran out.
                if (PostThreadMessage(thread->m_nThreadID, TM_PROC_TERMINATE, 0, m_TypeId) && wait &&
                    WaitForSingleObject(ended.get(), 5000) != WAIT_OBJECT_0)
                    LogWrite(LogCategory::Thread, "The processing thread of %s did not end within 5000 ms",
                             m_ModelName.GetString());
            }
        }
    }
}

// Starts nothing: it only hands the threads that already exist to the application again. A
// direction without a thread is passed over.
void CInstrument::BindPortThreads(CInstrumentApplication* app)
{
    if (!app)
        return;
    if (CInputMIDI* input = GetInputThread())
        app->AttachInputThread(input, this, true);
    if (COutputMIDI* output = GetOutputThread())
        app->AttachOutputThread(output, this);
}

// After the port threads, the processing thread of an arranger or a controller gets its name
// again.
void CInstrument::BindThreads(CInstrumentApplication* app)
{
    BindPortThreads(app);
    if (!app)
        return;
    if (IsArrangerQL()) {
        if (CArrangerModel* arranger = ArrangerOfApp(app))
            arranger->NameProcessThread();
    } else if (IsController()) {
        if (CController* controller = app->FindController(m_TypeId))
            controller->SetProcessThreadName();
    }
}

// OpenPorts calls this before it posts the connect messages, so the rings, port options and key
// operations are in place when a thread begins to connect. Without a settings record the state
// keeps its former contents.
void CInstrument::PreparePortContext(CWorkspaceSettings* settings)
{
    const INSTRUMENT_SETTINGS* record = settings ? settings->GetInstrumentSettings(m_TypeId) : nullptr;
    if (!record)
        return;
    MonitorStateInit(&m_MonitorState);
    MonitorStateClear(&m_MonitorState);
    m_MonitorState.instrumentId = m_TypeId;
    m_MonitorState.controller = IsController() ? 1 : 0;
    m_MonitorState.forwardClock = record->m_PortOptions[0];
    m_MonitorState.forwardActiveSensing = record->m_PortOptions[1];
    m_MonitorState.spare = 0;
    m_MonitorState.inputRing = m_InputRing;
    m_MonitorState.outputRing = m_OutputRing;
    m_MonitorState.thruRing = m_ThruRing;
    if (IsController()) {
        for (int key = 0; key < KEY_ASSIGNMENT_KEYS; ++key) {
            // Set to 0 for each key, so that a key for which KeyAssignmentGet writes nothing does
            // not inherit the operation of the key before it.
            int operation = 0;
            KeyAssignmentGet(&m_KeyAssignment, key, &operation);
            m_MonitorState.keyOperation[key] = operation;
        }
        m_MonitorState.keyCount = KeyAssignmentCount(&m_KeyAssignment);
    }
}

// Returns 0 when the asked ports are open or the instrument is disabled or works without
// connection, 1 without a settings record, a needed device or the output thread, 2 without the
// input thread, 3 for an output error and 4 for an input error. Output is tried first and does not
// stop the input; if both fail, the input's number is returned.
int CInstrument::OpenPorts(bool openIn, bool openOut, CInstrumentApplication* app, CWorkspaceSettings* settings,
                           bool checkFirst)
{
    const INSTRUMENT_SETTINGS* record = settings ? settings->GetInstrumentSettings(m_TypeId) : nullptr;
    if (!record)
        return 1;
    // The settings rule over the request: for a disabled instrument, opening turns into closing
    // the same ports, and that counts as success.
    if (!record->m_Enabled) {
        ClosePorts(openIn, openOut, false, app);
        return 0;
    }
    int state = m_ConnectionState.load();
    if (state == CONNECTION_DISABLED || state == CONNECTION_WITHOUT)
        return 0;
    if (checkFirst) {
        // May show dialogs and change the assigned devices. Without an application or a device
        // list it returns at once, and the availability flags of an earlier check decide below.
        CheckConnection(app ? app->GetMidiDevices() : nullptr, settings, app);
        // A controller needs only its MIDI IN device.
        if (!m_InDeviceAvailable.load() || (!IsController() && !m_OutDeviceAvailable.load()))
            return 1;
    }
    PreparePortContext(settings);
    DWORD bound = g_PortWaitBound.load();
    int result = 0;
    if (openOut && !IsController()) {
        if (COutputMIDI* output = GetOutputThread()) {
            m_Events[EVENT_PORT_OPENED].ResetEvent();
            bool answered = PostToOutput(TM_OUT_CONNECT, 1, m_TypeId) && WaitEvent(EVENT_PORT_OPENED, bound);
            int error = output->m_ErrorCode.load();
            // An error set by the thread goes before the missing answer. Only if it has set none
            // does the timeout become 6, which ReportPortError tells as an output device that
            // cannot be opened.
            if (!error && !answered)
                error = 6;
            if (error) {
                ReportPortError(error, app);
                result = 3;
            }
        } else {
            CString text;
            text.Format("Output Thread for communication with\n%s %s is not available.\nPlease check your "
                        "instruments\nand devices and try again!",
                        m_MakerName.GetString(), m_ModelName.GetString());
            Box(app, text, MB_OK | MB_ICONERROR);
            result = 1;
        }
    }
    if (openIn) {
        if (CInputMIDI* input = GetInputThread()) {
            m_Events[EVENT_PORT_OPENED].ResetEvent();
            // If the post fails, answered is false without any wait, and the missing answer is
            // reported as 5, the input counterpart of 6.
            bool answered = PostToInput(TM_IN_CONNECT, 1, m_TypeId) && WaitEvent(EVENT_PORT_OPENED, bound);
            int error = input->m_ErrorCode.load();
            if (!error && !answered)
                error = 5;
            if (error) {
                ReportPortError(error, app);
                result = 4;
            }
        } else {
            CString text;
            text.Format("Input Thread for communication with\n%s %s is not available.\nPlease check your "
                        "instruments\nand devices and try again!",
                        m_MakerName.GetString(), m_ModelName.GetString());
            Box(app, text, MB_OK | MB_ICONERROR);
            result = 2;
        }
    }
    return result;
}

// With noWait the call returns once the close messages are posted, and the ports may still be open
// then. Without it, each port gets up to g_PortWaitBound to answer.
void CInstrument::ClosePorts(bool closeIn, bool closeOut, bool noWait, CInstrumentApplication* app)
{
    // The asked ports are closed whatever the enable byte says: a disabled instrument is closed
    // through here.
    CInputMIDI* input = GetInputThread();
    COutputMIDI* output = GetOutputThread();
    // A thread without an open port gets no message, so there is no wait for a port that is closed
    // already.
    bool doIn = closeIn && input && input->HasOpenPort();
    bool doOut = closeOut && output && output->HasOpenPort();
    if (app && !(doIn && doOut)) {
        app->ReportProgress("", 0, m_TypeId);
        app->ReportProgress("Terminate MIDI Connections", 0, m_TypeId);
    }
    DWORD bound = g_PortWaitBound.load();
    bool closing = app && app->GetTaskState() == TASK_CLOSING;
    // Both ports share one event. When waiting, the IN port has therefore answered or been given
    // up before the OUT port is asked to close.
    auto close = [&](UINT message, const char* failure, bool (CInstrument::*post)(UINT, WPARAM, LPARAM)) {
        m_Events[EVENT_PORT_CLOSED].ResetEvent();
        bool posted = (this->*post)(message, 0, 0);
        if (noWait || !posted)
            return;
        // The wait is evaluated first, so a program that is closing still gives the port its time;
        // only the message about a miss is dropped.
        if (!WaitEvent(EVENT_PORT_CLOSED, bound) && !closing) {
            CString text;
            text.Format(failure, m_ModelName.GetString());
            LogWrite(LogCategory::Midi, "%s", text.GetString());
            if (app)
                app->ReportProgress(text, 0, m_TypeId);
        }
    };
    if (doIn)
        close(TM_IN_DISCONNECT, "Cannot close MIDI IN port of %s", &CInstrument::PostToInput);
    if (doOut)
        close(TM_OUT_DISCONNECT, "Cannot close MIDI OUT port of %s", &CInstrument::PostToOutput);
}

// Compares the assigned device names with the devices present and asks the user about a missing
// one. It ends as CONNECTION_CONNECTED, as CONNECTION_WITHOUT when the user puts the connection
// off, or as CONNECTION_DISABLED when the user turns the instrument off. Since it shows dialogs,
// it can hold its caller for as long as the user takes.
void CInstrument::CheckConnection(CDeviceListMIDI* devices, CWorkspaceSettings* settings, CInstrumentApplication* app)
{
    if (!devices || !app)
        return;
    (void)settings;
    // These two outlive a pass of the loop and choose the dialog. Once a device has been found, a
    // missing one is told as a problem with an existing connection; otherwise the user gets the
    // notice for a first set-up. An empty IN name takes the IN side back to that first state.
    bool everIn = false;
    bool everOut = false;
    for (;;) {
        // The list is read afresh in each pass, so a device plugged in while a dialog was open is
        // found.
        devices->Enumerate(false);
        CString inName, outName;
        app->GetMidiInDeviceName(m_TypeId, &inName);
        app->GetMidiOutDeviceName(m_TypeId, 0, &outName);
        bool inFound = !inName.IsEmpty() && devices->FindDevice(inName, CDeviceListMIDI::TYPE_IN) >= 0;
        // A controller has no MIDI OUT to check, so that side counts as found.
        bool outFound = IsController() ||
                        (!outName.IsEmpty() && devices->FindDevice(outName, CDeviceListMIDI::TYPE_OUT) >= 0);
        CString inShown = inName.IsEmpty() ? CString("No MIDI IN device assigned yet") : inName;
        CString outShown = outName.IsEmpty() ? CString("No MIDI OUT device assigned yet") : outName;
        if (inFound)
            everIn = true;
        if (inName.IsEmpty())
            everIn = false;
        if (outFound)
            everOut = true;
        // A refusal is remembered together with both device names. While the same pair is still
        // incomplete the user is not asked again; a changed name leads on to the dialogs, and a
        // complete pair connects as usual.
        if (!(inFound && outFound) && m_DevicesDeclined && m_ConnectionState.load() == CONNECTION_WITHOUT &&
            inName == m_DeclinedIn && outName == m_DeclinedOut)
            return;
        if (inFound && outFound) {
            m_DevicesDeclined = false;
            m_InDeviceAvailable.store(1);
            if (!IsController())
                m_OutDeviceAvailable.store(1);
            m_ConnectionState.store(CONNECTION_CONNECTED);
            m_ConnectTime = timeGetTime();
            return;
        }
        if (!inFound)
            m_InDeviceAvailable.store(0);
        if (!outFound)
            m_OutDeviceAvailable.store(0);
        // Both dialogs are brought to the same numbers: 1 connects later, 2 goes on to choosing
        // devices, 3 disables the instrument. The first set-up notice leads only to 1 or 2.
        int answer;
        if (everIn || everOut) {
            CString text, title;
            text.Format("MIDI connection of the %s %swith problems!", m_MakerName.GetString(), m_ModelName.GetString());
            if (!inFound)
                text.AppendFormat("\n - MIDI IN:   \"%s\" not connected", inShown.GetString());
            if (!outFound)
                text.AppendFormat("\n - MIDI OUT:  \"%s\" not connected", outShown.GetString());
            title.Format("%s %s: Problem with MIDI Connection", m_MakerName.GetString(), m_ModelName.GetString());
            answer = app->ShowDisconnectedDialog(inFound, outFound, text, title);
        } else {
            int notice = app->ShowNotice(kNoticeConnection, 1, m_TypeId);
            if (notice == 2) {
                app->ShowMessageBox("Please select in the drop down lists of the next dialog the corresponding MIDI "
                                    "interface you are using to connect the MIDI IN and MIDI OUT of the instrument to "
                                    "the PC",
                                    MB_OK | MB_ICONINFORMATION);
                answer = 2;
            } else if (notice == 3) {
                CString text("In the next dialog you will find two drop down lists to select the USB devices for the "
                             "communication between the instrument and the PC");
                text += "\n\nPlease select in the next dialog with the drop down lists the USB devices for IN and OUT "
                        "to be used to connect the instrument to the PC.";
                if (IsArrangerQL())
                    text.AppendFormat("\n\n(Depending on the driver you installed on your PC for your instrument, the "
                                      "USB devices could be labeled either \"Zorvan Aranger\" or \"%s\").",
                                      m_ModelName.GetString());
                app->ShowMessageBox(text, MB_OK | MB_ICONINFORMATION);
                answer = 2;
            } else {
                answer = 1;
            }
        }
        if (answer == 2) {
            if (ChooseMidiDevices(app)) {
                // These values are provisional: the next pass looks for the chosen names and sets
                // a flag back to 0 if its device is missing.
                m_InDeviceAvailable.store(1);
                m_OutDeviceAvailable.store(1);
                continue;
            }
            // No devices chosen: connect later rather than asking the same again and again.
            answer = 1;
        }
        if (answer == 1) {
            // 3600000 ms put the input thread's recheck time one hour ahead.
            if (CInputMIDI* input = GetInputThread())
                input->m_RecheckTime.store(timeGetTime() + 3600000);
            m_ConnectionState.store(CONNECTION_WITHOUT);
            m_DevicesDeclined = true;
            m_DeclinedIn = inName;
            m_DeclinedOut = outName;
            return;
        }
        if (answer == 3) {
            app->SetInstrumentFlag(m_TypeId, 0);
            // Closed with waiting, so that each port has answered or run out of time before the
            // instrument is marked as disabled.
            ClosePorts(true, true, false, app);
            m_ConnectionState.store(CONNECTION_DISABLED);
            m_InDeviceAvailable.store(0);
            m_OutDeviceAvailable.store(0);
            return;
        }
    }
}

// The dialog works on copies of the two names. If it is left without a choice the record stays
// untouched; after a choice both names are stored and the settings saved at once.
bool CInstrument::ChooseMidiDevices(CInstrumentApplication* app)
{
    CWorkspaceSettings* settings = app ? app->GetWorkspaceSettings() : nullptr;
    INSTRUMENT_SETTINGS* record = settings ? settings->GetInstrumentSettings(m_TypeId) : nullptr;
    if (!record)
        return false;
    CString outName = record->m_MidiOutDeviceName;
    CString inName = record->m_MidiInDeviceName;
    if (!app->ChooseMidiDevices(IsController() ? 2 : 0, m_TypeId, &outName, &inName))
        return false;
    record->m_MidiInDeviceName = inName;
    record->m_MidiOutDeviceName = outName;
    app->SaveSettings();
    return true;
}

// Only warns and changes nothing. A negative target means that none is assigned, and an enabled
// target passes silently. If the target instrument is not found, its maker and model are left
// blank in the text.
void CInstrument::CheckControlledInstruments(CWorkspaceSettings* settings, CInstrumentApplication* app)
{
    if (!IsController() || !settings || !app)
        return;
    const INSTRUMENT_SETTINGS* record = settings->GetInstrumentSettings(m_TypeId);
    if (!record)
        return;
    for (int target : {static_cast<int>(record->m_ControllerTarget1), static_cast<int>(record->m_ControllerTarget2)}) {
        if (target < 0 || settings->IsInstrumentEnabled(target))
            continue;
        CInstrument* instrument = app->FindInstrument(target);
        CString text;
        text.Format("%s %s cannot control instrument %s %s because instrument is not enabled in MIRUVO!",
                    m_MakerName.GetString(), m_ModelName.GetString(),
                    instrument ? instrument->m_MakerName.GetString() : "",
                    instrument ? instrument->m_ModelName.GetString() : "");
        app->ShowMessageBox(text, MB_OK | MB_ICONWARNING);
    }
}

// Codes 1 and 2 tell of a device that is not connected, 3 and 4 of one held by another
// application, 5 and 6 of one that cannot be opened, 7 and 8 of a port already open. Codes outside
// 1 to 8 are dropped without a message.
void CInstrument::ReportPortError(int code, CInstrumentApplication* app)
{
    if (code < 1 || code > 8)
        return;
    CWorkspaceSettings* settings = app ? app->GetWorkspaceSettings() : nullptr;
    const INSTRUMENT_SETTINGS* record = settings ? settings->GetInstrumentSettings(m_TypeId) : nullptr;
    // From 3 on, odd codes belong to the input and even ones to the output: 5 takes the IN device
    // name and says "receive", 6 takes the OUT name and says "transmit". Codes 1 and 2 both use
    // the OUT name.
    bool input = code == 3 || code == 5 || code == 7;
    CString name;
    if (record)
        name = (code == 1 || code == 2) ? record->m_MidiOutDeviceName
                                        : (input ? record->m_MidiInDeviceName : record->m_MidiOutDeviceName);
    CString text;
    switch (code) {
    case 3:
    case 4:
        text.Format("In the settings of %s, the MIDI %s", kProgramName, input ? "input" : "output");
        text.AppendFormat(" of the\n%s is assigned to ", m_ModelName.GetString());
        // The name is empty without a settings record or an assigned device, and the sentence then
        // goes on without a name.
        if (!name.IsEmpty())
            text.AppendFormat("the MIDI device\n\"%s\".\n", name.GetString());
        else
            text += "a MIDI device.\n";
        text.AppendFormat("\nCurrently it is not possible to %s\nMIDI messages with this MIDI device!",
                          input ? "receive" : "transmit");
        text += "\nIt seems that the MIDI device has already\nbeen assigned to another application\nexecuted on this "
                "PC and this application\nwants to have exclusive access to the\nMIDI device.\n";
        text.AppendFormat("\nTo solve this problem you have two options:\n- Close the application blocking the MIDI "
                          "Device\n- Change the MIDI device in the settings of %s",
                          kProgramName);
        text.AppendFormat("\n\nAfter you solved this problem, please restart %s\nand try it again.", kProgramName);
        break;
    case 5:
    case 6:
        if (!name.IsEmpty())
            text.Format("Cannot open the MIDI device\n\"%s\"", name.GetString());
        else
            text = "Cannot open a MIDI device";
        text.AppendFormat("\nNot possible to %s MIDI messages\n%s the %s %s!", input ? "receive" : " transmit",
                          input ? "from" : " to", m_MakerName.GetString(), m_ModelName.GetString());
        break;
    case 7:
    case 8:
        if (record)
            text.Format("Request to open the MIDI %s port\n\"%s\"\nassigned to the %s %s.\nBut port is already open!",
                        input ? "input" : "output", name.GetString(), m_MakerName.GetString(), m_ModelName.GetString());
        else
            text.Format("Request to open the MIDI %s port of the %s %s\nBut port is already open!",
                        input ? "input" : "output", m_MakerName.GetString(), m_ModelName.GetString());
        break;
    default:  // 1 and 2
        text.Format("In the settings of %s, the", kProgramName);
        text.AppendFormat("\n%s is assigned to", m_ModelName.GetString());
        if (!name.IsEmpty())
            text.AppendFormat(" the MIDI device\n\"%s\".\n", name.GetString());
        else
            text += " a MIDI device.\n";
        text += "\nBut this device is currently not connected to this PC.\n";
        text.AppendFormat("To solve this problem you have two options:\n - Connect the MIDI Device to this PC\n - "
                          "Select a different MIDI device in the settings of %s!",
                          kProgramName);
        text.AppendFormat("\n\nAfter you have solved this problem, please restart %s\nand try it again.", kProgramName);
        break;
    }
    Box(app, text, MB_OK | MB_ICONERROR);
}

// Returns 0 when the switch was asked for or there was nothing to switch, 23 without settings, 2
// without a record for this instrument, and 1 when THRU is wanted but no input thread exists.
int CInstrument::SetMidiThru(CWorkspaceSettings* settings, bool switchOff)
{
    if (!settings)
        return 23;
    const INSTRUMENT_SETTINGS* record = settings->GetInstrumentSettings(m_TypeId);
    if (!record)
        return 2;
    int state = m_ConnectionState.load();
    if (!record->m_Enabled || state == CONNECTION_DISABLED || state == CONNECTION_WITHOUT)
        return 0;
    if (GetInputThread()) {
        // A controller with no target has nowhere to send to, so THRU goes off even if asked on.
        // One target is enough: with -1 and 3 it is switched on.
        bool off = switchOff ||
                   (IsController() && record->m_ControllerTarget1 < 0 && record->m_ControllerTarget2 < 0);
        m_Events[EVENT_THRU_SWITCHED].ResetEvent();
        // Waits only for a queued message. A missing answer is logged by WaitForThread and does
        // not change the result.
        if (PostToInput(TM_IN_THRU, 0, off ? IN_THRU_OFF : IN_THRU_ON))
            WaitForThread(EVENT_THRU_SWITCHED, "the input thread did not switch THRU");
        return 0;
    }
    // Without an input thread no switch message can be sent, and switching off is not treated as
    // an error.
    if (switchOff)
        return 0;
    CString text;
    text.Format("Input thread of %s %s\nrequired for MIDI THRU is not available.\nPlease check your instruments "
                "and\nconnections and try it again!",
                m_MakerName.GetString(), m_ModelName.GetString());
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
    return 1;
}

// Mode 0 asks whether a port is open, mode 1 whether the port record state of a thread is 0; one
// matching direction is enough for true. The count does not depend on the mode: an open IN adds 1
// and an open OUT 16, so both together give 17.
bool CInstrument::GetPortStatus(int mode, int* count, CWorkspaceSettings* settings)
{
    if (count)
        *count = 0;
    if (!IsOwnSettingsEnabled(settings))
        return false;
    bool result = false;
    int n = 0;
    if (CInputMIDI* input = GetInputThread()) {
        if ((mode == 1 && input->GetPortRecordState() == 0) || (mode == 0 && input->HasOpenPort()))
            result = true;
        if (input->HasOpenPort())
            n += 1;
    }
    if (!IsController()) {
        if (COutputMIDI* output = GetOutputThread()) {
            if ((mode == 1 && output->GetPortRecordState() == 0) || (mode == 0 && output->HasOpenPort()))
                result = true;
            if (output->HasOpenPort())
                n += 16;
        }
    }
    if (count)
        *count = n;
    return result;
}

// A missing thread is reported as a closed port, and either pointer may be null if that side is
// not wanted.
void CInstrument::GetOpenPorts(bool* inOpen, bool* outOpen)
{
    CInputMIDI* input = GetInputThread();
    COutputMIDI* output = GetOutputThread();
    if (inOpen)
        *inOpen = input && input->HasOpenPort();
    if (outOpen)
        *outOpen = output && output->HasOpenPort();
}

// A port that is not needed does not count: with only IN open, needing IN alone gives true and
// needing both gives false.
bool CInstrument::ArePortsOpen(bool needOut, bool needIn)
{
    bool inOpen = false;
    bool outOpen = false;
    GetOpenPorts(&inOpen, &outOpen);
    return (!needOut || outOpen) && (!needIn || inOpen);
}

// On return the two messages are only queued, as no answer is waited for. Without an input thread
// nothing happens.
void CInstrument::StopInputCapture()
{
    PostToInput(TM_IN_MONITOR_OFF, 0, 0);
    PostToInput(TM_IN_RECORD_OFF, 0, 0);
}

void CInstrument::StopOutputEcho()
{
    PostToOutput(TM_OUT_PANE_ECHO_OFF, 0, 0);
    PostToOutput(TM_OUT_CAPTURE_ECHO_OFF, 0, 0);
}

// Needs the input thread, since the tables are reached through it; without one the call returns at
// once.
void CInstrument::CleanLookUpTables(CInstrumentApplication* app, bool styleOnly, bool defaults)
{
    CInputMIDI* input = GetInputThread();
    if (!input)
        return;
    int taskState = app ? app->GetTaskState() : 0;
    if (app && taskState == TASK_LEAVING_MODE) {
        CString text;
        text.Format("Clean Look-Up-Tables of %s", m_ModelName.GetString());
        app->ShowBusyDisplay(-1, text);
    }
    // In direct mode, or while the mode is being left, the tables are reset here on the calling
    // thread. Otherwise the input thread is asked to do it, so the work runs where its messages
    // are handled.
    if (input->m_Direct.load() || taskState == TASK_LEAVING_MODE) {
        ResetPartLuts(input->GetPartLuts(), input->GetPartLutCount(), styleOnly, app);
        return;
    }
    m_Events[EVENT_TABLES_RESET].ResetEvent();
    // The two choices travel as bits of one number: styleOnly is bit 12 and defaults bit 8, so
    // both together give 0x1100.
    WPARAM wParam = (styleOnly ? 1u : 0u) << 12 | (defaults ? 1u : 0u) << 8;
    // While the program closes, the reset is still posted but its answer is not waited for.
    if (PostToInput(TM_IN_LUT_SET, wParam, LUT_COMMAND_RESET_TABLES) && taskState != TASK_CLOSING) {
        WaitForThread(EVENT_TABLES_RESET, "the input thread did not reset the look-up tables");
    }
}

// Waits for the input thread, so on a normal return the values are cleared. After a timeout, which
// is logged, the caller goes on and the clearing may still be to come.
void CInstrument::ClearReceivedValues()
{
    m_Events[EVENT_RECEIVED_CLEARED].ResetEvent();
    if (PostToInput(TM_IN_LUT_SET, 0, LUT_COMMAND_CLEAR_RECEIVED))
        WaitForThread(EVENT_RECEIVED_CLEARED, "the input thread did not clear the received values");
}

// Works like ClearReceivedValues but with an event of its own, so the answer to one request cannot
// be taken for the answer to the other.
void CInstrument::ClearDefinedFlags()
{
    m_Events[EVENT_DEFINED_CLEARED].ResetEvent();
    if (PostToInput(TM_IN_LUT_SET, 0, LUT_COMMAND_CLEAR_DEFINED_FLAGS))
        WaitForThread(EVENT_DEFINED_CLEARED, "the input thread did not clear the defined flags");
}
