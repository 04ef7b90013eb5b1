/*
 * Turns every queued input message into plain bytes and hands them to the monitor row and, while
 * the controller records, to its capture track. Short messages are unpacked from the thread
 * message; long ones are fetched from the controller's input ring by number and pass through the
 * SysEx joiner first. Until an attach request has bound a controller, input is only counted as
 * blocked. A long message dropped unread gives its ring slot back, both while running and when the
 * queue is emptied at exit.
 */
#include "app/instruments/CProcessController.h"

#include <cstring>
#include <mutex>

#include "app/instruments/CController.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CMidiCapture.h"
#include "app/midi/MessageRing.h"
#include "app/shared/SongPosition.h"
#include "app/shared/TaskState.h"
#include "app/shared/ThreadMessages.h"
#include "platform/base/Log.h"
#include "platform/thread/ThreadMessages.h"
#include "suite/CEventMIDI.h"

namespace {

bool IsThreadPriority(int value)
{
    // The idle and time-critical levels lie outside the lowest-to-highest range, so they are
    // tested separately; a value such as 5 is refused.
    return value == THREAD_PRIORITY_IDLE || value == THREAD_PRIORITY_TIME_CRITICAL ||
           (value >= THREAD_PRIORITY_LOWEST && value <= THREAD_PRIORITY_HIGHEST);
}

} // namespace

BEGIN_THREAD_MESSAGE_MAP(CProcessController, CWorkerThread)
    ON_THREAD_MESSAGE(TM_PROC_MIDI_IN, OnProcessMidiIn)
    ON_THREAD_MESSAGE(TM_PROC_CONTROL, OnProcessControl)
    ON_THREAD_MESSAGE(TM_PROC_TERMINATE, OnProcessTerminate)
    ON_THREAD_MESSAGE(TM_WORKER_TERMINATE, OnProcessTerminate)
END_THREAD_MESSAGE_MAP()

CProcessController::CProcessController(CInstrumentApplication* app) : m_pApp(app) {}

CProcessController::~CProcessController() = default;

int CProcessController::PlaceInBuffer(int index, int length)
{
    // A message is never split across the buffer's end. With length 3, index 2037 still fits (2037
    // + 3 = 2040), while index 2038 would reach 2041 and goes to 0.
    if (index < 0 || index + length > kBufferSize)
        return 0;
    return index;
}

bool CProcessController::InitInstance()
{
    // The monitor rows and the capture go through the application: without it nothing to serve.
    if (!m_pApp)
        return false;
    m_pController.store(nullptr);
    return CWorkerThread::InitInstance();
}

int CProcessController::ExitInstance()
{
    ReleaseQueued();
    return CWorkerThread::ExitInstance();
}

// Empties the queue, removing messages of every kind. Only long input messages hold a ring slot,
// and the slot can be found only through the attached controller, so without one they are just
// discarded.
void CProcessController::ReleaseQueued()
{
    CController* controller = m_pController.load();
    MSG msg;
    while (Queue().Peek(&msg, true)) {
        if (msg.message == TM_PROC_MIDI_IN && !ProcMessageIsShort(msg.wParam) && controller && controller->m_InputRing)
            MessageRingRelease(controller->m_InputRing, MessageRingNumberOf(msg.wParam));
    }
}

void CProcessController::Attach(int id)
{
    // An invalid or unknown id detaches the thread: the null pointer is stored too, and later
    // input counts as blocked.
    CController* controller = IsControllerId(id) ? m_pApp->FindController(id) : nullptr;
    m_pController.store(controller);
    if (!controller)
        return;
    CString name;
    name.Format("Thread %u created by controller %s", static_cast<unsigned>(m_nThreadID),
                controller->GetModelName().GetString());
    LogWrite(LogCategory::Thread, "%s", name.GetString());
    m_WriteIndex.store(0);
    m_Counter = 0;
}

void CProcessController::OnProcessControl(WPARAM wParam, LPARAM lParam)
{
    if (wParam == PROC_CONTROL_PRIORITY) {
        // The mode changes post numbers that are no thread priorities: logged, the priority kept.
        const int priority = static_cast<int>(lParam);
        if (IsThreadPriority(priority))
            SetThreadPriority(priority);
        else
            LogWrite(LogCategory::Thread, "MIDI PROCESS: priority %d asked for, %d kept", priority, GetThreadPriority());
    } else if (wParam == PROC_CONTROL_ATTACH)
        Attach(static_cast<int>(lParam));
}

bool CProcessController::InputAllowed() const
{
    // The state indexes a table, so its range is checked first; an invalid state blocks input.
    int state = m_pApp->GetTaskState();
    return IsValidTaskState(state) && TaskStateTable[state].InputAllowed != 0;
}

int CProcessController::TimeStamp() const
{
    // While the online monitor captures a MIDI IN: milliseconds from that capture's start to the
    // message's arrival; else the editors' play position.
    CMidiCapture* monitor = m_pApp->GetOnlineMonitor();
    if (monitor && monitor->GetInKind() != CAPTURE_NONE)
        return static_cast<int>(monitor->CaptureTimeAt(CurrentMessageTime()));
    return SongPosition.load(std::memory_order_relaxed);
}

void CProcessController::OnProcessMidiIn(WPARAM wParam, LPARAM lParam)
{
    CController* controller = m_pController.load();
    const bool isShort = ProcMessageIsShort(wParam);
    const DWORD number = MessageRingNumberOf(wParam);
    // A blocked long message still occupies its slot in the input ring, so the slot is released
    // here.
    if (!controller || !InputAllowed()) {
        m_Blocked.fetch_add(1, std::memory_order_relaxed);
        if (!isShort && controller && controller->m_InputRing)
            MessageRingRelease(controller->m_InputRing, number);
        return;
    }
    // Taken for each piece that arrives, so a SysEx joined from several pieces is captured with
    // the time of the piece that completed it.
    const int time = TimeStamp();
    BYTE longBytes[MESSAGE_RING_SLOT_SIZE];
    const BYTE* bytes = nullptr;
    int length = ProcMessageLength(wParam);
    if (isShort) {
        if (length < 1 || length > 3)
            return;
        int index = m_WriteIndex.load(std::memory_order_relaxed);
        int place = PlaceInBuffer(index, length);
        if (place != index)
            m_Wraps.fetch_add(1, std::memory_order_relaxed);
        // The first MIDI byte sits in the lowest bits: lParam 0x00403C90 with length 3 gives 90 3C
        // 40.
        for (int i = 0; i < length; ++i)
            m_Buffer[place + i] = static_cast<BYTE>(static_cast<DWORD>(lParam) >> (8 * i));
        bytes = &m_Buffer[place];
        // The index may come to rest at 2040, just past the end; the next message then starts
        // again at 0.
        m_WriteIndex.store(place + length, std::memory_order_relaxed);
    } else {
        MESSAGE_RING* ring = controller->m_InputRing;
        if (!ring)
            return;
        // The slot in lParam must agree with the one derived from the message number; on a
        // mismatch the message is released unread.
        if (lParam < 0 || lParam >= MESSAGE_RING_SLOTS || MessageRingSlotIndex(number) != static_cast<int>(lParam)) {
            MessageRingRelease(ring, number);
            return;
        }
        if (!MessageRingRead(ring, number, longBytes, &length)) {
            // The old count is tested, so losses 1, 65, 129 and so on are logged and a burst does
            // not flood the log.
            if (m_Lost.fetch_add(1, std::memory_order_relaxed) % 64 == 0)
                LogWrite(LogCategory::Midi, "MIDI PROCESS %s: message %u of the input ring was overwritten before it "
                         "was handled", controller->GetModelName().GetString(), static_cast<unsigned>(number));
            return;
        }
        // While a SysEx is incomplete the joiner returns false and nothing more happens; otherwise
        // bytes and length are set to what it hands back.
        if (length <= 0 || !m_SysEx.Take(longBytes, length, &bytes, &length))
            return;
    }
    ++m_Counter;
    m_Handled.fetch_add(1, std::memory_order_relaxed);

    if (controller->m_MonitorState.monitorIn.load(std::memory_order_relaxed))
        m_pApp->AddMonitorEvent(controller->m_TypeId, bytes, length, 0);

    if (controller->m_InRecording.load(std::memory_order_relaxed)) {
        CEventMIDI event;
        const short n = static_cast<short>(length);
        if (event.SetFromBytes(bytes, &n) != 0)
            return;
        event.SetTicks(time);
        int result;
        {
            // The lock covers only the append; building the event, freeing its data and notifying
            // the monitor happen outside it.
            std::lock_guard<std::mutex> lock(CaptureTrackLock());
            result = controller->m_InRecordTrack.AppendEvent(&event);
        }
        event.DataFree();
        if (result != 0)
            return;
        // Reached only after a successful append, so the counter and the notification stand for
        // events really in the track.
        m_Captured.fetch_add(1, std::memory_order_relaxed);
        if (CMidiCapture* monitor = m_pApp->GetOnlineMonitor())
            monitor->NotifyEventsReceived(controller->m_TypeId);
    }
}

void CProcessController::OnProcessTerminate(WPARAM, LPARAM)
{
    // Serves both terminate messages of the map. The controller is told to release this thread
    // before the thread ends.
    CController* controller = m_pController.load();
    if (controller) {
        controller->ReleaseProcessThread(this);
        LogWrite(LogCategory::Thread, "  MIDI PROCESS:\x8D %s: \x90Terminate Thread   \n",
                 controller->GetModelName().GetString());
    } else {
        LogWrite(LogCategory::Thread, "  MIDI PROCESS: \x8D No Instrument: \x90 Terminate Thread   \n");
    }
    AfxEndThread(0);
}
