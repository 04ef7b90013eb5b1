/*
 * Converts text between Windows-1252 bytes and a UTF-16 QString, one unit at a time, through the
 * lookups of Windows1252.h; a result is never longer than its input.
 */
#include "platform/gdi/Text1252.h"

#include "platform/base/Windows1252.h"

QString FromWindows1252(std::string_view text)
{
    QString result;
    result.resize(static_cast<qsizetype>(text.size()));
    QChar* out = result.data();
    // Unsigned, so that bytes from 0x80 up reach the lookup as 128 to 255 and not as negative
    // values.
    for (unsigned char byte : text)
        *out++ = QChar(Windows1252ToUnicode(byte));
    return result;
}

std::string ToWindows1252(const QString& text)
{
    std::string result;
    result.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar ch = text[i];
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            result += '?';  // one character outside the 16-bit range
            ++i;
            continue;
        }
        const int byte = UnicodeToWindows1252(ch.unicode());
        result += byte >= 0 ? static_cast<char>(byte) : '?';
    }
    return result;
}
