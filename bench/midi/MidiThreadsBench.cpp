// The MIDI threads' road of a key pressed on the arranger: a short message injected at a virtual
// MIDI IN reaches the instrument's input thread (MM_MIM_DATA) and goes through internal THRU to the
// output thread of its target (sent by the input thread in the output thread's place while that
// one idles) to a virtual MIDI OUT, where a peer notes when it arrived. In the same run the bare
// MIDI API road (one thread that passes MM_MIM_DATA on with midiOutShortMsg) is measured, and the
// threads' road reports what it adds to it and how many messages went out from the input thread.
#include <benchmark/benchmark.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/Instruments.h"
#include "app/shared/OperationMode.h"
#include "bench/midi/ArrangerOnPorts.h"
#include "bench/midi/Arrivals.h"
#include "platform/base/MessageBox.h"
#include "platform/midi/Midi.h"
#include "platform/thread/Thread.h"
#include "platform/thread/ThreadPayload.h"
#include "tests/app/instruments/FakeInstrumentApplication.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kCapacity = 1 << 20;

// Arrivals that also note the processor of the thread that sent each message (the road's last
// thread: the peer is called on it), after the time.
class CPlacedArrivals : public CArrivals {
public:
    explicit CPlacedArrivals(size_t capacity) : CArrivals(capacity), m_Processors(capacity, -1) {}
    void OnReceive(const BYTE* data, size_t length) override
    {
        const size_t n = Count();
        CArrivals::OnReceive(data, length);
        if (n < m_Processors.size())
            m_Processors[n] = sched_getcpu();
    }
    int Processor(size_t n) const { return m_Processors[n]; }

private:
    std::vector<int> m_Processors;
};

// The bare road: one thread opens both ports and passes every short message on.
class CForwarder : public CWorkerThread {
public:
    void OnOpen(WPARAM wParam, LPARAM lParam)
    {
        if (midiInOpen(&m_In, DeviceIn("Bare In"), m_nThreadID, 0, CALLBACK_THREAD) != MMSYSERR_NOERROR ||
            midiOutOpen(&m_Out, DeviceOut("Bare Out"), 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
            return;
        midiInStart(m_In);
        OnInit(wParam, lParam);
    }
    void OnData(WPARAM, LPARAM message) { midiOutShortMsg(m_Out, static_cast<DWORD>(message)); }
    static UINT DeviceIn(const char* name)
    {
        for (UINT i = 0; i < midiInGetNumDevs(); ++i) {
            MIDIINCAPS caps;
            if (midiInGetDevCaps(i, &caps, sizeof(caps)) == MMSYSERR_NOERROR && std::string(caps.szPname) == name)
                return i;
        }
        return 999;
    }
    static UINT DeviceOut(const char* name)
    {
        for (UINT i = 0; i < midiOutGetNumDevs(); ++i) {
            MIDIOUTCAPS caps;
            if (midiOutGetDevCaps(i, &caps, sizeof(caps)) == MMSYSERR_NOERROR && std::string(caps.szPname) == name)
                return i;
        }
        return 999;
    }

protected:
    int ExitInstance() override
    {
        if (m_In) {
            midiInReset(m_In);
            midiInClose(m_In);
        }
        if (m_Out)
            midiOutClose(m_Out);
        return CWorkerThread::ExitInstance();
    }

private:
    HMIDIIN m_In = nullptr;
    HMIDIOUT m_Out = nullptr;
    DECLARE_THREAD_MESSAGE_MAP()
};

BEGIN_THREAD_MESSAGE_MAP(CForwarder, CWorkerThread)
    ON_THREAD_MESSAGE(TM_WORKER_INIT, OnOpen)
    ON_THREAD_MESSAGE(MM_MIM_DATA, OnData)
END_THREAD_MESSAGE_MAP()

// Both roads, set up once for the whole run.
struct Roads {
    Roads()
    {
        SetMessageBoxHandler([](const MessageBoxRequest&) { return IDOK; });
        VirtualMidi::Clear();
        MidiSetBackend(VirtualMidi::CreateBackend());
        for (const char* name : {"Bare In", "QL In"})
            VirtualMidi::AddInput(name);
        for (const char* name : {"Bare Out", "QL Out"}) {
            VirtualMidi::AddOutput(name);
            VirtualMidi::SetCapture(name, false);
        }
        bare = std::make_shared<CPlacedArrivals>(kCapacity);
        threads = std::make_shared<CPlacedArrivals>(kCapacity);
        VirtualMidi::AttachPeer("Bare Out", bare);
        VirtualMidi::AttachPeer("QL Out", threads);
        forwarder = CWorkerThread::Start<CForwarder>(0, THREAD_PRIORITY_TIME_CRITICAL);
        // Internal THRU of what is received.
        ok = forwarder && StartArrangerOnPorts(app, ql, OPERATION_MODE_STYLES_THRU, "QL In", "QL Out");
    }
    ~Roads()
    {
        ql.StopMidiThreads(true, &app);
        CWorkerThread::Stop(forwarder);
        VirtualMidi::Clear();
    }
    static void Inject(const char* input, size_t n)
    {
        BYTE message[3] = {static_cast<BYTE>(0x90 | (n & 0x0F)), static_cast<BYTE>((n >> 7) & 0x7F),
                           static_cast<BYTE>(n & 0x7F)};
        VirtualMidi::Inject(input, message, 3);
    }

    FakeInstrumentApplication app;
    CInstrumentQL ql;
    std::shared_ptr<CPlacedArrivals> bare;
    std::shared_ptr<CPlacedArrivals> threads;
    CForwarder* forwarder = nullptr;
    bool ok = false;
};

Roads& TheRoads()
{
    static Roads* roads = new Roads;  // the threads run until the process ends
    return *roads;
}

// Whether the roads run; the case is skipped when they did not start.
bool RoadsStarted(benchmark::State& state)
{
    if (TheRoads().ok)
        return true;
    state.SkipWithError("the roads did not start");
    return false;
}

struct Figures {
    double median = 0;
    double p999 = 0;
    double perSecond = 0;
    double lost = 0;
};
Figures g_Bare;

// A road's MIDI IN and the peer at its MIDI OUT.
struct Road {
    const char* input;
    CPlacedArrivals* arrivals;
};

// Per road and message, the processors of the injector and of the road's last thread.
struct Placement {
    int injector;
    int road;
};
using Placements = std::vector<std::vector<Placement>>;

// One message at a time, to the roads in turn, count to each; the latencies in microseconds, per
// road. Back to back (paced false): the next message as soon as the last has arrived, the road
// idle between them. At a player's pace (paced true): a message every millisecond (the injector
// sleeps between them, so the threads sleep too).
std::vector<std::vector<double>> Latencies(const std::vector<Road>& roads, size_t count, bool paced,
                                           Placements* placements = nullptr)
{
    std::vector<std::vector<double>> latencies(roads.size());
    if (placements)
        placements->assign(roads.size(), {});
    for (size_t r = 0; r < roads.size(); ++r) {
        latencies[r].reserve(count);
        roads[r].arrivals->Reset();
    }
    auto next = Clock::now();
    for (size_t n = 0; n < count; ++n) {
        for (size_t r = 0; r < roads.size(); ++r) {
            CArrivals& arrivals = *roads[r].arrivals;
            if (paced) {
                next += std::chrono::milliseconds(1);
                std::this_thread::sleep_until(next);
            }
            std::int64_t start = BenchNow();
            Roads::Inject(roads[r].input, n);
            const int injector = placements ? sched_getcpu() : -1;
            auto deadline = Clock::now() + std::chrono::seconds(5);
            while (arrivals.Count() <= n && Clock::now() < deadline) {
            }
            if (arrivals.Count() <= n)
                return latencies;
            latencies[r].push_back(static_cast<double>(arrivals.Time(n) - start) / 1000.0);
            if (placements)
                (*placements)[r].push_back({injector, roads[r].arrivals->Processor(n)});
        }
    }
    return latencies;
}

// Where a road's last thread ran: the share of its messages on the injector's processor (with
// their median latency), and the pair of processors it had most often (reported as injector * 100
// + road), with that pair's share and median latency.
void ReportPlacement(benchmark::State& state, const std::string& road, const std::vector<double>& latencies,
                     const std::vector<Placement>& placements)
{
    constexpr int kProcessors = 64;  // pairs of higher processors are not told apart
    auto pairOf = [](const Placement& p) {
        return p.injector >= 0 && p.road >= 0 && p.injector < kProcessors && p.road < kProcessors
                   ? p.injector * kProcessors + p.road
                   : -1;
    };
    const size_t count = std::min(latencies.size(), placements.size());
    if (count == 0)
        return;
    std::vector<size_t> perPair(kProcessors * kProcessors, 0);
    int usual = -1;
    std::vector<double> onInjector;
    for (size_t n = 0; n < count; ++n) {
        if (placements[n].injector == placements[n].road)
            onInjector.push_back(latencies[n]);
        const int pair = pairOf(placements[n]);
        if (pair < 0)
            continue;
        ++perPair[pair];
        if (usual < 0 || perPair[pair] > perPair[usual])
            usual = pair;
    }
    std::vector<double> onUsual;
    for (size_t n = 0; n < count; ++n)
        if (usual >= 0 && pairOf(placements[n]) == usual)
            onUsual.push_back(latencies[n]);
    const double total = static_cast<double>(count);
    state.counters[road + "_on_injector_cpu_share"] = static_cast<double>(onInjector.size()) / total;
    state.counters[road + "_on_injector_cpu_median_us"] = Percentile(onInjector, 0.5);
    if (usual >= 0)
        state.counters[road + "_usual_pair"] = usual / kProcessors * 100 + usual % kProcessors;
    state.counters[road + "_usual_pair_share"] = static_cast<double>(onUsual.size()) / total;
    state.counters[road + "_usual_pair_median_us"] = Percentile(onUsual, 0.5);
}

// Both roads' figures of a run that took them in turn; tail is the percentile also reported.
void ReportInTurn(benchmark::State& state, const std::vector<std::vector<double>>& latencies, double tail,
                  const std::string& tailName)
{
    const double bare = Percentile(latencies[0], 0.5);
    const double threads = Percentile(latencies[1], 0.5);
    state.counters["bare_median_us"] = bare;
    state.counters["threads_median_us"] = threads;
    state.counters["bare_" + tailName + "_us"] = Percentile(latencies[0], tail);
    state.counters["threads_" + tailName + "_us"] = Percentile(latencies[1], tail);
    if (bare > 0)
        state.counters["x_bare_median"] = threads / bare;
}

// As fast as the injector can: messages per second, and how many were lost.
void Throughput(const char* input, CArrivals& arrivals, size_t count, double* perSecond, double* lost)
{
    arrivals.Reset();
    std::int64_t start = BenchNow();
    for (size_t i = 0; i < count; ++i)
        Roads::Inject(input, i);
    auto deadline = Clock::now() + std::chrono::seconds(30);
    while (arrivals.Count() < count && Clock::now() < deadline) {
    }
    size_t got = arrivals.Count();
    std::int64_t end = got ? arrivals.Time(got - 1) : BenchNow();
    *perSecond = static_cast<double>(got) * 1e9 / static_cast<double>(end - start);
    *lost = static_cast<double>(count - got);
}

constexpr size_t kLatencyCount = 50000;
constexpr size_t kThroughputCount = 200000;

void BM_BareApiRoad(benchmark::State& state)
{
    if (!RoadsStarted(state))
        return;
    Roads& roads = TheRoads();
    for (auto _ : state) {
        std::vector<double> latencies = Latencies({{"Bare In", roads.bare.get()}}, kLatencyCount, false)[0];
        g_Bare.median = Percentile(latencies, 0.5);
        g_Bare.p999 = Percentile(latencies, 0.999);
        Throughput("Bare In", *roads.bare, kThroughputCount, &g_Bare.perSecond, &g_Bare.lost);
    }
    state.counters["median_us"] = g_Bare.median;
    state.counters["p99.9_us"] = g_Bare.p999;
    state.counters["msgs_per_s"] = g_Bare.perSecond;
    state.counters["lost"] = g_Bare.lost;
}
BENCHMARK(BM_BareApiRoad)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_InputThruOutputThreads(benchmark::State& state)
{
    if (!RoadsStarted(state))
        return;
    Roads& roads = TheRoads();
    Figures road;
    for (auto _ : state) {
        std::vector<double> latencies = Latencies({{"QL In", roads.threads.get()}}, kLatencyCount, false)[0];
        road.median = Percentile(latencies, 0.5);
        road.p999 = Percentile(latencies, 0.999);
        Throughput("QL In", *roads.threads, kThroughputCount, &road.perSecond, &road.lost);
    }
    state.counters["median_us"] = road.median;
    state.counters["p99.9_us"] = road.p999;
    state.counters["msgs_per_s"] = road.perSecond;
    state.counters["lost"] = road.lost;
    state.counters["out_of_order"] = static_cast<double>(roads.threads->OutOfOrder());
    state.counters["added_median_us"] = road.median - g_Bare.median;
    state.counters["added_p99.9_us"] = road.p999 - g_Bare.p999;
}
BENCHMARK(BM_InputThruOutputThreads)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Both roads back to back, a message to each in turn: both see the same load of the machine,
// which the two runs above, one after the other, may not. Where the system places each road's
// threads is its own choice: reported is how often each road's last thread ran on the injector's
// processor, and the median of each kind.
void BM_BothRoadsInTurn(benchmark::State& state)
{
    if (!RoadsStarted(state))
        return;
    Roads& roads = TheRoads();
    std::vector<std::vector<double>> latencies;
    Placements placements;
    for (auto _ : state)
        latencies = Latencies({{"Bare In", roads.bare.get()}, {"QL In", roads.threads.get()}}, kLatencyCount, false,
                              &placements);
    ReportInTurn(state, latencies, 0.999, "p99.9");
    if (latencies.size() == 2 && placements.size() == 2) {
        ReportPlacement(state, "bare", latencies[0], placements[0]);
        ReportPlacement(state, "threads", latencies[1], placements[1]);
    }
}
BENCHMARK(BM_BothRoadsInTurn)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Binds the calling thread to the processors of the set.
bool BindTo(const cpu_set_t& cpus)
{
    return pthread_setaffinity_np(pthread_self(), sizeof(cpus), &cpus) == 0;
}

// Binds another thread through a call posted to it.
bool BindThread(DWORD threadId, const cpu_set_t& cpus)
{
    struct Bound {
        CEvent done{true, false};
        std::atomic<bool> ok{false};
    };
    auto bound = std::make_shared<Bound>();
    if (!PostThreadCall(threadId, [bound, cpus] {
            bound->ok = BindTo(cpus);
            bound->done.SetEvent();
        }))
        return false;
    return WaitForSingleObject(&bound->done, 5000) == WAIT_OBJECT_0 && bound->ok.load();
}

cpu_set_t OneProcessor(int cpu)
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    CPU_SET(cpu, &cpus);
    return cpus;
}

// Both roads back to back on the same two processors: the injector on the first one allowed, each
// road's threads on a second one, in turn for every other processor. How fast a message goes from one
// processor to another depends on the pair (on a virtual machine, on the host's cores under them),
// and where the system places the threads of each road differs from run to run; bound to the same
// pair, the two roads differ only by what their threads do. The roads take blocks of messages in
// turn, so that both meet the same load. Reported per pair (x_cpuN: the injector's processor and
// processor N), the worst and best of the pairs, and the bare road's median on the fastest and the
// slowest pair.
void BM_BothRoadsOnTheSameProcessors(benchmark::State& state)
{
    if (!RoadsStarted(state))
        return;
    Roads& roads = TheRoads();
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) {
        state.SkipWithError("the processors allowed are not known");
        return;
    }
    std::vector<int> processors;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            processors.push_back(cpu);
    if (processors.size() < 2) {
        state.SkipWithError("two processors are needed");
        return;
    }
    const std::vector<DWORD> roadThreads = {roads.forwarder->m_nThreadID, roads.ql.GetInputThread()->m_nThreadID,
                                            roads.ql.GetOutputThread()->m_nThreadID};
    auto bindRoads = [&roadThreads](const cpu_set_t& cpus) {
        bool ok = true;
        for (DWORD id : roadThreads)
            ok = BindThread(id, cpus) && ok;
        return ok;
    };
    constexpr size_t kBlock = 500;
    constexpr size_t kBlocks = 10;
    std::vector<double> ratios;
    std::vector<double> bareMedians;
    bool bound = BindTo(OneProcessor(processors[0]));
    for (auto _ : state) {
        for (size_t i = 1; i < processors.size() && bound; ++i) {
            bound = bindRoads(OneProcessor(processors[i]));
            std::vector<double> bare;
            std::vector<double> threads;
            for (size_t block = 0; block < kBlocks && bound; ++block) {
                std::vector<double> b = Latencies({{"Bare In", roads.bare.get()}}, kBlock, false)[0];
                std::vector<double> t = Latencies({{"QL In", roads.threads.get()}}, kBlock, false)[0];
                bare.insert(bare.end(), b.begin(), b.end());
                threads.insert(threads.end(), t.begin(), t.end());
            }
            const double bareMedian = Percentile(bare, 0.5);
            if (bareMedian > 0 && threads.size() == kBlock * kBlocks) {
                ratios.push_back(Percentile(threads, 0.5) / bareMedian);
                bareMedians.push_back(bareMedian);
                state.counters["x_cpu" + std::to_string(processors[i])] = ratios.back();
            }
        }
    }
    // Back to every processor allowed, for the cases after this one.
    const bool unbound = bindRoads(allowed) && BindTo(allowed);
    if (!bound || !unbound) {
        state.SkipWithError("a thread could not be bound to a processor");
        return;
    }
    if (ratios.empty()) {
        state.SkipWithError("no pair of processors was measured");
        return;
    }
    state.counters["x_worst"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["x_best"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["bare_median_us_fastest"] = *std::min_element(bareMedians.begin(), bareMedians.end());
    state.counters["bare_median_us_slowest"] = *std::max_element(bareMedians.begin(), bareMedians.end());
}
BENCHMARK(BM_BothRoadsOnTheSameProcessors)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

constexpr size_t kPacedCount = 5000;
Figures g_BarePaced;

void BM_BareApiRoadPaced(benchmark::State& state)
{
    if (!RoadsStarted(state))
        return;
    Roads& roads = TheRoads();
    std::vector<double> latencies;
    for (auto _ : state)
        latencies = Latencies({{"Bare In", roads.bare.get()}}, kPacedCount, true)[0];
    g_BarePaced.median = Percentile(latencies, 0.5);
    g_BarePaced.p999 = Percentile(latencies, 0.999);
    state.counters["median_us"] = g_BarePaced.median;
    state.counters["p99_us"] = Percentile(latencies, 0.99);
    state.counters["p99.9_us"] = g_BarePaced.p999;
}
BENCHMARK(BM_BareApiRoadPaced)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Goal: the threads' road at a player's pace within 1.5 times the bare road's median.
void BM_InputThruOutputThreadsPaced(benchmark::State& state)
{
    if (!RoadsStarted(state))
        return;
    Roads& roads = TheRoads();
    std::vector<double> latencies;
    CInputMIDI* input = roads.ql.GetInputThread();
    const DWORD inPlaceBefore = input->m_ThruInPlace.load();
    for (auto _ : state)
        latencies = Latencies({{"QL In", roads.threads.get()}}, kPacedCount, true)[0];
    state.counters["in_place_share"] =
        static_cast<double>(input->m_ThruInPlace.load() - inPlaceBefore) / static_cast<double>(kPacedCount);
    const double median = Percentile(latencies, 0.5);
    state.counters["median_us"] = median;
    state.counters["p99_us"] = Percentile(latencies, 0.99);
    state.counters["p99.9_us"] = Percentile(latencies, 0.999);
    if (g_BarePaced.median > 0)
        state.counters["x_bare_median"] = median / g_BarePaced.median;
}
BENCHMARK(BM_InputThruOutputThreadsPaced)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Both roads at a player's pace, a message to each in turn: both see the same load of the
// machine, which the two runs above, one after the other, may not.
void BM_BothRoadsPacedInTurn(benchmark::State& state)
{
    if (!RoadsStarted(state))
        return;
    Roads& roads = TheRoads();
    std::vector<std::vector<double>> latencies;
    for (auto _ : state)
        latencies = Latencies({{"Bare In", roads.bare.get()}, {"QL In", roads.threads.get()}}, kPacedCount / 2, true);
    ReportInTurn(state, latencies, 0.99, "p99");
}
BENCHMARK(BM_BothRoadsPacedInTurn)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
