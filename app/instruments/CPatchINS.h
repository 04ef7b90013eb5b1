// One named patch: an entry of a user-defined instrument's patch lists (CSoundBox) and of an
// instrument's bank list.
#pragma once

#include "platform/base/CList.h"
#include "platform/base/CString.h"
#include "platform/base/Types.h"
#include "suite/Patch.h"

class CPatchINS {
public:
    CPatchINS() { PatchInit(&m_Patch); }

    CString m_Name;
    MIDI_PATCH_TYPE m_Patch;  // bank MSB, bank LSB, program and the packed id; all unset at first
    BYTE m_Spare = 0;
};

using CPatchListINS = CList<CPatchINS>;

// Appends a new entry with the patch's name and key.
void PatchListAppend(CPatchListINS* list, const CPatchINS& patch);
