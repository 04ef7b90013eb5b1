// The USB bus of the kernel model and its Plug and Play manager. A host plugs a device (an
// IUsbDevice: simulated, or a real one through libusb) into the bus; the bus makes its physical
// device object, lets the function driver add its device and starts the stack. The physical
// device object answers the driver's URBs and internal controls by calling the device; bulk
// transfers complete later, from the device's own thread, at dispatch level.
#pragma once

#include <string>

#include "platform/kernel/Usb.h"

// Where a device reports the end of a bulk transfer.
class IUsbTransferSink {
public:
    virtual void TransferDone(ULONGLONG id, USBD_STATUS status, ULONG length) = 0;

protected:
    ~IUsbTransferSink() = default;
};

// A device on the bus. Calls come from the driver's threads at passive level, except SubmitBulk
// and CancelBulk, which may come at dispatch level and must not block.
class IUsbDevice {
public:
    virtual ~IUsbDevice() = default;
    virtual void Attach(IUsbTransferSink* sink) = 0;  // null: detached, no more reports
    // Reads a descriptor into buffer (at most length bytes); transferred is what was read.
    virtual USBD_STATUS GetDescriptor(UCHAR type, UCHAR index, USHORT language, UCHAR* buffer, ULONG length,
                                      ULONG* transferred) = 0;
    virtual USBD_STATUS SetConfiguration(UCHAR value) = 0;  // 0: unconfigured
    virtual USBD_STATUS SetInterface(UCHAR interfaceNumber, UCHAR alternateSetting) = 0;
    virtual USBD_STATUS ResetPipe(UCHAR endpoint) = 0;  // clears a halt
    virtual bool IsConnected() = 0;
    virtual bool IsHighSpeed() = 0;
    // The host controller's name; false when the bus driver gives none.
    virtual bool ControllerName(std::u16string* name) = 0;
    // Starts a bulk transfer; every accepted transfer is reported exactly once through the sink.
    // A status other than success refuses it at once (and nothing is reported).
    virtual USBD_STATUS SubmitBulk(ULONGLONG id, UCHAR endpoint, UCHAR* buffer, ULONG length) = 0;
    // Asks the device to end a transfer soon; it is reported as usual (cancelled).
    virtual void CancelBulk(ULONGLONG id) = 0;
};

struct KmUsbPort;

// Plugs the device in: a physical device object, the driver's AddDevice and a start. The device
// must outlive the port. The start status is kept (KmUsbStartStatus); a failed start is followed
// by a removal, as the Plug and Play manager does.
KmUsbPort* KmUsbPlug(DRIVER_OBJECT* driver, IUsbDevice* device);
NTSTATUS KmUsbStartStatus(KmUsbPort* port);
bool KmUsbStarted(KmUsbPort* port);
// Unplugs: a surprise removal (the device is gone first) or an orderly removal, then the remove
// request; frees the port.
void KmUsbUnplug(KmUsbPort* port, bool surprise);
// Power requests to the device's stack.
NTSTATUS KmUsbSetSystemPower(KmUsbPort* port, SYSTEM_POWER_STATE state);
NTSTATUS KmUsbSetDevicePower(KmUsbPort* port, DEVICE_POWER_STATE state);
NTSTATUS KmUsbQueryDevicePower(KmUsbPort* port, DEVICE_POWER_STATE state);
NTSTATUS KmUsbQueryCapabilities(KmUsbPort* port, DEVICE_CAPABILITIES* capabilities);
DEVICE_OBJECT* KmUsbPhysicalDevice(KmUsbPort* port);
// The top of the device's stack (the function device), not referenced; null before AddDevice.
DEVICE_OBJECT* KmUsbFunctionDevice(KmUsbPort* port);

// Audit: bus interfaces handed out and not dereferenced; transfers still pending.
LONG KmUsbInterfaceReferences();
ULONG KmUsbPendingTransfers();
