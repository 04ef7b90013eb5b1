// One started device: its USB layer and ports, poll timer, control device, adapter and references.
#pragma once

#include "driver/usb/CPollTimer.h"
#include "driver/usb/CUsbMidiDevice.h"
#include "platform/kernel/PortClass.h"

namespace tqmx {

struct IAdapterTqmx;
struct CDeviceContext;
struct CControlClient;

struct CControlDevice {
    ULONG Number = 0;  // 1 to 4
    DEVICE_OBJECT* DeviceObject = nullptr;
};

// Behind the port-class part of both kinds of device extension.
class CDeviceExtensionTail {
public:
    virtual ~CDeviceExtensionTail() = default;
    virtual bool IsAdapterDevice() const = 0;
    CDeviceContext* Context = nullptr;
};

class CAdapterDeviceTail final : public CDeviceExtensionTail {
public:
    bool IsAdapterDevice() const override { return true; }
    DRIVER_OBJECT* DriverObject = nullptr;
    DEVICE_OBJECT* PhysicalDeviceObject = nullptr;
};

class CControlDeviceTail final : public CDeviceExtensionTail {
public:
    bool IsAdapterDevice() const override { return false; }
};

constexpr ULONG ADAPTER_EXTENSION_SIZE = PORT_CLASS_DEVICE_EXTENSION_SIZE + sizeof(CAdapterDeviceTail);
constexpr ULONG CONTROL_EXTENSION_SIZE = PORT_CLASS_DEVICE_EXTENSION_SIZE + sizeof(CControlDeviceTail);

// The tail of a device object of this driver; null when the extension is missing.
CDeviceExtensionTail* TailOf(DEVICE_OBJECT* device);

struct CDeviceContext {
    CDeviceContext();

    DRIVER_OBJECT* DriverObject = nullptr;
    DEVICE_OBJECT* PhysicalDeviceObject = nullptr;
    DEVICE_OBJECT* TargetDevice = nullptr;
    USHORT DeviceIndex = 0;
    CUsbMidiDevice Usb;
    CPollTimer PollTimer;
    CControlDevice Control;
    IAdapterTqmx* Adapter = nullptr;
    std::atomic<LONG> ReferenceCount{0};
    KEVENT IoctlLock;
    bool LinkCreated = false;
    DEVICE_OBJECT* AdapterDevice = nullptr;  // referenced while the context lives
    // The open files of the control device and what each holds (ControlClients.h).
    KSPIN_LOCK ClientLock;
    CControlClient* Clients = nullptr;
};

NTSTATUS StartDevice(DEVICE_OBJECT* device, IRP* irp, PVOID resourceList);
bool InitDevice(CDeviceContext* context);
bool CreateControlDevice(CDeviceContext* context, ULONG number);
NTSTATUS CreateSymbolicLink(CDeviceContext* context);
void DeleteSymbolicLink(CDeviceContext* context);
void DeleteControlDevice(CDeviceContext* context);
void ReleaseDeviceContext(CDeviceContext* context);
void OnSystemWorking(CDeviceContext* context);

} // namespace tqmx
