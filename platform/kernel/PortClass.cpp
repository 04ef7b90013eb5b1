#include "platform/kernel/PortClass.h"

#include <cstring>
#include <mutex>
#include <new>

#include "platform/base/Log.h"
#include "platform/kernel/Pool.h"

// Identifiers of the model (its own values).
const GUID IID_IUnknown = {0x6f0e1a01, 0x5c3b, 0x4e2a, {0x9a, 0x10, 0x4b, 0x1d, 0x00, 0x00, 0x00, 0x01}};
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

std::atomic<LONG> g_Objects{0};

struct Subdevice {
    std::u16string name;
    PUNKNOWN unknown;
};

// The library's part of an adapter device's extension.
struct PcDevice {
    PCPFNSTARTDEVICE startDevice = nullptr;
    DEVICE_OBJECT* physical = nullptr;
    DEVICE_OBJECT* lower = nullptr;
    std::mutex lock;
    IAdapterPowerManagement* power = nullptr;
    std::vector<Subdevice> subdevices;
    DEVICE_POWER_STATE devicePower = PowerDeviceD0;
    bool started = false;
};

PcDevice* PcOf(DEVICE_OBJECT* device)
{
    if (!device || !device->DeviceExtension)
        return nullptr;
    return *static_cast<PcDevice**>(device->DeviceExtension);
}

std::u16string Lower(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char16_t>(c + 32);
    return out;
}

template <class T, class... Args>
T* NewCounted(ULONG tag, Args&&... args)
{
    void* memory = ExAllocatePoolWithTag(NonPagedPool, sizeof(T), tag);
    if (!memory)
        return nullptr;
    ++g_Objects;
    return new (memory) T(std::forward<Args>(args)...);
}

template <class T>
void DeleteCounted(T* object)
{
    object->~T();
    ExFreePool(object);
    --g_Objects;
}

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
        LONG left = --m_Refs;
        if (left == 0)
            DeleteCounted(this);
        return static_cast<ULONG>(left);
    }
    void RequestService() override
    {
        std::vector<IServiceSink*> members;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            members = m_Members;
        }
        for (IServiceSink* sink : members)
            sink->RequestService();
    }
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
    std::atomic<LONG> m_Refs{1};
    std::mutex m_Lock;
    std::vector<IServiceSink*> m_Members;
};

class CPortMidiModel final : public IPortMidi {
public:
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
    NTSTATUS Init(DEVICE_OBJECT*, IRP*, PUNKNOWN unknownMiniport, PUNKNOWN unknownAdapter, PVOID resources) override
    {
        if (!unknownMiniport || m_Miniport)
            return STATUS_INVALID_PARAMETER;
        PVOID object = nullptr;
        NTSTATUS status = unknownMiniport->QueryInterface(IID_IMiniportMidi, &object);
        if (!NT_SUCCESS(status) || !object)
            return NT_SUCCESS(status) ? STATUS_INVALID_PARAMETER : status;
        auto* miniport = static_cast<IMiniportMidi*>(object);
        IServiceGroup* group = nullptr;
        status = miniport->Init(unknownAdapter, resources, this, &group);
        if (!NT_SUCCESS(status)) {
            if (group)
                group->Release();
            miniport->Release();
            return status;
        }
        PCFILTER_DESCRIPTOR* description = nullptr;
        status = miniport->GetDescription(&description);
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
        ++m_Notifications;
        if (serviceGroup)
            serviceGroup->RequestService();
    }
    void RegisterServiceGroup(IServiceGroup* serviceGroup) override
    {
        if (serviceGroup)
            serviceGroup->AddRef();
        IServiceGroup* previous = m_Registered.exchange(serviceGroup);
        if (previous)
            previous->Release();
    }

    // The subdevice goes: the port lets go of its miniport, which holds the port in turn.
    void Close()
    {
        IMiniportMidi* miniport = m_Miniport;
        IServiceGroup* group = m_ServiceGroup;
        IServiceGroup* registered = m_Registered.exchange(nullptr);
        m_Miniport = nullptr;
        m_ServiceGroup = nullptr;
        m_Description = nullptr;
        if (registered)
            registered->Release();
        if (group)
            group->Release();
        if (miniport)
            miniport->Release();
    }

    const PCFILTER_DESCRIPTOR* Description() const { return m_Description; }
    ULONG Notifications() const { return m_Notifications.load(); }

private:
    std::atomic<LONG> m_Refs{1};
    IMiniportMidi* m_Miniport = nullptr;
    IServiceGroup* m_ServiceGroup = nullptr;
    std::atomic<IServiceGroup*> m_Registered{nullptr};
    const PCFILTER_DESCRIPTOR* m_Description = nullptr;
    std::atomic<ULONG> m_Notifications{0};
};

NTSTATUS CompleteIrp(IRP* irp, NTSTATUS status)
{
    irp->IoStatus.Status = status;
    IofCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

NTSTATUS SignalDone(DEVICE_OBJECT*, IRP*, PVOID context)
{
    KeSetEvent(static_cast<KEVENT*>(context), 0, FALSE);
    return STATUS_MORE_PROCESSING_REQUIRED;
}

// Passes the request down and waits for the lower devices to finish with it; the request stays
// with the caller, who completes it.
NTSTATUS ForwardAndWait(PcDevice* pc, IRP* irp)
{
    if (!pc->lower)
        return irp->IoStatus.Status;
    KEVENT event;
    KeInitializeEvent(&event, NotificationEvent, FALSE);
    IoCopyCurrentIrpStackLocationToNext(irp);
    IoSetCompletionRoutine(irp, SignalDone, &event, TRUE, TRUE, TRUE);
    if (IofCallDriver(pc->lower, irp) == STATUS_PENDING)
        KeWaitForSingleObject(&event, Executive, KernelMode, FALSE, nullptr);
    return irp->IoStatus.Status;
}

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
            auto* midi = static_cast<CPortMidiModel*>(static_cast<IPortMidi*>(port));
            midi->Close();
            midi->Release();
        }
        s.unknown->Release();
    }
    if (power)
        power->Release();
}

} // namespace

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
    pc->lower = IoAttachDeviceToDeviceStack(device, physicalDevice);
    if (!pc->lower) {
        delete pc;
        IoDeleteDevice(device);
        return STATUS_NO_SUCH_DEVICE;
    }
    device->Flags &= ~DO_DEVICE_INITIALIZING;
    return STATUS_SUCCESS;
}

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
            NTSTATUS status = ForwardAndWait(pc, irp);
            if (NT_SUCCESS(status)) {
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
                power = pc->power;
                if (power)
                    power->AddRef();
            }
            if (NT_SUCCESS(status) && power && stack->Parameters.DeviceCapabilities.Capabilities)
                status = power->QueryDeviceCapabilities(stack->Parameters.DeviceCapabilities.Capabilities);
            if (power)
                power->Release();
            return CompleteIrp(irp, status);
        }
        case IRP_MN_REMOVE_DEVICE: {
            ReleaseAll(pc);
            pc->started = false;
            irp->IoStatus.Status = STATUS_SUCCESS;
            ForwardAndWait(pc, irp);
            CompleteIrp(irp, STATUS_SUCCESS);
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
                change = pc->devicePower != power.State.DeviceState;
                pc->devicePower = power.State.DeviceState;
            }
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
            if (!NT_SUCCESS(status))
                return CompleteIrp(irp, status);
        }
        irp->IoStatus.Status = STATUS_SUCCESS;
        NTSTATUS status = ForwardAndWait(pc, irp);
        return CompleteIrp(irp, status);
    }
    case IRP_MJ_CREATE:
        return CompleteIrp(irp, pc->started ? STATUS_SUCCESS : STATUS_INVALID_DEVICE_REQUEST);
    case IRP_MJ_CLOSE:
        return CompleteIrp(irp, STATUS_SUCCESS);
    default:
        return CompleteIrp(irp, STATUS_INVALID_DEVICE_REQUEST);
    }
}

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
    std::u16string text(name);
    {
        std::lock_guard<std::mutex> lock(pc->lock);
        for (const Subdevice& s : pc->subdevices)
            if (Lower(s.name) == Lower(text))
                return STATUS_OBJECT_NAME_COLLISION;
    }
    PVOID object = nullptr;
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
