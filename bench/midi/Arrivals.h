// What the MIDI benchmarks measure at the far end: a virtual peer that notes when each message
// arrives (the n-th carries n in its data bytes) and counts those that came out of order.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/midi/Midi.h"

inline std::int64_t BenchNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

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
