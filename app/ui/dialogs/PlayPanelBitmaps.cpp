/*
 * Draws the play-control panel in three states and the two element icons with QPainter, and
 * computes where the panel's buttons and fields lie. RegisterPlayPanelBitmaps hands over one draw
 * function per resource id; the three panel functions all end in Panel, whose results differ only
 * in the lamp, the state text and the colours of the play and stop glyphs. Panel takes its
 * rectangles from the same two public functions that give positions to callers, so picture and
 * positions stay in step when the layout changes. Without a GUI application the shapes are still
 * drawn, but the text is left out.
 */
#include "app/ui/dialogs/PlayPanelBitmaps.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "app/songs/PlayControlPanel.h"
#include "app/ui/dialogs/EditorDialogIds.h"
#include "platform/gdi/BitmapResources.h"

namespace {

// Eight slots must fit the 480 by 124 picture: the last one starts at 14 + 7 * 57 = 413 and ends
// at 463, and the buttons end at 60 + 52 = 112. The step of 57 leaves a gap of 7 between buttons.
constexpr int kButtonTop = 60;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 52;
constexpr int kButtonStep = 57;
constexpr int kButtonLeft = 14;

// The slot from the left of each area: back, stop, play, pause, forward, tempo down, tempo up,
// sound off.
constexpr int kSlots[PANEL_AREAS] = {1, 2, 3, 4, 0, 6, 5, 7};

bool Fonts()
{
    // Qt's font system needs a QGuiApplication; with a plain QCoreApplication, or none at all, the
    // cast gives null.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

void Label(QPainter& p, const QRectF& box, const char* text, int pixels, const QColor& colour,
           int align = Qt::AlignCenter)
{
    if (!Fonts())
        return;
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    // A size in pixels rather than points keeps the text the same size whatever the screen's DPI,
    // so it fits the fixed rectangles.
    font.setPixelSize(pixels);
    font.setBold(true);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(box, align, QString::fromLatin1(text));
}

void Triangle(QPainter& p, double x, double y, double w, double h, bool right)
{
    // The tip lies halfway down the right or left edge of the box; fill and outline are whatever
    // the caller has set on the painter.
    QPainterPath path;
    if (right) {
        path.moveTo(x, y);
        path.lineTo(x + w, y + h / 2);
        path.lineTo(x, y + h);
    } else {
        path.moveTo(x + w, y);
        path.lineTo(x, y + h / 2);
        path.lineTo(x + w, y + h);
    }
    path.closeSubpath();
    p.drawPath(path);
}

// The glyph of an area in its button.
void Glyph(QPainter& p, int area, const QRectF& r, const QColor& ink)
{
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    const double cx = r.center().x();
    // Placed above the middle to leave room for the caption: with the button from 60 to 112 the
    // centre is at about 81.8, so the tallest glyph ends near 92.8 and the caption starts at 96.
    const double cy = r.top() + r.height() * 0.42;
    switch (area) {
    case PANEL_AREA_STOP:
        p.drawRect(QRectF(cx - 9, cy - 9, 18, 18));
        break;
    case PANEL_AREA_PLAY:
        Triangle(p, cx - 8, cy - 11, 19, 22, true);
        break;
    case PANEL_AREA_PAUSE:
        p.drawRect(QRectF(cx - 9, cy - 10, 6, 20));
        p.drawRect(QRectF(cx + 3, cy - 10, 6, 20));
        break;
    case PANEL_AREA_FORWARD:
        Triangle(p, cx - 12, cy - 9, 12, 18, true);
        Triangle(p, cx, cy - 9, 12, 18, true);
        break;
    case PANEL_AREA_BACK:
        Triangle(p, cx - 12, cy - 9, 12, 18, false);
        Triangle(p, cx, cy - 9, 12, 18, false);
        break;
    case PANEL_AREA_TEMPO_UP:
        p.drawRect(QRectF(cx - 10, cy - 2.5, 20, 5));
        p.drawRect(QRectF(cx - 2.5, cy - 10, 5, 20));
        break;
    case PANEL_AREA_TEMPO_DOWN:
        p.drawRect(QRectF(cx - 10, cy - 2.5, 20, 5));
        break;
    case PANEL_AREA_SOUND_OFF: {
        QPainterPath speaker;
        speaker.moveTo(cx - 12, cy - 5);
        speaker.lineTo(cx - 6, cy - 5);
        speaker.lineTo(cx + 1, cy - 11);
        speaker.lineTo(cx + 1, cy + 11);
        speaker.lineTo(cx - 6, cy + 5);
        speaker.lineTo(cx - 12, cy + 5);
        speaker.closeSubpath();
        p.drawPath(speaker);
        // The cross consists of lines, which need a pen again after the NoPen set above for the
        // filled shapes.
        p.setPen(QPen(ink, 2.5));
        p.drawLine(QPointF(cx + 5, cy - 5), QPointF(cx + 13, cy + 5));
        p.drawLine(QPointF(cx + 13, cy - 5), QPointF(cx + 5, cy + 5));
        break;
    }
    default:
        break;
    }
}

const char* Caption(int area)
{
    static const char* const kCaptions[PANEL_AREAS] = {"STOP", "PLAY", "PAUSE", "FWD", "BACK", "TEMPO+", "TEMPO-",
                                                       "OFF"};
    // The index is not checked, so callers must pass 0 to PANEL_AREAS - 1; the captions follow the
    // same area order as kSlots.
    return kCaptions[area];
}

QImage Panel(int picture)
{
    QImage image(PLAY_PANEL_WIDTH, PLAY_PANEL_HEIGHT, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient body(0, 0, 0, PLAY_PANEL_HEIGHT);
    body.setColorAt(0, QColor(58, 62, 70));
    body.setColorAt(1, QColor(28, 30, 36));
    // A new QImage has undefined pixels, so the gradient has to cover the whole picture before
    // anything else is drawn.
    p.fillRect(image.rect(), body);

    // The display with the four fields and the state lamp.
    QRectF display(8, 6, PLAY_PANEL_WIDTH - 16, 46);
    p.setPen(QPen(QColor(90, 96, 106), 1.5));
    p.setBrush(QColor(16, 30, 24));
    p.drawRoundedRect(display, 6, 6);
    static const char* const kFields[4] = {"BAR", "BEAT", "TICK", "TEMPO"};
    for (int f = 0; f < 4; ++f) {
        const QRect field = PlayPanelFieldRect(f);
        p.setPen(QPen(QColor(60, 110, 80), 1));
        p.setBrush(QColor(8, 18, 12));
        p.drawRect(field);
        Label(p, QRectF(field.left(), 8, field.width(), 12), kFields[f], 9, QColor(120, 200, 150), Qt::AlignLeft);
    }
    // Recording counts as playing too, so the tests below ask for recording first; otherwise its
    // lamp and text would come out as plain playing.
    const bool playing = picture != PANEL_PICTURE_IDLE;
    const bool recording = picture == PANEL_PICTURE_RECORDING;
    const QColor lampColour = recording ? QColor(235, 40, 40) : playing ? QColor(40, 230, 90) : QColor(70, 80, 74);
    p.setPen(Qt::NoPen);
    p.setBrush(lampColour);
    // The lamp and its text use the space between the tick field, which ends at x = 224, and the
    // tempo field, which starts at 386.
    p.drawEllipse(QRectF(280, 22, 14, 14));
    Label(p, QRectF(300, 18, 72, 22), recording ? "REC" : playing ? "PLAY" : "READY", 13,
          recording ? QColor(255, 120, 120) : playing ? QColor(140, 255, 170) : QColor(150, 170, 160), Qt::AlignLeft);

    // The buttons.
    for (int area = 0; area < PANEL_AREAS; ++area) {
        const QRectF r = PlayPanelAreaRect(area);
        // Exactly one button is lit in every picture: stop when idle, play otherwise.
        const bool lit = (area == PANEL_AREA_PLAY && playing) || (area == PANEL_AREA_STOP && !playing);
        QLinearGradient face(r.topLeft(), r.bottomLeft());
        face.setColorAt(0, QColor(96, 102, 114));
        face.setColorAt(1, QColor(56, 60, 70));
        p.setPen(QPen(QColor(20, 22, 26), 1.5));
        p.setBrush(face);
        p.drawRoundedRect(r, 7, 7);
        QColor ink(225, 228, 235);
        if (lit)
            ink = area == PANEL_AREA_PLAY ? (recording ? QColor(255, 90, 90) : QColor(90, 240, 120)) : QColor(255, 190, 80);
        // Sound off has its own colour in all three pictures, whatever the state.
        if (area == PANEL_AREA_SOUND_OFF)
            ink = QColor(255, 150, 60);
        Glyph(p, area, r, ink);
        Label(p, QRectF(r.left(), r.bottom() - 16, r.width(), 13), Caption(area), 9, QColor(200, 204, 214));
    }
    return image;
}

// A draw function takes no arguments, so each state needs its own wrapper to choose the picture.
QImage Idle() { return Panel(PANEL_PICTURE_IDLE); }
QImage Playing() { return Panel(PANEL_PICTURE_PLAYING); }
QImage Recording() { return Panel(PANEL_PICTURE_RECORDING); }

// The element icons on white: a track with events (a note on a staff) and an empty one (a hollow
// box).
QImage WithEvents()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 60, 140), 1));
    for (int y = 4; y <= 12; y += 4)
        p.drawLine(1, y, 15, y);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 30, 90));
    p.drawEllipse(QRectF(4, 9, 6, 5));
    p.drawRect(QRectF(9, 2, 1.6, 10));
    return image;
}

QImage Empty()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(2.5, 2.5, 11, 11));
    return image;
}

} // namespace

QRect PlayPanelAreaRect(int area)
{
    if (area < 0 || area >= PANEL_AREAS)
        return QRect();
    // The slot, not the area number, sets the position: area 4 (back) has slot 0 and starts at x =
    // 14, while area 0 (stop) has slot 1 and starts at 71. An area out of range has given a null
    // rectangle above.
    return QRect(kButtonLeft + kSlots[area] * kButtonStep, kButtonTop, kButtonWidth, kButtonHeight);
}

QRect PlayPanelFieldRect(int field)
{
    // Order is bar, beat, tick, tempo, matching the labels in Panel. The fields span y 21 to 47,
    // inside the display and below their labels; any other index gives a null rectangle.
    static const QRect kFields[4] = {QRect(18, 21, 70, 26), QRect(96, 21, 50, 26), QRect(154, 21, 70, 26),
                                     QRect(386, 21, 76, 26)};
    return field >= 0 && field < 4 ? kFields[field] : QRect();
}

void RegisterPlayPanelBitmaps()
{
    struct Picture {
        UINT id;
        int width;
        int height;
        QImage (*draw)();
    };
    static const Picture pictures[] = {
        {IDB_PLAY_PANEL_IDLE, PLAY_PANEL_WIDTH, PLAY_PANEL_HEIGHT, &Idle},
        {IDB_PLAY_PANEL_PLAYING, PLAY_PANEL_WIDTH, PLAY_PANEL_HEIGHT, &Playing},
        {IDB_PLAY_PANEL_RECORDING, PLAY_PANEL_WIDTH, PLAY_PANEL_HEIGHT, &Recording},
        {IDB_ELEMENT_WITH_EVENTS, 16, 16, &WithEvents},
        {IDB_ELEMENT_EMPTY, 16, 16, &Empty},
    };
    // Ids already registered are skipped, so repeated calls add nothing and an earlier
    // registration is kept. The function itself is handed over, not a finished image.
    for (const Picture& picture : pictures)
        if (!FindBitmapResource(picture.id))
            RegisterBitmapResource(picture.id, picture.width, picture.height, 32, picture.draw);
}
