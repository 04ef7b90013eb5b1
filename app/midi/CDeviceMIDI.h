// One MIDI device of the system as offered for selection.
#pragma once

#include <cstdint>

#include "platform/base/CString.h"

class CDeviceMIDI {
public:
    CString m_Name;          // the capability name, at most 31 characters; empty when constructed
    std::int32_t m_Id = -1;  // index among the system's input or output devices; -1 when constructed
};
