// bench_tqmx_e2e: the round trip of a note from VEXA's MIDI layer (its JACK back-end) through
// tqmx-host to a simulated arranger, which sends it straight back, and on to VEXA again; beside it
// the same round trip through a bare JACK client that echoes inside its process callback, and
// through one that answers from a thread of its own, on the same server in the same run. Reported
// as median and p99.9 in microseconds, and the host's median to each bare one. The JACK
// server is the test's dummy-driver server (48 kHz, 128 frames a period), so the loops wait for
// the same process cycles.
#include <benchmark/benchmark.h>

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/kernel/Registry.h"
#include "platform/midi/CJackMidiBackend.h"
#include "platform/midi/Midi.h"
#include "platform/thread/Thread.h"
#include "tests/support/JackEcho.h"
#include "tests/support/JackServer.h"
#include "tests/support/JackThreadedEcho.h"
#include "tools/tqmx-host/CJackMidiBridge.h"
#include "tools/tqmx-host/CSimUsbMidiDevice.h"
#include "tools/tqmx-host/CTqmxHost.h"

using Clock = std::chrono::steady_clock;

namespace {

JackDummyServer g_Jack;
std::string g_Failure;

void Quiet(const char*)
{
}

int Find(bool input, const char* name)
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
        if (!std::strcmp(pname, name))
            return static_cast<int>(i);
    }
    return -1;
}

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

// VEXA's ports on a pair of devices; Round sends a note and waits for it to come back.
class VexaLoop {
public:
    bool Open(const char* outName, const char* inName)
    {
        int out = -1, in = -1;
        WaitFor([&] {
            out = Find(false, outName);
            in = Find(true, inName);
            return out >= 0 && in >= 0;
        });
        if (out < 0 || in < 0)
            return false;
        CurrentThreadQueue();
        DWORD me = GetCurrentThreadId();
        return midiOutOpen(&m_Out, static_cast<UINT>(out), me, 0, CALLBACK_THREAD) == MMSYSERR_NOERROR &&
               midiInOpen(&m_In, static_cast<UINT>(in), me, 0, CALLBACK_THREAD) == MMSYSERR_NOERROR &&
               midiInStart(m_In) == MMSYSERR_NOERROR;
    }
    ~VexaLoop()
    {
        if (m_In) {
            midiInReset(m_In);
            midiInClose(m_In);
        }
        if (m_Out)
            midiOutClose(m_Out);
    }
    // The round trip in microseconds; negative when the note did not come back within the bound.
    double Round(DWORD message, int boundMs = 2000)
    {
        auto start = Clock::now();
        midiOutShortMsg(m_Out, message);
        auto until = start + std::chrono::milliseconds(boundMs);
        MSG msg;
        while (Clock::now() < until)
            if (CurrentThreadQueue()->Get(&msg, 5) && msg.message == MM_MIM_DATA &&
                static_cast<DWORD>(msg.lParam) == message)
                return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        return -1;
    }
    // Until the loop carries messages (a new JACK connection becomes active a cycle later).
    bool Warm()
    {
        for (int i = 0; i < 40; ++i)
            if (Round(0x00017F90, 250) >= 0)
                break;
        // Late repeats drain.
        MSG msg;
        while (CurrentThreadQueue()->Get(&msg, 200))
            ;
        return Round(0x00027F90) >= 0;
    }

private:
    HMIDIOUT m_Out = nullptr;
    HMIDIIN m_In = nullptr;
};

// The host's median, for the bare loop's figure beside it.
double g_HostMedian = 0;
// The bare echo's, for the threaded client's figure beside it.
double g_BareMedian = 0;

void Report(benchmark::State& state, std::vector<double>& micros)
{
    if (micros.empty())
        return;
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99.9_us"] = micros[std::min(micros.size() - 1, micros.size() * 999 / 1000)];
}

// Each note is a different one, so that one that comes back late is not taken for the next. A
// note that does not come back within 250 ms counts as lost: the dummy driver without real-time
// scheduling skips a client's cycle now and then on a busy machine, and with it what the client
// sent (the bare loop loses as many).
// The median round trip, 0 when none came back.
double Loop(benchmark::State& state, VexaLoop& loop)
{
    std::vector<double> micros;
    int note = 0;
    int lost = 0;
    for (auto _ : state) {
        DWORD message = 0x90 | static_cast<DWORD>(note % 128) << 8 | static_cast<DWORD>(1 + note % 126) << 16;
        ++note;
        double us = loop.Round(message, 250);
        if (us < 0)
            ++lost;
        else
            micros.push_back(us);
    }
    Report(state, micros);
    state.counters["lost"] = lost;
    return micros.empty() ? 0 : micros[micros.size() / 2];
}

// VEXA → JACK → tqmx-host → simulated arranger (echoing) → tqmx-host → JACK → VEXA.
void BM_RoundTripThroughTheHost(benchmark::State& state)
{
    if (!g_Failure.empty()) {
        state.SkipWithError(g_Failure.c_str());
        return;
    }
    std::string folder = (std::filesystem::current_path() / "tmp-bench-kreg-XXXXXX").string();
    if (::mkdtemp(folder.data()))
        ::setenv("VEXA_KERNEL_REGISTRY_DIR", folder.c_str(), 1);
    KmRegistryReload();
    {
        CSimUsbMidiDevice sim;
        CTqmxHost host;
        CJackMidiBridge bridge;
        host.Load();
        // The arranger sends back what it gets: packets go out again as IN data.
        std::atomic<bool> stop{false};
        std::atomic<size_t> seen{0};
        std::thread echo([&] {
            while (!stop) {
                std::vector<UCHAR> out = sim.OutBytes();
                if (out.size() > seen && sim.InPending()) {
                    sim.InjectIn(std::vector<UCHAR>(out.begin() + static_cast<long>(seen.load()), out.end()));
                    seen = out.size();
                } else {
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                }
            }
        });
        host.Plug(&sim);
        host.AddObserver(&bridge);
        bridge.Start();
        {
            VexaLoop loop;
            if (!WaitFor([&] { return bridge.Connected(); }) || !loop.Open("QL-4m", "QL-4m") ||
                !WaitFor([&] { return bridge.RenderOpen(1) && bridge.CaptureOpen(1); }) || !loop.Warm())
                state.SkipWithError("the loop through the host does not carry messages");
            else
                g_HostMedian = Loop(state, loop);
        }
        stop = true;
        echo.join();
        host.RemoveObserver(&bridge);
        bridge.Stop();
        host.Unload();
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_RoundTripThroughTheHost)->Iterations(1000)->UseRealTime()->Unit(benchmark::kMillisecond);

// VEXA → JACK → a client that echoes → JACK → VEXA.
void BM_RoundTripThroughBareJack(benchmark::State& state)
{
    if (!g_Failure.empty()) {
        state.SkipWithError(g_Failure.c_str());
        return;
    }
    JackEcho echo("echo");
    {
        VexaLoop loop;
        if (!echo.Ok() || !loop.Open(echo.In().c_str(), echo.Out().c_str()) || !loop.Warm()) {
            state.SkipWithError("the bare JACK loop does not carry messages");
        } else {
            double bare = Loop(state, loop);
            // The round trip through the host beside this one (run first, in the same run).
            if (bare > 0 && g_HostMedian > 0)
                state.counters["host_median_to_bare"] = g_HostMedian / bare;
            g_BareMedian = bare;
        }
    }
}
BENCHMARK(BM_RoundTripThroughBareJack)->Iterations(1000)->UseRealTime()->Unit(benchmark::kMillisecond);

// VEXA → JACK → a client that answers from a thread of its own → JACK → VEXA: the round trip of
// any client that hands on outside its process callback, as the host does (the bare echo answers
// inside the cycle it received in).
void BM_RoundTripThroughABareClientsThread(benchmark::State& state)
{
    if (!g_Failure.empty()) {
        state.SkipWithError(g_Failure.c_str());
        return;
    }
    JackThreadedEcho echo("threadecho");
    {
        VexaLoop loop;
        if (!echo.Ok() || !loop.Open(echo.In().c_str(), echo.Out().c_str()) || !loop.Warm()) {
            state.SkipWithError("the bare threaded JACK loop does not carry messages");
        } else {
            double threaded = Loop(state, loop);
            if (threaded > 0 && g_HostMedian > 0)
                state.counters["host_median_to_threaded"] = g_HostMedian / threaded;
            if (threaded > 0 && g_BareMedian > 0)
                state.counters["threaded_median_to_bare"] = threaded / g_BareMedian;
        }
    }
}
BENCHMARK(BM_RoundTripThroughABareClientsThread)->Iterations(1000)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    jack_set_error_function(Quiet);
    jack_set_info_function(Quiet);
    g_Failure = g_Jack.Start();
    if (g_Failure.empty()) {
        if (auto backend = CreateJackMidiBackend())
            MidiSetBackend(std::move(backend));
        else
            g_Failure = "the JACK back-end cannot reach the server";
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    MidiSetBackend(nullptr);
    g_Jack.Stop();
    return 0;
}
