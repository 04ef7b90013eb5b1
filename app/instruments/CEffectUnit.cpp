/*
 * Keeps the parameter values of one effect with their known and changed marks, and derives the
 * message address of each parameter. Up to two parameters can be mirrored: SetParameter writes
 * such a value to m_Values and to its mirror slot, and GetParameter answers from the slot. The
 * effect kind selects the address formula and the message kind, and for a reverb m_Type can shift
 * the address too. Reset drops the mirrors and the known marks, so both have to be set again after
 * it.
 */
#include "app/instruments/CEffectUnit.h"

#include "app/instruments/CArrangerModel.h"

CEffectUnit::CEffectUnit()
{
    for (PARAMETER_MESSAGE_TYPE& message : m_Messages)
        ParameterMessageInit(&message);
    Reset();
}

void CEffectUnit::Reset()
{
    m_Valid = 1;
    m_Name = CString(' ');
    for (PARAMETER_MESSAGE_TYPE& message : m_Messages)
        ParameterMessageInit(&message);
    SetIndexes(-1, -1, -1);
    m_MirroredIndexes[0] = m_MirroredIndexes[1] = -1;
    m_MirroredValues[0] = m_MirroredValues[1] = 0;
    m_Type = -1;
    for (std::int32_t& value : m_Values)
        value = 0;
    m_Count = 12;
    for (int i = 0; i < 4; ++i) {
        m_Small[0][i] = 0;
        m_Small[1][i] = 64;
        m_Small[2][i] = 0;
    }
    for (PANEL_RECT& rect : m_ControlRects)
        rect = PANEL_RECT{-1, -1, -1, -1};
    for (BYTE& changed : m_Changed)
        changed = 0;
    SetKnown(false);
}

bool CEffectUnit::IsParameterKnown(int n) const
{
    return n >= 0 && n < EFFECT_PARAMETERS && (m_KnownParameters >> n & 1) != 0;
}

void CEffectUnit::SetKnown(bool known)
{
    m_TypeKnown = known ? 1 : 0;
    // One bit for each parameter: a count of 12 would give 0xFFF. The 64-bit shift needs
    // EFFECT_PARAMETERS to stay below 64.
    m_KnownParameters = known ? (std::uint64_t{1} << EFFECT_PARAMETERS) - 1 : 0;
}

void CEffectUnit::SetParameterKnown(int n)
{
    if (n >= 0 && n < EFFECT_PARAMETERS)
        m_KnownParameters |= std::uint64_t{1} << n;
}

void CEffectUnit::SetIndexes(int a, int b, int c)
{
    m_Indexes[0] = a;
    m_Indexes[1] = b;
    m_Indexes[2] = c;
}

int CEffectUnit::GetParameter(int n) const
{
    if (n < 0 || n >= EFFECT_PARAMETERS)
        return -1;
    // An unset mirror index is -1 and n is not negative here, so it cannot match.
    if (n == m_MirroredIndexes[0])
        return m_MirroredValues[0];
    if (n == m_MirroredIndexes[1])
        return m_MirroredValues[1];
    return m_Values[n];
}

void CEffectUnit::SetParameter(int n, int value)
{
    if (n < 0 || n >= EFFECT_PARAMETERS)
        return;
    m_Values[n] = value;
    if (n == m_MirroredIndexes[0])
        m_MirroredValues[0] = value;
    else if (n == m_MirroredIndexes[1])
        m_MirroredValues[1] = value;
}

void CEffectUnit::SetMirroredIndexes(int first, int second)
{
    const int indexes[2] = {first, second};
    for (int k = 0; k < 2; ++k) {
        // An index out of range switches its mirror off. A valid one starts with the current
        // value, so GetParameter returns the same before and after the switch.
        const int n = indexes[k] >= 0 && indexes[k] < EFFECT_PARAMETERS ? indexes[k] : -1;
        m_MirroredIndexes[k] = n;
        m_MirroredValues[k] = n >= 0 ? m_Values[n] : 0;
    }
}

void CEffectUnit::GetControlRect(PANEL_RECT* rect, int n) const
{
    if (rect && n >= 0 && n < EFFECT_CONTROLS)
        *rect = m_ControlRects[n];
}

void CEffectUnit::SetControlRect(int n, const PANEL_RECT& rect)
{
    if (n >= 0 && n < EFFECT_CONTROLS)
        m_ControlRects[n] = rect;
}

void CEffectUnit::MarkAllChanged(CArrangerModel* arranger)
{
    for (BYTE& changed : m_Changed)
        changed = 1;
    if (arranger)
        arranger->MarkEffectPagesChanged();
}

int CEffectUnit::ReverbParameterOffset() const
{
    return m_Type >= EFFECT_FIRST_HALL_REVERB ? 4 : 0;
}

int CEffectUnit::GetTypeInfo(CArrangerModel* arranger, int* kind, int* offset) const
{
    int effect = GetEffectKind();
    int k = 3;
    if (effect == EFFECT_KIND_REVERB)
        k = 1;
    else if (effect == EFFECT_KIND_CHORUS)
        k = 2;
    else if (effect == 120 || effect == 122)
        k = -1;
    if (kind)
        *kind = k;
    if (offset)
        *offset = k == 1 ? ReverbParameterOffset() : 0;
    return arranger ? arranger->GetEffectTypeParameterCount(effect, m_Type) : 0;
}

int CEffectUnit::GetParameterAddress(int n, int* messageKind) const
{
    if (n < 0 || n >= EFFECT_PARAMETERS)
        return -1;
    int effect = GetEffectKind();
    int address;
    int lastDirect;
    if (effect == EFFECT_KIND_REVERB) {
        // Parameter 2 gets 4 * 2 - 1 = 7, or 11 with the offset of 4, which is the place of
        // parameter 3 without it.
        address = n == 0 ? 1 : 4 * n - 1 + ReverbParameterOffset();
        lastDirect = 0;
    } else if (effect == EFFECT_KIND_CHORUS) {
        // Parameters 0 to 3 get 1, 3, 4 and 8.
        address = n == 0 ? 1 : (n == 1 ? 3 : 4 * n - 4);
        lastDirect = 1;
    } else {
        // Parameters 0 to 2 share address 3; parameter 3 starts the steps of four at 17.
        address = n < 3 ? 3 : 4 * n + 5;
        lastDirect = 2;
    }
    // For a chorus, parameters 0 and 1 go by kind 376 and those from 2 on by 375.
    if (messageKind)
        *messageKind = n <= lastDirect ? 376 : 375;
    return address;
}
