// Descriptors of a simulated device at start: the start succeeds or fails, and the removal gives
// back everything either way. Input: a flag byte (bit 0 high speed, bit 1 cut the long read), a
// device descriptor length byte, the device descriptor, then the configuration.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "driver/CDeviceContext.h"
#include "driver/control/ControlDevice.h"
#include "platform/kernel/KernelAudit.h"
#include "platform/kernel/Pool.h"
#include "platform/kernel/Registry.h"
#include "tools/tqmx-host/CSimUsbMidiDevice.h"
#include "tools/tqmx-host/CTqmxHost.h"

namespace {

CTqmxHost* g_Host = nullptr;
char g_Folder[] = "./tmp-fuzz-kreg-XXXXXX";

// The registry folder goes with the process.
void RemoveFolder()
{
    std::remove((std::string(g_Folder) + "/KernelRegistry.ini").c_str());
    ::rmdir(g_Folder);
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
    if (!NT_SUCCESS(g_Host->Load()))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 4096)
        return 0;
    UCHAR flags = data[0];
    size_t deviceLength = data[1];
    if (2 + deviceLength > size)
        return 0;
    std::vector<UCHAR> device(data + 2, data + 2 + deviceLength);
    std::vector<UCHAR> configuration(data + 2 + deviceLength, data + size);
    ULONG blocks = KmPoolBlocks();
    {
        CSimUsbMidiDevice sim((flags & 1) != 0);
        sim.SetDeviceDescriptor(device);
        sim.SetConfiguration(configuration);
        if (flags & 2)
            sim.LimitConfigurationRead(flags >> 2);
        int slot = g_Host->Plug(&sim);
        if (tqmx::CDeviceContext* context = g_Host->Context(slot)) {
            std::vector<UCHAR> note = {0x90, 0x3C, 0x40};
            const UCHAR* cursor = note.data();
            ULONG count = 3;
            tqmx::ENCODER_STATE state = 0;
            tqmx::WritePortBytes(&context->Usb.Out(), 0, &cursor, &count, &state);
            sim.InjectIn({0x09, 0x90, 0x3C, 0x40});
            sim.WaitIdle();
        }
        g_Host->Unplug(slot, (flags & 0x80) != 0);
    }
    if (KmPoolBlocks() != blocks || KmLinkCount() != 0 || KmThreadsRunning() != 0 || KmViolations() != 0) {
        std::fprintf(stderr, "left behind: %s\n", KmAudit().Text().c_str());
        std::abort();
    }
    return 0;
}
