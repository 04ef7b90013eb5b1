// VEXA's 8-bit text is Windows-1252: the code of each byte, and back, without Qt. Bytes 0x81,
// 0x8D, 0x8F, 0x90 and 0x9D, which Windows-1252 leaves unassigned, stand for the control
// characters of the same value, so that every byte string survives a round trip.
#pragma once

#include <string>
#include <string_view>

// The Unicode code point of a byte.
char16_t Windows1252ToUnicode(unsigned char byte);
// The byte of a code point; -1 when Windows-1252 cannot hold it.
int UnicodeToWindows1252(char32_t code);
// Valid UTF-8 as Windows-1252 text, characters it cannot hold as '?': false (out untouched) when
// the bytes are not valid UTF-8 (a stray or missing continuation byte, an overlong form, a
// surrogate or a code point beyond U+10FFFF).
bool Utf8ToWindows1252(std::string_view text, std::string* out);
