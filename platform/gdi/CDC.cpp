/*
 * Turns GDI-style drawing calls into QPainter calls, using selected objects and colours that are
 * only stored until a call needs them. The painter is borrowed from the constructor's caller or
 * owned through AttachImage; a memory DC has none and serves as a source, whose picture
 * SourceImage hands to the blits. The text output calls convert their bytes with TextOf and,
 * except for DrawText, end in DrawTextCell. Painter changes are wrapped in save and restore, so
 * one call's pen, clip or rotation does not leak into the next.
 */
#include "platform/gdi/CDC.h"

#include <cstring>

#include <QFontMetrics>

#include "platform/gdi/Text1252.h"

namespace {

// A negative count stops at the terminating zero. Any other count is taken as it is, without
// looking for a zero, so the text must hold that many bytes.
QString TextOf(const char* text, int count)
{
    if (!text)
        return QString();
    size_t length = count < 0 ? std::strlen(text) : static_cast<size_t>(count);
    return FromWindows1252(std::string_view(text, length));
}

// Draws the source area of the image stretched into the target; the part of the source that lies
// outside the image is not drawn, and the target shrinks with it, so the scale stays the same.
void DrawStretched(QPainter* painter, QRectF target, const QImage& image, QRectF source, bool smooth)
{
    // The callers turn away source sizes of zero or less, so neither division is by zero.
    double sx = target.width() / source.width();
    double sy = target.height() / source.height();
    QRectF inside = source.intersected(QRectF(image.rect()));
    if (inside.isEmpty())
        return;
    // A 20 wide source from x = -5 into a 40 wide target at 0 has scale 2. Of a 10 wide image, 0
    // to 10 lies inside, so it lands at (0 + 5) * 2 = 10, 20 wide.
    QRectF drawn(target.x() + (inside.x() - source.x()) * sx, target.y() + (inside.y() - source.y()) * sy,
                 inside.width() * sx, inside.height() * sy);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter->drawImage(drawn, image, inside);
    painter->restore();
}

}  // namespace

CDC::CDC(QPainter* painter) : m_Painter(painter)
{
    // Kept now, so that later font changes on the painter do not alter what CurrentFont falls back
    // to.
    if (m_Painter)
        m_DefaultFont = m_Painter->font();
}

CDC::~CDC()
{
    ReleaseImage();
}

BOOL CDC::AttachImage(QImage* image)
{
    if (m_Painter || m_Memory || !image || image->isNull())
        return FALSE;
    // Owning the painter is what tells an attached image from a borrowed painter in ReleaseImage
    // and DeleteDC.
    m_OwnPainter = std::make_unique<QPainter>(image);
    m_Painter = m_OwnPainter.get();
    m_Image = image;
    m_DefaultFont = m_Painter->font();
    return TRUE;
}

void CDC::ReleaseImage()
{
    if (m_OwnPainter) {
        // Painting must end while the image still exists. A borrowed painter is left alone, as its
        // owner ends it.
        m_OwnPainter->end();
        m_OwnPainter.reset();
        m_Painter = nullptr;
        m_Image = nullptr;
    }
}

// Only sets a flag: the given DC is not consulted. With no painter, the drawing calls return
// early, and the flag also keeps AttachImage from giving it one.
BOOL CDC::CreateCompatibleDC(CDC* /*dc*/)
{
    if (m_Painter || m_Memory)
        return FALSE;
    m_Memory = true;
    return TRUE;
}

// Returns FALSE for a DC on a borrowed painter, which stays usable. Otherwise the DC can be set up
// anew; the bitmap is deselected but not destroyed, and the selected font, pen and brush stay.
BOOL CDC::DeleteDC()
{
    if (!m_Memory && !m_OwnPainter)
        return FALSE;
    ReleaseImage();
    m_Memory = false;
    m_Bitmap = nullptr;
    return TRUE;
}

// The selections hold bare pointers, so an object must outlive its selection or be replaced first.
// Fonts, pens and brushes are asked IsCreated at each use, so one that was deleted but still
// exists gives way to the default.
CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    CBitmap* previous = m_Bitmap;
    m_Bitmap = bitmap;
    return previous;
}

CFont* CDC::SelectObject(CFont* font)
{
    CFont* previous = m_Font;
    m_Font = font;
    return previous;
}

CPen* CDC::SelectObject(CPen* pen)
{
    CPen* previous = m_Pen;
    m_Pen = pen;
    return previous;
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    CBrush* previous = m_Brush;
    m_Brush = brush;
    return previous;
}

COLORREF CDC::SetTextColor(COLORREF colour)
{
    COLORREF previous = m_TextColour;
    m_TextColour = colour;
    return previous;
}

COLORREF CDC::SetBkColor(COLORREF colour)
{
    COLORREF previous = m_BkColour;
    m_BkColour = colour;
    return previous;
}

int CDC::SetBkMode(int mode)
{
    int previous = m_BkMode;
    // Other values leave the mode as it was; the caller still gets the current one.
    if (mode == TRANSPARENT || mode == OPAQUE)
        m_BkMode = mode;
    return previous;
}

int CDC::SetStretchBltMode(int mode)
{
    int previous = m_StretchMode;
    m_StretchMode = mode;
    return previous;
}

QFont CDC::CurrentFont() const
{
    return m_Font && m_Font->IsCreated() ? m_Font->GetQFont() : m_DefaultFont;
}

// A memory DC's bitmap comes first, then the attached image. A DC on a borrowed painter has
// neither, so blits from it return FALSE.
QImage CDC::SourceImage() const
{
    if (m_Memory && m_Bitmap && m_Bitmap->GetSafeHandle())
        return m_Bitmap->GetImage();
    if (m_Image)
        return *m_Image;
    return QImage();
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, DWORD /*rop*/)
{
    const QImage image = source ? source->SourceImage() : QImage();
    if (!m_Painter || image.isNull())
        return FALSE;
    // Tested after the painter and the picture, so an empty area counts as success only where a
    // real one could have been drawn.
    if (width <= 0 || height <= 0)
        return TRUE;
    m_Painter->drawImage(QRect(x, y, width, height), image, QRect(xSrc, ySrc, width, height));
    return TRUE;
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int widthSrc,
                     int heightSrc, DWORD /*rop*/)
{
    const QImage image = source ? source->SourceImage() : QImage();
    if (!m_Painter || image.isNull())
        return FALSE;
    if (width <= 0 || height <= 0 || widthSrc <= 0 || heightSrc <= 0)
        return TRUE;
    // Only HALFTONE smooths; the other stretch modes pick pixels without blending.
    DrawStretched(m_Painter, QRectF(x, y, width, height), image, QRectF(xSrc, ySrc, widthSrc, heightSrc),
                  m_StretchMode == HALFTONE);
    return TRUE;
}

BOOL CDC::DrawBitmap(const CBitmap& bitmap, int x, int y)
{
    if (!m_Painter || !bitmap.GetSafeHandle())
        return FALSE;
    m_Painter->drawImage(QPoint(x, y), bitmap.GetImage());
    return TRUE;
}

BOOL CDC::StretchBitmap(const CBitmap& bitmap, int x, int y, int width, int height, int xSrc, int ySrc,
                        int widthSrc, int heightSrc)
{
    if (!m_Painter || !bitmap.GetSafeHandle())
        return FALSE;
    if (width <= 0 || height <= 0 || widthSrc <= 0 || heightSrc <= 0)
        return TRUE;
    DrawStretched(m_Painter, QRectF(x, y, width, height), bitmap.GetImage(), QRectF(xSrc, ySrc, widthSrc, heightSrc),
                  m_StretchMode == HALFTONE);
    return TRUE;
}

// Needs a painter, which TextOut and ExtTextOut check. The origin is moved to (x, y) first, so
// that the text turns about the corner of its cell and the rest can count from 0.
void CDC::DrawTextCell(int x, int y, const QString& text)
{
    QFont font = CurrentFont();
    QFontMetrics metrics(font, m_Painter->device());
    m_Painter->save();
    m_Painter->setFont(font);
    m_Painter->translate(x, y);
    int escapement = m_Font && m_Font->IsCreated() ? m_Font->GetEscapement() : 0;
    // The escapement is in tenths of a degree counterclockwise, while QPainter turns clockwise:
    // 900 becomes -90, text that reads upwards.
    if (escapement != 0)
        m_Painter->rotate(-escapement / 10.0);
    if (m_BkMode == OPAQUE)
        m_Painter->fillRect(QRect(0, 0, metrics.horizontalAdvance(text), metrics.height()), ToQColor(m_BkColour));
    // drawText takes the baseline, not the top: with an ascent of 12, text at y = 100 has its
    // baseline at 112.
    m_Painter->setPen(ToQColor(m_TextColour));
    m_Painter->drawText(0, metrics.ascent(), text);
    m_Painter->restore();
}

BOOL CDC::TextOut(int x, int y, const char* text, int count)
{
    if (!m_Painter)
        return FALSE;
    DrawTextCell(x, y, TextOf(text, count));
    return TRUE;
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, const RECT* rect, const char* text, int count)
{
    if (!m_Painter)
        return FALSE;
    QRect box = rect ? CRect(*rect).ToQRect() : QRect();
    // Filled before the clip and the text, whatever the background mode; in OPAQUE mode
    // DrawTextCell then fills the text's own cell as well.
    if ((options & ETO_OPAQUE) && rect)
        m_Painter->fillRect(box, ToQColor(m_BkColour));
    m_Painter->save();
    // Intersecting keeps a clip that the painter already has, such as that of a paint event.
    if ((options & ETO_CLIPPED) && rect)
        m_Painter->setClipRect(box, Qt::IntersectClip);
    DrawTextCell(x, y, TextOf(text, count));
    m_Painter->restore();
    return TRUE;
}

// Translates the DT_ flags into Qt's alignment and text flags, then either measures or draws with
// the same set. Measuring works without a painter; drawing returns 0 then.
int CDC::DrawText(const char* text, int count, RECT* rect, UINT format)
{
    if (!rect)
        return 0;
    QString string = TextOf(text, count);
    int flags = 0;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    // Vertical centring and bottom alignment count only for a single line; several lines start at
    // the top.
    if (format & DT_SINGLELINE) {
        flags |= Qt::TextSingleLine;
        if (format & DT_VCENTER)
            flags |= Qt::AlignVCenter;
        else if (format & DT_BOTTOM)
            flags |= Qt::AlignBottom;
        else
            flags |= Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
        if (format & DT_WORDBREAK)
            flags |= Qt::TextWordWrap;
    }
    if (format & DT_EXPANDTABS)
        flags |= Qt::TextExpandTabs;
    // An ampersand marks the next letter as underlined unless DT_NOPREFIX is given, which shows it
    // as it is.
    if (!(format & DT_NOPREFIX))
        flags |= Qt::TextShowMnemonic;

    QFont font = CurrentFont();
    QFontMetrics metrics(font, m_Painter ? m_Painter->device() : nullptr);
    CRect box(*rect);
    if (format & DT_CALCRECT) {
        QRect limit = box.ToQRect();
        // The width limits the text only when words wrap and it is positive; otherwise 1 << 20
        // pixels stand for no limit.
        if (!(format & DT_WORDBREAK) || limit.width() <= 0)
            limit.setWidth(1 << 20);
        limit.setHeight(1 << 20);
        QRect bounds = metrics.boundingRect(limit, flags & ~(Qt::AlignVCenter | Qt::AlignBottom), string);
        // Left and top stay, so a rect at left 10 with text 50 wide gets right 60.
        rect->right = rect->left + bounds.width();
        rect->bottom = rect->top + bounds.height();
        return bounds.height();
    }
    if (!m_Painter)
        return 0;
    // Measured within the box with the same alignment, so that the opaque background lies behind
    // the text and not over the whole box.
    QRect bounds = metrics.boundingRect(box.ToQRect(), flags, string);
    m_Painter->save();
    m_Painter->setFont(font);
    if (!(format & DT_NOCLIP))
        m_Painter->setClipRect(box.ToQRect(), Qt::IntersectClip);
    if (m_BkMode == OPAQUE)
        m_Painter->fillRect(bounds, ToQColor(m_BkColour));
    m_Painter->setPen(ToQColor(m_TextColour));
    m_Painter->drawText(box.ToQRect(), flags, string);
    m_Painter->restore();
    return bounds.height();
}

// The height is the font's, whatever the text, so an empty string gives width 0 and a full line
// height. The escapement is not considered.
CSize CDC::GetTextExtent(const char* text, int count) const
{
    QFontMetrics metrics(CurrentFont(), m_Painter ? m_Painter->device() : nullptr);
    return CSize(metrics.horizontalAdvance(TextOf(text, count)), metrics.height());
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* tm) const
{
    if (!tm)
        return FALSE;
    QFont font = CurrentFont();
    QFontMetrics metrics(font, m_Painter ? m_Painter->device() : nullptr);
    *tm = TEXTMETRIC();
    tm->tmHeight = metrics.height();
    tm->tmAscent = metrics.ascent();
    tm->tmDescent = metrics.descent();
    tm->tmExternalLeading = metrics.leading();
    tm->tmAveCharWidth = metrics.averageCharWidth();
    tm->tmMaxCharWidth = metrics.maxWidth();
    tm->tmWeight = font.weight();
    return TRUE;
}

// A null rect changes nothing, not even the background colour.
void CDC::FillSolidRect(const RECT* rect, COLORREF colour)
{
    if (rect)
        FillSolidRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, colour);
}

void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF colour)
{
    // Set before the test, so that an empty area or a missing painter still changes the colour.
    m_BkColour = colour;
    if (m_Painter && width > 0 && height > 0)
        m_Painter->fillRect(QRect(x, y, width, height), ToQColor(colour));
}

void CDC::FillRect(const RECT* rect, CBrush* brush)
{
    if (!m_Painter || !rect || !brush || !brush->IsCreated())
        return;
    m_Painter->fillRect(CRect(*rect).ToQRect(), brush->GetQBrush());
}

void CDC::DrawFocusRect(const RECT* rect)
{
    if (!m_Painter || !rect)
        return;
    CRect box(*rect);
    if (box.IsRectEmpty())
        return;
    m_Painter->save();
    // White XOR a pixel inverts it, which a second call with the same rect undoes.
    m_Painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QPen pen(Qt::white);
    pen.setWidth(1);
    pen.setStyle(Qt::DotLine);
    m_Painter->setPen(pen);
    m_Painter->setBrush(Qt::NoBrush);
    m_Painter->drawRect(box.left, box.top, box.Width() - 1, box.Height() - 1);
    m_Painter->restore();
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom)
{
    if (!m_Painter)
        return FALSE;
    m_Painter->save();
    m_Painter->setPen(m_Pen && m_Pen->IsCreated() ? m_Pen->GetQPen() : QPen(Qt::black));
    m_Painter->setBrush(m_Brush && m_Brush->IsCreated() ? m_Brush->GetQBrush() : QBrush(Qt::white));
    // A one pixel outline covers one pixel more than the size given: left 10 and right 20 give
    // width 9, so columns 10 to 19 and not 20.
    m_Painter->drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
    m_Painter->restore();
    return TRUE;
}

BOOL CDC::Ellipse(int left, int top, int right, int bottom)
{
    if (!m_Painter)
        return FALSE;
    m_Painter->save();
    m_Painter->setPen(m_Pen && m_Pen->IsCreated() ? m_Pen->GetQPen() : QPen(Qt::black));
    m_Painter->setBrush(m_Brush && m_Brush->IsCreated() ? m_Brush->GetQBrush() : QBrush(Qt::white));
    m_Painter->drawEllipse(QRectF(left, top, right - left - 1, bottom - top - 1));
    m_Painter->restore();
    return TRUE;
}

BOOL CDC::RoundRect(int left, int top, int right, int bottom, int width, int height)
{
    if (!m_Painter)
        return FALSE;
    m_Painter->save();
    m_Painter->setPen(m_Pen && m_Pen->IsCreated() ? m_Pen->GetQPen() : QPen(Qt::black));
    m_Painter->setBrush(m_Brush && m_Brush->IsCreated() ? m_Brush->GetQBrush() : QBrush(Qt::white));
    // Qt wants radii where the caller gives whole ellipse axes: a width of 16 is a radius of 8.
    m_Painter->drawRoundedRect(QRectF(left, top, right - left - 1, bottom - top - 1), width / 2.0, height / 2.0);
    m_Painter->restore();
    return TRUE;
}

CPoint CDC::MoveTo(int x, int y)
{
    CPoint previous = m_Position;
    m_Position = CPoint(x, y);
    return previous;
}

BOOL CDC::LineTo(int x, int y)
{
    if (!m_Painter)
        return FALSE;
    m_Painter->save();
    m_Painter->setPen(m_Pen && m_Pen->IsCreated() ? m_Pen->GetQPen() : QPen(Qt::black));
    m_Painter->drawLine(m_Position.x, m_Position.y, x, y);
    m_Painter->restore();
    // The next line starts where this one ended; without a painter the position stays.
    m_Position = CPoint(x, y);
    return TRUE;
}
