// The driver's MIDI miniport, bound to the port-class MIDI port of the device's port record.
// This part holds its creation, Init and GetDescription; the streams come with it.
#pragma once

#include <atomic>

#include "platform/kernel/PortClass.h"

namespace tqmx {

class CPortRecord;
struct IAdapterTqmx;

class CMiniportMidi final : public IMiniportMidi, public INonDelegatingUnknown {
public:
    explicit CMiniportMidi(PUNKNOWN outer);
    ~CMiniportMidi();

    NTSTATUS QueryInterface(REFIID iid, PVOID* object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    NTSTATUS GetDescription(PCFILTER_DESCRIPTOR** description) override;
    NTSTATUS DataRangeIntersection(ULONG pinId, KSDATARANGE* dataRange, KSDATARANGE* matchingDataRange,
                                   ULONG outputBufferLength, PVOID resultantFormat,
                                   ULONG* resultantFormatLength) override;
    NTSTATUS Init(PUNKNOWN unknownAdapter, PVOID resourceList, IPortMidi* port, IServiceGroup** serviceGroup) override;
    void Service() override {}
    NTSTATUS NewStream(IMiniportMidiStream** stream, PUNKNOWN outerUnknown, POOL_TYPE poolType, ULONG pin,
                       BOOLEAN capture, KSDATAFORMAT* dataFormat, IServiceGroup** serviceGroup) override;

    NTSTATUS NonDelegatingQueryInterface(REFIID iid, PVOID* object) override;
    ULONG NonDelegatingAddRef() override;
    ULONG NonDelegatingRelease() override;

    std::atomic<LONG> ReferenceCount{0};
    PUNKNOWN OuterUnknown = nullptr;
    IPortMidi* Port = nullptr;
    IServiceGroup* ServiceGroup = nullptr;
    IAdapterTqmx* AdapterInterface = nullptr;
    CPortRecord* PortRecord = nullptr;
};

// The three filter descriptions: both directions, render only, capture only.
extern PCFILTER_DESCRIPTOR MidiFilterBoth;
extern PCFILTER_DESCRIPTOR MidiFilterRender;
extern PCFILTER_DESCRIPTOR MidiFilterCapture;

} // namespace tqmx
