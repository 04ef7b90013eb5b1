#include "platform/gdi/Text1252.h"

#include <array>

namespace {

// Code points of 0x80 to 0x9F; the unassigned bytes keep their own value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

QString FromWindows1252(std::string_view text)
{
    QString result;
    result.resize(static_cast<qsizetype>(text.size()));
    QChar* out = result.data();
    for (unsigned char byte : text) {
        if (byte >= 0x80 && byte <= 0x9F)
            *out++ = QChar(kHigh[byte - 0x80]);
        else
            *out++ = QChar(byte);
    }
    return result;
}

std::string ToWindows1252(const QString& text)
{
    std::string result;
    result.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar ch = text[i];
        char16_t code = ch.unicode();
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            result += '?';  // one character outside the 16-bit range
            ++i;
            continue;
        }
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
            result += static_cast<char>(code);
            continue;
        }
        char byte = '?';
        for (size_t k = 0; k < kHigh.size(); ++k) {
            if (kHigh[k] == code) {
                byte = static_cast<char>(0x80 + k);
                break;
            }
        }
        result += byte;
    }
    return result;
}
