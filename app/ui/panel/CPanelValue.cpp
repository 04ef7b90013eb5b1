/*
 * Lets a panel control read, write and flag a value without knowing where it is stored. A Bind
 * call drops the old binding and records a kind with the pointers or indexes that kind needs;
 * Read, Write and SetActive then branch on the kind. Part and effect bindings keep an owner and
 * indexes and look their target up again at each access, while the other kinds keep a plain
 * address. The binding owns nothing, so a bound address, instrument or arranger has to outlive it.
 */
#include "app/ui/panel/CPanelValue.h"

#include <atomic>

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CEffectUnit.h"
#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"

namespace {

// The table of a binding's sub-part, the caller holding the table's lock; null when it is gone.
SUBPART_LUT* SubTable(PART_LUT* lut, int subPart)
{
    if (subPart == PANEL_SUBPART_DEFAULT)
        return &lut->DefaultSubPart;
    // The -1 is this function's own argument for the active sub-part. It equals
    // PANEL_SUBPART_DEFAULT by value but not by meaning; a binding asks for the active one with
    // -2.
    if (subPart == PANEL_SUBPART_ACTIVE)
        return PartLutGetSubPart(lut, -1);
    // Checked at each access because sub-parts can go after binding: with a count of 3, numbers 0
    // to 2 pass and 3 gives null.
    if (subPart >= 0 && subPart < lut->SubPartCount && lut->SubParts)
        return &lut->SubParts[subPart];
    return nullptr;
}

// BindPart accepts any part number, so a bad one is caught here. The table itself may also be
// null, which callers test before they lock it.
PART_LUT* TableOf(CInstrument* instrument, int part)
{
    if (!instrument || part < 0 || part >= instrument->m_PartCount || !instrument->m_Parts ||
        !instrument->m_Parts[part])
        return nullptr;
    return instrument->m_Parts[part]->GetPartLut();
}

// The effect block of a key; read and written under the arranger's data lock.
CEffectUnit* EffectOf(CInstrumentQL* arranger, int key)
{
    return arranger ? arranger->GetEffectBlockByType(key) : nullptr;
}

bool ReadEffect(const CEffectUnit* unit, int member, int* value)
{
    switch (member) {
    case PANEL_EFFECT_TYPE:
        *value = unit->m_Type;
        return true;
    case PANEL_EFFECT_ON:
        *value = unit->m_Valid;
        return true;
    case PANEL_EFFECT_MIRROR_A:
    case PANEL_EFFECT_MIRROR_B: {
        const int k = member == PANEL_EFFECT_MIRROR_A ? 0 : 1;
        // A negative index means this slot mirrors no parameter. When there is one, the value
        // comes from the mirror array, whereas WriteEffect goes to the parameter the index names.
        if (unit->m_MirroredIndexes[k] < 0)
            return false;
        *value = unit->m_MirroredValues[k];
        return true;
    }
    default:
        if (member < 0 || member >= EFFECT_PARAMETERS)
            return false;
        *value = unit->GetParameter(member);
        return true;
    }
}

// The parameter a member stands for; -1 for the type, the on byte and a mirror without one.
int ParameterOfMember(const CEffectUnit* unit, int member)
{
    switch (member) {
    case PANEL_EFFECT_MIRROR_A:
        return unit->m_MirroredIndexes[0];
    case PANEL_EFFECT_MIRROR_B:
        return unit->m_MirroredIndexes[1];
    default:
        return member >= 0 && member < EFFECT_PARAMETERS ? member : -1;
    }
}

// The panel sends what it writes: the value becomes the instrument's.
bool WriteEffect(CEffectUnit* unit, int member, int value)
{
    switch (member) {
    case PANEL_EFFECT_TYPE:
        unit->m_Type = value;
        unit->SetTypeKnown();
        return true;
    case PANEL_EFFECT_ON:
        unit->m_Valid = static_cast<BYTE>(value & 0xFF);
        return true;
    default: {
        const int index = ParameterOfMember(unit, member);
        if (index < 0)
            return false;
        // For mirror A with index 12 this sets parameter 12 and marks it known; index -1 has
        // already returned false with nothing changed.
        unit->SetParameter(index, value);
        unit->SetParameterKnown(index);
        return true;
    }
    }
}

// A type or parameter that nothing sent to the instrument and it did not report.
bool EffectUnknown(const CEffectUnit* unit, int member)
{
    if (member == PANEL_EFFECT_TYPE)
        return !unit->IsTypeKnown();
    if (member == PANEL_EFFECT_ON)
        return false;
    const int index = ParameterOfMember(unit, member);
    return index >= 0 && !unit->IsParameterKnown(index);
}

} // namespace

int PanelLoad(const std::int32_t* value)
{
    // std::atomic_ref takes a non-const object here, hence the cast; the load changes nothing.
    // Relaxed order keeps the value whole but says nothing about the order of other values.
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
    // Clearing comes before the null test, so a null address leaves the control unbound instead of
    // still tied to its former value.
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
    // The entry is checked here because it is later used as an index without a test; part and
    // sub-part may come and go and are checked at each access.
    if (!instrument || entry < 0 || entry >= LUT_ENTRIES)
        return;
    m_Kind = Kind::Part;
    m_pInstrument = instrument;
    m_Part = part;
    m_SubPart = subPart;
    m_Entry = entry;
}

void CPanelValue::BindEffect(CInstrumentQL* arranger, int key, int member)
{
    Clear();
    if (!EffectOf(arranger, key) || member < PANEL_EFFECT_MIRROR_B || member >= EFFECT_PARAMETERS)
        return;
    m_Kind = Kind::Effect;
    m_pArranger = arranger;
    // Effect bindings reuse m_Part for the key and m_Entry for the member, so GetPart and GetEntry
    // return those too.
    m_Part = key;
    m_Entry = member;
}

void CPanelValue::BindArrangerInt(CInstrumentQL* arranger, std::int32_t* value)
{
    Clear();
    if (!arranger || !value)
        return;
    m_Kind = Kind::ArrangerInt;
    m_pArranger = arranger;
    m_pInt = value;
}

void CPanelValue::BindArrangerByte(CInstrumentQL* arranger, BYTE* value, BYTE* active)
{
    Clear();
    if (!arranger || !value)
        return;
    m_Kind = Kind::ArrangerByte;
    m_pArranger = arranger;
    m_pByte = value;
    m_pActive = active;
}

void CPanelValue::BindAtomic(std::atomic<int>* value)
{
    Clear();
    if (!value)
        return;
    m_Kind = Kind::Atomic;
    m_pAtomic = value;
}

bool CPanelValue::IsUnset() const
{
    if (m_Kind == Kind::Effect) {
        const CEffectUnit* unit = EffectOf(m_pArranger, m_Part);
        if (!unit)
            return false;
        // The lock lasts as long as this variable, so it must stay named and in scope until the
        // value has been used.
        auto data = m_pArranger->LockData();
        return EffectUnknown(unit, m_Entry);
    }
    int value = 0;
    // An entry that cannot be read does not count as unset, because Read fails before the
    // comparison.
    return m_Kind == Kind::Part && Read(&value) && value == LUT_UNSET;
}

// Results are gathered in locals and handed over at the end, so a false return leaves both outputs
// untouched. Either pointer may be null.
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
        // Taken before SubTable, since the sub-part count and array it reads can change while the
        // lock is free.
        CPartLutLock lock(lut);
        const SUBPART_LUT* sub = SubTable(lut, m_SubPart);
        if (!sub)
            return false;
        v = sub->DefinedValues[m_Entry];
        on = sub->DefinedFlags[m_Entry] == 1;
        break;
    }
    case Kind::Effect: {
        CEffectUnit* unit = EffectOf(m_pArranger, m_Part);
        if (!unit)
            return false;
        auto data = m_pArranger->LockData();
        if (!ReadEffect(unit, m_Entry, &v))
            return false;
        break;
    }
    case Kind::ArrangerInt: {
        auto data = m_pArranger->LockData();
        v = *m_pInt;
        break;
    }
    case Kind::ArrangerByte: {
        auto data = m_pArranger->LockData();
        v = *m_pByte;
        if (m_pActive)
            on = *m_pActive == 1;
        break;
    }
    case Kind::Atomic:
        v = m_pAtomic->load();
        break;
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
        // Higher bits are dropped: 300 is stored as 44 and -1 as 255.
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
        // The defined flag stays as it is; a caller that wants the value active also calls
        // SetActive.
        sub->DefinedValues[m_Entry] = static_cast<BYTE>(value & 0xFF);
        return true;
    }
    case Kind::Effect: {
        CEffectUnit* unit = EffectOf(m_pArranger, m_Part);
        if (!unit)
            return false;
        auto data = m_pArranger->LockData();
        return WriteEffect(unit, m_Entry, value);
    }
    case Kind::ArrangerInt: {
        auto data = m_pArranger->LockData();
        *m_pInt = value;
        return true;
    }
    case Kind::ArrangerByte: {
        auto data = m_pArranger->LockData();
        *m_pByte = static_cast<BYTE>(value & 0xFF);
        return true;
    }
    case Kind::Atomic:
        m_pAtomic->store(value);
        return true;
    }
    return false;
}

bool CPanelValue::SetActive(bool active)
{
    if (m_Kind == Kind::ArrangerByte && m_pActive) {
        auto data = m_pArranger->LockData();
        *m_pActive = active ? 1 : 0;
        return true;
    }
    if (m_Kind != Kind::Part)
        return false;
    PART_LUT* lut = TableOf(m_pInstrument, m_Part);
    if (!lut)
        return false;
    CPartLutLock lock(lut);
    SUBPART_LUT* sub = SubTable(lut, m_SubPart);
    if (!sub)
        return false;
    // Read takes exactly 1 as active, so no other non-zero value may be stored here.
    sub->DefinedFlags[m_Entry] = active ? 1 : 0;
    return true;
}
