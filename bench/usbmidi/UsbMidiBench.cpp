// bench_usbmidi: encoding and decoding of USB-MIDI event packets (goal: 100 MB/s or more each way)
// and the latency of the driver's two roads through tqmx-host with a simulated device: port bytes
// to the OUT endpoint, IN endpoint to a reader. Latencies are reported as median and p99.9.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "driver/CDeviceContext.h"
#include "driver/control/ControlDevice.h"
#include "driver/midi/CPacketEncoder.h"
#include "platform/kernel/Registry.h"
#include "tools/tqmx-host/CSimUsbMidiDevice.h"
#include "tools/tqmx-host/CTqmxHost.h"

using namespace tqmx;
using Clock = std::chrono::steady_clock;

namespace {

// A typical stream: notes, controllers, program changes and a SysEx now and then.
std::vector<UCHAR> Stream(size_t bytes)
{
    // Sixteen passes give 171 bytes: 10 from each pass and one SysEx of 11. The second note of a
    // pass has no status byte and relies on running status. The 0x7F masks keep the counting
    // values valid as data bytes, since one of 0x80 or more would be read as a status.
    std::vector<UCHAR> s;
    UCHAR n = 0;
    while (s.size() < bytes) {
        s.insert(s.end(), {0x90, static_cast<UCHAR>(n & 0x7F), 0x40, static_cast<UCHAR>((n + 4) & 0x7F), 0x50});
        s.insert(s.end(), {0xB0, 0x07, static_cast<UCHAR>(n & 0x7F), 0xC1, 0x05});
        if ((n & 15) == 0)
            s.insert(s.end(), {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});
        ++n;
    }
    // Cuts the last message wherever the size falls. For 64 KiB that is after 383 full rounds
    // (65493 bytes) and 43 bytes more, so the stream ends in a Note On without its velocity.
    s.resize(bytes);
    return s;
}

// Takes every packet and reports room at all times, so the encoder is not held up by its sink. The
// sum makes each packet's value count for something, so that the work cannot be optimized away; it
// may wrap without harm.
class CountingSink final : public CPacketSink {
public:
    void PutPacket(ULONG packet) override { sum += packet; ++count; }
    bool HasRoom() override { return true; }
    bool HasRoomFor(ULONG) override { return true; }
    ULONG sum = 0;
    size_t count = 0;
};

void BM_Encode(benchmark::State& state)
{
    std::vector<UCHAR> bytes = Stream(64 * 1024);
    CountingSink sink;
    for (auto _ : state) {
        // A new encoder for each pass, because the stream ends in mid-message and that state must
        // not run into the next pass. The cursor and the count are passed by address, so they
        // start afresh too.
        CPacketEncoder encoder(&sink, 0);
        const UCHAR* cursor = bytes.data();
        ULONG remaining = static_cast<ULONG>(bytes.size());
        benchmark::DoNotOptimize(encoder.PutBytes(0, &cursor, &remaining));
    }
    benchmark::DoNotOptimize(sink.sum);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_Encode);

void BM_Decode(benchmark::State& state)
{
    std::vector<UCHAR> bytes = Stream(64 * 1024);
    std::vector<ULONG> packets;
    {
        // Collects the encoder's packets once, before the timed loop, so that the decoder is
        // measured on the same stream as the encoder.
        class Keep final : public CPacketSink {
        public:
            explicit Keep(std::vector<ULONG>* out) : m_Out(out) {}
            void PutPacket(ULONG p) override { m_Out->push_back(p); }
            bool HasRoom() override { return true; }
            bool HasRoomFor(ULONG) override { return true; }

        private:
            std::vector<ULONG>* m_Out;
        } keep(&packets);
        CPacketEncoder encoder(&keep, 0);
        const UCHAR* cursor = bytes.data();
        ULONG remaining = static_cast<ULONG>(bytes.size());
        encoder.PutBytes(0, &cursor, &remaining);
    }
    // A USB-MIDI packet holds a header byte and at most three MIDI bytes, so this size suffices
    // for any mix of packets. DecodePacket is given no length to check against.
    std::vector<UCHAR> out(packets.size() * 3);
    size_t produced = 0;
    for (auto _ : state) {
        // Back to the start of the buffer for each pass; the value left after the last one is the
        // byte count of a single pass, which the throughput below needs.
        produced = 0;
        for (ULONG p : packets)
            produced += DecodePacket(p, out.data() + produced);
        benchmark::DoNotOptimize(out.data());
    }
    // Throughput in decoded MIDI bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(produced));
}
BENCHMARK(BM_Decode);

// The driver loaded in tqmx-host with one simulated full-speed device, on the system clock.
struct World {
    World()
    {
        std::string pattern = (std::filesystem::current_path() / "tmp-bench-kreg-XXXXXX").string();
        if (const char* dir = ::mkdtemp(pattern.data())) {
            folder = dir;
            ::setenv("VEXA_KERNEL_REGISTRY_DIR", dir, 1);
        }
        // Comes after the environment names the new folder and before the driver loads, so that
        // the driver starts on this run's own registry.
        KmRegistryReload();
        host.Load();
        slot = host.Plug(&sim);
        context = host.Context(slot);
        sim.WaitInPending();
    }
    ~World()
    {
        // The driver is unloaded before its registry folder is deleted.
        host.Unload();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // Declared ahead of the host, which is given its address: members are destroyed in reverse
    // order, so the device outlives the host.
    CSimUsbMidiDevice sim;
    CTqmxHost host;
    int slot = -1;
    CDeviceContext* context = nullptr;
    std::string folder;
};

void Report(benchmark::State& state, std::vector<double>& micros)
{
    if (micros.empty())
        return;
    std::sort(micros.begin(), micros.end());
    // With 3000 sorted samples the median is at index 1500 and p99.9 at 3000 * 999 / 1000 = 2997,
    // which leaves two slower samples above it.
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99.9_us"] = micros[std::min(micros.size() - 1, micros.size() * 999 / 1000)];
}

void BM_LatencyPortToOutEndpoint(benchmark::State& state)
{
    World world;
    if (!world.context) {
        state.SkipWithError("device did not start");
        return;
    }
    std::atomic<int64_t> arrived{0};
    // The hook stamps the arrival itself, so the time the waiting loop takes to notice it is not
    // in the figure. Zero stands for not yet arrived, which is why the stamp is cleared before
    // each write.
    world.sim.SetOutHook([&](const UCHAR*, ULONG) { arrived = Clock::now().time_since_epoch().count(); });
    std::vector<double> micros;
    std::vector<UCHAR> note = {0x90, 0x3C, 0x40};
    ENCODER_STATE encoder = 0;
    for (auto _ : state) {
        arrived = 0;
        auto start = Clock::now();
        const UCHAR* cursor = note.data();
        ULONG count = 3;
        WritePortBytes(&world.context->Usb.Out(), 0, &cursor, &count, &encoder);
        while (arrived.load() == 0)
            ;
        micros.push_back(std::chrono::duration<double, std::micro>(
                             Clock::time_point(Clock::duration(arrived.load())) - start)
                             .count());
        world.sim.WaitIdle();
    }
    // The hook refers to a local that is destroyed before the world is, so it has to be taken out
    // first.
    world.sim.SetOutHook(nullptr);
    Report(state, micros);
}
BENCHMARK(BM_LatencyPortToOutEndpoint)->Iterations(3000)->UseRealTime();

void BM_LatencyInEndpointToReader(benchmark::State& state)
{
    World world;
    if (!world.context) {
        state.SkipWithError("device did not start");
        return;
    }
    CBulkIn* in = &world.context->Usb.In();
    CByteRing* ring = OpenStreamReader(in, nullptr, 0);
    ring->Enabled = 1;
    std::vector<double> micros;
    for (auto _ : state) {
        // Waits for a pending IN transfer before the clock starts, so the figure does not include
        // the time to set one up.
        world.sim.WaitInPending();
        auto start = Clock::now();
        // One packet: the header for a Note On on cable 0, then the three MIDI bytes. The reader
        // gets only those three, hence the count awaited below.
        world.sim.InjectIn({0x09, 0x90, 0x3C, 0x40});
        for (;;) {
            // The guard lives for one check only, so the lock is free between checks for whoever
            // fills the ring.
            CSpinLockGuard guard(&in->Lock);
            if (ring->Count() >= 3)
                break;
        }
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        // Empties the ring under the lock. Bytes left behind would satisfy the next pass's count
        // before its packet had arrived.
        CSpinLockGuard guard(&in->Lock);
        UCHAR b;
        while (ring->Get(&b))
            ;
    }
    CloseStreamReader(in, 0, ring);
    Report(state, micros);
}
BENCHMARK(BM_LatencyInEndpointToReader)->Iterations(3000)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
