/*
 * Draws the sound dialogs' small pictures with QPainter and offers them as bitmap resources.
 * RegisterSoundDialogBitmaps ties an id to a size, a colour depth and a draw function, and the
 * picture is then loaded by id like a stored bitmap. LoadLookUpTablesImages goes the whole way for
 * the substitutes' list: register, load, turn white into transparency, fill the image list. The
 * draw functions share nothing but the size constants.
 */
#include "app/ui/dialogs/SoundDialogBitmaps.h"

#include <QPainter>
#include <QPainterPath>

#include "app/ui/dialogs/SoundDialogIds.h"
#include "platform/gdi/BitmapResources.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CImageList.h"

namespace {

// Drawing and registration both take their sizes from these constants, so the strip is 8 * 16 =
// 128 by 15 in both. The arrows and circles use fixed pixel positions and do not follow a change
// here.
constexpr int kTableWidth = 16;
constexpr int kTableHeight = 15;
constexpr int kTableCount = 8;
constexpr int kSelectionSize = 16;

// Eight small pictures on white: a table in the colour of each kind; the last one, the substitute
// of a sub-track, two arrows that swap.
QImage DrawTableIcons()
{
    QImage strip(kTableWidth * kTableCount, kTableHeight, QImage::Format_RGB32);
    strip.fill(Qt::white);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colours[kTableCount] = {QColor(90, 90, 90),  QColor(40, 80, 180), QColor(40, 130, 160),
                                         QColor(60, 150, 80), QColor(200, 150, 30), QColor(160, 90, 40),
                                         QColor(180, 40, 40), QColor(0, 110, 200)};
    // Stops one short of the count, because the last cell holds the arrows instead of a table.
    for (int i = 0; i < kTableCount - 1; ++i) {
        // A margin of two pixels keeps the outline inside its cell: for i = 1 the body runs from x
        // = 18 to 30 in the cell 16 to 32.
        const QRectF body(i * kTableWidth + 2, 2, kTableWidth - 4, kTableHeight - 4);
        p.setPen(QPen(colours[i].darker(140), 1));
        p.setBrush(colours[i].lighter(170));
        p.drawRect(body);
        p.setPen(QPen(colours[i], 1));
        // Two lines cut the body into three rows, at a third and two thirds of its height.
        for (int k = 1; k < 3; ++k)
            p.drawLine(QPointF(body.left(), body.top() + k * body.height() / 3),
                       QPointF(body.right(), body.top() + k * body.height() / 3));
    }
    // Left edge of the last cell, 7 * 16 = 112; the arrows are placed relative to it.
    const qreal x = (kTableCount - 1) * kTableWidth;
    p.setPen(QPen(colours[kTableCount - 1], 1.6));
    p.drawLine(QPointF(x + 2, 4.5), QPointF(x + 13, 4.5));
    p.drawLine(QPointF(x + 10, 1.5), QPointF(x + 13, 4.5));
    p.drawLine(QPointF(x + 10, 7.5), QPointF(x + 13, 4.5));
    p.drawLine(QPointF(x + 3, 10.5), QPointF(x + 14, 10.5));
    p.drawLine(QPointF(x + 6, 7.5), QPointF(x + 3, 10.5));
    p.drawLine(QPointF(x + 6, 13.5), QPointF(x + 3, 10.5));
    return strip;
}

// Bitmaps are opaque: the pictures lie on the list's white.
QImage NewSelectionPicture()
{
    QImage picture(kSelectionSize, kSelectionSize, QImage::Format_ARGB32);
    // The fill also gives the smoothed edges of the circles white to blend with.
    picture.fill(Qt::white);
    return picture;
}

// No entry: a hollow circle.
QImage DrawSelectionNone()
{
    QImage picture = NewSelectionPicture();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 150, 150), 1.4));
    p.drawEllipse(QRectF(4, 4, 8, 8));
    return picture;
}

// An entry taken without asking: a green tick in a circle.
QImage DrawSelectionSelected()
{
    QImage picture = NewSelectionPicture();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 150, 60));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(QPen(Qt::white, 2));
    // The tick is two strokes that meet at (7, 11).
    p.drawLine(QPointF(4.5, 8.5), QPointF(7, 11));
    p.drawLine(QPointF(7, 11), QPointF(11.5, 5));
    return picture;
}

// An entry offered as a suggestion: a blue arrow in a circle.
QImage DrawSelectionSuggested()
{
    QImage picture = NewSelectionPicture();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 100, 200));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(QPen(Qt::white, 1.8));
    p.drawLine(QPointF(4, 8), QPointF(11.5, 8));
    p.drawLine(QPointF(8.5, 5), QPointF(11.5, 8));
    p.drawLine(QPointF(8.5, 11), QPointF(11.5, 8));
    return picture;
}

// White is transparent in the substitutes' pictures.
QImage WhiteTransparent(QImage image)
{
    // The strip is drawn without an alpha channel, so it needs this format before a pixel can be
    // made transparent.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The mask ignores alpha and matches pure white alone. Smoothed edge pixels that are
        // nearly white stay opaque, and a fill colour that came out pure white would become a
        // hole.
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == 0xFFFFFF)
                line[x] = 0;
    }
    return image;
}

// Gives a null image when the bitmap cannot be loaded; WhiteTransparent then has no rows to visit
// and passes it on.
QImage LoadPicture(UINT id)
{
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(id))
        return QImage();
    return bitmap.GetImage();
}

} // namespace

void RegisterSoundDialogBitmaps()
{
    // The ids are checked one by one, so repeated calls register nothing twice and a single absent
    // picture is still added.
    if (!FindBitmapResource(IDB_LOOK_UP_TABLES))
        RegisterBitmapResource(IDB_LOOK_UP_TABLES, kTableWidth * kTableCount, kTableHeight, 24, DrawTableIcons);
    if (!FindBitmapResource(IDB_SELECTION_NONE))
        RegisterBitmapResource(IDB_SELECTION_NONE, kSelectionSize, kSelectionSize, 32, DrawSelectionNone);
    if (!FindBitmapResource(IDB_SELECTION_SELECTED))
        RegisterBitmapResource(IDB_SELECTION_SELECTED, kSelectionSize, kSelectionSize, 32, DrawSelectionSelected);
    if (!FindBitmapResource(IDB_SELECTION_SUGGESTED))
        RegisterBitmapResource(IDB_SELECTION_SUGGESTED, kSelectionSize, kSelectionSize, 32, DrawSelectionSuggested);
}

void LoadLookUpTablesImages(CImageList* images)
{
    // Has to come before LoadPicture, which finds the strip by its id.
    RegisterSoundDialogBitmaps();
    images->DeleteImageList();
    images->Create(kTableWidth, kTableHeight);
    // One strip 128 wide goes in; at the list's cell width of 16 it makes eight pictures, indexed
    // in drawing order.
    images->Add(WhiteTransparent(LoadPicture(IDB_LOOK_UP_TABLES)));
}
