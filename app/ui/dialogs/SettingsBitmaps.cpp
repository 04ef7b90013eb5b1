/*
 * Draws the three mode pictures with QPainter and registers their draw functions under their
 * resource ids. Each picture starts from the same grey canvas; the styles and songs pictures share
 * one keyboard in the lower part and differ in what stands above it, while the editors picture
 * shows a screen beside a sound module. No text is drawn, so no fonts are needed.
 */
#include "app/ui/dialogs/SettingsBitmaps.h"

#include <QPainter>
#include <QPainterPath>

#include "app/ui/dialogs/SettingsDialogIds.h"
#include "platform/gdi/BitmapResources.h"

namespace {

// The canvas and the registration both use these sizes, but the drawing coordinates are fixed
// numbers and do not scale with them.
constexpr int kPictureWidth = 132;
constexpr int kPictureHeight = 88;

// A keyboard: body, white keys and black keys, in the rectangle.
void Keyboard(QPainter& p, const QRectF& area, const QColor& body)
{
    p.setPen(QPen(body.darker(150), 1.5));
    p.setBrush(body);
    p.drawRoundedRect(area, 4, 4);
    // For the 120 by 46 area used below, the keys are 112 wide, so each of the 14 white keys gets
    // 8 pixels.
    const QRectF keys(area.left() + 4, area.top() + area.height() * 0.45, area.width() - 8, area.height() * 0.5);
    const int whites = 14;
    const qreal w = keys.width() / whites;
    p.setPen(QPen(QColor(90, 90, 90), 0.8));
    p.setBrush(Qt::white);
    for (int k = 0; k < whites; ++k)
        p.drawRect(QRectF(keys.left() + k * w, keys.top(), w, keys.height()));
    p.setBrush(QColor(30, 30, 30));
    for (int k = 0; k < whites - 1; ++k) {
        // The 14 white keys are two octaves from C: there is no black key after the third (E) or
        // the seventh (B).
        const int inOctave = k % 7;
        if (inOctave == 2 || inOctave == 6)
            continue;
        // A width of 0.7 starting at 0.65 centres the black key on the border between white keys k
        // and k + 1. These come after the white keys so that they lie on top.
        p.drawRect(QRectF(keys.left() + (k + 0.65) * w, keys.top(), w * 0.7, keys.height() * 0.6));
    }
}

QImage Canvas()
{
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the fill is needed before drawing.
    image.fill(QColor(240, 240, 240));
    return image;
}

// The arranger with its style: rhythm bars above the keyboard.
QImage Styles()
{
    QImage image = Canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Keyboard(p, QRectF(6, 36, 120, 46), QColor(60, 70, 90));
    const QColor bars[4] = {QColor(220, 120, 40), QColor(60, 160, 90), QColor(70, 120, 210), QColor(200, 60, 80)};
    for (int b = 0; b < 8; ++b) {
        // The remainder varies the heights without a table: 8, 15, 22, 29, 14, 21, 28, 13. The
        // tallest bar reaches up to y = 3, and all stand on y = 32, just above the keyboard at 36.
        const qreal height = 8 + (b * 7) % 22;
        p.setPen(Qt::NoPen);
        p.setBrush(bars[b % 4]);
        p.drawRoundedRect(QRectF(12 + b * 14, 32 - height, 10, height), 2, 2);
    }
    return image;
}

// The keyboard with a song: a staff with notes above it.
QImage Songs()
{
    QImage image = Canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Keyboard(p, QRectF(6, 36, 120, 46), QColor(60, 70, 90));
    p.setPen(QPen(QColor(50, 50, 50), 1));
    for (int line = 0; line < 5; ++line)
        p.drawLine(QPointF(10, 8 + line * 5), QPointF(122, 8 + line * 5));
    p.setBrush(QColor(20, 20, 20));
    // Vertical centres of the note heads; each is 8 plus a multiple of 5, so every head sits on a
    // staff line.
    const int heads[6] = {18, 13, 23, 8, 18, 28};
    for (int n = 0; n < 6; ++n) {
        const QPointF head(26 + n * 17, heads[n]);
        p.drawEllipse(head, 3.2, 2.4);
        p.drawLine(head + QPointF(3, 0), head + QPointF(3, -12));
    }
    return image;
}

// The editors and the sound module: a computer screen with tracks beside a module.
QImage Editors()
{
    QImage image = Canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.setBrush(QColor(35, 45, 60));
    p.drawRoundedRect(QRectF(8, 6, 78, 54), 4, 4);
    p.drawRect(QRectF(40, 60, 14, 8));
    p.drawRect(QRectF(28, 68, 38, 4));
    const QColor tracks[4] = {QColor(230, 140, 50), QColor(80, 190, 110), QColor(90, 150, 230), QColor(220, 80, 100)};
    for (int t = 0; t < 4; ++t) {
        p.setPen(Qt::NoPen);
        p.setBrush(tracks[t]);
        // Odd tracks are shifted by 6 so the blocks look staggered; the rightmost then ends at 14
        // + 44 + 6 + 14 = 78, inside the screen's edge at 86.
        for (int b = 0; b < 3; ++b)
            p.drawRect(QRectF(14 + b * 22 + (t % 2) * 6, 12 + t * 11, 14, 7));
    }
    p.setPen(QPen(QColor(50, 50, 60), 1.5));
    p.setBrush(QColor(110, 115, 125));
    p.drawRoundedRect(QRectF(92, 22, 34, 50), 3, 3);
    p.setBrush(QColor(150, 220, 160));
    p.drawRect(QRectF(97, 28, 24, 9));
    p.setBrush(QColor(40, 40, 40));
    for (int k = 0; k < 3; ++k)
        p.drawEllipse(QPointF(101 + k * 8, 52), 3, 3);
    return image;
}

} // namespace

void RegisterSettingsBitmaps()
{
    struct Picture {
        UINT id;
        int width;
        int height;
        QImage (*draw)();
    };
    static const Picture pictures[] = {
        {IDB_MODE_STYLES, kPictureWidth, kPictureHeight, &Styles},
        {IDB_MODE_SONGS, kPictureWidth, kPictureHeight, &Songs},
        {IDB_MODE_EDITORS, kPictureWidth, kPictureHeight, &Editors},
    };
    // Ids already registered are skipped, so the function can be called again at no harm to
    // earlier registrations.
    for (const Picture& picture : pictures)
        if (!FindBitmapResource(picture.id))
            RegisterBitmapResource(picture.id, picture.width, picture.height, 24, picture.draw);
}
