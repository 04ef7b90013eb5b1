// The test world of the driver: a kernel registry in a fresh folder, a manual clock, tqmx-host
// with the driver loaded, and simulated devices. Every test ends with the driver unloaded and
// nothing left held in the kernel model.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "driver/CDeviceContext.h"
#include "driver/control/ControlDevice.h"
#include "driver/control/Settings.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/kernel/Client.h"
#include "platform/kernel/KernelAudit.h"
#include "platform/kernel/Pool.h"
#include "platform/kernel/Registry.h"
#include "tools/tqmx-host/CSimUsbMidiDevice.h"
#include "tools/tqmx-host/CTqmxHost.h"

// A kernel registry folder of its own while it lives.
class RegistryFolder {
public:
    RegistryFolder()
    {
        std::string pattern = (std::filesystem::current_path() / "tmp-kreg-XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        m_Path = made ? made : "";
        ::setenv("VEXA_KERNEL_REGISTRY_DIR", m_Path.c_str(), 1);
        KmRegistryReload();
    }
    ~RegistryFolder()
    {
        ::unsetenv("VEXA_KERNEL_REGISTRY_DIR");
        KmRegistryReload();
        std::error_code ec;
        std::filesystem::remove_all(m_Path, ec);
    }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

inline const std::u16string kServiceKey = u"\\Registry\\Machine\\System\\CurrentControlSet\\Services\\Tqmx4402";
inline const std::u16string kCommonKey = kServiceKey + u"\\Parameters\\Common";

// Waits in real time for a condition that other threads bring about.
template <class Condition>
bool WaitFor(Condition condition, int milliseconds = 5000)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

class DriverWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        KmResetViolations();
        KmPoolClearFailures();
        m_Clock.Install();
        ASSERT_EQ(m_Host.Load(), STATUS_SUCCESS);
    }

    void TearDown() override
    {
        KmPoolClearFailures();
        EXPECT_TRUE(m_Host.Unload());
        m_Sims.clear();
        KmAuditReport audit = KmAudit();
        EXPECT_TRUE(audit.Clean()) << audit.Text();
        KmResetViolations();
    }

    CSimUsbMidiDevice& NewDevice(bool highSpeed = false)
    {
        m_Sims.push_back(std::make_unique<CSimUsbMidiDevice>(highSpeed));
        return *m_Sims.back();
    }
    // Plugs a new simulated device; its slot.
    int PlugNew(bool highSpeed = false) { return m_Host.Plug(&NewDevice(highSpeed)); }
    CSimUsbMidiDevice& Sim(size_t index) { return *m_Sims.at(index); }

    // One poll timer period: the clock moves 1 ms and every due timer and DPC has run.
    void Tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            m_Clock.Advance(1);
            ASSERT_TRUE(KmSettleTimers());
        }
    }

    // Writes MIDI bytes to the device's OUT port as a render stream would.
    static ULONG Write(tqmx::CDeviceContext* context, const std::vector<UCHAR>& bytes,
                       tqmx::ENCODER_STATE* state = nullptr)
    {
        tqmx::ENCODER_STATE local = 0;
        const UCHAR* cursor = bytes.data();
        ULONG count = static_cast<ULONG>(bytes.size());
        tqmx::WritePortBytes(&context->Usb.Out(), 0, &cursor, &count, state ? state : &local);
        return static_cast<ULONG>(bytes.size()) - count;
    }

    static ULONG OutRunState(tqmx::CDeviceContext* context)
    {
        tqmx::CSpinLockGuard guard(&context->Usb.Out().Lock);
        return context->Usb.Out().RunState;
    }
    static ULONG QueuedPackets(tqmx::CDeviceContext* context)
    {
        tqmx::CSpinLockGuard guard(&context->Usb.Out().Lock);
        return context->Usb.Out().Ring.Count();
    }

    // Settings through a control device ("\\.\Tqmx400N").
    static NTSTATUS SettingsRequest(int number, ULONG code, tqmx::DRIVER_SETTINGS_IO* io, ULONG* returned = nullptr)
    {
        std::u16string path = u"\\\\.\\Tqmx440200" + std::u16string(1, static_cast<char16_t>(u'0' + number));
        HANDLE handle = nullptr;
        NTSTATUS status = KmOpenFile(path, &handle);
        if (!NT_SUCCESS(status))
            return status;
        ULONG got = 0;
        status = KmDeviceIoControl(handle, code, io, sizeof(*io), io, sizeof(*io), &got);
        if (returned)
            *returned = got;
        KmCloseFile(handle);
        return status;
    }

    RegistryFolder m_Registry;
    ManualClock m_Clock;
    std::vector<std::unique_ptr<CSimUsbMidiDevice>> m_Sims;
    CTqmxHost m_Host;
};
