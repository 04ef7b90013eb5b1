/*
 * Walks USB configuration descriptors within a byte limit and builds select-configuration requests
 * from them. Each walk takes its limit from Extent and gets each next descriptor through At, which
 * checks it before its other fields are used. The interface and endpoint pointers handed back
 * point into the caller's configuration, so they live only as long as it does.
 * USBD_CreateConfigurationRequest runs the interface walk twice, first to size the request and
 * then to fill it, so the descriptor must not change in between.
 */
#include "platform/kernel/Usb.h"

#include <cstring>

#include "platform/kernel/Pool.h"

const GUID USB_BUS_INTERFACE_USBDI_GUID = {0xB1A96A13, 0x3DE0, 0x4574, {0x9B, 0x01, 0xC0, 0x8F, 0xEA, 0xB3, 0x18, 0xD6}};

namespace {

// The bytes of the configuration that may be read: the smaller of length and wTotalLength.
ULONG Extent(USB_CONFIGURATION_DESCRIPTOR* configuration, ULONG length)
{
    // Without nine readable bytes wTotalLength itself can't be read; the 0 answered here makes the
    // callers return null.
    if (!configuration || length < sizeof(USB_CONFIGURATION_DESCRIPTOR))
        return 0;
    ULONG total = configuration->wTotalLength;
    // With wTotalLength 32, a length of 64 gives 32 and a length of 20 gives 20.
    return total < length ? total : length;
}

// The descriptor at offset, when it lies whole within extent.
USB_COMMON_DESCRIPTOR* At(USB_CONFIGURATION_DESCRIPTOR* configuration, ULONG extent, ULONG offset)
{
    // Both header bytes must lie inside before bLength is read: with extent 32, offset 30 passes
    // and offset 31 does not.
    if (offset + 2 > extent)
        return nullptr;
    auto* d = reinterpret_cast<USB_COMMON_DESCRIPTOR*>(reinterpret_cast<UCHAR*>(configuration) + offset);
    // A bLength of 0 would keep a walk at the same offset forever, so anything shorter than the
    // two header bytes ends it.
    if (d->bLength < 2 || offset + d->bLength > extent)
        return nullptr;
    return d;
}

} // namespace

USB_INTERFACE_DESCRIPTOR* UsbdParseInterface(USB_CONFIGURATION_DESCRIPTOR* configuration, ULONG length,
                                             LONG interfaceNumber, LONG alternateSetting)
{
    ULONG extent = Extent(configuration, length);
    if (extent == 0 || configuration->bLength < sizeof(USB_CONFIGURATION_DESCRIPTOR))
        return nullptr;
    // Starts behind the configuration descriptor itself and ends when At answers null. The advance
    // also runs after a continue, so skipped descriptors are still stepped over.
    for (ULONG offset = configuration->bLength; USB_COMMON_DESCRIPTOR* d = At(configuration, extent, offset);
         offset += d->bLength) {
        if (d->bDescriptorType != USB_INTERFACE_DESCRIPTOR_TYPE || d->bLength < sizeof(USB_INTERFACE_DESCRIPTOR))
            continue;
        auto* i = reinterpret_cast<USB_INTERFACE_DESCRIPTOR*>(d);
        // A negative number or setting matches any, and the first match in descriptor order wins:
        // (-1, -1) gives the first interface of all.
        if ((interfaceNumber < 0 || i->bInterfaceNumber == interfaceNumber) &&
            (alternateSetting < 0 || i->bAlternateSetting == alternateSetting))
            return i;
    }
    return nullptr;
}

USB_ENDPOINT_DESCRIPTOR* UsbdParseEndpoint(USB_CONFIGURATION_DESCRIPTOR* configuration, ULONG length,
                                           USB_INTERFACE_DESCRIPTOR* interface, ULONG index)
{
    ULONG extent = Extent(configuration, length);
    if (extent == 0 || !interface)
        return nullptr;
    // The interface must point into this same configuration, as UsbdParseInterface returns it; its
    // distance from the start is where the walk begins.
    auto start = static_cast<ULONG>(reinterpret_cast<UCHAR*>(interface) - reinterpret_cast<UCHAR*>(configuration));
    if (start >= extent)
        return nullptr;
    ULONG found = 0;
    USB_COMMON_DESCRIPTOR* d = At(configuration, extent, start);
    if (!d)
        return nullptr;
    for (ULONG offset = start + d->bLength; (d = At(configuration, extent, offset)); offset += d->bLength) {
        // An alternate setting of the same interface has its own interface descriptor, so it ends
        // the list as well.
        if (d->bDescriptorType == USB_INTERFACE_DESCRIPTOR_TYPE)
            return nullptr;
        if (d->bDescriptorType != USB_ENDPOINT_DESCRIPTOR_TYPE || d->bLength < sizeof(USB_ENDPOINT_DESCRIPTOR))
            continue;
        // Only full-size endpoint descriptors are counted, so other descriptors in between do not
        // shift the index; index 0 is the first endpoint.
        if (found++ == index)
            return reinterpret_cast<USB_ENDPOINT_DESCRIPTOR*>(d);
    }
    return nullptr;
}

USB_INTERFACE_DESCRIPTOR* USBD_ParseConfigurationDescriptor(USB_CONFIGURATION_DESCRIPTOR* configuration,
                                                            UCHAR interfaceNumber, UCHAR alternateSetting)
{
    if (!configuration)
        return nullptr;
    return UsbdParseInterface(configuration, configuration->wTotalLength, interfaceNumber, alternateSetting);
}

URB* USBD_CreateConfigurationRequest(USB_CONFIGURATION_DESCRIPTOR* configuration, USHORT* size)
{
    if (size)
        *size = 0;
    if (!configuration)
        return nullptr;
    ULONG length = configuration->wTotalLength;
    // Counts from where the first interface record begins, because each record is added with its
    // full size below.
    ULONG bytes = static_cast<ULONG>(offsetof(_URB_SELECT_CONFIGURATION, Interface));
    ULONG interfaces = 0;
    // Tries the numbers from 0 up to bNumInterfaces - 1, at most 32 of them; a number without a
    // descriptor takes no room. The second loop must skip the same ones, or the records would not
    // fit the size reckoned here.
    for (LONG n = 0; n < configuration->bNumInterfaces && n < 32; ++n) {
        USB_INTERFACE_DESCRIPTOR* i = UsbdParseInterface(configuration, length, n, 0);
        if (!i)
            continue;
        bytes += UsbdInterfaceSize(i->bNumEndpoints);
        ++interfaces;
    }
    // The URB header holds its length in a USHORT, so a larger request could not state its own
    // size.
    if (interfaces == 0 || bytes > 0xFFFF)
        return nullptr;
    if (bytes < sizeof(_URB_SELECT_CONFIGURATION))
        bytes = sizeof(_URB_SELECT_CONFIGURATION);
    auto* urb = static_cast<URB*>(ExAllocatePoolWithTag(NonPagedPool, bytes, PoolTag("USBD")));
    if (!urb)
        return nullptr;
    std::memset(urb, 0, bytes);
    urb->UrbHeader.Length = static_cast<USHORT>(bytes);
    urb->UrbHeader.Function = URB_FUNCTION_SELECT_CONFIGURATION;
    urb->UrbSelectConfiguration.ConfigurationDescriptor = configuration;
    auto* info = &urb->UrbSelectConfiguration.Interface;
    for (LONG n = 0; n < configuration->bNumInterfaces && n < 32; ++n) {
        USB_INTERFACE_DESCRIPTOR* i = UsbdParseInterface(configuration, length, n, 0);
        if (!i)
            continue;
        // The record's Length is also the step to the next record, here and when the bus reads the
        // request.
        info->Length = static_cast<USHORT>(UsbdInterfaceSize(i->bNumEndpoints));
        info->InterfaceNumber = i->bInterfaceNumber;
        info->AlternateSetting = 0;
        info->NumberOfPipes = i->bNumEndpoints;
        for (ULONG p = 0; p < i->bNumEndpoints; ++p)
            info->Pipes[p].MaximumTransferSize = 0xFFFFFFFF;
        info = reinterpret_cast<USBD_INTERFACE_INFORMATION*>(reinterpret_cast<UCHAR*>(info) + info->Length);
    }
    // Set only on success; on each null return the caller finds 0 here.
    if (size)
        *size = static_cast<USHORT>(bytes);
    return urb;
}
