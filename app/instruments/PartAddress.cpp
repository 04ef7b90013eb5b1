/*
 * Turns a part's kind and index into the address bytes that messages to that part carry. The block
 * byte comes from the kind and is then passed with the part index to the byte lookup; a pair
 * without an address gives -1, which is no valid byte.
 */
#include "app/instruments/PartAddress.h"

int PartAddressBase(int partKind)
{
    switch (partKind) {
    case 0:
        return 0x40;
    case 1:
    case 2:
        return 0x50;
    default:
        return 0;
    }
}

int PartToAddressByte(int part, int block)
{
    if (block == 0x40) {
        if (part >= 0 && part <= 8)
            return 0x11 + part;
        if (part == 9)
            return 0x10;
        if (part >= 10 && part <= 15)
            return 0x1A + (part - 10);
        return -1;
    }
    // Parts 16 to 23 take the bytes that parts 3, 5 and 10 to 15 have in block 0x40, so those
    // eight lower indexes have no address here.
    if (block == 0x50) {
        switch (part) {
        case 0: return 0x11;
        case 1: return 0x12;
        case 2: return 0x13;
        case 4: return 0x15;
        case 6: return 0x17;
        case 7: return 0x18;
        case 8: return 0x19;
        case 9: return 0x10;
        case 16: return 0x14;
        case 17: return 0x16;
        case 18: return 0x1A;
        case 19: return 0x1B;
        case 20: return 0x1C;
        case 21: return 0x1D;
        case 22: return 0x1E;
        case 23: return 0x1F;
        default: return -1;
        }
    }
    return -1;
}

int PartToSystemAddressByte(int part, int block)
{
    if (block != 0x18)
        return -1;
    if (part >= 0 && part <= 15)
        return 0x20 + part;
    switch (part) {
    case 16: return 0x23;
    case 17: return 0x25;
    case 18: return 0x2A;
    case 19: return 0x2B;
    case 20: return 0x2C;
    case 21: return 0x2D;
    case 22: return 0x2E;
    case 23: return 0x2F;
    default: return -1;
    }
}
