/*
 * Converts between Windows-1252 bytes and Unicode with one table for 0x80 to 0x9F; every other
 * byte equals its code point. Utf8ToWindows1252 decodes and checks one sequence at a time, then
 * looks its code point up through UnicodeToWindows1252. The result grows in a local string, so
 * that a failure halfway leaves out alone.
 */
#include "platform/base/Windows1252.h"

#include <array>

namespace {

// Code points of 0x80 to 0x9F; the unassigned bytes keep their own value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

char16_t Windows1252ToUnicode(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0x9F ? kHigh[byte - 0x80] : static_cast<char16_t>(byte);
}

int UnicodeToWindows1252(char32_t code)
{
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return static_cast<int>(code);
    // The position in the table gives the byte: 0x20AC is entry 0 and becomes 0x80.
    for (size_t k = 0; k < kHigh.size(); ++k)
        if (kHigh[k] == code)
            return static_cast<int>(0x80 + k);
    return -1;
}

bool Utf8ToWindows1252(std::string_view text, std::string* out)
{
    std::string result;
    // Each character becomes one byte, so the result is never longer than the text.
    result.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            // 0x80 to 0xBF are continuation bytes, 0xC0 and 0xC1 could only start overlong forms,
            // and 0xF5 upwards would pass U+10FFFF.
            return false;
        }
        // A sequence cut off by the end of the text; the loop below relies on this check.
        if (i + static_cast<size_t>(length) > text.size())
            return false;
        for (int k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            code = code << 6 | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points beyond the last one.
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        const int byte = UnicodeToWindows1252(code);
        result += byte >= 0 ? static_cast<char>(byte) : '?';
        i += static_cast<size_t>(length);
    }
    *out = std::move(result);
    return true;
}
