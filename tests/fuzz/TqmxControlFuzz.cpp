// The control device's I/O controls with any code, lengths and bytes, in runs of requests on one
// open of a started device: nothing is read or written outside the request's buffer and the bytes
// it names, and closing the open gives back whatever the run opened. Input: requests one after
// another, each a code byte (below 0xC0 one of the known codes, else four bytes of a raw code),
// the input and output lengths (two bytes each, up to 511), then the input bytes.
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "driver/control/ControlRequests.h"
#include "driver/control/Settings.h"
#include "platform/kernel/Client.h"
#include "platform/kernel/KernelAudit.h"
#include "platform/kernel/Pool.h"
#include "platform/kernel/Registry.h"
#include "tools/tqmx-host/CSimUsbMidiDevice.h"
#include "tools/tqmx-host/CTqmxHost.h"

using namespace tqmx;

namespace {

CTqmxHost* g_Host = nullptr;
CSimUsbMidiDevice* g_Sim = nullptr;
int g_Slot = -1;
HANDLE g_Event = nullptr;
std::vector<ULONG> g_Codes;
char g_Folder[] = "./tmp-fuzz-kreg-XXXXXX";
UCHAR g_CallerMemory[256];

void RemoveFolder()
{
    std::remove((std::string(g_Folder) + "/KernelRegistry.ini").c_str());
    ::rmdir(g_Folder);
}

// At exit the device goes and the driver unloads, so that no driver thread waits on while the
// process ends.
void Unload()
{
    g_Host->Unplug(g_Slot, false);
    g_Host->Unload();
}

ULONG Read16(const uint8_t* p)
{
    return static_cast<ULONG>(p[0] | p[1] << 8);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* dir = ::mkdtemp(g_Folder)) {
        ::setenv("VEXA_KERNEL_REGISTRY_DIR", dir, 1);
        std::atexit(RemoveFolder);
    }
    KmRegistryReload();
    g_Host = new CTqmxHost;
    g_Sim = new CSimUsbMidiDevice;
    if (!NT_SUCCESS(g_Host->Load()) || !g_Host->Started(g_Slot = g_Host->Plug(g_Sim)))
        std::abort();
    std::atexit(Unload);
    g_Event = KmCreateEventHandle(NotificationEvent, FALSE);
    g_Codes = {IOCTL_GET_INF_PATH, IOCTL_GET_PORTS_IN_USE, IOCTL_GET_HOST_NAME, IOCTL_GET_FIXED_INFO,
               IOCTL_GET_HIGH_SPEED, IOCTL_READ_SETTINGS,  IOCTL_WRITE_SETTINGS, IOCTL_OUT_NOP,
               IOCTL_OUT_OPEN,     IOCTL_OUT_SHORT,        IOCTL_OUT_BYTES,     IOCTL_OUT_RESET,
               IOCTL_OUT_CLOSE,    IOCTL_IN_OPEN,          IOCTL_IN_START,      IOCTL_IN_CHECK,
               IOCTL_IN_QUERY,     IOCTL_IN_STOP,          IOCTL_IN_CLOSE};
    g_Codes.insert(g_Codes.end(), std::begin(NO_EFFECT_CODES), std::end(NO_EFFECT_CODES));
    for (size_t i = 0; i < sizeof(g_CallerMemory); ++i)
        g_CallerMemory[i] = static_cast<UCHAR>(i);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    ULONG blocks = KmPoolBlocks();
    HANDLE handle = nullptr;
    if (!NT_SUCCESS(KmOpenFile(u"\\\\.\\Tqmx4402001", &handle)))
        std::abort();
    KmUserMemoryScope memory(g_CallerMemory, sizeof(g_CallerMemory));
    std::vector<UCHAR> input;
    std::vector<UCHAR> output;
    size_t at = 0;
    while (at + 5 <= size) {
        ULONG code;
        if (data[at] < 0xC0) {
            code = g_Codes[data[at] % g_Codes.size()];
            at += 1;
        } else {
            if (at + 9 > size)
                break;
            std::memcpy(&code, data + at + 1, 4);
            at += 5;
        }
        ULONG inLength = Read16(data + at) % 512;
        ULONG outLength = Read16(data + at + 2) % 512;
        at += 4;
        size_t given = std::min<size_t>(inLength, size - at);
        input.assign(data + at, data + at + given);
        input.resize(inLength, 0);
        at += given;
        // Pointers the fuzzer cannot know are made to point into the caller's memory; any
        // count stays as it came.
        if (code == IOCTL_OUT_BYTES && inLength >= 24) {
            uint64_t offset;
            std::memcpy(&offset, input.data() + 16, 8);
            uint64_t address = reinterpret_cast<uint64_t>(g_CallerMemory) + offset % (sizeof(g_CallerMemory) + 1);
            std::memcpy(input.data() + 16, &address, 8);
        }
        if (code == IOCTL_IN_OPEN && inLength >= 24) {
            uint64_t event;
            std::memcpy(&event, input.data() + 16, 8);
            if (event & 1) {
                event = reinterpret_cast<uint64_t>(g_Event);
                std::memcpy(input.data() + 16, &event, 8);
            }
        }
        output.assign(outLength, 0xEE);
        ULONG returned = 0;
        KmDeviceIoControl(handle, code, input.empty() ? nullptr : input.data(), inLength,
                          output.empty() ? nullptr : output.data(), outLength, &returned);
        if (returned > outLength)
            std::abort();
    }
    KmCloseFile(handle);
    // What the run opened went back with its open.
    if (KmTimerResolutionRequests() != 0 || KmViolations() != 0 || KmPoolBlocks() != blocks) {
        std::fprintf(stderr, "left behind: %s\n", KmPoolReport().c_str());
        std::abort();
    }
    return 0;
}
