// A ring of byte records between one producer thread and one consumer thread, without locks (the
// JACK process thread is one of them): Push adds a whole record or nothing; the consumer reads
// the record in front (in pieces if it likes) and pops it. Records hold 1 to kMaxRecord bytes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

class CRecordRing {
public:
    static constexpr size_t kMaxRecord = 4096;

    explicit CRecordRing(size_t capacity = 1 << 16) : m_Bytes(capacity) {}

    // Producer: false (nothing added) when the record does not fit now or is empty or too long.
    bool Push(const uint8_t* data, size_t length)
    {
        if (length == 0 || length > kMaxRecord)
            return false;
        size_t write = m_Write.load(std::memory_order_relaxed);
        size_t read = m_Read.load(std::memory_order_acquire);
        size_t used = write - read;
        if (m_Bytes.size() - used < length + 2)
            return false;
        Put(write, static_cast<uint8_t>(length & 0xFF));
        Put(write + 1, static_cast<uint8_t>(length >> 8));
        for (size_t i = 0; i < length; ++i)
            Put(write + 2 + i, data[i]);
        m_Write.store(write + 2 + length, std::memory_order_release);
        return true;
    }

    // Consumer: the length of the record in front, 0 when there is none.
    size_t FrontLength() const
    {
        size_t read = m_Read.load(std::memory_order_relaxed);
        if (m_Write.load(std::memory_order_acquire) == read)
            return 0;
        return Get(read) | static_cast<size_t>(Get(read + 1)) << 8;
    }
    // Consumer: copies bytes [offset, offset + count) of the front record.
    void CopyFront(size_t offset, uint8_t* out, size_t count) const
    {
        size_t start = m_Read.load(std::memory_order_relaxed) + 2 + offset;
        for (size_t i = 0; i < count; ++i)
            out[i] = Get(start + i);
    }
    // Consumer: drops the front record.
    void Pop()
    {
        size_t length = FrontLength();
        if (length)
            m_Read.store(m_Read.load(std::memory_order_relaxed) + 2 + length, std::memory_order_release);
    }
    // Only while neither side uses the ring.
    void Clear()
    {
        m_Read.store(0);
        m_Write.store(0);
    }
    bool Empty() const { return m_Write.load(std::memory_order_acquire) == m_Read.load(std::memory_order_acquire); }

private:
    void Put(size_t at, uint8_t b) { m_Bytes[at % m_Bytes.size()] = b; }
    uint8_t Get(size_t at) const { return m_Bytes[at % m_Bytes.size()]; }

    std::vector<uint8_t> m_Bytes;
    std::atomic<size_t> m_Write{0};
    std::atomic<size_t> m_Read{0};
};
