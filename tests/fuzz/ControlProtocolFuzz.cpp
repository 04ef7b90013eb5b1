// Decodes arbitrary bytes as an open answer, a request header and a reply header (the first four
// bytes give the output length the reply answers); whatever decodes lies within the bounds and
// encodes back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tools/tqmx-host/ControlProtocol.h"

using namespace tqmxctl;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    uint32_t status = 0;
    if (DecodeOpenReply(data, size, &status) && std::memcmp(EncodeOpenReply(status).data(), data, kOpenReplySize) != 0)
        std::abort();

    ControlRequestHeader request;
    if (DecodeRequestHeader(data, size, &request)) {
        if (request.InputLength > kMaxInputLength || request.OutputLength > kMaxOutputLength ||
            request.AttachedLength > kMaxAttachedLength)
            std::abort();
        if (std::memcmp(EncodeRequestHeader(request).data(), data, kRequestHeaderSize) != 0)
            std::abort();
    }

    if (size < 4)
        return 0;
    uint32_t asked = GetU32(data);
    ControlReplyHeader reply;
    if (DecodeReplyHeader(data + 4, size - 4, asked, &reply)) {
        if (reply.OutputLength > asked || reply.OutputLength > kMaxOutputLength)
            std::abort();
        if (std::memcmp(EncodeReplyHeader(reply).data(), data + 4, kReplyHeaderSize) != 0)
            std::abort();
    }
    return 0;
}
