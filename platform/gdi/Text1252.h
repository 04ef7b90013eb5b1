// VEXA's text is 8-bit Windows-1252; Qt shows Unicode. These convert where the two meet, and only
// there. (Latin-1 differs from Windows-1252 in 0x80 to 0x9F.)
#pragma once

#include <string>
#include <string_view>

#include <QString>

// Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which Windows-1252 leaves unassigned, map to the
// control characters of the same value, so that every byte string survives a round trip.
QString FromWindows1252(std::string_view text);
inline QString FromWindows1252(const char* text)
{
    return FromWindows1252(text ? std::string_view(text) : std::string_view());
}
// Characters that Windows-1252 cannot hold become '?'.
std::string ToWindows1252(const QString& text);
