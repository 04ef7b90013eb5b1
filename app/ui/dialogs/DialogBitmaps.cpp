// The transfer pictures: a computer and an arranger keyboard with the direction of the transfer
// between them, in the colours of the transfer dialog's states.
#include "app/ui/dialogs/DialogBitmaps.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "app/ui/dialogs/ArrangerDialogIds.h"
#include "platform/gdi/BitmapResources.h"

namespace {

// Transfer places its parts at fixed pixel positions inside 440 x 230, so another size also means
// moving those. The same two values are given to the bitmap registration and have to match the
// drawn image.
constexpr int kWidth = 440;
constexpr int kHeight = 230;

// Qt needs a QGuiApplication for fonts. With a plain QCoreApplication, or no application object at
// all, the cast gives null and the pictures are drawn without their texts.
bool CanDrawText()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Sizes are in pixels and not points, so the text keeps its proportion to the fixed-size picture
// at any screen resolution.
QFont Font(int pixels, bool bold)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Changes the painter's font and pen without restoring them, so a caller that wants another
// outline afterwards has to set its own pen.
void Text(QPainter& p, const QRectF& box, const QString& text, const QFont& font, const QColor& colour,
          int align = Qt::AlignCenter)
{
    if (!CanDrawText())
        return;
    p.setFont(font);
    p.setPen(colour);
    p.drawText(box, align, text);
}

// The pictures below fill this by position, six colours in a row, so a field moved or inserted
// here changes the meaning of each of those lists.
struct Palette {
    QColor background;
    QColor backgroundLow;
    QColor ink;       // the title
    QColor accent;    // arrows
    QColor screen;    // the computer's screen and the arranger's display
    QColor body;      // the computer's and the arranger's housing
};

// A computer: monitor with VEXA on its screen, a stand.
void Computer(QPainter& p, const QRectF& area, const Palette& c)
{
    QRectF monitor(area.left(), area.top(), area.width(), area.height() * 0.72);
    p.setPen(QPen(c.body, 3));
    p.setBrush(c.body);
    p.drawRoundedRect(monitor, 6, 6);
    QRectF screen = monitor.adjusted(7, 7, -7, -7);
    QLinearGradient glow(screen.topLeft(), screen.bottomRight());
    glow.setColorAt(0, c.screen.lighter(130));
    glow.setColorAt(1, c.screen);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawRect(screen);
    // The font follows the screen's height: a monitor of 110 x 72 leaves a screen 58 high, and 58
    // * 0.34 is cut to 19 pixels.
    Text(p, screen, QStringLiteral("VEXA"), Font(static_cast<int>(screen.height() * 0.34), true), Qt::white);
    // The stand hangs below the monitor. For an area from 54 to 154 the monitor ends at 126, the
    // neck at 140 and the foot, 8 high, at 148.
    QRectF neck(area.center().x() - 8, monitor.bottom(), 16, area.height() * 0.14);
    p.setBrush(c.body);
    p.drawRect(neck);
    p.drawRoundedRect(QRectF(area.center().x() - area.width() * 0.28, neck.bottom(), area.width() * 0.56, 8), 3, 3);
}

// An arranger keyboard: a body with a display and buttons, and keys.
void Arranger(QPainter& p, const QRectF& area, const Palette& c)
{
    p.setPen(QPen(c.body, 3));
    p.setBrush(c.body);
    p.drawRoundedRect(area, 8, 8);
    QRectF panel(area.left() + 8, area.top() + 6, area.width() - 16, area.height() * 0.40);
    QRectF display(panel.center().x() - panel.width() * 0.16, panel.top() + 3, panel.width() * 0.32,
                   panel.height() - 6);
    p.setPen(Qt::NoPen);
    p.setBrush(c.screen);
    p.drawRect(display);
    Text(p, display, QStringLiteral("QL"), Font(static_cast<int>(display.height() * 0.62), true), Qt::white);
    // Three buttons on either side of the display.
    p.setBrush(c.accent);
    // Three buttons divide the space beside the display into four equal gaps. The display is
    // centred in the panel, so the gap measured on the left also fits the right.
    const double gap = (display.left() - panel.left()) / 4;
    for (int i = 1; i <= 3; ++i) {
        p.drawEllipse(QPointF(panel.left() + gap * i, panel.center().y()), 3.5, 3.5);
        p.drawEllipse(QPointF(display.right() + gap * i, panel.center().y()), 3.5, 3.5);
    }
    // The 14 taken off the height are the 6 above the keys and 8 left free below them.
    QRectF keys(area.left() + 8, panel.bottom() + 6, area.width() - 16, area.bottom() - panel.bottom() - 14);
    const int whiteKeys = 14;
    const double w = keys.width() / whiteKeys;
    p.setBrush(QColor(250, 250, 248));
    p.setPen(QPen(c.body, 1));
    for (int k = 0; k < whiteKeys; ++k)
        p.drawRect(QRectF(keys.left() + k * w, keys.top(), w, keys.height()));
    p.setBrush(QColor(24, 24, 28));
    // Entry k tells whether a black key stands between white keys k and k + 1, counted from C:
    // none between E and F or between B and C. The loop ends one key early because the last white
    // key has no right neighbour.
    static const bool kBlack[7] = {true, true, false, true, true, true, false};
    for (int k = 0; k < whiteKeys - 1; ++k)
        if (kBlack[k % 7])
            p.drawRect(QRectF(keys.left() + (k + 1) * w - w * 0.3, keys.top(), w * 0.6, keys.height() * 0.6));
}

// Three chevrons from `from` towards `to`.
void Arrows(QPainter& p, QPointF from, QPointF to, const QColor& colour)
{
    const double direction = to.x() > from.x() ? 1.0 : -1.0;
    const double span = std::abs(to.x() - from.x());
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        QColor shade = colour;
        // The chevrons get stronger towards the target, with alpha 110, 180 and 250. A fourth step
        // would pass the limit of 255.
        shade.setAlpha(110 + 70 * i);
        p.setBrush(shade);
        // Chevrons start at 15, 45 and 75 percent of the way. From 150 to 262 that is 166.8, 200.4
        // and 234, and the last tip, 16 further on, ends at 250, short of the target.
        double x = from.x() + direction * span * (0.15 + 0.3 * i);
        QPainterPath chevron;
        chevron.moveTo(x, from.y() - 18);
        chevron.lineTo(x + direction * 16, from.y());
        chevron.lineTo(x, from.y() + 18);
        // This fourth point lies only 8 ahead of the back edge and cuts the notch that makes a
        // chevron out of a triangle.
        chevron.lineTo(x + direction * 8, from.y());
        chevron.closeSubpath();
        p.drawPath(chevron);
    }
}

QImage Transfer(const Palette& c, bool toInstrument, const QString& title)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 0, kHeight);
    background.setColorAt(0, c.background);
    background.setColorAt(1, c.backgroundLow);
    // A new QImage has undefined pixels, so the background has to cover the whole picture before
    // anything else is drawn.
    p.fillRect(image.rect(), background);
    Text(p, QRectF(0, 10, kWidth, 26), title, Font(17, true), c.ink);
    Computer(p, QRectF(30, 54, 110, 100), c);
    Arranger(p, QRectF(270, 74, 150, 78), c);
    if (toInstrument)
        Arrows(p, QPointF(150, 112), QPointF(262, 112), c.accent);
    else
        Arrows(p, QPointF(262, 112), QPointF(150, 112), c.accent);
    return image;
}

// Same title and direction as ToInstrument; the orange palette alone tells the two pictures apart.
QImage Running()
{
    return Transfer({QColor(255, 255, 255), QColor(255, 236, 222), QColor(60, 60, 66), QColor(255, 100, 0),
                     QColor(255, 120, 30), QColor(60, 60, 66)},
                    true, QStringLiteral("Sending to the instrument"));
}

QImage FromInstrument()
{
    return Transfer({QColor(75, 175, 205), QColor(48, 130, 160), QColor(255, 255, 255), QColor(255, 255, 255),
                     QColor(75, 175, 205), QColor(22, 58, 80)},
                    false, QStringLiteral("Reading from the instrument"));
}

QImage ToInstrument()
{
    return Transfer({QColor(255, 255, 255), QColor(222, 240, 246), QColor(40, 70, 90), QColor(75, 175, 205),
                     QColor(75, 175, 205), QColor(40, 70, 90)},
                    true, QStringLiteral("Sending to the instrument"));
}

} // namespace

// Hands over drawing functions and draws nothing itself. An id that already has a bitmap is
// skipped, so a repeated call adds nothing and a picture registered earlier under that id stays in
// place.
void RegisterDialogBitmaps()
{
    struct Picture {
        UINT id;
        QImage (*draw)();
    };
    static const Picture pictures[] = {
        {IDB_TRANSFER_FROM_INSTRUMENT, &FromInstrument},
        {IDB_TRANSFER_TO_INSTRUMENT, &ToInstrument},
        {IDB_TRANSFER_RUNNING, &Running},
    };
    for (const Picture& picture : pictures)
        if (!FindBitmapResource(picture.id))
            RegisterBitmapResource(picture.id, kWidth, kHeight, 24, picture.draw);
}
