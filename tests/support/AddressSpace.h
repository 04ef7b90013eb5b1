// The address-space limit of the calling process, for tests of what runs short of memory. The
// sanitizers reserve far more address space than any limit leaves, so their builds cannot use it.
#pragma once

#include <sys/resource.h>

#include <cstddef>
#include <fstream>
#include <string>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VEXA_ADDRESS_SPACE_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VEXA_ADDRESS_SPACE_SANITIZED 1
#endif

inline bool AddressSpaceCanBeLimited()
{
#ifdef VEXA_ADDRESS_SPACE_SANITIZED
    return false;
#else
    return true;
#endif
}

// The bytes of address space the process holds now (VmSize); 0 when it cannot be read.
inline size_t AddressSpaceInUse()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0)
            return static_cast<size_t>(std::stoull(line.substr(7))) * 1024;
    return 0;
}

// Limits the process's address space to bytes (RLIM_INFINITY: no limit); false when refused.
inline bool LimitAddressSpace(rlim_t bytes)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0)
        return false;
    limit.rlim_cur = bytes == RLIM_INFINITY ? limit.rlim_max : bytes;
    return setrlimit(RLIMIT_AS, &limit) == 0;
}
