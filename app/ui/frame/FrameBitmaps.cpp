// The pictures of the small windows, drawn from recipes the first time a window shows them: the
// VEXA logo, the About picture, the busy and progress pictures with their frame and background,
// the splash picture and the news ticker's picture. The link cursor is registered here too.
#include "app/ui/frame/FrameBitmaps.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

#include "app/ui/frame/FrameIds.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/CursorResources.h"

namespace {

const QColor kNavyDark(18, 32, 64);
const QColor kNavy(36, 74, 128);
const QColor kAccent(255, 100, 0);

// Qt's fonts need a QGuiApplication. Under a plain QCoreApplication, or with no application
// object, the cast gives null and Text draws nothing, while the shapes of a picture are still
// drawn.
bool CanDrawText()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

QFont Font(double pixels, bool bold, double spacing = 0)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    // The fraction is cut off, and the lower limit of 1 is there because Qt rejects a pixel size
    // of zero or less.
    font.setPixelSize(std::max(1, static_cast<int>(pixels)));
    font.setBold(bold);
    if (spacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

void Text(QPainter& p, const QRectF& box, const QString& text, const QFont& font, const QColor& colour,
          int align = Qt::AlignLeft | Qt::AlignVCenter)
{
    if (!CanDrawText())
        return;
    p.setFont(font);
    p.setPen(colour);
    p.drawText(box, align, text);
}

QImage Canvas(int width, int height, const QColor& fill)
{
    // A new QImage holds undefined pixels, so the fill is needed even where a recipe paints over
    // it. The format has no transparency of its own: translucent colours blend with what is
    // already drawn, which makes the drawing order matter.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// A piano keyboard of whiteKeys white keys filling the area.
void Keyboard(QPainter& p, const QRectF& area, int whiteKeys, const QColor& white, const QColor& black)
{
    // The width stays fractional so that the keys fill the area exactly: 14 keys over 230 pixels
    // are about 16.43 each. whiteKeys must not be 0.
    double keyWidth = area.width() / whiteKeys;
    p.setPen(QPen(black.darker(150), 1));
    for (int i = 0; i < whiteKeys; ++i) {
        QRectF key(area.x() + i * keyWidth, area.y(), keyWidth, area.height());
        QLinearGradient shade(key.topLeft(), key.bottomLeft());
        shade.setColorAt(0, white);
        shade.setColorAt(1, white.darker(112));
        p.setBrush(shade);
        p.drawRect(key);
    }
    // Black keys after the 1st, 2nd, 4th, 5th and 6th white key of each octave.
    static const bool hasBlack[7] = {true, true, false, true, true, true, false};
    p.setPen(Qt::NoPen);
    // Stops one short of the last white key, as a black key there would stick out over the right
    // edge.
    for (int i = 0; i + 1 < whiteKeys; ++i) {
        // The pattern repeats every seven white keys, counted from the left edge, so each keyboard
        // starts at the same place in the octave.
        if (!hasBlack[i % 7])
            continue;
        // Centres the black key on the border between white key i and the next, 0.32 of a key
        // width to each side. In the logo the first border is at 196 + 16.43 = 212.43, so the key
        // runs from about 207.2 to 217.7 and is 33.6 of 56 pixels high.
        QRectF key(area.x() + (i + 1) * keyWidth - keyWidth * 0.32, area.y(), keyWidth * 0.64, area.height() * 0.6);
        QLinearGradient shade(key.topLeft(), key.bottomLeft());
        shade.setColorAt(0, black.lighter(160));
        shade.setColorAt(1, black);
        p.setBrush(shade);
        p.drawRect(key);
    }
}

void Frame(QPainter& p, const QRectF& area, const QColor& colour, double width)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, width));
    // The pen is centred on the line it draws, so the rectangle moves in by half its width to keep
    // the whole stroke inside the area. Width 2 on a 480 by 280 picture draws along 1, 1 to 479,
    // 279.
    p.drawRect(area.adjusted(width / 2, width / 2, -width / 2, -width / 2));
}

// A wave of n periods across the area.
void Wave(QPainter& p, const QRectF& area, double periods, const QColor& colour, double width)
{
    QPainterPath path;
    // 201 points joined by straight lines stand in for the curve, t running from 0 to 1 inclusive
    // so that it reaches both sides of the area.
    for (int i = 0; i <= 200; ++i) {
        double t = i / 200.0;
        double x = area.x() + t * area.width();
        // The swing grows from 40 percent of half the height at the left to all of it at the
        // right, so the curve stays within the area, apart from the pen's width. For a height of
        // 34 that is 6.8 growing to 17 pixels.
        double y = area.center().y() + std::sin(t * periods * 2 * M_PI) * area.height() / 2 * (0.4 + 0.6 * t);
        if (i == 0)
            path.moveTo(x, y);
        else
            path.lineTo(x, y);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(path);
}

// The logo: the About box draws it at the top, the busy window stretches it over its client area
// (the same aspect ratio), with its status line over the calm band at the bottom.
QImage Logo()
{
    // The size must agree with this picture's entry in RegisterFrameBitmaps; the same holds for
    // the other recipes.
    const int w = 440, h = 172;
    QImage image = Canvas(w, h, kNavyDark);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, w, h);
    sky.setColorAt(0, kNavyDark);
    sky.setColorAt(1, kNavy);
    // Leaves two pixels free on each side for the border written at the end.
    p.fillRect(QRect(2, 2, w - 4, h - 4), sky);
    Wave(p, QRectF(150, 12, 280, 34), 3.5, QColor(255, 140, 60, 170), 2);
    Keyboard(p, QRectF(196, 50, 230, 56), 14, QColor(245, 245, 240), QColor(20, 20, 24));
    Text(p, QRectF(18, 14, 180, 64), QStringLiteral("VEXA"), Font(54, true, 2), Qt::white);
    p.fillRect(QRectF(20, 78, 60, 3), kAccent);
    Text(p, QRectF(20, 84, 170, 20), QStringLiteral("MIDI WORKSTATION"), Font(11, true, 1.5), QColor(200, 214, 235));
    // The calm band.
    QLinearGradient band(0, 120, 0, h);
    band.setColorAt(0, QColor(26, 44, 80));
    band.setColorAt(1, QColor(14, 26, 52));
    // The height h - 122 is 50, so the band ends at 170, just above the two border rows.
    p.fillRect(QRectF(2, 120, w - 4, h - 122), band);
    p.fillRect(QRectF(2, 120, w - 4, 1), QColor(255, 140, 60, 120));
    Text(p, QRectF(2, 148, w - 4, 16), QString::fromUtf8("ARRANGER  \u00B7  SOUND MODULE  \u00B7  CONTROLLERS"),
         Font(9, true, 2), QColor(120, 146, 190), Qt::AlignCenter);
    // Painting has to be finished before setPixel changes the image directly, and the border must
    // come last to lie over everything else.
    p.end();
    // A crisp border whose colour the first pixel shows.
    for (int x = 0; x < w; ++x) {
        // Writes whole pixels, which antialiasing cannot soften: rows 0, 1, 170 and 171 here, and
        // the matching columns below.
        for (int y : {0, 1, h - 2, h - 1})
            image.setPixel(x, y, qRgb(14, 24, 48));
    }
    for (int y = 0; y < h; ++y) {
        for (int x : {0, 1, w - 2, w - 1})
            image.setPixel(x, y, qRgb(14, 24, 48));
    }
    return image;
}

QImage AboutPicture()
{
    const int s = 96;
    QImage image = Canvas(s, s, QColor(240, 240, 240));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient tile(0, 0, s, s);
    tile.setColorAt(0, QColor(40, 150, 170));
    tile.setColorAt(1, kNavyDark);
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(2, 2, s - 4, s - 4), 16, 16);
    // A five-pin MIDI connector.
    QPointF c(s / 2.0, s / 2.0);
    p.setBrush(QColor(20, 24, 30));
    p.setPen(QPen(QColor(230, 235, 240), 5));
    // With the 5 pixel pen the ring covers radii 28.5 to 33.5.
    p.drawEllipse(c, 31, 31);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 235, 240));
    // The notch, in the ring's colour, spans y 14 to 23 and so grows inward from the top of the
    // ring.
    p.drawRect(QRectF(c.x() - 5, c.y() - 34, 10, 9));
    p.setBrush(QColor(255, 170, 60));
    for (int i = 0; i < 5; ++i) {
        // The five pins lie on a half circle from 180 to 360 degrees. The sine is subtracted
        // because y grows downwards, which puts them in the lower half: pin 0 is at 29, 50 and pin
        // 2 at 48, 69.
        double angle = (180 + i * 45) * M_PI / 180.0;
        p.drawEllipse(QPointF(c.x() + std::cos(angle) * 19, c.y() - std::sin(angle) * 19 + 2), 4, 4);
    }
    return image;
}

QImage BusyBackground()
{
    const int w = 460, h = 180;
    QImage image = Canvas(w, h, Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(236, 241, 248));
    sky.setColorAt(1, QColor(198, 212, 230));
    p.fillRect(image.rect(), sky);
    Wave(p, QRectF(0, 30, w, 50), 2.5, QColor(120, 150, 200, 90), 3);
    Wave(p, QRectF(0, 40, w, 40), 4, QColor(255, 140, 60, 70), 2);
    // Applies to everything painted after it, so the waves come first and only the keyboard is
    // faded.
    p.setOpacity(0.35);
    Keyboard(p, QRectF(0, h - 44, w, 44), 28, QColor(255, 255, 255), QColor(40, 50, 70));
    return image;
}

QImage BusyPicture()
{
    const int s = 48;
    QImage image = Canvas(s, s, QColor(236, 236, 236));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 70, 90), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 6), QPointF(36, 6));
    p.drawLine(QPointF(12, 42), QPointF(36, 42));
    // The hourglass narrows to a waist of 4 pixels, x 22 to 26 at y 24; the sand triangles point
    // at its middle line, x 24, from above and below.
    QPainterPath glass;
    glass.moveTo(14, 8);
    glass.lineTo(34, 8);
    glass.lineTo(26, 24);
    glass.lineTo(34, 40);
    glass.lineTo(14, 40);
    glass.lineTo(22, 24);
    glass.closeSubpath();
    p.setPen(QPen(QColor(60, 70, 90), 2));
    p.setBrush(QColor(210, 225, 240));
    p.drawPath(glass);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(245, 165, 40));
    QPolygonF top({QPointF(18, 13), QPointF(30, 13), QPointF(24, 22)});
    QPolygonF bottom({QPointF(16, 39), QPointF(32, 39), QPointF(24, 31)});
    p.drawPolygon(top);
    p.drawPolygon(bottom);
    return image;
}

QImage ProgressPicture()
{
    const int w = 396, h = 166;
    QImage image = Canvas(w, h, kNavyDark);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, kNavy);
    sky.setColorAt(1, kNavyDark);
    p.fillRect(image.rect(), sky);
    // Level meters.
    for (int i = 0; i < 16; ++i) {
        // The sine's absolute value keeps the level between 0.35 and 0.95, so a bar is 24.5 to
        // 66.5 pixels high. Bar 0 has a level of about 0.58 and a height of about 41.
        double level = 0.35 + 0.6 * std::fabs(std::sin(i * 0.9 + 0.4));
        double barHeight = 70 * level;
        // The bars share the base line y 84. The last starts at 214 + 15 * 11 = 379 and ends at
        // 387, inside the width of 396.
        QRectF bar(214 + i * 11, 84 - barHeight, 8, barHeight);
        // The gradient follows each bar's own height, so even a low bar ends in the accent colour
        // at its tip.
        QLinearGradient g(bar.bottomLeft(), bar.topLeft());
        g.setColorAt(0, QColor(60, 200, 120));
        g.setColorAt(0.7, QColor(250, 210, 60));
        g.setColorAt(1, kAccent);
        p.fillRect(bar, g);
    }
    Text(p, QRectF(18, 12, 190, 50), QStringLiteral("VEXA"), Font(40, true, 2), Qt::white);
    Text(p, QRectF(20, 58, 190, 20), QStringLiteral("Working ..."), Font(13, false), QColor(200, 214, 235));
    Keyboard(p, QRectF(0, 100, w, 66), 24, QColor(245, 245, 240), QColor(20, 20, 24));
    return image;
}

QImage ProgressPictureOnly()
{
    const int w = 396, h = 166;
    QImage image = Canvas(w, h, QColor(120, 30, 20));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, w, h);
    sky.setColorAt(0, QColor(255, 120, 30));
    sky.setColorAt(1, QColor(120, 24, 40));
    p.fillRect(image.rect(), sky);
    Wave(p, QRectF(0, 40, w, 90), 3, QColor(255, 255, 255, 120), 3);
    Wave(p, QRectF(0, 55, w, 60), 5, QColor(255, 230, 150, 110), 2);
    // The box is the whole picture, so the centred alignment puts the word in its middle.
    Text(p, QRectF(0, 0, w, h), QStringLiteral("VEXA"), Font(64, true, 6), Qt::white, Qt::AlignCenter);
    return image;
}

QImage ProgressFrame()
{
    // Four pixels wider and higher than the 396 by 166 progress pictures.
    const int w = 400, h = 170;
    QImage image = Canvas(w, h, QColor(60, 66, 78));
    QPainter p(&image);
    QLinearGradient metal(0, 0, 0, h);
    metal.setColorAt(0, QColor(110, 118, 132));
    metal.setColorAt(1, QColor(40, 44, 52));
    // Starts at row 1, since row 0 is a plain line of one known colour without any gradient.
    p.fillRect(QRect(0, 1, w, h - 1), metal);
    p.fillRect(QRect(0, 0, w, 1), QColor(60, 66, 78));
    return image;
}

QImage ProgressBackground()
{
    // A plain area, which therefore needs no painter.
    return Canvas(396, 166, QColor(246, 244, 238));
}

QImage Splash()
{
    const int w = 480, h = 280;
    QImage image = Canvas(w, h, kNavyDark);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The centre is at 144, 84 and the radius is 432. The farthest corner is about 389 away, so
    // the glow fades over the whole picture without quite reaching its end colour.
    QRadialGradient glow(w * 0.3, h * 0.3, w * 0.9);
    glow.setColorAt(0, kNavy.lighter(120));
    glow.setColorAt(1, kNavyDark);
    p.fillRect(image.rect(), glow);
    Wave(p, QRectF(0, 90, w, 70), 3, QColor(255, 140, 60, 150), 3);
    Text(p, QRectF(34, 30, 300, 90), QStringLiteral("VEXA"), Font(86, true, 4), Qt::white);
    p.fillRect(QRectF(38, 120, 90, 4), kAccent);
    Text(p, QRectF(38, 128, 400, 26), QStringLiteral("MIDI WORKSTATION"), Font(17, true, 3), QColor(200, 214, 235));
    Text(p, QRectF(38, 152, 400, 20), QStringLiteral("A member of the MIRUVO Suite"), Font(12, false), QColor(170, 186, 210));
    Keyboard(p, QRectF(0, h - 84, w, 84), 28, QColor(245, 245, 240), QColor(20, 20, 24));
    // Drawn last, as the keyboard reaches the left, right and bottom edges and would cover the
    // frame.
    Frame(p, QRectF(image.rect()), QColor(14, 24, 48), 2);
    return image;
}

// The news ticker's picture: a keyboard under a night sky from which the news come as radio waves.
QImage NewsPicture()
{
    const int w = 680, h = 525;
    QImage image = Canvas(w, h, kNavyDark);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The radius is 544, less than the distance of about 618 to the lower left corner; beyond it
    // Qt continues with the last colour, the dark navy.
    QRadialGradient glow(w * 0.72, h * 0.28, w * 0.8);
    glow.setColorAt(0, kNavy.lighter(135));
    glow.setColorAt(0.55, kNavy);
    glow.setColorAt(1, kNavyDark);
    p.fillRect(image.rect(), glow);
    // The transmitter and its waves.
    const QPointF mast(w * 0.72, h * 0.30);
    p.setPen(QPen(QColor(230, 235, 245), 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(mast, QPointF(mast.x() - 46, h * 0.62));
    p.drawLine(mast, QPointF(mast.x() + 46, h * 0.62));
    // At this height the legs are 62.5 percent of the way down and 28.75 pixels from the middle,
    // so the crossbar, 30 to each side, just passes them.
    p.drawLine(QPointF(mast.x() - 30, h * 0.50), QPointF(mast.x() + 30, h * 0.50));
    p.setBrush(kAccent);
    p.setPen(Qt::NoPen);
    p.drawEllipse(mast, 11, 11);
    p.setBrush(Qt::NoBrush);
    for (int ring = 1; ring <= 4; ++ring) {
        QColor colour = kAccent;
        // The waves fade outwards: alpha 185, 140, 95 and 50 at radii 30, 60, 90 and 120. A fifth
        // ring would come to 5, hardly visible.
        colour.setAlpha(230 - ring * 45);
        p.setPen(QPen(colour, 5, Qt::SolidLine, Qt::RoundCap));
        const double r = 30.0 * ring;
        QRectF box(mast.x() - r, mast.y() - r, 2 * r, 2 * r);
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from the right. This
        // arc covers -40 to 40 degrees and the next 140 to 220, leaving the waves open above and
        // below the mast.
        p.drawArc(box, -40 * 16, 80 * 16);
        p.drawArc(box, 140 * 16, 80 * 16);
    }
    Wave(p, QRectF(0, h * 0.64, w, 40), 3, QColor(255, 140, 60, 120), 3);
    // The notes on their way.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 214, 235));
    for (const QPointF& note : {QPointF(w * 0.18, h * 0.30), QPointF(w * 0.33, h * 0.18), QPointF(w * 0.47, h * 0.36)}) {
        p.drawEllipse(note, 13, 9);
        // The stem starts 10 pixels right of the head's centre, and the head is 13 pixels wide to
        // that side, so the two overlap and read as one note.
        p.fillRect(QRectF(note.x() + 10, note.y() - 48, 4, 48), QColor(200, 214, 235));
    }
    Keyboard(p, QRectF(0, h - 150, w, 150), 29, QColor(245, 245, 240), QColor(20, 20, 24));
    Frame(p, QRectF(image.rect()), QColor(14, 24, 48), 2);
    return image;
}

}  // namespace

// Makes the pictures and the link cursor known to the resource lookups. It may be called
// repeatedly, as the window constructors do: an id that is already found is left alone, so an
// earlier registration of the same id wins. It must run before a window loads its picture.
void RegisterFrameBitmaps()
{
    // The width and height are given beside the drawing function so that they can be registered
    // without drawing; they must equal the size of the image it returns, such as 480 by 280 for
    // Splash.
    struct Picture {
        UINT id;
        int width;
        int height;
        QImage (*draw)();
    };
    static const Picture pictures[] = {
        {IDB_SPLASH, 480, 280, &Splash},
        {IDB_VEXA_LOGO, 440, 172, &Logo},
        {IDB_BUSY_BACKGROUND, 460, 180, &BusyBackground},
        {IDB_BUSY_PICTURE, 48, 48, &BusyPicture},
        {IDB_ABOUT_PICTURE, 96, 96, &AboutPicture},
        {IDB_PROGRESS_PICTURE, 396, 166, &ProgressPicture},
        {IDB_PROGRESS_PICTURE_ONLY, 396, 166, &ProgressPictureOnly},
        {IDB_PROGRESS_FRAME, 400, 170, &ProgressFrame},
        {IDB_PROGRESS_BACKGROUND, 396, 166, &ProgressBackground},
        {IDB_NEWS_PICTURE, 680, 525, &NewsPicture},
    };
    for (const Picture& picture : pictures) {
        if (!FindBitmapResource(picture.id))
            RegisterBitmapResource(picture.id, picture.width, picture.height, 24, picture.draw);
    }
    QCursor cursor;
    // The loaded cursor is not used; the call only tells whether the id is taken. CStaticLink's
    // constructor comes through here, so the cursor is registered before OnSetCursor first asks
    // for it.
    if (!LoadCursorResource(IDC_CURSOR_LINK, &cursor))
        RegisterCursorResource(IDC_CURSOR_LINK, Qt::PointingHandCursor);
}
