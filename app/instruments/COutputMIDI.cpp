/*
 * Sends one instrument's MIDI output from its own thread, driven by thread messages. Binding to
 * the instrument comes first, then opening the port; after that short and long messages pass a
 * permission check and go to the driver, the traffic log and, if asked for, back to the program as
 * an echo. The state shared by the send path is the open SysEx: while its last piece is
 * outstanding, other messages wait in a queue, and its end, a timer or the closing of the port
 * releases them. The dispatch methods decide between sending and holding, and the send methods
 * beneath them do the output. Echoes go straight to the monitor, or to a processing thread when
 * the instrument has an arranger.
 */
#include "app/instruments/COutputMIDI.h"

#include <algorithm>
#include <cstring>

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/MessageTables.h"
#include "app/instruments/TrafficLog.h"
#include "app/midi/MessageRing.h"
#include "app/midi/MidiPorts.h"
#include "app/midi/RecordResets.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/OperationMode.h"
#include "app/shared/TaskState.h"
#include "app/shared/ThreadMessages.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "platform/base/MidiBytes.h"
#include "platform/midi/MidiApi.h"
#include "platform/midi/MidiBackend.h"
#include "platform/thread/ThreadMessages.h"
#include "platform/thread/ThreadTimers.h"

namespace {

// Milliseconds that an unfinished SysEx may wait for its next piece before HoldTimerExpired ends
// it. One value serves all output threads, hence the atomic.
std::atomic<DWORD> g_SysExHoldBound{500};

constexpr char kSep = TRAFFIC_LOG_SEPARATOR;
// The slot index of a long echo that names no slot.
constexpr LPARAM kNoSlot = -1;

// Puts the first byte in the lowest eight bits, the layout midiOutShortMsg takes: 90 3C 64 becomes
// 0x00643C90. Bytes after the third are ignored, so bits 24 to 31 stay free for a flag.
DWORD Pack(const BYTE* bytes, int length)
{
    DWORD packed = 0;
    for (int i = 0; i < length && i < 3; ++i)
        packed |= static_cast<DWORD>(bytes[i]) << (8 * i);
    return packed;
}

// A piece that goes on with a SysEx begun before: data bytes, or the closing F7.
bool IsContinuation(const BYTE* bytes, int length)
{
    return length > 0 && (bytes[0] < 0x80 || bytes[0] == 0xF7);
}

// Looks at the last byte only, so a lone F7 both continues and ends a SysEx. An empty piece ends
// nothing.
bool EndsSysEx(const BYTE* bytes, int length)
{
    return length > 0 && bytes[length - 1] == 0xF7;
}

// Reads as many bytes from the offset as are expected, without knowing the message's length, so
// the caller must check the length first, as SendLong does.
bool Equal(const BYTE* bytes, std::initializer_list<BYTE> expected, int offset)
{
    int i = offset;
    for (BYTE b : expected)
        if (bytes[i++] != b)
            return false;
    return true;
}

} // namespace

// The handlers run one after another on this thread, which is why the queue and the SysEx state
// need no lock. MM_MOM_CLOSE comes here because OnConnect passes this thread's id when it opens
// the port.
BEGIN_THREAD_MESSAGE_MAP(COutputMIDI, CWinThread)
    ON_THREAD_MESSAGE(TM_OUT_INIT, OnInit)
    ON_THREAD_MESSAGE(TM_OUT_CONNECT, OnConnect)
    ON_THREAD_MESSAGE(TM_OUT_DISCONNECT, OnDisconnect)
    ON_THREAD_MESSAGE(TM_OUT_CONTROL, OnControl)
    ON_THREAD_MESSAGE(TM_OUT_PANE_ECHO_ON, OnPaneEchoOn)
    ON_THREAD_MESSAGE(TM_OUT_PANE_ECHO_OFF, OnPaneEchoOff)
    ON_THREAD_MESSAGE(TM_OUT_CAPTURE_ECHO_ON, OnCaptureEchoOn)
    ON_THREAD_MESSAGE(TM_OUT_CAPTURE_ECHO_OFF, OnCaptureEchoOff)
    ON_THREAD_MESSAGE(TM_OUT_SHORT_MESSAGE, OnShortMessage)
    ON_THREAD_MESSAGE(TM_OUT_LONG_MESSAGE, OnLongMessage)
    ON_THREAD_MESSAGE(TM_OUT_LOG_FILE, OnLogFile)
    ON_THREAD_MESSAGE(TM_OUT_TERMINATE, OnTerminate)
    ON_THREAD_MESSAGE(MM_MOM_CLOSE, OnPortGone)
END_THREAD_MESSAGE_MAP()

COutputMIDI::COutputMIDI() : m_pApp(GetInstrumentApplication())
{
    ResetState();
}

COutputMIDI::~COutputMIDI()
{
    delete[] m_HeldMessages;
}

// Returns the bound that applied before, so a caller can put it back. A timer already running
// keeps its old period until it is next set.
DWORD COutputMIDI::SetSysExHoldBound(DWORD milliseconds)
{
    return g_SysExHoldBound.exchange(milliseconds);
}

CString COutputMIDI::GetLogPath() const
{
    // OpenLog and CloseLog replace the text under the same lock, so a caller on another thread
    // gets a whole path, or an empty one while no log is open.
    std::lock_guard<std::mutex> lock(m_LogPathLock);
    return m_LogPath;
}

bool COutputMIDI::InitInstance()
{
    if (!m_pApp)
        m_pApp = GetInstrumentApplication();
    // The queue is allocated once and kept until the destructor, so holding a message on the send
    // path allocates nothing.
    if (!m_HeldMessages)
        m_HeldMessages = new HeldMessage[kHeldMax];
    // The thread idles at the lowest priority; OnConnect raises it to the requested one and
    // OnDisconnect lowers it again.
    SetThreadPriority(THREAD_PRIORITY_LOWEST);
    return true;
}

int COutputMIDI::ExitInstance()
{
    // The port goes first because closing it can still release waiting messages, and those are
    // written to the log while it is open.
    ClosePort();
    CloseLog();
    return CWinThread::ExitInstance();
}

void COutputMIDI::ResetState()
{
    m_EchoToPane.store(0);
    m_EchoToCapture.store(0);
    m_EchoOn.store(0);
    m_Initialised.store(0);
    m_pBound = nullptr;
    m_pArranger = nullptr;
    m_pSettings = nullptr;
    m_InstrumentId = INSTRUMENT_NONE;
    // The context is cleared only when it holds no port; clearing it around an open one would lose
    // the pointer that ClosePort needs.
    if (!m_Port.port)
        MidiOutContextReset(&m_Port);
    m_ErrorCode.store(0);
    for (CHANNEL_BLOCK_TYPE& block : m_ChannelBlocks)
        ChannelBlockClear(&block);
    m_NoteBlockActive = 0;
}

void COutputMIDI::PostUi(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pApp)
        m_pApp->PostToUserInterface(message, wParam, lParam);
}

void COutputMIDI::PostStatus(int flag, const CString& text)
{
    if (m_pApp)
        m_pApp->PostTextToUserInterface(TM_UI_STATUS_TEXT, PackStatusParam(m_InstrumentId, 3, flag), text);
}

void COutputMIDI::SetInstrumentEvent(int event)
{
    // A failed Initialise clears m_pBound but leaves m_pInstrument alone, so whoever waits on the
    // instrument named there is still woken. With neither set, no event is raised.
    CInstrument* instrument = m_pBound ? m_pBound : m_pInstrument.load();
    if (instrument)
        instrument->GetEvent(event)->SetEvent();
}

void COutputMIDI::Box(const CString& text)
{
    if (m_pApp)
        m_pApp->ShowMessageBox(text, MB_OK | MB_ICONERROR);
    else
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
}

// The common gate for output. Both kinds need an open port, active MIDI OUT and a task state whose
// table entry permits output; in TASK_CLOSING long messages are refused even if the table permits
// output, while short ones may still pass. The state is range-checked before it indexes the table.
bool COutputMIDI::OutputAllowed(bool longMessage) const
{
    if (!m_Port.port || !m_pApp || !m_pApp->IsMidiOutActive())
        return false;
    int state = m_pApp->GetTaskState();
    if (!IsValidTaskState(state) || !TaskStateTable[state].OutputAllowed)
        return false;
    return !longMessage || state != TASK_CLOSING;
}

// --- Binding and port ---------------------------------------------------------------------------

int COutputMIDI::Initialise(LPARAM lParam)
{
    // Returns 0 when bound and 2 when the instrument or its settings cannot be found. OnConnect
    // calls this too if no earlier binding succeeded.
    int id = static_cast<int>(lParam);
    m_InstrumentId = id;
    CInstrument* instrument = m_pApp ? m_pApp->FindInstrument(id) : nullptr;
    m_pArranger = m_pApp ? m_pApp->FindArranger(id) : nullptr;
    // Set before the log is opened, because OpenLog takes the file name from the bound
    // instrument's model.
    m_pBound = instrument;
    if (m_pApp && m_pApp->IsLogging() && !m_Log.IsOpen())
        OpenLog(false);
    if (!m_Port.port)
        MidiOutContextReset(&m_Port);
    CWorkspaceSettings* settings = m_pApp ? m_pApp->GetWorkspaceSettings() : nullptr;
    m_pSettings = settings ? settings->GetInstrumentSettings(id) : nullptr;
    m_pMonitorState = instrument ? &instrument->m_MonitorState : nullptr;
    if (!instrument || !m_pSettings) {
        m_pBound = nullptr;
        m_Initialised.store(0);
        CString text;
        text.Format("Cannot start output thread for instrument %d", id);
        WriteLogLine(text, true);
        Box(text);
        return 2;
    }
    m_pInstrument.store(instrument);
    m_SentCount.store(0);
    m_NoteBlockActive = 0;
    // The channel blocks outlive a new binding, so the summary flag is worked out from them again
    // instead of just being cleared.
    for (const CHANNEL_BLOCK_TYPE& block : m_ChannelBlocks)
        if (ChannelBlockAnySet(&block))
            m_NoteBlockActive = 1;
    m_Initialised.store(1);
    // Raised last, when the binding is complete and m_Initialised is set, so a waiter finds the
    // thread ready for a connect.
    SetInstrumentEvent(EVENT_OUTPUT_READY);
    return 0;
}

void COutputMIDI::OnInit(WPARAM, LPARAM lParam)
{
    if (Initialise(lParam) == 2) {
        WriteLogLine("Cannot open port of MIDI device", true);
        Box("Cannot open port of MIDI device");
    }
}

void COutputMIDI::OnConnect(WPARAM wParam, LPARAM lParam)
{
    // The outcome ends up in m_ErrorCode: 0 connected, 1 not bound, 2 device unavailable or
    // unnamed, 4 the port could not be opened.
    int result = 0;
    if (!m_Initialised.load() && Initialise(lParam) != 0)
        result = 1;
    CInstrument* instrument = m_pBound;
    // Counts as closed until the open below has succeeded, so a failed attempt leaves no stale
    // "open" behind.
    if (instrument)
        instrument->m_OutPortOpen.store(0);
    SetThreadPriority(static_cast<int>(wParam));
    CString device = m_pSettings ? m_pSettings->m_MidiOutDeviceName : CString();
    CString text;
    if (result == 0) {
        if (instrument->m_OutDeviceAvailable.load() && !device.IsEmpty()) {
            text.Format("%cConnecting to Port %c '%s'", kSep, kSep, device.GetString());
            WriteLogLine(text, true);
            text.Format("\tConnecting to Port %c '%s'", kSep, device.GetString());
            PostStatus(0, text);
        } else {
            text.Format("%cMIDI device '%s' required, but currently not available", kSep, device.GetString());
            WriteLogLine(text, true);
            text.Format("\tMIDI device '%s' required, but currently not available", device.GetString());
            PostStatus(0, text);
            result = 2;
        }
    }
    m_Port.headerRotation = 0;
    m_Port.portSlot = m_InstrumentId;
    // A port that is already open is kept, so a repeated connect does not open the device twice.
    if (result == 0 && !m_Port.port)
        MidiOutContextOpen(device, &m_Port, m_pMonitorState, m_nThreadID);
    if (!m_Port.port && result == 0) {
        result = 4;
        // Marks the device unavailable, so while this stays 0 a further connect stops at result 2
        // without trying the port.
        instrument->m_OutDeviceAvailable.store(0);
        text.Format("%cCommunication with MIDI device \"%s\" is not possible", kSep, device.GetString());
        WriteLogLine(text, true);
        text.Format("%c %s %s:\nCannot communicate with MIDI device \"%s\"!\n", kSep, instrument->m_MakerName.GetString(),
                    instrument->m_ModelName.GetString(), device.GetString());
        WriteLogLine(text, true);
        text.Format("Communication with MIDI device \"%s\" not possible", device.GetString());
        PostStatus(0, text);
    }
    if (m_Port.port && result == 0) {
        text.Format("%cSuccessfully connected to Port \"%s\"\n", kSep, device.GetString());
        WriteLogLine(text, true);
        text.Format("%cSuccessfully%cconnected%cto Port%c\"%s\"\n", kSep, kSep, kSep, kSep, "");
        PostStatus(0, text);
        PostUi(TM_UI_PORT_STATUS, static_cast<WPARAM>(m_InstrumentId), PORT_STATUS_OUT_OPEN);
        instrument->m_OutPortOpen.store(1);
    } else {
        if (instrument && m_pSettings)
            text.Format("%s %s:\nCannot communicate with device\n\"%s\"!\nNot possible to send MIDI data!\nPlease check "
                        "device and try again!",
                        instrument->m_MakerName.GetString(), instrument->m_ModelName.GetString(), device.GetString());
        else
            text = "Cannot communicate with MIDI devices\nNot possible to send MIDI data!\nPlease check the devices and "
                   "try again!";
        WriteLogLine(text, true);
        // With an instrument the user interface learns of the failure through the port status
        // posted below; the box is for the case where there is no instrument to report on.
        if (!instrument)
            Box(text);
        PostUi(TM_UI_PORT_STATUS, static_cast<WPARAM>(m_InstrumentId), PORT_STATUS_OUT_FAILED);
    }
    // Taken from the port itself and not from the result: if a port was open before and the device
    // is now unavailable, the result is 2 but this stays 1.
    m_PortOpen.store(m_Port.port ? 1 : 0);
    m_PortRecordState.store(m_Port.openAttempted);
    m_ErrorCode.store(result);
    // Raised after failures too, so a waiter does not hang; whether the port is open must be read
    // from m_ErrorCode or m_PortOpen, which are stored before it.
    SetInstrumentEvent(EVENT_PORT_OPENED);
}

void COutputMIDI::ClosePort()
{
    // Must come before the port closes, since the closing F7 and the messages it releases still go
    // out through it. Messages can remain in the queue afterwards if one of those released began
    // another SysEx.
    if (m_SysExOpen)
        EndOpenSysEx("the port closes");
    if (m_HeldCount) {
        LogWrite(LogCategory::Midi, "MIDI OUT %d: %d waiting messages dropped, the port closes", m_InstrumentId,
                 m_HeldCount);
        m_Dropped.fetch_add(static_cast<DWORD>(m_HeldCount));
        m_HeldCount = 0;
    }
    if (m_Port.port)
        MidiOutContextClose(&m_Port);
    m_PortOpen.store(m_Port.port ? 1 : 0);
    m_PortRecordState.store(m_Port.openAttempted);
}

void COutputMIDI::OnDisconnect(WPARAM, LPARAM)
{
    // The echo is switched off before the port closes, so an F7 sent to end an open SysEx is not
    // echoed; the unfinished echo is dropped instead.
    m_EchoToPane.store(0);
    m_EchoToCapture.store(0);
    m_EchoOn.store(0);
    ClosePort();
    SetThreadPriority(THREAD_PRIORITY_LOWEST);
    if (m_pBound) {
        CString text;
        text.Format("\tTerminate connection to port '%s'",
                    m_pSettings ? m_pSettings->m_MidiOutDeviceName.GetString() : "");
        PostStatus(1, text);
        PostUi(TM_UI_PORT_STATUS, static_cast<WPARAM>(m_InstrumentId), PORT_STATUS_OUT_CLOSED);
        // The instrument is marked closed only if the port has really gone from the context.
        if (!m_Port.port)
            m_pBound->m_OutPortOpen.store(0);
    }
    SetInstrumentEvent(EVENT_PORT_CLOSED);
}

void COutputMIDI::OnPortGone(WPARAM wParam, LPARAM lParam)
{
    // The handle is compared because the notice is queued: it may arrive after its port was closed
    // and another one opened, and must not close the new one.
    if (!m_Port.port || wParam != reinterpret_cast<WPARAM>(m_Port.port->handle))
        return;  // the close of a port closed before
    const bool serverStopped = lParam == MIDI_CLOSE_SERVER_STOPPED;
    LogWrite(LogCategory::Midi, "MIDI OUT \"%s\": %s; the port is closed",
             m_pSettings ? m_pSettings->m_MidiOutDeviceName.GetString() : "",
             serverStopped ? kMidiServerStopped : "the device is gone");
    ClosePort();
    if (m_pBound) {
        m_pBound->m_OutPortOpen.store(0);
        PostUi(TM_UI_PORT_STATUS, static_cast<WPARAM>(m_InstrumentId),
               PORT_STATUS_OUT_CLOSED | (serverStopped ? PORT_STATUS_SERVER_STOPPED : 0));
    }
}

void COutputMIDI::OnControl(WPARAM wParam, LPARAM lParam)
{
    // Request 1 changes the thread priority, and a value that is no valid priority is logged and
    // ignored. Request 2 sets or clears a channel's note block, with the channel in bits 0 to 3,
    // the message kind in bits 4 to 7 and on/off in bit 8: 0x193 blocks the notes of channel index
    // 3, 0x093 frees them.
    if (wParam == 1) {
        int old = GetThreadPriority();
        if (IsThreadPriorityValue(lParam))
            SetThreadPriority(static_cast<int>(lParam));
        else
            LogWrite(LogCategory::Thread, "MIDI OUT thread: priority request %d kept at %d\n", static_cast<int>(lParam), old);
        CString text;
        if (m_pBound)
            text.Format(" %c MIDI OUT:\x8D %s: \x90 Change Thread Prio:  ThreadPrio: %d ==> %d\n", kSep,
                        m_pBound->m_ModelName.GetString(), old, static_cast<int>(lParam));
        else
            text.Format(" %c MIDI OUT:\x8D Change Thread Prio:  ThreadPrio: %d ==> %d\n", kSep, old,
                        static_cast<int>(lParam));
        WriteLogLine(text, true);
    } else if (wParam == 2) {
        int channel = static_cast<int>(lParam & 0x0F);
        int nibble = static_cast<int>(lParam >> 4 & 0x0F);
        BYTE on = static_cast<BYTE>(lParam >> 8 & 1);
        if (nibble == 8 || nibble == 9)
            m_ChannelBlocks[channel].block[0] = on;
        // A summary that spares SendShort the table look-up when nothing is blocked. Freeing one
        // channel must not clear it while another is still blocked, hence the search below.
        m_NoteBlockActive = on;
        if (!on)
            for (const CHANNEL_BLOCK_TYPE& block : m_ChannelBlocks)
                if (ChannelBlockAnySet(&block))
                    m_NoteBlockActive = 1;
    }
}

void COutputMIDI::OnPaneEchoOn(WPARAM, LPARAM)
{
    m_EchoToPane.store(1);
    m_EchoOn.store(1);
}

void COutputMIDI::OnPaneEchoOff(WPARAM, LPARAM)
{
    m_EchoToPane.store(0);
    // m_EchoOn is the one flag the send path tests and stands for "pane or capture". Turning the
    // pane off therefore leaves it at the capture's value, and OnCaptureEchoOff does the reverse.
    m_EchoOn.store(m_EchoToCapture.load());
}

void COutputMIDI::OnCaptureEchoOn(WPARAM, LPARAM)
{
    m_EchoToCapture.store(1);
    m_EchoOn.store(1);
}

void COutputMIDI::OnCaptureEchoOff(WPARAM, LPARAM)
{
    m_EchoToCapture.store(0);
    m_EchoOn.store(m_EchoToPane.load());
}

void COutputMIDI::OnTerminate(WPARAM, LPARAM lParam)
{
    WriteLogLine("; Terminate the Output Thread", true);
    WriteLogLine(";   => Close the MIDI OUT port", true);
    m_EchoToPane.store(0);
    m_EchoToCapture.store(0);
    m_EchoOn.store(0);
    ClosePort();
    SetThreadPriority(THREAD_PRIORITY_LOWEST);
    // Falls back to the last instrument bound, then to the id in the message, so the ended event
    // can be raised even if this thread is not bound at the moment.
    CInstrument* instrument = m_pBound ? m_pBound : m_pInstrument.load();
    if (!instrument && m_pApp)
        instrument = m_pApp->FindInstrument(static_cast<int>(lParam));
    if (instrument) {
        instrument->m_OutPortOpen.store(0);
        // Only while the instrument still names this thread: a new one may have taken its place.
        instrument->ReleaseOutputThread(this);
    }
    WriteLogLine(";   => Terminate the thread", true);
    CloseLog();
    // Comes after the port and log are closed and the instrument has released this thread, so
    // whoever waits for the end finds all of that done.
    if (instrument)
        instrument->GetEvent(EVENT_OUTPUT_ENDED)->SetEvent();
    AfxEndThread(0);
}

// --- Sending ------------------------------------------------------------------------------------

void COutputMIDI::OnShortMessage(WPARAM wParam, LPARAM lParam)
{
    // The length is in the low 24 bits of wParam. A message with an impossible length or at a time
    // when output is not allowed is counted as dropped and goes no further.
    int length = static_cast<int>(wParam & 0x00FFFFFF);
    if (length < 1 || length > 3 || !OutputAllowed(false)) {
        m_Dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // The mask also clears bit 31, which SendShort reads as the mark of a short message that
    // arrived as a long one; a sender cannot set it by accident.
    DispatchShort(static_cast<DWORD>(lParam) & 0x00FFFFFF, length);
}

// Lets a caller run the handler directly while the output thread is idle, saving the trip through
// its queue. False means the message was not handled here and is still the caller's to deliver.
// Messages held in a ring slot are refused.
bool COutputMIDI::SendInPlace(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A short message, or a data set built from lParam (it names no ring slot).
    const bool built = message == TM_OUT_LONG_MESSAGE && (wParam & (OUT_MESSAGE_DATA_SET_11 | OUT_MESSAGE_DATA_SET_14));
    if (message != TM_OUT_SHORT_MESSAGE && !built)
        return false;
    return RunInPlaceOfIdleThread(threadId, [message, wParam, lParam](CWinThread* thread) {
        auto* output = dynamic_cast<COutputMIDI*>(thread);
        // A message held behind an open SysEx would need the thread's hold timer.
        if (!output || output->m_SysExOpen)
            return false;
        if (message == TM_OUT_SHORT_MESSAGE)
            output->OnShortMessage(wParam, lParam);
        else
            output->OnLongMessage(wParam, lParam);
        return true;
    });
}

void COutputMIDI::OnLongMessage(WPARAM wParam, LPARAM lParam)
{
    WPARAM flags = wParam & 0xFFFFFFFF;
    bool request = (flags & OUT_MESSAGE_NO_ECHO) != 0;
    BYTE bytes[MESSAGE_RING_SLOT_SIZE];
    int length = 0;
    const MESSAGE_RING* source = nullptr;
    bool dataSet = (flags & (OUT_MESSAGE_DATA_SET_11 | OUT_MESSAGE_DATA_SET_14)) != 0;
    if (!dataSet) {
        // The message is taken from its slot whatever happens to it, so that its writer may reuse it.
        const void* slot = reinterpret_cast<const void*>(lParam);
        // The ring also identifies the sender: DispatchLong joins a further piece to the open
        // SysEx only if both came from the same ring. A data set built here has no ring.
        source = MessageRingOfSlot(slot, nullptr);
        if (!source) {
            LogWrite(LogCategory::Midi, "MIDI OUT %d: a long message that names no ring slot is dropped",
                     m_InstrumentId);
            return;
        }
        // Fails when the slot no longer holds the message with this number. That is counted in
        // m_SlotsLost, apart from the messages refused in m_Dropped.
        if (!MessageRingReadSlot(slot, MessageRingNumberOf(wParam), bytes, &length)) {
            m_SlotsLost.fetch_add(1, std::memory_order_relaxed);
            return;
        }
    }
    if (!OutputAllowed(true)) {
        m_Dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    if (dataSet) {
        CInstrument* instrument = m_pBound;
        if (!instrument)
            return;
        // Every data byte of a built data set is a data byte on the wire (an unset 0xFF would be a
        // system reset there).
        DWORD value = static_cast<DWORD>(lParam) & 0x7F7F7F7F;
        MIDI_MESSAGE message;
        BYTE* d = message.Data;
        // Compared with the whole constant and tested ahead of the 11-byte form, so a message with
        // only some of its bits is not taken for a part sound. The value carries the part, counted
        // from 0, in its top byte.
        if ((flags & OUT_MESSAGE_PART_SOUND) == OUT_MESSAGE_PART_SOUND) {
            if (!instrument->BuildPartSoundMessage(static_cast<int>(value >> 24), static_cast<BYTE>(value >> 8),
                                                   static_cast<BYTE>(value >> 16), static_cast<BYTE>(value), &message)) {
                LogWrite(LogCategory::Midi, "MIDI OUT %d: the sound of part %d has no message here; not sent",
                         m_InstrumentId, static_cast<int>(value >> 24) + 1);
                return;
            }
        } else if (flags & OUT_MESSAGE_DATA_SET_11) {
            // The four bytes of the value follow the 12, highest first: 0x40007F00 gives 40 00 7F
            // 00 at index 5 to 8.
            const BYTE built[11] = {0xF0,
                                    static_cast<BYTE>(instrument->m_MakerId),
                                    static_cast<BYTE>(instrument->m_DeviceId),
                                    0x42,
                                    0x12,
                                    static_cast<BYTE>(value >> 24),
                                    static_cast<BYTE>(value >> 16),
                                    static_cast<BYTE>(value >> 8),
                                    static_cast<BYTE>(value),
                                    0,
                                    0xF7};
            MidiMessageSet(&message, built, 11);
            // Computed after the message is filled in, as it depends on the bytes from index 5 on;
            // it replaces the 0 before the closing F7.
            d[9] = static_cast<BYTE>(ComputeZorvanChecksum(&message, 5));
        } else {
            // The longer form keeps a fixed 00 after the value's top byte: 0x01020304 is sent as
            // 01 00 02 03 04 at index 7 to 11, with the checksum at index 12.
            const BYTE built[14] = {0xF0,
                                    static_cast<BYTE>(instrument->m_MakerId),
                                    static_cast<BYTE>(instrument->m_DeviceId),
                                    0x00,
                                    0x00,
                                    static_cast<BYTE>(instrument->m_ModelByte),
                                    0x12,
                                    static_cast<BYTE>(value >> 24),
                                    0x00,
                                    static_cast<BYTE>(value >> 16),
                                    static_cast<BYTE>(value >> 8),
                                    static_cast<BYTE>(value),
                                    0,
                                    0xF7};
            MidiMessageSet(&message, built, 14);
            d[12] = static_cast<BYTE>(ComputeZorvanChecksum(&message, 7));
        }
        length = message.Length;
        std::memcpy(bytes, d, static_cast<size_t>(length));
    }
    if (length <= 0)
        return;
    BYTE first = bytes[0];
    // F0 and F7 are excluded because a piece of one to three bytes may belong to a SysEx and must
    // take the long path. Otherwise C0 05 becomes 0x800005C0, with bit 31 as the mark for
    // SendShort.
    if (length <= 3 && MidiIsStatus(first) && first != 0xF0 && first != 0xF7) {
        // A short message in a long one: sent as such, neither counted nor echoed.
        DispatchShort(Pack(bytes, length) | 0x80000000u, length);
        return;
    }
    DispatchLong(bytes, length, request, source);
}

void COutputMIDI::DispatchShort(DWORD packed, int length)
{
    BYTE status = static_cast<BYTE>(packed & 0xFF);
    // MIDI permits single-byte real-time messages such as clock inside a SysEx, so these go out at
    // once; any other status byte would break the SysEx off and has to wait.
    if (m_SysExOpen && !(length == 1 && MidiIsRealTime(status))) {
        if (m_HeldCount >= kHeldMax)
            EndOpenSysEx("too many messages wait for it");
        // Tested again because ending the SysEx releases the queue, and a released message may
        // have opened another. At least one message has left the queue by then, so Hold has room,
        // and the new message keeps its place behind the others.
        if (m_SysExOpen) {
            Hold(true, packed, nullptr, length, false, nullptr);
            return;
        }
    }
    SendShort(packed, length);
}

void COutputMIDI::DispatchLong(const BYTE* bytes, int length, bool request, const MESSAGE_RING* source)
{
    bool continuation = IsContinuation(bytes, length);
    if (m_SysExOpen) {
        // Only a piece from the ring that began the SysEx may continue it. Messages from other
        // rings and data sets built here wait, so two senders' SysEx never mix on the wire.
        if (source && source == m_SysExSource) {
            if (continuation) {
                SendLong(bytes, length, request);
                if (EndsSysEx(bytes, length)) {
                    // Cleared before ReleaseHeld, which would otherwise pass over everything but
                    // further pieces of this SysEx.
                    m_SysExOpen = false;
                    m_SysExSource = nullptr;
                    if (m_HoldTimer)
                        KillTimer(nullptr, m_HoldTimer), m_HoldTimer = 0;
                    ReleaseHeld();
                } else if (m_HoldTimer) {
                    // Each piece starts the wait afresh, so the bound limits the gap between two
                    // pieces and not the duration of the whole SysEx.
                    SetTimer(nullptr, m_HoldTimer, std::max<DWORD>(1, g_SysExHoldBound.load()), &HoldTimerExpired);
                }
                return;
            }
            // The same sender starts a new message without finishing the last one, so no rest can
            // be expected. The old SysEx is closed and the new message is then dispatched from the
            // start.
            EndOpenSysEx("a new SysEx began");
        } else {
            if (m_HeldCount >= kHeldMax)
                EndOpenSysEx("too many messages wait for it");
            if (m_SysExOpen) {
                Hold(false, 0, bytes, length, request, source);
                return;
            }
        }
        // The open SysEx has ended; messages held may have opened another.
        DispatchLong(bytes, length, request, source);
        return;
    }
    // With no SysEx open, these bytes have no F0 before them on the wire and would mean nothing to
    // the instrument. This happens, for example, when the rest arrives after the timer has ended
    // its SysEx.
    if (continuation) {
        LogWrite(LogCategory::Midi, "MIDI OUT %d: the rest of a SysEx whose beginning was not sent is dropped (%d bytes)",
                 m_InstrumentId, length);
        m_Dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    SendLong(bytes, length, request);
    if (bytes[0] == 0xF0 && !EndsSysEx(bytes, length)) {
        m_SysExOpen = true;
        m_SysExSource = source;
        // The lower limit of 1 keeps the timer valid when the bound is 0.
        m_HoldTimer = SetTimer(nullptr, 0, std::max<DWORD>(1, g_SysExHoldBound.load()), &HoldTimerExpired);
    }
}

void COutputMIDI::Hold(bool isShort, DWORD packed, const BYTE* bytes, int length, bool request,
                       const MESSAGE_RING* source)
{
    // Has no check for a full queue: both callers make room first. The bytes are copied because
    // the caller's buffer is gone by the time the message is sent.
    HeldMessage& held = m_HeldMessages[m_HeldCount++];
    held.isShort = isShort;
    held.packed = packed;
    held.length = length;
    held.request = request;
    held.source = source;
    if (bytes)
        std::memcpy(held.bytes, bytes, static_cast<size_t>(std::min(length, MIDI_PORT_BUFFER_SIZE)));
    m_Held.fetch_add(1, std::memory_order_relaxed);
}

void COutputMIDI::HoldTimerExpired(void*, UINT, UINT_PTR, DWORD)
{
    // The callback receives no object, so it finds its own through the current thread; the timer
    // fires on the thread that set it. A timer left over with no SysEx open is stopped, as it
    // would otherwise keep firing.
    if (auto* thread = dynamic_cast<COutputMIDI*>(CWinThread::Current())) {
        if (thread->m_SysExOpen) {
            CString reason;
            reason.Format("its rest did not come within %u ms", g_SysExHoldBound.load());
            thread->EndOpenSysEx(reason);
        } else if (thread->m_HoldTimer) {
            KillTimer(nullptr, thread->m_HoldTimer);
            thread->m_HoldTimer = 0;
        }
    }
}

void COutputMIDI::EndOpenSysEx(const char* reason)
{
    if (!m_SysExOpen)
        return;
    LogWrite(LogCategory::Midi, "MIDI OUT %d: an unfinished SysEx is ended with F7: %s", m_InstrumentId, reason);
    // The state is cleared before anything is sent, so that the release at the end sees no open
    // SysEx and the function does nothing if entered again.
    m_SysExOpen = false;
    m_SysExSource = nullptr;
    if (m_HoldTimer) {
        KillTimer(nullptr, m_HoldTimer);
        m_HoldTimer = 0;
    }
    const BYTE end[1] = {0xF7};
    // Uses SendLongRaw, which skips the permission check: the instrument should get its F7 even
    // when output has just been disallowed. If the F7 was not sent or is not to be echoed, the
    // echo's reader is told to give up the unfinished SysEx.
    if (m_Port.port && SendLongRaw(end, 1) && EchoesLong(false))
        Echo(end, 1, false, 0, false);
    else
        EchoPieceLost();
    ReleaseHeld();
}

// Example: a note, the start of a SysEx, a second note and the rest of that SysEx are waiting. The
// note goes out, the start opens the SysEx, the second note is passed over and the rest is sent;
// its end calls this function again, which sends the second note.
void COutputMIDI::ReleaseHeld()
{
    // In the order they came; while a SysEx is open again only its own pieces go on.
    while (m_HeldCount > 0) {
        int index = -1;
        if (!m_SysExOpen) {
            index = 0;
        } else {
            for (int i = 0; i < m_HeldCount; ++i) {
                const HeldMessage& held = m_HeldMessages[i];
                if (!held.isShort && held.source == m_SysExSource && IsContinuation(held.bytes, held.length)) {
                    index = i;
                    break;
                }
            }
        }
        if (index < 0)
            return;
        // Copied out and removed before it is sent, since sending can re-enter this function and
        // shift the queue.
        HeldMessage held = m_HeldMessages[index];
        std::memmove(&m_HeldMessages[index], &m_HeldMessages[index + 1],
                     sizeof(HeldMessage) * static_cast<size_t>(m_HeldCount - index - 1));
        --m_HeldCount;
        if (held.isShort)
            SendShort(held.packed, held.length);
        else
            DispatchLong(held.bytes, held.length, held.request, held.source);
    }
}

void COutputMIDI::SendShort(DWORD packed, int length)
{
    // Bit 31: a short message that came as a long one (neither counted nor echoed).
    bool fromLong = (packed & 0x80000000u) != 0;
    // Removes the mark and keeps the three bytes that the driver gets.
    packed &= 0x00FFFFFF;
    // Checked again although OnShortMessage did so, because a held message may be sent much later,
    // when the port or the task state has changed.
    if (!OutputAllowed(false)) {
        m_Dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    BYTE status = static_cast<BYTE>(packed & 0xFF);
    BYTE kind = static_cast<BYTE>(status & 0xF0);
    // Only Note Off and Note On are held back, by channel: status 93 looks up channel index 3.
    // Controllers and other messages on a blocked channel still go out.
    if (m_NoteBlockActive && status < 0xF0 && m_ChannelBlocks[status & 0x0F].block[0] && (kind == 0x80 || kind == 0x90)) {
        m_Dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    if (midiOutShortMsg(m_Port.port->handle, packed) == MMSYSERR_NOERROR) {
        if (!fromLong)
            m_SentCount.fetch_add(1, std::memory_order_relaxed);
    } else {
        m_SendFailures.fetch_add(1, std::memory_order_relaxed);
    }
    if (!fromLong && kind == 0xC0 && m_pApp) {
        int mode = m_pApp->GetOperationMode();
        if (ModeFlag(mode, MODE_FLAG_EDITOR))
            PostUi(TM_UI_PROGRAM_CHANGE_SENT, status & 0x0F, m_InstrumentId);
    }
    BYTE bytes[3] = {status, static_cast<BYTE>(packed >> 8), static_cast<BYTE>(packed >> 16)};
    if (m_Log.IsOpen())
        LogMessage(bytes, length, true);
    if (fromLong || !m_EchoOn.load(std::memory_order_relaxed) || !m_pMonitorState)
        return;
    const MONITOR_STATE_TYPE& state = *m_pMonitorState;
    bool pass = true;
    // Each kind of channel message has its own switch in the monitor state; system messages, with
    // kind F0, fall to the default and pass.
    switch (kind) {
    case 0x80:
    case 0x90:
        pass = state.echoNotes.load() != 0;
        break;
    case 0xA0:
        pass = state.echoPolyPressure.load() != 0;
        break;
    case 0xB0:
        pass = state.echoControlChanges.load() != 0;
        break;
    case 0xC0:
        pass = state.echoProgramChanges.load() != 0;
        break;
    case 0xD0:
        pass = state.echoChannelPressure.load() != 0;
        break;
    case 0xE0:
        pass = state.echoPitchBend.load() != 0;
        break;
    default:
        break;
    }
    if (pass)
        Echo(bytes, length, true, packed, false);
}

bool COutputMIDI::SendLongRaw(const BYTE* bytes, int length)
{
    MIDI_OUT_PORT_TYPE* port = m_Port.port;
    if (!port)
        return false;
    // The driver may still be reading the last buffer after midiOutLongMsg has returned, so each
    // message takes the next header in turn and does not overwrite the one before.
    m_Port.headerRotation = (m_Port.headerRotation + 1) % MIDI_PORT_HEADERS;
    MIDIHDR* header = port->headers[m_Port.headerRotation];
    if (!header || !header->lpData)
        return false;
    // A port buffer has a fixed size; bytes beyond it are cut off.
    int n = std::min(length, MIDI_PORT_BUFFER_SIZE);
    std::memcpy(header->lpData, bytes, static_cast<size_t>(n));
    header->dwBufferLength = static_cast<DWORD>(n);
    header->dwBytesRecorded = static_cast<DWORD>(n);
    if (midiOutLongMsg(port->handle, header, sizeof(MIDIHDR)) != MMSYSERR_NOERROR) {
        m_SendFailures.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    m_SentCount.fetch_add(1, std::memory_order_relaxed);
    return true;
}

void COutputMIDI::SendLong(const BYTE* bytes, int length, bool request)
{
    if (!OutputAllowed(true)) {
        m_Dropped.fetch_add(1, std::memory_order_relaxed);
        // A refused piece leaves a gap in the echo too, so an echo already begun is given up and
        // not joined to later pieces.
        EchoPieceLost();
        return;
    }
    DWORD pause = 0;
    // Looks for resets, after which an instrument needs time before it can take more data. The
    // bytes from index 1 to 8 decide: 40 00 7F 00 at index 5 gives 50 ms, 40 00 7F 7F gives 100
    // ms. The checksum is not compared.
    if (length == 11 && Equal(bytes, {0x41, 0x10, 0x42, 0x12}, 1)) {
        if (Equal(bytes, {0x40, 0x00, 0x7F, 0x00}, 5))
            pause = 50;  // GS reset
        else if (Equal(bytes, {0x40, 0x00, 0x7F, 0x7F}, 5))
            pause = 100;
    } else if (length == 6 && Equal(bytes, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, 0)) {
        pause = 50;  // GM1 System On
    }
    SendLongRaw(bytes, length);
    // Blocks this thread, so no later message can reach the instrument during the pause.
    if (pause)
        Sleep(pause);
    if (m_Log.IsOpen())
        LogMessage(bytes, length, false);
    if (EchoesLong(request))
        Echo(bytes, length, false, 0, request);
    else
        EchoPieceLost();
}

bool COutputMIDI::EchoesLong(bool request) const
{
    // A message flagged as a request needs its own switch as well as the one for SysEx.
    return m_EchoOn.load(std::memory_order_relaxed) && m_pMonitorState && m_pMonitorState->echoSysEx.load() &&
           (!request || m_pMonitorState->echoRequests.load());
}

void COutputMIDI::Echo(const BYTE* bytes, int length, bool shortMessage, DWORD packed, bool request)
{
    (void)request;
    if (!m_pApp)
        return;
    if (!m_pArranger) {
        // No processing thread takes this instrument's echo: the row goes to the monitor itself, a
        // SysEx sent in pieces once it is whole.
        const BYTE* whole = bytes;
        int wholeLength = length;
        if (!shortMessage) {
            EchoedPiece(bytes, length);
            // Returns false while pieces are still missing; once the last has come, whole and
            // wholeLength describe the joined message.
            if (!m_EchoSysEx.Take(bytes, length, &whole, &wholeLength))
                return;
        }
        m_pApp->AddMonitorEvent(m_InstrumentId, whole, wholeLength, 1);
        return;
    }
    DWORD thread = m_pApp->GetProcessThreadId(m_InstrumentId);
    if (!thread)
        return;
    if (shortMessage) {
        ::PostThreadMessage(thread, TM_PROC_MIDI_OUT_ECHO, ProcMessageWParam(m_InstrumentId, length, PROC_MESSAGE_SHORT),
                          static_cast<LPARAM>(packed));
        return;
    }
    MESSAGE_RING* ring = m_pMonitorState && m_pMonitorState->outputRing ? m_pMonitorState->outputRing
                                                                        : (m_pBound ? m_pBound->m_OutputRing : nullptr);
    if (!ring)
        return;
    // Never over a message the senders put in the ring that has not gone out yet.
    DWORD number = MessageRingWriteIfFree(ring, bytes, length);
    // Zero means that no slot is free. The copy is given up, since the messages waiting to be sent
    // matter more than their echo, and only the first loss is logged to keep the log from
    // flooding.
    if (!number) {
        if (m_EchoDropped.fetch_add(1) == 0)
            LogWrite(LogCategory::Midi, "MIDI OUT %d: echo copies are dropped while the output ring is full",
                     m_InstrumentId);
        EchoPieceLost();
        return;
    }
    if (!::PostThreadMessage(thread, TM_PROC_MIDI_OUT_ECHO, ProcMessageWParam(m_InstrumentId, length, 0, number),
                             MessageRingSlotIndex(number))) {
        // Nobody will read the slot if the post failed, so it is released here; otherwise it would
        // stay occupied.
        MessageRingRelease(ring, number);
        EchoPieceLost();
        return;
    }
    // Noted only after the post has succeeded, so m_EchoOpen tells what the reader has really been
    // given.
    EchoedPiece(bytes, length);
}

// Tracks whether the echo's reader holds a SysEx without its end: F0 41 sets the flag, 10 42 keeps
// it and a piece ending in F7 clears it. A continuation without a start leaves it off. The piece
// must not be empty.
void COutputMIDI::EchoedPiece(const BYTE* bytes, int length)
{
    if (bytes[0] == 0xF0)
        m_EchoOpen = !EndsSysEx(bytes, length);
    else if (IsContinuation(bytes, length))
        m_EchoOpen = m_EchoOpen && !EndsSysEx(bytes, length);
}

void COutputMIDI::EchoPieceLost()
{
    // With no SysEx begun in the echo, the reader is waiting for nothing and need not be told.
    if (!m_EchoOpen)
        return;
    m_EchoOpen = false;
    if (!m_pArranger) {
        m_EchoSysEx.Break();
        return;
    }
    // A long echo without a slot: the processing thread drops the SysEx that waits for its rest.
    if (DWORD thread = m_pApp ? m_pApp->GetProcessThreadId(m_InstrumentId) : 0)
        ::PostThreadMessage(thread, TM_PROC_MIDI_OUT_ECHO, ProcMessageWParam(m_InstrumentId, 0, 0), kNoSlot);
}

// --- OUT log --------------------------------------------------------------------------------------

void COutputMIDI::OnLogFile(WPARAM wParam, LPARAM lParam)
{
    switch (wParam) {
    case 1:
        OpenLog(lParam == 1);  // an open log stays open
        break;
    case 2:
        CloseLog();
        break;
    case 3:
        // Writes a marker. The low 15 bits choose the text if below 30, and any value from 30 up
        // puts an empty row first: 5 writes marker 5, 0x8005 an empty row and marker 5, and 30
        // just the empty row.
        if (!m_Log.IsOpen())
            break;
        if (lParam >= 30)
            WriteLogLine("", true);
        if ((lParam & 0x7FFF) < 30 && m_pApp)
            WriteLogLine(m_pApp->GetLogMarkerText(static_cast<int>(lParam & 0x7FFF)), true);
        break;
    default:
        break;
    }
}

void COutputMIDI::OpenLog(bool ask)
{
    if (m_Log.IsOpen())
        return;
    CString name;
    // Named after the model when an instrument is bound; otherwise the log counts as the system's.
    if (m_pBound)
        name.Format(" %s OUT.%s", m_pBound->m_ModelName.GetString(), "csv");
    else
        name.Format(" System OUT.%s", "csv");
    CString path;
    FILE* file = TrafficLogCreate(m_pApp, name, ask, &path);
    if (!file || !m_Log.Attach(file))
        return;
    {
        std::lock_guard<std::mutex> lock(m_LogPathLock);
        m_LogPath = path;
    }
    CString header;
    header.Format("%c m : s : ms %c %c Channel %c Type%c Value%c Status %c Data1%c Data2%c\n", kSep, kSep, kSep, kSep,
                  kSep, kSep, kSep, kSep, kSep);
    WriteLogLine(header, false);
}

void COutputMIDI::CloseLog()
{
    m_Log.Close();
    std::lock_guard<std::mutex> lock(m_LogPathLock);
    // An empty path is how GetLogPath shows that no log is open.
    m_LogPath.Empty();
}

void COutputMIDI::WriteLogLine(const char* text, bool newLine)
{
    if (!m_Log.IsOpen())
        return;
    CString line;
    if (newLine)
        line.Format("\n %c", kSep);
    // Texts of up to two characters are not written, so an empty text with newLine gives a row
    // with no time. Longer ones follow the elapsed time, such as 01:05:042 for 1 minute, 5 seconds
    // and 42 milliseconds.
    if (text && std::strlen(text) > 2) {
        int minutes, seconds, milliseconds;
        TrafficLogElapsed(m_pApp, &minutes, &seconds, &milliseconds);
        line.AppendFormat(" %02d:%02d:%03d%c %s", minutes, seconds, milliseconds, kSep, text);
    }
    m_Log.WriteText(line);
}

void COutputMIDI::LogMessage(const BYTE* bytes, int length, bool shortMessage)
{
    // On the message path: the writer formats the line.
    CWorkspaceSettings* settings = m_pApp ? m_pApp->GetWorkspaceSettings() : nullptr;
    // The time is taken here, on the sending thread, so the row shows when the message was sent
    // and not when its line is formatted.
    m_Log.WriteMessage(shortMessage ? TrafficLogMessage::Sent : TrafficLogMessage::SentLong, bytes, length,
                       TrafficLogTime(m_pApp), settings && settings->m_LogfileHex);
}
