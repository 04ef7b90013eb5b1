// The MIDI byte helpers: length and class of every status.
#include <gtest/gtest.h>

#include "platform/base/MidiBytes.h"

// Checks the MIDI byte helpers for each of the 256 byte values against a table of ranges, so that
// a value treated wrongly by any helper is reported with its number.
static_assert(MidiMessageLength(0x90) == 3, "usable in constant expressions");

TEST(MidiBytes, EveryStatusHasItsLengthClassAndDataBytes)
{
    struct Case {
        int first, last;  // a range of status bytes
        int length;
        int statusClass;  // -1: the status itself
    } cases[] = {
        {0x00, 0x7F, 0, 0},                                               // data bytes
        {0x80, 0x8F, 3, 0x80}, {0x90, 0x9F, 3, 0x90}, {0xA0, 0xAF, 3, 0xA0},
        {0xB0, 0xBF, 3, 0xB0}, {0xC0, 0xCF, 2, 0xC0}, {0xD0, 0xDF, 2, 0xD0},
        {0xE0, 0xEF, 3, 0xE0},
        {0xF0, 0xF0, 0, -1}, {0xF1, 0xF1, 2, -1}, {0xF2, 0xF2, 3, -1}, {0xF3, 0xF3, 2, -1},
        {0xF4, 0xF5, 0, -1}, {0xF6, 0xF6, 1, -1}, {0xF7, 0xF7, 0, -1}, {0xF8, 0xFF, 1, -1},
    };
    int covered = 0;
    for (const Case& c : cases) {
        // The counter is an int, because an 8-bit one would wrap from FF to 0 and the last range
        // would not end.
        for (int s = c.first; s <= c.last; ++s, ++covered) {
            auto status = static_cast<std::uint8_t>(s);
            EXPECT_EQ(c.length, MidiMessageLength(status)) << std::hex << s;
            // The status byte is not counted, so 90 has 2 data bytes. A length of 0, as for F0,
            // gives 0 and not -1.
            EXPECT_EQ(c.length ? c.length - 1 : 0, MidiDataBytes(status)) << std::hex << s;
            EXPECT_EQ(c.statusClass < 0 ? s : c.statusClass, MidiStatusClass(status)) << std::hex << s;
            EXPECT_EQ(s >= 0x80, MidiIsStatus(status)) << std::hex << s;
            EXPECT_EQ(s >= 0xF8, MidiIsRealTime(status)) << std::hex << s;
        }
    }
    // With 256 values visited, a gap or an overlap in the table shows up when a range is changed.
    EXPECT_EQ(256, covered);
}
