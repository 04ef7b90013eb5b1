// The adapter object: the driver's own adapter interface, adapter power management and the
// non-delegating unknown, reference-counted in the port-class manner. Its destruction tears the
// device down.
#pragma once

#include <atomic>

#include "driver/CDeviceContext.h"

namespace tqmx {

extern const GUID IID_IAdapterTqmx;  // {088A7975-11E9-45F0-85D1-20C0C0587C3E}

struct IAdapterTqmx : IUnknown {
    virtual NTSTATUS Init(PVOID resourceList, DEVICE_OBJECT* device) = 0;

protected:
    ~IAdapterTqmx() = default;
};

class CAdapter final : public IAdapterTqmx, public IAdapterPowerManagement, public INonDelegatingUnknown {
public:
    explicit CAdapter(PUNKNOWN outer);
    ~CAdapter();

    NTSTATUS QueryInterface(REFIID iid, PVOID* object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    NTSTATUS Init(PVOID resourceList, DEVICE_OBJECT* device) override;

    void PowerChangeState(POWER_STATE newState) override;
    NTSTATUS QueryPowerChangeState(POWER_STATE newStateQuery) override;
    NTSTATUS QueryDeviceCapabilities(DEVICE_CAPABILITIES* capabilities) override;

    NTSTATUS NonDelegatingQueryInterface(REFIID iid, PVOID* object) override;
    ULONG NonDelegatingAddRef() override;
    ULONG NonDelegatingRelease() override;

    std::atomic<LONG> ReferenceCount{0};
    PUNKNOWN OuterUnknown = nullptr;
    std::atomic<CDeviceContext*> Context{nullptr};
    ULONG PowerState = PowerDeviceUnspecified;
};

// Allocates ("PcCr", zero-filled) and constructs an adapter with one reference; null without memory.
CAdapter* NewAdapter();

} // namespace tqmx
