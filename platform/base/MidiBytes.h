// MIDI messages by their status byte: length and class. Header-only and free of everything but
// <cstdint>, so that the song library, the program and the driver share one table.
#pragma once

#include <cstdint>

// A status byte has its top bit set; data bytes are 0 to 0x7F.
constexpr bool MidiIsStatus(std::uint8_t b)
{
    return b >= 0x80;
}

// Real-time bytes (F8 to FF) may come between the bytes of any other message and change nothing.
constexpr bool MidiIsRealTime(std::uint8_t b)
{
    return b >= 0xF8;
}

// The class of a status: 0x80 to 0xE0 for a channel message (the channel left out), the status
// itself for a system message (F0 to FF), 0 for a data byte.
constexpr std::uint8_t MidiStatusClass(std::uint8_t status)
{
    if (status < 0x80)
        return 0;
    return status < 0xF0 ? static_cast<std::uint8_t>(status & 0xF0) : status;
}

// The number of bytes of a message with this status, the status included. 0 where the length is
// not fixed by the status: SysEx (F0, F7), the undefined F4 and F5, and data bytes.
constexpr int MidiMessageLength(std::uint8_t status)
{
    if (status < 0x80)
        return 0;
    if (status < 0xF0)
        return (status & 0xE0) == 0xC0 ? 2 : 3;  // program change and channel pressure: 2
    switch (status) {
    case 0xF1:  // time code quarter frame
    case 0xF3:  // song select
        return 2;
    case 0xF2:  // song position pointer
        return 3;
    case 0xF0:
    case 0xF4:
    case 0xF5:
    case 0xF7:
        return 0;
    default:
        return 1;  // tune request and real time
    }
}

// The data bytes that follow the status: one less than the length, 0 where it is not fixed.
constexpr int MidiDataBytes(std::uint8_t status)
{
    int length = MidiMessageLength(status);
    return length > 0 ? length - 1 : 0;
}
