// The generator of the panel pictures: draws each resource from its recipe (kind, size, colours,
// caption). Backgrounds and cards are drawn in fixed panel units and scaled to their size.
#include "data/panel/PanelResources.h"
#include "data/panel/PanelPicturesInternal.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cstring>
#include <vector>

// Turns a panel resource into a finished image. PanelDrawPicture makes a black image, takes the
// palette of the resource's set and passes a painter to the drawing function for its kind. Faces,
// arranger pages, badges and cards first scale the painter to fixed units, while switches, fader
// caps, knobs and elements work in the image's own pixels. The drawing functions share that one
// painter, so pen, brush and transformation carry over from one step to the next. Set 0 takes the
// first palette and any other value the second; both are built once and handed out by reference.
const Palette& PaletteOf(int set)
{
    static const Palette module{QColor(48, 58, 72), QColor(26, 32, 41), QColor(34, 42, 53),
                                QColor(112, 130, 150), QColor(80, 165, 225), QColor(205, 218, 230),
                                QColor(70, 84, 100), "CANTARA-2"};
    static const Palette arranger{QColor(46, 43, 40), QColor(22, 21, 20), QColor(33, 31, 29),
                                  QColor(140, 124, 92), QColor(75, 175, 205), QColor(232, 222, 196),
                                  QColor(82, 76, 66), "QL SERIES"};
    return set == 0 ? module : arranger;
}

// The cast gives null both when no application object exists and when it is a plain
// QCoreApplication without the GUI part. Qt needs a QGuiApplication before fonts can be used, so
// in those cases the pictures are drawn without captions.
bool CanDrawText()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Draws nothing for a null or empty text or when fonts are unavailable. The size is in the
// painter's current units, so a caption grows with a scaled face or card. Font and pen stay
// changed afterwards, so a caller that goes on drawing has to set its own pen.
void DrawCaption(QPainter& painter, const QRectF& box, const char* text, double pixels, const QColor& colour,
                 int align)
{
    if (!text || !*text || !CanDrawText())
        return;
    QFont font(QStringLiteral("Liberation Sans"));
    // The size is cut to a whole number and kept at 1 or more, because Qt refuses a pixel size of
    // zero or below.
    font.setPixelSize(std::max(1, static_cast<int>(pixels)));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(box, align | Qt::TextWordWrap, QString::fromLatin1(text));
}

// Expects a painter already scaled to 1200 × 800. It leaves no pen and the accent colour as brush,
// which DrawFaceFrame relies on for its next rectangle.
void DrawFaceBase(QPainter& painter, const Palette& colours, double stripHeight)
{
    QLinearGradient face(0, 0, 0, 800);
    face.setColorAt(0, colours.FaceTop);
    face.setColorAt(1, colours.FaceBottom);
    painter.fillRect(QRectF(0, 0, 1200, 800), face);
    painter.setPen(QPen(colours.Frame, 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(4, 4, 1192, 792), 10, 10);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.FaceBottom.darker(130));
    painter.drawRoundedRect(QRectF(16, 14, 1168, stripHeight), 6, 6);
    painter.setBrush(colours.Accent);
}

// Panel face in units of 1200 × 800.
void DrawFaceFrame(QPainter& painter, const PANEL_RESOURCE& resource, const Palette& colours)
{
    DrawFaceBase(painter, colours, 44);
    // Filled with the pen and brush left by DrawFaceBase. The title strip runs from 14 to 58, so
    // this accent line at 54 to 57 lies just inside its lower edge.
    painter.drawRect(QRectF(16, 54, 1168, 3));
    DrawCaption(painter, QRectF(32, 14, 700, 44), resource.Caption, 24, colours.Accent,
                Qt::AlignLeft | Qt::AlignVCenter);
    DrawCaption(painter, QRectF(700, 14, 468, 44), colours.Brand, 22, colours.Text,
                Qt::AlignRight | Qt::AlignVCenter);
}

// Works in pixels, with the body and lamp sized as fractions of the picture. The state given by on
// shows only in the lamp, so it has no effect when led is false.
void DrawSwitch(QPainter& painter, int w, int h, const Palette& colours, bool on, bool led)
{
    // The section colour fills the corners that the rounded body leaves free, so that they match
    // the panel section around the switch.
    painter.fillRect(QRectF(0, 0, w, h), colours.Section);
    QRectF body(1.5, 1.5, w - 3, h - 3);
    QLinearGradient shade(0, 0, 0, h);
    shade.setColorAt(0, QColor(150, 150, 150));
    shade.setColorAt(1, QColor(70, 70, 70));
    painter.setPen(QPen(QColor(20, 20, 20), 1.5));
    painter.setBrush(shade);
    double radius = std::min(w, h) * 0.18;
    painter.drawRoundedRect(body, radius, radius);
    if (!led)
        return;
    // The lamp is never lower than 3 pixels: a switch 15 high would give 2.4 and gets 3, one 50
    // high gets 8.
    QRectF lamp(w * 0.25, h * 0.14, w * 0.5, std::max(3.0, h * 0.16));
    QColor light = on ? colours.Accent.lighter(130) : QColor(40, 44, 48);
    // The glow is painted before the lamp, so the lamp's outline stays sharp on top of it. It
    // fades to nothing at 0.35 of the width, which is also the horizontal radius of the ellipse.
    if (on) {
        QRadialGradient glow(lamp.center(), w * 0.35);
        glow.setColorAt(0, colours.Accent.lighter(150));
        glow.setColorAt(1, Qt::transparent);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(lamp.center(), w * 0.35, h * 0.3);
    }
    painter.setPen(QPen(QColor(15, 15, 15), 1));
    painter.setBrush(light);
    painter.drawRoundedRect(lamp, 2, 2);
}

namespace {

// A small deterministic generator, so that every picture looks the same on every run.
class Random {
public:
    // The state is unsigned, so the overflow in the multiplications wraps in a defined way and a
    // negative seed works too.
    explicit Random(int seed) : m_State(static_cast<unsigned>(seed) * 2654435761u + 1u) {}
    // Gives a number from 0 to below - 1, so below must be greater than 0. The lowest eight bits
    // are dropped because in a generator of this form they repeat after short periods.
    int Next(int below)
    {
        m_State = m_State * 1664525u + 1013904223u;
        return static_cast<int>((m_State >> 8) % static_cast<unsigned>(below));
    }

private:
    unsigned m_State;
};

// A dial's ring of the radius and its scale of eleven ticks, from the first angle (degrees from
// straight up) at the step, just outside the ring.
void DrawDialFace(QPainter& painter, QPointF centre, const QPen& ring, double radius, double first, double step,
                  const QPen& ticks)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(ring);
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(ticks);
    // Eleven ticks span ten steps: from -135 at a step of 27 they reach +135, from -128 at 25.4
    // they reach +126. Only the end points are transformed, so the painter's own transformation
    // stays as it was.
    for (int t = 0; t < 11; ++t) {
        QTransform turn;
        turn.translate(centre.x(), centre.y());
        turn.rotate(first + step * t);
        painter.drawLine(turn.map(QPointF(0, -radius - 4)), turn.map(QPointF(0, -radius - 8)));
    }
}

void DrawSection(QPainter& painter, const QRectF& r, const Palette& colours)
{
    painter.setPen(QPen(colours.Frame, 2));
    painter.setBrush(colours.Section);
    painter.drawRoundedRect(r, 8, 8);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.Dim);
    painter.drawRoundedRect(QRectF(r.left() + 8, r.top() + 8, r.width() - 16, 14), 4, 4);
    // A row of dial faces where the section has room for them.
    if (r.height() >= 110) {
        // Each dial takes 80 units after a left margin of 20. A section 360 wide gives 340 / 80 =
        // 4.25, so 4 dials; one that is too narrow gives none.
        int dials = static_cast<int>((r.width() - 20) / 80);
        double y = r.top() + 40 + 30;
        painter.setBrush(Qt::NoBrush);
        for (int i = 0; i < dials; ++i) {
            double x = r.left() + 20 + 80 * i + 40;
            DrawDialFace(painter, QPointF(x, y), QPen(colours.Dim, 3), 26, -135, 27, QPen(colours.Frame, 1));
        }
    }
}

// Fills the face with two or three rows of two to four sections. The resource's Id is the seed, so
// a resource keeps its layout from run to run; adding, removing or reordering calls of Next
// changes the layouts.
void DrawFace(QPainter& painter, const PANEL_RESOURCE& resource, const Palette& colours)
{
    DrawFaceFrame(painter, resource, colours);
    Random random(resource.Id);
    const QRectF area(16, 72, 1168, 712);
    int rows = 2 + random.Next(2);
    double gap = 12;
    double rowHeight = (area.height() - gap * (rows - 1)) / rows;
    for (int row = 0; row < rows; ++row) {
        int columns = 2 + random.Next(3);
        std::vector<int> weights;
        int total = 0;
        for (int c = 0; c < columns; ++c) {
            weights.push_back(2 + random.Next(4));
            total += weights.back();
        }
        // The gaps are taken off before the width is shared out by weight, so each row ends
        // exactly at the right edge. With weights 2, 3 and 5, 1168 - 24 = 1144 is split into
        // 228.8, 343.2 and 572.
        double width = area.width() - gap * (columns - 1);
        double x = area.left();
        double y = area.top() + row * (rowHeight + gap);
        for (int c = 0; c < columns; ++c) {
            double w = width * weights[static_cast<size_t>(c)] / total;
            DrawSection(painter, QRectF(x, y, w, rowHeight), colours);
            x += w + gap;
        }
    }
}

// The sound module's mixer: a strip per part (16, 68 units wide at a pitch of 72) with the fields of
// channel and output, four dials and the place of the part choice.
void DrawMixerFace(QPainter& painter, const PANEL_RESOURCE& resource, const Palette& colours)
{
    DrawFaceFrame(painter, resource, colours);
    const int strips = 16;
    for (int i = 0; i < strips; ++i) {
        // The last strip starts at 20 + 15 * 72 = 1100 and ends at 1168, inside the face's right
        // border.
        const QRectF strip(20 + i * 72, 72, 68, 712);
        painter.setPen(QPen(colours.Frame, 2));
        painter.setBrush(colours.Section);
        painter.drawRoundedRect(strip, 6, 6);
        const double cx = strip.center().x();
        painter.setPen(QPen(colours.Frame, 1.5));
        painter.setBrush(colours.FaceBottom.darker(160));
        for (int k = 0; k < 2; ++k)
            painter.drawRoundedRect(QRectF(strip.left() + 6, 124 + 48 * k, 56, 24), 4, 4);
        painter.setBrush(Qt::NoBrush);
        for (int k = 0; k < 4; ++k)
            DrawDialFace(painter, QPointF(cx, 264 + 106 * k), QPen(colours.Dim.lighter(130), 2), 24, -128, 25.4,
                         QPen(colours.Frame, 1));
        painter.setPen(QPen(colours.Frame, 1.5));
        painter.drawRoundedRect(QRectF(cx - 26, 678, 52, 34), 4, 4);
    }
}

// The cap is drawn upright in both cases; a horizontal one is the same drawing turned by 90
// degrees. The turn stays on the painter, so whatever is drawn after it would be turned as well.
void DrawFaderCap(QPainter& painter, int w, int h, bool vertical)
{
    painter.fillRect(QRectF(0, 0, w, h), QColor(20, 20, 20));
    if (!vertical) {
        // After the shift and turn, a point (x, y) lands at (w - y, x) with the old width. For a
        // cap of 60 × 30 the drawing is 30 wide and 60 high, and its corner (30, 60) lands at (0,
        // 30). The background has to be filled before this, while w and h still describe the
        // image.
        painter.translate(w, 0);
        painter.rotate(90);
        std::swap(w, h);
    }
    QLinearGradient shade(0, 0, w, 0);
    shade.setColorAt(0, QColor(90, 90, 90));
    shade.setColorAt(0.5, QColor(200, 200, 200));
    shade.setColorAt(1, QColor(80, 80, 80));
    painter.setPen(QPen(QColor(10, 10, 10), 1));
    painter.setBrush(shade);
    painter.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 2, 2);
    painter.setPen(QPen(QColor(60, 60, 60), 1));
    // Three grooves on each side of the middle, at 4, 8 and 12 pixels. The middle is left out
    // because the white mark goes there. The distances do not scale, so the outer grooves fit only
    // if the cap is longer than 24 pixels.
    for (int k = -3; k <= 3; ++k)
        if (k != 0)
            painter.drawLine(QPointF(2, h / 2.0 + k * 4), QPointF(w - 2, h / 2.0 + k * 4));
    painter.setPen(QPen(Qt::white, 2));
    painter.drawLine(QPointF(1, h / 2.0), QPointF(w - 1, h / 2.0));
}

void DrawKnob(QPainter& painter, int w, int h, const Palette& colours)
{
    painter.fillRect(QRectF(0, 0, w, h), colours.Section);
    QPointF centre(w / 2.0, h / 2.0);
    double r = std::min(w, h) * 0.42;
    // The bright centre is moved up and left, so the knob looks lit from that side.
    QRadialGradient body(centre - QPointF(r * 0.3, r * 0.3), r * 1.3);
    body.setColorAt(0, QColor(120, 120, 120));
    body.setColorAt(1, QColor(25, 25, 25));
    painter.setPen(QPen(QColor(10, 10, 10), 2));
    painter.setBrush(body);
    painter.drawEllipse(centre, r, r);
    painter.setPen(QPen(colours.Frame, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, r * 0.72, r * 0.72);
    // The pointer is fixed straight up, so the picture shows the knob in one position. Its width
    // is at least 2 pixels, which keeps it visible on small knobs.
    painter.setPen(QPen(Qt::white, std::max(2.0, r * 0.08), Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre, centre - QPointF(0, r * 0.85));
}

void DrawElement(QPainter& painter, const PANEL_RESOURCE& resource, const Palette& colours)
{
    int w = resource.Width;
    int h = resource.Height;
    painter.fillRect(QRectF(0, 0, w, h), colours.FaceBottom);
    // An eighth of the shorter side, at most 4: a side of 24 gives 3, and from 32 upwards it stays
    // 4.
    double margin = std::min(4.0, std::min(w, h) / 8.0);
    painter.setPen(QPen(colours.Frame, 2));
    painter.setBrush(colours.Section);
    painter.drawRoundedRect(QRectF(margin, margin, w - 2 * margin, h - 2 * margin), 6, 6);
    // The caption must not be null here, as strlen reads it at once. An empty one ends the
    // drawing, which also keeps the length from being a zero divisor below.
    size_t length = std::strlen(resource.Caption);
    if (length == 0)
        return;
    // Tall panels carry their caption in the upper part, the rest centred.
    QRectF box(margin + 8, margin + 4, w - 2 * margin - 16, h - 2 * margin - 8);
    if (h > w)
        box.setHeight(std::min(box.height(), w * 0.8));
    // The smallest of three limits: 0.35 of the box height, a width limit and 48. The width limit
    // counts 0.62 of the size per character and lets the text be 1.6 times as long as the box,
    // leaving the rest to word wrap. For a box of 36 × 48 and 12 characters the limits are 16.8,
    // 7.7 and 48, so the text is drawn at 7.
    double pixels = std::min({box.height() * 0.35, box.width() / (0.62 * static_cast<double>(length)) * 1.6, 48.0});
    DrawCaption(painter, box, resource.Caption, pixels, colours.Text.darker(115));
}

// A model badge in units of 263 × 37.
void DrawBadge(QPainter& painter, const PANEL_RESOURCE& resource, const Palette& colours)
{
    // Width and height are scaled separately, so a picture of other proportions stretches the
    // badge and its text instead of leaving a border.
    painter.scale(resource.Width / 263.0, resource.Height / 37.0);
    painter.fillRect(QRectF(0, 0, 263, 37), QColor(10, 10, 10));
    painter.setPen(QPen(colours.Frame, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(1, 1, 261, 35), 6, 6);
    DrawCaption(painter, QRectF(0, 0, 263, 37), resource.Caption, 26, colours.Text);
}

// A sound bank card in units of 100 × 122.
void DrawCard(QPainter& painter, const PANEL_RESOURCE& resource, bool dragged)
{
    static const QColor bands[] = {QColor(60, 110, 200), QColor(60, 160, 90), QColor(220, 140, 40),
                                   QColor(140, 80, 190), QColor(40, 160, 160)};
    const char* caption = resource.Caption;
    // The first match wins, and USER counts anywhere in the caption while the others must stand at
    // its start: "SAMPLE USER" gives 1, "SAMPLE A" gives 2. The result indexes bands, so a new
    // group needs a colour there too. The caption must not be null.
    int group = std::strstr(caption, "USER") ? 1
                : std::strncmp(caption, "SAMPLE", 6) == 0 ? 2
                : std::strncmp(caption, "EXP", 3) == 0 ? 3
                : std::strncmp(caption, "BOARD", 5) == 0 ? 4
                : 0;
    painter.scale(resource.Width / 100.0, resource.Height / 122.0);
    painter.fillRect(QRectF(0, 0, 100, 122), QColor(30, 30, 30));
    QColor card = dragged ? QColor(200, 200, 200) : QColor(235, 232, 224);
    QColor band = dragged ? bands[group].lighter(140) : bands[group];
    painter.setPen(QPen(QColor(10, 10, 10), 1));
    painter.setBrush(card);
    painter.drawRoundedRect(QRectF(3, 3, 94, 116), 6, 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(band);
    painter.drawRect(QRectF(4, 18, 92, 22));
    // The contacts of the board.
    painter.setBrush(QColor(190, 160, 70));
    // The ninth contact starts at 10 + 72 = 82 and ends at 87, inside the card's right edge at 97.
    for (int k = 0; k < 9; ++k)
        painter.drawRect(QRectF(10 + k * 9, 104, 5, 12));
    DrawCaption(painter, QRectF(6, 44, 88, 52), caption, 15, QColor(30, 30, 30));
    DrawCaption(painter, QRectF(6, 18, 88, 22), "BANK", 12, Qt::white);
}

}  // namespace

// Returns a null image if none can be created for the given size, for example with a width of 0,
// so callers have to check for it.
QImage PanelDrawPicture(const PANEL_RESOURCE& resource)
{
    QImage image(resource.Width, resource.Height, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    // The pixels of a new QImage are not initialised. The cover consists of this fill alone, and a
    // kind without a case below would stay black as well.
    image.fill(Qt::black);
    const Palette& colours = PaletteOf(resource.Set);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    switch (resource.Kind) {
    case PanelPicture::Face:
    case PanelPicture::MixerFace:
        // From here on the drawing functions use 1200 × 800 units whatever the image size: at 600
        // × 400 both factors are 0.5.
        painter.scale(resource.Width / 1200.0, resource.Height / 800.0);
        if (resource.Kind == PanelPicture::Face)
            DrawFace(painter, resource, colours);
        else
            DrawMixerFace(painter, resource, colours);
        break;
    case PanelPicture::SwitchOn:
    case PanelPicture::SwitchOff:
        DrawSwitch(painter, resource.Width, resource.Height, colours,
                   resource.Kind == PanelPicture::SwitchOn, true);
        break;
    case PanelPicture::Button:
        DrawSwitch(painter, resource.Width, resource.Height, colours, false, false);
        break;
    case PanelPicture::FaderCapVertical:
    case PanelPicture::FaderCapHorizontal:
        DrawFaderCap(painter, resource.Width, resource.Height,
                     resource.Kind == PanelPicture::FaderCapVertical);
        break;
    case PanelPicture::Knob:
        DrawKnob(painter, resource.Width, resource.Height, colours);
        break;
    case PanelPicture::Element:
        DrawElement(painter, resource, colours);
        break;
    case PanelPicture::Cover:
        break;  // black
    case PanelPicture::Badge:
        DrawBadge(painter, resource, colours);
        break;
    case PanelPicture::Card:
    case PanelPicture::CardDragged:
        DrawCard(painter, resource, resource.Kind == PanelPicture::CardDragged);
        break;
    case PanelPicture::ArrangerPartMain:
    case PanelPicture::ArrangerPartGroup:
    case PanelPicture::ArrangerDrumPart:
    case PanelPicture::ArrangerPartMisc:
    case PanelPicture::ArrangerDrumMisc:
    case PanelPicture::ArrangerSongMixer:
    case PanelPicture::ArrangerToneMixer:
    case PanelPicture::ArrangerStyleMixer:
    case PanelPicture::ArrangerChannelMixer:
    case PanelPicture::ArrangerEffects:
    case PanelPicture::ArrangerStyles:
    case PanelPicture::ArrangerPerformances:
    case PanelPicture::ArrangerSetup:
        painter.scale(resource.Width / 1200.0, resource.Height / 800.0);
        DrawArrangerPage(painter, resource, colours);
        break;
    case PanelPicture::ArrangerCategoryList:
    case PanelPicture::ArrangerNumberGrid:
    case PanelPicture::ArrangerGroup:
    case PanelPicture::ArrangerEqualizerOff:
    case PanelPicture::ArrangerMfxOff:
    case PanelPicture::ArrangerNoMfx:
    case PanelPicture::ArrangerChorusOff:
    case PanelPicture::ArrangerReverbOff:
    case PanelPicture::ArrangerEqBypass:
        // These kinds get the painter unscaled, in image pixels, unlike the arranger pages above.
        DrawArrangerModule(painter, resource, colours);
        break;
    }
    // Painting has to be finished before the image is handed to the caller, because the painter
    // works directly on it.
    painter.end();
    return image;
}
