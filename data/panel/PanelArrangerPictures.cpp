// The recipes of the QL arrangers' pages: the part pages "Main" and "Misc", the mixers (the tone
// mixer with the style control and tone list), the effects, styles, performances and setup pages,
// and the module pictures those pages lay over their background. Each draws, in
// panel units, what lies under the page's controls: dial faces under knobs, tracks under faders,
// wells under switches, fields under value displays, labels and section frames, the strips of a
// mixer at a pitch of 65.1 units, the Misc page's signal flow and keyboard.
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "data/panel/Panel.h"
#include "data/panel/PanelPicturesInternal.h"

namespace {

// ---- Drawing in panel units ------------------------------------------------------------------------

class Draw {
public:
    Draw(QPainter& painter, const Palette& colours) : p(painter), c(colours) {}

    // A section frame with its title in the top-left corner.
    void Section(double x, double y, double w, double h, const char* title = nullptr) const
    {
        // The black of the cover patch, so that a cover the page paints over what does not apply
        // leaves no mark.
        p.setPen(QPen(c.Frame, 1.6));
        p.setBrush(QColor(0, 0, 0));
        p.drawRoundedRect(QRectF(x, y, w, h), 7, 7);
        if (title && *title)
            Label(x + 9, y + 3, w - 18, 14, title, 11, c.Accent, Qt::AlignLeft | Qt::AlignVCenter);
    }
    // A recessed field where a value display shows its text.
    void Field(double left, double top, double right, double bottom) const
    {
        p.setPen(QPen(c.Dim.lighter(130), 1));
        p.setBrush(QColor(30, 28, 26));
        p.drawRoundedRect(QRectF(left, top, right - left, bottom - top), 3, 3);
    }
    // The well a switch's picture sits in.
    void Well(double left, double top, double right, double bottom) const
    {
        p.setPen(QPen(c.Dim, 1.2));
        p.setBrush(QColor(24, 23, 21));
        p.drawRoundedRect(QRectF(left - 2, top - 2, right - left + 4, bottom - top + 4), 4, 4);
    }
    // A lit switch as the arranger's controller pictures draw it (81 x 50), filling the place.
    void LitSwitch(double x, double y, double w, double h) const
    {
        p.save();
        p.translate(x, y);
        p.scale(w / 81.0, h / 50.0);
        DrawSwitch(p, 81, 50, c, true, true);
        p.restore();
    }
    // A dial face round a knob of the radius with its scale; without the scale, a face of the
    // knob's own size, which a cover of the knob's place takes whole.
    void Dial(double x, double y, double r = 22, bool scale = true) const
    {
        p.setPen(QPen(c.Dim.lighter(150), 2.2));
        p.setBrush(QColor(30, 29, 27));
        const double face = scale ? r + 3 : r;
        p.drawEllipse(QPointF(x, y), face, face);
        if (!scale)
            return;
        p.setPen(QPen(c.Frame, 1.1));
        for (int t = 0; t <= 10; ++t) {
            const double a = (-128.0 + t * 25.6) * 3.14159265 / 180.0;
            const double s = std::sin(a), k = std::cos(a);
            p.drawLine(QPointF(x + s * (r + 6), y - k * (r + 6)), QPointF(x + s * (r + 10), y - k * (r + 10)));
        }
    }
    // A fader's slot from one end to the other, with a scale.
    void VerticalTrack(double x, double top, double bottom, int ticks = 10) const
    {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(6, 6, 6));
        p.drawRoundedRect(QRectF(x - 3, top, 6, bottom - top), 3, 3);
        p.setPen(QPen(c.Frame, 1));
        for (int t = 0; t <= ticks; ++t) {
            const double y = top + 8 + (bottom - top - 16) * t / ticks;
            p.drawLine(QPointF(x - 15, y), QPointF(x - 9, y));
        }
    }
    void HorizontalTrack(double left, double right, double y, int ticks = 10) const
    {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(6, 6, 6));
        p.drawRoundedRect(QRectF(left, y - 3, right - left, 6), 3, 3);
        p.setPen(QPen(c.Frame, 1));
        for (int t = 0; t <= ticks; ++t) {
            const double x = left + 8 + (right - left - 16) * t / ticks;
            p.drawLine(QPointF(x, y + 9), QPointF(x, y + 14));
        }
    }
    void Label(double x, double y, double w, double h, const char* text, double pixels, const QColor& colour,
               int align = Qt::AlignCenter) const
    {
        DrawCaption(p, QRectF(x, y, w, h), text, pixels, colour, align);
    }
    // A label centred on x, its top at y.
    void Centred(double x, double y, const char* text, double pixels = 11) const
    {
        Label(x - 60, y, 120, pixels + 4, text, pixels, c.Text.darker(110));
    }
    void Line(QPointF a, QPointF b, double width = 3) const
    {
        p.setPen(QPen(c.Accent.darker(130), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(a, b);
    }
    void Arrow(QPointF a, QPointF b, double width = 3) const
    {
        Line(a, b, width);
        const double angle = std::atan2(b.y() - a.y(), b.x() - a.x());
        QPainterPath head;
        head.moveTo(b);
        head.lineTo(b.x() - 10 * std::cos(angle - 0.45), b.y() - 10 * std::sin(angle - 0.45));
        head.lineTo(b.x() - 10 * std::cos(angle + 0.45), b.y() - 10 * std::sin(angle + 0.45));
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(c.Accent.darker(130));
        p.drawPath(head);
    }
    // A tag on the signal flow: a framed box with a caption.
    void Block(double x, double y, double w, double h, const char* caption) const
    {
        p.setPen(QPen(c.Accent.darker(120), 1.6));
        p.setBrush(c.FaceBottom.darker(120));
        p.drawRoundedRect(QRectF(x, y, w, h), 5, 5);
        if (caption)
            Label(x + 4, y + 2, w - 8, 13, caption, 10, c.Accent, Qt::AlignLeft | Qt::AlignTop);
    }

    QPainter& p;
    const Palette& c;
};

// The page's face: the gradient, frame and a title strip that leaves room for the page's header;
// the page's caption in the strip's top left corner, above the header's fields.
void Face(QPainter& painter, const Palette& colours, const char* title)
{
    DrawFaceBase(painter, colours, 46);
    painter.drawRect(QRectF(16, 60, 1168, 2));
    DrawCaption(painter, QRectF(22, 15, 300, 12), title, 10, colours.Accent, Qt::AlignLeft | Qt::AlignVCenter);
}

// ---- The part strip's controls (both part pages) ---------------------------------------------------------

void PartHeader(const Draw& d)
{
    d.Label(22, 34, 60, 14, "PART", 11, d.c.Dim.lighter(170), Qt::AlignLeft);
    d.Field(64, 28, 156, 56);
    d.Label(178, 34, 64, 14, "MIDI CH", 11, d.c.Dim.lighter(170), Qt::AlignRight);
    d.Field(243, 28, 282, 56);
    d.Label(284, 34, 30, 14, "CTRL", 11, d.c.Dim.lighter(170), Qt::AlignRight);
    d.Field(316, 28, 368, 56);
    d.Label(448, 18, 160, 12, "SOUND", 10, d.c.Dim.lighter(170), Qt::AlignLeft);
    d.Label(712, 18, 40, 12, "FAV.", 10, d.c.Dim.lighter(170), Qt::AlignLeft);
    d.Field(713, 27, 748, 55);
}

// The controller section, at the same place on both part pages.
void ControllerSection(const Draw& d)
{
    d.Section(893, 620, 286, 160, "CONTROLLERS");
    d.Centred(957, 637, "AFTERTOUCH", 10);
    d.Field(901, 647, 1013, 680);
    d.Centred(1043, 637, "C1", 10);
    d.Field(1020, 647, 1066, 680);
    d.Centred(1095, 637, "MONO/POLY", 9);
    d.Field(1072, 647, 1117, 680);
    d.Centred(1146, 637, "OCTAVE", 10);
    d.Field(1123, 647, 1169, 680);
    d.Centred(929, 719, "EXP. PEDAL", 9);
    d.Well(909, 733, 949, 762);
    d.Centred(987, 719, "HOLD", 10);
    d.Field(964, 731, 1010, 764);
    d.Centred(1044, 719, "PORTA", 10);
    d.Well(1024, 733, 1064, 762);
    d.Centred(1094, 719, "TIME", 10);
    d.Field(1071, 731, 1117, 764);
    d.Dial(1143, 743);
}

// The part's equalizer: three gain faders and four fields; dx, dy move it from its Misc place.
void EqualizerSection(const Draw& d, double dx, double dy, double switchX, double switchY, bool main)
{
    d.Section(20 + dx, 370 + dy + (main ? -10 : 0), 290, 256 + (main ? 10 : 0), "EQUALIZER");
    d.Well(switchX, switchY, switchX + 45, switchY + 27);
    d.Label(switchX - 4, switchY + 30, 53, 12, "ON/OFF", 9, d.c.Text.darker(120));
    static const double kFaders[3] = {132, 200, 268};
    static const char* const kNames[3] = {"LOW", "MID", "HIGH"};
    for (int k = 0; k < 3; ++k) {
        d.VerticalTrack(kFaders[k] + dx, 413 + dy, 561 + dy, 6);
        d.Centred(kFaders[k] + dx, 400 + dy, kNames[k], 10);
        d.Field(kFaders[k] + dx - 26, 557 + dy, kFaders[k] + dx + 26, 587 + dy);
    }
    d.Field(113 + dx, 593 + dy, 156 + dx, 616 + dy);
    d.Field(172 + dx, 593 + dy, 224 + dx, 616 + dy);
    d.Field(240 + dx, 593 + dy, 292 + dx, 616 + dy);
    if (main) {
        d.Field(908, 482, 961, 506);
        d.Label(908, 470, 53, 11, "Q", 10, d.c.Text.darker(110));
    } else {
        d.Field(36, 513, 89, 537);
        d.Label(36, 501, 53, 11, "Q", 10, d.c.Text.darker(110));
    }
}

// ---- Main page -----------------------------------------------------------------------------------------

void PartMainPage(const Draw& d, bool group, bool drums)
{
    Face(d.p, d.c, drums ? "PART - DRUMS" : group ? "PART - SUB-PARTS" : "PART");
    PartHeader(d);
    // Paging and the list modes.
    d.Section(22, 74, 136, 256, "LIST");
    static const char* const kPaging[4] = {"PREV", "NEXT", "FIRST", "LAST"};
    static const double kPagingX[4] = {36, 106, 36, 106};
    static const double kPagingY[4] = {127, 127, 178, 178};
    for (int k = 0; k < 4; ++k) {
        d.Well(kPagingX[k], kPagingY[k], kPagingX[k] + 41, kPagingY[k] + 25);
        d.Label(kPagingX[k] - 10, kPagingY[k] - 15, 61, 12, kPaging[k], 9, d.c.Text.darker(110));
    }
    static const char* const kModes[4] = {"CATEGORY", "CAT. SET", "NUMBER", "FAVOURITE"};
    for (int k = 0; k < 4; ++k) {
        const double x = k % 2 ? 105 : 35;
        const double y = k < 2 ? 247 : 295;
        d.Well(x, y, x + 43, y + 26);
        d.Label(x - 14, y - 14, 71, 12, kModes[k], 8, d.c.Text.darker(110));
    }
    // The sound list: five columns of seven.
    d.Section(160, 74, 1020, 256, group ? "SUB-PARTS" : "SOUNDS");
    for (int k = 0; k < 5; ++k)
        for (int r = 0; r < 7; ++r)
            d.Field(173 + 198 * k, 88 + 34 * r, 364 + 198 * k, 113 + 34 * r);

    if (group) {
        // The sub-parts' received sounds, one line under each.
        d.Section(160, 430, 1020, 256, "RECEIVED SOUNDS");
        for (int k = 0; k < 5; ++k)
            for (int r = 0; r < 7; ++r)
                d.Field(173 + 198 * k, 444 + 34 * r, 364 + 198 * k, 469 + 34 * r);
        return;
    }
    // Sound selection (the mode's pictures and buttons go over it).
    d.Section(26, 336, 857, 211, "SOUND SELECTION");
    d.Label(26, 420, 857, 40, drums ? "DRUM SETS" : "CHOOSE A LIST MODE", 22, d.c.Dim.lighter(140));
    // The part's levels.
    d.Section(20, 556, 392, 230, "PART");
    d.Label(40, 570, 70, 14, "MFX", 11, d.c.Text.darker(110), Qt::AlignRight);
    d.Field(115, 562, 160, 592);
    d.Field(168, 562, 350, 592);
    d.Well(358, 562, 400, 587);
    d.Label(352, 590, 54, 12, "EDIT", 9, d.c.Text.darker(110));
    static const char* const kLevels[4] = {"VOLUME", "PAN", "CHORUS", "REVERB"};
    for (int i = 0; i < 4; ++i) {
        const double y = 646 + 36 * i;
        d.Label(28, y - 8, 96, 16, kLevels[i], 11, d.c.Text.darker(110), Qt::AlignLeft | Qt::AlignVCenter);
        d.HorizontalTrack(128, 340, y);
        d.Field(347, y - 10, 400, y + 12);
    }
    // Sound edit and pitch.
    d.Section(420, 556, 466, 230, "SOUND EDIT");
    struct KNOB {
        double x, y;
        const char* name;
    };
    static const KNOB kKnobs[11] = {{634, 622, "ATTACK"},   {692, 622, "DECAY"},     {750, 622, "RELEASE"},
                                    {634, 718, "VIB. RATE"}, {692, 718, "VIB. DEPTH"}, {750, 718, "VIB. DELAY"},
                                    {482, 718, "CUTOFF"},    {540, 718, "RESONANCE"}, {540, 622, "EXPRESSION"},
                                    {835, 623, "COARSE"},    {835, 719, "FINE"}};
    for (const KNOB& k : kKnobs) {
        d.Dial(k.x, k.y);
        d.Centred(k.x, k.y - 48, k.name, 9);
    }
    d.Label(790, 565, 90, 14, "PITCH", 11, d.c.Accent, Qt::AlignCenter);
    EqualizerSection(d, 872, -31, 910, 408, true);
    ControllerSection(d);
}

// ---- Effect boxes (the effects page, the mixers and the Misc page) --------------------------------------------

// An MFX box laid out at (x, y). A page covers a box its model lacks from x + 8 to x + 225: the frame
// lies just outside. The part page's box has no on switch and its frame takes the whole place (the
// page covers its inside when the part has no MFX).
void MfxBox(const Draw& d, double x, double y, const char* title, double height = 172, bool partPage = false)
{
    if (partPage)
        d.Section(x, y, 238, height, title);
    else
        d.Section(x + 5, y - 1.5, 223, height + 3, title);
    if (!partPage) {
        d.Well(x + 11, y + 57, x + 51, y + 84);
        d.Label(x + 5, y + 86, 52, 12, "ON/OFF", 9, d.c.Text.darker(120));
    }
    for (int k = 0; k < 3; ++k) {
        d.Dial(x + 89 + 51 * k, y + 48);
        d.Field(x + 69 + 51 * k, y + 76, x + 112 + 51 * k, y + 98);
        d.Centred(x + 89 + 51 * k, y + 100, PANEL_MFX_KNOB_CAPTIONS[k], 8);
    }
    d.Field(x + 67, y + 124, x + 217, y + 154);
    d.Well(x + 11, y + 127, x + 50, y + 152);
    d.Label(x + 5, y + 155, 52, 12, "EDIT", 9, d.c.Text.darker(120));
}

// A reverb (i 0) and a chorus box of a section laid out from x (as the page lays them out). A chorus
// type without a second level covers that knob with its label and field (the knob's bounds widened
// to 3 left, 20 up, 9 right and 30 down).
void ReverbChorus(const Draw& d, double x, double y, double step, const char* reverb, const char* chorus)
{
    x += 10;
    for (int i = 0; i < 2; ++i) {
        const double bx = x + i * step;
        // The frame from bx - 8 to bx + 209, round the box's controls.
        d.Section(bx - 8, y, 217, 180, i == 0 ? reverb : chorus);
        d.Well(bx, y + 45, bx + 40, y + 68);
        d.Label(bx - 6, y + 70, 52, 12, "ON/OFF", 9, d.c.Text.darker(120));
        d.Field(bx + 64, y + 42, bx + 207, y + 73);
        d.Dial(bx + 95, y + 122, 22, false);
        d.Dial(bx + 170, y + 122, 22, false);
        d.Field(bx + 69, y + 148, bx + 124, y + 172);
        d.Field(bx + 144, y + 148, bx + 199, y + 172);
        const char* const* captions = i == 0 ? PANEL_REVERB_KNOB_CAPTIONS : PANEL_CHORUS_KNOB_CAPTIONS;
        d.Centred(bx + 95, y + 84, captions[0], 8);
        d.Centred(bx + 170, y + 84, captions[1], 8);
        d.Well(bx + 2, y + 146, bx + 38, y + 167);
        d.Label(bx - 4, y + 169, 48, 10, "EDIT", 8, d.c.Text.darker(120));
    }
}

// ---- Misc page: the signal flow, the effect sections, the key and velocity ranges --------------------------

void Keyboard(const Draw& d, double left, double right, double top, double bottom)
{
    // 75 white keys over the range of the key values 0 to 127.
    const int whites = 75;
    const double w = (right - left) / whites;
    d.p.setPen(QPen(QColor(40, 40, 40), 0.8));
    d.p.setBrush(QColor(236, 232, 222));
    for (int k = 0; k < whites; ++k)
        d.p.drawRect(QRectF(left + k * w, top, w, bottom - top));
    d.p.setBrush(QColor(18, 18, 18));
    static const bool kBlack[7] = {true, true, false, true, true, true, false};
    for (int k = 0; k < whites - 1; ++k)
        if (kBlack[k % 7])
            d.p.drawRect(QRectF(left + (k + 0.65) * w, top, w * 0.7, (bottom - top) * 0.6));
}

void PartMiscPage(const Draw& d, bool drums)
{
    Face(d.p, d.c, drums ? "PART MISC - DRUMS" : "PART MISC");
    PartHeader(d);
    if (drums) {
        d.Section(40, 120, 1120, 600);
        d.Label(40, 380, 1120, 60, "THE DRUM PART HAS ITS SETTINGS ON ITS MAIN PAGE", 26, d.c.Dim.lighter(150));
        return;
    }
    // The signal flow.
    d.Section(30, 70, 1143, 300, "SIGNAL FLOW");
    d.Block(40, 110, 265, 130, "PART");
    d.Field(83, 124, 143, 148);
    d.Field(43, 153, 140, 177);
    d.Label(178, 140, 100, 12, "EQUALIZER", 9, d.c.Text.darker(120), Qt::AlignLeft);
    d.Field(178, 153, 277, 175);
    // The dry path: through the dry level, then into the MFX or straight to the output.
    d.Line(QPointF(305, 151), QPointF(380, 151));
    d.Dial(407, 151);
    d.Centred(407, 114, "DRY", 9);
    // The split left of x 529, where the page covers the path it does not take.
    d.Line(QPointF(432, 151), QPointF(527, 151));
    d.Line(QPointF(527, 151), QPointF(527, 93));
    d.Arrow(QPointF(527, 93), QPointF(1150, 93));
    d.Line(QPointF(527, 132), QPointF(576, 132));
    d.Label(476, 100, 50, 12, "OUT", 9, d.c.Text.darker(120));
    d.Field(477, 113, 519, 139);
    // Sends to chorus and reverb.
    d.Line(QPointF(330, 151), QPointF(330, 323));
    d.Line(QPointF(330, 237), QPointF(380, 237));
    d.Line(QPointF(330, 323), QPointF(380, 323));
    d.Dial(407, 237);
    d.Centred(407, 200, "TO CHORUS", 9);
    d.Dial(407, 323);
    d.Centred(407, 286, "TO REVERB", 9);
    d.Line(QPointF(432, 237), QPointF(720, 253));
    d.Line(QPointF(432, 323), QPointF(868, 338));
    d.Line(QPointF(540, 170), QPointF(540, 300));
    // The MFX and its levels.
    d.Block(570, 104, 104, 60, "MFX");
    d.Field(626, 108, 670, 132);
    d.Field(574, 136, 670, 160);
    d.Line(QPointF(674, 135), QPointF(764, 135));
    d.Dial(789, 135);
    d.Centred(789, 98, "MFX LEVEL", 9);
    d.Arrow(QPointF(814, 135), QPointF(1150, 135));
    d.Line(QPointF(610, 164), QPointF(610, 305));
    d.Line(QPointF(610, 220), QPointF(618, 220));
    d.Line(QPointF(610, 305), QPointF(618, 305));
    d.Dial(643, 220);
    d.Centred(643, 183, "TO CHORUS", 9);
    d.Dial(643, 305);
    d.Centred(643, 268, "TO REVERB", 9);
    // Chorus and reverb with their levels and the chorus's output.
    d.Block(719, 230, 100, 40, "CHORUS");
    d.Field(721, 241, 818, 265);
    d.Line(QPointF(819, 241), QPointF(910, 241));
    d.Dial(935, 241);
    d.Centred(935, 204, "CHO LEVEL", 9);
    d.Label(995, 230, 56, 12, "OUTPUT", 9, d.c.Text.darker(120));
    d.Field(1001, 241, 1043, 265);
    d.Arrow(QPointF(1043, 237), QPointF(1150, 237));
    // The chorus's output into the reverb.
    d.Line(QPointF(1062, 258), QPointF(1062, 280));
    d.Line(QPointF(1062, 280), QPointF(847, 280));
    d.Line(QPointF(847, 280), QPointF(847, 308));
    d.Arrow(QPointF(847, 300), QPointF(866, 318));
    d.Block(866, 315, 100, 40, "REVERB");
    d.Field(868, 326, 965, 350);
    d.Line(QPointF(966, 326), QPointF(1047, 326));
    d.Dial(1072, 326);
    d.Centred(1072, 289, "REV LEVEL", 9);
    d.Arrow(QPointF(1097, 326), QPointF(1150, 326));
    d.Block(1150, 86, 18, 254, nullptr);
    d.Label(1118, 345, 52, 12, "MAIN", 9, d.c.Accent);

    // The equalizer, the MFX, chorus and reverb sections.
    EqualizerSection(d, 0, 0, 38, 439, false);
    MfxBox(d, 318, 393, "MFX", 180, true);
    ReverbChorus(d, 789, 377, -235, "REVERB", "CHORUS");

    // The key range over the keyboard and the velocity range.
    d.Section(316, 632, 566, 154, "KEYS");
    static const double kKeyX[4] = {407, 536, 672, 793};
    static const double kKeyText[4] = {354, 486, 727, 849};
    static const char* const kKeys[4] = {"LOWER", "FADE LOWER", "FADE UPPER", "UPPER"};
    // A tone part's page covers the fade knobs with their labels (450 to 580 and 640 to 770, 643 to
    // 705).
    for (int k = 0; k < 4; ++k) {
        d.Dial(kKeyX[k], 675, 22, false);
        d.Centred(kKeyText[k], 660, kKeys[k], 8);
    }
    Keyboard(d, 327, 873, 718, 782);
    d.Section(22, 632, 286, 154, "VELOCITY");
    static const double kVelocityX[5] = {55, 115, 167, 219, 271};
    static const char* const kVelocity[5] = {"OFFSET", "LOWER", "FADE L", "FADE U", "UPPER"};
    // A tone part's page covers the row with its labels (30 to 300, 670 to 755).
    for (int k = 0; k < 5; ++k) {
        d.Dial(kVelocityX[k], 705, 22, false);
        d.Label(kVelocityX[k] - 25, 670, 50, 10, kVelocity[k], 8, d.c.Text.darker(110));
    }
    ControllerSection(d);
}

// ---- Effects ------------------------------------------------------------------------------------------------

void EffectsPage(const Draw& d)
{
    Face(d.p, d.c, "EFFECTS");
    d.Label(190, 30, 92, 20, "PERF. CH", 11, d.c.Dim.lighter(170), Qt::AlignRight | Qt::AlignVCenter);
    d.Field(289, 26, 341, 54);
    d.Label(22, 68, 460, 16, "TONE PARTS", 13, d.c.Accent, Qt::AlignLeft);
    d.Label(490, 68, 690, 16, "SONG AND STYLE PARTS", 13, d.c.Accent, Qt::AlignLeft);
    ReverbChorus(d, 25, 101, 232, "TONE REVERB", "TONE CHORUS");
    ReverbChorus(d, 492, 101, 232, "REVERB", "CHORUS");
    // Each MFX a column down to the page's foot (a model without the block covers it whole).
    static const char* const kTone[2] = {"MFX 1", "MFX 2"};
    for (int k = 0; k < 2; ++k)
        MfxBox(d, 22 + 231 * k, 290, kTone[k], 450);
    static const char* const kStyle[3] = {"MFX A", "MFX B", "MFX C"};
    for (int k = 0; k < 3; ++k)
        MfxBox(d, 490 + 231 * k, 290, kStyle[k], 450);
}

// ---- Mixers -------------------------------------------------------------------------------------------------

int StripX(int strip, bool last)
{
    return (last ? 68 : 40) + static_cast<int>(65.1 * strip);
}

// A part's strip; the last one (master or style volume) has a channel and a fader only.
void Strip(const Draw& d, int x, bool master)
{
    d.p.setPen(QPen(d.c.Frame, 1.4));
    d.p.setBrush(master ? d.c.Dim.darker(110) : QColor(13, 12, 11));
    d.p.drawRoundedRect(QRectF(x, 87, 57, 660), 5, 5);
    d.Label(x, 116, 57, 11, "CH", 8, d.c.Dim.lighter(160));
    d.Field(x + 4, 129, x + 49, 153);
    if (master) {
        d.VerticalTrack(x + 36, 520, 740, 10);
        return;
    }
    d.Label(x, 161, 57, 11, "MFX", 8, d.c.Dim.lighter(160));
    d.Field(x + 4, 174, x + 49, 198);
    d.Well(x + 6, 220, x + 47, 245);
    d.Label(x, 247, 57, 10, "EQ", 7, d.c.Dim.lighter(160));
    static const double kY[3] = {297, 366, 435};
    static const char* const kNames[3] = {"CHORUS", "REVERB", "PAN"};
    for (int k = 0; k < 3; ++k) {
        d.Dial(x + 26, kY[k], 20);
        d.Label(x, kY[k] + 26, 57, 10, kNames[k], 7, d.c.Dim.lighter(160));
    }
    d.Well(x + 6, 483, x + 47, 507);
    d.Label(x, 470, 57, 10, "RX", 7, d.c.Dim.lighter(160));
    d.VerticalTrack(x + 36, 520, 740, 10);
}

void StyleControlSection(const Draw& d);

// The strips of a mixer (from the first used one), the detail line and, where the page has them,
// the effect sections on its left.
void MixerPage(const Draw& d, const char* title, int firstStrip, bool effectsTone, bool effectsStyle, bool labels)
{
    Face(d.p, d.c, title);
    d.Label(22, 36, 105, 14, "SELECTED", 10, d.c.Dim.lighter(170), Qt::AlignLeft);
    d.Field(133, 30, 205, 59);
    d.Field(237, 30, 440, 59);
    static const char* const kColumns[4] = {"VOL", "PAN", "REV", "CHO"};
    static const double kColumnX[4] = {446, 526, 605, 703};
    for (int k = 0; k < 4; ++k) {
        d.Label(kColumnX[k], 18, 50, 11, kColumns[k], 9, d.c.Dim.lighter(170), Qt::AlignLeft);
        d.Field(kColumnX[k], 30, kColumnX[k] + 52, 59);
    }
    for (int f = firstStrip; f < 17; ++f) {
        const bool last = f == 16;
        Strip(d, StripX(f, last), last);
        if (labels) {
            char number[8];
            std::snprintf(number, sizeof number, "%02d", f + 1);
            // The page prints the numbers; the plate under them stays light.
            d.p.setPen(Qt::NoPen);
            d.p.setBrush(d.c.Text.darker(115));
            d.p.drawRoundedRect(QRectF(StripX(f, last) + 4, 89, 49, 22), 4, 4);
        }
    }
    if (effectsTone) {
        StyleControlSection(d);
        // The receive switches of the style parts in the last strip.
        static const char* const kStyleParts[8] = {"DRUMS", "BASS", "ACC 1", "ACC 2", "ACC 3", "ACC 4", "ACC 5",
                                                   "ACC 6"};
        const int x = StripX(16, true);
        for (int k = 0; k < 8; ++k) {
            d.Well(x + 6, 172 + 44 * k, x + 48, 196 + 44 * k);
            d.Label(x, 198 + 44 * k, 57, 10, kStyleParts[k], 7, d.c.Text.darker(110));
        }
        // Between the tone list and the strips: the MFX boxes side by side, reverb and chorus below.
        for (int k = 0; k < 2; ++k)
            MfxBox(d, 174 + 223 * k, 382, k == 0 ? "MFX 1" : "MFX 2");
        ReverbChorus(d, 180, 566, 223, "TONE REVERB", "TONE CHORUS");
    }
    if (effectsStyle) {
        MfxBox(d, 292, 212, "MFX A");
        MfxBox(d, 43, 386, "MFX B");
        MfxBox(d, 292, 386, "MFX C");
        ReverbChorus(d, 43, 560, 249, "REVERB", "CHORUS");
    }
}

// ---- Module pictures ------------------------------------------------------------------------------------------

constexpr double kColumnX[14] = {9, 70, 130, 190, 251, 311, 371, 432, 492, 552, 613, 673, 733, 794};
constexpr const char* kCategories[2][14] = {
    {"Ac.Piano", "E.Piano", "Keyboards", "Bell&Mallet", "Organ", "Accordion", "Ac.Guitar", "Ac.Bass",
     "E.Bass", "Synth Bass", "Dist.Guitar", "Beat&Groove", "Layer", "Ethnic"},
    {"Hit", "Orchestra", "Choir", "Horn", "Trumpet", "Trombone", "Synth Brass", "Sax", "Reed", "Flute",
     "Synth Lead", "Synth Pad", "Synth FX", "Special"}};

// The selection area's plate at its own size (857 x 220, at (26, 327) on the page).
void SelectionPlate(const Draw& d, const char* title)
{
    d.p.fillRect(QRectF(0, 0, 857, 220), d.c.Section);
    d.p.setPen(QPen(d.c.Frame, 2));
    d.p.setBrush(Qt::NoBrush);
    d.p.drawRoundedRect(QRectF(1, 1, 855, 218), 7, 7);
    d.Label(10, 4, 400, 16, title, 12, d.c.Accent, Qt::AlignLeft | Qt::AlignVCenter);
}

void CategoryList(const Draw& d)
{
    SelectionPlate(d, "CATEGORY");
    for (int row = 0; row < 2; ++row) {
        const double top = row == 0 ? 44 : 132;
        for (int k = 0; k < 14; ++k) {
            const double x = kColumnX[k] - 1;
            d.Well(x + 1, top + 1, x + 58, top + 24);
            d.Label(x - 4, top + 28, 68, 14, kCategories[row][k], 9, d.c.Text.darker(105));
        }
    }
}

void NumberGrid(const Draw& d)
{
    SelectionPlate(d, "NUMBER");
    char text[8];
    for (int row = 0; row < 2; ++row) {
        const double top = row == 0 ? 44 : 132;
        for (int k = 0; k < 8; ++k) {
            const double x = kColumnX[k] - 1;
            d.Well(x + 1, top + 1, x + 58, top + 24);
            std::snprintf(text, sizeof text, "%d", k + 1 + 8 * row);
            d.Label(x - 4, top + 28, 68, 14, text, 10, d.c.Text.darker(105));
        }
    }
    d.Label(10, 196, 460, 16, "GROUP", 11, d.c.Dim.lighter(160), Qt::AlignLeft);
}

// The programs of a group under the number buttons (246 x 165, at (635, 371) on the page).
void GroupGrid(const Draw& d, int group)
{
    d.p.fillRect(QRectF(0, 0, 246, 165), d.c.Section.darker(110));
    d.p.setPen(QPen(d.c.Accent.darker(140), 1.5));
    d.p.setBrush(Qt::NoBrush);
    d.p.drawRoundedRect(QRectF(1, 1, 244, 163), 5, 5);
    char text[16];
    for (int row = 0; row < 2; ++row) {
        const double top = row == 0 ? 2 : 90;
        for (int k = 0; k < 4; ++k) {
            const double x = kColumnX[10 + k] + 25 - 635;
            d.Well(x, top, x + 57, top + 23);
            std::snprintf(text, sizeof text, "PC %03d", group * 8 + k + 4 * row);
            d.Label(x - 6, top + 27, 70, 14, text, 9, d.c.Text.darker(105));
        }
    }
    std::snprintf(text, sizeof text, "GROUP %d", group + 1);
    d.Label(6, 146, 234, 16, text, 11, d.c.Accent, Qt::AlignLeft | Qt::AlignVCenter);
}

// ---- The instrument subpages of the style control and the lists ---------------------------------------------

constexpr const char* kStyleCategories[28] = {
    "Beat",   "Live",     "Rock",  "Disco",    "Ballroom", "50 & 60", "Jazz",     "Latin",  "BOSSA", "World",
    "Country", "Asia",    "Piano", "User",     "Ballad",   "Unplug",  "SlowRock", "Techno", "RockRoll",
    "Big Band", "Swing",  "Soul",  "Reggae",   "Local",    "Gospel",  "Africa",   "No Drums", "Classic"};

// A labelled well under a switch or a hot spot, the label below it (inside: in its lower part).
void Button(const Draw& d, double left, double top, double right, double bottom, const char* label,
            double pixels = 8, bool inside = false)
{
    d.Well(left, top, right, bottom);
    if (!label || !*label)
        return;
    const double y = inside ? bottom - pixels - 6 : bottom + 3;
    d.Label(left - 14, y, right - left + 28, pixels + 3, label, pixels, d.c.Text.darker(110));
}

// The grid of 35 fields, its paging buttons and the two rows of selector wells with their names.
void ListGrid(const Draw& d, const char* title, const char* const names[28], const char* modeTitle,
              double modeTop)
{
    d.Section(160, 70, 1010, 262, title);
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 7; ++r)
            d.Field(173 + 198 * c, 88 + 34 * r, 364 + 198 * c, 113 + 34 * r);
    d.Section(24, 100, 132, 118, "PAGE");
    Button(d, 36, 127, 77, 152, "BACK");
    Button(d, 106, 127, 147, 152, "NEXT");
    Button(d, 36, 178, 77, 203, "FIRST");
    Button(d, 106, 178, 147, 203, "LAST");
    d.Section(24, modeTop - 24, 132, 70, modeTitle);
    Button(d, 35, modeTop, 78, modeTop + 27, "SINGLE");
    Button(d, 105, modeTop, 148, modeTop + 27, "MULTI");
    d.Section(24, 369, 846, 181);
    for (int row = 0; row < 2; ++row) {
        const double bottom = row == 0 ? 441 : 529;
        for (int k = 0; k < 14; ++k) {
            const double x = kColumnX[k];
            d.Well(x + 26, bottom - 65, x + 76, bottom);
            d.Label(x + 14, bottom + 2, 74, 12, names[14 * row + k], 9, d.c.Text.darker(105));
        }
    }
}

// The variation, intro, ending, sync and fill-in buttons of a style control section.
void StyleButtons(const Draw& d, const double rows[3], const double lefts[4], const char* const labels[3][4],
                  bool inside = false)
{
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 4; ++i)
            if (labels[r][i])
                Button(d, lefts[i], rows[r], lefts[i] + 54, rows[r] + 66, labels[r][i], 8, inside);
}

void StylesPage(const Draw& d)
{
    Face(d.p, d.c, "STYLES");
    d.Label(96, 33, 48, 14, "TX CH", 10, d.c.Dim.lighter(170), Qt::AlignLeft);
    d.Field(145, 30, 180, 54);
    d.Label(196, 33, 48, 14, "RX CH", 10, d.c.Dim.lighter(170), Qt::AlignLeft);
    d.Field(245, 30, 280, 54);
    d.Field(375, 23, 720, 52);
    ListGrid(d, "STYLES", kStyleCategories, "CATEGORY MODE", 326);
    d.Section(24, 224, 132, 60, "DISPLAY FILTER");
    Button(d, 35, 251, 78, 277, "TEMPO");
    Button(d, 105, 251, 148, 277, "MEASURE");
    // The lists and the tempo.
    d.Section(24, 560, 266, 228, "TEMPO");
    Button(d, 105, 637, 150, 692, "DOWN");
    Button(d, 220, 637, 265, 692, "UP");
    Button(d, 34, 664, 72, 686, "RITARD.");
    d.Field(156, 628, 213, 672);
    Button(d, 222, 735, 262, 761, "HOLD");
    d.Label(55, 722, 155, 12, "ARRANGER TYPE", 9, d.c.Dim.lighter(170), Qt::AlignLeft);
    d.Field(55, 737, 210, 762);
    Button(d, 218, 568, 257, 590, "LIST");
    d.Section(290, 560, 630, 228, "STYLE LISTS");
    d.Field(430, 565, 890, 595);
    Button(d, 297, 648, 337, 672, "USB");
    d.Field(430, 676, 890, 700);
    Button(d, 297, 718, 337, 756, "PERF.");
    d.Field(430, 745, 890, 769);
    // The style control.
    d.Section(900, 370, 275, 418, "STYLE CONTROL");
    const double rows[3] = {392, 484, 575};
    const double lefts[4] = {911, 971, 1047, 1107};
    const char* const labels[3][4] = {{"VAR 1", "VAR 2", "VAR 3", "VAR 4"},
                                      {"INTRO", "ENDING", "SYNC ST", "SYNC S/S"},
                                      {"AUTO FILL", "HALF BAR", nullptr, "BASS INV"}};
    StyleButtons(d, rows, lefts, labels);
    static const double kPartX[8] = {906, 960, 1015, 1015, 1068, 1068, 1121, 1121};
    static const double kPartY[8] = {731, 731, 685, 731, 685, 731, 685, 731};
    static const char* const kParts[8] = {"DRUMS", "BASS", "ACC 1", "ACC 2", "ACC 3", "ACC 4", "ACC 5", "ACC 6"};
    for (int k = 0; k < 8; ++k)
        Button(d, kPartX[k], kPartY[k], kPartX[k] + 42, kPartY[k] + 34, kParts[k], 7);
}

void PerformancesPage(const Draw& d)
{
    static constexpr const char* kLetters[28] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J",
                                                 "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T",
                                                 "U", "V", "W", "X", "Y", "Z", "DIGI", "SYM"};
    Face(d.p, d.c, "PERFORMANCES");
    d.Label(60, 33, 78, 14, "TX CH", 10, d.c.Dim.lighter(170), Qt::AlignRight);
    d.Field(139, 30, 166, 54);
    d.Label(176, 33, 44, 14, "RX CH", 10, d.c.Dim.lighter(170), Qt::AlignLeft);
    d.Field(222, 30, 250, 54);
    d.Field(380, 23, 720, 52);
    ListGrid(d, "PERFORMANCES", kLetters, "DISPLAY MODE", 247);
    d.Section(24, 555, 842, 213, "PERFORMANCE LIST");
    d.Field(90, 578, 650, 604);
    d.Label(667, 568, 60, 12, "MIDI SET", 9, d.c.Dim.lighter(170), Qt::AlignLeft);
    d.Field(667, 584, 717, 605);
    d.Field(165, 668, 660, 694);
    Button(d, 35, 670, 78, 696, "LOAD");
    Button(d, 105, 670, 148, 696, "SAVE");
    Button(d, 35, 722, 78, 748, "IMPORT");
    Button(d, 105, 722, 148, 748, "EXPORT");
    d.Field(175, 720, 230, 746);
    Button(d, 354, 722, 397, 748, "BANK & PC");
    Button(d, 536, 722, 579, 748, "CONTENT");
    d.Label(680, 645, 170, 14, "PERFORMANCE", 11, d.c.Accent, Qt::AlignLeft);
    Button(d, 685, 670, 711, 696, "WRITE");
    Button(d, 755, 670, 781, 696, "WRITE AS");
    Button(d, 825, 670, 851, 696, "EXPORT");
    Button(d, 685, 722, 711, 748, "DELETE");
    Button(d, 755, 722, 781, 748, "RENAME");
    Button(d, 825, 722, 851, 748, "IMPORT");
    d.Section(896, 360, 270, 260, "USB MEMORY");
    Button(d, 910, 387, 953, 413, "AT THE QL");
    // Name mode: neither button draws, and this one shows lit.
    d.p.setPen(Qt::NoPen);
    d.p.setBrush(d.c.Accent);
    d.p.drawRoundedRect(QRectF(918, 390, 27, 5), 2, 2);
    Button(d, 910, 567, 953, 593, "AT THE PC");
}

void SetupPage(const Draw& d)
{
    Face(d.p, d.c, "SETUP");
    struct SPOT {
        double left, top, right, bottom;
        const char* label;
    };
    d.Section(40, 80, 440, 340, "MIDI");
    static const SPOT kSpots[] = {
        {59, 110, 99, 135, "SOUND MODE"}, {190, 110, 230, 135, "INIT PARTS"}, {282, 110, 320, 135, "RESET CC"},
        {347, 110, 385, 135, "SOUND OFF"}, {412, 110, 459, 135, "LOCAL"},     {282, 332, 320, 357, "GM OFF"},
        {282, 376, 320, 401, "GM1 ON"},    {347, 376, 385, 401, "GM2 ON"},    {412, 332, 459, 357, "GS RESET"},
        {412, 376, 459, 401, "GS EXIT"},   {347, 194, 385, 219, "RX OFF"},    {347, 241, 385, 266, "RX ON"},
        {412, 241, 459, 266, "INIT RX"},   {59, 194, 99, 219, "OFF"},         {59, 241, 99, 266, "ON"},
        {125, 194, 165, 219, "RX OFF"},    {125, 241, 165, 266, "RX ON"},     {190, 241, 230, 266, "INIT RX"},
        {59, 332, 99, 357, "OFF"},         {59, 376, 99, 401, "ON"},          {125, 332, 165, 357, "RX OFF"},
        {125, 376, 165, 401, "RX ON"},     {190, 376, 230, 401, "INIT RX"},
    };
    for (const SPOT& s : kSpots)
        Button(d, s.left, s.top, s.right, s.bottom, s.label, 8);
    d.Label(48, 174, 190, 12, "TONE PARTS", 9, d.c.Accent, Qt::AlignLeft);
    d.Label(340, 174, 140, 12, "SONG PARTS", 9, d.c.Accent, Qt::AlignLeft);
    d.Label(48, 312, 190, 12, "STYLE PARTS", 9, d.c.Accent, Qt::AlignLeft);
    d.Label(276, 312, 200, 12, "GENERAL MIDI / GS", 9, d.c.Accent, Qt::AlignLeft);
    // Controllers.
    d.Section(40, 440, 440, 186, "CONTROLLERS");
    d.Label(90, 470, 110, 12, "BASIC CH", 9, d.c.Dim.lighter(170), Qt::AlignLeft);
    d.Field(210, 462, 236, 488);
    d.Label(272, 470, 96, 12, "FOR TONES", 9, d.c.Dim.lighter(170), Qt::AlignRight);
    d.Field(370, 462, 470, 488);
    for (int k = 0; k < 4; ++k) {
        const double e = 502 + 31 * k;
        char text[8];
        std::snprintf(text, sizeof text, "CTRL %d", k + 1);
        d.Label(44, e - 2, 40, 12, text, 8, d.c.Dim.lighter(170), Qt::AlignLeft);
        d.Field(85, e - 6, 236, e + 18);
        d.Field(319, e - 6, 470, e + 18);
    }
    // Split and Harmovia.
    d.Section(24, 660, 470, 120, "SPLIT / HARMOVIA");
    Button(d, 40, 687, 78, 709, "SPLIT");
    Button(d, 40, 735, 78, 759, "HOLD");
    d.Dial(134, 706);
    Button(d, 206, 687, 246, 709, "HARMOVIA");
    d.Field(199, 732, 326, 759);
    d.Dial(363, 706);
    d.Centred(363, 678, "VOLUME", 8);
    d.Dial(437, 706);
    d.Centred(437, 678, "THRESHOLD", 8);
    // Mastering equalizer and compressor.
    d.Section(500, 81, 292, 505, "MASTERING EQ");
    d.Label(560, 20, 140, 12, "MASTERING", 9, d.c.Accent);
    Button(d, 612, 47, 650, 69, "EQ", 7);
    Button(d, 672, 47, 710, 69, "COMP", 7);
    // The two mastering switches draw only while off (over the notes that the instrument runs the
    // section); the picture shows them lit.
    d.LitSwitch(612, 47, 38, 23);
    d.LitSwitch(672, 47, 38, 23);
    Button(d, 517, 129, 564, 155, "ON/OFF");
    d.Field(602, 129, 773, 156);
    d.Dial(608, 204);
    d.Centred(608, 236, "GAIN", 8);
    d.Dial(738, 204);
    d.Centred(738, 236, "LEVEL", 8);
    d.VerticalTrack(611, 295, 415);
    d.VerticalTrack(679, 295, 415);
    d.VerticalTrack(748, 293, 417);
    for (double x : {594.0, 653.0, 721.0})
        d.Field(x, 461, x + 48, 480);
    d.Field(517, 381, 566, 401);
    d.Section(798, 81, 289, 700, "MASTERING COMPRESSOR");
    Button(d, 817, 129, 863, 155, "ON/OFF");
    d.Field(904, 129, 1073, 156);
    d.Dial(908, 204);
    d.Dial(1038, 204);
    static const char* const kBands[3] = {"LOW", "MID", "HIGH"};
    static const char* const kRows[5] = {"ATTACK", "RELEASE", "THRESH", "RATIO", "LEVEL"};
    for (int b = 0; b < 3; ++b) {
        d.Centred(909 + 70 * b, 262, kBands[b], 9);
        for (int p = 0; p < 5; ++p)
            d.Dial(909 + 70 * b, 301 + 74 * p);
    }
    for (int p = 0; p < 5; ++p)
        d.Label(806, 295 + 74 * p, 70, 12, kRows[p], 7, d.c.Dim.lighter(170), Qt::AlignLeft);
    d.Dial(941, 696);
    d.Dial(1009, 696);
    // Master.
    d.Section(1095, 81, 90, 700, "MASTER");
    d.VerticalTrack(1138, 139, 310);
    d.Field(1111, 325, 1168, 354);
    d.Dial(1137, 453);
    d.Centred(1137, 420, "TUNE", 8);
    d.Field(1110, 580, 1169, 606);
    d.Centred(1137, 564, "MODE", 8);
    d.Dial(1137, 696);
    d.Centred(1137, 665, "TRANSPOSE", 8);
}

// Subpage 0's own section left of the strips: style control, measure and category, tone list.
void StyleControlSection(const Draw& d)
{
    // Everything inside the part the page covers outside the style modes; the labels in the wells.
    d.Section(25, 84, 580, 290);
    const double rows[3] = {96, 201, 304};
    const double lefts[4] = {362, 422, 482, 542};
    const char* const labels[3][4] = {{"VAR 1", "VAR 2", "VAR 3", "VAR 4"},
                                      {"INTRO 1", "INTRO 2", "INTRO 3", "INTRO 4"},
                                      {"ENDING 1", "ENDING 2", "ENDING 3", "ENDING 4"}};
    StyleButtons(d, rows, lefts, labels, true);
    Button(d, 93, 96, 149, 162, "START/STOP", 7, true);
    Button(d, 170, 96, 226, 162, "BASS INV", 7, true);
    Button(d, 230, 96, 286, 162, "AUTO FILL", 7, true);
    Button(d, 290, 96, 346, 162, "HALF BAR", 7, true);
    Button(d, 33, 201, 89, 267, "SYNC ST", 7, true);
    Button(d, 93, 201, 149, 267, "SYNC S/S", 7, true);
    static const char* const kFills[6] = {"FILL UP 1", "FILL UP 2", "FILL UP 3", "FILL DN 1", "FILL DN 2",
                                          "FILL DN 3"};
    for (int k = 0; k < 6; ++k)
        Button(d, 170 + 60 * (k % 3), k < 3 ? 201 : 304, 226 + 60 * (k % 3), k < 3 ? 267 : 370, kFills[k], 7, true);
    Button(d, 40, 302, 67, 368, "-", 10, true);
    Button(d, 130, 302, 157, 368, "+", 10, true);
    d.Field(70, 304, 128, 346);
    d.Section(25, 400, 150, 100, "STYLE");
    d.Field(28, 420, 160, 451);
    static const char* const kTones[7] = {"UP 1", "UP 2", nullptr, "LWR", "LW 2", "MBS", "FULL"};
    static const double kTops[7] = {573, 601, 0, 632, 661, 692, 723};
    d.Section(20, 550, 160, 205, "TONES");
    for (int k = 0; k < 7; ++k) {
        if (!kTones[k])
            continue;
        d.Field(28, kTops[k], 172, kTops[k] + 28);
        d.Label(118, kTops[k] + 15, 33, 10, kTones[k], 7, d.c.Dim.lighter(160), Qt::AlignRight);
    }
}

// A section painted over: its caption on a dark plate.
void OffPlate(const Draw& d, double w, double h, const char* caption, double pixels)
{
    d.p.fillRect(QRectF(0, 0, w, h), QColor(14, 13, 12));
    d.p.setPen(QPen(d.c.Dim, 1.5, Qt::DashLine));
    d.p.setBrush(Qt::NoBrush);
    d.p.drawRoundedRect(QRectF(2, 2, w - 4, h - 4), 6, 6);
    d.Label(0, 0, w, h, caption, pixels, d.c.Dim.lighter(150));
}

void EqualizerOff(const Draw& d)
{
    // The switch to turn it on stays where it is (15, 63 from the picture's corner).
    OffPlate(d, 285, 253, "EQUALIZER OFF", 18);
    d.Well(15, 63, 60, 90);
    d.Label(8, 93, 60, 12, "ON/OFF", 9, d.c.Text.darker(120));
}

void MfxOff(const Draw& d)
{
    // The MFX box's switch turns it on (9, 50 from the picture's corner).
    OffPlate(d, 220, 154, "MFX OFF", 18);
    d.Well(9, 50, 48, 75);
}

void NoMfx(const Draw& d)
{
    d.p.fillRect(QRectF(0, 0, 260, 267), d.c.Section);
    // The dry path goes past where the MFX was.
    d.Line(QPointF(76, 21), QPointF(260, 21), 3);
    d.Label(100, 110, 140, 30, "NO MFX", 16, d.c.Dim.lighter(150));
}

void EqualizerBypass(const Draw& d)
{
    d.p.fillRect(QRectF(0, 0, 266, 112), d.c.FaceBottom.darker(120));
    d.Line(QPointF(4, 56), QPointF(262, 56), 3);
    d.Label(0, 60, 266, 40, "EQ BYPASS", 14, d.c.Dim.lighter(150));
}

} // namespace

void DrawArrangerPage(QPainter& painter, const PANEL_RESOURCE& resource, const Palette& colours)
{
    const Draw d(painter, colours);
    switch (resource.Kind) {
    case PanelPicture::ArrangerPartMain:
        PartMainPage(d, false, false);
        break;
    case PanelPicture::ArrangerPartGroup:
        PartMainPage(d, true, false);
        break;
    case PanelPicture::ArrangerDrumPart:
        PartMainPage(d, false, true);
        break;
    case PanelPicture::ArrangerPartMisc:
        PartMiscPage(d, false);
        break;
    case PanelPicture::ArrangerDrumMisc:
        PartMiscPage(d, true);
        break;
    case PanelPicture::ArrangerSongMixer:
        MixerPage(d, "SONG MIXER", 0, false, false, true);
        break;
    case PanelPicture::ArrangerToneMixer:
        MixerPage(d, "TONE MIXER", 9, true, false, false);
        break;
    case PanelPicture::ArrangerStyleMixer:
        MixerPage(d, "STYLE MIXER", 8, false, true, false);
        break;
    case PanelPicture::ArrangerChannelMixer:
        MixerPage(d, "SONG PARTS", 8, false, true, false);
        break;
    case PanelPicture::ArrangerEffects:
        EffectsPage(d);
        break;
    case PanelPicture::ArrangerStyles:
        StylesPage(d);
        break;
    case PanelPicture::ArrangerPerformances:
        PerformancesPage(d);
        break;
    case PanelPicture::ArrangerSetup:
        SetupPage(d);
        break;
    default:
        break;
    }
}

void DrawArrangerModule(QPainter& painter, const PANEL_RESOURCE& resource, const Palette& colours)
{
    const Draw d(painter, colours);
    switch (resource.Kind) {
    case PanelPicture::ArrangerCategoryList:
        CategoryList(d);
        break;
    case PanelPicture::ArrangerNumberGrid:
        NumberGrid(d);
        break;
    case PanelPicture::ArrangerGroup: {
        int group = 1;
        std::sscanf(resource.Caption, "GROUP %d", &group);
        GroupGrid(d, std::clamp(group - 1, 0, 15));
        break;
    }
    case PanelPicture::ArrangerEqualizerOff:
        EqualizerOff(d);
        break;
    case PanelPicture::ArrangerMfxOff:
        MfxOff(d);
        break;
    case PanelPicture::ArrangerNoMfx:
        NoMfx(d);
        break;
    case PanelPicture::ArrangerChorusOff:
        OffPlate(d, resource.Width, resource.Height, "CHORUS OFF", 20);
        break;
    case PanelPicture::ArrangerReverbOff:
        OffPlate(d, resource.Width, resource.Height, "REVERB OFF", 20);
        break;
    case PanelPicture::ArrangerEqBypass:
        EqualizerBypass(d);
        break;
    default:
        break;
    }
}
