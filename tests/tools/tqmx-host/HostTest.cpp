// tqmx-host: its configuration, its host commands and a damaged registry file at its start.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/CDeviceContext.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/kernel/KernelAudit.h"
#include "platform/kernel/Registry.h"
#include "tools/tqmx-host/CSimUsbMidiDevice.h"
#include "tools/tqmx-host/CTqmxHost.h"
#include "tools/tqmx-host/HostConfig.h"
#include "tools/tqmx-host/InstallValues.h"

// Accepted and rejected lines stand in one text, so the test also shows that a bad line neither
// ends the parsing nor discards devices already read.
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
    // The three errors are the five-digit id 12345, the non-hex zz and the unknown key speed; the
    // comment lines and the empty line count as none.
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
    // The registry is read anew after the variable changes, so the test works in its own
    // directory; the same call after unsetenv turns it back.
    KmRegistryReload();
    ManualClock clock;
    clock.Install();
    {
        // Declared before the host, the simulated devices are destroyed after it, so the host's
        // destructor does not meet a dead device.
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
        // Suspended devices may leave no timer set; after Resume the count is two, with two
        // devices running.
        EXPECT_EQ(KmTimersSet(), 0u);
        host.Resume();
        EXPECT_EQ(host.Context(first)->Usb.DeviceState.load(), tqmx::DeviceRunning);
        EXPECT_EQ(host.Context(second)->Usb.DeviceState.load(), tqmx::DeviceRunning);
        EXPECT_EQ(KmTimersSet(), 2u);
        host.Unplug(first, true);
        EXPECT_EQ(host.Slots(), std::vector<int>{second});
        // Unload is called with the second device still plugged in and must succeed all the same;
        // a later Plug then gives -1 instead of a slot.
        EXPECT_TRUE(host.Unload());
        EXPECT_FALSE(host.Loaded());
        EXPECT_EQ(host.Plug(&a), -1);
    }
    // Audited outside the inner block, once the host and its devices are destroyed, so that what
    // they failed to give back would show.
    KmAuditReport audit = KmAudit();
    EXPECT_TRUE(audit.Clean()) << audit.Text();
    ::unsetenv("VEXA_KERNEL_REGISTRY_DIR");
    KmRegistryReload();
    std::filesystem::remove_all(dir);
}

// A damaged registry file at the host's start: what is understood is read (a long value whole), the
// file is kept aside as it was before the install values are written, and the log says so.
TEST(HostStart, ADamagedRegistryFileIsKeptAsideAndTold)
{
    const std::string dir = (std::filesystem::current_path() / "tmp-kreg-damaged").string();
    // Clears what an aborted run left behind: an existing .damaged_ file would change which name
    // is free.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ::setenv("VEXA_KERNEL_REGISTRY_DIR", dir.c_str(), 1);
    const std::string file = dir + "/KernelRegistry.ini";
    const std::string longText(6000, 'w');
    const std::string damaged = "no key yet=dword:00000001\n"
                                "[\\Registry\\Machine\\Software\\K]\n"
                                "LEVEL=dword:0000000a\n"
                                "garbage without a name\n"
                                "[half a key\n"
                                "Long=sz:" +
                                longText + "\n" + "Bad=dword:xyz\n";
    {
        std::FILE* out = std::fopen(file.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(damaged.data(), 1, damaged.size(), out);
        std::fclose(out);
    }
    // The older kept file stays: the next free name is taken.
    {
        std::FILE* out = std::fopen((file + ".damaged").c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fputs("older", out);
        std::fclose(out);
    }
    KmRegistryReload();
    LogCapture log;
    ASSERT_TRUE(WriteDriverInstallValues(""));
    auto read = [](const std::string& path) {
        std::string text;
        if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
            char block[4096];
            size_t got;
            while ((got = std::fread(block, 1, sizeof block, in)) > 0)
                text.append(block, got);
            std::fclose(in);
        }
        return text;
    };
    EXPECT_EQ(read(file + ".damaged_"), damaged);
    EXPECT_EQ(read(file + ".damaged"), "older");
    const std::string written = read(file);
    EXPECT_EQ(written.find("garbage"), std::string::npos);
    EXPECT_NE(written.find("Long=sz:" + longText + "\n"), std::string::npos);
    EXPECT_NE(written.find("version=sz:"), std::string::npos);
    EXPECT_EQ(log.CountContaining("is damaged: kept as"), 1u);
    for (int line : {1, 4, 5, 7})
        EXPECT_EQ(log.CountContaining(("line " + std::to_string(line) + " ").c_str()), 1u) << line;
    // Reloading makes the checks below read what was written to disk, not what the first load left
    // in memory.
    KmRegistryReload();
    std::vector<UCHAR> bytes;
    ASSERT_TRUE(KmRegistryGetValue(u"\\Registry\\Machine\\Software\\K", u"LEVEL", nullptr, &bytes));
    // The dword 0000000a is held as four bytes, lowest first.
    EXPECT_EQ(bytes, (std::vector<UCHAR>{10, 0, 0, 0}));
    ASSERT_TRUE(KmRegistryGetValue(u"\\Registry\\Machine\\Software\\K", u"Long", nullptr, &bytes));
    // Strings are held as UTF-16 with a terminator: (6000 + 1) * 2 = 12002 bytes.
    EXPECT_EQ(bytes.size(), (longText.size() + 1) * 2);
    // Read again, the file written anew is whole: nothing more is set aside.
    ASSERT_TRUE(WriteDriverInstallValues(""));
    EXPECT_EQ(log.CountContaining("is damaged: kept as"), 1u);
    ::unsetenv("VEXA_KERNEL_REGISTRY_DIR");
    KmRegistryReload();
    std::filesystem::remove_all(dir);
}
