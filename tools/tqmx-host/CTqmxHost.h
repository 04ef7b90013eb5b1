// The user-space host of Tqmx4402: it loads the driver on the kernel model, plugs USB devices into
// the model's bus (simulated ones, or real ones through libusb) and passes power changes on.
#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "platform/kernel/UsbBus.h"

namespace tqmx {
struct CDeviceContext;
}

class CTqmxHost {
public:
    CTqmxHost() = default;
    ~CTqmxHost();
    CTqmxHost(const CTqmxHost&) = delete;
    CTqmxHost& operator=(const CTqmxHost&) = delete;

    NTSTATUS Load();
    // Unplugs what is left and unloads the driver; false when the driver refused to go.
    bool Unload();
    bool Loaded() const { return m_Driver != nullptr; }
    DRIVER_OBJECT* Driver() const { return m_Driver; }

    // Plugs a device in (it must outlive its slot); the slot number, or -1 when the driver is not
    // loaded. A slot exists also when its start failed (StartStatus).
    int Plug(IUsbDevice* device);
    NTSTATUS StartStatus(int slot);
    bool Started(int slot);
    // A surprise removal (the cable pulled) or an orderly one.
    void Unplug(int slot, bool surprise = true);
    std::vector<int> Slots();

    // Host commands: the system sleeps (every device goes to D3) and wakes (working state, then D0).
    void Suspend();
    void Resume();
    NTSTATUS SetSystemPower(int slot, SYSTEM_POWER_STATE state);
    NTSTATUS SetDevicePower(int slot, DEVICE_POWER_STATE state);
    NTSTATUS QueryCapabilities(int slot, DEVICE_CAPABILITIES* capabilities);
    void Shutdown();

    KmUsbPort* Port(int slot);
    DEVICE_OBJECT* AdapterDevice(int slot);
    // The driver's context of a started device; null otherwise.
    tqmx::CDeviceContext* Context(int slot);

private:
    std::mutex m_Lock;
    DRIVER_OBJECT* m_Driver = nullptr;
    std::map<int, KmUsbPort*> m_Ports;
    int m_Next = 0;
};
