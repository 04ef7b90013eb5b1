// One named patch of an instrument definition (a bank entry of an instrument's bank list). This
// holds what the instrument's bank list keeps; the instrument-definition issue fills it in.
#pragma once

#include "platform/base/CString.h"
#include "suite/Patch.h"

class CPatchINS {
public:
    CPatchINS() { PatchInit(&m_Patch); }

    CString m_Name;
    MIDI_PATCH_TYPE m_Patch;
};
