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

void RtlInitUnicodeString(UNICODE_STRING* target, const WCHAR* source)
{
    size_t n = WideLength(source);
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
    for (char c : text)
        out.push_back(static_cast<unsigned char>(c));
    return out;
}

int SnwPrintf(WCHAR* buffer, size_t count, const char* format, ...)
{
    if (!buffer || count == 0)
        return -1;
    va_list args;
    va_start(args, format);
    va_list again;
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
