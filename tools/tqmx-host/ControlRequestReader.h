// Reads the requests of one control connection from the bytes that arrive on it, in pieces of any
// size: the 20-byte header, then the input bytes, then the attached bytes. A header that breaks the
// format (wrong magic, a length beyond its bound) breaks the connection; nothing is read past the
// request that is ready until it has been handled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/tqmx-host/ControlProtocol.h"

struct ControlRequest {
    tqmxctl::ControlRequestHeader Header;
    std::vector<uint8_t> Input;
    std::vector<uint8_t> Attached;
};

class CControlRequestReader {
public:
    enum class State { NeedMore, Ready, Broken };

    // Takes bytes until a request is complete; *used tells how many were taken (the rest belong
    // to later requests). Ready: the request is in Request() until Next().
    State Feed(const uint8_t* bytes, size_t size, size_t* used);
    State Current() const { return m_State; }
    // Whether part of a request has come (a header begun or taken, its rest awaited).
    bool Started() const { return m_HeadHave > 0 || m_HaveHeader; }
    const ControlRequest& Request() const { return m_Request; }
    // Forgets the request that was ready and waits for the next.
    void Next();

private:
    State m_State = State::NeedMore;
    uint8_t m_Head[tqmxctl::kRequestHeaderSize] = {};
    size_t m_HeadHave = 0;
    bool m_HaveHeader = false;
    ControlRequest m_Request;
};
