// What the simulated arranger holds of the tone parts' reverb block (18 00 06 ..): its time.
#pragma once

#include "tests/peers/CQLArrangerPeer.h"

// The first type of the tone reverb (Hall 1) whose parameters lie four bytes further.
constexpr int kHeldToneReverbFirstHall = 4;

// The tone reverb's time as the arranger holds it for a type (four nibbles after the level; four
// bytes further for the types from Hall 1 on); -1 when nothing came.
inline int HeldToneReverbTime(const CQLArrangerPeer& ql, int type)
{
    constexpr BYTE kBlock = 0x06;
    const BYTE at = type >= kHeldToneReverbFirstHall ? 0x07 : 0x03;
    int value = 0;
    for (BYTE i = 0; i < 4; ++i) {
        const int nibble = ql.OwnByte(0x18, 0x00, kBlock, static_cast<BYTE>(at + i));
        if (nibble < 0)
            return -1;
        value = value << 4 | nibble;
    }
    return value - 0x8000;
}
