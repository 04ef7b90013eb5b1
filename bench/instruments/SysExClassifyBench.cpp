/*
 * Times the classification of received system exclusive messages, first as a bare identification
 * and then with the descriptive texts added. Both benchmarks walk the same prebuilt stream of 4096
 * messages, so the difference between their figures is the cost of the second call and its
 * strings. One iteration is a whole pass over the stream, so the time shown is per pass, while the
 * item rate is per message.
 */
#include <benchmark/benchmark.h>

#include <initializer_list>
#include <random>
#include <utility>
#include <vector>

#include "app/instruments/SysExClassifier.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Builds a message of n bytes: the eight-byte head, zeros, then the given {index, value} pairs.
// Own(0x11, 1, 12, {{10, 0x11}, {11, 0xF7}}) yields the head, two zeros, 0x11 and 0xF7. No end
// byte is added unless a pair sets it.
Bytes Own(unsigned char command, unsigned char type, int n, std::initializer_list<std::pair<int, int>> set = {})
{
    Bytes m(static_cast<size_t>(n), 0);
    const unsigned char head[8] = {0x41, 0x10, 0x42, command, 0x00, 0x00, 0x6E, type};
    for (int i = 0; i < 8 && i < n; ++i)
        m[static_cast<size_t>(i)] = head[i];
    // Indexes are not checked and must stay below n; one below 8 would replace a byte of the head.
    for (const auto& s : set)
        m[static_cast<size_t>(s.first)] = static_cast<unsigned char>(s.second);
    return m;
}

// What an arranger and a sound module send back, as the input thread hands it on (bytes after
// F0): part parameters, replies of every kind, display messages, effect settings, universal
// messages, the loop probe and messages of other makers, shuffled into one stream.
const std::vector<Bytes>& Stream()
{
    // Built once, on the first call; later calls return the same vector.
    static const std::vector<Bytes> stream = [] {
        const std::vector<Bytes> kinds = {
            {0x41, 0x10, 0x42, 0x12, 0x40, 0x1A, 0x19, 0x64, 0x09, 0xF7},
            {0x41, 0x10, 0x42, 0x12, 0x50, 0x14, 0x1C, 0x40, 0x00, 0xF7},
            {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7},
            {0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x30, 0x04, 0x0B, 0xF7},
            Own(0x12, 1, 25, {{22, 0x51}}),
            Own(0x12, 0, 25, {{22, 0x51}}),
            Own(0x12, 0, 26, {{23, 0x10}, {24, 0x40}}),
            Own(0x12, 0, 27, {{23, 0x11}, {24, 0x00}, {25, 0x10}}),
            Own(0x12, 0, 25, {{23, 0x12}}),
            Own(0x12, 4, 40),
            Own(0x12, 8, 20),
            Own(0x12, 17, 14),
            Own(0x12, 19, 60),
            Own(0x11, 1, 12, {{10, 0x11}, {11, 0xF7}}),
            {0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x01, 0x00, 0x00, 0x36, 0x01, 0x00, 0xF7},
            {0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x25, 0x29, 0x01, 0x00, 0xF7},
            {0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x04, 0x02, 0x40, 0x00, 0xF7},
            {0x7E, 0x10, 0x06, 0x02, 0x41, 0x42, 0x00, 0x19, 0x00, 0x01, 0x00, 0x00, 0x00, 0xF7},
            {0x5F, 0x01, 0x01, 0xF7},
            {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7},
        };
        std::vector<Bytes> s;
        // The fixed seed and the plain modulo give the same order in every run, so results stay
        // comparable. With 20 kinds, each comes up about 205 times.
        std::mt19937 random(17);
        for (int i = 0; i < 4096; ++i)
            s.push_back(kinds[random() % kinds.size()]);
        return s;
    }();
    return stream;
}

// The processing thread's dispatch: the code of each reply, without the full match.
void BM_ClassifyReceived(benchmark::State& state)
{
    // Fetched before the loop, so that building the stream is not timed.
    const auto& stream = Stream();
    for (auto _ : state) {
        for (const Bytes& m : stream) {
            int code = 0;
            int part = 0;
            benchmark::DoNotOptimize(SysExIdentify(m.data(), static_cast<int>(m.size()), false, &code, &part));
            benchmark::DoNotOptimize(code);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(stream.size()));
}
BENCHMARK(BM_ClassifyReceived);

// The monitor's line: classification with the full match, the row and the address texts.
void BM_ClassifyAndDescribeReceived(benchmark::State& state)
{
    const auto& stream = Stream();
    for (auto _ : state) {
        for (const Bytes& m : stream) {
            int code = 0;
            int part = 0;
            bool classified = SysExIdentify(m.data(), static_cast<int>(m.size()), false, &code, &part);
            // Constructed anew for each message, so creating and freeing the strings is part of
            // the measured time.
            CString section;
            CString parameter;
            // Receives the same code and part variables, holding whatever the identification left
            // in them.
            const MIDI_SYS_EX_TYPE* row =
                SysExDescribe(m.data(), static_cast<int>(m.size()), false, false, &code, &part, &section, &parameter);
            benchmark::DoNotOptimize(classified);
            benchmark::DoNotOptimize(row);
            benchmark::DoNotOptimize(section.GetString());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(stream.size()));
}
BENCHMARK(BM_ClassifyAndDescribeReceived);

} // namespace

BENCHMARK_MAIN();
