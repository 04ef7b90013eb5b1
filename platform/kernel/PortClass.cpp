/*
 * Models the audio port library a driver builds on: adapter devices, MIDI ports, service groups
 * and the pins through which a host moves MIDI bytes. PcDispatchIrp takes the device's requests,
 * and starting the device calls the driver's start routine. A port is tied to a miniport by Init,
 * and OpenPin then creates a running stream for each pin. Bytes of both directions move in PinDpc,
 * queued by a service group, a write or a timer. Ports and miniports hold each other, so removal
 * must go through Close to break that cycle before the references can run out.
 */
#include "platform/kernel/PortClass.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#include "platform/base/Log.h"
#include "platform/kernel/Pool.h"

// Identifiers of the model (its own values).
const GUID IID_IUnknown = {0x6f0e1a01, 0x5c3b, 0x4e2a, {0x9a, 0x10, 0x4b, 0x1d, 0x00, 0x00, 0x00, 0x01}};
// These identifiers differ only in their last byte, so a new one needs a value not used yet, or
// QueryInterface would take one interface for another.
const GUID IID_IAdapterPowerManagement = {0x6f0e1a01, 0x5c3b, 0x4e2a, {0x9a, 0x10, 0x4b, 0x1d, 0x00, 0x00, 0x00, 0x02}};
const GUID IID_IPort = {0x6f0e1a01, 0x5c3b, 0x4e2a, {0x9a, 0x10, 0x4b, 0x1d, 0x00, 0x00, 0x00, 0x03}};
const GUID IID_IPortMidi = {0x6f0e1a01, 0x5c3b, 0x4e2a, {0x9a, 0x10, 0x4b, 0x1d, 0x00, 0x00, 0x00, 0x04}};
const GUID IID_IMiniport = {0x6f0e1a01, 0x5c3b, 0x4e2a, {0x9a, 0x10, 0x4b, 0x1d, 0x00, 0x00, 0x00, 0x05}};
const GUID IID_IMiniportMidi = {0x6f0e1a01, 0x5c3b, 0x4e2a, {0x9a, 0x10, 0x4b, 0x1d, 0x00, 0x00, 0x00, 0x06}};
const GUID IID_IMiniportMidiStream = {0x6f0e1a01, 0x5c3b, 0x4e2a, {0x9a, 0x10, 0x4b, 0x1d, 0x00, 0x00, 0x00, 0x07}};
const GUID IID_IServiceSink = {0x6f0e1a01, 0x5c3b, 0x4e2a, {0x9a, 0x10, 0x4b, 0x1d, 0x00, 0x00, 0x00, 0x08}};
const GUID IID_IServiceGroup = {0x6f0e1a01, 0x5c3b, 0x4e2a, {0x9a, 0x10, 0x4b, 0x1d, 0x00, 0x00, 0x00, 0x09}};
const GUID CLSID_PortMidi = {0x6f0e1a01, 0x5c3b, 0x4e2a, {0x9a, 0x10, 0x4b, 0x1d, 0x00, 0x00, 0x00, 0x0A}};
const GUID KSDATAFORMAT_TYPE_MUSIC = {0x6f0e1a01, 0x5c3b, 0x4e2a, {0x9a, 0x10, 0x4b, 0x1d, 0x00, 0x00, 0x00, 0x0B}};
const GUID KSDATAFORMAT_SUBTYPE_MIDI = {0x6f0e1a01, 0x5c3b, 0x4e2a, {0x9a, 0x10, 0x4b, 0x1d, 0x00, 0x00, 0x00, 0x0C}};
const GUID KSDATAFORMAT_SUBTYPE_MIDI_BUS = {0x6f0e1a01, 0x5c3b, 0x4e2a, {0x9a, 0x10, 0x4b, 0x1d, 0x00, 0x00, 0x00, 0x0D}};
const GUID KSDATAFORMAT_SPECIFIER_NONE = {0x6f0e1a01, 0x5c3b, 0x4e2a, {0x9a, 0x10, 0x4b, 0x1d, 0x00, 0x00, 0x00, 0x0E}};
const GUID KSMUSIC_TECHNOLOGY_PORT = {0x6f0e1a01, 0x5c3b, 0x4e2a, {0x9a, 0x10, 0x4b, 0x1d, 0x00, 0x00, 0x00, 0x0F}};
const GUID KSCATEGORY_AUDIO = {0x6f0e1a01, 0x5c3b, 0x4e2a, {0x9a, 0x10, 0x4b, 0x1d, 0x00, 0x00, 0x00, 0x10}};

namespace {

// Ports, service groups and pins alive, changed only by NewCounted and DeleteCounted.
std::atomic<LONG> g_Objects{0};

// The unknown holds the reference that PcRegisterSubdevice got from QueryInterface; ReleaseAll
// gives it back.
struct Subdevice {
    std::u16string name;
    PUNKNOWN unknown;
};

// The library's part of an adapter device's extension.
struct PcDevice {
    PCPFNSTARTDEVICE startDevice = nullptr;
    DEVICE_OBJECT* physical = nullptr;
    // The device that requests are forwarded to, as returned by the attach.
    DEVICE_OBJECT* lower = nullptr;
    // Guards power, subdevices and devicePower. Calls into the driver's power object are made
    // after it is let go.
    std::mutex lock;
    IAdapterPowerManagement* power = nullptr;
    std::vector<Subdevice> subdevices;
    // The state last set by a power request; a new device counts as fully on.
    DEVICE_POWER_STATE devicePower = PowerDeviceD0;
    bool started = false;
};

// The first pointer in the device extension leads to the PcDevice. It is cleared on removal, and
// callers treat a null result as a device that is not an adapter.
PcDevice* PcOf(DEVICE_OBJECT* device)
{
    if (!device || !device->DeviceExtension)
        return nullptr;
    return *static_cast<PcDevice**>(device->DeviceExtension);
}

// Folds ASCII letters only; subdevice names are compared in this form.
std::u16string Lower(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char16_t>(c + 32);
    return out;
}

// Builds the object in tagged pool memory, so that a leak shows both in the pool report and in the
// object count. Returns null, with nothing counted, when the allocation fails.
template <class T, class... Args>
T* NewCounted(ULONG tag, Args&&... args)
{
    void* memory = ExAllocatePoolWithTag(NonPagedPool, sizeof(T), tag);
    if (!memory)
        return nullptr;
    ++g_Objects;
    return new (memory) T(std::forward<Args>(args)...);
}

// Counterpart of NewCounted. Placement new needs the destructor called by hand, and T must be the
// object's real type, since its address is also the pool block's.
template <class T>
void DeleteCounted(T* object)
{
    object->~T();
    ExFreePool(object);
    --g_Objects;
}

// Passes one service request on to its members. They are held as plain pointers without a
// reference, so a member must be removed before it is destroyed.
class CServiceGroupModel final : public IServiceGroup {
public:
    NTSTATUS QueryInterface(REFIID iid, PVOID* object) override
    {
        if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IServiceSink) ||
            IsEqualGUID(iid, IID_IServiceGroup)) {
            *object = static_cast<IServiceGroup*>(this);
            AddRef();
            return STATUS_SUCCESS;
        }
        *object = nullptr;
        return STATUS_INVALID_PARAMETER;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++m_Refs); }
    ULONG Release() override
    {
        // The count is kept in a local because the object may be gone by the return.
        LONG left = --m_Refs;
        if (left == 0)
            DeleteCounted(this);
        return static_cast<ULONG>(left);
    }
    // Under the lock, so that a member that RemoveMember took out is never called after.
    void RequestService() override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (IServiceSink* sink : m_Members)
            sink->RequestService();
    }
    // A sink added twice is called twice for each request; RemoveMember takes out both entries at
    // once.
    NTSTATUS AddMember(IServiceSink* sink) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Members.push_back(sink);
        return STATUS_SUCCESS;
    }
    void RemoveMember(IServiceSink* sink) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        std::erase(m_Members, sink);
    }

private:
    // Starts at 1: the creator owns the first reference.
    std::atomic<LONG> m_Refs{1};
    std::mutex m_Lock;
    std::vector<IServiceSink*> m_Members;
};

class CPortMidiModel;

} // namespace

// One open direction of a MIDI port as the host sees it. It owns the stream, the queue of bytes to
// render, and the DPC and timer that move them. The stream may be closed by device removal while
// the pin itself stays until KmMidiPinClose.
struct KmMidiPin {
    // The pin as a member of its stream's service group.
    class CService final : public IServiceSink {
    public:
        explicit CService(KmMidiPin* pin) : m_Pin(pin) {}
        NTSTATUS QueryInterface(REFIID iid, PVOID* object) override
        {
            if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IServiceSink)) {
                *object = static_cast<IServiceSink*>(this);
                // No reference is added, as the service lives exactly as long as the pin around
                // it.
                return STATUS_SUCCESS;
            }
            *object = nullptr;
            return STATUS_INVALID_PARAMETER;
        }
        // Owned by the pin.
        ULONG AddRef() override { return 1; }
        ULONG Release() override { return 1; }
        // Only queues the DPC, since the group's lock is held during this call; the reading
        // happens later in PinDpc.
        void RequestService() override { KeInsertQueueDpc(&m_Pin->Dpc, nullptr, nullptr); }

    private:
        KmMidiPin* m_Pin;
    };

    KmMidiPin() : Service(this) {}

    CPortMidiModel* Port = nullptr;  // referenced
    bool Capture = false;
    KmMidiPinSink Sink;
    std::mutex Lock;  // the stream, the render queue
    IMiniportMidiStream* Stream = nullptr;
    // Holds a reference of its own, given up in ClosePinStream.
    IServiceGroup* Group = nullptr;
    std::vector<UCHAR> Pending;  // render bytes; those before Taken went to the stream
    size_t Taken = 0;
    // Shared by service requests, writes and the retry timer, so all transfers of a pin go through
    // PinDpc.
    KDPC Dpc;
    KTIMER Timer;
    CService Service;
};

namespace {

void PinDpc(KDPC*, PVOID context, PVOID, PVOID);

// Takes the stream away from the pin and closes it: out of the service group, back to STOP,
// released. A DPC that runs later finds no stream.
void ClosePinStream(KmMidiPin* pin)
{
    IMiniportMidiStream* stream;
    IServiceGroup* group;
    {
        // PinDpc holds this lock for its whole run, so taking it waits for a transfer in progress.
        // The exchange leaves null behind, so a second call, as when the device goes first and the
        // host closes the pin later, has no stream or group left to release.
        std::lock_guard<std::mutex> lock(pin->Lock);
        stream = std::exchange(pin->Stream, nullptr);
        group = std::exchange(pin->Group, nullptr);
        // Render bytes not yet taken by the stream are dropped.
        pin->Pending.clear();
        pin->Taken = 0;
    }
    // Out of the group first, so that it cannot queue the DPC again after the removal below.
    if (group)
        group->RemoveMember(&pin->Service);
    // The timer goes before the DPC, because its expiry would queue the DPC again.
    KeCancelTimer(&pin->Timer);
    KeRemoveQueueDpc(&pin->Dpc);
    if (stream) {
        // Walks back down through the states that OpenPin went up, one step at a time.
        stream->SetState(KSSTATE_PAUSE);
        stream->SetState(KSSTATE_ACQUIRE);
        stream->SetState(KSSTATE_STOP);
        stream->Release();
    }
    if (group)
        group->Release();
}

// A MIDI port between the host's pins and the driver's miniport. After Init it owns a reference to
// the miniport, which may hold the port in turn; Close drops the port's side.
class CPortMidiModel final : public IPortMidi {
public:
    // Releases what is left when Close did not run; Close sets these pointers to null, so nothing
    // is released twice.
    ~CPortMidiModel()
    {
        if (m_Miniport)
            m_Miniport->Release();
        if (m_ServiceGroup)
            m_ServiceGroup->Release();
        if (IServiceGroup* registered = m_Registered.load())
            registered->Release();
    }
    NTSTATUS QueryInterface(REFIID iid, PVOID* object) override
    {
        if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IPort) || IsEqualGUID(iid, IID_IPortMidi)) {
            *object = static_cast<IPortMidi*>(this);
            AddRef();
            return STATUS_SUCCESS;
        }
        *object = nullptr;
        return STATUS_INVALID_PARAMETER;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++m_Refs); }
    ULONG Release() override
    {
        LONG left = --m_Refs;
        if (left == 0)
            DeleteCounted(this);
        else if (left < 0)
            KmViolation("port released more often than referenced");
        return static_cast<ULONG>(left);
    }
    // Binds the port to a miniport, once. The members are set only after each step has succeeded,
    // so a failed call leaves the port unbound and can be repeated.
    NTSTATUS Init(DEVICE_OBJECT*, IRP*, PUNKNOWN unknownMiniport, PUNKNOWN unknownAdapter, PVOID resources) override
    {
        if (!unknownMiniport || m_Miniport)
            return STATUS_INVALID_PARAMETER;
        PVOID object = nullptr;
        // The reference gained here becomes the port's own in m_Miniport, or is released on the
        // error paths.
        NTSTATUS status = unknownMiniport->QueryInterface(IID_IMiniportMidi, &object);
        if (!NT_SUCCESS(status) || !object)
            return NT_SUCCESS(status) ? STATUS_INVALID_PARAMETER : status;
        auto* miniport = static_cast<IMiniportMidi*>(object);
        IServiceGroup* group = nullptr;
        status = miniport->Init(unknownAdapter, resources, this, &group);
        if (!NT_SUCCESS(status)) {
            // A miniport may have handed out a group before it failed, so that is released too.
            if (group)
                group->Release();
            miniport->Release();
            return status;
        }
        PCFILTER_DESCRIPTOR* description = nullptr;
        status = miniport->GetDescription(&description);
        // Success without a usable description is turned into an error, as OpenPin would have no
        // pin to search.
        if (!NT_SUCCESS(status) || !description || description->PinCount == 0) {
            if (group)
                group->Release();
            miniport->Release();
            return NT_SUCCESS(status) ? STATUS_INVALID_PARAMETER : status;
        }
        m_Miniport = miniport;
        m_ServiceGroup = group;
        m_Description = description;
        return STATUS_SUCCESS;
    }
    void Notify(IServiceGroup* serviceGroup) override
    {
        // Counted even when there is no group to serve.
        ++m_Notifications;
        if (serviceGroup)
            serviceGroup->RequestService();
    }
    void RegisterServiceGroup(IServiceGroup* serviceGroup) override
    {
        // The new reference is taken before the old one is dropped, so registering the same group
        // again cannot bring its count to zero.
        if (serviceGroup)
            serviceGroup->AddRef();
        IServiceGroup* previous = m_Registered.exchange(serviceGroup);
        if (previous)
            previous->Release();
    }

    // The subdevice goes: its pins are closed, and the port lets go of its miniport, which holds
    // the port in turn.
    void Close()
    {
        std::vector<KmMidiPin*> pins;
        IMiniportMidi* miniport;
        {
            // Once m_Closed is set, a new OpenPin is refused, and one already under way notices it
            // before adding its pin. Taking the whole list lets the pins be closed without this
            // lock.
            std::lock_guard<std::mutex> lock(m_PinLock);
            m_Closed = true;
            pins.swap(m_Pins);
            miniport = m_Miniport;
            m_Miniport = nullptr;
        }
        for (KmMidiPin* pin : pins)
            ClosePinStream(pin);
        IServiceGroup* group = m_ServiceGroup;
        IServiceGroup* registered = m_Registered.exchange(nullptr);
        m_ServiceGroup = nullptr;
        m_Description = nullptr;
        if (registered)
            registered->Release();
        if (group)
            group->Release();
        // This may destroy the miniport and with it the miniport's reference to the port, so the
        // caller of Close must hold one of its own.
        if (miniport)
            miniport->Release();
    }

    // Points into the miniport's data: null before Init and after Close.
    const PCFILTER_DESCRIPTOR* Description() const { return m_Description; }
    ULONG Notifications() const { return m_Notifications.load(); }

    // Opens a pin in four steps: find the pin number, create the pin, get a stream from the
    // miniport, set it running. Each failure undoes the steps before it.
    NTSTATUS OpenPin(bool capture, KmMidiPinSink sink, KmMidiPin** out)
    {
        IMiniportMidi* miniport;
        const PCFILTER_DESCRIPTOR* description;
        {
            std::lock_guard<std::mutex> lock(m_PinLock);
            if (m_Closed || !m_Miniport || !m_Description)
                return STATUS_DEVICE_NOT_CONNECTED;
            miniport = m_Miniport;
            // Close may drop the port's reference at any moment after the lock is let go; this one
            // keeps the miniport alive until NewStream has returned.
            miniport->AddRef();
            description = m_Description;
        }
        // The streaming pin of the direction: render takes data in, capture gives it out.
        ULONG id = description->PinCount;
        for (ULONG i = 0; i < description->PinCount; ++i) {
            const KSPIN_DESCRIPTOR& ks = description->Pins[i].KsPinDescriptor;
            if (ks.Communication == KSPIN_COMMUNICATION_SINK &&
                ks.DataFlow == (capture ? KSPIN_DATAFLOW_OUT : KSPIN_DATAFLOW_IN)) {
                id = i;
                break;
            }
        }
        // The search started with id at PinCount, which is no valid index, so an unchanged id
        // means no pin matched.
        if (id == description->PinCount) {
            miniport->Release();
            return STATUS_INVALID_DEVICE_REQUEST;
        }
        KmMidiPin* pin = NewCounted<KmMidiPin>(PoolTag("PcPn"));
        if (!pin) {
            miniport->Release();
            return STATUS_INSUFFICIENT_RESOURCES;
        }
        // The DPC and timer are ready before the pin joins a group or gets a stream, since either
        // can lead to a queued DPC.
        KeInitializeDpc(&pin->Dpc, PinDpc, pin);
        KeInitializeTimer(&pin->Timer);
        pin->Capture = capture;
        pin->Sink = std::move(sink);
        KSDATAFORMAT format = {sizeof(KSDATAFORMAT), 0, 0, 0, KSDATAFORMAT_TYPE_MUSIC, KSDATAFORMAT_SUBTYPE_MIDI,
                               KSDATAFORMAT_SPECIFIER_NONE};
        IMiniportMidiStream* stream = nullptr;
        IServiceGroup* group = nullptr;
        NTSTATUS status = miniport->NewStream(&stream, nullptr, NonPagedPool, id, capture ? TRUE : FALSE, &format,
                                              &group);
        miniport->Release();
        // A miniport that reports success without a stream is treated as failed, and anything it
        // did hand out is released.
        if (!NT_SUCCESS(status) || !stream) {
            if (stream)
                stream->Release();
            if (group)
                group->Release();
            DeleteCounted(pin);
            return NT_SUCCESS(status) ? STATUS_UNSUCCESSFUL : status;
        }
        // The pin keeps the port alive until KmMidiPinClose, even if the device is removed before
        // that.
        AddRef();
        pin->Port = this;
        pin->Stream = stream;
        pin->Group = group;
        // Only capture needs the group, to learn of arriving bytes; a render pin is driven by
        // writes and its timer.
        if (capture && group)
            group->AddMember(&pin->Service);
        stream->SetState(KSSTATE_ACQUIRE);
        stream->SetState(KSSTATE_PAUSE);
        stream->SetState(KSSTATE_RUN);
        bool closed;
        {
            std::lock_guard<std::mutex> lock(m_PinLock);
            // Close may have emptied the list while the stream was being created and would then
            // miss this pin. In that case the stream is closed here and the caller still gets the
            // pin, without a stream, to close as usual.
            closed = m_Closed;
            if (!closed)
                m_Pins.push_back(pin);
        }
        if (closed)
            ClosePinStream(pin);  // the device went meanwhile
        *out = pin;
        return STATUS_SUCCESS;
    }

    // Does nothing when Close has already taken the list.
    void ForgetPin(KmMidiPin* pin)
    {
        std::lock_guard<std::mutex> lock(m_PinLock);
        std::erase(m_Pins, pin);
    }

private:
    std::mutex m_PinLock;  // the pins, the miniport's pointer, closed
    std::vector<KmMidiPin*> m_Pins;
    bool m_Closed = false;
    std::atomic<LONG> m_Refs{1};
    IMiniportMidi* m_Miniport = nullptr;
    IServiceGroup* m_ServiceGroup = nullptr;
    // Holds a reference. It is swapped atomically, so each registered group is released by exactly
    // one caller.
    std::atomic<IServiceGroup*> m_Registered{nullptr};
    const PCFILTER_DESCRIPTOR* m_Description = nullptr;
    std::atomic<ULONG> m_Notifications{0};
};

// Returns the parameter and does not read the request again, because it may be freed once
// completed.
NTSTATUS CompleteIrp(IRP* irp, NTSTATUS status)
{
    irp->IoStatus.Status = status;
    IofCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

NTSTATUS SignalDone(DEVICE_OBJECT*, IRP*, PVOID context)
{
    KeSetEvent(static_cast<KEVENT*>(context), 0, FALSE);
    // Stops the completion here, so the request does not go further up and ForwardAndWait's caller
    // can still change its status and complete it.
    return STATUS_MORE_PROCESSING_REQUIRED;
}

// Passes the request down and waits for the lower devices to finish with it; the request stays
// with the caller, who completes it.
NTSTATUS ForwardAndWait(PcDevice* pc, IRP* irp)
{
    // With nothing below, the status already in the request is the answer.
    if (!pc->lower)
        return irp->IoStatus.Status;
    // Lives on this stack frame, so the function must not return while a pending request can still
    // signal it.
    KEVENT event;
    KeInitializeEvent(&event, NotificationEvent, FALSE);
    IoCopyCurrentIrpStackLocationToNext(irp);
    IoSetCompletionRoutine(irp, SignalDone, &event, TRUE, TRUE, TRUE);
    if (IofCallDriver(pc->lower, irp) == STATUS_PENDING)
        KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, nullptr);
    // The result is what the lower devices left in the request, not the return value of the call,
    // which may only say pending.
    return irp->IoStatus.Status;
}

// Drops the device's subdevices and power object. They are moved out under the lock and released
// without it, because Close and Release run driver code that may come back to this device.
void ReleaseAll(PcDevice* pc)
{
    std::vector<Subdevice> subdevices;
    IAdapterPowerManagement* power;
    {
        std::lock_guard<std::mutex> lock(pc->lock);
        subdevices.swap(pc->subdevices);
        power = pc->power;
        pc->power = nullptr;
    }
    for (Subdevice& s : subdevices) {
        PVOID port = nullptr;
        if (NT_SUCCESS(s.unknown->QueryInterface(IID_IPortMidi, &port)) && port) {
            // The pointer was stored as an IPortMidi, so it is turned back into that type before
            // going to the model's class.
            auto* midi = static_cast<CPortMidiModel*>(static_cast<IPortMidi*>(port));
            // The reference from QueryInterface keeps the port alive through Close, even when the
            // miniport lets go of it.
            midi->Close();
            midi->Release();
        }
        s.unknown->Release();
    }
    if (power)
        power->Release();
}

} // namespace

// Routes six kinds of request to PcDispatchIrp; the driver's other dispatch entries are left as
// they were.
NTSTATUS PcInitializeAdapterDriver(DRIVER_OBJECT* driver, UNICODE_STRING*, PDRIVER_ADD_DEVICE addDevice)
{
    if (!driver || !addDevice)
        return STATUS_INVALID_PARAMETER;
    driver->DriverExtension->AddDevice = addDevice;
    driver->MajorFunction[IRP_MJ_CREATE] = PcDispatchIrp;
    driver->MajorFunction[IRP_MJ_CLOSE] = PcDispatchIrp;
    driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = PcDispatchIrp;
    driver->MajorFunction[IRP_MJ_PNP] = PcDispatchIrp;
    driver->MajorFunction[IRP_MJ_POWER] = PcDispatchIrp;
    driver->MajorFunction[IRP_MJ_SYSTEM_CONTROL] = PcDispatchIrp;
    return STATUS_SUCCESS;
}

NTSTATUS PcAddAdapterDevice(DRIVER_OBJECT* driver, DEVICE_OBJECT* physicalDevice, PCPFNSTARTDEVICE startDevice,
                            ULONG, ULONG deviceExtensionSize)
{
    // The extension must have room for the library's part at its start; a driver's own data has to
    // come after it.
    if (!driver || !physicalDevice || !startDevice || deviceExtensionSize < PORT_CLASS_DEVICE_EXTENSION_SIZE)
        return STATUS_INVALID_PARAMETER;
    DEVICE_OBJECT* device = nullptr;
    NTSTATUS status = IoCreateDevice(driver, deviceExtensionSize, nullptr, FILE_DEVICE_KS, 0, FALSE, &device);
    if (!NT_SUCCESS(status))
        return status;
    auto* pc = new PcDevice;
    pc->startDevice = startDevice;
    pc->physical = physicalDevice;
    *static_cast<PcDevice**>(device->DeviceExtension) = pc;
    // The PcDevice is stored in the extension before the attach, since the device can receive
    // requests once it is on the stack.
    pc->lower = IoAttachDeviceToDeviceStack(device, physicalDevice);
    if (!pc->lower) {
        // Nothing is attached yet, so deleting the record and the device undoes the whole call.
        delete pc;
        IoDeleteDevice(device);
        return STATUS_NO_SUCH_DEVICE;
    }
    // A device created in an add-device routine takes requests only after this flag is cleared.
    device->Flags &= ~DO_DEVICE_INITIALIZING;
    return STATUS_SUCCESS;
}

// Answers the requests of an adapter device. Each path completes the request once, after
// ForwardAndWait has brought it back if it was passed down.
NTSTATUS PcDispatchIrp(DEVICE_OBJECT* device, IRP* irp)
{
    PcDevice* pc = PcOf(device);
    IO_STACK_LOCATION* stack = IoGetCurrentIrpStackLocation(irp);
    if (!pc)
        return CompleteIrp(irp, STATUS_INVALID_DEVICE_REQUEST);
    switch (stack->MajorFunction) {
    case IRP_MJ_PNP:
        switch (stack->MinorFunction) {
        case IRP_MN_START_DEVICE: {
            // The lower devices start first, so the driver's start routine can already use them;
            // if they fail, it is not called.
            NTSTATUS status = ForwardAndWait(pc, irp);
            if (NT_SUCCESS(status)) {
                // The driver's result becomes the result of the request, and opens are accepted
                // only after a successful start.
                status = pc->startDevice(device, irp, nullptr);
                pc->started = NT_SUCCESS(status);
            }
            return CompleteIrp(irp, status);
        }
        case IRP_MN_QUERY_CAPABILITIES: {
            NTSTATUS status = ForwardAndWait(pc, irp);
            IAdapterPowerManagement* power;
            {
                std::lock_guard<std::mutex> lock(pc->lock);
                // The reference is taken under the lock, so another registration or a removal
                // cannot free the object during the call below.
                power = pc->power;
                if (power)
                    power->AddRef();
            }
            // The lower devices have filled in the capabilities by now, and the adapter can adjust
            // them.
            if (NT_SUCCESS(status) && power && stack->Parameters.DeviceCapabilities.Capabilities)
                status = power->QueryDeviceCapabilities(stack->Parameters.DeviceCapabilities.Capabilities);
            if (power)
                power->Release();
            return CompleteIrp(irp, status);
        }
        case IRP_MN_REMOVE_DEVICE: {
            // Streams are closed and driver objects released while the lower devices are still
            // attached.
            ReleaseAll(pc);
            pc->started = false;
            irp->IoStatus.Status = STATUS_SUCCESS;
            ForwardAndWait(pc, irp);
            CompleteIrp(irp, STATUS_SUCCESS);
            // The device leaves the stack only after the request has been passed down and
            // completed, as forwarding needs pc->lower. The record is deleted before the device
            // whose extension pointed to it.
            IoDetachDevice(pc->lower);
            *static_cast<PcDevice**>(device->DeviceExtension) = nullptr;
            delete pc;
            IoDeleteDevice(device);
            return STATUS_SUCCESS;
        }
        default: {
            if (stack->MinorFunction == IRP_MN_SURPRISE_REMOVAL)
                irp->IoStatus.Status = STATUS_SUCCESS;
            NTSTATUS status = ForwardAndWait(pc, irp);
            return CompleteIrp(irp, status);
        }
        }
    case IRP_MJ_POWER: {
        auto& power = stack->Parameters.Power;
        if (stack->MinorFunction == IRP_MN_SET_POWER && power.Type == DevicePowerState) {
            IAdapterPowerManagement* pm;
            bool change;
            {
                std::lock_guard<std::mutex> lock(pc->lock);
                pm = pc->power;
                if (pm)
                    pm->AddRef();
                // A request for the state already set does not reach the adapter: the first one
                // for D0 on a new device changes nothing.
                change = pc->devicePower != power.State.DeviceState;
                pc->devicePower = power.State.DeviceState;
            }
            // The adapter is told before the request goes down, for power up and power down alike.
            if (pm && change)
                pm->PowerChangeState(power.State);
            if (pm)
                pm->Release();
        } else if (stack->MinorFunction == IRP_MN_QUERY_POWER && power.Type == DevicePowerState) {
            IAdapterPowerManagement* pm;
            {
                std::lock_guard<std::mutex> lock(pc->lock);
                pm = pc->power;
                if (pm)
                    pm->AddRef();
            }
            NTSTATUS status = pm ? pm->QueryPowerChangeState(power.State) : STATUS_SUCCESS;
            if (pm)
                pm->Release();
            // A refusal ends the query here; the lower devices do not see it.
            if (!NT_SUCCESS(status))
                return CompleteIrp(irp, status);
        }
        irp->IoStatus.Status = STATUS_SUCCESS;
        NTSTATUS status = ForwardAndWait(pc, irp);
        return CompleteIrp(irp, status);
    }
    case IRP_MJ_CREATE:
        // An open succeeds only between a successful start and the removal.
        return CompleteIrp(irp, pc->started ? STATUS_SUCCESS : STATUS_INVALID_DEVICE_REQUEST);
    case IRP_MJ_CLOSE:
        return CompleteIrp(irp, STATUS_SUCCESS);
    default:
        return CompleteIrp(irp, STATUS_INVALID_DEVICE_REQUEST);
    }
}

// The device keeps the reference gained by QueryInterface. A later registration replaces the
// object, and the earlier one is released outside the lock.
NTSTATUS PcRegisterAdapterPowerManagement(PUNKNOWN unknown, DEVICE_OBJECT* device)
{
    PcDevice* pc = PcOf(device);
    if (!unknown || !pc)
        return STATUS_INVALID_PARAMETER;
    PVOID object = nullptr;
    NTSTATUS status = unknown->QueryInterface(IID_IAdapterPowerManagement, &object);
    if (!NT_SUCCESS(status) || !object)
        return NT_SUCCESS(status) ? STATUS_INVALID_PARAMETER : status;
    IAdapterPowerManagement* previous;
    {
        std::lock_guard<std::mutex> lock(pc->lock);
        previous = pc->power;
        pc->power = static_cast<IAdapterPowerManagement*>(object);
    }
    if (previous)
        previous->Release();
    return STATUS_SUCCESS;
}

NTSTATUS PcNewPort(IPort** port, REFCLSID classId)
{
    if (!port)
        return STATUS_INVALID_PARAMETER;
    *port = nullptr;
    if (!IsEqualGUID(classId, CLSID_PortMidi))
        return STATUS_NOT_SUPPORTED;
    // The new port starts with one reference, which belongs to the caller. It is of no use for
    // pins until Init has succeeded.
    CPortMidiModel* midi = NewCounted<CPortMidiModel>(PoolTag("PcPt"));
    if (!midi)
        return STATUS_INSUFFICIENT_RESOURCES;
    *port = midi;
    return STATUS_SUCCESS;
}

NTSTATUS PcNewServiceGroup(IServiceGroup** serviceGroup, PUNKNOWN)
{
    if (!serviceGroup)
        return STATUS_INVALID_PARAMETER;
    *serviceGroup = NewCounted<CServiceGroupModel>(PoolTag("PcSg"));
    return *serviceGroup ? STATUS_SUCCESS : STATUS_INSUFFICIENT_RESOURCES;
}

NTSTATUS PcRegisterSubdevice(DEVICE_OBJECT* device, const WCHAR* name, PUNKNOWN unknown)
{
    PcDevice* pc = PcOf(device);
    if (!pc || !name || !unknown)
        return STATUS_INVALID_PARAMETER;
    // Copied, so the caller's name need not outlive the call.
    std::u16string text(name);
    {
        std::lock_guard<std::mutex> lock(pc->lock);
        for (const Subdevice& s : pc->subdevices)
            if (Lower(s.name) == Lower(text))
                return STATUS_OBJECT_NAME_COLLISION;
    }
    PVOID object = nullptr;
    // Takes the reference that the list keeps until the device is removed.
    NTSTATUS status = unknown->QueryInterface(IID_IUnknown, &object);
    if (!NT_SUCCESS(status) || !object)
        return NT_SUCCESS(status) ? STATUS_INVALID_PARAMETER : status;
    std::lock_guard<std::mutex> lock(pc->lock);
    pc->subdevices.push_back(Subdevice{text, static_cast<PUNKNOWN>(object)});
    return STATUS_SUCCESS;
}

LONG KmPortClassObjects()
{
    return g_Objects.load();
}

std::vector<std::u16string> KmSubdeviceNames(DEVICE_OBJECT* device)
{
    std::vector<std::u16string> names;
    PcDevice* pc = PcOf(device);
    if (!pc)
        return names;
    std::lock_guard<std::mutex> lock(pc->lock);
    for (const Subdevice& s : pc->subdevices)
        names.push_back(s.name);
    return names;
}

// The caller must release the port it gets. An entry with a matching name but no MIDI interface is
// passed over.
IPortMidi* KmFindMidiPort(DEVICE_OBJECT* device, std::u16string_view name)
{
    PcDevice* pc = PcOf(device);
    if (!pc)
        return nullptr;
    std::lock_guard<std::mutex> lock(pc->lock);
    for (const Subdevice& s : pc->subdevices)
        if (Lower(s.name) == Lower(name)) {
            PVOID object = nullptr;
            if (NT_SUCCESS(s.unknown->QueryInterface(IID_IPortMidi, &object)))
                return static_cast<IPortMidi*>(object);
        }
    return nullptr;
}

const PCFILTER_DESCRIPTOR* KmMidiPortDescription(IPortMidi* port)
{
    // The cast assumes a port made by PcNewPort, the only kind of IPortMidi this library creates.
    // The same holds for the other functions that take one.
    return port ? static_cast<CPortMidiModel*>(port)->Description() : nullptr;
}

ULONG KmMidiPortNotifications(IPortMidi* port)
{
    return port ? static_cast<CPortMidiModel*>(port)->Notifications() : 0;
}

DEVICE_POWER_STATE KmAdapterPowerState(DEVICE_OBJECT* device)
{
    PcDevice* pc = PcOf(device);
    if (!pc)
        return PowerDeviceUnspecified;
    std::lock_guard<std::mutex> lock(pc->lock);
    return pc->devicePower;
}

namespace {

// Capture: the stream's bytes to the sink. Render: the queue to the stream, again later when the
// stream did not take everything.
void PinDpc(KDPC*, PVOID context, PVOID, PVOID)
{
    auto* pin = static_cast<KmMidiPin*>(context);
    // Held for the whole run, also while the sink is called, so the sink must not ask for this
    // pin's pending count or close the pin: both wait for the same lock.
    std::lock_guard<std::mutex> lock(pin->Lock);
    if (!pin->Stream)
        return;
    if (pin->Capture) {
        UCHAR buffer[512];
        // At most 64 reads of 512 bytes, 32768 bytes in one run.
        for (int round = 0; round < 64; ++round) {
            ULONG read = 0;
            if (!NT_SUCCESS(pin->Stream->Read(buffer, sizeof(buffer), &read)) || read == 0)
                return;
            // Keeps a count reported too high by the stream from taking the sink past the buffer.
            if (read > sizeof(buffer))
                read = sizeof(buffer);
            if (pin->Sink)
                pin->Sink(buffer, read);
        }
        // Still more: the rest in a later round, so that other DPCs run meanwhile.
        KeInsertQueueDpc(&pin->Dpc, nullptr, nullptr);
        return;
    }
    while (pin->Taken < pin->Pending.size()) {
        // With 5000 bytes waiting, the stream is offered 4096 and then 904.
        ULONG offer = static_cast<ULONG>(std::min<size_t>(pin->Pending.size() - pin->Taken, 4096));
        ULONG written = 0;
        NTSTATUS status = pin->Stream->Write(pin->Pending.data() + pin->Taken, offer, &written);
        if (!NT_SUCCESS(status)) {
            LogWrite(LogCategory::Driver, "A MIDI render stream refused %u bytes (status 0x%08X)", offer,
                     static_cast<unsigned>(status));
            // The rest of the queue is given up; offering it again would only repeat the error.
            pin->Taken = pin->Pending.size();
            break;
        }
        // Limited to the offer, so Taken cannot pass the end of the queue.
        pin->Taken += std::min(written, offer);
        if (written < offer) {
            LARGE_INTEGER due;
            // A negative time counts from now in units of 100 ns.
            due.QuadPart = -10000;  // 1 ms
            KeSetTimer(&pin->Timer, due, &pin->Dpc);
            break;
        }
    }
    // Once all is taken the buffer starts again from the front, so it does not grow over a long
    // session.
    if (pin->Taken == pin->Pending.size()) {
        pin->Pending.clear();
        pin->Taken = 0;
    }
}

} // namespace

NTSTATUS KmMidiPinOpen(IPortMidi* port, bool capture, KmMidiPinSink sink, KmMidiPin** pin)
{
    if (!port || !pin)
        return STATUS_INVALID_PARAMETER;
    *pin = nullptr;
    return static_cast<CPortMidiModel*>(port)->OpenPin(capture, std::move(sink), pin);
}

// Queues render bytes and returns how many fitted, so the caller must offer the remainder again
// later. Capture pins and pins whose stream is closed take nothing.
ULONG KmMidiPinWrite(KmMidiPin* pin, const UCHAR* bytes, ULONG length)
{
    if (!pin || pin->Capture || !bytes || length == 0)
        return 0;
    ULONG accepted;
    {
        std::lock_guard<std::mutex> lock(pin->Lock);
        if (!pin->Stream)
            return 0;
        size_t held = pin->Pending.size() - pin->Taken;
        // If the queue is 10 bytes short of its limit, a write of 30 accepts 10. The inner minimum
        // keeps the unsigned subtraction from wrapping.
        accepted = static_cast<ULONG>(std::min<size_t>(length, KM_MIDI_PIN_QUEUE - std::min<size_t>(held, KM_MIDI_PIN_QUEUE)));
        // Bytes already taken stay at the front until the buffer would pass twice the limit, which
        // spares moving the rest on every write.
        if (pin->Taken > 0 && pin->Pending.size() + accepted > 2 * KM_MIDI_PIN_QUEUE) {
            pin->Pending.erase(pin->Pending.begin(), pin->Pending.begin() + static_cast<long>(pin->Taken));
            pin->Taken = 0;
        }
        pin->Pending.insert(pin->Pending.end(), bytes, bytes + accepted);
    }
    // Queued after the lock is let go, since PinDpc takes the same lock.
    if (accepted)
        KeInsertQueueDpc(&pin->Dpc, nullptr, nullptr);
    return accepted;
}

ULONG KmMidiPinPending(KmMidiPin* pin)
{
    if (!pin)
        return 0;
    std::lock_guard<std::mutex> lock(pin->Lock);
    return static_cast<ULONG>(pin->Pending.size() - pin->Taken);
}

// False once the device was removed, though the pin must still be closed by its owner.
bool KmMidiPinOpenStream(KmMidiPin* pin)
{
    if (!pin)
        return false;
    std::lock_guard<std::mutex> lock(pin->Lock);
    return pin->Stream != nullptr;
}

// Must not be called from the pin's own sink, which runs inside the DPC that is waited for here.
void KmMidiPinClose(KmMidiPin* pin)
{
    if (!pin)
        return;
    ClosePinStream(pin);
    CPortMidiModel* port = pin->Port;
    // Without this, a later Close of the port would reach for a deleted pin.
    if (port)
        port->ForgetPin(pin);
    // Nothing queues the DPC any more; one that runs now ends before the pin goes.
    KeCancelTimer(&pin->Timer);
    KeRemoveQueueDpc(&pin->Dpc);
    KeFlushQueuedDpcs();
    // The port pointer was copied out before this. Its reference goes last, as it may be the one
    // that destroys the port.
    DeleteCounted(pin);
    if (port)
        port->Release();
}
