// The port-class library of the kernel model: the adapter device with its Plug and Play and power
// dispatch, adapter power management, the MIDI port driver (IPortMidi) that a miniport plugs
// into, service groups, subdevice registration, and the reference-counted interfaces they use.
// Objects the library makes are counted; KmPortClassObjects tells how many are still alive.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/kernel/Io.h"

// Interface and class identifiers.
extern const GUID IID_IUnknown;
extern const GUID IID_IAdapterPowerManagement;
extern const GUID IID_IPort;
extern const GUID IID_IPortMidi;
extern const GUID IID_IMiniport;
extern const GUID IID_IMiniportMidi;
extern const GUID IID_IMiniportMidiStream;
extern const GUID IID_IServiceSink;
extern const GUID IID_IServiceGroup;
extern const GUID CLSID_PortMidi;
extern const GUID KSDATAFORMAT_TYPE_MUSIC;
extern const GUID KSDATAFORMAT_SUBTYPE_MIDI;
extern const GUID KSDATAFORMAT_SUBTYPE_MIDI_BUS;
extern const GUID KSDATAFORMAT_SPECIFIER_NONE;
extern const GUID KSMUSIC_TECHNOLOGY_PORT;
extern const GUID KSCATEGORY_AUDIO;

// The part of every device extension that the library keeps for itself; a driver's own data
// follows it.
constexpr ULONG PORT_CLASS_DEVICE_EXTENSION_SIZE = 64 * sizeof(PVOID);

struct IUnknown {
    virtual NTSTATUS QueryInterface(REFIID iid, PVOID* object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};
using PUNKNOWN = IUnknown*;

struct INonDelegatingUnknown {
    virtual NTSTATUS NonDelegatingQueryInterface(REFIID iid, PVOID* object) = 0;
    virtual ULONG NonDelegatingAddRef() = 0;
    virtual ULONG NonDelegatingRelease() = 0;

protected:
    ~INonDelegatingUnknown() = default;
};

struct IAdapterPowerManagement : IUnknown {
    virtual void PowerChangeState(POWER_STATE newState) = 0;
    virtual NTSTATUS QueryPowerChangeState(POWER_STATE newStateQuery) = 0;
    virtual NTSTATUS QueryDeviceCapabilities(DEVICE_CAPABILITIES* capabilities) = 0;

protected:
    ~IAdapterPowerManagement() = default;
};

struct IServiceSink : IUnknown {
    virtual void RequestService() = 0;

protected:
    ~IServiceSink() = default;
};

struct IServiceGroup : IServiceSink {
    virtual NTSTATUS AddMember(IServiceSink* sink) = 0;
    virtual void RemoveMember(IServiceSink* sink) = 0;

protected:
    ~IServiceGroup() = default;
};

// Kernel-streaming descriptors, as far as a MIDI filter needs them.
enum KSPIN_DATAFLOW { KSPIN_DATAFLOW_IN = 1, KSPIN_DATAFLOW_OUT = 2 };
enum KSPIN_COMMUNICATION { KSPIN_COMMUNICATION_NONE = 0, KSPIN_COMMUNICATION_SINK = 1,
                           KSPIN_COMMUNICATION_SOURCE = 2, KSPIN_COMMUNICATION_BOTH = 3,
                           KSPIN_COMMUNICATION_BRIDGE = 4 };
enum KSSTATE { KSSTATE_STOP = 0, KSSTATE_ACQUIRE = 1, KSSTATE_PAUSE = 2, KSSTATE_RUN = 3 };

struct KSDATARANGE {
    ULONG FormatSize;
    ULONG Flags;
    ULONG SampleSize;
    ULONG Reserved;
    GUID MajorFormat;
    GUID SubFormat;
    GUID Specifier;
};
using KSDATAFORMAT = KSDATARANGE;

struct KSDATARANGE_MUSIC {
    KSDATARANGE DataRange;
    GUID Technology;
    ULONG Channels;
    ULONG Notes;
    ULONG ChannelMask;
};

struct KSPIN_DESCRIPTOR {
    ULONG InterfacesCount;
    const void* Interfaces;
    ULONG MediumsCount;
    const void* Mediums;
    ULONG DataRangesCount;
    const KSDATARANGE* const* DataRanges;
    KSPIN_DATAFLOW DataFlow;
    KSPIN_COMMUNICATION Communication;
    const GUID* Category;
    const GUID* Name;
};

struct PCPIN_DESCRIPTOR {
    ULONG MaxGlobalInstanceCount;
    ULONG MaxFilterInstanceCount;
    ULONG MinFilterInstanceCount;
    const void* AutomationTable;
    KSPIN_DESCRIPTOR KsPinDescriptor;
};

constexpr ULONG PCFILTER_NODE = 0xFFFFFFFF;
struct PCCONNECTION_DESCRIPTOR {
    ULONG FromNode;
    ULONG FromNodePin;
    ULONG ToNode;
    ULONG ToNodePin;
};

struct PCFILTER_DESCRIPTOR {
    ULONG Version;
    const void* AutomationTable;
    ULONG PinSize;
    ULONG PinCount;
    const PCPIN_DESCRIPTOR* Pins;
    ULONG NodeSize;
    ULONG NodeCount;
    const void* Nodes;
    ULONG ConnectionCount;
    const PCCONNECTION_DESCRIPTOR* Connections;
    ULONG CategoryCount;
    const GUID* Categories;
};

struct IPortMidi;
struct IMiniportMidiStream;

struct IMiniport : IUnknown {
    virtual NTSTATUS GetDescription(PCFILTER_DESCRIPTOR** description) = 0;
    virtual NTSTATUS DataRangeIntersection(ULONG pinId, KSDATARANGE* dataRange, KSDATARANGE* matchingDataRange,
                                           ULONG outputBufferLength, PVOID resultantFormat,
                                           ULONG* resultantFormatLength) = 0;

protected:
    ~IMiniport() = default;
};

struct IMiniportMidi : IMiniport {
    virtual NTSTATUS Init(PUNKNOWN unknownAdapter, PVOID resourceList, IPortMidi* port,
                          IServiceGroup** serviceGroup) = 0;
    virtual void Service() = 0;
    virtual NTSTATUS NewStream(IMiniportMidiStream** stream, PUNKNOWN outerUnknown, POOL_TYPE poolType, ULONG pin,
                               BOOLEAN capture, KSDATAFORMAT* dataFormat, IServiceGroup** serviceGroup) = 0;

protected:
    ~IMiniportMidi() = default;
};

struct IMiniportMidiStream : IUnknown {
    virtual NTSTATUS SetFormat(KSDATAFORMAT* dataFormat) = 0;
    virtual NTSTATUS SetState(KSSTATE state) = 0;
    virtual NTSTATUS Read(PVOID buffer, ULONG length, ULONG* bytesRead) = 0;
    virtual NTSTATUS Write(PVOID buffer, ULONG length, ULONG* bytesWritten) = 0;

protected:
    ~IMiniportMidiStream() = default;
};

struct IPort : IUnknown {
    virtual NTSTATUS Init(DEVICE_OBJECT* device, IRP* irp, PUNKNOWN unknownMiniport, PUNKNOWN unknownAdapter,
                          PVOID resourceList) = 0;

protected:
    ~IPort() = default;
};

struct IPortMidi : IPort {
    virtual void Notify(IServiceGroup* serviceGroup) = 0;
    virtual void RegisterServiceGroup(IServiceGroup* serviceGroup) = 0;

protected:
    ~IPortMidi() = default;
};

using PCPFNSTARTDEVICE = NTSTATUS (*)(DEVICE_OBJECT* device, IRP* irp, PVOID resourceList);

NTSTATUS PcInitializeAdapterDriver(DRIVER_OBJECT* driver, UNICODE_STRING* registryPath,
                                   PDRIVER_ADD_DEVICE addDevice);
NTSTATUS PcAddAdapterDevice(DRIVER_OBJECT* driver, DEVICE_OBJECT* physicalDevice, PCPFNSTARTDEVICE startDevice,
                            ULONG maxObjects, ULONG deviceExtensionSize);
NTSTATUS PcDispatchIrp(DEVICE_OBJECT* device, IRP* irp);
NTSTATUS PcRegisterAdapterPowerManagement(PUNKNOWN unknown, DEVICE_OBJECT* device);
NTSTATUS PcNewPort(IPort** port, REFCLSID classId);
NTSTATUS PcNewServiceGroup(IServiceGroup** serviceGroup, PUNKNOWN outerUnknown);
NTSTATUS PcRegisterSubdevice(DEVICE_OBJECT* device, const WCHAR* name, PUNKNOWN unknown);

// For hosts and tests.
// Port-class objects (ports, service groups) alive.
LONG KmPortClassObjects();
// The subdevices registered on an adapter device, by name.
std::vector<std::u16string> KmSubdeviceNames(DEVICE_OBJECT* device);
// The MIDI port registered under name, referenced (Release it); null when there is none.
IPortMidi* KmFindMidiPort(DEVICE_OBJECT* device, std::u16string_view name);
// The filter description the port's miniport gave at Init.
const PCFILTER_DESCRIPTOR* KmMidiPortDescription(IPortMidi* port);
// How often the port was notified.
ULONG KmMidiPortNotifications(IPortMidi* port);
// The device power state the adapter device is in.
DEVICE_POWER_STATE KmAdapterPowerState(DEVICE_OBJECT* device);

// The system's MIDI stack on a port: a program opens a pin, which makes a stream of the port's
// miniport (NewStream on the filter's render or capture streaming pin) and steps it through
// ACQUIRE and PAUSE to RUN; closing steps it back to STOP and releases it.
// Render: written bytes are queued and a pump (a DPC) offers them to the stream's Write; what the
// stream does not take is offered again 1 ms later, until it is taken.
// Capture: the stream's service group gets the pin as a member; the miniport's Notify queues the
// pin's service (a DPC), which calls Read until the stream has nothing more and hands the bytes
// to the sink (at dispatch level, on the kernel's clock thread; the sink must not call back into
// the pin).
// When the port's device goes, its pins are closed; a pin left open then takes no bytes.
// Writing to a pin and closing it must not overlap.
struct KmMidiPin;
using KmMidiPinSink = std::function<void(const UCHAR* bytes, ULONG length)>;
constexpr ULONG KM_MIDI_PIN_QUEUE = 65536;  // render bytes a pin holds at most

NTSTATUS KmMidiPinOpen(IPortMidi* port, bool capture, KmMidiPinSink sink, KmMidiPin** pin);
// Render: queues bytes (at most what fits the queue); the number queued.
ULONG KmMidiPinWrite(KmMidiPin* pin, const UCHAR* bytes, ULONG length);
// Render bytes not yet taken by the stream.
ULONG KmMidiPinPending(KmMidiPin* pin);
// The pin still has its stream (its device has not gone).
bool KmMidiPinOpenStream(KmMidiPin* pin);
void KmMidiPinClose(KmMidiPin* pin);
