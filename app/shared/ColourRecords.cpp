/*
 * Fills and copies three-byte colour records in place; a null pointer makes either call leave
 * everything unchanged.
 */
#include "app/shared/ColourRecords.h"

void RgbSet(RGB_RECORD* record, BYTE red, BYTE green, BYTE blue)
{
    if (!record)
        return;
    record->red = red;
    record->green = green;
    record->blue = blue;
}

RGB_RECORD* RgbCopy(RGB_RECORD* destination, const RGB_RECORD* source)
{
    if (destination && source)
        *destination = *source;
    return destination;
}
