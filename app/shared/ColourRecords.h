// Three-byte colour records (red, green, blue) and the small routines on them.
#pragma once

#include "platform/base/Types.h"

struct RGB_RECORD {
    BYTE red;
    BYTE green;
    BYTE blue;
};

void RgbSet(RGB_RECORD* record, BYTE red, BYTE green, BYTE blue);
// Copies the source into the destination and returns the destination.
RGB_RECORD* RgbCopy(RGB_RECORD* destination, const RGB_RECORD* source);

// Returns its argument unchanged: the empty constructor of colour records and of several small
// plain records.
template <class T>
T* ReturnSelf(T* record)
{
    return record;
}
