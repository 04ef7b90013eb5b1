/*
 * Converts text between counted wide strings, UTF-16, UTF-8 and plain bytes, and formats and
 * compares wide text for the kernel model. The functions share no state and work on what the
 * caller passes in. Malformed text does not stop a conversion: a replacement character goes out
 * and the loop carries on.
 */
#include "platform/kernel/KernelTypes.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

size_t WideLength(const WCHAR* text)
{
    size_t n = 0;
    if (text)
        while (text[n])
            ++n;
    return n;
}

// The target points at the source's own characters, so the source must outlive it. A null source
// gives both lengths 0; an empty string gives Length 0 and MaximumLength 2.
void RtlInitUnicodeString(UNICODE_STRING* target, const WCHAR* source)
{
    size_t n = WideLength(source);
    // Both lengths are 16-bit byte counts: 32766 characters give 65532 and 65534, while one more
    // would wrap MaximumLength to 0.
    if (n > 32766)
        n = 32766;
    target->Buffer = const_cast<WCHAR*>(source);
    target->Length = static_cast<USHORT>(n * 2);
    target->MaximumLength = source ? static_cast<USHORT>(n * 2 + 2) : 0;
}

std::string WideToNarrow(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Works per UTF-16 unit, so a surrogate pair becomes two question marks.
    for (char16_t c : text)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

std::string WideToNarrow(const UNICODE_STRING& text)
{
    if (!text.Buffer)
        return {};
    return WideToNarrow(std::u16string_view(text.Buffer, text.Length / 2));
}

std::u16string NarrowToWide(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    // The cast to unsigned keeps byte 0xE9 at U+00E9; a signed char would be extended to 0xFFE9.
    for (char c : text)
        out.push_back(static_cast<unsigned char>(c));
    return out;
}

std::string WideToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600,
            // written below as F0 9F 98 80. The extra ++i skips the low half.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::u16string Utf8ToWide(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many bytes follow; 9 marks a byte that cannot start a character,
        // which the next check turns down.
        size_t extra = byte < 0x80 ? 0 : (byte & 0xE0) == 0xC0 ? 1 : (byte & 0xF0) == 0xE0 ? 2 : (byte & 0xF8) == 0xF0 ? 3 : 9;
        char32_t c = extra == 0 ? byte : extra == 1 ? (byte & 0x1F) : extra == 2 ? (byte & 0x0F) : (byte & 0x07);
        // The whole sequence must fit in the text before a following byte is read.
        bool ok = extra <= 3 && i + extra < text.size();
        for (size_t k = 1; ok && k <= extra; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                ok = false;
            else
                c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point are not characters.
        if (ok && ((extra == 1 && c < 0x80) || (extra == 2 && c < 0x800) || (extra == 3 && c < 0x10000) ||
                   (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF))
            ok = false;
        // Only one byte is skipped, so decoding picks up at the next possible start. A cut-off E2
        // 82 gives two U+FFFD, one for each byte.
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
        i += extra + 1;
    }
    return out;
}

// Formats into bytes first, then widens each byte to one character, so UTF-8 in the arguments is
// not decoded.
int SnwPrintf(WCHAR* buffer, size_t count, const char* format, ...)
{
    if (!buffer || count == 0)
        return -1;
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args while measuring, so the second needs its own copy.
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        buffer[0] = 0;
        return -1;
    }
    std::vector<char> text(static_cast<size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    size_t n = static_cast<size_t>(length);
    // The terminator needs a place too: "hello" into 4 characters stores "hel" and returns -1, and
    // so does a text of exactly 4 cut to 3.
    bool cut = n >= count;
    if (cut)
        n = count - 1;
    for (size_t i = 0; i < n; ++i)
        buffer[i] = static_cast<unsigned char>(text[i]);
    buffer[n] = 0;
    return cut ? -1 : static_cast<int>(n);
}

bool RtlEqualUnicodeString(const UNICODE_STRING* a, const UNICODE_STRING* b, BOOLEAN caseInsensitive)
{
    // Lengths are compared first, so the loop can index both buffers by one length, and two empty
    // strings are equal without touching their buffers.
    if (a->Length != b->Length)
        return false;
    for (size_t i = 0; i < a->Length / 2u; ++i) {
        char16_t x = a->Buffer[i], y = b->Buffer[i];
        if (caseInsensitive) {
            if (x >= 'a' && x <= 'z')
                x = static_cast<char16_t>(x - 32);
            if (y >= 'a' && y <= 'z')
                y = static_cast<char16_t>(y - 32);
        }
        if (x != y)
            return false;
    }
    return true;
}
