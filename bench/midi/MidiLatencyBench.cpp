// Latency and throughput of the short-message road: a message injected at a virtual MIDI IN is
// posted to a thread as MM_MIM_DATA, which sends it on with midiOutShortMsg to a virtual MIDI OUT,
// where a peer notes the time it arrived. For comparison, the thread-message road alone: a plain
// message and an owned text there and back through a worker thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/midi/Arrivals.h"
#include "platform/midi/Midi.h"
#include "platform/thread/Thread.h"

namespace {

using Clock = std::chrono::steady_clock;

// Owns the ports: a worker thread that opens them on its own thread when it is initialised and
// passes every short message on.
class CForwarder : public CWorkerThread {
public:
    void OnOpen(WPARAM wParam, LPARAM lParam)
    {
        if (midiInOpen(&m_In, 0, m_nThreadID, 0, CALLBACK_THREAD) != MMSYSERR_NOERROR ||
            midiOutOpen(&m_Out, 0, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
            return;  // not ready: the owner gives up at the bound
        midiInStart(m_In);
        OnInit(wParam, lParam);
    }
    void OnData(WPARAM, LPARAM message) { midiOutShortMsg(m_Out, static_cast<DWORD>(message)); }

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

struct Road {
    explicit Road(size_t capacity)
    {
        VirtualMidi::Clear();
        MidiSetBackend(VirtualMidi::CreateBackend());
        VirtualMidi::AddInput("Bench In");
        VirtualMidi::AddOutput("Bench Out");
        VirtualMidi::SetCapture("Bench Out", false);
        arrivals = std::make_shared<CArrivals>(capacity);
        VirtualMidi::AttachPeer("Bench Out", arrivals);
        thread = CWorkerThread::Start<CForwarder>(0, THREAD_PRIORITY_TIME_CRITICAL);
    }
    ~Road()
    {
        CWorkerThread::Stop(thread);
        VirtualMidi::Clear();
    }
    void Inject(size_t n)
    {
        BYTE message[3] = {static_cast<BYTE>(0x90 | (n & 0x0F)), static_cast<BYTE>((n >> 7) & 0x7F),
                           static_cast<BYTE>(n & 0x7F)};
        VirtualMidi::Inject("Bench In", message, 3);
    }
    std::shared_ptr<CArrivals> arrivals;
    CForwarder* thread;
};

// One message at a time: the latency of the road when idle.
void BM_ShortMessageLatency(benchmark::State& state)
{
    constexpr size_t kMax = 1 << 20;
    Road road(kMax);
    if (!road.thread) {
        state.SkipWithError("the forwarding thread did not start");
        return;
    }
    std::vector<double> latencies;
    latencies.reserve(kMax);
    size_t n = 0;
    for (auto _ : state) {
        if (n >= kMax) {
            state.SkipWithError("too many iterations");
            break;
        }
        std::int64_t start = BenchNow();
        road.Inject(n);
        while (road.arrivals->Count() <= n) {
        }
        latencies.push_back(static_cast<double>(road.arrivals->Time(n) - start) / 1000.0);
        ++n;
    }
    state.counters["median_us"] = Percentile(latencies, 0.5);
    state.counters["p99.9_us"] = Percentile(latencies, 0.999);
    state.counters["max_us"] = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
    state.counters["out_of_order"] = static_cast<double>(road.arrivals->OutOfOrder());
}
BENCHMARK(BM_ShortMessageLatency)->Iterations(50000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// As fast as the injector can: messages per second through the road, and none may be lost.
void BM_ShortMessageThroughput(benchmark::State& state)
{
    const size_t count = static_cast<size_t>(state.range(0));
    Road road(count);
    if (!road.thread) {
        state.SkipWithError("the forwarding thread did not start");
        return;
    }
    double perSecond = 0;
    double lost = 0;
    std::vector<double> latencies;
    std::vector<std::int64_t> sent(count);
    for (auto _ : state) {
        road.arrivals->Reset();
        std::int64_t start = BenchNow();
        for (size_t i = 0; i < count; ++i) {
            sent[i] = BenchNow();
            road.Inject(i);
        }
        auto deadline = Clock::now() + std::chrono::seconds(30);
        while (road.arrivals->Count() < count && Clock::now() < deadline) {
        }
        size_t got = road.arrivals->Count();
        std::int64_t end = got ? road.arrivals->Time(got - 1) : BenchNow();
        perSecond = static_cast<double>(got) * 1e9 / static_cast<double>(end - start);
        lost = static_cast<double>(count - got);
        latencies.clear();
        for (size_t i = 0; i < got; ++i)
            latencies.push_back(static_cast<double>(road.arrivals->Time(i) - sent[i]) / 1000.0);
    }
    state.counters["msgs_per_s"] = perSecond;
    state.counters["lost"] = lost;
    state.counters["out_of_order"] = static_cast<double>(road.arrivals->OutOfOrder());
    state.counters["loaded_median_us"] = Percentile(latencies, 0.5);
    state.counters["loaded_p99.9_us"] = Percentile(latencies, 0.999);
}
BENCHMARK(BM_ShortMessageThroughput)->Arg(200000)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// Paced at 100,000 messages/s, a hundred times a DIN cable's rate: latency under steady load.
void BM_ShortMessagePaced(benchmark::State& state)
{
    constexpr size_t kCount = 100000;
    constexpr std::int64_t kGapNs = 10000;
    Road road(kCount);
    if (!road.thread) {
        state.SkipWithError("the forwarding thread did not start");
        return;
    }
    std::vector<double> latencies;
    std::vector<std::int64_t> sent(kCount);
    for (auto _ : state) {
        road.arrivals->Reset();
        std::int64_t next = BenchNow();
        for (size_t i = 0; i < kCount; ++i) {
            while (BenchNow() < next) {
            }
            sent[i] = BenchNow();
            road.Inject(i);
            next += kGapNs;
        }
        auto deadline = Clock::now() + std::chrono::seconds(30);
        while (road.arrivals->Count() < kCount && Clock::now() < deadline) {
        }
        latencies.clear();
        for (size_t i = 0; i < road.arrivals->Count(); ++i)
            latencies.push_back(static_cast<double>(road.arrivals->Time(i) - sent[i]) / 1000.0);
        state.counters["lost"] = static_cast<double>(kCount - road.arrivals->Count());
    }
    state.counters["median_us"] = Percentile(latencies, 0.5);
    state.counters["p99.9_us"] = Percentile(latencies, 0.999);
}
BENCHMARK(BM_ShortMessagePaced)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// A plain message to a worker thread and its answer back: the thread-message road without MIDI.
void BM_ThreadEchoRoundTrip(benchmark::State& state)
{
    CMessageQueue* answers = CurrentThreadQueue();
    CWorkerThread* worker = CWorkerThread::Start(GetCurrentThreadId(), THREAD_PRIORITY_TIME_CRITICAL);
    if (!worker) {
        state.SkipWithError("no worker");
        return;
    }
    MSG msg;
    WPARAM n = 0;
    for (auto _ : state) {
        worker->PostThreadMessage(TM_WORKER_ECHO, n++, 0);
        if (!answers->Get(&msg, 5000)) {
            state.SkipWithError("no answer");
            break;
        }
    }
    CWorkerThread::Stop(worker);
}
BENCHMARK(BM_ThreadEchoRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same with an owned text that travels there and back (one allocation per text).
void BM_ThreadTextRoundTrip(benchmark::State& state)
{
    CMessageQueue* answers = CurrentThreadQueue();
    CWorkerThread* worker = CWorkerThread::Start(GetCurrentThreadId(), THREAD_PRIORITY_TIME_CRITICAL);
    if (!worker) {
        state.SkipWithError("no worker");
        return;
    }
    const CString text = "  MIDI IN: Zorvan QL-4m: Init Thread";
    MSG msg;
    for (auto _ : state) {
        PostThreadText(worker->m_nThreadID, TM_WORKER_TEXT, 0, text);
        ThreadPayload payload;
        if (!answers->Get(&msg, 5000, &payload) || !payload.Release<CString>()) {
            state.SkipWithError("no answer");
            break;
        }
    }
    CWorkerThread::Stop(worker);
}
BENCHMARK(BM_ThreadTextRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
