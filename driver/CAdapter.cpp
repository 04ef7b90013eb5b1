/*
 * Implements the adapter's reference counting, interface lookup and power changes, and tears the
 * device down when the last reference goes. NewAdapter creates it, Init attaches the device
 * context, and power changes then stop or restart polling and USB. The public unknown methods
 * forward to an outer object if there is one, otherwise to the non-delegating ones.
 */
#include "driver/CAdapter.h"

#include "driver/PoolNew.h"
#include "driver/control/ControlClients.h"

namespace tqmx {

const GUID IID_IAdapterTqmx = {0x088A7975, 0x11E9, 0x45F0, {0x85, 0xD1, 0x20, 0xC0, 0xC0, 0x58, 0x7C, 0x3E}};

CAdapter* NewAdapter()
{
    CAdapter* adapter = PoolNew<CAdapter>(NonPagedPool, TAG_CREATE, true, nullptr);
    // The count starts at zero, so this gives the caller its single reference.
    if (adapter)
        adapter->NonDelegatingAddRef();
    return adapter;
}

CAdapter::CAdapter(PUNKNOWN outer) : OuterUnknown(outer) {}

CAdapter::~CAdapter()
{
    // Takes the context out in one step, so Context already reads null while the teardown runs.
    CDeviceContext* context = Context.exchange(nullptr);
    if (!context)
        return;
    PollTimerStop(&context->PollTimer);
    context->Usb.UsbShutdown();
    // The device is gone: private opens and readers go too, whoever still holds a file.
    ReleaseAllControlClients(context);
    context->Adapter = nullptr;
    context->Usb.UsbStop();
    context->TargetDevice = nullptr;
    context->PhysicalDeviceObject = nullptr;
    context->DriverObject = nullptr;
    // Comes last because every step above still uses the context.
    ReleaseDeviceContext(context);
}

NTSTATUS CAdapter::QueryInterface(REFIID iid, PVOID* object)
{
    return OuterUnknown ? OuterUnknown->QueryInterface(iid, object) : NonDelegatingQueryInterface(iid, object);
}

ULONG CAdapter::AddRef()
{
    return OuterUnknown ? OuterUnknown->AddRef() : NonDelegatingAddRef();
}

ULONG CAdapter::Release()
{
    return OuterUnknown ? OuterUnknown->Release() : NonDelegatingRelease();
}

NTSTATUS CAdapter::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IAdapterTqmx)) {
        *object = static_cast<IAdapterTqmx*>(this);
    } else if (IsEqualGUID(iid, IID_IAdapterPowerManagement)) {
        *object = static_cast<IAdapterPowerManagement*>(this);
    } else {
        *object = nullptr;
        return STATUS_INVALID_PARAMETER;
    }
    NonDelegatingAddRef();
    return STATUS_SUCCESS;
}

ULONG CAdapter::NonDelegatingAddRef()
{
    return static_cast<ULONG>(++ReferenceCount);
}

ULONG CAdapter::NonDelegatingRelease()
{
    // Kept in a local because the object, with its counter, is gone after PoolDelete.
    LONG left = --ReferenceCount;
    if (left == 0)
        PoolDelete(this);
    return static_cast<ULONG>(left);
}

NTSTATUS CAdapter::Init(PVOID, DEVICE_OBJECT* device)
{
    CDeviceExtensionTail* tail = TailOf(device);
    Context = tail ? tail->Context : nullptr;
    // Starting at D0 makes a first change to D0 a no-op.
    PowerState = PowerDeviceD0;
    return STATUS_SUCCESS;
}

void CAdapter::PowerChangeState(POWER_STATE newState)
{
    ULONG state = newState.DeviceState;
    // A repeated state must not power USB up or down twice.
    if (state == PowerState)
        return;
    CDeviceContext* context = Context.load();
    if (state == PowerDeviceD0) {
        PowerState = PowerDeviceD0;
        // Polling resumes only if USB came up; the state is D0 either way.
        if (context && context->Usb.UsbPowerUp())
            PollTimerArm(&context->PollTimer);
    } else if (state >= PowerDeviceD1 && state <= PowerDeviceD3) {
        PowerState = state;
        if (context) {
            // Polling stops before USB powers down, the reverse of the order used on waking.
            PollTimerStop(&context->PollTimer);
            context->Usb.UsbPowerDown();
        }
    }
}

NTSTATUS CAdapter::QueryPowerChangeState(POWER_STATE newStateQuery)
{
    ULONG state = newStateQuery.DeviceState;
    // Accepts D0 to D3 and refuses the unspecified state, which lies below D0.
    return state >= PowerDeviceD0 && state <= PowerDeviceD3 ? STATUS_SUCCESS : STATUS_NOT_IMPLEMENTED;
}

NTSTATUS CAdapter::QueryDeviceCapabilities(DEVICE_CAPABILITIES* capabilities)
{
    if (capabilities)
        capabilities->SurpriseRemovalOK = 1;
    return STATUS_SUCCESS;
}

} // namespace tqmx
