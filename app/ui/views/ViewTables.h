// How the panes read an instrument's look-up tables: a sub-table is found again under its table's
// lock, since the input thread may reallocate the sub-tables between a look-up and the read.
#pragma once

#include "app/instruments/CInstrument.h"
#include "app/instruments/PartLut.h"

// Runs access(table, sub-table) under the table's lock for the part's sub-part (-1: the active
// one, else the default one); false, without running it, when the instrument has no such table.
template <class Access>
bool WithSubPartLut(CInstrument* instrument, int part, int subPart, Access&& access)
{
    PART_LUT* lut = nullptr;
    if (!instrument || instrument->GetPartLuts(&lut, nullptr, nullptr, part, subPart) != 0 || !lut)
        return false;
    CPartLutLock lock(lut);
    SUBPART_LUT* sub;
    if (subPart >= 0) {
        if (subPart >= lut->SubPartCount || !lut->SubParts)
            return false;
        sub = &lut->SubParts[subPart];
    } else {
        sub = PartLutGetSubPart(lut, -1);
    }
    access(lut, sub);
    return true;
}
