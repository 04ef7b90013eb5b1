/*
 * Collects SysEx pieces in one preallocated buffer: F0 opens a message, later pieces append, and a
 * final F7 hands the buffer out. Messages that need no joining bypass it and return the caller's
 * own pointer. The open state spans calls, so each sender needs its own joiner.
 */
#include "app/midi/SysExJoiner.h"

#include <cstring>

namespace {

constexpr BYTE kSysExStart = 0xF0;
constexpr BYTE kSysExEnd = 0xF7;

} // namespace

CSysExJoiner::CSysExJoiner() : m_Bytes(kMaxLength) {}

bool CSysExJoiner::Take(const BYTE* piece, int length, const BYTE** whole, int* wholeLength)
{
    if (!piece || length <= 0 || !whole || !wholeLength)
        return false;
    const auto size = static_cast<size_t>(length);
    const bool ends = piece[length - 1] == kSysExEnd;
    // F7 can stand alone in the last piece: 257 bytes split as 256 + 1.
    const bool rest = piece[0] < 0x80 || piece[0] == kSysExEnd;
    if (!rest) {
        if (m_Open) {
            ++m_Dropped;  // cut short by the new one
            m_Open = false;
        }
        if (piece[0] != kSysExStart || ends) {
            *whole = piece;
            *wholeLength = length;
            return true;
        }
        m_Open = true;
        m_TooLong = false;
        m_Length = 0;
    } else if (!m_Open) {
        ++m_Dropped;  // a rest without its beginning
        return false;
    }
    // The message stays open after overflowing, so its remaining pieces are swallowed and it
    // counts once.
    if (!m_TooLong && m_Length + size > m_Bytes.size()) {
        m_TooLong = true;
        ++m_Dropped;
    }
    if (!m_TooLong) {
        std::memcpy(m_Bytes.data() + m_Length, piece, size);
        m_Length += size;
    }
    if (!ends)
        return false;
    m_Open = false;
    if (m_TooLong)
        return false;
    *whole = m_Bytes.data();
    *wholeLength = static_cast<int>(m_Length);
    return true;
}

void CSysExJoiner::Break()
{
    if (!m_Open)
        return;
    // Later pieces now reach Take as rests without a beginning, each counted.
    m_Open = false;
    if (!m_TooLong)
        ++m_Dropped;
}
