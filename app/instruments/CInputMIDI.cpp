// CInputMIDI: the thread, its port, internal THRU, and the routing of what it receives.
#include "app/instruments/CInputMIDI.h"

#include <algorithm>
#include <cstring>

#include "app/instruments/CController.h"
#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/COutputMIDI.h"
#include "app/instruments/ShortMessageRoute.h"
#include "app/midi/KeyOperations.h"
#include "app/midi/MessageRing.h"
#include "app/midi/MidiPorts.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/OperationMode.h"
#include "app/shared/TaskState.h"
#include "app/shared/ThreadMessages.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "platform/midi/MidiApi.h"
#include "platform/midi/MidiBackend.h"
#include "platform/thread/ThreadMessages.h"
#include "suite/PartParameters.h"

namespace {

// Longest wait, in milliseconds, of SelectPerformance for the active arranger's processing thread.
// One value serves all input threads of the program, hence the atomic: it may be exchanged while
// one of them reads it.
std::atomic<DWORD> g_PerformanceWaitBound{1000};

// Ids -116 to -114 run this thread without an instrument: OnInit accepts them with neither
// settings nor instrument, leaves m_pBound null and sets THRU mode 0.
constexpr int kMonitorIdFirst = -116;
constexpr int kMonitorIdLast = -114;
// OnConnect reports under this id when no instrument is bound, in place of the thread's own id.
constexpr int kMonitorReportId = -110;
constexpr int kMonitorPortSlot = 7;
constexpr char kSep = ';';
constexpr const char* kProgramName = "VEXA";

// Flags of OperationModeTable.

DWORD Pack(const BYTE* bytes, int length)
{
    // The first byte lands in the low bits, the layout of a short MIDI message: B0 07 64 becomes
    // 0x6407B0. Bytes beyond the third are left out, and a length of 0 gives 0.
    DWORD packed = 0;
    for (int i = 0; i < length && i < 3; ++i)
        packed |= static_cast<DWORD>(bytes[i]) << (8 * i);
    return packed;
}

bool EchoOf(const std::atomic<BYTE>& flag)
{
    // Relaxed is enough because the flag stands alone: no other data is published together with
    // it.
    return flag.load(std::memory_order_relaxed) != 0;
}

} // namespace

// Commands of the program and the MM_MIM messages of the port are handled through this one map. A
// handler that waits, as a program change does in SelectPerformance, therefore holds up the port's
// messages behind it.
BEGIN_THREAD_MESSAGE_MAP(CInputMIDI, CWinThread)
    ON_THREAD_MESSAGE(TM_IN_INIT, OnInit)
    ON_THREAD_MESSAGE(TM_IN_CONNECT, OnConnect)
    ON_THREAD_MESSAGE(TM_IN_DISCONNECT, OnDisconnect)
    ON_THREAD_MESSAGE(TM_IN_THRU, OnThru)
    ON_THREAD_MESSAGE(TM_IN_RESET_COUNTERS, OnResetCounters)
    ON_THREAD_MESSAGE(TM_IN_PRIORITY, OnPriority)
    ON_THREAD_MESSAGE(TM_IN_MONITOR_ON, OnMonitorOn)
    ON_THREAD_MESSAGE(TM_IN_MONITOR_OFF, OnMonitorOff)
    ON_THREAD_MESSAGE(TM_IN_RECORD_ON, OnRecordOn)
    ON_THREAD_MESSAGE(TM_IN_RECORD_OFF, OnRecordOff)
    ON_THREAD_MESSAGE(TM_IN_INJECT_SHORT, OnInjectShort)
    ON_THREAD_MESSAGE(TM_IN_PART_MESSAGE, OnPartMessage)
    ON_THREAD_MESSAGE(TM_IN_LUT_SET, OnLutSet)
    ON_THREAD_MESSAGE(TM_IN_LUT_SET_CC, OnLutSetSubPart)
    ON_THREAD_MESSAGE(TM_IN_LOG_FILE, OnLogFile)
    ON_THREAD_MESSAGE(TM_IN_LOG_FILE_OPEN, OnLogFileOpen)
    ON_THREAD_MESSAGE(TM_IN_TERMINATE, OnTerminate)
    ON_THREAD_MESSAGE(MM_MIM_DATA, OnShortData)
    ON_THREAD_MESSAGE(MM_MIM_LONGDATA, OnLongData)
    ON_THREAD_MESSAGE(MM_MIM_CLOSE, OnPortGone)
END_THREAD_MESSAGE_MAP()

CInputMIDI::CInputMIDI() : m_pApp(GetInstrumentApplication())
{
    m_Port.portSlot = 0;
    ResetState();
}

CInputMIDI::~CInputMIDI() = default;

DWORD CInputMIDI::SetPerformanceWaitBound(DWORD milliseconds)
{
    // The previous bound is returned, so a caller can put it back later. A wait already running
    // keeps the bound it read at its start.
    return g_PerformanceWaitBound.exchange(milliseconds);
}

void CInputMIDI::BindInstrument(CInstrument* instrument)
{
    // Stored apart from m_pBound, which only OnInit sets: with this pointer SetInstrumentEvent and
    // SetPartEvent reach the instrument even before the first TM_IN_INIT.
    m_pInstrument.store(instrument);
    // Limited to INSTRUMENT_MAX_PARTS because the count bounds the indexes into m_PartLuts. With a
    // null instrument it is 0, and no part is looked up.
    m_PartLutCount.store(instrument ? std::min(instrument->m_PartCount, INSTRUMENT_MAX_PARTS) : 0);
}

bool CInputMIDI::InitInstance()
{
    // The binding (m_pInstrument, the table count) is the application's, made while this starts.
    if (!m_pApp)
        m_pApp = GetInstrumentApplication();
    // True lets the message loop start. The id and the reset code arrive later with TM_IN_INIT, so
    // nothing is opened here.
    return true;
}

int CInputMIDI::ExitInstance()
{
    // Ended without TM_IN_TERMINATE (the loop was ended otherwise): nothing stays open.
    ClosePort();
    CloseLogs();
    ReleaseTables();
    return CWinThread::ExitInstance();
}

void CInputMIDI::ResetState()
{
    // Only the pointers are cleared; nothing they point to is deleted. OnInit looks each of them
    // up again for the new id.
    m_pBound = nullptr;
    m_pArranger = nullptr;
    m_pController = nullptr;
    m_pSettings = nullptr;
    m_pMonitorState = nullptr;
    // Holds until the first received message, when ProcessShortMessage stores timeGetTime() here.
    m_RecheckTime.store(0x7FFFFFFF);
    m_PassNotes = 1;
    m_MonitorOn.store(0);
    m_RecordOn.store(0);
    m_Forward.store(0);
    m_ThruActive[0].store(0);
    m_ThruActive[1].store(0);
    m_ThruPortCount.store(0);
    m_ThruMode.store(0);
    m_RedundancyFilter.store(0);
    // Marks each row of each channel as having no last value for RepeatsLastValue. The fill works
    // bytewise, as the rows are bytes.
    std::memset(m_LastValues, LUT_UNSET, sizeof(m_LastValues));
    // 0xFF cannot be a MIDI data byte, which ends at 127, so it stands for "no bank select
    // received yet" on the channel.
    std::memset(m_BankMSB, 0xFF, sizeof(m_BankMSB));
    std::memset(m_BankLSB, 0xFF, sizeof(m_BankLSB));
    // -1 matches no program number, so the first performance or list selection after a reset is
    // not taken for a repetition in MapProgramToPart.
    m_LastPerformance = -1;
    m_LastPerformanceList = -1;
    // An open port keeps its context. OnInit also runs this on a reconnect, and resetting the
    // context then would lose the port without closing it.
    if (!m_Port.port)
        MidiInContextReset(&m_Port);
    m_DeviceName.Empty();
    m_PerformanceEvent.ResetEvent();
}

void CInputMIDI::ReleaseTables(bool subPartsOnly)
{
    // With subPartsOnly the default values of each table stay, and ResetPartLut decides by its
    // reset code what becomes of them. Without it the whole table goes.
    for (PART_LUT& lut : m_PartLuts) {
        if (subPartsOnly)
            PartLutFreeSubParts(&lut);
        else
            PartLutFree(&lut);
    }
    std::fill(std::begin(m_SubPartCapLogged), std::end(m_SubPartCapLogged), false);
}

// --- Helpers ---------------------------------------------------------------------------------

void CInputMIDI::PostUi(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Without an application the message is dropped silently; callers get no result and must not
    // count on delivery.
    if (m_pApp)
        m_pApp->PostToUserInterface(message, wParam, lParam);
}

void CInputMIDI::PostStatus(int textClass, int flag, const CString& text, int id)
{
    if (m_pApp)
        m_pApp->PostTextToUserInterface(TM_UI_STATUS_TEXT, PackStatusParam(id, textClass, flag), text);
}

void CInputMIDI::SetInstrumentEvent(int event)
{
    // The instrument the application bound this thread to: it waits for the event even when the
    // command was refused or the thread was never initialised.
    CInstrument* instrument = m_pBound ? m_pBound : m_pInstrument.load();
    if (instrument)
        instrument->GetEvent(event)->SetEvent();
}

void CInputMIDI::SetPartEvent(int part, int event)
{
    // A part or event out of range is ignored, as is an instrument whose part array or part is
    // null, so callers need not check first.
    CInstrument* instrument = m_pBound ? m_pBound : m_pInstrument.load();
    if (instrument && part >= 0 && part < instrument->m_PartCount && instrument->m_Parts && instrument->m_Parts[part] &&
        event >= 0 && event < 3)
        instrument->m_Parts[part]->m_Events[event].SetEvent();
}

void CInputMIDI::Box(const CString& text)
{
    if (m_pApp)
        m_pApp->ShowMessageBox(text, MB_OK | MB_ICONERROR);
    else
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
}

void CInputMIDI::ThruProblem(int which, const CString& text)
{
    // One remembered text per THRU target. The same problem twice in a row opens one box and one
    // log entry; a different text opens a box again. A successful link and OnConnect empty the
    // memory, so a problem that comes back afterwards is shown anew.
    CString& shown = m_ThruProblemShown[which];
    if (shown == text) {
        LogWrite(LogCategory::Midi, "MIDI IN \"%s\": THRU problem shown before: %s", m_DeviceName.GetString(),
                 text.GetString());
        return;
    }
    // Remembered before the box opens, so a repetition is recognised from here on.
    shown = text;
    Box(text);
}

bool CInputMIDI::ModeFlag(int flag) const
{
    int mode = m_pApp ? m_pApp->GetOperationMode() : OPERATION_MODE_STYLES_INSTRUMENT;
    // The :: is needed: inside the class the plain name means this member, which takes one
    // argument and hides the free function.
    return ::ModeFlag(mode, flag);
}

int CInputMIDI::TaskState() const
{
    return m_pApp ? m_pApp->GetTaskState() : 0;
}

bool CInputMIDI::InputAllowed() const
{
    int state = TaskState();
    // The state is checked before it indexes the table; an invalid one counts as input not
    // allowed.
    return IsValidTaskState(state) && TaskStateTable[state].InputAllowed != 0;
}

CInstrumentPart* CInputMIDI::Part(int part) const
{
    // Works on m_pBound alone, so before a successful OnInit every index gives null. Callers must
    // test the result, since a valid index can hold a null part too.
    CInstrument* instrument = m_pBound;
    if (!instrument || part < 0 || part >= instrument->m_PartCount || !instrument->m_Parts)
        return nullptr;
    return instrument->m_Parts[part];
}

int CInputMIDI::PartRxChannel(int part) const
{
    // The channel on which a part listens, or -1 if there is no such part or table, its kind has
    // no receive channel, or it is switched off.
    CInstrumentPart* p = Part(part);
    if (!p || part >= m_PartLutCount.load())
        return -1;
    // The table keeps separate channels for song parts and for style or tone parts; the part's
    // kind chooses which of them counts.
    int entry;
    if (p->m_Kind == PART_KIND_SONG)
        entry = PART_PARAMETER_CHANNEL_SONG;
    else if (p->m_Kind == PART_KIND_STYLE || p->m_Kind == PART_KIND_TONE)
        entry = PART_PARAMETER_CHANNEL_STYLE_TONE;
    else
        return -1;
    const PART_LUT* lut = &m_PartLuts[part];
    // Held from here to the return, so the channel is read while the table is locked against other
    // users of the lock.
    CPartLutLock lock(lut);
    int channel = lut->DefaultSubPart.DefinedValues[entry];
    // Channels are 0 to 15, and anything above means none: a stored 9 gives 9, a stored 16 gives
    // -1.
    return channel <= 15 ? channel : -1;
}

void CInputMIDI::ReportPartChanged(int subPart, LPARAM lParam)
{
    PostUi(TM_UI_PART_CHANGED, PartChangedWParam(m_InstrumentId, subPart), lParam);
}

void CInputMIDI::ClosePort()
{
    // THRU is marked inactive only together with a real close. Calling this with no port open just
    // refreshes the two copies below.
    if (m_Port.port) {
        MidiInContextClose(&m_Port);
        m_ThruActive[0].store(0);
        m_ThruActive[1].store(0);
        m_ThruPortCount.store(0);
    }
    // Read back from m_Port after the close rather than set to 0, so the copy for other threads
    // follows the port's actual state even if the close left it in place.
    m_PortOpen.store(m_Port.port ? 1 : 0);
    m_PortRecordState.store(m_Port.openAttempted);
}

// --- Initialisation, port, THRU ----------------------------------------------------------------

void CInputMIDI::OnInit(WPARAM wParam, LPARAM lParam)
{
    // lParam carries the instrument id, wParam the reset code that is handed on to ResetPartLut
    // for each part.
    int id = static_cast<int>(lParam);
    int resetCode = static_cast<int>(wParam);
    // A thread bound before (a reconnect's second TM_IN_INIT) first lets its tables and files go;
    // bound to the same instrument again, its tables keep what the reset code keeps (the receive
    // channels and switches of code 307).
    ReleaseTables(id == m_InstrumentId);
    CloseLogs();
    ResetState();
    // m_Ready goes back to 0 while the thread is set up again, becomes 1 once an instrument is
    // bound and 3 after OnConnect has opened the port.
    m_Ready.store(0);
    // Set only after ReleaseTables, which had to compare the new id with the old one.
    m_InstrumentId = id;
    m_StatusId = static_cast<WORD>(id + 1024);
    if (!m_pApp)
        m_pApp = GetInstrumentApplication();
    if (!m_pApp)
        return;
    // A result of 1 refuses the binding: the id is INSTRUMENT_NONE, or its settings or its
    // instrument cannot be found.
    int result = 0;
    CInstrument* instrument = nullptr;
    if (id == INSTRUMENT_NONE) {
        result = 1;
    } else if (id < kMonitorIdFirst || id > kMonitorIdLast) {
        CWorkspaceSettings* settings = m_pApp->GetWorkspaceSettings();
        m_pSettings = settings ? settings->GetInstrumentSettings(id) : nullptr;
        instrument = m_pApp->FindInstrument(id);
        // Both are needed. The instrument is set back to null so that a half-found binding is not
        // used further down.
        if (!m_pSettings || !instrument) {
            result = 1;
            instrument = nullptr;
        } else {
            m_pArranger = m_pApp->FindArranger(id);
            // Stays null unless the id is a controller's. PostToProcessing and ForwardLongMessage
            // take a non-null pointer as the sign to serve this instrument's own processing thread
            // as well.
            m_pController = IsControllerId(id) ? m_pApp->FindController(id) : nullptr;
        }
    }
    if (result == 0) {
        // From here on the helpers work on the new instrument. For the ids without an instrument
        // it stays null, and such a thread only logs and passes on what needs no parts.
        m_pBound = instrument;
        if (instrument) {
            m_pInstrument.store(instrument);
            m_pMonitorState = &instrument->m_MonitorState;
        }
        if (m_pApp->IsLogging() && !m_InputLog.IsOpen())
            OpenInputLog(-1, false);
        CString text;
        if (instrument) {
            // The same limit as in BindInstrument, so that the loop stays inside m_PartLuts.
            int count = std::min(instrument->m_PartCount, INSTRUMENT_MAX_PARTS);
            for (int i = 0; i < count; ++i) {
                // May be null when the instrument has no part array; ResetPartLut is still called
                // for the table.
                CInstrumentPart* part = instrument->m_Parts ? instrument->m_Parts[i] : nullptr;
                // The designated part is the drum part (index 9) of the channel parts.
                instrument->ResetPartLut(part, &m_PartLuts[i], resetCode, i == 9 ? 1 : 0,
                                         instrument->IsTonePart(i, nullptr) ? 1 : 0, m_pApp);
            }
            m_PartLutCount.store(count);
            // OnThru chooses by this: 2 links a controller to up to two other instruments, 1 links
            // an instrument's input to its own output, 0 links nothing.
            m_ThruMode.store(instrument->IsController() ? 2 : 1);
            text.Format("  MIDI IN:\x8D%c%s: %c Init Thread%cThreadPrio: %d", kSep, instrument->GetModelName().GetString(),
                        kSep, kSep, GetThreadPriority());
            WriteLogLine(text, true);
            // Stored before the event is set, so whoever wakes up on EVENT_INPUT_READY already
            // finds m_Ready at 1.
            m_Ready.store(1);
            SetInstrumentEvent(EVENT_INPUT_READY);
        } else {
            m_PartLutCount.store(0);
            m_ThruMode.store(0);
            text.Format("  MIDI IN:\x8D No Instrument assigned (System Logfile): \x90 InitThread   ThreadPrio: %d\n",
                        GetThreadPriority());
            WriteLogLine(text, true);
        }
        return;
    }
    // Reached only when the binding was refused. m_pBound is null and m_Ready 0 by now, so the
    // names for the log come from the application's binding.
    CInstrument* named = m_pInstrument.load();
    if (named)
        LogWrite(LogCategory::Midi,
                 "Want to connect to the input port on input thread of %s %s!\nBut the input thread records already data!",
                 named->m_MakerName.GetString(), named->GetModelName().GetString());
    else
        LogWrite(LogCategory::Midi,
                 "Want to connect to the input port on input thread.\nBut selected input thread records already data!");
}

void CInputMIDI::OnConnect(WPARAM, LPARAM)
{
    // The code stored in m_ErrorCode at the end: 0 open, 1 no device name or device not present, 3
    // the open failed, 7 a port is open already.
    int result = 0;
    CInstrument* instrument = m_pBound;
    int reportId = instrument ? m_InstrumentId : kMonitorReportId;
    m_DeviceName.Empty();
    if (m_pApp)
        m_pApp->GetMidiInDeviceName(instrument ? instrument->m_TypeId : m_InstrumentId, &m_DeviceName);
    if (instrument) {
        // Counts as closed until the open below has succeeded, so a failed attempt leaves 0
        // behind.
        instrument->m_InPortOpen.store(0);
        // An instrument uses its id as its slot. Controllers count from 4: id -101 gives |0| + 4 =
        // 4, id -102 gives |-1| + 4 = 5. Threads without an instrument use slot 7 below.
        m_Port.portSlot = instrument->IsController() ? std::abs(m_InstrumentId + 101) + 4 : m_InstrumentId;
        m_pMonitorState = &instrument->m_MonitorState;
    } else {
        m_Port.portSlot = kMonitorPortSlot;
        // A thread without an instrument borrows the monitor state of the GM instrument. If there
        // is none the pointer is null, which its users have to test.
        CInstrument* gm = m_pApp ? m_pApp->FindInstrument(INSTRUMENT_GM) : nullptr;
        m_pMonitorState = gm ? &gm->m_MonitorState : nullptr;
    }
    // THRU is off after every connect; its problems are told anew.
    m_ThruActive[0].store(0);
    m_ThruActive[1].store(0);
    m_ThruProblemShown[0].Empty();
    m_ThruProblemShown[1].Empty();
    m_ThruPortCount.store(0);
    // PostThru goes by these thread ids, so 0 is what really stops the passing on; the flags above
    // only tell that it is off.
    m_Port.thru[0].threadId = 0;
    m_Port.thru[1].threadId = 0;

    CString text;
    if (instrument && !instrument->IsController()) {
        text.Format("\tInitiate connection to \"%s\"", m_DeviceName.GetString());
        PostStatus(2, 0, text, reportId);
    }
    bool attempted = false;
    // The open port stays as it is; a second open would overwrite the context that holds its
    // handle and buffers. Call OnDisconnect first to change devices.
    if (m_Port.port) {
        result = 7;
    } else if (m_DeviceName.IsEmpty()) {
        result = 1;
    } else if (instrument && !instrument->m_InDeviceAvailable.load()) {
        text.Format("\tCurrently the MIDI device \"%s\" is not connected to the PC.\nPlease connect the device or select "
                    "a different device!",
                    m_DeviceName.GetString());
        WriteLogLine(text, true);
        PostStatus(2, 0, text, reportId);
        result = 1;
    }
    if (result == 0) {
        if (instrument) {
            text.Format("\tConnecting%cto Port %c '%s'", kSep, kSep, m_DeviceName.GetString());
            WriteLogLine(text, true);
            PostStatus(2, 0, text, reportId);
        }
        // The thread id is given so that the port's messages arrive in this thread's queue.
        // Success shows only in m_Port.port, which is tested next.
        MidiInContextOpen(m_DeviceName, &m_Port, m_pMonitorState, m_nThreadID);
        attempted = true;
    }
    if (instrument && attempted) {
        if (!m_Port.port) {
            m_MessageText.Format("Cannot communicate with device\n\"%s\"!\nNot possible to receive MIDI data!\nPlease "
                                 "check the MIDI device and try it again!",
                                 m_DeviceName.GetString());
            WriteLogLine(m_MessageText, true);
            // Both branches leave in text what is posted below them: the failure or the success
            // line.
            result = 3;
            text.Format("\tCannot connect to port \"%s\"\n", m_DeviceName.GetString());
        } else {
            instrument->m_InPortOpen.store(1);
            text.Format("\tSuccessfully%cconnected%cto Port%c\"%s\"", kSep, kSep, kSep, m_DeviceName.GetString());
            WriteLogLine(text, true);
        }
        PostStatus(2, 0, text, reportId);
    } else if (attempted && !m_Port.port) {
        result = 3;
    }
    // Copies for other threads, stored before the event at the end so that a waiter reads the
    // outcome of this attempt.
    m_PortOpen.store(m_Port.port ? 1 : 0);
    m_PortRecordState.store(m_Port.openAttempted);
    m_ErrorCode.store(result);
    if (result == 0) {
        m_Ready.store(3);
        PostUi(TM_UI_PORT_STATUS, static_cast<WPARAM>(reportId), PORT_STATUS_IN_OPEN);
        PostUi(TM_UI_THRU_PORT_COUNT, 3, reportId);
    } else {
        PostUi(TM_UI_PORT_STATUS, static_cast<WPARAM>(reportId), PORT_STATUS_IN_FAILED);
    }
    // Set after a failure too, or the waiting application would sit out its wait. The event only
    // says that the attempt is over; m_ErrorCode tells how it ended.
    SetInstrumentEvent(EVENT_PORT_OPENED);
}

void CInputMIDI::OnDisconnect(WPARAM, LPARAM)
{
    // Nothing in this handler raises the priority again; a later TM_IN_PRIORITY can.
    SetThreadPriority(THREAD_PRIORITY_LOWEST);
    if (CInstrument* instrument = m_pBound) {
        CString text;
        text.Format("\t%s: Terminate connection to port '%s'", instrument->GetModelName().GetString(),
                    m_DeviceName.GetString());
        PostStatus(2, 1, text, m_InstrumentId);
    }
    ClosePort();
    // Cleared only if the close really emptied m_Port.port; otherwise the instrument goes on
    // showing an open input.
    if (m_pBound && !m_Port.port)
        m_pBound->m_InPortOpen.store(0);
    // Set even when no port was open, so a waiter is released in either case.
    SetInstrumentEvent(EVENT_PORT_CLOSED);
}

void CInputMIDI::OnPortGone(WPARAM wParam, LPARAM lParam)
{
    // Closing a port can itself bring this message. By then the port is null or a new one with
    // another handle, and the test keeps the late message from closing the new one.
    if (!m_Port.port || wParam != reinterpret_cast<WPARAM>(m_Port.port->handle))
        return;  // the close of a port closed before
    const bool serverStopped = lParam == MIDI_CLOSE_SERVER_STOPPED;
    LogWrite(LogCategory::Midi, "MIDI IN \"%s\": %s; the port is closed", m_DeviceName.GetString(),
             serverStopped ? kMidiServerStopped : "the device is gone");
    // ClosePort does not touch the instrument's own flag, so that is cleared separately below.
    ClosePort();
    if (m_pBound) {
        m_pBound->m_InPortOpen.store(0);
        PostUi(TM_UI_PORT_STATUS, static_cast<WPARAM>(m_InstrumentId),
               PORT_STATUS_IN_CLOSED | (serverStopped ? PORT_STATUS_SERVER_STOPPED : 0));
    }
}

void CInputMIDI::SetThru(int which, DWORD targetThread, const BYTE* mask)
{
    if (which < 0 || which > 1)
        return;
    THRU_TARGET& target = m_Port.thru[which];
    // Thread 0 switches the target off and clears its mask. A thread without a mask lets all
    // channels through; with one, the mask must be at least as long as channelMask, because that
    // many bytes are copied.
    target.threadId = targetThread;
    if (targetThread && mask)
        std::memcpy(target.channelMask, mask, sizeof(target.channelMask));
    else
        std::memset(target.channelMask, targetThread ? 1 : 0, sizeof(target.channelMask));
}

void CInputMIDI::SwitchThruInstrument(bool on)
{
    CInstrument* instrument = m_pBound;
    // The old link goes first, so each early way out of the conditions below ends with THRU off.
    SetThru(0, 0, nullptr);
    CString in = m_pSettings ? m_pSettings->m_MidiInDeviceName : CString();
    CString out = m_pSettings ? m_pSettings->m_MidiOutDeviceName : CString();
    CString text;
    COutputMIDI* output = instrument->GetOutputThread();
    // Needs the request, an output thread and an operation mode with at least one of the two THRU
    // flags. If one is lacking, control falls through to the disconnect branch, and no box is
    // shown.
    if (on && output && (ModeFlag(MODE_FLAG_THRU_PROGRAM) || ModeFlag(MODE_FLAG_THRU_RECEIVED))) {
        text.Format("\tConnect internal THRU from IN \"%s\" to OUT \"%s\"", in.GetString(), out.GetString());
        PostStatus(4, 0, text, m_InstrumentId);
        // An output thread without an open port gives id 0, which the next test reports as a THRU
        // problem. The disconnect branch then runs as well.
        SetThru(0, output->HasOpenPort() ? output->m_nThreadID : 0, instrument->m_ChannelFlags);
        if (!m_Port.thru[0].threadId) {
            text.Format("Problem with instrument %s!\n\"MIDI soft thru\" is not available!\nPlease check and try again!",
                        instrument->GetModelName().GetString());
            ThruProblem(0, text);
        } else {
            m_ThruProblemShown[0].Empty();
            text.Format("\tSuccess: Internal THRU from  IN \"%s\" to OUT \"%s\"", in.GetString(), out.GetString());
            PostStatus(4, 0, text, m_InstrumentId);
            m_ThruActive[0].store(1);
        }
    }
    // Taken for "off", for conditions not met and for a failed link alike, so that flag, mask and
    // thread id agree afterwards.
    if (!m_Port.thru[0].threadId) {
        text.Format("\tDisconnect internal THRU from IN \"%s\" to OUT \"%s\"", in.GetString(), out.GetString());
        PostStatus(4, 0, text, m_InstrumentId);
        SetThru(0, 0, nullptr);
        m_ThruActive[0].store(0);
    }
}

void CInputMIDI::SwitchThruController(bool on)
{
    CInstrument* controller = m_pBound;
    // Both flags start at 0: the loop skips an unused target with continue, before the line that
    // would set its flag.
    m_ThruActive[0].store(0);
    m_ThruActive[1].store(0);
    // The settings hold up to two target instruments by id; a negative id means that the target is
    // not used.
    int targets[2] = {m_pSettings ? m_pSettings->m_ControllerTarget1 : -1,
                      m_pSettings ? m_pSettings->m_ControllerTarget2 : -1};
    CWorkspaceSettings* settings = m_pApp ? m_pApp->GetWorkspaceSettings() : nullptr;
    // Keeps the string alive as long as name points into it; modelCopy does the same for model.
    const CString nameCopy = controller->GetModelName();
    const char* name = nameCopy.GetString();
    for (int n = 0; n < 2; ++n) {
        SetThru(n, 0, nullptr);
        int id = targets[n];
        if (id < 0 || !on)
            continue;
        CInstrument* target = m_pApp ? m_pApp->FindInstrument(id) : nullptr;
        CString text;
        text.Format("\tConnecting to instrument %s", target ? target->GetModelName().GetString() : "");
        PostStatus(4, 0, text, m_InstrumentId);
        const char* family = target ? target->m_MakerName.GetString() : "";
        const CString modelCopy = target ? target->GetModelName() : CString();
        const char* model = modelCopy.GetString();
        COutputMIDI* output = target ? target->GetOutputThread() : nullptr;
        int state = target ? target->m_ConnectionState.load() : CONNECTION_DISABLED;
        // The checks go from the settings to the port, and the first that fails chooses the text.
        // A target that is enabled, has a thread and is connected can still fail for want of an
        // open output port.
        if (!target || !settings || !settings->IsInstrumentEnabled(id)) {
            text.Format("Problem with Controller \"%s\"!\nInstrument \"%s %s\" cannot be controlled\nIt is not "
                        "enabled!\nPlease enable it in the global settings\nand try again!",
                        name, family, model);
            ThruProblem(n, text);
        } else if (!output) {
            text.Format("Problem with Controller \"%s\"!\nInstrument \"%s %s\" cannot be controlled\nThread not "
                        "available!\nPlease restart %s and try again!",
                        name, family, model, kProgramName);
            ThruProblem(n, text);
        } else if (state != CONNECTION_CONNECTED) {
            text.Format("The MIDI messages sent from the Controller \n\"%s\" via %s to the %s %s\ncannot be forwarded "
                        "with the INTERNAL THRU\nof %s to their final destination (%s %s) \nas ",
                        name, kProgramName, family, model, kProgramName, family, model);
            // Both texts explain a missing connection: in the first case the user chose to work
            // without one, in the second it could not be made.
            if (state == CONNECTION_WITHOUT)
                text.AppendFormat("you decided to connect the \"%s %s\"\nand %s later", family, model, kProgramName);
            else
                text.AppendFormat("the %s %s and %s\ndo not have a valid connection", family, model, kProgramName);
            ThruProblem(n, text);
        } else if (!output->HasOpenPort()) {
            text.Format("Problem with Controller \"%s\"!\nThe instrument \"%s %s\" does\nnot have (in %s) a valid "
                        "output port assigned.\nPlease check the output ports\nof the instrument and try again!",
                        name, family, model, kProgramName);
            ThruProblem(n, text);
        } else {
            // Messages go straight to the target's output thread, but the mask is the controller's
            // own, so its channel switches decide what passes.
            SetThru(n, output->m_nThreadID, controller->m_ChannelFlags);
            m_ThruProblemShown[n].Empty();
            text.Format("\tSuccessfully connected to instrument %s", model);
            PostStatus(4, 1, text, m_InstrumentId);
            text.Format("\t\"%s\" connected (via MIRUVO) to instrument %s", name, model);
            // Posted a second time under the target's id, so that its status shows the link as
            // well as the controller's.
            PostStatus(4, 1, text, id);
        }
        // Follows the thread id, so it is 1 only after the last branch above.
        m_ThruActive[n].store(m_Port.thru[n].threadId ? 1 : 0);
        if (!m_Port.thru[n].threadId)
            SetThru(n, 0, nullptr);
    }
}

void CInputMIDI::OnThru(WPARAM, LPARAM lParam)
{
    bool on = lParam == IN_THRU_ON;
    // Mode 0 for an unbound thread keeps both switch methods away, which use m_pBound without a
    // test of their own.
    int mode = m_pBound ? m_ThruMode.load() : 0;
    if (mode == 1)
        SwitchThruInstrument(on);
    else if (mode == 2)
        SwitchThruController(on);
    // 0 to 2 links; an instrument in mode 1 reaches at most 1, as it uses only the first target.
    int count = (m_ThruActive[0].load() ? 1 : 0) + (m_ThruActive[1].load() ? 1 : 0);
    m_ThruPortCount.store(count);
    PostUi(TM_UI_THRU_PORT_COUNT, 5, count);
    // Set in each case, even when nothing was switched, because the sender waits for the end of
    // the command and not for its success.
    SetInstrumentEvent(EVENT_THRU_SWITCHED);
}

void CInputMIDI::OnResetCounters(WPARAM wParam, LPARAM lParam)
{
    // The two parameters are independent: wParam 1 forgets which channels were heard, lParam 1
    // forgets the answer to the probe that OnLongData noted.
    if (wParam == 1)
        for (auto& seen : m_ChannelSeen)
            seen.store(0);
    if (lParam == 1)
        m_ProbeAcknowledged.store(0);
    // Comes after the stores, so whoever waits for the acknowledgement sees the cleared values.
    if (m_pApp)
        SetEvent(m_pApp->GetInputAckEvent());
}

void CInputMIDI::OnPriority(WPARAM wParam, LPARAM lParam)
{
    // wParam chooses the request: 1 a thread priority in lParam, 2 the passing of notes, 0 or 1.
    // Other values are ignored.
    if (wParam == 1) {
        int old = GetThreadPriority();
        if (IsThreadPriorityValue(lParam))
            SetThreadPriority(static_cast<int>(lParam));
        else
            LogWrite(LogCategory::Thread, "MIDI IN thread: priority request %d kept at %d\n", static_cast<int>(lParam), old);
        CString text;
        text.Format(" MIDI IN:\x8D%c%s:%cChange%cThread Prio:%cPrio: %d%c==> %d", kSep,
                    m_pBound ? m_pBound->GetModelName().GetString() : "", kSep, kSep, kSep, old, kSep,
                    static_cast<int>(lParam));
        WriteLogLine(text, true);
    } else if (wParam == 2 && (lParam == 0 || lParam == 1)) {
        // Takes effect with the next message, when ShortMessageContext copies it for the
        // classification.
        m_PassNotes = static_cast<BYTE>(lParam);
    }
}

void CInputMIDI::OnMonitorOn(WPARAM, LPARAM)
{
    m_MonitorOn.store(1);
    // m_Forward is "monitor or recording"; the four handlers keep it so, and the receiving path
    // reads only this one flag.
    m_Forward.store(1);
}

void CInputMIDI::OnMonitorOff(WPARAM, LPARAM)
{
    m_MonitorOn.store(0);
    // Takes over the recording flag instead of 0: with both switched on, ending the monitor must
    // not stop the recording's supply.
    m_Forward.store(m_RecordOn.load());
}

void CInputMIDI::OnRecordOn(WPARAM, LPARAM)
{
    m_RecordOn.store(1);
    m_Forward.store(1);
}

void CInputMIDI::OnRecordOff(WPARAM, LPARAM)
{
    m_RecordOn.store(0);
    // The counterpart of OnMonitorOff: an active monitor keeps the forwarding on.
    m_Forward.store(m_MonitorOn.load());
}

void CInputMIDI::OnTerminate(WPARAM, LPARAM lParam)
{
    // First of all, so that no port is left to deliver messages while tables and logs are taken
    // down.
    ClosePort();
    // Three ways to the instrument: the bound one, the application's binding, and last the id in
    // lParam for a thread that has neither.
    CInstrument* instrument = m_pBound ? m_pBound : m_pInstrument.load();
    if (!instrument && m_pApp)
        instrument = m_pApp->FindInstrument(static_cast<int>(lParam));
    if (instrument)
        instrument->m_InPortOpen.store(0);
    ReleaseTables();
    // Only while the instrument still names this thread: a new one may have taken its place.
    if (instrument)
        instrument->ReleaseInputThread(this);
    CString text;
    if (m_pBound)
        text.Format("  MIDI IN:\x8D%c%s: %cTerminate%cThread   \n", kSep, m_pBound->GetModelName().GetString(), kSep, kSep);
    else
        text.Format("  MIDI IN:\x8D %cNo Instrument:%cTerminate%cThread   \n", kSep, kSep, kSep);
    WriteLogLine(text, true);
    CloseLogs();
    // Signalled after the tables and logs are released, so a waiter does not go on while this
    // handler still uses them.
    if (instrument)
        instrument->GetEvent(EVENT_INPUT_ENDED)->SetEvent();
    AfxEndThread(0);
}

// --- Receiving ---------------------------------------------------------------------------------

void CInputMIDI::OnShortData(WPARAM wParam, LPARAM lParam)
{
    // From the port (wParam its handle) or posted by the program (wParam 0); what a port closed
    // meanwhile had queued is not taken.
    if (wParam && (!m_Port.port || wParam != reinterpret_cast<WPARAM>(m_Port.port->handle)))
        return;
    // While MIDI input is inactive the message is discarded and not counted.
    if (!m_pApp || !m_pApp->IsMidiInActive())
        return;
    DWORD message = static_cast<DWORD>(lParam);
    BYTE status = static_cast<BYTE>(message & 0xFF);
    // Timing clock and active sensing come many times a second even when nobody plays; they stop
    // here before the counter, the monitor and THRU.
    if (status == 0xF8 || status == 0xFE)
        return;
    m_ShortReceived.fetch_add(1, std::memory_order_relaxed);
    // The last four arguments belong to injected values, which OnInjectShort fills in. Here they
    // are fixed fillers, and the content lies in message and status.
    ProcessShortMessage(message, status, -1, 0xFF, -1, -1);
}

bool CInputMIDI::DispatchInPlace(const MSG& msg)
{
    // False means "not handled here" and leaves the message to the caller.
    if (msg.message != MM_MIM_DATA)
        return false;
    const DWORD message = static_cast<DWORD>(msg.lParam);
    // Classified only to look ahead; ProcessShortMessage classifies it again. The lookup stores
    // nothing, so a message that is left alone can be handled normally later.
    const SHORT_MESSAGE_ROUTE r =
        ClassifyShortMessage(message, static_cast<BYTE>(message & 0xFF), -1, 0xFF, -1, ShortMessageContext());
    // Only messages that are passed on as they are qualify. The other routes or actions may take
    // table locks, wait for the processing thread or open a box.
    if (r.route != ShortRoute::Plain || r.action != ShortAction::None)
        return false;
    m_ShortInPlace.fetch_add(1, std::memory_order_relaxed);
    // Goes through the message map to OnShortData, so the checks of the port handle and of the
    // active input apply here too.
    return DispatchThreadMessage(msg);
}

void CInputMIDI::OnLongData(WPARAM wParam, LPARAM lParam)
{
    auto* header = reinterpret_cast<MIDIHDR*>(lParam);
    MIDI_IN_PORT_TYPE* port = m_Port.port;
    // Only a header of the open port: after a close the queue may still hold headers that came back,
    // whose buffers are gone (data null) while they still report recorded bytes.
    bool fromPort = port && header && wParam == reinterpret_cast<WPARAM>(port->handle) &&
                    std::find(std::begin(port->headers), std::end(port->headers), header) != std::end(port->headers);
    if (!fromPort || !header->lpData) {
        m_HeadersIgnored.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // The smallest of the three lengths, so the copy neither reads past the header's buffer nor
    // writes past the local array, whatever the header reports.
    int length = static_cast<int>(std::min<DWORD>({header->dwBytesRecorded, header->dwBufferLength,
                                                   static_cast<DWORD>(MIDI_PORT_BUFFER_SIZE)}));
    // Input that is not allowed now is dropped, yet the buffer still goes back to the port at the
    // end.
    if (length > 0 && m_pApp && m_pApp->IsMidiInActive() && InputAllowed()) {
        BYTE bytes[MIDI_PORT_BUFFER_SIZE];
        std::memcpy(bytes, header->lpData, static_cast<size_t>(length));
        m_LongReceived.fetch_add(1, std::memory_order_relaxed);
        WPARAM source = OUT_MESSAGE_RECEIVED;
        bool probe = false;
        // F0 5F opens the program's own messages, for example those that come back over a cable.
        // They are marked as program-made, so ForwardLongMessage passes them to THRU without the
        // echo flag.
        if (length >= 2 && bytes[0] == 0xF0 && bytes[1] == 0x5F) {
            source = OUT_MESSAGE_PROGRAM_MADE;
            // A probe has five bytes with the low byte of this instrument's id at index 3. For id
            // 3, F0 5F 01 03 and a fifth byte notes the acknowledgement; a third byte of 02 or 03
            // reports a MIDI loop instead.
            if (length == 5 && bytes[3] == static_cast<BYTE>(m_InstrumentId & 0xFF)) {
                probe = true;
                if (bytes[2] == 1)
                    m_ProbeAcknowledged.store(1);
                else if (bytes[2] == 2 || bytes[2] == 3)
                    PostUi(TM_UI_MIDI_LOOP_DETECTED, 1, m_InstrumentId);
            }
        }
        // Probes end here. Passed on to THRU they would travel round again.
        if (!probe)
            ForwardLongMessage(bytes, length, source);
    }
    // Gives the buffer back last, when its bytes are no longer needed. Each header that passed the
    // test above must come here; otherwise the port would run out of buffers and receive no more
    // long messages.
    midiInAddBuffer(port->handle, header, sizeof(MIDIHDR));
}

void CInputMIDI::PostToProcessing(WPARAM wParam, LPARAM lParam, bool received)
{
    if (!m_pApp)
        return;
    // Stamped with the time the message came in, for the monitor and the recordings.
    const DWORD arrival = CurrentMessageTime();
    // Without received the active arranger gets nothing, and only a controller's own processing
    // thread below is served.
    if (received) {
        if (CInstrument* active = m_pApp->GetActiveArranger())
            if (DWORD thread = m_pApp->GetProcessThreadId(active->m_TypeId))
                PostThreadMessageAt(thread, TM_PROC_MIDI_IN, wParam, lParam, arrival);
    }
    if (m_pController)
        if (DWORD thread = m_pApp->GetProcessThreadId(m_InstrumentId))
            PostThreadMessageAt(thread, TM_PROC_MIDI_IN, wParam, lParam, arrival);
}

bool CInputMIDI::HandToOutput(DWORD target, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Sent from here, a message passed on wakes one thread (this one) instead of two.
    if (COutputMIDI::SendInPlace(target, message, wParam, lParam)) {
        m_ThruInPlace.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    // What cannot be sent in place goes through the target's queue. False therefore means that
    // both ways failed, and PostThru counts it as refused.
    return ::PostThreadMessage(target, message, wParam, lParam);
}

void CInputMIDI::PostThru(UINT message, WPARAM wParam, LPARAM lParam, bool activeOnly, DWORD skip)
{
    for (int n = 0; n < 2; ++n) {
        DWORD target = m_Port.thru[n].threadId;
        // Three reasons to pass over a target: no link, the thread the caller excludes, or, with
        // activeOnly, a link not marked active.
        if (!target || target == skip || (activeOnly && !m_ThruActive[n].load(std::memory_order_relaxed)))
            continue;
        if (HandToOutput(target, message, wParam, lParam))
            m_ThruPosted.fetch_add(1, std::memory_order_relaxed);
        else
            m_ThruRefused.fetch_add(1, std::memory_order_relaxed);
    }
}

void CInputMIDI::PostThruLong(const BYTE* bytes, int length, WPARAM source, bool activeOnly, DWORD skip)
{
    // The monitor state's ring comes first and the bound instrument's is the fallback; without
    // either the message is dropped.
    MESSAGE_RING* ring = m_pMonitorState ? m_pMonitorState->thruRing : (m_pBound ? m_pBound->m_ThruRing : nullptr);
    if (!ring)
        return;
    // Looked up before the write, so that no ring slot is taken when nobody would read it.
    bool anyTarget = false;
    for (const auto& thru : m_Port.thru)
        anyTarget = anyTarget || (thru.threadId && thru.threadId != skip);
    if (!anyTarget)
        return;
    DWORD number = MessageRingWrite(ring, bytes, length);
    // Number 0 means that the ring took no message.
    if (!number)
        return;
    // Length and source share one value, so the source flags have to lie above the bits of the
    // length. Both targets read the same slot.
    PostThru(TM_OUT_LONG_MESSAGE, MessageRingWParam(static_cast<WPARAM>(length) | source, number),
             reinterpret_cast<LPARAM>(MessageRingSlot(ring, number)), activeOnly, skip);
}

SHORT_MESSAGE_CONTEXT CInputMIDI::ShortMessageContext() const
{
    // A snapshot of all that the classification depends on. ProcessShortMessage and
    // DispatchInPlace both use it, so they judge a message by the same rules.
    SHORT_MESSAGE_CONTEXT context;
    context.state = m_pMonitorState;
    context.bound = m_pBound != nullptr;
    context.controller = m_pBound && m_pBound->IsController();
    context.thruProgram = ModeFlag(MODE_FLAG_THRU_PROGRAM);
    context.thruReceived = ModeFlag(MODE_FLAG_THRU_RECEIVED);
    context.mapControllers = ModeFlag(MODE_FLAG_MAP_CONTROLLERS);
    context.passNotes = m_PassNotes != 0;
    context.forwarding = m_Forward.load(std::memory_order_relaxed) != 0;
    context.redundancyFilter = m_RedundancyFilter.load(std::memory_order_relaxed) != 0;
    return context;
}

void CInputMIDI::ProcessShortMessage(DWORD message, int status, int row, int value, int part, int subPart)
{
    // Injected values use status numbers from INPUT_INJECTED_CONTROLLER up in place of a MIDI
    // status byte.
    const bool injected = status >= INPUT_INJECTED_CONTROLLER;
    // An injected value has no channel of its own, so the receive channel of its part is used, or
    // -1 if that is off.
    const SHORT_MESSAGE_ROUTE r =
        ClassifyShortMessage(message, status, row, value, injected ? PartRxChannel(part) : -1, ShortMessageContext());
    if (r.received)
        m_RecheckTime.store(timeGetTime(), std::memory_order_relaxed);
    if (r.channelMessage)
        m_ChannelSeen[r.channel].store(1, std::memory_order_relaxed);
    // A repetition ends here, before it is forwarded, logged or mapped. It has still counted as
    // received and marked its channel above.
    if (RepeatsLastValue(r))
        return;
    // Kept for the next program change on the channel, whose bank RepeatsLastValue compares.
    if (r.route == ShortRoute::BankSelect)
        KeepBank(r);
    RunShortAction(r.action);

    // A message passed on as it is goes out before the processing thread is woken for it.
    const bool plainOut = r.route == ShortRoute::Plain && r.plainThru && !r.injected;
    if (plainOut)
        PostThru(TM_OUT_SHORT_MESSAGE, r.source | static_cast<WPARAM>(r.length), static_cast<LPARAM>(r.message),
                 r.received);
    // Injected values come from the program itself and are not reported back to the processing
    // threads.
    if (r.forward && !r.injected)
        PostToProcessing(ProcMessageWParam(m_InstrumentId, r.length, r.marker), static_cast<LPARAM>(r.message),
                         r.received);
    if (m_InputLog.IsOpen() && r.received && r.length > 0) {
        const BYTE bytes[3] = {static_cast<BYTE>(r.status), r.data1, r.data2};
        RecordMessage(bytes, r.length, r.source);
    }
    switch (r.route) {
    // For these routes everything has been done above; only keys and mappings need more.
    case ShortRoute::None:
    case ShortRoute::BankSelect:
    case ShortRoute::Plain:
        return;
    case ShortRoute::Key:
        // Without a monitor state the operation is 0, and the note goes out as it is.
        RunKeyOperation(r.message, m_pMonitorState ? m_pMonitorState->keyOperation[r.data1] : 0, r.source);
        return;
    case ShortRoute::Mapping:
        MapToParts(r, part, subPart);
        return;
    }
}

bool CInputMIDI::RepeatsLastValue(const SHORT_MESSAGE_ROUTE& r)
{
    // The last pitch bend of a channel is kept in the rows of two channel-mode controllers.
    constexpr int kPitchBendLowRow = 120;
    constexpr int kPitchBendHighRow = 123;
    if (r.filter == ShortFilter::None)
        return false;
    // The rows of one channel; a value on channel 1 does not hide the same value on channel 2.
    BYTE* last = m_LastValues[r.channel];
    switch (r.filter) {
    case ShortFilter::Controller:
        // Volume 100 twice on a channel: the second is a repetition. 101 after it passes and
        // becomes the new last value.
        if (last[r.row] == r.value)
            return true;
        last[r.row] = static_cast<BYTE>(r.value);
        return false;
    case ShortFilter::Program:
        // A program repeats only together with its bank: program 5 after a new bank select passes,
        // although the number is the same.
        if (last[PART_PARAMETER_PROGRAM] == r.program && last[PART_PARAMETER_BANK_MSB] == m_BankMSB[r.channel] &&
            last[PART_PARAMETER_BANK_LSB] == m_BankLSB[r.channel])
            return true;
        last[PART_PARAMETER_PROGRAM] = static_cast<BYTE>(r.program);
        last[PART_PARAMETER_BANK_MSB] = m_BankMSB[r.channel];
        last[PART_PARAMETER_BANK_LSB] = m_BankLSB[r.channel];
        return false;
    case ShortFilter::PitchBend:
        // Both halves must match. Comparing one alone would lose bends that change only the other.
        if (last[kPitchBendLowRow] == r.data1 && last[kPitchBendHighRow] == r.data2)
            return true;
        last[kPitchBendLowRow] = r.data1;
        last[kPitchBendHighRow] = r.data2;
        return false;
    case ShortFilter::None:
        break;
    }
    return false;
}

void CInputMIDI::KeepBank(const SHORT_MESSAGE_ROUTE& r)
{
    // Rows other than the two bank rows are ignored. The channel is tested because it indexes the
    // arrays and can be -1.
    if (r.channel < 0)
        return;
    if (r.row == PART_PARAMETER_BANK_MSB)
        m_BankMSB[r.channel] = static_cast<BYTE>(r.value);
    else if (r.row == PART_PARAMETER_BANK_LSB)
        m_BankLSB[r.channel] = static_cast<BYTE>(r.value);
}

void CInputMIDI::RunShortAction(ShortAction action)
{
    switch (action) {
    case ShortAction::None:
        break;
    case ShortAction::StartPlaying:
        // Starts only from the ready state; otherwise the user is told why not. In either case the
        // caller carries on with the message itself.
        if (TaskState() == TASK_READY) {
            ResetReceivedValues();
        } else {
            Box("Currently the software tool\nhas to handle too many tasks.\nThe tool cannot initiate\na further "
                "task.\nPlease wait a moment and\ntry it again later!");
            Box("Cannot start playing because of other tasks!\nPlease stop the other tasks and try it again!");
        }
        break;
    case ShortAction::AllSoundsOff:
        SendAllSoundsOff();
        break;
    }
}

int CInputMIDI::PartsOfMessage(const SHORT_MESSAGE_ROUTE& r, int part, int* parts) const
{
    // The parts listening on the channel (a received or played message), or the one part of an
    // injected value.
    const CInstrument* instrument = m_pBound;
    int count = 0;
    int tables = m_PartLutCount.load();
    if (r.injected) {
        // An injected part without a table gives an empty list, not an error.
        if (part >= 0 && part < tables)
            parts[count++] = part;
    } else if (r.channel >= 0) {
        BYTE row[CHANNEL_PARTS_ROW];
        // The row lists part indexes and ends at the first one out of range: 0, 4, 255 gives the
        // parts 0 and 4. The caller's array must hold CHANNEL_PARTS_ROW entries.
        instrument->GetChannelParts(r.channel, row);
        for (int k = 0; k < CHANNEL_PARTS_ROW; ++k) {
            int p = row[k];
            if (p >= tables || p >= instrument->m_PartCount)
                break;
            parts[count++] = p;
        }
    }
    return count;
}

bool CInputMIDI::HasActiveSubPart(const SHORT_MESSAGE_ROUTE& r, int part, int subPart)
{
    PART_LUT* lut = &m_PartLuts[part];
    CInstrumentPart* partObject = Part(part);
    CPartLutLock lock(lut);
    // An injected value names its sub-part, which only has to exist. A received one goes to the
    // active sub-part, so the part must also be enabled and have one.
    if (r.injected)
        return subPart >= 0 && subPart < lut->SubPartCount;
    return partObject && partObject->IsEnabled() && lut->ActiveSubPart >= 0 && lut->ActiveSubPart < lut->SubPartCount;
}

void CInputMIDI::MapToParts(const SHORT_MESSAGE_ROUTE& r, int part, int subPart)
{
    // PartsOfMessage and the mapping use m_pBound without testing it, so an unbound thread has to
    // stop here.
    if (!m_pBound)
        return;
    int parts[CHANNEL_PARTS_ROW];
    int partCount = PartsOfMessage(r, part, parts);
    // Read once, so all parts of one message are treated alike even if several of them listen on
    // the channel.
    bool thruActive = m_ThruActive[0].load() || m_ThruActive[1].load();
    for (int i = 0; i < partCount; ++i) {
        int p = parts[i];
        // Only controllers (0xB0) need an active sub-part to receive the value; a program change
        // (0xC0) is mapped without that test.
        if (r.kind == 0xB0) {
            if (HasActiveSubPart(r, p, subPart))
                MapReceivedController(r.channel, p, &m_PartLuts[p], r.row, r.value, r.source);
        } else if (r.kind == 0xC0) {
            MapProgramToPart(r, p, thruActive);
        }
    }
}

void CInputMIDI::MapProgramToPart(const SHORT_MESSAGE_ROUTE& r, int part, bool thruActive)
{
    PART_LUT* lut = &m_PartLuts[part];
    int key = 0;
    const bool played = !r.injected && r.source == OUT_MESSAGE_PROGRAM_MADE;
    // Finds what the program means for the part; the result chooses among the cases below, and key
    // receives the value to send or select.
    int result = MapReceivedProgram(r.channel, part, lut, r.program, &key, played);
    if (result == MAP_PROGRAM_UNCHANGED)
        return;
    if (result == MAP_PROGRAM_PERFORMANCE) {
        // Selecting the same performance again does nothing unless the mode lets the instrument
        // control the program. Returning here also keeps the key from being sent.
        bool changed = r.program != m_LastPerformance;
        if (!changed && !ModeFlag(MODE_FLAG_INSTRUMENT_CONTROLS))
            return;
        if (m_pApp && m_pApp->GetActiveArranger())
            SelectPerformance(key);
        m_LastPerformance = r.program;
    } else if (result == MAP_PROGRAM_LIST) {
        // Unlike a performance, the list id is posted before the test for a repetition, so the
        // processing thread hears of each one.
        if (m_pApp)
            if (CInstrument* active = m_pApp->GetActiveArranger())
                if (DWORD thread = m_pApp->GetProcessThreadId(active->m_TypeId))
                    ::PostThreadMessage(thread, TM_PROC_PERFORMANCE_LIST_ID, static_cast<WPARAM>(m_InstrumentId), key);
        if (r.program == m_LastPerformanceList && !ModeFlag(MODE_FLAG_INSTRUMENT_CONTROLS))
            return;
        m_LastPerformanceList = r.program;
    }
    if (result == MAP_PROGRAM_KNOWN && m_pBound) {
        // A sub-part known for this sound plays its own.
        const CInstrumentPart* partObject = Part(part);
        // Ends with this block: the table is free again before anything is sent.
        CPartLutLock lock(lut);
        const SUBPART_SOUND sound = m_pBound->GetSubTableSound(lut, PartLutGetSubPart(lut, lut->ActiveSubPart),
                                                               partObject ? partObject->GetKind() : PART_KIND_UNSET);
        if (sound.Origin != SUBPART_SOUND_NONE)
            key = sound.Key;
    }
    // A known or new sound is sent even without THRU. A performance or list selection goes out
    // only while a THRU link is active.
    if (thruActive || result == MAP_PROGRAM_KNOWN || result == MAP_PROGRAM_NEW)
        SendPartKey(part, key, r.source);
    // The differing values follow the key, so they are sent once the sound of the sub-part has
    // been requested.
    if (result == MAP_PROGRAM_KNOWN)
        SendSubPartDifferences(part, r.source);
}

void CInputMIDI::SendSubPartDifferences(int part, WPARAM source)
{
    // The main values of the sub-part that became active, where they differ from the default ones.
    static constexpr int kRows[] = {7, 11, 10, 91, 93, 130, 129, 131, 134};
    constexpr int kCount = static_cast<int>(std::size(kRows));
    PART_LUT* lut = &m_PartLuts[part];
    int values[kCount];
    bool differs[kCount] = {};
    {
        // Copied under the lock and sent after it, so that sending does not run with the table
        // locked.
        CPartLutLock lock(lut);
        const SUBPART_LUT* active = PartLutGetSubPart(lut, lut->ActiveSubPart);
        for (int k = 0; k < kCount; ++k) {
            values[k] = active->SentValues[kRows[k]];
            // If no sub-part is active, active can be the default itself, and then nothing
            // differs. With volume 100 by default and 90 in the sub-part, row 7 is sent with 90.
            differs[k] = active != &lut->DefaultSubPart &&
                         active->SentValues[kRows[k]] != lut->DefaultSubPart.SentValues[kRows[k]];
        }
    }
    for (int k = 0; k < kCount; ++k)
        if (differs[k])
            SendPartValue(part, kRows[k], values[k], source);
}

void CInputMIDI::SelectPerformance(int key)
{
    // The processing thread of the active arranger evaluates the selection and sets the event;
    // without one, or when the post fails, nothing waits. The wait is bounded.
    CInstrument* active = m_pApp ? m_pApp->GetActiveArranger() : nullptr;
    DWORD thread = active ? m_pApp->GetProcessThreadId(active->m_TypeId) : 0;
    if (!thread)
        return;
    // Has to come before the post. An answer that arrived after an earlier wait ran out would
    // otherwise end this wait at once, and a reset after the post could wipe out the new answer.
    m_PerformanceEvent.ResetEvent();
    m_Waiting.store(1);
    if (::PostThreadMessage(thread, TM_PROC_PERFORMANCE_SELECT, static_cast<WPARAM>(m_InstrumentId), key)) {
        DWORD bound = g_PerformanceWaitBound.load();
        // A wait that runs out is only logged; the selection stays posted and may still be
        // evaluated later. Until then this thread handles no other messages.
        if (WaitForSingleObject(&m_PerformanceEvent, bound) != WAIT_OBJECT_0)
            LogWrite(LogCategory::Midi, "MIDI IN %d: the performance selection %06X was not evaluated within %u ms",
                     m_InstrumentId, static_cast<unsigned>(key), bound);
    }
    m_Waiting.store(0);
}

void CInputMIDI::RunKeyOperation(DWORD message, int op, WPARAM source)
{
    const BYTE velocity = static_cast<BYTE>(message >> 16 & 0x7F);
    // A note-on with velocity 0 is a release by the MIDI standard: 0x003C90 releases key 60,
    // 0x643C90 presses it with velocity 100.
    const bool release = (message & 0xF0) == 0x80 || velocity == 0;
    if (op == 0) {
        // No operation on the key: the note itself, to both targets.
        PostThru(TM_OUT_SHORT_MESSAGE, source | 3, static_cast<LPARAM>(message), false);
        return;
    }
    // The operation goes with the key's press; its release sends nothing.
    if (release)
        return;
    // Checked before the number reaches the key operation functions, because it comes from a table
    // of the monitor state.
    if (op < 1 || op >= KEY_OPERATION_COUNT) {
        LogWrite(LogCategory::Midi, "MIDI IN %d: key %d has the unknown operation %d; nothing is sent", m_InstrumentId,
                 static_cast<int>(message >> 8 & 0x7F), op);
        return;
    }
    int channel = 0;  // without an arranger the table's own bytes
    int kind = KeyOperationPatchKind(op);
    // Only operations that address an arranger part need its channel; the others keep 0.
    if (kind != KEY_PATCH_NONE && m_pApp)
        if (CInstrument* arranger = m_pApp->GetActiveArranger())
            channel = m_pApp->GetArrangerChannel(arranger->m_TypeId, kind);
    BYTE messages[KEY_OPERATION_MAX_MESSAGES][KEY_OPERATION_MAX_LENGTH];
    int length = 0;
    // Fills the messages and one common length, which holds for all of them. A count of 0 means
    // that the operation cannot be built with this channel.
    int count = KeyOperationBuild(op, channel, messages, &length);
    if (count == 0) {
        LogWrite(LogCategory::Midi, "MIDI IN %d: operation %d needs an arranger channel, which is off; nothing is sent",
                 m_InstrumentId, op);
        return;
    }
    for (int n = 0; n < 2; ++n) {
        DWORD target = m_Port.thru[n].threadId;
        if (!target)
            continue;
        for (int m = 0; m < count; ++m) {
            // Up to three bytes fit into the message parameter; longer ones go through the ring,
            // with a slot of their own for each target.
            if (length <= 3) {
                HandToOutput(target, TM_OUT_SHORT_MESSAGE, source | static_cast<WPARAM>(length),
                             static_cast<LPARAM>(Pack(messages[m], length)));
            } else if (MESSAGE_RING* ring = m_pMonitorState ? m_pMonitorState->thruRing : nullptr) {
                DWORD number = MessageRingWrite(ring, messages[m], length);
                if (number)
                    HandToOutput(target, TM_OUT_LONG_MESSAGE,
                                 MessageRingWParam(source | static_cast<WPARAM>(length), number),
                                 reinterpret_cast<LPARAM>(MessageRingSlot(ring, number)));
            }
        }
    }
}

void CInputMIDI::ForwardLongMessage(const BYTE* bytes, int length, WPARAM source)
{
    if (!bytes || length <= 0)
        return;
    // Longer input is cut to one ring slot; callers pass what arrived in one piece.
    length = std::min(length, MESSAGE_RING_SLOT_SIZE);
    // Recorded before the routing, so the log holds the message even if nobody else takes it.
    if (m_InputLog.IsOpen())
        RecordMessage(bytes, length, source);
    const MONITOR_STATE_TYPE* state = m_pMonitorState;
    bool thruActive = m_ThruActive[0].load() || m_ThruActive[1].load();
    // A piece of a long SysEx goes on as it came: the output keeps the SysEx whole on the wire.
    if ((source == OUT_MESSAGE_PROGRAM_MADE || (state && EchoOf(state->echoSysEx))) && thruActive) {
        // What the instrument sent (its replies among it) never goes back to it: a reply would
        // reach it as a write. Other targets get it.
        COutputMIDI* own = source != OUT_MESSAGE_PROGRAM_MADE && m_pBound ? m_pBound->GetOutputThread() : nullptr;
        PostThruLong(bytes, length, source, false, own ? own->m_nThreadID : 0);
    }
    bool controller = state ? state->controller != 0 : (m_pBound && m_pBound->IsController());
    // An instrument's SysEx goes on to processing in any case, a controller's only while the
    // monitor or a recording is on.
    if (!(m_Forward.load() || !controller) || !m_pApp)
        return;
    DWORD arrangerThread = 0;
    if (CInstrument* active = m_pApp->GetActiveArranger())
        arrangerThread = m_pApp->GetProcessThreadId(active->m_TypeId);
    // A controller's SysEx reaches its own processing thread too, as its short messages do.
    DWORD controllerThread = m_pController ? m_pApp->GetProcessThreadId(m_InstrumentId) : 0;
    if (!arrangerThread && !controllerThread)
        return;
    MESSAGE_RING* ring = state ? state->inputRing : (m_pBound ? m_pBound->m_InputRing : nullptr);
    if (!ring)
        return;
    // One slot serves both processing threads, so the message is written only once.
    DWORD number = WriteInputRing(ring, bytes, length);
    if (!number)
        return;
    WPARAM wParam = ProcMessageWParam(m_InstrumentId, length, 0, number);
    // Here lParam is the index of the slot, not its address as in PostThruLong; the reader of
    // TM_PROC_MIDI_IN has to resolve it in the ring.
    LPARAM slot = MessageRingSlotIndex(number);
    const DWORD arrival = CurrentMessageTime();
    bool posted = false;
    if (arrangerThread)
        posted = PostThreadMessageAt(arrangerThread, TM_PROC_MIDI_IN, wParam, slot, arrival);
    // If both threads are the same one, it gets the message once. The post stands before the || so
    // that it happens even when the first has succeeded.
    if (controllerThread && controllerThread != arrangerThread)
        posted = PostThreadMessageAt(controllerThread, TM_PROC_MIDI_IN, wParam, slot, arrival) || posted;
    if (!posted)
        MessageRingRelease(ring, number);  // no reader: the slot must not hold up the next writer
}

DWORD CInputMIDI::WriteInputRing(MESSAGE_RING* ring, const BYTE* bytes, int length)
{
    // A burst of replies (999 names back to back) outruns the processing thread now and then: this
    // thread waits (bounded) for the slot to be taken rather than overwrite a reply. A reader that
    // let a wait run out is held up (a dialog of its evaluation): until it takes messages again,
    // what comes overwrites without waiting, so that this thread keeps up with its port.
    return MessageRingWriteUnlessStalled(ring, bytes, length, CInstrument::GetSlotWaitBound(), &m_InputRingStalled, true);
}

void CInputMIDI::OnInjectShort(WPARAM wParam, LPARAM lParam)
{
    // wParam holds part and sub-part, lParam row and value: 0x00020003 and 0x00640007 mean part 3,
    // sub-part 2, row 7, value 100.
    int part = static_cast<int>(wParam & 0xFFFF);
    int subPart = static_cast<int>(wParam >> 16 & 0xFF);
    int row = static_cast<int>(lParam & 0xFFFF);
    int value = static_cast<int>(lParam >> 16 & 0xFF);
    // Values are injected only for arrangers; for any other instrument, and before OnInit, the
    // request is ignored.
    if (!m_pArranger || part < 0 || part >= m_pArranger->m_PartCount)
        return;
    // The program row needs its own status, because ClassifyShortMessage tells program changes and
    // controllers apart by it. The message itself is 0, as row and value carry the content.
    if (row == PART_PARAMETER_PROGRAM)
        ProcessShortMessage(0, INPUT_INJECTED_PROGRAM, PART_PARAMETER_PROGRAM, value, part, subPart);
    else
        ProcessShortMessage(0, INPUT_INJECTED_CONTROLLER, row, value, part, subPart);
}

bool IsStatusDataReply(const BYTE* bytes, int length)
{
    static constexpr BYTE kHead[] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x00};
    // The length is tested before the bytes are read, so short input and null give false. Byte 6
    // lies between the fixed head and byte 7 and is not compared, so it may have any value.
    return bytes && length >= 23 && std::memcmp(bytes, kHead, sizeof(kHead)) == 0 && bytes[7] == 0x6E;
}
