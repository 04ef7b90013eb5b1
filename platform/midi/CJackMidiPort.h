// One MIDI port of a program's JACK client (CJackClient::AddPort); unregistered when destroyed.
// Sends may come from any thread; the process callback writes them (CJackClient.h).
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "platform/base/Types.h"
#include "platform/midi/CJackEventRing.h"

class CJackClient;
class IJackMidiReceiver;

class CJackMidiPort {
public:
    // The ring of an output holds this much, a SysEx of 64 KiB with room to spare.
    static constexpr size_t kOutputRing = 1 << 18;
    static constexpr size_t kInputRing = 1 << 18;

    ~CJackMidiPort();
    CJackMidiPort(const CJackMidiPort&) = delete;
    CJackMidiPort& operator=(const CJackMidiPort&) = delete;

    // An output's send: false, with the reason (a fixed text), when the port is lost or its ring
    // has no room for the message now.
    bool Send(const BYTE* data, size_t length, const char** reason = nullptr);
    // Null while the port works; else why it does not (a fixed text).
    const char* LostReason() const { return m_LostReason.load(std::memory_order_acquire); }
    // "<client>:<port>".
    const std::string& FullName() const { return m_FullName; }
    // The other program's port it was connected to; empty for none.
    const std::string& Target() const { return m_Target; }
    bool IsInput() const { return m_Input; }
    // Whether other ports are connected to it now.
    bool Connected() const;
    // Input events dropped for want of room in the ring, since asked last.
    unsigned TakeLost() { return m_Lost.exchange(0); }

private:
    friend class CJackClient;
    CJackMidiPort(std::shared_ptr<CJackClient> client, jack_port_t* port, bool input, std::string target,
                  IJackMidiReceiver* receiver);

    // In the process callback: frames of this period, the first frame of the period, when the
    // period began and the next begins on the server's clock and how long a period lasts by the
    // sample rate (microseconds; 0 when unknown); whether an input received.
    struct Cycle {
        jack_nframes_t frames;
        jack_nframes_t first;
        jack_time_t begins;
        jack_time_t next;
        jack_time_t period;
    };
    bool Process(const Cycle& cycle, size_t periodLimit);
    void Write(jack_nframes_t frames, jack_nframes_t first, size_t periodLimit);
    bool Read(const Cycle& cycle);
    // The port is lost; true the first time.
    bool Lose(const char* reason);

    std::shared_ptr<CJackClient> m_Client;
    jack_port_t* m_Port;
    const bool m_Input;
    const std::string m_Target;
    std::string m_FullName;
    IJackMidiReceiver* m_Receiver;
    CJackEventRing m_Ring;
    size_t m_Offset = 0;  // process callback: bytes of the front event already written
    std::mutex m_SendLock;  // senders among themselves; never taken by the process callback
    std::atomic<const char*> m_LostReason{nullptr};
    std::atomic<unsigned> m_Lost{0};
    std::atomic<bool> m_Muted{false};
    std::atomic<bool> m_Watched{false};  // its connection was made: the client's thread follows it
    std::chrono::steady_clock::time_point m_MissingSince{};  // client's thread: its connection is missing  // an output on its way out: its buffer is only emptied
};
