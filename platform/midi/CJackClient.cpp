#include "platform/midi/CJackClient.h"

#include <jack/midiport.h>
#include <jack/thread.h>
#include <pthread.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <system_error>

#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/midi/CJackMidiPort.h"
#include "platform/midi/MidiBackend.h"
#include "platform/thread/CWinThread.h"
#include "platform/thread/ThreadMessages.h"
#include "platform/thread/ThreadPriority.h"
#include "platform/thread/ThreadTypes.h"

namespace {

std::atomic<size_t> g_PeriodLimit{0};
thread_local int t_InProcess __attribute__((tls_model("initial-exec"))) = 0;

void Quiet(const char*)
{
}

// What libjack says while the calling thread opens a client goes here (the reason of a failure names
// it); what it says on its own threads, the process thread among them, is dropped.
thread_local std::string* t_OpenErrors __attribute__((tls_model("initial-exec"))) = nullptr;
constexpr size_t kOpenErrorsMost = 240;

void NoteOpenError(const char* text)
{
    std::string* words = t_OpenErrors;
    if (!words || !text || words->size() >= kOpenErrorsMost)
        return;
    if (!words->empty())
        *words += "; ";
    words->append(text, std::min(std::strlen(text), kOpenErrorsMost - words->size()));
}

// JACK prints to the standard error stream (a missing server on every try); the program's log
// says what matters.
// libjack starts its threads through this: a thread that the system refuses (no thread left to
// the user, or no memory for its stack) is counted as every refused start of the program is.
int CreateJackThread(pthread_t* thread, const pthread_attr_t* attributes, void* (*function)(void*), void* argument)
{
    const int result = pthread_create(thread, attributes, function, argument);
    if (result == EAGAIN || result == ENOMEM)
        CountRefusedThreadStart();
    return result;
}

void SilenceJack()
{
    static const bool silenced = [] {
        jack_set_error_function(NoteOpenError);
        jack_set_info_function(Quiet);
        jack_set_thread_creator(CreateJackThread);
        return true;
    }();
    (void)silenced;
}

// libjack hangs when a client is opened while a client of a stopped server is not closed yet, or
// is being closed on another thread (seen with JACK2 as a new server came up), and a server given
// port registrations from several threads of a client at once mixes up the requests ("Unknown
// request") and stops answering: the process's requests that make or take away clients, ports and
// connections go one at a time, and an opening first closes the clients whose server has stopped.
std::mutex g_Requests;
std::mutex g_LiveLock;
std::vector<CJackClient*> g_Live;  // every client of the process, under g_LiveLock

void Pause(int microseconds)
{
    timespec t{0, microseconds * 1000L};
    nanosleep(&t, nullptr);
}

// When a client of the process, or of another program, last came or went. libjack's threads of
// every client answer such a notice under the library's global lock, and a close cancels the
// closing client's threads wherever they are: cancelled inside a notice, a thread leaves that lock
// taken and every later open or close of the process hangs. A close waits until no notice came
// for a while.
std::atomic<std::int64_t> g_ClientChange{0};
constexpr std::int64_t kClientsQuietUs = 100000;

std::int64_t NowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void NoteClientChange()
{
    g_ClientChange.store(NowUs());
}

// How long an open asks a server again that fails to answer (a busy one), and the pause between
// the tries.
constexpr std::int64_t kBusyServerBoundUs = 5000000;
constexpr int kBusyServerPauseUs = 50000;

void WaitUntilClientsAreQuiet()
{
    for (int i = 0; i < 20; ++i) {
        std::int64_t since = NowUs() - g_ClientChange.load();
        if (since >= kClientsQuietUs)
            return;
        Pause(static_cast<int>(kClientsQuietUs - since));
    }
}

} // namespace

jack_client_t* JackOpenAskingAgain(const std::function<jack_client_t*(jack_status_t*)>& open, jack_status_t* status,
                                   std::int64_t boundUs, const std::function<bool()>& stop)
{
    const std::int64_t started = NowUs();
    for (;;) {
        *status = jack_status_t(0);
        jack_client_t* client = open(status);
        if (client || !(*status & JackServerError) || stop() || NowUs() - started >= boundUs)
            return client;
        Pause(kBusyServerPauseUs);
    }
}

std::string JackOpenFailure(jack_status_t status, bool threadRefused, const std::string& name,
                            const std::string& libjackWords)
{
    if (threadRefused)
        return kJackNoThreads;
    if (status & JackNameNotUnique)
        return "another JACK client is named " + name;
    if ((status & JackServerFailed) && !(status & JackServerError))
        return "no JACK server runs";
    // A server that is there but failed the open: libjack's own words say why.
    char code[16];
    std::snprintf(code, sizeof(code), "0x%x", static_cast<unsigned>(status));
    return std::string(status & JackServerError ? "the JACK server does not answer"
                                                : "the JACK server refused the client") +
           " (status " + code + (libjackWords.empty() ? "" : "; libjack: " + libjackWords) + ")";
}

std::shared_ptr<CJackClient> CJackClient::Open(const std::string& name, bool exactName, std::string* reason)
{
    SilenceJack();
    const unsigned refused = RefusedThreadStarts();
    int options = JackNoStartServer | (exactName ? JackUseExactName : 0);
    jack_status_t status = jack_status_t(0);
    std::string libjackWords;  // of the last try
    auto open = [&](jack_status_t* tried) {
        CloseStoppedClients();
        std::lock_guard<std::mutex> lock(g_Requests);
        libjackWords.clear();
        t_OpenErrors = &libjackWords;
        jack_client_t* opened = jack_client_open(name.c_str(), static_cast<jack_options_t>(options), tried);
        t_OpenErrors = nullptr;
        NoteClientChange();
        return opened;
    };
    jack_client_t* client =
        JackOpenAskingAgain(open, &status, kBusyServerBoundUs, [refused] { return RefusedThreadStarts() != refused; });
    if (!client) {
        if (reason)
            *reason = JackOpenFailure(status, RefusedThreadStarts() != refused, name, libjackWords);
        return nullptr;
    }
    std::shared_ptr<CJackClient> self(new CJackClient(client));
    jack_set_process_thread(client, &CJackClient::ProcessThread, self.get());
    jack_set_buffer_size_callback(client, &CJackClient::OnBufferSize, self.get());
    jack_set_port_registration_callback(client, &CJackClient::OnPortRegistration, self.get());
    jack_set_port_connect_callback(client, &CJackClient::OnPortConnect, self.get());
    jack_set_client_registration_callback(client, &CJackClient::OnClientRegistration, nullptr);
    jack_on_info_shutdown(client, &CJackClient::OnShutdown, self.get());
    int activated = -1;
    if (self->m_Wake >= 0) {
        std::lock_guard<std::mutex> lock(g_Requests);
        activated = jack_activate(client);
    }
    if (activated != 0) {
        if (reason)
            *reason = RefusedThreadStarts() != refused ? kJackNoThreads : "the JACK client cannot be started";
        return nullptr;  // the destructor closes it
    }
    try {
        self->m_Thread = std::thread([raw = self.get()] { raw->Serve(); });
    } catch (const std::system_error&) {
        CountRefusedThreadStart();
        if (reason)
            *reason = kJackNoThreads;
        return nullptr;
    }
    return self;
}

CJackClient::CJackClient(jack_client_t* client) : m_Client(client)
{
    m_Name = jack_get_client_name(client);
    m_Rate = jack_get_sample_rate(client);
    m_Period.store(jack_get_buffer_size(client));
    m_Wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_Event.resize(CJackMidiPort::kInputRing);
    std::lock_guard<std::mutex> lock(g_LiveLock);
    g_Live.push_back(this);
}

void CJackClient::CloseStoppedClients()
{
    std::lock_guard<std::mutex> lock(g_LiveLock);
    for (CJackClient* client : g_Live)
        if (client->Stopped())
            client->CloseHandle();
}

CJackClient::~CJackClient()
{
    m_Quit.store(true);
    Wake();
    if (m_Thread.joinable())
        m_Thread.join();
    // After the close no callback runs any more; the ports are gone (they hold the client). The
    // client stays among the live ones until it is closed: an open elsewhere meanwhile waits for
    // the close of a client of a stopped server.
    CloseHandle();
    {
        std::lock_guard<std::mutex> lock(g_LiveLock);
        g_Live.erase(std::remove(g_Live.begin(), g_Live.end(), this), g_Live.end());
    }
    if (m_Wake >= 0)
        ::close(m_Wake);
}

void CJackClient::SetPeriodByteLimit(size_t bytes)
{
    g_PeriodLimit.store(bytes);
}

bool CJackClient::InProcessCallback()
{
    return t_InProcess != 0;
}

// The client's process thread: each cycle is processed, then signalled; a cycle that received
// wakes the client's thread after its signal, so that the processing itself makes no system call
// and the client's thread sleeps while nothing comes in.
void* CJackClient::ProcessThread(void* arg)
{
    auto* self = static_cast<CJackClient*>(arg);
    for (;;) {
        jack_nframes_t frames = jack_cycle_wait(self->m_Client);
        bool received = self->Process(frames);
        jack_cycle_signal(self->m_Client, 0);
        if (received && !self->m_Received.exchange(true))
            self->Wake();
    }
    return nullptr;
}

bool CJackClient::Process(jack_nframes_t frames)
{
    t_InProcess = 1;
    CJackMidiPort::Cycle cycle{frames, jack_last_frame_time(m_Client), 0, 0,
                               m_Rate ? jack_time_t{frames} * 1000000 / m_Rate : 0};
    jack_nframes_t cycleFrame = 0;
    float periodUs = 0;
    if (jack_get_cycle_times(m_Client, &cycleFrame, &cycle.begins, &cycle.next, &periodUs) != 0 ||
        cycleFrame != cycle.first)
        cycle.begins = cycle.next = 0;  // times unknown: the events are timed when handed on
    size_t limit = g_PeriodLimit.load(std::memory_order_relaxed);
    bool received = false;
    // A port taken out waits until this flag is clear after it left its slot.
    m_InProcess.store(1);
    for (auto& slot : m_Ports)
        if (CJackMidiPort* port = slot.load())
            received = port->Process(cycle, limit) || received;
    m_InProcess.store(0);
    m_Cycles.fetch_add(1, std::memory_order_release);
    t_InProcess = 0;
    return received;
}

int CJackClient::OnBufferSize(jack_nframes_t frames, void* self)
{
    static_cast<CJackClient*>(self)->m_Period.store(frames);
    return 0;
}

void CJackClient::OnPortRegistration(jack_port_id_t, int, void* self)
{
    static_cast<CJackClient*>(self)->m_GraphChanged.store(true);
    static_cast<CJackClient*>(self)->Wake();
}

void CJackClient::OnPortConnect(jack_port_id_t, jack_port_id_t, int, void* self)
{
    static_cast<CJackClient*>(self)->m_GraphChanged.store(true);
    static_cast<CJackClient*>(self)->Wake();
}

void CJackClient::OnClientRegistration(const char*, int, void*)
{
    NoteClientChange();
}

void CJackClient::OnShutdown(jack_status_t, const char*, void* self)
{
    static_cast<CJackClient*>(self)->m_ShutdownThread.store(static_cast<int>(syscall(SYS_gettid)));
    static_cast<CJackClient*>(self)->m_Stopped.store(true, std::memory_order_release);
    static_cast<CJackClient*>(self)->m_GraphChanged.store(true);
    static_cast<CJackClient*>(self)->Wake();
}

void CJackClient::Wake()
{
    std::uint64_t one = 1;
    if (m_Wake >= 0)
        (void)!::write(m_Wake, &one, sizeof(one));
}

void CJackClient::SetGraphWatcher(std::function<void()> watcher)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Watcher = std::move(watcher);
}

namespace {
constexpr auto kRecheck = std::chrono::milliseconds(50);
constexpr auto kRecheckFor = std::chrono::milliseconds(1000);
constexpr auto kMissingFor = std::chrono::milliseconds(150);
} // namespace

bool CJackClient::WaitCycles(unsigned long count, int timeoutMs)
{
    unsigned long start = Cycles();
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Cycles() - start < count) {
        if (Stopped() || std::chrono::steady_clock::now() > until)
            return false;
        Pause(200);
    }
    return true;
}

// The client's thread: it wakes when a cycle received events or the server tells of a change,
// hands the received events on and follows the ports; after a change it looks at the ports again
// now and then for a while. It is the input's driver thread: time-critical, as the MIDI threads it
// hands on to, so that a busy machine does not hold received events back.
void CJackClient::Serve()
{
    ThreadApplyPriority(static_cast<int>(syscall(SYS_gettid)), THREAD_PRIORITY_TIME_CRITICAL);
    while (!m_Quit.load()) {
        timespec timeout{0, 0};
        const timespec* bound = nullptr;  // none: until woken
        auto now = std::chrono::steady_clock::now();
        // The window holds the scheduled look, not the moment of waking: a thread woken late
        // still looks at a missing connection.
        if (m_RecheckAt < m_RecheckUntil) {
            auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(std::max(m_RecheckAt - now, {}));
            timeout.tv_sec = static_cast<time_t>(wait.count() / 1000000000);
            timeout.tv_nsec = static_cast<long>(wait.count() % 1000000000);
            bound = &timeout;
        }
        pollfd fd{m_Wake, POLLIN, 0};
        if (!m_Received.load())
            ::ppoll(&fd, 1, bound, nullptr);
        std::uint64_t count;
        (void)!::read(m_Wake, &count, sizeof(count));  // a wake that came meanwhile is served now
        m_Wakes.fetch_add(1, std::memory_order_relaxed);
        if (m_Quit.load())
            break;
        m_Received.exchange(false);  // what the process thread pushed before it is delivered below
        bool changed = m_GraphChanged.exchange(false);
        if (changed && Stopped() && !m_Closed)
            CloseHandle();
        now = std::chrono::steady_clock::now();
        if (changed)
            m_RecheckUntil = now + kRecheckFor;
        bool recheck = m_RecheckAt < m_RecheckUntil && now >= m_RecheckAt;
        std::lock_guard<std::mutex> lock(m_Lock);
        if (changed || recheck) {
            if (Evaluate())
                m_RecheckUntil = std::max(m_RecheckUntil, now + kMissingFor + kRecheck);
            m_RecheckAt = now + kRecheck;
        }
        Deliver();
    }
}

// libjack's close cancels the client's own threads wherever they are. After the server's stop
// they end by themselves, but one may still be answering a notice under the library's global lock
// (another client of the process came or went): cancelled there, it leaves that lock taken and
// every later open or close of the process hangs. So a client of a stopped server is closed only
// after the thread that told of the stop has ended, and a moment more for the other.
void CJackClient::LetTheLibraryThreadsEnd()
{
    if (!Stopped())
        return;
    const int tid = m_ShutdownThread.load();
    const std::string task = "/proc/self/task/" + std::to_string(tid);
    for (int i = 0; tid > 0 && i < 100 && ::access(task.c_str(), F_OK) == 0; ++i)
        Pause(5000);
    Pause(50000);
}

void CJackClient::CloseHandle()
{
    if (m_Closed)
        return;
    LetTheLibraryThreadsEnd();
    std::unique_lock<std::shared_mutex> lock(m_HandleLock);
    if (m_Closed)
        return;
    {
        std::lock_guard<std::mutex> serial(g_Requests);
        WaitUntilClientsAreQuiet();
        jack_client_close(m_Client);
        NoteClientChange();
    }
    m_Closed = true;
}

void CJackClient::Deliver()
{
    for (auto& slot : m_Ports) {
        CJackMidiPort* port = slot.load();
        if (!port || !port->m_Input)
            continue;
        std::uint32_t frame;
        size_t length;
        std::uint64_t came;
        while (port->m_Ring.Front(&frame, &length, &came)) {
            port->m_Ring.CopyFront(0, m_Event.data(), length);
            port->m_Ring.Pop();
            if (port->m_Receiver && !port->LostReason()) {
                // What the receiver sends or posts on its way is timed from the event's frame.
                CScopedOrigin origin(frame);
                port->m_Receiver->OnJackMidi(m_Event.data(), length, ProgramTime(came));
            }
        }
        if (unsigned lost = port->TakeLost())
            LogWrite(LogCategory::Midi, "JACK MIDI IN \"%s\": %u events were dropped (no room)",
                     port->FullName().c_str(), lost);
    }
}

bool CJackClient::Evaluate()
{
    std::shared_lock<std::shared_mutex> handle(m_HandleLock);
    bool stopped = m_Closed || Stopped();
    bool missing = false;
    auto now = std::chrono::steady_clock::now();
    for (auto& slot : m_Ports) {
        CJackMidiPort* port = slot.load();
        if (!port || (!port->m_Watched.load() && !stopped) || port->LostReason())
            continue;
        const char* reason = nullptr;
        if (stopped)
            reason = kMidiServerStopped;
        else if (!jack_port_by_name(m_Client, port->Target().c_str()))
            reason = "the port is gone";
        else if (jack_port_connected_to(port->m_Port, port->Target().c_str()))
            port->m_MissingSince = {};
        else if (port->m_MissingSince == std::chrono::steady_clock::time_point{})
            port->m_MissingSince = now;
        else if (now - port->m_MissingSince >= kMissingFor)
            reason = "the connection to the port was removed";
        missing = missing || (!reason && port->m_MissingSince != std::chrono::steady_clock::time_point{});
        if (reason && port->Lose(reason)) {
            LogWrite(LogCategory::Midi, "JACK MIDI %s \"%s\": %s", port->m_Input ? "IN" : "OUT",
                     port->Target().empty() ? port->FullName().c_str() : port->Target().c_str(), reason);
            if (port->m_Receiver)
                port->m_Receiver->OnJackPortLost(reason);
        }
    }
    if (m_Watcher)
        m_Watcher();
    return missing;
}

jack_nframes_t CJackClient::SendFrame()
{
    // A send goes out one period after the frame it is stamped with, in the next cycle at the
    // latest. What is sent on the way of a received event (THRU) is stamped with that event's
    // frame: a constant latency of one period from input to output, however long the hand-on took;
    // when that frame is past, it goes out at the next cycle's first frame.
    // Anything else is stamped with the frame clock, which runs on by the real clock from the last
    // cycle's start. While the server's next cycle is late the clock runs past it, and the frame a
    // period later lies beyond it: such a send is stamped with the last cycle's start and so goes
    // out at the next cycle's first frame, never later.
    // The cycle's frame is read second: a new cycle between the two reads only makes it larger.
    jack_nframes_t now = jack_frame_time(m_Client);
    jack_nframes_t last = jack_last_frame_time(m_Client);
    jack_nframes_t period = m_Period.load(std::memory_order_relaxed);
    if (std::optional<std::uint32_t> origin = CurrentOrigin()) {
        // An event of a cycle that ran (the clock, an estimate, may lag the cycles' frames); an
        // origin from longer ago than a second is another event's (a handler that ran that long).
        auto before = static_cast<std::int32_t>(last - *origin);
        if (before > -static_cast<std::int32_t>(period) && before < static_cast<std::int32_t>(m_Rate))
            return *origin;
    }
    if (period > 0 && static_cast<std::int32_t>(now - last) >= static_cast<std::int32_t>(period))
        return last;
    return now;
}

DWORD CJackClient::ProgramTime(jack_time_t came)
{
    std::shared_lock<std::shared_mutex> handle(m_HandleLock);
    if (m_Closed || came == 0)
        return timeGetTime();
    // How long ago on the server's clock, carried over to the program's. The server's times of a
    // period are its estimate: they may lie a little after now, and stay as they are, so that
    // every event keeps its place against the others. The two clocks are read close together: a
    // reading that the thread lost its processor in between is taken again.
    constexpr auto kCloseReadings = std::chrono::microseconds(50);
    ClockTime before{};
    ClockTime after{};
    jack_time_t server = 0;
    for (int reading = 0; reading < 5; ++reading) {
        before = ClockNow();
        server = jack_get_time();
        after = ClockNow();
        if (after - before <= kCloseReadings)
            break;
    }
    const auto ageUs = static_cast<std::int64_t>(server - came);
    const ClockTime at = before + (after - before) / 2 - std::chrono::microseconds(ageUs);
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(at).count());
}

std::vector<std::string> CJackClient::OtherPorts(bool sinks)
{
    std::vector<std::string> names;
    std::shared_lock<std::shared_mutex> handle(m_HandleLock);
    if (m_Closed || Stopped())
        return names;
    const char** ports =
        jack_get_ports(m_Client, nullptr, JACK_DEFAULT_MIDI_TYPE, sinks ? JackPortIsInput : JackPortIsOutput);
    if (!ports)
        return names;
    std::string own = m_Name + ":";
    for (const char** p = ports; *p; ++p)
        if (std::string(*p).compare(0, own.size(), own) != 0)
            names.emplace_back(*p);
    jack_free(ports);
    return names;
}

std::unique_ptr<CJackMidiPort> CJackClient::AddPort(const std::string& shortName, bool input,
                                                    const std::string& connectTo, IJackMidiReceiver* receiver,
                                                    std::string* reason)
{
    auto fail = [reason](std::string why) {
        if (reason)
            *reason = std::move(why);
        return nullptr;
    };
    jack_port_t* handle = nullptr;
    {
        std::shared_lock<std::shared_mutex> lock(m_HandleLock);
        if (m_Closed || Stopped())
            return fail(kMidiServerStopped);
        std::lock_guard<std::mutex> serial(g_Requests);
        handle = jack_port_register(m_Client, shortName.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                    input ? JackPortIsInput : JackPortIsOutput, 0);
    }
    if (!handle)
        return fail("JACK refused the port \"" + shortName + "\"");
    std::unique_ptr<CJackMidiPort> port(new CJackMidiPort(shared_from_this(), handle, input, connectTo, receiver));
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        bool placed = false;
        for (auto& slot : m_Ports) {
            CJackMidiPort* expected = nullptr;
            if (slot.compare_exchange_strong(expected, port.get())) {
                placed = true;
                break;
            }
        }
        if (!placed)
            return fail("the JACK client has no room for another port");  // the port goes with it
    }
    if (connectTo.empty())
        return port;
    int result = -1;
    {
        std::shared_lock<std::shared_mutex> lock(m_HandleLock);
        const char* own = port->m_FullName.c_str();
        std::lock_guard<std::mutex> serial(g_Requests);
        if (!m_Closed)
            result = input ? jack_connect(m_Client, connectTo.c_str(), own) : jack_connect(m_Client, own, connectTo.c_str());
    }
    if (result != 0 && result != EEXIST)
        return fail("the connection to \"" + connectTo + "\" cannot be made");  // the port goes with it
    // A new connection is in use from a later cycle on: what is sent before that would be lost.
    for (int i = 0; i < 500; ++i) {
        {
            std::shared_lock<std::shared_mutex> lock(m_HandleLock);
            if (m_Closed || jack_port_connected_to(handle, connectTo.c_str()))
                break;
        }
        Pause(2000);
    }
    port->m_Watched.store(true);
    WaitCycles(3, 300);
    return port;
}

void CJackClient::RemovePort(CJackMidiPort* port)
{
    if (!Stopped() && !port->m_Input) {
        // Its buffer is emptied in a last cycle, so that nobody reads old events after it left.
        port->m_Muted.store(true);
        WaitCycles(2, 200);
    }
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (auto& slot : m_Ports) {
            CJackMidiPort* expected = port;
            slot.compare_exchange_strong(expected, nullptr);
        }
    }
    // A closed client runs no cycle (its process thread may have been ended inside one).
    while (m_InProcess.load() && !m_Closed)
        Pause(50);
    std::shared_lock<std::shared_mutex> handle(m_HandleLock);
    std::lock_guard<std::mutex> serial(g_Requests);
    if (!m_Closed && !Stopped() && port->m_Port)
        jack_port_unregister(m_Client, port->m_Port);
}
