// The USB driver interface of the kernel model: descriptors, request blocks (URBs), the internal
// device controls that carry them to the bus, descriptor helpers that stay within the bytes they
// are given, and the bus interface with its high-speed query.
#pragma once

#include "platform/kernel/Io.h"

#pragma pack(push, 1)
struct USB_DEVICE_DESCRIPTOR {
    UCHAR bLength;
    UCHAR bDescriptorType;
    USHORT bcdUSB;
    UCHAR bDeviceClass;
    UCHAR bDeviceSubClass;
    UCHAR bDeviceProtocol;
    UCHAR bMaxPacketSize0;
    USHORT idVendor;
    USHORT idProduct;
    USHORT bcdDevice;
    UCHAR iManufacturer;
    UCHAR iProduct;
    UCHAR iSerialNumber;
    UCHAR bNumConfigurations;
};
struct USB_CONFIGURATION_DESCRIPTOR {
    UCHAR bLength;
    UCHAR bDescriptorType;
    USHORT wTotalLength;
    UCHAR bNumInterfaces;
    UCHAR bConfigurationValue;
    UCHAR iConfiguration;
    UCHAR bmAttributes;
    UCHAR MaxPower;
};
struct USB_INTERFACE_DESCRIPTOR {
    UCHAR bLength;
    UCHAR bDescriptorType;
    UCHAR bInterfaceNumber;
    UCHAR bAlternateSetting;
    UCHAR bNumEndpoints;
    UCHAR bInterfaceClass;
    UCHAR bInterfaceSubClass;
    UCHAR bInterfaceProtocol;
    UCHAR iInterface;
};
struct USB_ENDPOINT_DESCRIPTOR {
    UCHAR bLength;
    UCHAR bDescriptorType;
    UCHAR bEndpointAddress;
    UCHAR bmAttributes;
    USHORT wMaxPacketSize;
    UCHAR bInterval;
};
struct USB_COMMON_DESCRIPTOR {
    UCHAR bLength;
    UCHAR bDescriptorType;
};
#pragma pack(pop)
static_assert(sizeof(USB_DEVICE_DESCRIPTOR) == 18);
static_assert(sizeof(USB_CONFIGURATION_DESCRIPTOR) == 9);
static_assert(sizeof(USB_INTERFACE_DESCRIPTOR) == 9);
static_assert(sizeof(USB_ENDPOINT_DESCRIPTOR) == 7);

constexpr UCHAR USB_DEVICE_DESCRIPTOR_TYPE = 1;
constexpr UCHAR USB_CONFIGURATION_DESCRIPTOR_TYPE = 2;
constexpr UCHAR USB_INTERFACE_DESCRIPTOR_TYPE = 4;
constexpr UCHAR USB_ENDPOINT_DESCRIPTOR_TYPE = 5;
constexpr UCHAR USB_ENDPOINT_TYPE_MASK = 0x03;
constexpr UCHAR USB_ENDPOINT_TYPE_BULK = 0x02;
constexpr bool USB_ENDPOINT_DIRECTION_IN(UCHAR address) { return (address & 0x80) != 0; }

using USBD_STATUS = LONG;
constexpr USBD_STATUS USBD_STATUS_SUCCESS = 0;
constexpr USBD_STATUS USBD_STATUS_STALL_PID = StatusCode(0xC0000004);
constexpr USBD_STATUS USBD_STATUS_DEV_NOT_RESPONDING = StatusCode(0xC0000005);
constexpr USBD_STATUS USBD_STATUS_BUFFER_TOO_SMALL = StatusCode(0xC0003000);
constexpr USBD_STATUS USBD_STATUS_DEVICE_GONE = StatusCode(0xC0007000);
constexpr USBD_STATUS USBD_STATUS_CANCELED = StatusCode(0xC0010000);
constexpr USBD_STATUS USBD_STATUS_INVALID_URB_FUNCTION = StatusCode(0x80000200);
constexpr USBD_STATUS USBD_STATUS_INVALID_PARAMETER = StatusCode(0x80000300);
constexpr USBD_STATUS USBD_STATUS_INVALID_PIPE_HANDLE = StatusCode(0x80000600);
constexpr bool USBD_SUCCESS(USBD_STATUS status) { return status >= 0; }

using USBD_PIPE_HANDLE = PVOID;
using USBD_CONFIGURATION_HANDLE = PVOID;
using USBD_INTERFACE_HANDLE = PVOID;

enum USBD_PIPE_TYPE { UsbdPipeTypeControl = 0, UsbdPipeTypeIsochronous = 1, UsbdPipeTypeBulk = 2,
                      UsbdPipeTypeInterrupt = 3 };

struct USBD_PIPE_INFORMATION {
    USHORT MaximumPacketSize;
    UCHAR EndpointAddress;
    UCHAR Interval;
    USBD_PIPE_TYPE PipeType;
    USBD_PIPE_HANDLE PipeHandle;
    ULONG MaximumTransferSize;
    ULONG PipeFlags;
};

struct USBD_INTERFACE_INFORMATION {
    USHORT Length;
    UCHAR InterfaceNumber;
    UCHAR AlternateSetting;
    UCHAR Class;
    UCHAR SubClass;
    UCHAR Protocol;
    UCHAR Reserved;
    USBD_INTERFACE_HANDLE InterfaceHandle;
    ULONG NumberOfPipes;
    USBD_PIPE_INFORMATION Pipes[1];
};

// Bytes of an interface information record with room for pipes pipes.
constexpr ULONG UsbdInterfaceSize(ULONG pipes)
{
    return static_cast<ULONG>(sizeof(USBD_INTERFACE_INFORMATION) +
                              (pipes > 1 ? pipes - 1 : 0) * sizeof(USBD_PIPE_INFORMATION));
}

constexpr USHORT URB_FUNCTION_SELECT_CONFIGURATION = 0x0000;
constexpr USHORT URB_FUNCTION_SELECT_INTERFACE = 0x0001;
constexpr USHORT URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER = 0x0009;
constexpr USHORT URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE = 0x000B;
constexpr USHORT URB_FUNCTION_SYNC_RESET_PIPE_AND_CLEAR_STALL = 0x001E;

constexpr ULONG USBD_TRANSFER_DIRECTION_IN = 0x01;
constexpr ULONG USBD_SHORT_TRANSFER_OK = 0x02;

struct _URB_HEADER {
    USHORT Length;
    USHORT Function;
    USBD_STATUS Status;
    PVOID UsbdDeviceHandle;
    ULONG UsbdFlags;
};

struct _URB_CONTROL_DESCRIPTOR_REQUEST {
    _URB_HEADER Hdr;
    ULONG TransferBufferLength;
    PVOID TransferBuffer;
    PVOID TransferBufferMDL;
    PVOID UrbLink;
    UCHAR Index;
    UCHAR DescriptorType;
    USHORT LanguageId;
};

struct _URB_SELECT_CONFIGURATION {
    _URB_HEADER Hdr;
    USB_CONFIGURATION_DESCRIPTOR* ConfigurationDescriptor;
    USBD_CONFIGURATION_HANDLE ConfigurationHandle;
    USBD_INTERFACE_INFORMATION Interface;
};

struct _URB_SELECT_INTERFACE {
    _URB_HEADER Hdr;
    USBD_CONFIGURATION_HANDLE ConfigurationHandle;
    USBD_INTERFACE_INFORMATION Interface;
};

struct _URB_BULK_OR_INTERRUPT_TRANSFER {
    _URB_HEADER Hdr;
    USBD_PIPE_HANDLE PipeHandle;
    ULONG TransferFlags;
    ULONG TransferBufferLength;
    PVOID TransferBuffer;
    PVOID TransferBufferMDL;
    PVOID UrbLink;
};

struct _URB_PIPE_REQUEST {
    _URB_HEADER Hdr;
    USBD_PIPE_HANDLE PipeHandle;
    ULONG Reserved;
};

union URB {
    _URB_HEADER UrbHeader;
    _URB_CONTROL_DESCRIPTOR_REQUEST UrbControlDescriptorRequest;
    _URB_SELECT_CONFIGURATION UrbSelectConfiguration;
    _URB_SELECT_INTERFACE UrbSelectInterface;
    _URB_BULK_OR_INTERRUPT_TRANSFER UrbBulkOrInterruptTransfer;
    _URB_PIPE_REQUEST UrbPipeRequest;
};

// Internal device controls to the bus (Argument1 of the next stack location).
constexpr ULONG FILE_DEVICE_USB = FILE_DEVICE_UNKNOWN;
constexpr ULONG IOCTL_INTERNAL_USB_SUBMIT_URB = CTL_CODE(FILE_DEVICE_USB, 0, METHOD_NEITHER, FILE_ANY_ACCESS);
constexpr ULONG IOCTL_INTERNAL_USB_GET_PORT_STATUS = CTL_CODE(FILE_DEVICE_USB, 4, METHOD_NEITHER, FILE_ANY_ACCESS);
// Argument1: a USB_HUB_NAME record, Argument2: its size in bytes.
constexpr ULONG IOCTL_INTERNAL_USB_GET_CONTROLLER_NAME = CTL_CODE(FILE_DEVICE_USB, 8, METHOD_NEITHER, FILE_ANY_ACCESS);

constexpr ULONG USBD_PORT_ENABLED = 0x01;
constexpr ULONG USBD_PORT_CONNECTED = 0x02;

// What GET_CONTROLLER_NAME writes: the name's length in bytes as the bus knows it (it may be
// more than the record holds), then as much of the name as fits.
struct USB_HUB_NAME {
    ULONG ActualLength;
    WCHAR HubName[1];
};

// The bus interface (IRP_MN_QUERY_INTERFACE with USB_BUS_INTERFACE_USBDI_GUID, version 1).
extern const GUID USB_BUS_INTERFACE_USBDI_GUID;
constexpr USHORT USB_BUSIF_USBDI_VERSION_1 = 1;
struct USB_BUS_INTERFACE_USBDI_V1 {
    USHORT Size;
    USHORT Version;
    PVOID BusContext;
    PINTERFACE_REFERENCE InterfaceReference;
    PINTERFACE_REFERENCE InterfaceDereference;
    BOOLEAN (*IsDeviceHighSpeed)(PVOID busContext);
};

// Descriptor helpers. They walk only the first length bytes of the configuration (and never past
// its wTotalLength), stop at a descriptor whose bLength is below 2 or runs past the end, and
// answer null when nothing fits.
USB_INTERFACE_DESCRIPTOR* UsbdParseInterface(USB_CONFIGURATION_DESCRIPTOR* configuration, ULONG length,
                                             LONG interfaceNumber, LONG alternateSetting);
// The endpoint descriptors that follow an interface descriptor, up to the next interface.
USB_ENDPOINT_DESCRIPTOR* UsbdParseEndpoint(USB_CONFIGURATION_DESCRIPTOR* configuration, ULONG length,
                                           USB_INTERFACE_DESCRIPTOR* interface, ULONG index);
// As a real kernel's: bounded by wTotalLength alone.
USB_INTERFACE_DESCRIPTOR* USBD_ParseConfigurationDescriptor(USB_CONFIGURATION_DESCRIPTOR* configuration,
                                                            UCHAR interfaceNumber, UCHAR alternateSetting);
// A select-configuration URB (from the pool) for alternate setting 0 of each interface, with room
// for their pipes; null when the descriptor holds no interface or no memory is left.
URB* USBD_CreateConfigurationRequest(USB_CONFIGURATION_DESCRIPTOR* configuration, USHORT* size);
