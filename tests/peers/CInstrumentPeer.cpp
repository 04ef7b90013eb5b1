/*
 * Turns a raw MIDI byte stream into whole messages, traces and checks them, and queues replies
 * that go out in order once due. Bytes enter through Receive, pass Parse, Complete and Dispatch
 * under m_Lock, and reach the virtual handlers, whose answers Reply puts into the outbox. FlushDue
 * empties the outbox through the installed sender, called by the receiving thread after parsing
 * and by the timer thread for later replies. Where both locks are needed, m_SendLock is taken
 * before m_Lock, so code holding m_Lock must not flush or send.
 */
#include "tests/peers/CInstrumentPeer.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <thread>
#include <utility>

#include "platform/base/MidiBytes.h"
#include "platform/midi/VirtualMidi.h"

// The peer's place on a virtual output. The output keeps it as long as it likes; Detach makes
// it forget the peer once a delivery in progress has ended.
class CInstrumentPeer::VirtualPort : public CVirtualPeer {
public:
    explicit VirtualPort(CInstrumentPeer* peer) : m_Peer(peer) {}
    void OnReceive(const BYTE* data, size_t length) override
    {
        // Held during the whole delivery, with the peer's own lock taken inside it. Detach must
        // therefore be called without the peer's lock, or the two threads could wait for each
        // other.
        std::lock_guard<std::mutex> guard(m_Lock);
        // The instrument runs in the program's process: where memory runs short for the program, a
        // message the instrument has no room for is lost, as on a wire, and never harms the sender.
        try {
            if (m_Peer)
                m_Peer->Receive(data, length);
        } catch (const std::bad_alloc&) {
        }
    }
    void Detach()
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Peer = nullptr;
    }

private:
    std::mutex m_Lock;
    CInstrumentPeer* m_Peer;
};

namespace {

// Looks for an exact name among the listed devices, so that OpenVirtual adds just the missing
// ones.
bool HasVirtualDevice(bool output, const std::string& name)
{
    auto backend = VirtualMidi::CreateBackend();
    UINT count = output ? backend->OutputCount() : backend->InputCount();
    for (UINT i = 0; i < count; ++i) {
        std::string listed;
        if ((output ? backend->OutputName(i, &listed) : backend->InputName(i, &listed)) && listed == name)
            return true;
    }
    return false;
}

bool IsIdentityRequest(const std::vector<BYTE>& m, BYTE device)
{
    // The size test comes first, so every index is valid. Byte 0 is not tested because Dispatch
    // has already found F0 there. With device 10, both F0 7E 10 06 01 F7 and F0 7E 7F 06 01 F7
    // match.
    return m.size() == 6 && m[1] == 0x7E && (m[2] == device || m[2] == 0x7F) && m[3] == 0x06 && m[4] == 0x01 &&
           m[5] == 0xF7;
}

bool IsLoopProbe(const std::vector<BYTE>& m)
{
    return m.size() == 5 && m[1] == 0x5F && m[2] < 0x80 && m[3] < 0x80 && m[4] == 0xF7;
}

} // namespace

CInstrumentPeer::CInstrumentPeer(PeerSettings settings) : m_Settings(settings)
{
}

CInstrumentPeer::~CInstrumentPeer()
{
    // Does nothing if a derived destructor has already closed the peer. Derived classes need that
    // earlier call: by now their members are gone, and a message arriving in between could reach a
    // handler that uses them.
    Close();
}

void CInstrumentPeer::OpenVirtual(const std::string& name)
{
    if (!HasVirtualDevice(true, name))
        VirtualMidi::AddOutput(name.c_str());
    if (!HasVirtualDevice(false, name))
        VirtualMidi::AddInput(name.c_str());
    auto port = std::make_shared<VirtualPort>(this);
    std::shared_ptr<VirtualPort> previous;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // The new port is swapped in under the lock, but the old one is detached after it is
        // released, because Detach may wait for a delivery that needs this lock.
        previous = std::exchange(m_Virtual, port);
    }
    if (previous)
        previous->Detach();
    // The sender is installed before the port is attached, so that a reply to the very first
    // message has a way out. The name is captured by value since the function outlives this call.
    SetSender([name](const BYTE* data, size_t length) { return VirtualMidi::Inject(name.c_str(), data, length); });
    VirtualMidi::AttachPeer(name.c_str(), port);
    // The reply thread runs from the start, so that replying never needs a thread of its own.
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_Timer.joinable() && !m_Closed)
        m_Timer = std::thread(&CInstrumentPeer::RunTimer, this);
}

void CInstrumentPeer::SetSender(std::function<bool(const BYTE*, size_t)> send)
{
    // Waits for a transmission in progress, so the old sender is not in use when it is replaced. A
    // sender must not call this itself.
    std::lock_guard<std::mutex> lock(m_SendLock);
    m_Send = std::move(send);
}

void CInstrumentPeer::Close()
{
    std::shared_ptr<VirtualPort> port;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Closed)
            return;
        // Set together with the emptied outbox under one lock: from here Receive, Reply and a
        // flush waiting at its gate all give up.
        m_Closed = true;
        m_StopTimer = true;
        m_Outbox.clear();
        port = std::move(m_Virtual);
        m_OutboxChanged.notify_all();
    }
    if (port)
        port->Detach();
    // Joined without m_Lock, which the timer thread needs in order to see m_StopTimer and leave.
    if (m_Timer.joinable())
        m_Timer.join();
    std::lock_guard<std::mutex> lock(m_SendLock);
    m_Send = nullptr;
}

void CInstrumentPeer::Receive(const BYTE* data, size_t length)
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Closed)
            return;
        for (size_t i = 0; i < length; ++i)
            Parse(data[i]);
    }
    // Called after m_Lock is released, as FlushDue takes m_SendLock first. With no reply delay,
    // answers can go out on this thread without waiting for the timer.
    FlushDue();
}

// One byte of the stream. Real-time bytes stand alone, also inside other messages; a status byte
// ends an unfinished message (counted as malformed); channel messages may use running status.
void CInstrumentPeer::Parse(BYTE b)
{
    if (MidiIsRealTime(b)) {
        // Uses a vector of its own, so the unfinished message in m_Message stays intact: 90 3C F8
        // 64 gives F8 first, then 90 3C 64.
        std::vector<BYTE> alone{b};
        AddTrace(PeerDirection::Received, alone);
        Dispatch(alone);
        return;
    }
    if (b == 0xF7 && m_InSysEx) {
        // Measured before F7 is added, F0 included: 65536 bytes still fit. A longer message was
        // stored up to 65537 bytes, which is how it is recognised here.
        bool fits = m_Message.size() <= kSysExLimit;
        m_Message.push_back(b);
        m_InSysEx = false;
        Complete(fits);
        return;
    }
    if (MidiIsStatus(b)) {
        // Either an open SysEx or a short message still lacking data bytes is cut off here;
        // Complete traces what there is of it.
        if (m_InSysEx || m_Needed > 0)
            Complete(false);
        m_InSysEx = false;
        m_Needed = 0;
        // Channel statuses (below F0) become the running status; system messages cancel it, so
        // data bytes after them count as malformed.
        m_Running = b < 0xF0 ? b : 0;
        if (b == 0xF7) {  // an end without a start
            ++m_Malformed;
            return;
        }
        m_Message.assign(1, b);
        if (b == 0xF0) {
            m_InSysEx = true;
            return;
        }
        m_Needed = static_cast<size_t>(MidiDataBytes(b));
        // A status without data bytes is whole already; no later byte would complete it.
        if (m_Needed == 0)
            Complete(true);
        return;
    }
    if (m_InSysEx) {
        if (m_Message.size() <= kSysExLimit)  // a byte past the limit marks it as too long
            m_Message.push_back(b);
        return;
    }
    if (m_Needed == 0) {
        if (!m_Running) {
            ++m_Malformed;
            return;
        }
        // Running status puts the remembered status back in front: 90 3C 64 40 50 is traced as 90
        // 3C 64 and 90 40 50.
        m_Message.assign(1, m_Running);
        m_Needed = static_cast<size_t>(MidiDataBytes(m_Running));
    }
    m_Message.push_back(b);
    if (--m_Needed == 0)
        Complete(true);
}

void CInstrumentPeer::Complete(bool whole)
{
    // Traced before it is dispatched, so the trace holds a message ahead of the replies it causes.
    AddTrace(PeerDirection::Received, m_Message);
    if (whole) {
        Dispatch(m_Message);
    } else {
        ++m_Malformed;
        // A cut or overlong message that is still recognised as the maker's counts three times: as
        // malformed, as checked and as wrong. It reaches no handler.
        if (CheckMakerSysEx(m_Message.data(), m_Message.size()) != MakerCheck::Other) {
            ++m_Checked;
            ++m_Wrong;
        }
    }
    m_Message.clear();
}

// Runs with m_Lock held, which the handlers and Reply rely on. A message takes one path: the
// maker's handlers, a built-in answer, or OnOtherMessage.
void CInstrumentPeer::Dispatch(const std::vector<BYTE>& message)
{
    if (message[0] == 0xF0) {
        MakerSysEx sysex;
        switch (CheckMakerSysEx(message.data(), message.size(), &sysex)) {
        case MakerCheck::Right:
            ++m_Checked;
            if (sysex.command == kMakerDT1)
                OnDataSet(sysex);
            else
                OnDataRequest(sysex);
            return;
        case MakerCheck::Wrong:  // an instrument ignores it
            ++m_Checked;
            ++m_Wrong;
            return;
        case MakerCheck::Other:
            break;
        }
        if (IsIdentityRequest(message, m_Settings.device)) {
            const PeerIdentity& id = m_Settings.identity;
            Reply({0xF0, 0x7E, m_Settings.device, 0x06, 0x02, id.maker, id.family[0], id.family[1], id.model[0],
                   id.model[1], id.version[0], id.version[1], id.version[2], id.version[3], 0xF7});
            return;
        }
        // In the other modes a probe falls through to OnOtherMessage like any unknown SysEx.
        if (m_Settings.mode == PeerMode::LoopBack && IsLoopProbe(message)) {
            Reply(message);
            return;
        }
    }
    OnOtherMessage(message.data(), message.size());
}

void CInstrumentPeer::OnDataSet(const MakerSysEx&)
{
}

void CInstrumentPeer::OnDataRequest(const MakerSysEx&)
{
}

void CInstrumentPeer::OnOtherMessage(const BYTE*, size_t)
{
}

void CInstrumentPeer::AddTrace(PeerDirection direction, const std::vector<BYTE>& bytes)
{
    // Once full, the trace keeps its oldest entries and counts the new ones, without waking those
    // who wait in WaitForTrace.
    if (m_Trace.size() >= kTraceLimit) {
        ++m_Dropped;
        return;
    }
    m_Trace.push_back({ClockNow(), direction, bytes});
    m_TraceChanged.notify_all();
}

void CInstrumentPeer::Reply(std::vector<BYTE> bytes, DWORD gapMs)
{
    // The mode is looked at when the reply is queued, so replies already waiting still go out
    // after a switch to silent.
    if (m_Settings.mode == PeerMode::Silent || m_Closed || bytes.empty())
        return;
    ClockTime due = ClockNow() + std::chrono::milliseconds(m_Settings.replyDelayMs);
    // No reply is due before the one ahead of it, even if the delay was shortened meanwhile. With
    // a 20 ms delay and a 5 ms gap, two replies queued at 100 are due at 120 and 125.
    if (!m_Outbox.empty())
        due = std::max(due, m_Outbox.back().due + std::chrono::milliseconds(gapMs));  // in order
    m_Outbox.push_back({due, std::move(bytes)});
    // Peers that use SetSender without OpenVirtual get their timer thread here, with their first
    // reply.
    if (!m_Timer.joinable())
        m_Timer = std::thread(&CInstrumentPeer::RunTimer, this);
    m_OutboxChanged.notify_all();
}

void CInstrumentPeer::FlushDue()
{
    // Kept through the whole flush, so one thread at a time takes replies and their order holds.
    // m_Lock is released while the gate is asked and while sending, so that messages can be
    // received meanwhile.
    std::lock_guard<std::mutex> send(m_SendLock);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            if (m_Outbox.empty() || m_Outbox.front().due > ClockNow())
                return;
        }
        // The gate as it is now (it may be taken away meanwhile), until it opens.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            SendGate gate;
            size_t sent = 0;
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                if (m_Closed)
                    return;
                gate = m_Gate;
                sent = m_RepliesSent;
            }
            // The deadline is per reply and on the steady clock, so a manual clock that stands
            // still cannot hold a reply forever.
            if (!gate || gate(sent) || std::chrono::steady_clock::now() >= deadline)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::vector<BYTE> bytes;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            // Close may have emptied the outbox while the gate was being asked.
            if (m_Outbox.empty())
                return;
            bytes = std::move(m_Outbox.front().bytes);
            m_Outbox.pop_front();
            // Counted when taken from the outbox, before sending, so a reply the transport refuses
            // counts too.
            ++m_RepliesSent;
            m_OutboxChanged.notify_all();
        }
        Transmit(bytes);
    }
}

// Returns once a flush in progress has ended, which can take a while if the new gate holds replies
// back. A gate must not call this, as it is asked with m_SendLock held.
void CInstrumentPeer::SetSendGate(SendGate gate)
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Gate = std::move(gate);
    }
    // A sender asking the gate that was replaced has finished with it.
    std::lock_guard<std::mutex> send(m_SendLock);
}

size_t CInstrumentPeer::RepliesSent() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_RepliesSent;
}

// With m_SendLock held.
bool CInstrumentPeer::Transmit(const std::vector<BYTE>& bytes)
{
    // The transport is called without m_Lock; the trace entry follows once the result is known.
    // Without a sender the message counts as unsent.
    bool sent = m_Send && m_Send(bytes.data(), bytes.size());
    std::lock_guard<std::mutex> lock(m_Lock);
    if (sent)
        AddTrace(PeerDirection::Sent, bytes);
    else
        ++m_Unsent;
    return sent;
}

// Sends the delayed replies when their time has come on the installed clock. Idle, it waits for
// a reply without the clock, so that a manual clock sees it as a waiter only while a reply waits.
void CInstrumentPeer::RunTimer()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    while (!m_StopTimer) {
        if (m_Outbox.empty()) {
            m_OutboxChanged.wait(lock);
            continue;
        }
        ClockTime due = m_Outbox.front().due;
        if (ClockNow() < due) {
            // Wakes early when the peer closes or another thread has taken the reply, since the
            // due time waited for may no longer be the right one.
            ClockWaitUntil(lock, m_OutboxChanged, due,
                           [&] { return m_StopTimer || m_Outbox.empty() || m_Outbox.front().due != due; });
            continue;
        }
        // FlushDue takes m_SendLock and then m_Lock, so it cannot be called with m_Lock held.
        lock.unlock();
        FlushDue();
        lock.lock();
    }
}

bool CInstrumentPeer::Send(const std::vector<BYTE>& bytes)
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Closed || bytes.empty())
            return false;
    }
    // Skips the outbox and the gate, but waits for a flush in progress, so messages do not mix on
    // the wire. It does not count in RepliesSent.
    std::lock_guard<std::mutex> send(m_SendLock);
    return Transmit(bytes);
}

void CInstrumentPeer::SetMode(PeerMode mode)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Settings.mode = mode;
}

void CInstrumentPeer::SetReplyDelay(DWORD milliseconds)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Applies to replies queued from now on; those waiting keep their due time.
    m_Settings.replyDelayMs = milliseconds;
}

void CInstrumentPeer::SetIdentity(const PeerIdentity& identity)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Settings.identity = identity;
}

PeerSettings CInstrumentPeer::Settings() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Settings;
}

std::vector<PeerTraceEntry> CInstrumentPeer::Trace() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Trace;
}

std::vector<std::vector<BYTE>> CInstrumentPeer::Received() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    std::vector<std::vector<BYTE>> received;
    for (const PeerTraceEntry& e : m_Trace)
        if (e.direction == PeerDirection::Received)
            received.push_back(e.bytes);
    return received;
}

bool CInstrumentPeer::WaitForTrace(size_t count, PeerDirection direction, DWORD timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_Lock);
    // Counts the entries the trace holds now, including those from before the call, so a test that
    // wants new ones clears the trace first. False when the time runs out.
    return m_TraceChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return static_cast<size_t>(std::count_if(m_Trace.begin(), m_Trace.end(), [&](const PeerTraceEntry& e) {
                   return e.direction == direction;
               })) >= count;
    });
}

void CInstrumentPeer::ClearTrace()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Trace.clear();
    // m_RepliesSent is left alone, so the count given to the send gate runs on across a clear.
    m_Checked = m_Wrong = m_Malformed = m_Unsent = m_Dropped = 0;
    m_Written.clear();
    m_WrittenSeen.clear();
}

void CInstrumentPeer::NoteWritten(const std::string& head)
{
    // The set tells whether the head is new, the vector keeps the order: writing "gs 40 11 19"
    // twice lists it once, at its first place.
    if (!head.empty() && m_WrittenSeen.insert(head).second)
        m_Written.push_back(head);
}

std::vector<std::string> CInstrumentPeer::Written() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Written;
}

size_t CInstrumentPeer::CheckedSysEx() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Checked;
}

size_t CInstrumentPeer::WrongChecksums() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Wrong;
}

size_t CInstrumentPeer::Malformed() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Malformed;
}

size_t CInstrumentPeer::Unsent() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Unsent;
}

size_t CInstrumentPeer::TraceDropped() const
{
    // Entries lost since the last ClearTrace: with 100005 messages, the trace holds 100000 and
    // this returns 5.
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Dropped;
}
