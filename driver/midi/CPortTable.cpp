/*
 * Builds the port names and registers each record's miniport with the port-class library.
 * InstallPorts fills a record with its output slot, input list or both, then RegisterPort creates
 * the port driver and the miniport, binds the miniport to the record and publishes the port under
 * its name. A miniport goes on using its record through a plain pointer, so the table must outlive
 * the miniports.
 */
#include "driver/midi/CPortTable.h"

#include "driver/PoolNew.h"
#include "driver/midi/CMiniportMidi.h"

namespace tqmx {

bool CPortRecord::CreateMiniport(POOL_TYPE pool)
{
    m_Miniport = PoolNew<CMiniportMidi>(pool, TAG_CREATE, true, nullptr);
    if (!m_Miniport)
        return false;
    // RegisterPort gives this reference back through MiniportUnknown, which points to the same
    // object.
    m_Miniport->NonDelegatingAddRef();
    MiniportUnknown = static_cast<IMiniportMidi*>(m_Miniport);
    return true;
}

void CPortRecord::BindMiniport()
{
    if (m_Miniport)
        m_Miniport->PortRecord = this;
}

CPortTable::CPortTable()
{
    Worker.Initialise(this);
}

void CPortTable::BuildPortNames()
{
    for (ULONG i = 1; i <= PORT_NAME_ENTRIES; ++i) {
        SnwPrintf(MidiOutNames[i - 1], PORT_NAME_CHARS, "MidiOut%d-%u", 1, i);
        SnwPrintf(MidiInNames[i - 1], PORT_NAME_CHARS, "MidiIn%d-%u", 1, i);
        SnwPrintf(MidiNames[i - 1], PORT_NAME_CHARS, "Midi%d-%u", 1, i);
    }
}

bool CPortTable::InstallPorts(DEVICE_OBJECT* device, IRP* irp, PUNKNOWN adapter)
{
    ULONG outputs = OUTPUT_PORT_COUNT;
    ULONG inputs = INPUT_PORT_COUNT;
    ULONG records = outputs > inputs ? outputs : inputs;
    BuildPortNames();
    ULONG nextOut = 0, nextIn = 0, nextBoth = 0;
    // With two outputs and one input, record 0 would get both directions and the name Midi1-1,
    // record 1 output only and MidiOut1-1: each kind of name has its own counter.
    for (ULONG i = 0; i < records; ++i) {
        CPortRecord& record = Records[i];
        COutputPortSlot* slot = i < outputs ? &Out.Slot : nullptr;
        CInputPortList* list = i < inputs ? &In.List : nullptr;
        const WCHAR* name;
        if (slot && list)
            name = MidiNames[nextBoth++];
        else if (slot)
            name = MidiOutNames[nextOut++];
        else
            name = MidiInNames[nextIn++];
        record.Port = nullptr;
        record.MiniportUnknown = nullptr;
        record.Reserved1 = nullptr;
        record.Reserved2 = nullptr;
        record.Output = slot;
        record.Input = list;
        if (!RegisterPort(&record, device, irp, name, adapter))
            return false;
    }
    return true;
}

bool RegisterPort(CPortRecord* record, DEVICE_OBJECT* device, IRP* irp, const WCHAR* name, PUNKNOWN adapter)
{
    IPort* port = nullptr;
    if (!NT_SUCCESS(PcNewPort(&port, CLSID_PortMidi)) || !port)
        return false;
    record->Port = static_cast<IPortMidi*>(port);
    bool ok = false;
    if (record->CreateMiniport(NonPagedPool)) {
        // Must come before port->Init, which calls into the miniport: GetDescription fails while
        // PortRecord is null.
        record->BindMiniport();
        NTSTATUS status = port->Init(device, irp, record->MiniportUnknown, adapter, nullptr);
        if (NT_SUCCESS(status))
            status = PcRegisterSubdevice(device, name, port);
        ok = NT_SUCCESS(status);
        record->MiniportUnknown->Release();
        record->MiniportUnknown = nullptr;
    }
    port->Release();
    record->Port = nullptr;
    return ok;
}

} // namespace tqmx
