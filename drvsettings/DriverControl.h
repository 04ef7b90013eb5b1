// How DriverSettings talks to the driver's control devices: open a device by its link
// ("\\.\Tqmx4402001"), send device I/O controls on the open device, close it. The program uses the
// local sockets of the driver host (SocketDriverControl.h); tests install a fake. No Qt.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

// What one device I/O control answered.
struct DriverIoReply {
    uint32_t Status = 0;           // the request's NTSTATUS
    uint64_t Information = 0;      // what the request reported as transferred
    std::vector<uint8_t> Output;   // the output bytes (at most the output length asked for)
};

// NTSTATUS values of success and information (the top bit clear).
constexpr bool NtSuccess(uint32_t status)
{
    return (status & 0x80000000u) == 0;
}

// One open control device; destroying it closes the device.
class CDriverDevice {
public:
    virtual ~CDriverDevice() = default;

    // One synchronous request: the code, the input bytes, the output length wanted and the bytes
    // that the input record points at (IOCTL_OUT_BYTES; none for other codes). False when the
    // request did not reach the device or no reply came back (logged); otherwise the reply holds
    // what the device answered, also a failing status.
    virtual bool DeviceIoControl(uint32_t code, std::span<const uint8_t> input, uint32_t outputLength,
                                 DriverIoReply* reply, std::span<const uint8_t> attached = {}) = 0;
};

class CDriverControl {
public:
    virtual ~CDriverControl() = default;

    // Opens the control device of the link; null when it is not there or refuses the open.
    virtual std::unique_ptr<CDriverDevice> Open(std::u16string_view link) = 0;
};

// The control that DriverSettings uses: the installed one, else the driver host's sockets.
CDriverControl& GetDriverControl();
// Installs a control (null: the sockets again) and returns the previous one; tests.
CDriverControl* SetDriverControl(CDriverControl* control);
