// A lock for data that every message reads and that changes seldom (the thread registry). A reader
// counts itself in a slot of its thread, on a cache line of its own, so readers on other cores do
// not take each other's lines as they would with one shared count. A writer closes the gate, waits
// until no slot counts a reader and has the data to itself until it opens the gate; readers that
// come meanwhile wait for it. A thread must not read again while it reads (a waiting writer would
// keep the second read out for ever).
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <thread>

class CReadMostlyLock {
public:
    CReadMostlyLock() = default;
    CReadMostlyLock(const CReadMostlyLock&) = delete;
    CReadMostlyLock& operator=(const CReadMostlyLock&) = delete;

    void lock_shared()
    {
        std::atomic<int>& count = m_Slots[ThreadSlot()].count;
        for (;;) {
            count.fetch_add(1);
            if (!m_Gate.load())
                return;
            count.fetch_sub(1);
            // The writer holds its lock until it opens the gate.
            std::lock_guard<std::mutex> wait(m_Writer);
        }
    }
    void unlock_shared() { m_Slots[ThreadSlot()].count.fetch_sub(1); }

    void lock()
    {
        m_Writer.lock();
        m_Gate.store(true);
        for (const Slot& slot : m_Slots)
            while (slot.count.load() != 0)
                std::this_thread::yield();
    }
    void unlock()
    {
        m_Gate.store(false);
        m_Writer.unlock();
    }

private:
    static constexpr size_t kSlots = 64;
    struct alignas(64) Slot {
        std::atomic<int> count{0};
    };

    static size_t ThreadSlot()
    {
        static std::atomic<size_t> next{0};
        thread_local const size_t slot = next.fetch_add(1, std::memory_order_relaxed) % kSlots;
        return slot;
    }

    Slot m_Slots[kSlots];
    std::atomic<bool> m_Gate{false};
    std::mutex m_Writer;
};
