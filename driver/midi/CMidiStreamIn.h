// The miniport's streams: CMidiStreamOut (render, MIDI to the device) writes what the port driver
// gives it into the OUT port's packet ring; CMidiStreamIn (capture, MIDI from the device) owns a
// reader of the IN port whose bytes the port driver reads after a notification. Both follow the
// port-class reference counting with a non-delegating unknown.
#pragma once

#include <atomic>

#include "driver/midi/CMiniportMidi.h"
#include "driver/midi/PortSlots.h"

namespace tqmx {

// The common part: the interfaces, the reference count, the state and the miniport.
class CMidiStream : public IMiniportMidiStream, public INonDelegatingUnknown {
public:
    explicit CMidiStream(PUNKNOWN outer) : OuterUnknown(outer) {}
    virtual ~CMidiStream();

    NTSTATUS QueryInterface(REFIID iid, PVOID* object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    NTSTATUS SetFormat(KSDATAFORMAT*) override { return STATUS_SUCCESS; }

    NTSTATUS NonDelegatingQueryInterface(REFIID iid, PVOID* object) override;
    ULONG NonDelegatingAddRef() override;
    ULONG NonDelegatingRelease() override;

    std::atomic<LONG> ReferenceCount{0};
    PUNKNOWN OuterUnknown = nullptr;
    KSSTATE State = KSSTATE_STOP;
    CMiniportMidi* Miniport = nullptr;  // referenced
};

class CMidiStreamIn final : public CMidiStream {
public:
    explicit CMidiStreamIn(PUNKNOWN outer) : CMidiStream(outer) {}
    ~CMidiStreamIn() override;

    // Takes the miniport and a new reader of the list; STATUS_UNSUCCESSFUL when the port refuses.
    NTSTATUS Init(CMiniportMidi* miniport, CInputPortList* list);

    NTSTATUS SetState(KSSTATE state) override;
    NTSTATUS Read(PVOID buffer, ULONG length, ULONG* bytesRead) override;
    NTSTATUS Write(PVOID, ULONG, ULONG*) override { return STATUS_UNSUCCESSFUL; }

    // Tells the port driver that the stream's ring holds bytes (it then reads them).
    void NotifyPort()
    {
        if (Miniport && Miniport->Port)
            Miniport->Port->Notify(Miniport->ServiceGroup);
    }

    CInputPortList* InputList = nullptr;
    CByteRing* Ring = nullptr;
};

class CMidiStreamOut final : public CMidiStream {
public:
    explicit CMidiStreamOut(PUNKNOWN outer) : CMidiStream(outer) {}
    ~CMidiStreamOut() override;

    // Takes the miniport and a writer's place on the slot; STATUS_UNSUCCESSFUL when four are open.
    NTSTATUS Init(CMiniportMidi* miniport, COutputPortSlot* slot);

    NTSTATUS SetState(KSSTATE state) override;
    NTSTATUS Read(PVOID, ULONG, ULONG*) override { return STATUS_UNSUCCESSFUL; }
    NTSTATUS Write(PVOID buffer, ULONG length, ULONG* bytesWritten) override;

    COutputPortSlot* Slot = nullptr;
    CBulkOut* Engine = nullptr;  // null until attached
    ENCODER_STATE Encoder = 0;
    UCHAR Cable = 0;
};

} // namespace tqmx
