// bench_jack_midi: VEXA's JACK back-end on jackd's dummy driver (48 kHz, 128 frames a period),
// each figure beside a bare libjack client of the same run:
// - a song's notes played to a client that records their frame times: latency and jitter, VEXA
//   (stamped with the frame clock, written a period later) and a bare client (written at the start
//   of its next period);
// - routing input to output through VEXA's MIDI threads (input thread, internal THRU, output
//   thread) and through its JACK back-end alone, in frames from the sender's frame to the
//   recorder's, beside a bare echo client and a bare client that hands on through a thread;
// - idle CPU with four devices open (both ways), less the same process without them, beside a
//   bare client with a port to and from each of the four;
// - 6,000 messages a second for VEXA_JACK_SOAK_SECONDS (60) through a loop, idle and with every
//   core busy: messages lost, VEXA and a bare client.
// VEXA_JACK_REALTIME=1 runs the server and the clients' process threads with real-time scheduling.
#include <benchmark/benchmark.h>

#include <jack/jack.h>
#include <jack/midiport.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/Instruments.h"
#include "app/midi/AppMidi.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/ThreadMessages.h"
#include "platform/base/MessageBox.h"
#include "platform/midi/CJackClient.h"
#include "platform/midi/CJackEventRing.h"
#include "platform/midi/CJackMidiBackend.h"
#include "platform/midi/CJackMidiPort.h"
#include "platform/midi/Midi.h"
#include "platform/thread/Thread.h"
#include "tests/app/instruments/FakeInstrumentApplication.h"
#include "tests/app/instruments/ThreadHandshake.h"
#include "tests/support/JackEcho.h"
#include "tests/support/JackFrameSender.h"
#include "tests/support/JackServer.h"
#include "tests/support/JackThreadedEcho.h"

namespace {

using Clock = std::chrono::steady_clock;

JackDummyServer g_Jack;
std::string g_Failure;
constexpr double kRate = 48000.0;
constexpr double kPeriodMs = 128 / kRate * 1000.0;

template <class Condition>
bool WaitFor(Condition condition, int milliseconds = 10000)
{
    auto until = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (Clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

int Find(bool input, const std::string& name)
{
    UINT count = input ? midiInGetNumDevs() : midiOutGetNumDevs();
    for (UINT i = 0; i < count; ++i) {
        char pname[MAXPNAMELEN] = {};
        if (input) {
            MIDIINCAPS caps;
            if (midiInGetDevCaps(i, &caps, sizeof(caps)) == MMSYSERR_NOERROR)
                std::memcpy(pname, caps.szPname, sizeof(pname));
        } else {
            MIDIOUTCAPS caps;
            if (midiOutGetDevCaps(i, &caps, sizeof(caps)) == MMSYSERR_NOERROR)
                std::memcpy(pname, caps.szPname, sizeof(pname));
        }
        if (name == pname)
            return static_cast<int>(i);
    }
    return -1;
}

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    size_t k = static_cast<size_t>(p * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
}

void Report(benchmark::State& state, const std::vector<double>& ms, const char* prefix = "")
{
    if (ms.empty())
        return;
    double mean = 0;
    for (double v : ms)
        mean += v;
    mean /= static_cast<double>(ms.size());
    double var = 0;
    for (double v : ms)
        var += (v - mean) * (v - mean);
    std::string p = prefix;
    state.counters[p + "median_ms"] = Percentile(ms, 0.5);
    state.counters[p + "min_ms"] = *std::min_element(ms.begin(), ms.end());
    state.counters[p + "max_ms"] = *std::max_element(ms.begin(), ms.end());
    state.counters[p + "stddev_ms"] = std::sqrt(var / static_cast<double>(ms.size()));
    state.counters[p + "p99_ms"] = Percentile(ms, 0.99);
    state.counters[p + "p99.9-p0.1_ms"] = Percentile(ms, 0.999) - Percentile(ms, 0.001);
    state.counters["period_ms"] = kPeriodMs;
}

// A bare libjack client that sends: a thread hands it messages through a ring; its process
// callback writes all that wait at the start of its period.
class BareSender {
public:
    explicit BareSender(const char* name) : m_Ring(1 << 20)
    {
        m_Client = jack_client_open(name, JackNoStartServer, nullptr);
        if (!m_Client)
            return;
        m_Out = jack_port_register(m_Client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        m_In = jack_port_register(m_Client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(m_Client, &BareSender::Process, this);
        jack_activate(m_Client);
    }
    ~BareSender()
    {
        if (m_Client)
            jack_client_close(m_Client);
    }
    std::string Name() const { return m_Client ? jack_get_client_name(m_Client) : ""; }
    bool Send(const BYTE* data, size_t length)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Ring.Push(0, data, length);
    }
    size_t Received() const { return m_Received.load(); }

private:
    static int Process(jack_nframes_t frames, void* arg)
    {
        auto* self = static_cast<BareSender*>(arg);
        void* out = jack_port_get_buffer(self->m_Out, frames);
        jack_midi_clear_buffer(out);
        std::uint32_t frame;
        size_t length;
        BYTE data[16];
        while (self->m_Ring.Front(&frame, &length) && length <= sizeof(data)) {
            self->m_Ring.CopyFront(0, data, length);
            if (jack_midi_event_write(out, 0, data, length) != 0)
                break;
            self->m_Ring.Pop();
        }
        void* in = jack_port_get_buffer(self->m_In, frames);
        self->m_Received.fetch_add(jack_midi_get_event_count(in));
        return 0;
    }
    jack_client_t* m_Client = nullptr;
    jack_port_t* m_Out = nullptr;
    jack_port_t* m_In = nullptr;
    CJackEventRing m_Ring;
    std::mutex m_Lock;
    std::atomic<size_t> m_Received{0};
};

// ---- A song's notes -----------------------------------------------------------------------------

constexpr size_t kSongNotes = 400;

// When the n-th note of the song is due, from its start: sixteenths at 132 bpm with a swing and a
// few chords, so that notes fall anywhere in a period.
std::chrono::microseconds SongTime(size_t n)
{
    const double sixteenth = 60000000.0 / 132 / 4;
    double at = static_cast<double>(n / 2) * sixteenth + ((n / 2) % 2 ? sixteenth * 0.17 : 0) + (n % 2 ? 211 : 0);
    return std::chrono::microseconds(static_cast<long long>(at));
}

// Plays the song through send at each note's time, noting the frame clock then, and gives the
// latencies in milliseconds from that frame to the frame the recorder got the note at.
template <class Send>
std::vector<double> PlaySong(JackEcho& recorder, Send send)
{
    std::vector<jack_nframes_t> sent(kSongNotes);
    recorder.Clear();
    auto start = Clock::now() + std::chrono::milliseconds(100);
    for (size_t n = 0; n < kSongNotes; ++n) {
        std::this_thread::sleep_until(start + SongTime(n));
        BYTE message[3];
        JackFrameSender::Note(n, message);
        sent[n] = jack_frame_time(recorder.Client());
        send(message);
    }
    WaitFor([&] { return recorder.Count() >= kSongNotes; }, 5000);
    std::vector<JackEcho::Arrival> arrivals = recorder.Arrivals();
    std::vector<double> ms;
    for (size_t n = 0; n < arrivals.size() && n < kSongNotes; ++n)
        ms.push_back(static_cast<double>(static_cast<std::int32_t>(arrivals[n].frame - sent[n])) / kRate * 1000);
    return ms;
}

void BM_SongToARecorder_Vexa(benchmark::State& state)
{
    if (!g_Failure.empty())
        return state.SkipWithError(g_Failure.c_str());
    JackEcho recorder("songrec");
    recorder.SetSilent(true);
    int out = Find(false, recorder.In());
    HMIDIOUT hout = nullptr;
    if (out < 0 || midiOutOpen(&hout, static_cast<UINT>(out), 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
        return state.SkipWithError("VEXA cannot open the recorder");
    std::vector<double> ms;
    for (auto _ : state)
        ms = PlaySong(recorder, [hout](const BYTE* m) {
            midiOutShortMsg(hout, m[0] | static_cast<DWORD>(m[1]) << 8 | static_cast<DWORD>(m[2]) << 16);
        });
    midiOutClose(hout);
    Report(state, ms);
    state.counters["lost"] = static_cast<double>(kSongNotes - ms.size());
}
BENCHMARK(BM_SongToARecorder_Vexa)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SongToARecorder_BareClient(benchmark::State& state)
{
    if (!g_Failure.empty())
        return state.SkipWithError(g_Failure.c_str());
    JackEcho recorder("barerec");
    recorder.SetSilent(true);
    BareSender sender("baresend");
    if (!JackConnect(sender.Name() + ":out", recorder.In()))
        return state.SkipWithError("the bare client cannot reach the recorder");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<double> ms;
    for (auto _ : state)
        ms = PlaySong(recorder, [&sender](const BYTE* m) { sender.Send(m, 3); });
    Report(state, ms);
    state.counters["lost"] = static_cast<double>(kSongNotes - ms.size());
}
BENCHMARK(BM_SongToARecorder_BareClient)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- Routing through the MIDI threads -----------------------------------------------------------

void ReportServer(benchmark::State& state, const JackFrameSender& sender)
{
    double longest;
    double late;
    sender.CycleLateness(kPeriodMs, &longest, &late);
    state.counters["server_longest_cycle_ms"] = longest;
    state.counters["server_late_cycles"] = late;
}

constexpr size_t kRouted = 3000;

// What arrived, in milliseconds after the frame it was sent at.
std::vector<double> RoutedLatencies(JackFrameSender& sender, JackEcho& recorder)
{
    sender.Go();
    WaitFor([&] { return sender.Sent() >= kRouted; }, 60000);
    WaitFor([&] { return recorder.Count() >= kRouted; }, 2000);
    std::vector<double> ms;
    std::vector<JackEcho::Arrival> arrivals = recorder.Arrivals();
    for (size_t n = 0; n < arrivals.size() && n < kRouted; ++n)
        ms.push_back(static_cast<double>(static_cast<std::int32_t>(arrivals[n].frame - sender.Frame(n))) / kRate * 1000);
    return ms;
}

std::vector<double> g_BareRouted;

void BM_RoutingThroughABareEchoClient(benchmark::State& state)
{
    if (!g_Failure.empty())
        return state.SkipWithError(g_Failure.c_str());
    JackFrameSender sender("routesendb", kRouted);
    JackEcho echo("routeecho");
    JackEcho recorder("routerecb");
    recorder.SetSilent(true);
    if (!JackConnect(sender.Out(), echo.In()) || !JackConnect(echo.Out(), recorder.In()))
        return state.SkipWithError("the bare road cannot be connected");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (auto _ : state)
        g_BareRouted = RoutedLatencies(sender, recorder);
    Report(state, g_BareRouted);
    ReportServer(state, sender);
    state.counters["lost"] = static_cast<double>(kRouted - g_BareRouted.size());
}
BENCHMARK(BM_RoutingThroughABareEchoClient)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void AddRouted(benchmark::State& state, const std::vector<double>& ms)
{
    if (ms.empty() || g_BareRouted.empty())
        return;
    state.counters["added_median_ms"] = Percentile(ms, 0.5) - Percentile(g_BareRouted, 0.5);
    state.counters["added_p99_ms"] = Percentile(ms, 0.99) - Percentile(g_BareRouted, 0.99);
    // Of the messages, those that went out exactly one period after they came.
    auto onePeriod = [](double v) { return std::abs(v - kPeriodMs) < 1e-6; };
    state.counters["one_period_share"] =
        static_cast<double>(std::count_if(ms.begin(), ms.end(), onePeriod)) / static_cast<double>(ms.size());
    state.counters["added_max_ms"] =
        *std::max_element(ms.begin(), ms.end()) - *std::max_element(g_BareRouted.begin(), g_BareRouted.end());
}

// A bare client that hands on through a thread of its own: a message handed through a thread
// crosses real time, so late server cycles and slow wakes of a thread delay it where an echo inside
// the process callback is not; what that costs on this machine, beside VEXA's two roads.
void BM_RoutingThroughABareClientsThread(benchmark::State& state)
{
    if (!g_Failure.empty())
        return state.SkipWithError(g_Failure.c_str());
    JackFrameSender sender("routesendt", kRouted);
    JackThreadedEcho echo("routethread");
    JackEcho recorder("routerect");
    recorder.SetSilent(true);
    if (!JackConnect(sender.Out(), echo.In()) || !JackConnect(echo.Out(), recorder.In()))
        return state.SkipWithError("the bare threaded road cannot be connected");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<double> ms;
    for (auto _ : state)
        ms = RoutedLatencies(sender, recorder);
    Report(state, ms);
    ReportServer(state, sender);
    AddRouted(state, ms);
    state.counters["lost"] = static_cast<double>(kRouted - ms.size());
}
BENCHMARK(BM_RoutingThroughABareClientsThread)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The JACK back-end alone: its client thread hands each event to a receiver that sends it at once,
// with no MIDI thread between (what the MIDI threads add is the difference to the next figure).
class BackEndEcho : public IJackMidiReceiver {
public:
    void OnJackMidi(const BYTE* data, size_t length, DWORD) override
    {
        if (m_Out)
            m_Out->Send(data, length, nullptr);
    }
    CJackMidiPort* m_Out = nullptr;
};


void BM_RoutingThroughTheJackBackEndAlone(benchmark::State& state)
{
    if (!g_Failure.empty())
        return state.SkipWithError(g_Failure.c_str());
    JackFrameSender sender("routesendj", kRouted);
    JackEcho recorder("routerecj");
    recorder.SetSilent(true);
    std::string why;
    std::shared_ptr<CJackClient> client = CJackClient::Open("routeback", false, &why);
    if (!client)
        return state.SkipWithError(why.c_str());
    BackEndEcho echo;
    std::unique_ptr<CJackMidiPort> out = client->AddPort("out", false, recorder.In(), nullptr, &why);
    if (!out)
        return state.SkipWithError(why.c_str());
    echo.m_Out = out.get();
    std::unique_ptr<CJackMidiPort> in = client->AddPort("in", true, sender.Out(), &echo, &why);
    if (!in)
        return state.SkipWithError(why.c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<double> ms;
    for (auto _ : state)
        ms = RoutedLatencies(sender, recorder);
    in.reset();
    Report(state, ms);
    ReportServer(state, sender);
    AddRouted(state, ms);
    state.counters["lost"] = static_cast<double>(kRouted - ms.size());
}
BENCHMARK(BM_RoutingThroughTheJackBackEndAlone)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The arranger's MIDI threads with internal THRU, its IN on the sender, its OUT on the recorder.
struct Arranger {
    bool Start(const std::string& in, const std::string& out)
    {
        SetMessageBoxHandler([](const MessageBoxRequest&) { return IDOK; });
        LongMessageRingsReset();
        app.Install();
        app.m_MakeInput = [] { return AfxBeginThread<CInputMIDI>(THREAD_PRIORITY_TIME_CRITICAL); };
        app.m_MakeOutput = [] { return AfxBeginThread<COutputMIDI>(THREAD_PRIORITY_TIME_CRITICAL); };
        app.m_Devices.Enumerate(false);
        ql.m_TypeId = INSTRUMENT_QL_4M;
        ql.m_ModelName = "QL-4m";
        ql.m_MakerName = "Zorvan";
        if (ql.AllocateParts(24, &app) != 0)
            return false;
        ql.AssignRings();
        app.m_Instruments[1] = &ql;
        app.m_Arrangers[1] = &ql;
        app.m_ActiveArranger.store(&ql);
        INSTRUMENT_SETTINGS* record = app.m_Settings.GetInstrumentSettings(1);
        record->m_Enabled = 1;
        record->m_MidiInDeviceName = in.c_str();
        record->m_MidiOutDeviceName = out.c_str();
        ql.StartMidiThreads(&app);
        if (!InitMidiThreads(ql, 1, true))
            return false;
        ql.BindPortThreads(&app);
        ql.m_InDeviceAvailable.store(1);
        ql.m_OutDeviceAvailable.store(1);
        ql.m_ConnectionState.store(CONNECTION_CONNECTED);
        app.m_Settings.m_OperationMode.store(1);  // internal THRU of what is received
        if (ql.OpenPorts(true, true, &app, &app.m_Settings, false) != 0)
            return false;
        ql.SetMidiThru(&app.m_Settings, false);
        return ql.GetInputThread()->GetThruPortCount() == 1;
    }
    ~Arranger() { ql.StopMidiThreads(true, &app); }

    FakeInstrumentApplication app;
    CInstrumentQL ql;
};

void BM_RoutingThroughVexasMidiThreads(benchmark::State& state)
{
    if (!g_Failure.empty())
        return state.SkipWithError(g_Failure.c_str());
    JackFrameSender sender("routesendv", kRouted);
    JackEcho recorder("routerecv");
    recorder.SetSilent(true);
    std::vector<double> ms;
    {
        auto* arranger = new Arranger;  // its threads end with the process
        if (!arranger->Start(sender.Out(), recorder.In()))
            return state.SkipWithError("the arranger's threads did not start");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (auto _ : state)
            ms = RoutedLatencies(sender, recorder);
        // Of the messages, those that the JACK client's thread passed on in the input thread's place.
        const CInputMIDI* input = arranger->ql.GetInputThread();
        if (DWORD received = input->m_ShortReceived.load())
            state.counters["in_place_share"] = static_cast<double>(input->m_ShortInPlace.load()) / received;
        arranger->ql.ClosePorts(true, true, false, &arranger->app);
    }
    Report(state, ms);
    ReportServer(state, sender);
    AddRouted(state, ms);
    state.counters["lost"] = static_cast<double>(kRouted - ms.size());
}
BENCHMARK(BM_RoutingThroughVexasMidiThreads)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- Idle CPU -----------------------------------------------------------------------------------

double CpuSeconds()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// Percent of a core the process uses while it waits.
double IdlePercent(int seconds)
{
    double before = CpuSeconds();
    auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    double wall = std::chrono::duration<double>(Clock::now() - start).count();
    return (CpuSeconds() - before) / wall * 100;
}

// A bare libjack client with a port to and from each device, as VEXA has with four devices open:
// its process callback empties its outputs and reads its inputs.
class BareDevices {
public:
    explicit BareDevices(const std::vector<std::unique_ptr<JackEcho>>& devices)
    {
        m_Client = jack_client_open("baredevices", JackNoStartServer, nullptr);
        if (!m_Client)
            return;
        for (size_t i = 0; i < devices.size(); ++i) {
            m_Outs.push_back(jack_port_register(m_Client, ("out" + std::to_string(i)).c_str(), JACK_DEFAULT_MIDI_TYPE,
                                                JackPortIsOutput, 0));
            m_Ins.push_back(jack_port_register(m_Client, ("in" + std::to_string(i)).c_str(), JACK_DEFAULT_MIDI_TYPE,
                                               JackPortIsInput, 0));
        }
        jack_set_process_callback(m_Client, &BareDevices::Process, this);
        jack_activate(m_Client);
        for (size_t i = 0; i < devices.size(); ++i) {
            m_Connected += jack_connect(m_Client, jack_port_name(m_Outs[i]), devices[i]->In().c_str()) == 0;
            m_Connected += jack_connect(m_Client, devices[i]->Out().c_str(), jack_port_name(m_Ins[i])) == 0;
        }
    }
    ~BareDevices()
    {
        if (m_Client)
            jack_client_close(m_Client);
    }
    int Connected() const { return m_Connected; }

private:
    static int Process(jack_nframes_t frames, void* arg)
    {
        auto* self = static_cast<BareDevices*>(arg);
        for (jack_port_t* out : self->m_Outs)
            jack_midi_clear_buffer(jack_port_get_buffer(out, frames));
        for (jack_port_t* in : self->m_Ins)
            self->m_Events += jack_midi_get_event_count(jack_port_get_buffer(in, frames));
        return 0;
    }
    jack_client_t* m_Client = nullptr;
    std::vector<jack_port_t*> m_Outs;
    std::vector<jack_port_t*> m_Ins;
    std::atomic<size_t> m_Events{0};
    int m_Connected = 0;
};

// Rounds of the process without ports, with a bare client's and with VEXA's, one after the
// other, so that a machine whose load changes meanwhile weighs on each alike; each figure is the
// median of its rounds less the round's figure without.
void BM_IdleCpuWithFourDevicesOpen(benchmark::State& state)
{
    if (!g_Failure.empty())
        return state.SkipWithError(g_Failure.c_str());
    std::vector<std::unique_ptr<JackEcho>> devices;
    for (int i = 0; i < 4; ++i)
        devices.push_back(std::make_unique<JackEcho>("device" + std::to_string(i + 1)));
    constexpr int kRounds = 5;
    constexpr int kSeconds = 3;
    std::vector<double> without;
    std::vector<double> bare;
    std::vector<double> vexa;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            const double none = IdlePercent(kSeconds);
            without.push_back(none);
            {
                BareDevices reference(devices);
                if (reference.Connected() != 8)
                    state.SkipWithError("the bare client did not reach four devices");
                bare.push_back(IdlePercent(kSeconds) - none);
            }
            std::vector<HMIDIOUT> outs;
            std::vector<HMIDIIN> ins;
            CurrentThreadQueue();
            for (auto& d : devices) {
                HMIDIOUT out = nullptr;
                HMIDIIN in = nullptr;
                if (midiOutOpen(&out, static_cast<UINT>(Find(false, d->In())), 0, 0, CALLBACK_NULL) == MMSYSERR_NOERROR)
                    outs.push_back(out);
                if (midiInOpen(&in, static_cast<UINT>(Find(true, d->Out())), GetCurrentThreadId(), 0,
                               CALLBACK_THREAD) == MMSYSERR_NOERROR) {
                    midiInStart(in);
                    ins.push_back(in);
                }
            }
            if (outs.size() != 4 || ins.size() != 4)
                state.SkipWithError("four devices did not open");
            vexa.push_back(IdlePercent(kSeconds) - none);
            for (HMIDIOUT o : outs)
                midiOutClose(o);
            for (HMIDIIN i : ins) {
                midiInReset(i);
                midiInClose(i);
            }
            MSG msg;
            while (CurrentThreadQueue()->Get(&msg, 0)) {
            }
        }
    }
    state.counters["cpu_percent_without"] = Percentile(without, 0.5);
    state.counters["vexa_cpu_percent"] = Percentile(vexa, 0.5);
    state.counters["bare_cpu_percent"] = Percentile(bare, 0.5);
}
BENCHMARK(BM_IdleCpuWithFourDevicesOpen)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- 6,000 messages a second --------------------------------------------------------------------

int SoakSeconds()
{
    const char* text = std::getenv("VEXA_JACK_SOAK_SECONDS");
    int seconds = text ? std::atoi(text) : 60;
    return seconds > 0 ? seconds : 60;
}

// Every core busy while it lives.
class BusyCores {
public:
    explicit BusyCores(bool on)
    {
        if (!on)
            return;
        for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
            m_Threads.emplace_back([this] {
                volatile unsigned long spin = 0;
                while (!m_Stop.load(std::memory_order_relaxed))
                    spin = spin + 1;
            });
    }
    ~BusyCores()
    {
        m_Stop.store(true);
        for (auto& t : m_Threads)
            t.join();
    }

private:
    std::atomic<bool> m_Stop{false};
    std::vector<std::thread> m_Threads;
};

// Sends count messages at 6,000 a second through send; returns how many were sent.
template <class Send>
size_t SendAt6000(size_t count, Send send)
{
    auto start = Clock::now();
    size_t sent = 0;
    for (size_t n = 0; n < count; ++n) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(static_cast<long long>(n * 1000000 / 6000)));
        BYTE message[3];
        JackFrameSender::Note(n, message);
        sent += send(message) ? 1 : 0;
    }
    return sent;
}

void SoakVexa(benchmark::State& state, bool busy)
{
    if (!g_Failure.empty())
        return state.SkipWithError(g_Failure.c_str());
    JackEcho echo("soakecho", 16);
    HMIDIOUT hout = nullptr;
    HMIDIIN hin = nullptr;
    CurrentThreadQueue();
    if (midiOutOpen(&hout, static_cast<UINT>(Find(false, echo.In())), 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR ||
        midiInOpen(&hin, static_cast<UINT>(Find(true, echo.Out())), GetCurrentThreadId(), 0, CALLBACK_THREAD) !=
            MMSYSERR_NOERROR)
        return state.SkipWithError("the loop cannot be opened");
    midiInStart(hin);
    const size_t count = static_cast<size_t>(SoakSeconds()) * 6000;
    size_t sent = 0;
    size_t received = 0;
    size_t outOfOrder = 0;
    size_t last = 0;
    for (auto _ : state) {
        BusyCores cores(busy);
        std::atomic<bool> done{false};
        std::thread sender([&] {
            sent = SendAt6000(count, [hout](const BYTE* m) {
                return midiOutShortMsg(hout, m[0] | static_cast<DWORD>(m[1]) << 8 | static_cast<DWORD>(m[2]) << 16) ==
                       MMSYSERR_NOERROR;
            });
            done.store(true);
        });
        MSG msg;
        auto quiet = Clock::now();
        while (!done.load() || Clock::now() - quiet < std::chrono::seconds(1)) {
            if (!CurrentThreadQueue()->Get(&msg, 10) || msg.message != MM_MIM_DATA)
                continue;
            size_t n = static_cast<size_t>(((msg.lParam >> 8) & 0x7F) << 7 | ((msg.lParam >> 16) & 0x7F));
            if (received && n <= last && last - n < 0x2000)
                ++outOfOrder;  // came after a later one
            last = n;
            ++received;
            quiet = Clock::now();
        }
        sender.join();
    }
    midiInReset(hin);
    midiInClose(hin);
    midiOutClose(hout);
    state.counters["sent"] = static_cast<double>(sent);
    state.counters["received"] = static_cast<double>(received);
    state.counters["lost"] = static_cast<double>(sent - std::min(sent, received));
    state.counters["out_of_order"] = static_cast<double>(outOfOrder);
}

void SoakBare(benchmark::State& state, bool busy)
{
    if (!g_Failure.empty())
        return state.SkipWithError(g_Failure.c_str());
    JackEcho echo("soakbareecho", 16);
    BareSender loop("soakbare");
    if (!JackConnect(loop.Name() + ":out", echo.In()) || !JackConnect(echo.Out(), loop.Name() + ":in"))
        return state.SkipWithError("the bare loop cannot be connected");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const size_t count = static_cast<size_t>(SoakSeconds()) * 6000;
    size_t sent = 0;
    for (auto _ : state) {
        BusyCores cores(busy);
        sent = SendAt6000(count, [&loop](const BYTE* m) { return loop.Send(m, 3); });
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    state.counters["sent"] = static_cast<double>(sent);
    state.counters["received"] = static_cast<double>(loop.Received());
    state.counters["lost"] = static_cast<double>(sent - std::min(sent, loop.Received()));
}

void BM_6000PerSecond_Vexa_Idle(benchmark::State& state) { SoakVexa(state, false); }
void BM_6000PerSecond_Bare_Idle(benchmark::State& state) { SoakBare(state, false); }
void BM_6000PerSecond_Vexa_AllCoresBusy(benchmark::State& state) { SoakVexa(state, true); }
void BM_6000PerSecond_Bare_AllCoresBusy(benchmark::State& state) { SoakBare(state, true); }
BENCHMARK(BM_6000PerSecond_Vexa_Idle)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_6000PerSecond_Bare_Idle)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_6000PerSecond_Vexa_AllCoresBusy)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_6000PerSecond_Bare_AllCoresBusy)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const char* realtime = std::getenv("VEXA_JACK_REALTIME");
    g_Failure = g_Jack.Start(realtime && *realtime == '1');
    if (g_Failure.empty()) {
        std::string reason;
        if (auto backend = CreateJackMidiBackend(&reason))
            MidiSetBackend(std::move(backend));
        else
            g_Failure = "the JACK back-end cannot reach the server: " + reason;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(stdout);
    std::_Exit(0);  // the arranger's threads and the server end with the process
}
