/*
 * Builds a QFont from GDI-style font values and keeps a LOGFONT beside it for GetLogFont.
 * CreateFont gathers its arguments for CreateFontIndirect, while CreatePointFont goes through
 * CreateFromQFont, which derives the LOGFONT from the QFont. A font is created once and must be
 * deleted before it can be created again.
 */
#include "platform/gdi/CFont.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <QFontMetrics>
#include <QGuiApplication>

namespace {

// Measuring a font needs a QGuiApplication; without one, Qt aborts the program.
bool HaveFontDatabase()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

QFont::StyleHint HintOf(BYTE pitchAndFamily)
{
    // The family is in the upper four bits; the pitch below them is masked off.
    switch (pitchAndFamily & 0xF0) {
    case FF_ROMAN: return QFont::Serif;
    case FF_SWISS: return QFont::SansSerif;
    case FF_MODERN: return QFont::Monospace;
    case FF_SCRIPT: return QFont::Cursive;
    case FF_DECORATIVE: return QFont::Decorative;
    default: return QFont::AnyStyle;
    }
}

}  // namespace

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, const char* faceName)
{
    LOGFONT log;
    log.lfHeight = height;
    log.lfWidth = width;
    log.lfEscapement = escapement;
    log.lfOrientation = orientation;
    log.lfWeight = weight;
    log.lfItalic = italic;
    log.lfUnderline = underline;
    log.lfStrikeOut = strikeOut;
    log.lfCharSet = charSet;
    log.lfOutPrecision = outPrecision;
    log.lfClipPrecision = clipPrecision;
    log.lfQuality = quality;
    log.lfPitchAndFamily = pitchAndFamily;
    if (faceName)
        std::strncpy(log.lfFaceName, faceName, sizeof(log.lfFaceName) - 1);
    return CreateFontIndirect(&log);
}

BOOL CFont::CreateFontIndirect(const LOGFONT* logFont)
{
    if (!logFont || m_Created)
        return FALSE;
    m_Log = *logFont;
    // The caller's name may fill the whole array, so the end is forced before it is read as a
    // string.
    m_Log.lfFaceName[sizeof(m_Log.lfFaceName) - 1] = '\0';
    QFont font;
    if (m_Log.lfFaceName[0])
        font.setFamily(QString::fromLatin1(m_Log.lfFaceName));
    font.setStyleHint(HintOf(m_Log.lfPitchAndFamily));
    // A negative height is the character height: -12 gives 12 pixels. Zero leaves Qt's default
    // size.
    if (m_Log.lfHeight < 0) {
        font.setPixelSize(static_cast<int>(std::labs(m_Log.lfHeight)));
    } else if (m_Log.lfHeight > 0) {
        // The cell height: scale the character height so that ascent plus descent fit.
        int cell = m_Log.lfHeight;
        font.setPixelSize(cell);
        if (HaveFontDatabase()) {
            int measured = QFontMetrics(font).height();
            // Only shrinks: a cell of 20 that measures 24 becomes 20 * 20 / 24 = 16 pixels. The
            // lower limit of 1 keeps the size valid.
            if (measured > cell)
                font.setPixelSize(std::max(1, cell * cell / measured));
        }
    }
    // A weight of 0 leaves the default.
    if (m_Log.lfWeight > 0)
        font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(m_Log.lfWeight, 100, 900)));
    font.setItalic(m_Log.lfItalic != 0);
    font.setUnderline(m_Log.lfUnderline != 0);
    font.setStrikeOut(m_Log.lfStrikeOut != 0);
    m_Font = font;
    m_Created = true;
    return TRUE;
}

BOOL CFont::CreatePointFont(int pointSize, const char* faceName)
{
    if (m_Created || pointSize <= 0)
        return FALSE;
    QFont font;
    if (faceName && *faceName)
        font.setFamily(QString::fromLatin1(faceName));
    // Sizes come in tenths of a point, so 95 is 9.5 points.
    font.setPointSizeF(pointSize / 10.0);
    return CreateFromQFont(font);
}

BOOL CFont::CreateFromQFont(const QFont& font)
{
    if (m_Created)
        return FALSE;
    m_Font = font;
    m_Log = LOGFONT();
    // A font sized in points has a pixel size of -1, so its height is recorded as 0.
    m_Log.lfHeight = font.pixelSize() > 0 ? -font.pixelSize() : 0;
    m_Log.lfWeight = font.weight();
    m_Log.lfItalic = font.italic();
    m_Log.lfUnderline = font.underline();
    m_Log.lfStrikeOut = font.strikeOut();
    QByteArray family = font.family().toLatin1();
    std::strncpy(m_Log.lfFaceName, family.constData(), sizeof(m_Log.lfFaceName) - 1);
    m_Created = true;
    return TRUE;
}

BOOL CFont::DeleteObject()
{
    if (!m_Created)
        return FALSE;
    m_Created = false;
    m_Font = QFont();
    m_Log = LOGFONT();
    return TRUE;
}

BOOL CFont::GetLogFont(LOGFONT* logFont) const
{
    // On failure the caller's structure is left untouched.
    if (!m_Created || !logFont)
        return FALSE;
    *logFont = m_Log;
    return TRUE;
}
