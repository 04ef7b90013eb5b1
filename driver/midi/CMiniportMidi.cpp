/*
 * Presents one port record to the port-class library as a MIDI filter and creates the streams that
 * run on it. Static tables describe pins and connections for three shapes of port, and
 * GetDescription picks one by asking the record which directions it has. PortRecord must be set
 * from outside before GetDescription or NewStream, which refuse without it, and Init supplies the
 * service group that NewStream hands out with a capture stream. Lifetime is a COM reference count,
 * delegated to an outer object when there is one.
 */
#include "driver/midi/CMiniportMidi.h"

#include "driver/CAdapter.h"
#include "driver/PoolNew.h"
#include "driver/midi/CMidiStreamIn.h"
#include "driver/midi/CPortTable.h"

namespace tqmx {

namespace {

constexpr ULONG UNLIMITED = 0xFFFFFFFF;

// The channel mask 0xFFFF has one bit for each of the 16 MIDI channels.
const KSDATARANGE_MUSIC MidiRange = {
    {sizeof(KSDATARANGE_MUSIC), 0, 0, 0, KSDATAFORMAT_TYPE_MUSIC, KSDATAFORMAT_SUBTYPE_MIDI,
     KSDATAFORMAT_SPECIFIER_NONE},
    KSMUSIC_TECHNOLOGY_PORT, 0, 0, 0xFFFF};
const KSDATARANGE MidiBusRange = {sizeof(KSDATARANGE), 0, 0, 0, KSDATAFORMAT_TYPE_MUSIC, KSDATAFORMAT_SUBTYPE_MIDI_BUS,
                                  KSDATAFORMAT_SPECIFIER_NONE};
const KSDATARANGE* const MidiRanges[] = {&MidiRange.DataRange};
const KSDATARANGE* const MidiBusRanges[] = {&MidiBusRange};

// The one number serves as both the global and the per-filter instance limit: UNLIMITED lets
// clients open a streaming pin freely, 0 keeps a bridge pin from being opened at all. The
// descriptor always states one data range, so ranges must point to an array of at least one entry.
constexpr PCPIN_DESCRIPTOR Pin(ULONG instances, const KSDATARANGE* const* ranges, KSPIN_DATAFLOW flow,
                               KSPIN_COMMUNICATION communication)
{
    return PCPIN_DESCRIPTOR{instances, instances, 0, nullptr,
                            KSPIN_DESCRIPTOR{0, nullptr, 0, nullptr, 1, ranges, flow, communication,
                                             &KSCATEGORY_AUDIO, nullptr}};
}

const PCPIN_DESCRIPTOR RenderStreaming = Pin(UNLIMITED, MidiRanges, KSPIN_DATAFLOW_IN, KSPIN_COMMUNICATION_SINK);
const PCPIN_DESCRIPTOR RenderBridge = Pin(0, MidiBusRanges, KSPIN_DATAFLOW_OUT, KSPIN_COMMUNICATION_NONE);
const PCPIN_DESCRIPTOR CaptureStreaming = Pin(UNLIMITED, MidiRanges, KSPIN_DATAFLOW_OUT, KSPIN_COMMUNICATION_SINK);
const PCPIN_DESCRIPTOR CaptureBridge = Pin(0, MidiBusRanges, KSPIN_DATAFLOW_IN, KSPIN_COMMUNICATION_NONE);

// The order here fixes the pin numbers that the connection tables below use: in PinsBoth, 0 and 1
// are the render pair, 2 and 3 the capture pair. Reordering the pins means changing the
// connections too.
const PCPIN_DESCRIPTOR PinsBoth[] = {RenderStreaming, RenderBridge, CaptureStreaming, CaptureBridge};
const PCPIN_DESCRIPTOR PinsRender[] = {RenderStreaming, RenderBridge};
const PCPIN_DESCRIPTOR PinsCapture[] = {CaptureStreaming, CaptureBridge};

// Each entry reads from node, from pin, to node, to pin, and PCFILTER_NODE stands for the filter
// itself. Data runs from a pin that takes it in to one that gives it out: 0 to 1 for render, 3 to
// 2 for capture.
const PCCONNECTION_DESCRIPTOR ConnectionsBoth[] = {{PCFILTER_NODE, 0, PCFILTER_NODE, 1},
                                                   {PCFILTER_NODE, 3, PCFILTER_NODE, 2}};
const PCCONNECTION_DESCRIPTOR ConnectionsRender[] = {{PCFILTER_NODE, 0, PCFILTER_NODE, 1}};
// Same direction as 3 to 2 above, but without the render pair the capture pins are numbered 0 and
// 1.
const PCCONNECTION_DESCRIPTOR ConnectionsCapture[] = {{PCFILTER_NODE, 1, PCFILTER_NODE, 0}};

} // namespace

PCFILTER_DESCRIPTOR MidiFilterBoth = {0, nullptr, sizeof(PCPIN_DESCRIPTOR), 4, PinsBoth, 0, 0, nullptr,
                                      2, ConnectionsBoth, 0, nullptr};
PCFILTER_DESCRIPTOR MidiFilterRender = {0, nullptr, sizeof(PCPIN_DESCRIPTOR), 2, PinsRender, 0, 0, nullptr,
                                        1, ConnectionsRender, 0, nullptr};
PCFILTER_DESCRIPTOR MidiFilterCapture = {0, nullptr, sizeof(PCPIN_DESCRIPTOR), 2, PinsCapture, 0, 0, nullptr,
                                         1, ConnectionsCapture, 0, nullptr};

CMiniportMidi::CMiniportMidi(PUNKNOWN outer) : OuterUnknown(outer) {}

CMiniportMidi::~CMiniportMidi()
{
    // Each pointer is null when Init never ran or failed, so only references really held are given
    // back.
    if (AdapterInterface)
        AdapterInterface->Release();
    if (Port)
        Port->Release();
    if (ServiceGroup)
        ServiceGroup->Release();
}

NTSTATUS CMiniportMidi::QueryInterface(REFIID iid, PVOID* object)
{
    return OuterUnknown ? OuterUnknown->QueryInterface(iid, object) : NonDelegatingQueryInterface(iid, object);
}

ULONG CMiniportMidi::AddRef()
{
    return OuterUnknown ? OuterUnknown->AddRef() : NonDelegatingAddRef();
}

ULONG CMiniportMidi::Release()
{
    return OuterUnknown ? OuterUnknown->Release() : NonDelegatingRelease();
}

NTSTATUS CMiniportMidi::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    // All three interfaces are answered with the same IMiniportMidi pointer, and the caller gets a
    // reference of its own.
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IMiniport) || IsEqualGUID(iid, IID_IMiniportMidi)) {
        *object = static_cast<IMiniportMidi*>(this);
        NonDelegatingAddRef();
        return STATUS_SUCCESS;
    }
    *object = nullptr;
    return STATUS_INVALID_PARAMETER;
}

ULONG CMiniportMidi::NonDelegatingAddRef()
{
    return static_cast<ULONG>(++ReferenceCount);
}

ULONG CMiniportMidi::NonDelegatingRelease()
{
    // The count is kept in a local because the object no longer exists after PoolDelete.
    LONG left = --ReferenceCount;
    if (left == 0)
        PoolDelete(this);
    return static_cast<ULONG>(left);
}

NTSTATUS CMiniportMidi::GetDescription(PCFILTER_DESCRIPTOR** description)
{
    if (!description || !PortRecord)
        return STATUS_INVALID_PARAMETER;
    bool out = PortRecord->OutputSlot() != nullptr;
    bool in = PortRecord->InputList() != nullptr;
    if (out && in)
        *description = &MidiFilterBoth;
    else if (out)
        *description = &MidiFilterRender;
    else if (in)
        *description = &MidiFilterCapture;
    else
        return STATUS_INVALID_PARAMETER;
    return STATUS_SUCCESS;
}

NTSTATUS CMiniportMidi::DataRangeIntersection(ULONG, KSDATARANGE*, KSDATARANGE*, ULONG, PVOID, ULONG*)
{
    // This status leaves the intersection to the port driver's default handler.
    return STATUS_NOT_IMPLEMENTED;
}

NTSTATUS CMiniportMidi::Init(PUNKNOWN unknownAdapter, PVOID, IPortMidi* port, IServiceGroup** serviceGroup)
{
    if (!port || !serviceGroup)
        return STATUS_INVALID_PARAMETER;
    Port = port;
    Port->AddRef();
    NTSTATUS status = PcNewServiceGroup(&ServiceGroup, nullptr);
    if (NT_SUCCESS(status) && !ServiceGroup)
        status = STATUS_INSUFFICIENT_RESOURCES;
    if (NT_SUCCESS(status)) {
        *serviceGroup = ServiceGroup;
        // Two references are now accounted for: the one from creation stays with the member, this
        // one goes to the caller.
        ServiceGroup->AddRef();
        Port->RegisterServiceGroup(ServiceGroup);
        // Starts as null so that a missing adapter leaves AdapterInterface null for the cleanup
        // below.
        PVOID adapter = nullptr;
        status = unknownAdapter ? unknownAdapter->QueryInterface(IID_IAdapterTqmx, &adapter) : STATUS_INVALID_PARAMETER;
        AdapterInterface = static_cast<IAdapterTqmx*>(adapter);
    }
    if (!NT_SUCCESS(status)) {
        if (ServiceGroup) {
            // The first release takes back the caller's reference, the next one the member's.
            if (*serviceGroup == ServiceGroup)
                ServiceGroup->Release();
            ServiceGroup->Release();
            ServiceGroup = nullptr;
        }
        *serviceGroup = nullptr;
        // The port's reference goes back too, so that a failed Init holds nothing.
        Port->Release();
        Port = nullptr;
        if (AdapterInterface) {
            AdapterInterface->Release();
            AdapterInterface = nullptr;
        }
        return status;
    }
    return STATUS_SUCCESS;
}

NTSTATUS CMiniportMidi::NewStream(IMiniportMidiStream** stream, PUNKNOWN outerUnknown, POOL_TYPE, ULONG,
                                  BOOLEAN capture, KSDATAFORMAT*, IServiceGroup** serviceGroup)
{
    // The pin, the pool type and the format are not looked at: the capture flag decides.
    if (!stream || !serviceGroup || !PortRecord)
        return STATUS_INVALID_PARAMETER;
    *stream = nullptr;
    *serviceGroup = nullptr;
    CMidiStream* created;
    NTSTATUS status;
    if (capture) {
        CInputPortList* list = PortRecord->InputList();
        if (!list)
            return STATUS_INVALID_PARAMETER;
        auto* in = PoolNew<CMidiStreamIn>(NonPagedPool, TAG_STREAM, true, outerUnknown);
        if (!in)
            return STATUS_INSUFFICIENT_RESOURCES;
        // Taken before Init and given back at the end of the method, on success and failure alike.
        in->NonDelegatingAddRef();
        status = in->Init(this, list);
        created = in;
    } else {
        COutputPortSlot* slot = PortRecord->OutputSlot();
        if (!slot)
            return STATUS_INVALID_PARAMETER;
        auto* out = PoolNew<CMidiStreamOut>(NonPagedPool, TAG_STREAM, true, outerUnknown);
        if (!out)
            return STATUS_INSUFFICIENT_RESOURCES;
        out->NonDelegatingAddRef();
        status = out->Init(this, slot);
        created = out;
    }
    if (NT_SUCCESS(status)) {
        *stream = static_cast<IMiniportMidiStream*>(created);
        // The caller's reference, taken before the creation reference is dropped. After a failed
        // Init it is not taken, and *stream stays null.
        created->NonDelegatingAddRef();
        // Capture streams are read when the port driver is told through the service group.
        if (capture && ServiceGroup) {
            *serviceGroup = ServiceGroup;
            ServiceGroup->AddRef();
        }
    }
    created->NonDelegatingRelease();  // the creation reference
    return status;
}

} // namespace tqmx
