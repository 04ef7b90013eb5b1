/*
 * Keeps part-parameter values as single bytes that start as 0xFF; a write outside 0 to 169 is
 * dropped and a read there gives 0xFF.
 */
#include "app/songs/CSubstitute.h"

#include <cstring>

CSubstitute::CSubstitute()
{
    PatchInit(&m_OriginalPatch);
    std::memset(m_Values, 0xFF, sizeof(m_Values));
}

void CSubstitute::SetParameterValue(int entry, int value)
{
    if (entry >= 0 && entry < 170)
        m_Values[entry] = static_cast<std::uint8_t>(value & 0xFF);
}

int CSubstitute::GetParameterValue(int entry) const
{
    return entry >= 0 && entry < 170 ? m_Values[entry] : 0xFF;
}
