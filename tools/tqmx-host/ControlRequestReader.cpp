/*
 * Feed is a state machine that picks up where the last call stopped: m_HeadHave and the sizes of
 * the two blocks record the progress. It stops at Ready and leaves the following bytes with the
 * caller, who handles the request, calls Next and feeds the rest. Broken is final, since Next acts
 * on Ready alone.
 */
#include "tools/tqmx-host/ControlRequestReader.h"

#include <algorithm>
#include <cstring>

CControlRequestReader::State CControlRequestReader::Feed(const uint8_t* bytes, size_t size, size_t* used)
{
    size_t taken = 0;
    auto take = [&](uint8_t* into, size_t want) {
        size_t n = std::min(want, size - taken);
        if (n) {
            std::memcpy(into, bytes + taken, n);
            taken += n;
        }
        return n;
    };
    while (m_State == State::NeedMore && taken < size) {
        if (!m_HaveHeader) {
            // Example: 12 bytes arrive, then 30, for a request with 10 input bytes and none
            // attached. The first call keeps 12; the second takes 8 for the header and 10 for the
            // input, so *used is 18 and 12 bytes remain.
            m_HeadHave += take(m_Head + m_HeadHave, sizeof(m_Head) - m_HeadHave);
            if (m_HeadHave < sizeof(m_Head))
                break;
            if (!tqmxctl::DecodeRequestHeader(m_Head, sizeof(m_Head), &m_Request.Header)) {
                m_State = State::Broken;
                break;
            }
            m_HaveHeader = true;
            m_Request.Input.clear();
            m_Request.Attached.clear();
            // DecodeRequestHeader has checked the lengths, so each block reserves at most 65536
            // bytes.
            m_Request.Input.reserve(m_Request.Header.InputLength);
            m_Request.Attached.reserve(m_Request.Header.AttachedLength);
        }
        auto fill = [&](std::vector<uint8_t>& block, uint32_t length) {
            size_t have = block.size();
            size_t n = std::min<size_t>(length - have, size - taken);
            block.insert(block.end(), bytes + taken, bytes + taken + n);
            taken += n;
            return block.size() == length;
        };
        if (!fill(m_Request.Input, m_Request.Header.InputLength))
            break;
        if (!fill(m_Request.Attached, m_Request.Header.AttachedLength))
            break;
        m_State = State::Ready;
    }
    // A request without any bytes after its header is complete with the header.
    if (m_State == State::NeedMore && m_HaveHeader && m_Request.Input.size() == m_Request.Header.InputLength &&
        m_Request.Attached.size() == m_Request.Header.AttachedLength)
        m_State = State::Ready;
    if (used)
        *used = taken;
    return m_State;
}

void CControlRequestReader::Next()
{
    if (m_State != State::Ready)
        return;
    m_State = State::NeedMore;
    m_HaveHeader = false;
    m_HeadHave = 0;
    m_Request = ControlRequest{};
}
