#include "app/ui/panel/CPanelValue.h"

#include <atomic>

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"

namespace {

// The table of a binding's sub-part, the caller holding the table's lock; null when it is gone.
SUBPART_LUT* SubTable(PART_LUT* lut, int subPart)
{
    if (subPart == PANEL_SUBPART_DEFAULT)
        return &lut->DefaultSubPart;
    if (subPart == PANEL_SUBPART_ACTIVE)
        return PartLutGetSubPart(lut, -1);
    if (subPart >= 0 && subPart < lut->SubPartCount && lut->SubParts)
        return &lut->SubParts[subPart];
    return nullptr;
}

PART_LUT* TableOf(CInstrument* instrument, int part)
{
    if (!instrument || part < 0 || part >= instrument->m_PartCount || !instrument->m_Parts ||
        !instrument->m_Parts[part])
        return nullptr;
    return instrument->m_Parts[part]->GetPartLut();
}

} // namespace

int PanelLoad(const std::int32_t* value)
{
    return std::atomic_ref<std::int32_t>(*const_cast<std::int32_t*>(value)).load(std::memory_order_relaxed);
}

BYTE PanelLoad(const BYTE* value)
{
    return std::atomic_ref<BYTE>(*const_cast<BYTE*>(value)).load(std::memory_order_relaxed);
}

void PanelStore(std::int32_t* value, int content)
{
    std::atomic_ref<std::int32_t>(*value).store(content, std::memory_order_relaxed);
}

void PanelStore(BYTE* value, BYTE content)
{
    std::atomic_ref<BYTE>(*value).store(content, std::memory_order_relaxed);
}

void CPanelValue::BindInt(std::int32_t* value)
{
    Clear();
    if (!value)
        return;
    m_Kind = Kind::Int;
    m_pInt = value;
}

void CPanelValue::BindByte(BYTE* value, BYTE* active)
{
    Clear();
    if (!value)
        return;
    m_Kind = Kind::Byte;
    m_pByte = value;
    m_pActive = active;
}

void CPanelValue::BindPart(CInstrument* instrument, int part, int subPart, int entry)
{
    Clear();
    if (!instrument || entry < 0 || entry >= LUT_ENTRIES)
        return;
    m_Kind = Kind::Part;
    m_pInstrument = instrument;
    m_Part = part;
    m_SubPart = subPart;
    m_Entry = entry;
}

bool CPanelValue::Read(int* value, bool* active) const
{
    int v = 0;
    bool on = true;
    switch (m_Kind) {
    case Kind::None:
        return false;
    case Kind::Int:
        v = PanelLoad(m_pInt);
        break;
    case Kind::Byte:
        v = PanelLoad(m_pByte);
        if (m_pActive)
            on = PanelLoad(m_pActive) == 1;
        break;
    case Kind::Part: {
        PART_LUT* lut = TableOf(m_pInstrument, m_Part);
        if (!lut)
            return false;
        CPartLutLock lock(lut);
        const SUBPART_LUT* sub = SubTable(lut, m_SubPart);
        if (!sub)
            return false;
        v = sub->DefinedValues[m_Entry];
        on = sub->DefinedFlags[m_Entry] == 1;
        break;
    }
    }
    if (value)
        *value = v;
    if (active)
        *active = on;
    return true;
}

bool CPanelValue::Write(int value)
{
    switch (m_Kind) {
    case Kind::None:
        return false;
    case Kind::Int:
        PanelStore(m_pInt, value);
        return true;
    case Kind::Byte:
        PanelStore(m_pByte, static_cast<BYTE>(value & 0xFF));
        return true;
    case Kind::Part: {
        PART_LUT* lut = TableOf(m_pInstrument, m_Part);
        if (!lut)
            return false;
        CPartLutLock lock(lut);
        SUBPART_LUT* sub = SubTable(lut, m_SubPart);
        if (!sub)
            return false;
        sub->DefinedValues[m_Entry] = static_cast<BYTE>(value & 0xFF);
        return true;
    }
    }
    return false;
}

bool CPanelValue::SetActive(bool active)
{
    if (m_Kind != Kind::Part)
        return false;
    PART_LUT* lut = TableOf(m_pInstrument, m_Part);
    if (!lut)
        return false;
    CPartLutLock lock(lut);
    SUBPART_LUT* sub = SubTable(lut, m_SubPart);
    if (!sub)
        return false;
    sub->DefinedFlags[m_Entry] = active ? 1 : 0;
    return true;
}
