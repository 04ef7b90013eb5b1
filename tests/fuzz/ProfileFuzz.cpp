// Parses arbitrary bytes as a profile file; the written form must read back to itself.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/profile/Profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CProfileData first;
    first.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string written = first.Format();
    CProfileData second;
    second.Parse(written);
    if (second.Format() != written)
        std::abort();
    return 0;
}
