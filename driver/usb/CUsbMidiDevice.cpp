/*
 * Brings the USB side of the device up and down. UsbInit reads the descriptors, selects
 * configuration and interface and opens two pipes; SetupEngines hands these to the engines and
 * allocates their requests, and StartStreaming sets the transfers going. On the way down streaming
 * stops before the requests are freed, and the device is unconfigured before its descriptors go.
 * Control requests pass through SendInternal, which can wait, so their callers must not hold a
 * spin lock. DeviceState is changed by compare-exchange, so a change made meanwhile is looked at
 * before it is replaced.
 */
#include "driver/usb/CUsbMidiDevice.h"

#include <cstring>

#include "driver/PoolNew.h"
#include "platform/base/Log.h"

namespace tqmx {

namespace {

// Enough for the first read of the configuration descriptor, which needs just the total length; a
// longer descriptor is read whole afterwards.
constexpr ULONG kScratchLength = 136;

// An internal control to the target device with two arguments, waited for.
NTSTATUS SendInternal(DEVICE_OBJECT* target, ULONG code, PVOID argument1, PVOID argument2)
{
    KEVENT event;
    IO_STATUS_BLOCK status;
    KeInitializeEvent(&event, NotificationEvent, FALSE);
    // TRUE makes this an internal control request. The I/O manager frees an IRP built this way
    // when it completes, so it is not freed here.
    IRP* irp = IoBuildDeviceIoControlRequest(code, target, nullptr, 0, nullptr, 0, TRUE, &event, &status);
    if (!irp)
        return STATUS_INSUFFICIENT_RESOURCES;
    // The next stack location is the one the target sees; the USB stack takes the URB or the
    // output pointer from its arguments.
    IO_STACK_LOCATION* next = IoGetNextIrpStackLocation(irp);
    next->Parameters.Others.Argument1 = argument1;
    next->Parameters.Others.Argument2 = argument2;
    NTSTATUS result = IofCallDriver(target, irp);
    if (result == STATUS_PENDING) {
        if (KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, nullptr) == STATUS_TIMEOUT) {
            LogWrite(LogCategory::Driver, "A USB request did not end; the device does not answer");
            return STATUS_TIMEOUT;
        }
        // STATUS_PENDING told just that the request was still running; its outcome is in the
        // status block.
        result = status.Status;
    } else {
        result = status.Status;
    }
    return result;
}

} // namespace

CUsbMidiDevice::CUsbMidiDevice()
{
    KeInitializeSpinLock(&TimerResolutionLock);
    OutPipe.Device = this;
    InPipe.Device = this;
}

bool CUsbMidiDevice::UsbInit(DEVICE_OBJECT* targetDevice, USHORT deviceIndex)
{
    // Must be set before UsbStart, which reads the alternate setting through it.
    Settings = GetSettingsStore();
    ConfigurationHandle = nullptr;
    HighSpeed = 0;
    TargetDevice = targetDevice;
    KeInitializeSpinLock(&TimerResolutionLock);
    DeviceIndex = deviceIndex;
    LoadSettings(this);
    QueryHighSpeed(this, targetDevice);
    // A failure part way leaves the descriptors read so far in place; UsbStop releases them.
    return UsbStart() && OpenPipes();
}

bool CUsbMidiDevice::UsbStart()
{
    // The order is fixed: the configuration is selected from its descriptor, and SelectInterface
    // needs that descriptor and the handle the selection returns.
    if (!GetDeviceDescriptor() || !GetConfigurationDescriptor() || !SelectConfiguration())
        return false;
    UCHAR alternate;
    {
        CSpinLockGuard guard(&Settings->Lock);
        // Copied out under the lock because SelectInterface waits. The low byte alone counts:
        // 0x0101 selects alternate setting 1.
        alternate = static_cast<UCHAR>(Settings->Current.MidiInLite & 0xFF);
    }
    if (!SelectInterface(0, alternate)) {
        LogWrite(LogCategory::Driver, "Interface 0 with alternate setting %u cannot be selected", alternate);
        return false;
    }
    return true;
}

void CUsbMidiDevice::UsbStop()
{
    // Unconfiguring reads ConfiguredDescriptor, which points at the same block as
    // ConfigurationDescriptor, so the block may be freed only afterwards.
    UnconfigureDevice();
    FreeDescriptors();
}

NTSTATUS CUsbMidiDevice::SubmitUrbSync(URB* urb)
{
    return SendInternal(TargetDevice, IOCTL_INTERNAL_USB_SUBMIT_URB, urb, nullptr);
}

bool CUsbMidiDevice::IsPortConnected()
{
    ULONG status = 0;
    // A query that fails counts as not connected, so the callers then leave the pipe alone.
    return NT_SUCCESS(SendInternal(TargetDevice, IOCTL_INTERNAL_USB_GET_PORT_STATUS, &status, nullptr)) &&
           (status & USBD_PORT_CONNECTED) != 0;
}

// Writes a 4-byte count of name bytes, then the UTF-16 name, then a terminating zero where it
// fits. A failed query still returns 0, with a substitute name; -1 means that the work buffer
// could not be allocated.
LONG CUsbMidiDevice::GetHostControllerName(UCHAR* output, ULONG capacity)
{
    auto* work = static_cast<UCHAR*>(PoolAllocateZeroed(CONTROLLER_NAME_BUFFER));
    if (!work)
        return -1;
    NTSTATUS status = SendInternal(TargetDevice, IOCTL_INTERNAL_USB_GET_CONTROLLER_NAME, work,
                                   reinterpret_cast<PVOID>(static_cast<ULONG_PTR>(CONTROLLER_NAME_QUERY)));
    const WCHAR* name;
    ULONG bytes;
    static const WCHAR noName[] = u"NoHostName";
    if (NT_SUCCESS(status)) {
        auto* hub = reinterpret_cast<USB_HUB_NAME*>(work);
        bytes = hub->ActualLength;
        // The bus reports the whole name's length; only what its buffer holds was written.
        ULONG held = CONTROLLER_NAME_QUERY - static_cast<ULONG>(offsetof(USB_HUB_NAME, HubName));
        if (bytes > held)
            bytes = held;
        name = hub->HubName;
    } else {
        name = noName;
        // Ten characters of two bytes each, without the terminator.
        bytes = 20;
    }
    // An odd count would split a character, so it is rounded down.
    bytes &= ~1u;
    if (capacity >= sizeof(ULONG)) {
        ULONG room = capacity - sizeof(ULONG);
        // Two bytes are kept back for the terminator: a capacity of 16 leaves 12 after the count,
        // so at most 10 bytes or five characters are copied, and 4 + 10 + 2 fills the output.
        room = room >= 2 ? (room - 2) & ~1u : 0;
        if (bytes > room)
            bytes = room;
        std::memcpy(output, &bytes, sizeof(ULONG));
        std::memcpy(output + sizeof(ULONG), name, bytes);
        // False at a capacity of 4 or 5, where the count alone fits.
        if (capacity >= sizeof(ULONG) + bytes + 2)
            std::memset(output + sizeof(ULONG) + bytes, 0, 2);
    }
    ExFreePool(work);
    return 0;
}

bool CUsbMidiDevice::OpenPipe(CUsbPipe* pipe, ULONG interfaceNumber, ULONG pipeIndex)
{
    if (interfaceNumber >= INTERFACE_SLOTS)
        return false;
    USBD_INTERFACE_INFORMATION* info = InterfaceInfo[interfaceNumber];
    if (!info || pipeIndex >= info->NumberOfPipes)
        return false;
    // The handle comes from the interface information that SelectInterface stored, so a pipe is
    // opened after the interface is selected.
    pipe->PipeHandle = info->Pipes[pipeIndex].PipeHandle;
    pipe->Device = this;
    pipe->InterfaceNumber = interfaceNumber;
    return true;
}

bool CUsbMidiDevice::OpenPipes()
{
    USBD_INTERFACE_INFORMATION* info = InterfaceInfo[0];
    // The first endpoint must be the bulk OUT endpoint and the second the bulk IN endpoint.
    if (!info || info->NumberOfPipes < 2 || info->Pipes[0].PipeType != UsbdPipeTypeBulk ||
        USB_ENDPOINT_DIRECTION_IN(info->Pipes[0].EndpointAddress) || info->Pipes[1].PipeType != UsbdPipeTypeBulk ||
        !USB_ENDPOINT_DIRECTION_IN(info->Pipes[1].EndpointAddress)) {
        LogWrite(LogCategory::Driver, "Interface 0 does not offer a bulk OUT and then a bulk IN endpoint");
        return false;
    }
    // The fixed indexes 0 and 1 rest on the endpoint test above.
    return OpenPipe(&OutPipe, 0, 0) && OpenPipe(&InPipe, 0, 1);
}

// Waits for the bus, so it is called without the engine's lock, and the engines cancel their
// transfers before it. It clears the endpoint's halt along with the host's side of the pipe.
bool CUsbMidiDevice::ResetPipe(CUsbPipe* pipe)
{
    auto* urb = static_cast<URB*>(PoolAllocateZeroed(sizeof(_URB_PIPE_REQUEST)));
    if (!urb)
        return false;
    urb->UrbHeader.Length = sizeof(_URB_PIPE_REQUEST);
    urb->UrbHeader.Function = URB_FUNCTION_SYNC_RESET_PIPE_AND_CLEAR_STALL;
    urb->UrbPipeRequest.PipeHandle = pipe->PipeHandle;
    // The call can succeed while the URB itself carries an error, so both are tested.
    bool ok = NT_SUCCESS(SubmitUrbSync(urb)) && urb->UrbHeader.Status == USBD_STATUS_SUCCESS;
    ExFreePool(urb);
    return ok;
}

namespace {

// Reads a descriptor into buffer; the bytes read, or -1 on failure.
LONG ReadDescriptor(CUsbMidiDevice* device, UCHAR type, void* buffer, ULONG length)
{
    auto* urb = static_cast<URB*>(PoolAllocateZeroed(sizeof(_URB_CONTROL_DESCRIPTOR_REQUEST)));
    if (!urb)
        return -1;
    auto& r = urb->UrbControlDescriptorRequest;
    r.Hdr.Length = sizeof(_URB_CONTROL_DESCRIPTOR_REQUEST);
    r.Hdr.Function = URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE;
    r.DescriptorType = type;
    r.Index = 0;
    r.LanguageId = 0;
    r.TransferBuffer = buffer;
    r.TransferBufferLength = length;
    LONG got = -1;
    // On return the URB's length is the count really transferred; the cap keeps it within the
    // caller's buffer.
    if (NT_SUCCESS(device->SubmitUrbSync(urb)) && USBD_SUCCESS(r.Hdr.Status))
        got = static_cast<LONG>(r.TransferBufferLength <= length ? r.TransferBufferLength : length);
    ExFreePool(urb);
    return got;
}

} // namespace

bool CUsbMidiDevice::GetDeviceDescriptor()
{
    DeviceDescriptor = static_cast<USB_DEVICE_DESCRIPTOR*>(PoolAllocateZeroed(sizeof(USB_DEVICE_DESCRIPTOR)));
    if (!DeviceDescriptor)
        return false;
    LONG got = ReadDescriptor(this, USB_DEVICE_DESCRIPTOR_TYPE, DeviceDescriptor, sizeof(USB_DEVICE_DESCRIPTOR));
    // A short device descriptor is refused, unlike a short configuration descriptor, which is
    // trimmed.
    if (got != static_cast<LONG>(sizeof(USB_DEVICE_DESCRIPTOR))) {
        LogWrite(LogCategory::Driver, "The USB device descriptor cannot be read");
        PoolFree(DeviceDescriptor);
        return false;
    }
    return true;
}

// Reads the descriptor twice: first into a scratch block to learn its total length, then whole
// into a block of that size. ConfigurationLength ends up as the number of bytes really held.
bool CUsbMidiDevice::GetConfigurationDescriptor()
{
    auto* scratch = static_cast<UCHAR*>(PoolAllocateZeroed(kScratchLength));
    if (!scratch)
        return false;
    LONG got = ReadDescriptor(this, USB_CONFIGURATION_DESCRIPTOR_TYPE, scratch, kScratchLength);
    // Bytes 2 and 3 hold the total length, low byte first: 0x65 0x00 means 101. A read too short
    // to contain the header gives 0 and fails the test below.
    ULONG total = got >= static_cast<LONG>(sizeof(USB_CONFIGURATION_DESCRIPTOR))
                      ? static_cast<ULONG>(scratch[2] | scratch[3] << 8)
                      : 0;
    ExFreePool(scratch);
    if (total < sizeof(USB_CONFIGURATION_DESCRIPTOR)) {
        LogWrite(LogCategory::Driver, "The USB configuration descriptor cannot be read");
        return false;
    }
    ConfigurationDescriptor = static_cast<USB_CONFIGURATION_DESCRIPTOR*>(PoolAllocateZeroed(total));
    if (!ConfigurationDescriptor)
        return false;
    got = ReadDescriptor(this, USB_CONFIGURATION_DESCRIPTOR_TYPE, ConfigurationDescriptor, total);
    if (got < static_cast<LONG>(sizeof(USB_CONFIGURATION_DESCRIPTOR))) {
        LogWrite(LogCategory::Driver, "The USB configuration descriptor cannot be read");
        PoolFree(ConfigurationDescriptor);
        return false;
    }
    ConfigurationLength = static_cast<ULONG>(got);
    if (ConfigurationLength < total) {
        // Only the bytes read are there: everything that walks the copy stays within them.
        LogWrite(LogCategory::Driver, "The USB configuration descriptor came with %u of its %u bytes",
                 ConfigurationLength, total);
        // If 64 of 101 bytes came, the copy now states 64, so a parser that trusts this field does
        // not run past them.
        ConfigurationDescriptor->wTotalLength = static_cast<USHORT>(ConfigurationLength);
    } else if (ConfigurationDescriptor->wTotalLength != total) {
        // The second read can state another total than the first; the field is set to what the
        // block holds.
        ConfigurationDescriptor->wTotalLength = static_cast<USHORT>(ConfigurationLength);
    }
    return true;
}

bool CUsbMidiDevice::SelectConfiguration()
{
    USHORT size = 0;
    URB* urb = USBD_CreateConfigurationRequest(ConfigurationDescriptor, &size);
    if (!urb)
        return false;
    urb->UrbHeader.Function = URB_FUNCTION_SELECT_CONFIGURATION;
    urb->UrbHeader.Length = size;
    urb->UrbSelectConfiguration.ConfigurationDescriptor = ConfigurationDescriptor;
    NTSTATUS status = SubmitUrbSync(urb);
    if (!NT_SUCCESS(status) || !USBD_SUCCESS(urb->UrbHeader.Status)) {
        ExFreePool(urb);
        return false;
    }
    // SelectInterface puts this handle into its request.
    ConfigurationHandle = urb->UrbSelectConfiguration.ConfigurationHandle;
    ExFreePool(urb);
    // Marks the device as configured for UnconfigureDevice. It is a second pointer to the block
    // and does not own it.
    ConfiguredDescriptor = ConfigurationDescriptor;
    ConfiguredLength = ConfigurationLength;
    return true;
}

bool CUsbMidiDevice::SelectInterface(UCHAR interfaceNumber, UCHAR alternateSetting)
{
    if (interfaceNumber >= INTERFACE_SLOTS)
        return false;
    // The search is bounded by the bytes held; a setting that the descriptor lacks gives null.
    USB_INTERFACE_DESCRIPTOR* desc =
        UsbdParseInterface(ConfigurationDescriptor, ConfigurationLength, interfaceNumber, alternateSetting);
    if (!desc)
        return false;
    ULONG pipes = desc->bNumEndpoints;
    ULONG infoSize = UsbdInterfaceSize(pipes);
    // The request's size varies with the interface: the part before Interface, then information
    // sized for the endpoint count.
    ULONG size = static_cast<ULONG>(offsetof(_URB_SELECT_INTERFACE, Interface)) + infoSize;
    auto* urb = static_cast<URB*>(PoolAllocateZeroed(size));
    if (!urb)
        return false;
    auto& r = urb->UrbSelectInterface;
    r.Hdr.Length = static_cast<USHORT>(size);
    r.Hdr.Function = URB_FUNCTION_SELECT_INTERFACE;
    r.ConfigurationHandle = ConfigurationHandle;
    r.Interface.Length = static_cast<USHORT>(size - offsetof(_URB_SELECT_INTERFACE, Interface));
    r.Interface.InterfaceNumber = interfaceNumber;
    r.Interface.AlternateSetting = alternateSetting;
    for (ULONG i = 0; i < pipes; ++i) {
        // The largest 32-bit value, so the pipe itself sets no lower bound on a transfer.
        r.Interface.Pipes[i].MaximumTransferSize = 0xFFFFFFFF;
        r.Interface.Pipes[i].PipeFlags = 0;
    }
    if (!NT_SUCCESS(SubmitUrbSync(urb)) || !USBD_SUCCESS(r.Hdr.Status)) {
        ExFreePool(urb);
        return false;
    }
    auto* copy = static_cast<USBD_INTERFACE_INFORMATION*>(PoolAllocateZeroed(infoSize));
    if (!copy) {
        ExFreePool(urb);
        return false;
    }
    // The bus has filled in the pipe handles and endpoint types, which OpenPipes needs after the
    // URB is freed.
    std::memcpy(copy, &r.Interface, infoSize);
    // The copy was sized for this many pipes, and later index tests rely on the count.
    if (copy->NumberOfPipes > pipes)
        copy->NumberOfPipes = pipes;
    copy->Length = static_cast<USHORT>(infoSize);
    // Replaced once the new copy is complete, so a failed selection leaves the earlier information
    // in place.
    PoolFree(InterfaceInfo[interfaceNumber]);
    InterfaceInfo[interfaceNumber] = copy;
    ExFreePool(urb);
    return true;
}

void CUsbMidiDevice::UnconfigureDevice()
{
    if (!ConfiguredDescriptor)
        return;
    USHORT size = 0;
    URB* urb = USBD_CreateConfigurationRequest(ConfiguredDescriptor, &size);
    if (urb) {
        urb->UrbHeader.Function = URB_FUNCTION_SELECT_CONFIGURATION;
        urb->UrbHeader.Length = size;
        // Selecting a null descriptor puts the device into its unconfigured state.
        urb->UrbSelectConfiguration.ConfigurationDescriptor = nullptr;
        SubmitUrbSync(urb);
        ExFreePool(urb);
    }
    // Cleared even if the request failed or could not be built, so a second call does nothing.
    ConfiguredDescriptor = nullptr;
    ConfiguredLength = 0;
}

void CUsbMidiDevice::FreeDescriptors()
{
    // Every slot: an interface number of the descriptor beyond the eight slots is never used.
    for (ULONG i = 0; i < INTERFACE_SLOTS; ++i)
        PoolFree(InterfaceInfo[i]);
    PoolFree(DeviceDescriptor);
    PoolFree(ConfigurationDescriptor);
    ConfigurationLength = 0;
    ConfigurationHandle = nullptr;
}

bool CUsbMidiDevice::SetupEngines()
{
    // Setup stores the device pointer, through which AllocateRequests reads HighSpeed and the
    // target, so it comes first.
    Out().Setup(this, &OutPipe);
    In().Setup(this, &InPipe);
    if (!Out().AllocateRequests())
        return false;
    if (!In().AllocateRequests()) {
        // Both engines get their request or neither keeps one.
        Out().FreeRequests();
        return false;
    }
    return true;
}

void CUsbMidiDevice::StartStreaming()
{
    Out().StartOut();
    {
        // Submit expects the lock held and drops it around the send.
        CSpinLockGuard guard(&In().Lock);
        In().Submit(guard);
    }
    Ports().Worker.Start();
}

void CUsbMidiDevice::StopStreaming()
{
    // The worker ends before the engines stop, since a recovery running late would submit a read
    // again after StopIn.
    KeSetEvent(&Ports().Worker.Terminate, 0, FALSE);
    Ports().Worker.Stop();
    Out().StopOut();
    In().StopIn();
}

void CUsbMidiDevice::FinalStop()
{
    StopStreaming();
    // Freed after the stop, when the bus should have returned them; FreeRequests keeps a request
    // that is still busy.
    Out().FreeRequests();
    In().FreeRequests();
}

bool CUsbMidiDevice::UsbPowerUp()
{
    // Without the port nothing is started and the state stays as it was.
    if (!IsPortConnected())
        return false;
    StartStreaming();
    ULONG state = DeviceState.load();
    // A failed exchange loads the current state into the variable, so the tests run again on it. A
    // powered-down device becomes running, while one removed in the meantime stays removed.
    while (!(state == DeviceNotStarted || state == DeviceRunning || state == DeviceSurpriseRemoved ||
             state == DeviceRemoved) &&
           !DeviceState.compare_exchange_weak(state, DeviceRunning)) {
    }
    return true;
}

void CUsbMidiDevice::UsbPowerDown()
{
    SaveSettings(this);
    ULONG state = DeviceState.load();
    // Changed before streaming stops, because the poll timer counts errors only in the running
    // state. A removed device keeps its state.
    while ((state == DeviceRunning || state == DeviceResuming) &&
           !DeviceState.compare_exchange_weak(state, DevicePoweredDown)) {
    }
    StopStreaming();
}

void CUsbMidiDevice::UsbShutdown()
{
    SaveSettings(this);
    ULONG state = DeviceState.load();
    // A device that was not started keeps that state; from any other state it becomes removed.
    while (state != DeviceNotStarted && !DeviceState.compare_exchange_weak(state, DeviceRemoved)) {
    }
    FinalStop();
}

void CUsbMidiDevice::TimerResolutionAcquire()
{
    bool first;
    {
        CSpinLockGuard guard(&TimerResolutionLock);
        first = TimerResolutionCount++ == 0;
    }
    // The first of several holders raises the resolution: 10000 units of 100 ns are 1 ms. The call
    // is made after the lock is dropped, since it may not run at the raised level a spin lock
    // brings.
    if (first)
        ExSetTimerResolution(10000, TRUE);
}

void CUsbMidiDevice::TimerResolutionRelease()
{
    bool last;
    {
        CSpinLockGuard guard(&TimerResolutionLock);
        last = --TimerResolutionCount <= 0;
        if (TimerResolutionCount < 0)
            TimerResolutionCount = 0;
    }
    if (last)
        ExSetTimerResolution(0, FALSE);
}

} // namespace tqmx
