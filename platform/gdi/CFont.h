// A font object on QFont. Heights follow the Windows convention: a negative height is the
// character height in pixels, a positive one the cell height (ascent plus descent), 0 the default.
#pragma once

#include <QFont>

#include "platform/gdi/GdiTypes.h"

struct LOGFONT {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;   // tenths of a degree, counter-clockwise
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[32] = {};
};

class CFont {
public:
    CFont() = default;
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                    BYTE quality, BYTE pitchAndFamily, const char* faceName);
    BOOL CreateFontIndirect(const LOGFONT* logFont);
    // Size in tenths of a point.
    BOOL CreatePointFont(int pointSize, const char* faceName);
    // Takes a Qt font as this object's font (a control's current font, say).
    BOOL CreateFromQFont(const QFont& font);
    BOOL DeleteObject();

    bool IsCreated() const { return m_Created; }
    // FALSE when no font was created.
    BOOL GetLogFont(LOGFONT* logFont) const;
    const QFont& GetQFont() const { return m_Font; }
    // Text rotation in tenths of a degree (counter-clockwise).
    int GetEscapement() const { return m_Log.lfEscapement; }

private:
    QFont m_Font;
    LOGFONT m_Log;
    bool m_Created = false;
};
