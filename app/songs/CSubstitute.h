// One sub-track's assignment to an instrument part and its sound. This holds what the instrument
// parts read and write of it; the songs issue fills in the record.
#pragma once

#include <cstdint>

#include "suite/Patch.h"

class CSubstitute {
public:
    CSubstitute();

    // The part-parameter value of an entry 0 to 169 (others are ignored).
    void SetParameterValue(int entry, int value);  // the songs issue fills in what else it updates
    int GetParameterValue(int entry) const;

    std::int32_t m_InstrumentId = -120;  // assigned instrument
    std::int32_t m_Part = -1;
    std::int32_t m_SubPart = -1;
    MIDI_PATCH_TYPE m_OriginalPatch;     // the sound the sub-track plays in the song
    std::int32_t m_SelectedKey = -1;     // the assigned sound's packed key; -1 none
    std::uint8_t m_Values[170];          // 0xFF unset
};
