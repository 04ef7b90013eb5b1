// CProcessZorvanQL: the thread, its messages, monitor rows, recording and hand-shakes.
#include "app/arranger/CProcessZorvanQL.h"

#include <cstring>

#include "app/arranger/CArrangerApplication.h"
#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CInputMIDI.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CMidiCapture.h"
#include "app/midi/MessageRing.h"
#include "app/shared/TaskState.h"
#include "app/shared/ThreadMessages.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/thread/ThreadMessages.h"

namespace {

constexpr int kControlPriority = 21;
constexpr int kControlCounting = 5;

// Sets the input thread's performance event when it goes out of scope, whatever path the handler
// took: the input thread that posted the selection waits for it.
class PerformanceEventGuard {
public:
    explicit PerformanceEventGuard(CInputMIDI* input) : m_Input(input) {}
    ~PerformanceEventGuard()
    {
        if (m_Input)
            m_Input->GetPerformanceEvent()->SetEvent();
    }
    PerformanceEventGuard(const PerformanceEventGuard&) = delete;
    PerformanceEventGuard& operator=(const PerformanceEventGuard&) = delete;

private:
    CInputMIDI* m_Input;
};

} // namespace

BEGIN_THREAD_MESSAGE_MAP(CProcessZorvanQL, CWorkerThread)
    ON_THREAD_MESSAGE(TM_PROC_MIDI_IN, OnProcessMidiIn)
    ON_THREAD_MESSAGE(TM_PROC_MIDI_OUT_ECHO, OnProcessMidiOut)
    ON_THREAD_MESSAGE(TM_PROC_PERFORMANCE_SELECT, OnSelectPerformance)
    ON_THREAD_MESSAGE(TM_PROC_PERFORMANCE_LIST_ID, OnPerformanceListChanged)
    ON_THREAD_MESSAGE(TM_PROC_CONTROL, OnProcessControl)
    ON_THREAD_MESSAGE(TM_PROC_TERMINATE, OnProcessTerminate)
    ON_THREAD_MESSAGE(TM_WORKER_TERMINATE, OnProcessTerminate)
END_THREAD_MESSAGE_MAP()

CProcessZorvanQL::CProcessZorvanQL(CInstrumentApplication* app, int instrumentId)
    : m_pApp(app), m_ArrangerApp(ArrangerApplication(app)), m_InstrumentId(instrumentId)
{
}

CProcessZorvanQL::~CProcessZorvanQL() = default;

bool CProcessZorvanQL::InitInstance()
{
    // Without the application or its arranger there is nothing to serve. The monitor rows go
    // through the application, so the thread runs without a main window too.
    if (!m_pApp)
        return false;
    m_pInstrument = FindArrangerQL(m_pApp, m_InstrumentId);
    if (!m_pInstrument)
        return false;
    CString name;
    name.Format("Thread %u created by instrument %s", static_cast<unsigned>(m_nThreadID),
                m_pInstrument->m_ModelName.GetString());
    LogWrite(LogCategory::Thread, "%s", name.GetString());
    m_PerformancesReceived.store(0);
    m_CountPerformances.store(false);
    return CWorkerThread::InitInstance();
}

int CProcessZorvanQL::ExitInstance()
{
    ReleaseQueued();
    return CWorkerThread::ExitInstance();
}

MESSAGE_RING* CProcessZorvanQL::InputRingOf(int senderId)
{
    if (senderId >= 0 && senderId <= 3)
        return &InputRings[senderId];
    if (senderId <= -101 && senderId >= -103)
        return &InputRings[4 + (-101 - senderId)];
    if (senderId == -1)
        return &InputRings[7];
    return nullptr;
}

MESSAGE_RING* CProcessZorvanQL::OutputRingOf(int senderId)
{
    return senderId >= 0 && senderId <= 3 ? &OutputRings[senderId] : nullptr;
}

bool CProcessZorvanQL::TakeMessage(WPARAM wParam, LPARAM lParam, MESSAGE_RING* ring, BYTE* bytes, int* length)
{
    *length = 0;
    if (ProcMessageIsShort(wParam)) {
        int n = ProcMessageLength(wParam);
        if (n < 1 || n > 3)
            return false;
        for (int i = 0; i < n; ++i)
            bytes[i] = static_cast<BYTE>(static_cast<DWORD>(lParam) >> (8 * i));
        *length = n;
        return true;
    }
    const DWORD number = MessageRingNumberOf(wParam);
    if (!ring)
        return false;
    if (lParam < 0 || lParam >= MESSAGE_RING_SLOTS || MessageRingSlotIndex(number) != static_cast<int>(lParam)) {
        MessageRingRelease(ring, number);
        return false;
    }
    if (!MessageRingRead(ring, number, bytes, length)) {
        // Overwritten before it was handled: counted, never taken for the newer message.
        if (m_RepliesLost.fetch_add(1) % 64 == 0)
            LogWrite(LogCategory::Midi, "MIDI PROCESS %d: message %u of a ring was overwritten before it was "
                     "handled (%u lost so far)", m_InstrumentId, static_cast<unsigned>(number),
                     static_cast<unsigned>(m_RepliesLost.load()));
        return false;
    }
    return *length > 0;
}

void CProcessZorvanQL::ReleaseQueued()
{
    MSG msg;
    while (Queue().Peek(&msg, true)) {
        if ((msg.message == TM_PROC_MIDI_IN || msg.message == TM_PROC_MIDI_OUT_ECHO) && !ProcMessageIsShort(msg.wParam)) {
            int sender = ProcMessageSenderId(msg.wParam);
            MESSAGE_RING* ring = msg.message == TM_PROC_MIDI_IN ? InputRingOf(sender) : OutputRingOf(sender);
            if (ring)
                MessageRingRelease(ring, MessageRingNumberOf(msg.wParam));
        }
    }
}

bool CProcessZorvanQL::InputAllowed() const
{
    int state = m_pApp->GetTaskState();
    return IsValidTaskState(state) && TaskStateTable[state].InputAllowed != 0;
}

void CProcessZorvanQL::OnProcessMidiIn(WPARAM wParam, LPARAM lParam)
{
    Take(TM_PROC_MIDI_IN, wParam, lParam, CurrentMessageTime());
    HandleTaken();
}

void CProcessZorvanQL::OnProcessMidiOut(WPARAM wParam, LPARAM lParam)
{
    Take(TM_PROC_MIDI_OUT_ECHO, wParam, lParam, CurrentMessageTime());
    HandleTaken();
}

void CProcessZorvanQL::Take(UINT message, WPARAM wParam, LPARAM lParam, DWORD time)
{
    const int sender = ProcMessageSenderId(wParam);
    const bool received = message == TM_PROC_MIDI_IN;
    const bool isLong = !ProcMessageIsShort(wParam);
    MESSAGE_RING* ring = received ? InputRingOf(sender) : OutputRingOf(sender);
    // Received messages wait while the task state blocks input; the echo's rows always go on.
    const bool blocked = received && !InputAllowed();
    if (blocked)
        m_MessagesBlocked.fetch_add(1);
    Joined* joined = isLong ? JoinedOf(message, sender) : nullptr;
    if (m_TakenCount == kTakenCapacity) {
        // Reached only while a dialog of the evaluation holds the queue.
        if (isLong && ring)
            MessageRingRelease(ring, MessageRingNumberOf(wParam));
        if (joined)
            joined->pieceLost = true;
        if (!blocked)
            m_RepliesLost.fetch_add(1);
        return;
    }
    Taken& taken = m_Taken[(m_TakenFirst + m_TakenCount) % kTakenCapacity];
    bool whole = false;
    if (!blocked)
        whole = TakeMessage(wParam, lParam, ring, taken.bytes, &taken.length);
    else if (isLong && ring)
        MessageRingRelease(ring, MessageRingNumberOf(wParam));
    // A long message not taken stays in the queue as lost: the SysEx it is a piece of is dropped
    // in its place, never put together without it.
    if (!whole && !isLong)
        return;
    if (!whole)
        taken.length = 0;
    taken.lost = !whole;
    taken.lostBefore = joined && joined->pieceLost;
    if (joined)
        joined->pieceLost = false;
    taken.message = message;
    taken.wParam = wParam;
    taken.sender = sender;
    taken.time = time;
    ++m_TakenCount;
}

void CProcessZorvanQL::TakeQueued()
{
    MSG msg;
    while (m_TakenCount < kTakenCapacity && Queue().Peek(&msg, false) &&
           (msg.message == TM_PROC_MIDI_IN || msg.message == TM_PROC_MIDI_OUT_ECHO)) {
        if (!Queue().Peek(&msg, true))
            break;
        Take(msg.message, msg.wParam, msg.lParam, msg.time);
    }
}

void CProcessZorvanQL::HandleTaken()
{
    // A dialog of the evaluation may pump this thread's calls: the outer loop keeps the order.
    if (m_Handling)
        return;
    m_Handling = true;
    while (m_TakenCount > 0) {
        TakeQueued();
        const Taken taken = m_Taken[m_TakenFirst];
        m_TakenFirst = (m_TakenFirst + 1) % kTakenCapacity;
        --m_TakenCount;
        if (taken.message == TM_PROC_MIDI_IN)
            HandleReceived(taken);
        else
            HandleEchoed(taken);
    }
    m_Handling = false;
}

CProcessZorvanQL::Joined* CProcessZorvanQL::JoinedOf(UINT message, int senderId)
{
    if (message == TM_PROC_MIDI_OUT_ECHO)
        return &m_Echoed;  // only this arranger's own output thread echoes to it
    if (senderId >= 0 && senderId < kJoinedSenders - 1)
        return &m_Received[senderId];
    return senderId == INSTRUMENT_GM ? &m_Received[kJoinedSenders - 1] : nullptr;
}

bool CProcessZorvanQL::Join(Joined* joined, const Taken& taken, const BYTE** bytes, int* length)
{
    if (!joined)
        return false;
    if (taken.lostBefore || taken.lost)
        joined->sysEx.Break();
    if (taken.lost)
        return false;
    return joined->sysEx.Take(taken.bytes, taken.length, bytes, length);
}

void CProcessZorvanQL::HandleReceived(const Taken& taken)
{
    // A controller's own processing thread lists and records what it sends.
    if (IsControllerId(taken.sender))
        return;
    const BYTE* bytes = taken.bytes;
    int length = taken.length;
    if (!ProcMessageIsShort(taken.wParam) && !Join(JoinedOf(taken.message, taken.sender), taken, &bytes, &length))
        return;
    const bool controlNoEcho = (taken.wParam & PROC_MESSAGE_CONTROL_NO_ECHO) != 0;
    // Listed on the tab of the instrument that sent it while that instrument's MIDI IN switch is on.
    CInstrument* sender = m_pApp->FindInstrument(taken.sender);
    if (sender && sender->m_MonitorState.monitorIn.load() && !controlNoEcho)
        m_pApp->AddMonitorEvent(taken.sender, bytes, length, 0);
    // Into the recording of the instrument that received it (the online monitor's own input thread:
    // the General MIDI instrument's).
    const int receiver = taken.sender == CAPTURE_MONITOR_THREAD_ID ? INSTRUMENT_GM : taken.sender;
    CInstrument* recorded = m_pApp->FindInstrument(receiver);
    if (recorded && recorded->m_InRecording.load())
        m_ArrangerApp.RecordTrafficEvent(receiver, 0, bytes, length, taken.time);
    // A SysEx reply without its F0. Only this arranger's own replies change its model.
    if (length > 3 && taken.sender == m_InstrumentId) {
        m_RepliesEvaluated.fetch_add(1);
        EvaluateSysExReply(bytes + 1, length - 1);
    }
}

void CProcessZorvanQL::HandleEchoed(const Taken& taken)
{
    const BYTE* bytes = taken.bytes;
    int length = taken.length;
    if (!ProcMessageIsShort(taken.wParam) && !Join(JoinedOf(taken.message, taken.sender), taken, &bytes, &length))
        return;
    m_EchoesHandled.fetch_add(1);
    CInstrumentQL* instrument = m_pInstrument;
    if (instrument->m_MonitorState.monitorOut.load())
        m_pApp->AddMonitorEvent(m_InstrumentId, bytes, length, 1);
    if (instrument->m_OutRecording.load())
        m_ArrangerApp.RecordTrafficEvent(m_InstrumentId, 1, bytes, length, taken.time);
}

void CProcessZorvanQL::OnSelectPerformance(WPARAM wParam, LPARAM lParam)
{
    // The input thread that posted this waits for its event: set on every path.
    CInputMIDI* input = nullptr;
    if (CInstrument* poster = m_pApp->FindInstrument(static_cast<std::int16_t>(wParam & 0xFFFF)))
        input = poster->GetInputThread();
    if (!input)
        input = m_pInstrument->GetInputThread();
    PerformanceEventGuard guard(input);
    const int key = static_cast<int>(lParam & 0xFFFFFF);
    EvaluatePerformanceSelection(m_pInstrument, 0, nullptr, nullptr, &key);
}

void CProcessZorvanQL::OnPerformanceListChanged(WPARAM wParam, LPARAM lParam)
{
    CInstrumentQL* instrument = m_pInstrument;
    if (static_cast<std::int16_t>(wParam & 0xFFFF) != m_InstrumentId)
        return;
    const int number = static_cast<int>(lParam);
    CPerformanceLists& lists = instrument->m_PerformanceLists;
    if (number == lists.GetListNumber())
        return;
    lists.SetListNumber(number);
    instrument->SetRefreshFlag(QL_REFRESH_PERFORMANCES, true);
}

void CProcessZorvanQL::OnProcessControl(WPARAM wParam, LPARAM lParam)
{
    if (wParam == kControlPriority) {
        if (IsThreadPriorityValue(lParam))
            SetThreadPriority(static_cast<int>(lParam));
        else
            LogWrite(LogCategory::Thread, "Processing thread: priority request %d kept at %d\n", static_cast<int>(lParam),
                     GetThreadPriority());
    } else if (wParam == kControlCounting) {
        if (lParam == 1) {
            m_PerformancesReceived.store(0);
            m_CountPerformances.store(true);
        } else {
            m_CountPerformances.store(false);
        }
        if (CEvent* event = m_pInstrument->GetEvent(EVENT_PROCESS_ACK))
            event->SetEvent();
    }
}

void CProcessZorvanQL::OnProcessTerminate(WPARAM, LPARAM)
{
    CInstrumentQL* instrument = m_pInstrument;
    if (instrument && instrument->GetProcessThread() == this) {
        instrument->ReleaseProcessThread(this);
        LogWrite(LogCategory::Thread, "  MIDI PROCESS:\x8D %s: \x90Terminate Thread   \n",
                 instrument->m_ModelName.GetString());
    } else {
        LogWrite(LogCategory::Thread, "  MIDI PROCESS: \x8D No Instrument: \x90 Terminate Thread   \n");
    }
    AfxEndThread(0);
}
