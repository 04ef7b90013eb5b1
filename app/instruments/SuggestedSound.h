// The sound suggested for a sub-part, as the instrument's answer to what the sub-part plays takes
// it.
#pragma once

#include <cstdint>

class CInstrument;
struct SUBPART_LUT;

// The sound suggested for a sub-part (one of a part's sub-tables, whose table's lock the caller
// holds) where the instrument has it (CInstrument::HasSoundOfKey; any while it lists no sounds):
// the suggestion CInstrument::GetSubTableSound answers with; -1 for none.
std::int32_t SuggestedSoundKey(CInstrument* instrument, const SUBPART_LUT* sub);
