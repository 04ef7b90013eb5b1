// A program's one client on a JACK server, with MIDI ports of its own (CJackMidiPort).
//
// Output: a send from any thread is stamped with the JACK frame clock and goes through the port's
// lock-free ring to the process callback, which writes it at that frame one period later: a
// constant latency of one period, whatever the moment in a period it was sent. A send on the way
// of a received event (the thread's origin, CurrentOrigin) is stamped with that event's frame: one
// period from input to output, or the next cycle's first frame when the hand-on took longer. A
// SysEx goes out whole, over several periods when a period's buffer is full, with nothing else
// inside it.
// Input: the process callback copies each event with its frame, and the time it came in by the
// cycle's times on the server's clock, into the port's ring; the client's own thread, woken after a
// cycle that received, hands it to the port's receiver with that time on the program's clock; it
// sleeps while nothing comes in.
// The process callback allocates nothing, takes no lock and makes no system call. The requests
// that make or take away clients, ports and connections go to the server one at a time.
//
// The client's thread also follows the server: a port connected to another program's port is lost
// when that port goes, when its connection is removed or when the server stops; its sends fail from
// then on with the reason, and its receiver is told once. When the server stops, the client is
// closed at once, before anyone is told: the JACK library of a process must have let go of every
// client of a stopped server before it reaches a new one.
#pragma once

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Types.h"

class CJackMidiPort;

// What a port receives, told on the client's thread.
class IJackMidiReceiver {
public:
    virtual ~IJackMidiReceiver() = default;
    // The bytes of one JACK MIDI event (a message, or a piece of a SysEx); time: when it came in,
    // at its place in its period, in milliseconds of the program's clock (timeGetTime).
    virtual void OnJackMidi(const BYTE* data, size_t length, DWORD time) = 0;
    // The port's connection is lost (the reason, a fixed text); told once.
    virtual void OnJackPortLost(const char* /*reason*/) {}
};

// jack_client_open through open: asked again while a server is there but fails to answer (a busy
// one: status JackServerError) until boundUs have passed; at once without a server (JackServerFailed
// alone) or when stop() says so (a thread was refused). The client, or null with the last status.
jack_client_t* JackOpenAskingAgain(const std::function<jack_client_t*(jack_status_t*)>& open, jack_status_t* status,
                                   std::int64_t boundUs, const std::function<bool()>& stop);

// The reason of a failed open: a refused thread, a name taken, no server, or a server that failed
// the open (its status and what libjack said of it).
inline constexpr const char* kJackNoThreads = "the system refuses the threads that the JACK client needs";
std::string JackOpenFailure(jack_status_t status, bool threadRefused, const std::string& name,
                            const std::string& libjackWords);

class CJackClient : public std::enable_shared_from_this<CJackClient> {
public:
    static constexpr size_t kMaxPorts = 64;

    // Opens the client; exactName: fail rather than take a numbered name when the name is taken.
    // Null, with the reason, when no server runs or the client cannot be made. JACK's own messages
    // are silenced for the process; a thread of libjack's or of the client's that the system refuses
    // is counted as a refused thread start (RefusedThreadStarts) and is the reason then.
    static std::shared_ptr<CJackClient> Open(const std::string& name, bool exactName, std::string* reason);
    ~CJackClient();
    CJackClient(const CJackClient&) = delete;
    CJackClient& operator=(const CJackClient&) = delete;

    // The name the server gave the client.
    const std::string& Name() const { return m_Name; }
    // The server has stopped (or dropped the client); nothing works any more.
    bool Stopped() const { return m_Stopped.load(std::memory_order_acquire); }

    // Full names of the MIDI ports of other clients in the server's order: those that take data
    // (sinks) or those that give it.
    std::vector<std::string> OtherPorts(bool sinks);

    // Registers a port "<client>:<shortName>" (input: it receives, for receiver). With connectTo,
    // connects it to that port of another client and waits for the connection to be in use; the
    // port is lost when that connection goes. Null, with the reason, when it cannot be made.
    std::unique_ptr<CJackMidiPort> AddPort(const std::string& shortName, bool input, const std::string& connectTo,
                                           IJackMidiReceiver* receiver, std::string* reason);

    // Closes the client now (the process ends without its shutdown): the server waits for it no
    // more; its ports' sends fail from then on, and none of its callbacks runs any more.
    void Close() { CloseHandle(); }

    // Called on the client's thread after ports or connections changed or the server stopped; it
    // must not add or remove ports.
    void SetGraphWatcher(std::function<void()> watcher);

    // The most bytes an output port writes in one period (0: as many as the period's buffer holds).
    static void SetPeriodByteLimit(size_t bytes);
    // Whether a call came from inside the process callback of any client (for tests).
    static bool InProcessCallback();

    // Process cycles run so far.
    unsigned long Cycles() const { return m_Cycles.load(std::memory_order_acquire); }
    // How often the client's thread woke so far (for tests).
    unsigned long Wakes() const { return m_Wakes.load(std::memory_order_relaxed); }
    jack_nframes_t SampleRate() const { return m_Rate; }
    jack_nframes_t PeriodFrames() const { return m_Period.load(std::memory_order_relaxed); }
    // Waits (up to timeoutMs) until count more process cycles have run; false when they did not.
    bool WaitCycles(unsigned long count, int timeoutMs = 1000);

private:
    friend class CJackMidiPort;
    explicit CJackClient(jack_client_t* client);

    static void* ProcessThread(void* self);
    // One cycle of the ports; whether an input received.
    bool Process(jack_nframes_t frames);
    static int OnBufferSize(jack_nframes_t frames, void* self);
    static void OnPortRegistration(jack_port_id_t, int, void* self);
    static void OnPortConnect(jack_port_id_t, jack_port_id_t, int, void* self);
    static void OnClientRegistration(const char*, int, void*);
    static void OnShutdown(jack_status_t, const char*, void* self);
    void Wake();
    void Serve();
    void Deliver();
    // Whether a port's connection is missing while its target still exists: the server tells of a
    // removed connection before it tells of the port going, so that is decided a moment later.
    bool Evaluate();
    // Closes the client once (the server stopped, or Close); from its own thread, an opening or Close.
    void CloseHandle();
    // Before a client is opened: closes every client of the process whose server has stopped.
    static void CloseStoppedClients();
    // Before a client of a stopped server is closed: waits (bounded) until the library's threads
    // that noticed the stop are through.
    void LetTheLibraryThreadsEnd();
    // For CJackMidiPort: takes a port out of the process callback and the client's thread.
    void RemovePort(CJackMidiPort* port);
    // The frame a send from any thread is stamped with (under the client's handle lock).
    jack_nframes_t SendFrame();
    // The program's clock time of a time on the server's clock at which an event came in (0: now).
    DWORD ProgramTime(jack_time_t came);

    jack_client_t* m_Client;
    std::shared_mutex m_HandleLock;  // exclusive while the client is closed; shared while it is used
    std::atomic<bool> m_Closed{false};  // the client is closed (the server stopped)
    std::string m_Name;
    jack_nframes_t m_Rate = 48000;
    std::atomic<jack_nframes_t> m_Period{128};
    std::array<std::atomic<CJackMidiPort*>, kMaxPorts> m_Ports{};
    std::atomic<int> m_InProcess{0};
    std::atomic<unsigned long> m_Cycles{0};
    std::atomic<unsigned long> m_Wakes{0};
    std::atomic<bool> m_Received{false};  // a cycle received since the client's thread last looked
    std::atomic<bool> m_Stopped{false};
    std::atomic<int> m_ShutdownThread{0};  // the library's thread that told of the server's stop
    std::atomic<bool> m_GraphChanged{false};
    std::mutex m_Lock;  // the ports' receivers and states on the client's thread; the watcher
    std::function<void()> m_Watcher;
    std::vector<BYTE> m_Event;  // the client's thread: one event taken from a ring
    // The client's thread: after a change the ports are evaluated again now and then for a while, as
    // the server's view may lag its notice.
    std::chrono::steady_clock::time_point m_RecheckAt{};
    std::chrono::steady_clock::time_point m_RecheckUntil{};
    int m_Wake = -1;
    std::atomic<bool> m_Quit{false};
    std::thread m_Thread;
};
