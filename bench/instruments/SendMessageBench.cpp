// Throughput of CInstrument::SendMessage: 14-byte data sets (DT1) get their checksum, a slot of the
// instrument's output ring and a post to the output thread, which takes each from its slot. Every
// batch is timed until the thread has taken its last message. Goal: at least 1,000,000 messages
// per second.
//
// A batch of 64 fills the ring once; a batch of 100000 keeps it full, so that the sender waits for
// the thread to take slots. BM_PostOnly is the thread-message road alone, for comparison.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "app/instruments/COutputMIDI.h"
#include "app/instruments/Instruments.h"
#include "app/midi/AppMidi.h"
#include "app/shared/ThreadMessages.h"
#include "platform/thread/ThreadMessages.h"

namespace {

// An output thread that takes every long message from its ring slot and counts it.
class CDrain : public COutputMIDI {
public:
    std::atomic<std::uint64_t> taken{0};
    std::atomic<std::uint64_t> lost{0};
    std::atomic<std::uint64_t> counted{0};

protected:
    void OnLong(WPARAM wParam, LPARAM lParam)
    {
        BYTE buffer[MESSAGE_RING_SLOT_SIZE];
        int length = 0;
        if (!MessageRingReadSlot(reinterpret_cast<const void*>(lParam), MessageRingNumberOf(wParam), buffer, &length))
            lost.fetch_add(1, std::memory_order_relaxed);
        taken.fetch_add(1, std::memory_order_release);
    }
    void OnCount(WPARAM, LPARAM) { counted.fetch_add(1, std::memory_order_release); }
    void OnEnd(WPARAM, LPARAM) { AfxEndThread(0); }

    DECLARE_THREAD_MESSAGE_MAP()
};

BEGIN_THREAD_MESSAGE_MAP(CDrain, COutputMIDI)
    ON_THREAD_MESSAGE(TM_OUT_LONG_MESSAGE, OnLong)
    ON_THREAD_MESSAGE(TM_OUT_PANE_ECHO_ON, OnCount)
    ON_THREAD_MESSAGE(TM_OUT_TERMINATE, OnEnd)
END_THREAD_MESSAGE_MAP()

void BM_SendDataSet(benchmark::State& state)
{
    const int batch = static_cast<int>(state.range(0));
    LongMessageRingsReset();
    CInstrument instrument;
    instrument.m_TypeId = INSTRUMENT_SOUND_MODULE;
    instrument.AssignRings();
    CDrain* drain = AfxBeginThread<CDrain>();
    if (!drain) {
        state.SkipWithError("no thread");
        return;
    }
    instrument.SetOutputThread(drain);
    const BYTE bytes[14] = {0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x20, 0x09, 0x64, 0x00, 0xF7};
    MIDI_MESSAGE message;
    MidiMessageSet(&message, bytes, 14);
    std::uint64_t sent = 0;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) {
            message.Data[11] = static_cast<BYTE>(i & 0x7F);
            instrument.SendMessage(&message, 7, -1, -1, 0);
        }
        sent += static_cast<std::uint64_t>(batch);
        while (drain->taken.load(std::memory_order_acquire) < sent)
            std::this_thread::yield();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(sent));
    state.counters["lost"] = static_cast<double>(drain->lost.load());
    instrument.SetOutputThread(nullptr);
    PostThreadMessage(drain->m_nThreadID, TM_OUT_TERMINATE, 0, 0);
}

// For comparison: plain thread messages of the same number to the same thread, without ring.
void BM_PostOnly(benchmark::State& state)
{
    const int batch = static_cast<int>(state.range(0));
    CDrain* drain = AfxBeginThread<CDrain>();
    if (!drain) {
        state.SkipWithError("no thread");
        return;
    }
    std::uint64_t sent = 0;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i)
            PostThreadMessage(drain->m_nThreadID, TM_OUT_PANE_ECHO_ON, 0, 0);
        sent += static_cast<std::uint64_t>(batch);
        while (drain->counted.load(std::memory_order_acquire) < sent)
            std::this_thread::yield();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(sent));
    PostThreadMessage(drain->m_nThreadID, TM_OUT_TERMINATE, 0, 0);
}

} // namespace

BENCHMARK(BM_PostOnly)->Arg(64)->Arg(1000)->UseRealTime();
BENCHMARK(BM_SendDataSet)->Arg(64)->Arg(100000)->UseRealTime();

BENCHMARK_MAIN();
