/*
 * Keeps a map from slot numbers to ports on the model's USB bus; power calls, driver context and
 * device state are all reached by looking the slot up there. Load has to succeed before Plug, and
 * Unload takes the slots out before the driver goes. m_Lock covers the map and is held only for
 * short map work, while m_ObserverLock covers the observer list and stays held during callbacks.
 * Where both are needed, m_ObserverLock is taken first.
 */
#include "tools/tqmx-host/CTqmxHost.h"

#include "driver/CDeviceContext.h"
#include "driver/Driver.h"
#include "platform/base/Log.h"
#include "platform/kernel/PortClass.h"
#include "tools/tqmx-host/InstallValues.h"

std::string DevicePortName(int number)
{
    return number <= 1 ? std::string("QL-4m") : "QL-4m " + std::to_string(number);
}

CTqmxHost::~CTqmxHost()
{
    Unload();
}

NTSTATUS CTqmxHost::Load()
{
    if (m_Driver)
        return STATUS_SUCCESS;
    NTSTATUS status = KmLoadDriver(u"Tqmx4402", tqmx::DriverEntry, &m_Driver);
    if (!NT_SUCCESS(status))
        LogWrite(LogCategory::Driver, "Tqmx4402 did not load (status 0x%08X)", static_cast<unsigned>(status));
    return status;
}

bool CTqmxHost::Unload()
{
    if (!m_Driver)
        return true;
    // Slots returns a copy, so Unplug can erase from m_Ports while this loop runs.
    for (int slot : Slots())
        Unplug(slot, false);
    // On a refusal m_Driver stays set, so Unload can be called again, though the slots are already
    // gone by then.
    if (!NT_SUCCESS(KmUnloadDriver(m_Driver)))
        return false;
    m_Driver = nullptr;
    return true;
}

int CTqmxHost::Plug(IUsbDevice* device)
{
    if (!m_Driver || !device)
        return -1;
    KmUsbPort* port = KmUsbPlug(m_Driver, device);
    if (!port)
        return -1;
    int slot;
    {
        // The port enters the map before observers are told, because NumberOf and AdapterDevice
        // find it by slot. Numbers only count up, so a later device does not get the slot of an
        // unplugged one.
        std::lock_guard<std::mutex> lock(m_Lock);
        slot = m_Next++;
        m_Ports[slot] = port;
    }
    if (KmUsbStarted(port)) {
        WriteDeviceInfPath(KmUsbPhysicalDevice(port));
        std::lock_guard<std::mutex> lock(m_ObserverLock);
        for (IHostDeviceObserver* observer : m_Observers)
            if (int number = NumberOf(slot))
                if (IPortMidi* midi = KmFindMidiPort(AdapterDevice(slot), u"Midi1-1")) {
                    observer->DeviceStarted(slot, number, midi);
                    // This gives back the reference from KmFindMidiPort; an observer that keeps
                    // the port must hold its own.
                    midi->Release();
                }
    }
    return slot;
}

int CTqmxHost::NumberOf(int slot)
{
    tqmx::CDeviceContext* context = Context(slot);
    return context ? static_cast<int>(context->Control.Number) : 0;
}

void CTqmxHost::AddObserver(IHostDeviceObserver* observer)
{
    std::lock_guard<std::mutex> lock(m_ObserverLock);
    m_Observers.push_back(observer);
    for (int slot : Slots())
        if (int number = Started(slot) ? NumberOf(slot) : 0)
            if (IPortMidi* midi = KmFindMidiPort(AdapterDevice(slot), u"Midi1-1")) {
                observer->DeviceStarted(slot, number, midi);
                midi->Release();
            }
}

void CTqmxHost::RemoveObserver(IHostDeviceObserver* observer)
{
    std::lock_guard<std::mutex> lock(m_ObserverLock);
    std::erase(m_Observers, observer);
    // The observer hears this for each slot in the map, also for a device that never started, so
    // it must accept slots it was not told of.
    for (int slot : Slots())
        observer->DeviceGoing(slot);
}

NTSTATUS CTqmxHost::StartStatus(int slot)
{
    return KmUsbStartStatus(Port(slot));
}

bool CTqmxHost::Started(int slot)
{
    return KmUsbStarted(Port(slot));
}

void CTqmxHost::Unplug(int slot, bool surprise)
{
    {
        // The port is still in the map while observers close what they opened on it. The mutex is
        // not recursive: calling Unplug, AddObserver or RemoveObserver from a callback would
        // deadlock.
        std::lock_guard<std::mutex> lock(m_ObserverLock);
        for (IHostDeviceObserver* observer : m_Observers)
            observer->DeviceGoing(slot);
    }
    KmUsbPort* port;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        auto it = m_Ports.find(slot);
        if (it == m_Ports.end())
            return;
        port = it->second;
        // Erasing under the lock lets only one of two Unplug calls for the same slot reach
        // KmUsbUnplug, which runs with neither lock held.
        m_Ports.erase(it);
    }
    KmUsbUnplug(port, surprise);
}

std::vector<int> CTqmxHost::Slots()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    std::vector<int> slots;
    for (auto& [slot, port] : m_Ports)
        slots.push_back(slot);
    return slots;
}

void CTqmxHost::Suspend()
{
    // The system state goes first, then the device state, as in Resume. The statuses are dropped,
    // so a device that fails does not keep the others from being asked.
    for (int slot : Slots()) {
        SetSystemPower(slot, PowerSystemSleeping3);
        SetDevicePower(slot, PowerDeviceD3);
    }
}

void CTqmxHost::Resume()
{
    for (int slot : Slots()) {
        SetSystemPower(slot, PowerSystemWorking);
        SetDevicePower(slot, PowerDeviceD0);
    }
}

NTSTATUS CTqmxHost::SetSystemPower(int slot, SYSTEM_POWER_STATE state)
{
    KmUsbPort* port = Port(slot);
    // An unknown slot and a port without a function device give the same status.
    return port && KmUsbFunctionDevice(port) ? KmUsbSetSystemPower(port, state) : STATUS_NO_SUCH_DEVICE;
}

NTSTATUS CTqmxHost::SetDevicePower(int slot, DEVICE_POWER_STATE state)
{
    KmUsbPort* port = Port(slot);
    return port && KmUsbFunctionDevice(port) ? KmUsbSetDevicePower(port, state) : STATUS_NO_SUCH_DEVICE;
}

NTSTATUS CTqmxHost::QueryCapabilities(int slot, DEVICE_CAPABILITIES* capabilities)
{
    KmUsbPort* port = Port(slot);
    return port && KmUsbFunctionDevice(port) ? KmUsbQueryCapabilities(port, capabilities) : STATUS_NO_SUCH_DEVICE;
}

void CTqmxHost::Shutdown()
{
    KmSystemShutdown();
}

KmUsbPort* CTqmxHost::Port(int slot)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    auto it = m_Ports.find(slot);
    return it == m_Ports.end() ? nullptr : it->second;
}

DEVICE_OBJECT* CTqmxHost::AdapterDevice(int slot)
{
    return KmUsbFunctionDevice(Port(slot));
}

tqmx::CDeviceContext* CTqmxHost::Context(int slot)
{
    DEVICE_OBJECT* device = AdapterDevice(slot);
    if (!device)
        return nullptr;
    tqmx::CDeviceExtensionTail* tail = tqmx::TailOf(device);
    return tail ? tail->Context : nullptr;
}
