// The user-space host of Tqmx4402: it loads the driver on the kernel model, plugs USB devices into
// the model's bus (simulated ones, or real ones through libusb) and passes power changes on.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel/UsbBus.h"

namespace tqmx {
struct CDeviceContext;
}

struct IPortMidi;

// Told when a device has started (its control-device number 1 to 4 and its MIDI port, which the
// observer references for as long as it keeps it) and before a device goes; an observer closes
// what it opened on the port before DeviceGoing returns.
class IHostDeviceObserver {
public:
    virtual void DeviceStarted(int slot, int number, IPortMidi* port) = 0;
    virtual void DeviceGoing(int slot) = 0;

protected:
    ~IHostDeviceObserver() = default;
};

// The name a device's MIDI port is offered under: "QL-4m", "QL-4m 2" for the second, and so on.
std::string DevicePortName(int number);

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
    // loaded. A slot exists also when its start failed (StartStatus). A started device gets its
    // setup file name in its driver key and is announced to the observers.
    int Plug(IUsbDevice* device);
    NTSTATUS StartStatus(int slot);
    bool Started(int slot);
    // A surprise removal (the cable pulled) or an orderly one; the observers let go first.
    void Unplug(int slot, bool surprise = true);

    // Observers of devices coming and going; one added later hears of the devices already there.
    void AddObserver(IHostDeviceObserver* observer);
    void RemoveObserver(IHostDeviceObserver* observer);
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
    // The control-device number of a started device, 0 otherwise.
    int NumberOf(int slot);

    std::mutex m_Lock;
    std::mutex m_ObserverLock;  // held while observers are told, so none is removed meanwhile
    std::vector<IHostDeviceObserver*> m_Observers;
    DRIVER_OBJECT* m_Driver = nullptr;
    std::map<int, KmUsbPort*> m_Ports;
    int m_Next = 0;
};
