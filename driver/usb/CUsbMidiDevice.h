// The driver's conversation with the USB stack for one device: descriptors, configuration,
// interface 0 at the Light Load alternate setting, the two bulk pipes, a few synchronous queries,
// and the start and stop of streaming. Every request goes to TargetDevice as an internal device
// control.
#pragma once

#include <atomic>

#include "driver/DeviceState.h"
#include "driver/control/Settings.h"
#include "driver/midi/CPortTable.h"
#include "platform/kernel/Usb.h"

namespace tqmx {

class CUsbMidiDevice;

struct CUsbPipe {
    USBD_PIPE_HANDLE PipeHandle = nullptr;
    CUsbMidiDevice* Device = nullptr;
    ULONG InterfaceNumber = 0;
};

constexpr ULONG INTERFACE_SLOTS = 8;
constexpr ULONG CONTROLLER_NAME_BUFFER = 2052;
constexpr ULONG CONTROLLER_NAME_QUERY = 2046;

class CUsbMidiDevice {
public:
    CUsbMidiDevice();

    bool UsbInit(DEVICE_OBJECT* targetDevice, USHORT deviceIndex);
    bool UsbStart();
    void UsbStop();
    NTSTATUS SubmitUrbSync(URB* urb);
    bool IsPortConnected();
    // Writes {u32 byte length; the wide name; a 16-bit zero} into output, never past capacity
    // bytes; the name is "NoHostName" when the bus gives none. 0, or -1 without memory.
    LONG GetHostControllerName(UCHAR* output, ULONG capacity);
    bool OpenPipes();
    bool OpenPipe(CUsbPipe* pipe, ULONG interfaceNumber, ULONG pipeIndex);
    bool ResetPipe(CUsbPipe* pipe);

    bool GetDeviceDescriptor();
    bool GetConfigurationDescriptor();
    bool SelectConfiguration();
    bool SelectInterface(UCHAR interfaceNumber, UCHAR alternateSetting);
    void UnconfigureDevice();
    void FreeDescriptors();

    // Gives the engines their pipes and requests, empties the OUT ring and sets it running.
    bool SetupEngines();
    void StartStreaming();
    void StopStreaming();
    void FinalStop();
    bool UsbPowerUp();
    void UsbPowerDown();
    void UsbShutdown();

    void TimerResolutionAcquire();
    void TimerResolutionRelease();

    CPortTable& Ports() { return m_Ports; }
    CBulkOut& Out() { return m_Ports.Out; }
    CBulkIn& In() { return m_Ports.In; }

    std::atomic<ULONG> DeviceState{DeviceNotStarted};
    CSettingsStore* Settings = nullptr;
    ULONG HighSpeed = 0;
    USBD_INTERFACE_INFORMATION* InterfaceInfo[INTERFACE_SLOTS] = {};
    USB_DEVICE_DESCRIPTOR* DeviceDescriptor = nullptr;
    USB_CONFIGURATION_DESCRIPTOR* ConfigurationDescriptor = nullptr;
    ULONG ConfigurationLength = 0;
    USB_CONFIGURATION_DESCRIPTOR* ConfiguredDescriptor = nullptr;  // remembered for unconfiguring
    ULONG ConfiguredLength = 0;
    DEVICE_OBJECT* TargetDevice = nullptr;
    USBD_CONFIGURATION_HANDLE ConfigurationHandle = nullptr;
    CUsbPipe OutPipe;
    CUsbPipe InPipe;
    USHORT DeviceIndex = 0;
    KSPIN_LOCK TimerResolutionLock;
    LONG TimerResolutionCount = 0;

private:
    CPortTable m_Ports;
};

// Fills HighSpeed from the bus interface's answer (Part of the start sequence).
void QueryHighSpeed(CUsbMidiDevice* device, DEVICE_OBJECT* targetDevice);

} // namespace tqmx
