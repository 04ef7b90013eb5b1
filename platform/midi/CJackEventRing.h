// A ring of MIDI events between one producer thread and one consumer thread, without locks and
// without allocation after construction (the JACK process thread is one of the two). An event is a
// frame time, a time in microseconds of the server's clock (0: none) and 1 to Capacity()/2 bytes; Push adds a whole event or nothing; the consumer reads the
// event in front, in pieces if it likes, and pops it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/base/Types.h"

class CJackEventRing {
public:
    // capacity: bytes, headers included; rounded up to a power of two.
    explicit CJackEventRing(size_t capacity)
    {
        size_t size = 64;
        while (size < capacity)
            size <<= 1;
        m_Bytes.assign(size, 0);
        m_Mask = size - 1;
    }
    CJackEventRing(const CJackEventRing&) = delete;
    CJackEventRing& operator=(const CJackEventRing&) = delete;

    size_t Capacity() const { return m_Bytes.size(); }
    // The longest event that fits an empty ring.
    size_t MaxEvent() const { return m_Bytes.size() / 2; }

    // Producer: false (nothing added) when the event is empty, too long or does not fit now.
    bool Push(std::uint32_t frame, const BYTE* data, size_t length, std::uint64_t time = 0)
    {
        if (length == 0 || length > MaxEvent())
            return false;
        size_t write = m_Write.load(std::memory_order_relaxed);
        size_t read = m_Read.load(std::memory_order_acquire);
        if (m_Bytes.size() - (write - read) < kHeader + length)
            return false;
        std::uint32_t header[4] = {frame, static_cast<std::uint32_t>(length), static_cast<std::uint32_t>(time),
                                   static_cast<std::uint32_t>(time >> 32)};
        Put(write, reinterpret_cast<const BYTE*>(header), kHeader);
        Put(write + kHeader, data, length);
        m_Write.store(write + kHeader + length, std::memory_order_release);
        return true;
    }

    // Consumer: the event in front (its frame, length and time); false when there is none.
    bool Front(std::uint32_t* frame, size_t* length, std::uint64_t* time = nullptr) const
    {
        size_t read = m_Read.load(std::memory_order_relaxed);
        if (m_Write.load(std::memory_order_acquire) == read)
            return false;
        std::uint32_t header[4];
        Get(read, reinterpret_cast<BYTE*>(header), kHeader);
        *frame = header[0];
        *length = header[1];
        if (time)
            *time = static_cast<std::uint64_t>(header[3]) << 32 | header[2];
        return true;
    }
    // Consumer: bytes [offset, offset + count) of the event in front.
    void CopyFront(size_t offset, BYTE* out, size_t count) const
    {
        Get(m_Read.load(std::memory_order_relaxed) + kHeader + offset, out, count);
    }
    // Consumer: drops the event in front.
    void Pop()
    {
        std::uint32_t frame;
        size_t length;
        if (Front(&frame, &length))
            m_Read.store(m_Read.load(std::memory_order_relaxed) + kHeader + length, std::memory_order_release);
    }
    bool Empty() const { return m_Write.load(std::memory_order_acquire) == m_Read.load(std::memory_order_acquire); }
    // Either side: the bytes in use, headers included.
    size_t Used() const { return m_Write.load(std::memory_order_acquire) - m_Read.load(std::memory_order_acquire); }

private:
    static constexpr size_t kHeader = 4 * sizeof(std::uint32_t);

    void Put(size_t at, const BYTE* data, size_t count)
    {
        size_t start = at & m_Mask;
        size_t first = count < m_Bytes.size() - start ? count : m_Bytes.size() - start;
        std::memcpy(&m_Bytes[start], data, first);
        std::memcpy(&m_Bytes[0], data + first, count - first);
    }
    void Get(size_t at, BYTE* out, size_t count) const
    {
        size_t start = at & m_Mask;
        size_t first = count < m_Bytes.size() - start ? count : m_Bytes.size() - start;
        std::memcpy(out, &m_Bytes[start], first);
        std::memcpy(out + first, &m_Bytes[0], count - first);
    }

    std::vector<BYTE> m_Bytes;
    size_t m_Mask = 0;
    std::atomic<size_t> m_Write{0};
    std::atomic<size_t> m_Read{0};
};
