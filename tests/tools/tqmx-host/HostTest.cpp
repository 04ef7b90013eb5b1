// tqmx-host: its configuration and its host commands.
#include <gtest/gtest.h>

#include <filesystem>

#include "driver/CDeviceContext.h"
#include "platform/base/Clock.h"
#include "platform/kernel/KernelAudit.h"
#include "platform/kernel/Registry.h"
#include "tools/tqmx-host/CSimUsbMidiDevice.h"
#include "tools/tqmx-host/CTqmxHost.h"
#include "tools/tqmx-host/HostConfig.h"

TEST(HostConfig, DeviceLinesAndWhatIsNotUnderstood)
{
    HostConfig config = ParseHostConfig("# ids of the arranger\n"
                                        "device = 1a2B:00ff\r\n"
                                        "  device=0001:0002  \n"
                                        "; comment\n"
                                        "device = 12345:0001\n"
                                        "device = zz:01\n"
                                        "speed = high\n"
                                        "\n");
    ASSERT_EQ(config.devices.size(), 2u);
    EXPECT_EQ(config.devices[0], (UsbId{0x1A2B, 0x00FF}));
    EXPECT_EQ(config.devices[1], (UsbId{0x0001, 0x0002}));
    EXPECT_EQ(config.errors.size(), 3u);
    UsbId id;
    EXPECT_FALSE(ParseUsbId("1234", &id));
    EXPECT_FALSE(ParseUsbId(":", &id));
    EXPECT_TRUE(ParseUsbId(" abcd:EF01 ", &id));
    EXPECT_EQ(id, (UsbId{0xABCD, 0xEF01}));
    EXPECT_TRUE(LoadHostConfig("/nonexistent/tqmx-host.conf").devices.empty());
}

TEST(HostCommands, SuspendAndResumeEveryDevice)
{
    std::string dir = (std::filesystem::current_path() / "tmp-kreg-host").string();
    std::filesystem::create_directories(dir);
    ::setenv("VEXA_KERNEL_REGISTRY_DIR", dir.c_str(), 1);
    KmRegistryReload();
    ManualClock clock;
    clock.Install();
    {
        CSimUsbMidiDevice a, b(true);
        CTqmxHost host;
        ASSERT_EQ(host.Load(), STATUS_SUCCESS);
        int first = host.Plug(&a);
        int second = host.Plug(&b);
        ASSERT_TRUE(host.Started(first));
        ASSERT_TRUE(host.Started(second));
        host.Suspend();
        EXPECT_EQ(host.Context(first)->Usb.DeviceState.load(), tqmx::DevicePoweredDown);
        EXPECT_EQ(host.Context(second)->Usb.DeviceState.load(), tqmx::DevicePoweredDown);
        EXPECT_EQ(KmTimersSet(), 0u);
        host.Resume();
        EXPECT_EQ(host.Context(first)->Usb.DeviceState.load(), tqmx::DeviceRunning);
        EXPECT_EQ(host.Context(second)->Usb.DeviceState.load(), tqmx::DeviceRunning);
        EXPECT_EQ(KmTimersSet(), 2u);
        host.Unplug(first, true);
        EXPECT_EQ(host.Slots(), std::vector<int>{second});
        EXPECT_TRUE(host.Unload());
        EXPECT_FALSE(host.Loaded());
        EXPECT_EQ(host.Plug(&a), -1);
    }
    KmAuditReport audit = KmAudit();
    EXPECT_TRUE(audit.Clean()) << audit.Text();
    ::unsetenv("VEXA_KERNEL_REGISTRY_DIR");
    KmRegistryReload();
    std::filesystem::remove_all(dir);
}
