// The input of fuzz_look_up_table_rows, made from a table: the sub-table count (mod 6), the active
// sub-part, the default sub-table and each sub-table as their bytes, four sub-parts to show, the
// CSV channel; the CSV is hexadecimal for an input of odd length. The seeds of the target's corpus
// are real tables written this way.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/instruments/PartLut.h"

// The bytes of a sub-table, its padding zero.
inline void AppendSubPartLut(const SUBPART_LUT& sub, std::vector<std::uint8_t>* out)
{
    SUBPART_LUT clean;
    std::memset(static_cast<void*>(&clean), 0, sizeof clean);
    clean.ReceivedKey = sub.ReceivedKey;
    clean.SentKey = sub.SentKey;
    clean.DefinedKey = sub.DefinedKey;
    clean.ReservedKey = sub.ReservedKey;
    std::memcpy(clean.ReceivedFlags, sub.ReceivedFlags, sizeof clean.ReceivedFlags);
    std::memcpy(clean.ReceivedValues, sub.ReceivedValues, sizeof clean.ReceivedValues);
    std::memcpy(clean.DefinedFlags, sub.DefinedFlags, sizeof clean.DefinedFlags);
    std::memcpy(clean.DefinedValues, sub.DefinedValues, sizeof clean.DefinedValues);
    std::memcpy(clean.SentFlags, sub.SentFlags, sizeof clean.SentFlags);
    std::memcpy(clean.SentValues, sub.SentValues, sizeof clean.SentValues);
    std::memcpy(clean.AdaptStatus, sub.AdaptStatus, sizeof clean.AdaptStatus);
    std::memcpy(clean.AdaptFactor, sub.AdaptFactor, sizeof clean.AdaptFactor);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&clean);
    out->insert(out->end(), bytes, bytes + sizeof clean);
}

// The input for the table (at most 5 sub-tables), the sub-parts to show and the CSV's form.
inline std::vector<std::uint8_t> LookUpTableFuzzInput(PART_LUT* lut, const std::array<int, 4>& shown, int channel,
                                                      bool hexadecimal)
{
    std::vector<std::uint8_t> out;
    CPartLutLock lock(lut);
    out.push_back(static_cast<std::uint8_t>(lut->SubPartCount));
    out.push_back(static_cast<std::uint8_t>(lut->ActiveSubPart));
    AppendSubPartLut(lut->DefaultSubPart, &out);
    for (int s = 0; s < lut->SubPartCount; ++s)
        AppendSubPartLut(lut->SubParts[s], &out);
    for (int subPart : shown)
        out.push_back(static_cast<std::uint8_t>(subPart));
    out.push_back(static_cast<std::uint8_t>(channel));
    if (((out.size() & 1) != 0) != hexadecimal)
        out.push_back(0);
    return out;
}
