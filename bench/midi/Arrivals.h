// What the MIDI benchmarks measure at the far end: virtual peers that note when each message
// arrives, and the percentiles of the latencies found.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/midi/Midi.h"

inline std::int64_t BenchNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The value below which a share p (0 to 1) of the values lie; 0 without values.
inline double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    const size_t k = static_cast<size_t>(p * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
}

// The n-th message carries n in its data bytes; those that came out of order are counted.
class CArrivals : public CVirtualPeer {
public:
    explicit CArrivals(size_t capacity) : m_Times(capacity) {}
    void OnReceive(const BYTE* data, size_t length) override
    {
        size_t n = m_Count.load(std::memory_order_relaxed);
        if (length == 3 && n < m_Times.size()) {
            if (((data[1] << 7) | data[2]) != static_cast<int>(n & 0x3FFF))
                m_OutOfOrder.fetch_add(1, std::memory_order_relaxed);
            m_Times[n] = BenchNow();
        }
        m_Count.store(n + 1, std::memory_order_release);
    }
    size_t Count() const { return m_Count.load(std::memory_order_acquire); }
    std::int64_t Time(size_t n) const { return m_Times[n]; }
    void Reset()
    {
        m_Count = 0;
        m_OutOfOrder = 0;
    }
    size_t OutOfOrder() const { return m_OutOfOrder.load(); }

private:
    std::vector<std::int64_t> m_Times;
    std::atomic<size_t> m_Count{0};
    std::atomic<size_t> m_OutOfOrder{0};
};

// Notes when each message arrives with its length and first three bytes, so that a benchmark can
// tell what came (a note, a data set) by its content. Messages beyond the capacity are counted
// only. The port calls it from one sender at a time.
class CMessageArrivals : public CVirtualPeer {
public:
    struct Arrival {
        std::int64_t time = 0;
        size_t length = 0;
        BYTE bytes[3] = {};
    };

    explicit CMessageArrivals(size_t capacity) : m_Arrivals(capacity) {}
    void OnReceive(const BYTE* data, size_t length) override
    {
        const size_t n = m_Count.load(std::memory_order_relaxed);
        if (n < m_Arrivals.size()) {
            Arrival& arrival = m_Arrivals[n];
            arrival.time = BenchNow();
            arrival.length = length;
            for (size_t i = 0; i < 3; ++i)
                arrival.bytes[i] = i < length ? data[i] : 0;
        }
        m_Count.store(n + 1, std::memory_order_release);
    }
    // Every message that came, and those of them noted.
    size_t Count() const { return m_Count.load(std::memory_order_acquire); }
    size_t Noted() const { return std::min(Count(), m_Arrivals.size()); }
    const Arrival& At(size_t n) const { return m_Arrivals[n]; }
    // Only while nothing is sent to the peer.
    void Reset() { m_Count.store(0); }

private:
    std::vector<Arrival> m_Arrivals;
    std::atomic<size_t> m_Count{0};
};
