// The host's reader of control requests from a socket, with any bytes in any pieces: every request
// it calls ready has exactly the lengths its header names, within their bounds, and after a broken
// header it takes nothing more. Input: a byte that sets the piece size, then the stream.
#include <cstdint>
#include <algorithm>
#include <cstdlib>

#include "tools/tqmx-host/ControlRequestReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    size_t piece = 1 + data[0] % 64;
    CControlRequestReader reader;
    size_t at = 1;
    while (at < size) {
        size_t n = std::min(piece, size - at);
        size_t used = 0;
        CControlRequestReader::State state = reader.Feed(data + at, n, &used);
        if (used > n)
            std::abort();
        at += used;
        if (state == CControlRequestReader::State::Broken) {
            size_t more = 0;
            if (reader.Feed(data + at, size - at, &more) != CControlRequestReader::State::Broken || more != 0)
                std::abort();
            break;
        }
        if (state == CControlRequestReader::State::Ready) {
            const ControlRequest& request = reader.Request();
            if (request.Input.size() != request.Header.InputLength ||
                request.Attached.size() != request.Header.AttachedLength ||
                request.Header.InputLength > tqmxctl::kMaxInputLength ||
                request.Header.OutputLength > tqmxctl::kMaxOutputLength ||
                request.Header.AttachedLength > tqmxctl::kMaxAttachedLength)
                std::abort();
            reader.Next();
        } else if (used < n) {
            std::abort();  // more wanted, yet not all was taken
        }
    }
    return 0;
}
