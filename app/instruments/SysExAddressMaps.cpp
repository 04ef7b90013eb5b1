/*
 * Translates between controller numbers, part numbers and the address bytes of GS-style system
 * exclusive messages. PartAddressBase picks the block for a kind of part, and PartToAddressByte
 * then finds the part's byte inside it; the base 0 for other kinds leads to -1 there.
 */
#include "app/instruments/SysExAddressMaps.h"

namespace {

// GS part-parameter byte and controller number.
constexpr int GsControllers[][2] = {
    {0x00, 0},  {0x19, 7},  {0x1C, 10}, {0x21, 93}, {0x22, 91}, {0x30, 76}, {0x31, 77},
    {0x32, 74}, {0x33, 71}, {0x34, 73}, {0x35, 75}, {0x36, 72}, {0x37, 78},
};

// Address bytes of the style and tone parts 0 to 23 in block 0x50; -1 for the parts it lacks.
constexpr int ArrangerPartBytes[24] = {
    0x11, 0x12, 0x13, -1,   0x15, -1,   0x17, 0x18, 0x19, 0x10, -1,   -1,
    -1,   -1,   -1,   -1,   0x14, 0x16, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,
};

// Performance-part bytes of the tone parts 16 to 23.
constexpr int TonePartSystemBytes[8] = {0x23, 0x25, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F};

} // namespace

// Callers must test for -1, not for zero: byte 0x00 maps to controller 0, a valid result in both
// directions.
int GsAddressToController(int gsByte)
{
    for (const auto& entry : GsControllers)
        if (entry[0] == gsByte)
            return entry[1];
    return -1;
}

int ControllerToGsAddress(int controller)
{
    for (const auto& entry : GsControllers)
        if (entry[1] == controller)
            return entry[0];
    return -1;
}

int PartAddressBase(int partKind)
{
    if (partKind == 0)
        return 0x40;
    if (partKind == 1 || partKind == 2)
        return 0x50;
    return 0;
}

int PartToAddressByte(int part, int block)
{
    // Part 9 takes 0x10 and the others close the gap: part 8 gives 0x19, part 10 gives 0x1A.
    if (block == 0x40) {
        if (part >= 0 && part <= 8)
            return 0x11 + part;
        if (part == 9)
            return 0x10;
        if (part >= 10 && part <= 15)
            return 0x1A + part - 10;
        return -1;
    }
    if (block == 0x50 && part >= 0 && part < 24)
        return ArrangerPartBytes[part];
    return -1;
}

int PartToSystemAddressByte(int part, int block)
{
    if (block != 0x18)
        return -1;
    if (part >= 0 && part <= 15)
        return 0x20 + part;
    // These bytes repeat those of lower parts: 16 and 3 both give 0x23.
    if (part >= 16 && part <= 23)
        return TonePartSystemBytes[part - 16];
    return -1;
}
