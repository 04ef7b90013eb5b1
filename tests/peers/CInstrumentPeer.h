// A simulated MIDI instrument for tests: it receives what VEXA sends to the instrument, keeps a
// timed trace, checks the maker's checksum of every data set and request (and counts the wrong
// ones), answers the universal identity request and, in loop-back mode, sends VEXA's loop probe
// back. Replies may be delayed on the installed clock, or left out altogether (silent).
//
// It runs on the virtual back-end (OpenVirtual: an output and an input of one name, which VEXA's
// code opens as the instrument's ports) or on any other transport (SetSender and Receive; the
// vexa_peer program puts it on JACK).
//
// Instruments with memory derive from it: they override the handlers below, answer through
// Reply, and call Close() first in their destructor.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Types.h"
#include "tests/peers/MakerSysEx.h"

// What the identity reply says: F0 7E <device> 06 02 <maker> <family> <model> <version> F7.
struct PeerIdentity {
    BYTE maker = kMakerId;
    BYTE family[2] = {0x54, 0x02};
    BYTE model[2] = {0x00, 0x00};
    BYTE version[4] = {0x00, 0x03, 0x00, 0x00};
};

enum class PeerMode {
    Normal,    // answers
    Silent,    // answers nothing (receives, traces and checks all the same)
    LoopBack,  // answers, and sends VEXA's loop probe F0 5F <number> <id> F7 back as it came
};

struct PeerSettings {
    BYTE device = 0x10;  // the SysEx device id it answers to (and 7F, all devices)
    PeerIdentity identity;
    PeerMode mode = PeerMode::Normal;
    DWORD replyDelayMs = 0;
};

enum class PeerDirection { Received, Sent };

struct PeerTraceEntry {
    ClockTime time;  // the installed clock's time when the message was complete or sent
    PeerDirection direction;
    std::vector<BYTE> bytes;
};

class CInstrumentPeer {
public:
    explicit CInstrumentPeer(PeerSettings settings = {});
    virtual ~CInstrumentPeer();
    CInstrumentPeer(const CInstrumentPeer&) = delete;
    CInstrumentPeer& operator=(const CInstrumentPeer&) = delete;

    // Adds the virtual output and input of this name (those missing) and takes the output's
    // messages; replies go to the input. VEXA opens both as the instrument's ports.
    // At most 31 characters, as devices are listed.
    void OpenVirtual(const std::string& name);
    // Another transport: send returns false when the bytes did not go out.
    void SetSender(std::function<bool(const BYTE*, size_t)> send);
    // Bytes from VEXA: any part of the MIDI stream (SysEx may come in pieces). Any thread.
    void Receive(const BYTE* data, size_t length);
    // Stops receiving and sending; replies not yet sent are dropped. Not from a handler.
    void Close();

    // Sends at once, as the instrument would on its own (keys, a dump); not held back by delay or
    // silence. False when it did not go out.
    bool Send(const std::vector<BYTE>& bytes);

    void SetMode(PeerMode mode);
    void SetReplyDelay(DWORD milliseconds);
    // Holds each reply back until the gate, asked with the number of replies sent so far, lets it
    // go (bounded: after 10 s of real time it goes all the same). A test paces the replies by
    // what the receiver has taken, instead of by time. Once SetSendGate returns, the gate it
    // replaced is no longer asked.
    using SendGate = std::function<bool(size_t sent)>;
    void SetSendGate(SendGate gate);
    size_t RepliesSent() const;
    void SetIdentity(const PeerIdentity& identity);
    PeerSettings Settings() const;

    std::vector<PeerTraceEntry> Trace() const;
    // The received messages only.
    std::vector<std::vector<BYTE>> Received() const;
    // Waits in real time, up to timeoutMs, until the trace holds at least count entries of the
    // direction.
    bool WaitForTrace(size_t count, PeerDirection direction = PeerDirection::Received, DWORD timeoutMs = 5000) const;
    void ClearTrace();  // and the counters and the written addresses
    // The addresses of its memory that a derived peer wrote since the trace was cleared, each once,
    // in the order of their first write, as the heads of its memory lines ("gs 40 11 19"): a
    // value written again counts although it did not change.
    std::vector<std::string> Written() const;

    size_t CheckedSysEx() const;    // data sets and requests received
    size_t WrongChecksums() const;  // of them, those with a wrong checksum or form
    size_t Malformed() const;       // SysEx cut short by a status byte, data bytes without a status
    size_t Unsent() const;          // replies and sends that the transport refused
    size_t TraceDropped() const;    // entries beyond the trace's limit

    static constexpr size_t kTraceLimit = 100000;
    static constexpr size_t kSysExLimit = 65536;  // longer SysEx count as malformed

protected:
    // Called on the receiving thread with PeerLock() held, for messages with a right checksum.
    virtual void OnDataSet(const MakerSysEx& message);
    virtual void OnDataRequest(const MakerSysEx& message);
    // Every other whole message that the peer itself does not answer (channel and system
    // messages, other SysEx).
    virtual void OnOtherMessage(const BYTE* data, size_t length);

    // Sends after the reply delay, in order; dropped while silent. With PeerLock() held, as in the
    // handlers. gapMs: at least that long after the reply queued before it, while that one still
    // waits (a series of replies with gaps between them).
    void Reply(std::vector<BYTE> bytes, DWORD gapMs = 0);
    // Guards the trace, the counters and whatever a derived peer keeps; held during handlers.
    std::mutex& PeerLock() const { return m_Lock; }
    // With PeerLock() held: the memory at the address that head names was written (empty: nothing).
    void NoteWritten(const std::string& head);

private:
    struct Pending {
        ClockTime due;
        std::vector<BYTE> bytes;
    };
    class VirtualPort;

    void Parse(BYTE b);
    void Complete(bool whole);
    void Dispatch(const std::vector<BYTE>& message);
    void AddTrace(PeerDirection direction, const std::vector<BYTE>& bytes);
    void Queue(std::vector<BYTE> bytes);
    void FlushDue();
    bool Transmit(const std::vector<BYTE>& bytes);
    void RunTimer();

    mutable std::mutex m_Lock;
    mutable std::condition_variable m_TraceChanged;
    PeerSettings m_Settings;
    bool m_Closed = false;

    // The message being put together, and the running status.
    std::vector<BYTE> m_Message;
    bool m_InSysEx = false;
    BYTE m_Running = 0;
    size_t m_Needed = 0;  // bytes still missing from a short message

    std::vector<PeerTraceEntry> m_Trace;
    size_t m_Checked = 0;
    size_t m_Wrong = 0;
    size_t m_Malformed = 0;
    size_t m_Unsent = 0;
    size_t m_Dropped = 0;
    std::vector<std::string> m_Written;
    std::set<std::string> m_WrittenSeen;

    // Replies waiting for their time (in order of time), and the thread that sends the delayed
    // ones.
    std::deque<Pending> m_Outbox;
    std::condition_variable m_OutboxChanged;
    std::thread m_Timer;
    bool m_StopTimer = false;

    SendGate m_Gate;
    size_t m_RepliesSent = 0;

    std::mutex m_SendLock;  // one sender at a time, in order; taken without m_Lock
    std::function<bool(const BYTE*, size_t)> m_Send;
    std::shared_ptr<VirtualPort> m_Virtual;
};
