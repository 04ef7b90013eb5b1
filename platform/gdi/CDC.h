// A device context on QPainter: the drawing calls of VEXA's windows. It draws with a painter that
// a paint event (or a test) hands it, or into an image it owns a painter for. A memory DC holds a
// selected bitmap as the source of blits.
//
// Like the system's, a DC starts with black text on an opaque white background; the font is the
// painter's until one is selected. Coordinates are pixels; right and bottom edges of rectangles
// lie just outside.
#pragma once

#include <memory>

#include <QImage>
#include <QPainter>

#include "platform/base/CString.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CBrush.h"
#include "platform/gdi/CFont.h"
#include "platform/gdi/CPen.h"
#include "platform/gdi/CRect.h"

class CDC;
using HDC = CDC*;

class CDC {
public:
    CDC() = default;
    // Draws with the painter (not owned), which must stay active while the DC draws.
    explicit CDC(QPainter* painter);
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    static CDC* FromHandle(HDC dc) { return dc; }
    HDC GetSafeHdc() { return this; }

    // Draws into the image (which must outlive the DC or a ReleaseImage). FALSE when the DC already
    // draws somewhere or the image is null.
    BOOL AttachImage(QImage* image);
    void ReleaseImage();
    // Makes this a memory DC: it draws nothing, and blits from it copy its selected bitmap.
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();

    QPainter* GetPainter() const { return m_Painter; }

    // Each returns the previously selected object (null: the DC's own default).
    CBitmap* SelectObject(CBitmap* bitmap);
    CFont* SelectObject(CFont* font);
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);

    COLORREF SetTextColor(COLORREF colour);
    COLORREF GetTextColor() const { return m_TextColour; }
    COLORREF SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const { return m_BkColour; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_BkMode; }
    int SetStretchBltMode(int mode);
    int GetStretchBltMode() const { return m_StretchMode; }

    // Copies pixels from the source DC's bitmap (a memory DC) or image. FALSE when the source has
    // no picture. A source area reaching beyond the picture draws only the picture's part, at the
    // same scale.
    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, DWORD rop = SRCCOPY);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int widthSrc,
                    int heightSrc, DWORD rop = SRCCOPY);
    // Draws the bitmap directly (no memory DC needed).
    BOOL DrawBitmap(const CBitmap& bitmap, int x, int y);
    BOOL StretchBitmap(const CBitmap& bitmap, int x, int y, int width, int height, int xSrc, int ySrc,
                       int widthSrc, int heightSrc);

    // Text is 8-bit (Windows-1252); a count of -1 takes the text up to its end. (x, y) is the
    // top-left corner of the text cell.
    BOOL TextOut(int x, int y, const char* text, int count);
    BOOL TextOut(int x, int y, const CString& text) { return TextOut(x, y, text, text.GetLength()); }
    BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, const char* text, int count);
    // Returns the height of the text; with DT_CALCRECT only fits rect to the text.
    int DrawText(const char* text, int count, RECT* rect, UINT format);
    int DrawText(const CString& text, RECT* rect, UINT format)
    {
        return DrawText(text, text.GetLength(), rect, format);
    }
    CSize GetTextExtent(const char* text, int count) const;
    CSize GetTextExtent(const CString& text) const { return GetTextExtent(text, text.GetLength()); }
    BOOL GetTextMetrics(TEXTMETRIC* metrics) const;

    // Also sets the background colour, as the system's does.
    void FillSolidRect(const RECT* rect, COLORREF colour);
    void FillSolidRect(int x, int y, int width, int height, COLORREF colour);
    void FillRect(const RECT* rect, CBrush* brush);
    // A dotted frame drawn by inverting, so that drawing it twice removes it.
    void DrawFocusRect(const RECT* rect);
    // Outline with the pen, filled with the brush (none selected: white).
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Ellipse(int left, int top, int right, int bottom);
    // Corners rounded with ellipses of width by height.
    BOOL RoundRect(int left, int top, int right, int bottom, int width, int height);
    CPoint MoveTo(int x, int y);
    BOOL LineTo(int x, int y);

private:
    QFont CurrentFont() const;
    QImage SourceImage() const;
    void DrawTextCell(int x, int y, const QString& text);

    QPainter* m_Painter = nullptr;
    std::unique_ptr<QPainter> m_OwnPainter;
    QImage* m_Image = nullptr;  // the image this DC draws into, when it has one
    bool m_Memory = false;
    CBitmap* m_Bitmap = nullptr;
    CFont* m_Font = nullptr;
    CPen* m_Pen = nullptr;
    CBrush* m_Brush = nullptr;
    QFont m_DefaultFont;
    COLORREF m_TextColour = RGB(0, 0, 0);
    COLORREF m_BkColour = RGB(255, 255, 255);
    int m_BkMode = OPAQUE;
    int m_StretchMode = BLACKONWHITE;
    CPoint m_Position;
};
