// The device's port table: its port record, the port names, the two engines and the worker thread.
// It names and registers the device's MIDI port with the port-class library.
#pragma once

#include "driver/usb/CBulkEngine.h"
#include "driver/usb/CWorkerThread.h"
#include "platform/kernel/PortClass.h"

namespace tqmx {

class CMiniportMidi;

constexpr ULONG PORT_NAME_ENTRIES = 16;
constexpr ULONG PORT_NAME_CHARS = 20;

class CPortRecord {
public:
    virtual ~CPortRecord() = default;
    // The miniport object of this record (pool type given, tag "PcCr"); false without memory.
    virtual bool CreateMiniport(POOL_TYPE pool);
    virtual void BindMiniport();
    virtual COutputPortSlot* OutputSlot() { return Output; }
    virtual CInputPortList* InputList() { return Input; }

    IPortMidi* Port = nullptr;
    PUNKNOWN MiniportUnknown = nullptr;
    PVOID Reserved1 = nullptr;
    PVOID Reserved2 = nullptr;
    COutputPortSlot* Output = nullptr;
    CInputPortList* Input = nullptr;

private:
    CMiniportMidi* m_Miniport = nullptr;
};

class CPortTable {
public:
    CPortTable();

    // "MidiOut1-%d", "MidiIn1-%d", "Midi1-%d" for entries 1 to 16.
    void BuildPortNames();
    // One bidirectional port named by the first entry of the Midi table.
    bool InstallPorts(DEVICE_OBJECT* device, IRP* irp, PUNKNOWN adapter);

    CPortRecord Records[2];
    WCHAR MidiOutNames[PORT_NAME_ENTRIES][PORT_NAME_CHARS];
    WCHAR MidiInNames[PORT_NAME_ENTRIES][PORT_NAME_CHARS];
    WCHAR MidiNames[PORT_NAME_ENTRIES][PORT_NAME_CHARS];
    CBulkOut Out;
    CBulkIn In;
    CWorkerThread Worker;
};

bool RegisterPort(CPortRecord* record, DEVICE_OBJECT* device, IRP* irp, const WCHAR* name, PUNKNOWN adapter);

} // namespace tqmx
