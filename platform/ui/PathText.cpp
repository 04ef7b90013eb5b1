/*
 * Converts paths between UTF-8 bytes and QString, and picks the decoding for texts that are only
 * shown.
 */
#include "platform/ui/PathText.h"

#include <QStringDecoder>

#include "platform/gdi/Text1252.h"

QString PathToQString(std::string_view path)
{
    return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
}

std::string PathFromQString(const QString& path)
{
    return path.toUtf8().toStdString();
}

QString DisplayText(std::string_view text)
{
    bool beyondAscii = false;
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            beyondAscii = true;
            break;
        }
    }
    if (beyondAscii) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString decoded = utf8(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
        // Valid only after the conversion above has run. A lone byte E9 fails here and shows as
        // Windows-1252; C3 A9 passes as UTF-8.
        if (!utf8.hasError())
            return decoded;
    }
    return FromWindows1252(text);
}
