/*
 * Runs fake MIDI output and input threads whose message maps route each listed thread message to a
 * handler. The handler logs the post and, where a caller waits for an answer, updates the port
 * state or part tables and then sets an event. Logging comes before the event, so a test woken by
 * it finds the post in the log. The log and the behaviour switches are shared between test and
 * thread, which is why both guard their state with locks or atomics.
 */
#include "tests/app/instruments/StandInThreads.h"

#include <chrono>

#include "app/instruments/Instruments.h"
#include "app/midi/MessageRing.h"
#include "app/shared/ThreadMessages.h"
#include "platform/midi/MidiTypes.h"
#include "platform/thread/CEvent.h"

void StandInLog::Add(StandInPost post)
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Posts.push_back(std::move(post));
    }
    // Called after the lock is let go, so that a woken waiter can take it at once. All waiters are
    // woken because each may wait for another id or count.
    m_Changed.notify_all();
}

std::vector<StandInPost> StandInLog::Posts() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Posts;
}

std::vector<StandInPost> StandInLog::Posts(UINT message) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    std::vector<StandInPost> posts;
    for (const StandInPost& post : m_Posts)
        if (post.message == message)
            posts.push_back(post);
    return posts;
}

std::vector<std::vector<BYTE>> StandInLog::Messages() const
{
    std::vector<std::vector<BYTE>> sent;
    for (const StandInPost& post : Posts()) {
        if (post.message == TM_OUT_LONG_MESSAGE) {
            sent.push_back(post.bytes);
        } else if (post.message == TM_OUT_SHORT_MESSAGE) {
            std::vector<BYTE> bytes;
            // The low four bits of wParam give the byte count and lParam holds the bytes lowest
            // first: count 3 with 0x643C90 gives 90 3C 64.
            const int length = static_cast<int>(post.wParam & 0xF);
            for (int i = 0; i < length; ++i)
                bytes.push_back(static_cast<BYTE>(post.lParam >> (8 * i)));
            sent.push_back(bytes);
        }
    }
    return sent;
}

bool StandInLog::WaitFor(size_t count, UINT message, int milliseconds) const
{
    std::unique_lock<std::mutex> lock(m_Lock);
    // The count covers all posts since the last Clear and is checked before the first wait, so
    // posts that came before the call are not missed. A timeout gives false.
    return m_Changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] {
        size_t n = 0;
        for (const StandInPost& post : m_Posts)
            if (!message || post.message == message)
                ++n;
        return n >= count;
    });
}

void StandInLog::Clear()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Posts.clear();
}

void StandInBehaviour::Release()
{
    {
        // stall is atomic, yet it changes under the lock: otherwise the notify could fall between
        // a waiter's check and its sleep, and that waiter would sit out its full 20 seconds.
        std::lock_guard<std::mutex> guard(lock);
        stall.store(false);
    }
    changed.notify_all();
}

void StandInBehaviour::WaitWhileStalled()
{
    std::unique_lock<std::mutex> guard(lock);
    changed.wait_for(guard, std::chrono::seconds(20), [&] { return !stall.load(); });
}

namespace {

// Reads the ring slot a message names; true when it was still there.
bool ReadSlot(WPARAM wParam, LPARAM lParam, std::vector<BYTE>* bytes)
{
    BYTE buffer[MESSAGE_RING_SLOT_SIZE];
    int length = 0;
    // lParam carries the slot's address and wParam the message's number. On failure *bytes keeps
    // what it held, which is empty for both callers.
    if (!MessageRingReadSlot(reinterpret_cast<const void*>(lParam), MessageRingNumberOf(wParam), buffer, &length))
        return false;
    bytes->assign(buffer, buffer + length);
    return true;
}

} // namespace

BEGIN_THREAD_MESSAGE_MAP(StandInOutput, COutputMIDI)
    ON_THREAD_MESSAGE(TM_OUT_INIT, OnInit)
    ON_THREAD_MESSAGE(TM_OUT_CONNECT, OnConnect)
    ON_THREAD_MESSAGE(TM_OUT_DISCONNECT, OnDisconnect)
    ON_THREAD_MESSAGE(TM_OUT_SHORT_MESSAGE, OnShort)
    ON_THREAD_MESSAGE(TM_OUT_LONG_MESSAGE, OnLong)
    ON_THREAD_MESSAGE(TM_OUT_PANE_ECHO_OFF, OnPaneEchoOff)
    ON_THREAD_MESSAGE(TM_OUT_CAPTURE_ECHO_OFF, OnCaptureEchoOff)
    ON_THREAD_MESSAGE(TM_OUT_TERMINATE, OnTerminate)
END_THREAD_MESSAGE_MAP()

StandInOutput::StandInOutput(std::shared_ptr<StandInLog> log, std::shared_ptr<StandInBehaviour> behaviour)
    : m_Log(std::move(log)), m_Behaviour(std::move(behaviour))
{
}

void StandInOutput::SetInstrumentEvent(int event)
{
    if (CInstrument* instrument = GetInstrument())
        instrument->GetEvent(event)->SetEvent();
}

void StandInOutput::OnInit(WPARAM wParam, LPARAM lParam)
{
    m_Log->Add({TM_OUT_INIT, wParam, lParam, {}, false});
    SetInstrumentEvent(EVENT_OUTPUT_READY);
}

void StandInOutput::OnConnect(WPARAM wParam, LPARAM lParam)
{
    m_Log->Add({TM_OUT_CONNECT, wParam, lParam, {}, false});
    // The error code and port state are stored before the event, so a caller woken by it reads the
    // new values. A connect error is answered too, but the port is not marked open. Without
    // answerConnect a good connect still opens the port and just the event is missing.
    m_ErrorCode.store(m_Behaviour->connectError.load());
    if (!m_ErrorCode.load())
        m_PortOpen.store(1);
    if (m_Behaviour->answerConnect.load())
        SetInstrumentEvent(EVENT_PORT_OPENED);
}

void StandInOutput::OnDisconnect(WPARAM wParam, LPARAM lParam)
{
    m_Log->Add({TM_OUT_DISCONNECT, wParam, lParam, {}, false});
    // Unlike a connect, an unanswered disconnect changes nothing: the port stays marked open.
    if (m_Behaviour->answerDisconnect.load()) {
        m_PortOpen.store(0);
        SetInstrumentEvent(EVENT_PORT_CLOSED);
    }
}

void StandInOutput::OnShort(WPARAM wParam, LPARAM lParam)
{
    m_Log->Add({TM_OUT_SHORT_MESSAGE, wParam, lParam, {}, false});
}

void StandInOutput::OnLong(WPARAM wParam, LPARAM lParam)
{
    // The stall comes before the slot is read and the post logged. While it lasts the log does not
    // show the message and the ring may reuse its slot; slotRead is then false.
    if (m_Behaviour->stall.load())
        m_Behaviour->WaitWhileStalled();
    StandInPost post{TM_OUT_LONG_MESSAGE, wParam, lParam, {}, false};
    post.slotRead = ReadSlot(wParam, lParam, &post.bytes);
    m_Log->Add(std::move(post));
}

void StandInOutput::OnPaneEchoOff(WPARAM wParam, LPARAM lParam)
{
    m_Log->Add({TM_OUT_PANE_ECHO_OFF, wParam, lParam, {}, false});
}

void StandInOutput::OnCaptureEchoOff(WPARAM wParam, LPARAM lParam)
{
    m_Log->Add({TM_OUT_CAPTURE_ECHO_OFF, wParam, lParam, {}, false});
}

void StandInOutput::OnTerminate(WPARAM wParam, LPARAM lParam)
{
    m_Log->Add({TM_OUT_TERMINATE, wParam, lParam, {}, false});
    if (CInstrument* instrument = GetInstrument()) {
        // The instrument lets go of this thread before the ended event, so whoever wakes on it
        // finds that done. AfxEndThread comes last because the thread object deletes itself as it
        // ends.
        instrument->ReleaseOutputThread(this);
        instrument->GetEvent(EVENT_OUTPUT_ENDED)->SetEvent();
    }
    AfxEndThread(0);
}

BEGIN_THREAD_MESSAGE_MAP(StandInInput, CInputMIDI)
    ON_THREAD_MESSAGE(TM_IN_INIT, OnInit)
    ON_THREAD_MESSAGE(TM_IN_CONNECT, OnConnect)
    ON_THREAD_MESSAGE(TM_IN_DISCONNECT, OnDisconnect)
    ON_THREAD_MESSAGE(TM_IN_THRU, OnThru)
    ON_THREAD_MESSAGE(TM_IN_LUT_SET, OnTable)
    ON_THREAD_MESSAGE(TM_IN_RESET_COUNTERS, OnResetCounters)
    ON_THREAD_MESSAGE(TM_IN_PART_MESSAGE, OnPartMessage)
    ON_THREAD_MESSAGE(TM_IN_LUT_SET_CC, OnSetSound)
    ON_THREAD_MESSAGE(TM_IN_MONITOR_OFF, OnMonitorOff)
    ON_THREAD_MESSAGE(TM_IN_RECORD_OFF, OnRecordOff)
    ON_THREAD_MESSAGE(TM_IN_PRIORITY, OnPriorityRequest)
    ON_THREAD_MESSAGE(MM_MIM_DATA, OnShortData)
    ON_THREAD_MESSAGE(TM_IN_TERMINATE, OnTerminate)
END_THREAD_MESSAGE_MAP()

StandInInput::StandInInput(std::shared_ptr<StandInLog> log, std::shared_ptr<StandInBehaviour> behaviour)
    : m_Log(std::move(log)), m_Behaviour(std::move(behaviour))
{
    // Set thruPorts before MakeInput if the thread is to start with a count; a later change shows
    // only at the next TM_IN_THRU that switches on.
    m_ThruPortCount.store(m_Behaviour->thruPorts.load());
}

void StandInInput::Record(UINT message, WPARAM wParam, LPARAM lParam)
{
    m_Log->Add({message, wParam, lParam, {}, false});
}

void StandInInput::SetInstrumentEvent(int event)
{
    if (CInstrument* instrument = GetInstrument())
        instrument->GetEvent(event)->SetEvent();
}

void StandInInput::OnInit(WPARAM wParam, LPARAM lParam)
{
    Record(TM_IN_INIT, wParam, lParam);
    SetInstrumentEvent(EVENT_INPUT_READY);
}

void StandInInput::OnConnect(WPARAM wParam, LPARAM lParam)
{
    Record(TM_IN_CONNECT, wParam, lParam);
    m_ErrorCode.store(m_Behaviour->connectError.load());
    if (!m_ErrorCode.load())
        m_PortOpen.store(1);
    if (m_Behaviour->answerConnect.load())
        SetInstrumentEvent(EVENT_PORT_OPENED);
}

void StandInInput::OnDisconnect(WPARAM wParam, LPARAM lParam)
{
    Record(TM_IN_DISCONNECT, wParam, lParam);
    if (m_Behaviour->answerDisconnect.load()) {
        m_PortOpen.store(0);
        SetInstrumentEvent(EVENT_PORT_CLOSED);
    }
}

void StandInInput::OnThru(WPARAM wParam, LPARAM lParam)
{
    Record(TM_IN_THRU, wParam, lParam);
    m_ThruPortCount.store(lParam == IN_THRU_ON ? m_Behaviour->thruPorts.load() : 0);
    SetInstrumentEvent(EVENT_THRU_SWITCHED);
}

void StandInInput::OnTable(WPARAM wParam, LPARAM lParam)
{
    Record(TM_IN_LUT_SET, wParam, lParam);
    // Without an answer the command is only logged: no table changes and no event is set.
    if (!m_Behaviour->answerTables.load())
        return;
    CInstrument* instrument = GetInstrument();
    // lParam carries the command in its low 16 bits and the part in the 12 above; the value starts
    // at bit 8 of wParam. For a reset, wParam 0x1000 gives value 0x10, whose bit 4 passes true to
    // ResetPartLuts.
    int command = static_cast<int>(lParam & 0xFFFF);
    int part = static_cast<int>(lParam >> 16 & 0xFFF);
    int value = static_cast<int>(wParam >> 8);
    // Null when the part is out of range or there are no parts. The sub-part commands then still
    // go to the table, but no event is set.
    CInstrumentPart* owner =
        instrument && part < instrument->m_PartCount && instrument->m_Parts ? instrument->m_Parts[part] : nullptr;
    PART_LUT* lut = GetPartLut(part);
    switch (command) {
    case LUT_COMMAND_RESET_TABLES:
        if (instrument)
            instrument->ResetPartLuts(GetPartLuts(), GetPartLutCount(), (value >> 4 & 1) != 0, nullptr);
        SetInstrumentEvent(EVENT_TABLES_RESET);
        break;
    case LUT_COMMAND_CLEAR_RECEIVED:
        SetInstrumentEvent(EVENT_RECEIVED_CLEARED);
        break;
    case LUT_COMMAND_CLEAR_DEFINED_FLAGS:
        SetInstrumentEvent(EVENT_DEFINED_CLEARED);
        break;
    case LUT_COMMAND_CREATE_SUB_PARTS:
        PartLutAllocSubParts(lut, value);
        if (owner)
            owner->m_Events[0].SetEvent();
        break;
    case LUT_COMMAND_REMOVE_SUB_PART:
        PartLutRemoveSubPart(lut, value);
        if (owner)
            owner->m_Events[1].SetEvent();
        break;
    case LUT_COMMAND_FREE_SUB_PARTS:
        PartLutFreeSubParts(lut);
        if (owner)
            owner->m_Events[2].SetEvent();
        break;
    default:
        break;
    }
}

void StandInInput::OnResetCounters(WPARAM wParam, LPARAM lParam)
{
    Record(TM_IN_RESET_COUNTERS, wParam, lParam);
    if (m_Behaviour->answerAcknowledge.load() && m_Behaviour->inputAck)
        m_Behaviour->inputAck->SetEvent();
}

void StandInInput::OnPartMessage(WPARAM wParam, LPARAM lParam)
{
    StandInPost post{TM_IN_PART_MESSAGE, wParam, lParam, {}, false};
    int kind = static_cast<int>(wParam & 0xF);
    // These three kinds carry their values in the parameters themselves; for them lParam is not a
    // slot address and must not be read as one.
    if (kind != PART_MESSAGE_PROGRAM && kind != PART_MESSAGE_CONTROLLER && kind != PART_MESSAGE_PATCH_KEY)
        post.slotRead = ReadSlot(wParam, lParam, &post.bytes);
    m_Log->Add(std::move(post));
}

// Handlers from here to OnShortData only log, so a test sees these posts through WaitFor or Posts,
// not through an event.
void StandInInput::OnSetSound(WPARAM wParam, LPARAM lParam)
{
    Record(TM_IN_LUT_SET_CC, wParam, lParam);
}

void StandInInput::OnPriorityRequest(WPARAM wParam, LPARAM lParam)
{
    Record(TM_IN_PRIORITY, wParam, lParam);
}

void StandInInput::OnMonitorOff(WPARAM wParam, LPARAM lParam)
{
    Record(TM_IN_MONITOR_OFF, wParam, lParam);
}

void StandInInput::OnRecordOff(WPARAM wParam, LPARAM lParam)
{
    Record(TM_IN_RECORD_OFF, wParam, lParam);
}

void StandInInput::OnShortData(WPARAM wParam, LPARAM lParam)
{
    Record(MM_MIM_DATA, wParam, lParam);
}

void StandInInput::OnTerminate(WPARAM wParam, LPARAM lParam)
{
    if (m_Behaviour->stall.load())  // a thread slow to end
        m_Behaviour->WaitWhileStalled();
    Record(TM_IN_TERMINATE, wParam, lParam);
    if (CInstrument* instrument = GetInstrument()) {
        instrument->ReleaseInputThread(this);
        instrument->GetEvent(EVENT_INPUT_ENDED)->SetEvent();
    }
    AfxEndThread(0);
}

COutputMIDI* StandInPair::MakeOutput()
{
    // A second call starts another thread on the same log and behaviour, so the posts of both mix
    // in one list.
    return AfxBeginThread<StandInOutput>(THREAD_PRIORITY_NORMAL, outLog, outBehaviour);
}

CInputMIDI* StandInPair::MakeInput()
{
    return AfxBeginThread<StandInInput>(THREAD_PRIORITY_NORMAL, inLog, inBehaviour);
}
