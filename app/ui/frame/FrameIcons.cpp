/*
 * Draws command and icon pictures with QPainter calls, so they need no image files and stay sharp
 * at any size. One table, keyed by id, holds a glyph, a colour and a text; FrameIcon and
 * FrameCommandText both read it. FrameIcon wraps the glyph and colour in an icon engine, and
 * nothing is drawn until Qt asks that engine to paint or to make a pixmap. The engine then calls
 * DrawGlyph with the side of the square, and for a disabled icon turns the result grey. The table
 * is constant once built, so the lookups share no changing state.
 */
#include "app/ui/frame/FrameIcons.h"

#include <cmath>
#include <map>

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "app/ui/frame/MainFrameIds.h"
#include "app/ui/views/ViewIds.h"

namespace {

// The shapes DrawGlyph knows. A new shape needs a value here and a case in its switch; without the
// case the icon is not null but comes out blank. Several ids may share a shape and differ in
// colour.
enum class Glyph {
    None,
    Document,
    Folder,
    Disk,
    Gear,
    Check,
    Star,
    Info,
    Lines,
    Monitor,
    PortOut,
    PortIn,
    Note,
    NoteOff,
    Link,
    SendAll,
    ReadAll,
    Play,
    Stop,
    Pause,
    Rewind,
    Forward,
    Sliders,
    Reset,
    Freeze,
    List,
    ListSave,
    ListManager,
    ListRead,
    Knob,
    File,
    ArrowSent,
    ArrowReceived,
    Hide,
    Clear,
    Colours,
    Hex,
    Scroll,
    Tree,
    Table,
    Record,
    Edit,
    Customize,
};

// One table row: what an id looks like and what it is called. The text is a bare pointer, so it
// has to point to storage that outlives the table, as the string literals used here do.
struct CommandLook {
    Glyph glyph;
    QColor colour;
    const char* text;
};

// The colour can tell apart commands that share a glyph: the three Folder rows are purple, teal
// and blue.
const QColor kBlue(40, 90, 170);
const QColor kGreen(30, 140, 60);
// Besides its table rows, this is the fixed colour of the cross in the Clear glyph, whatever
// colour that row names.
const QColor kRed(200, 40, 40);
const QColor kOrange(230, 120, 20);
// Also used directly by DrawGlyph for the rails of Sliders, the connectors of Tree and the
// silenced note of NoteOff.
const QColor kGrey(90, 90, 90);
const QColor kPurple(120, 60, 160);
const QColor kTeal(20, 130, 140);

// Commands and IDI_ icons live in one map, so their numbers must not coincide: a map keeps a
// single entry per key, and one of two rows with the same id would be lost. The reference stays
// valid until the program ends.
const std::map<UINT, CommandLook>& Looks()
{
    // Built on the first call, not at program start. The rows copy the colour constants above, so
    // that first call must come after this file's constants have been constructed.
    static const std::map<UINT, CommandLook> looks = {
        {ID_FILE_NEW, {Glyph::Document, kBlue, "New"}},
        {ID_SHOW_MESSAGE_WINDOW, {Glyph::Lines, kBlue, "Show Message Window"}},
        {ID_GLOBAL_SETTINGS, {Glyph::Gear, kGrey, "Global Settings"}},
        {ID_CHECK_MIDI_SETTINGS, {Glyph::Check, kGreen, "Check MIDI Settings of the Instruments"}},
        {ID_INIT_INSTRUMENT_FOR_MODE, {Glyph::Star, kOrange, "Initialize the Instrument for the Selected Mode"}},
        {ID_APP_ABOUT, {Glyph::Info, kBlue, "About VEXA"}},
        {ID_STYLE_LOAD, {Glyph::Folder, kPurple, "Load Style (*.stl)"}},
        {ID_STY_STYLE_LOAD, {Glyph::Folder, kTeal, "Load Yamaha Style"}},
        {ID_STYLE_SAVE, {Glyph::Disk, kPurple, "Save Style"}},
        {ID_STYLE_RESET_SOUNDS, {Glyph::Reset, kPurple, "Reset Sound Assignment"}},
        {ID_STYLE_FREEZE, {Glyph::Freeze, kPurple, "Confirm (Freeze) Adaptations"}},
        {ID_STYLE_PLAY_PANEL, {Glyph::Sliders, kPurple, "Style Control Panel"}},
        {ID_SONG_LOAD, {Glyph::Folder, kBlue, "Load Song"}},
        {ID_SONG_SAVE_AS, {Glyph::Disk, kBlue, "Save Song As"}},
        {ID_SONG_RESET_SOUNDS, {Glyph::Reset, kBlue, "Reset Sound Assignment"}},
        {ID_SONG_FREEZE, {Glyph::Freeze, kBlue, "Freeze"}},
        {ID_SONG_PLAY_PANEL, {Glyph::Sliders, kBlue, "Song Control Panel"}},
        {ID_SEND_SETTINGS, {Glyph::SendAll, kGreen, "Send Settings to All Instruments"}},
        {ID_READ_SETTINGS, {Glyph::ReadAll, kGreen, "Read Settings from All Instruments"}},
        {ID_SHOW_MIDI_MONITOR, {Glyph::Monitor, kBlue, "Show MIDI Monitor"}},
        {ID_ONLINE_MONITOR, {Glyph::Record, kRed, "Online Monitor"}},
        {ID_MIDI_OUT_ALL_PORTS, {Glyph::PortOut, kRed, "Open All MIDI OUT Ports"}},
        {ID_MIDI_IN_ALL_PORTS, {Glyph::PortIn, kGreen, "Open All MIDI IN Ports"}},
        {ID_MESSAGE_SENDER_FILES, {Glyph::File, kTeal, "Send MIDI Message File"}},
        {ID_MESSAGE_SENDER_CONTROLLERS, {Glyph::Knob, kTeal, "MIDI Controller for CC Messages"}},
        {ID_MIDI_ALL_NOTES_OFF, {Glyph::NoteOff, kRed, "All Notes Off"}},
        {ID_MIDI_RECONNECT, {Glyph::Link, kGreen, "Reconnect All MIDI Links"}},
        {ID_PERFORMANCE_LOAD, {Glyph::List, kOrange, "Load Performance List"}},
        {ID_PERFORMANCE_SAVE_AS, {Glyph::ListSave, kOrange, "Save Performance List As"}},
        {ID_PERFORMANCE_MANAGER, {Glyph::ListManager, kOrange, "Performance List Manager"}},
        {ID_PERFORMANCE_READ, {Glyph::ListRead, kOrange, "Read Performance List via MIDI"}},
        // The Track View's commands.
        {ID_TRACK_STRUCTURE, {Glyph::Tree, kBlue, "Track View"}},
        {ID_SONG_CONTROL_PANEL, {Glyph::Record, kRed, "Record"}},
        {ID_FAST_REWIND, {Glyph::Rewind, kGrey, "Rewind"}},
        {ID_STOP_SONG, {Glyph::Stop, kGrey, "Stop"}},
        {ID_PLAY_SONG, {Glyph::Play, kGreen, "Play"}},
        {ID_PAUSE_SONG, {Glyph::Pause, kGrey, "Pause"}},
        {ID_FAST_FORWARD, {Glyph::Forward, kGrey, "Fast Forward"}},
        {ID_DISPLAY_EVENTS, {Glyph::Edit, kBlue, "MIDI Events"}},
        {ID_DRUMS_TRACK, {Glyph::Note, kBlue, "Sound"}},
        {ID_ASSIGN_INSTRUMENT, {Glyph::Sliders, kTeal, "Part Settings"}},
        {ID_MUTE_TRACK, {Glyph::Table, kTeal, "Look-Up Table"}},
        {ID_ASSIGN_ALL_SUGGESTED, {Glyph::Check, kGreen, "Assign All Substitutions"}},
        {ID_IMAGE_RESET, {Glyph::Reset, kOrange, "Reset"}},
        {ID_FREEZE_DATA, {Glyph::Freeze, kTeal, "Freeze Data"}},
        {ID_EVENT_EDITOR_STYLE, {Glyph::Reset, kGrey, "Reset Track"}},
        {ID_EVENT_EDITOR_SONG, {Glyph::Freeze, kGrey, "Freeze Track"}},
        {ID_EVENT_EDITOR, {Glyph::Disk, kGrey, "Save"}},
        {ID_SYSEX_COMPOSER, {Glyph::Info, kGrey, "Information"}},
        {ID_VIEW_CUSTOMIZE, {Glyph::Customize, kGrey, "Customize..."}},
        // The MIDI monitor.
        {ID_MONITOR_MIDI_OUT, {Glyph::ArrowSent, kRed, "Monitor MIDI OUT (PC to Imstrument)"}},
        {ID_MONITOR_MIDI_IN, {Glyph::ArrowReceived, kGreen, "Monitor MIDI IN  (Instrument to PC)"}},
        {ID_OUTPUT_HIDE, {Glyph::Hide, kGrey, "Hide Window"}},
        {ID_OUTPUT_CLEAR, {Glyph::Clear, kGrey, "Display: Clear"}},
        {ID_OUTPUT_COLOURS_TOGGLE, {Glyph::Colours, kGrey, "Display: Colors"}},
        {ID_OUTPUT_FORMAT_TOGGLE, {Glyph::Hex, kBlue, "Display: Hexadecimal"}},
        {ID_OUTPUT_AUTO_SCROLL_TOGGLE, {Glyph::Scroll, kBlue, "Display: Scroll automatically to latest"}},
        {IDI_MIDI_SENT, {Glyph::ArrowSent, kRed, ""}},
        {IDI_MIDI_RECEIVED, {Glyph::ArrowReceived, kGreen, ""}},
        {IDI_PART_VIEW, {Glyph::Tree, kBlue, ""}},
        {IDI_TRACK_VIEW, {Glyph::Lines, kTeal, ""}},
    };
    return looks;
}

// Draws the glyph into a square of side s at the origin.
void DrawGlyph(QPainter& p, Glyph glyph, const QColor& colour, double s)
{
    // Pen, brush, font and render hint are left changed on the painter, so a caller that goes on
    // using it has to save and restore it around this call.
    p.setRenderHint(QPainter::Antialiasing);
    // All coordinates below are in design units and multiplied by u. For a 32-pixel square u is 2,
    // so design point (8, 8) lands on pixel (16, 16).
    const double u = s / 16.0;  // one unit of the 16-unit design grid
    // The outline is one unit wide but never under one pixel: at side 8 a unit is only 0.5 pixels,
    // and the line would fade under antialiasing. This pen is the shared default that helpers and
    // cases go back to.
    QPen pen(colour.darker(140), std::max(1.0, u));
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    QColor light = colour.lighter(170);
    // Takes a corner, a width and a height, not two corners: R(4, 1.5, 8, 5) covers x from 4 to 12
    // and y from 1.5 to 6.5.
    auto R = [u](double x, double y, double w, double h) { return QRectF(x * u, y * u, w * u, h * u); };
    auto P = [u](double x, double y) { return QPointF(x * u, y * u); };
    // Sets the brush but outlines with whatever pen is current. A case that has switched to a
    // thick pen must put the shared one back first, as Reset does, or the triangle grows fat
    // edges.
    auto triangle = [&](QPointF a, QPointF b, QPointF c, const QColor& fill) {
        QPainterPath path;
        path.moveTo(a);
        path.lineTo(b);
        path.lineTo(c);
        path.closeSubpath();
        p.setBrush(fill);
        p.drawPath(path);
    };
    // A sheet with its top right corner cut off between (10, 1.5) and (13, 4.5); the two extra
    // lines draw the fold. It leaves the brush set to the fill.
    auto page = [&](const QColor& fill) {
        QPainterPath path;
        path.moveTo(P(3, 1.5));
        path.lineTo(P(10, 1.5));
        path.lineTo(P(13, 4.5));
        path.lineTo(P(13, 14.5));
        path.lineTo(P(3, 14.5));
        path.closeSubpath();
        p.setBrush(fill);
        p.drawPath(path);
        p.drawLine(P(10, 1.5), P(10, 4.5));
        p.drawLine(P(10, 4.5), P(13, 4.5));
    };
    // Draws count horizontal lines from x0 to x1, the first at y0 and each further one step lower,
    // with the current pen.
    auto lines = [&](double x0, double x1, double y0, int count, double step) {
        for (int i = 0; i < count; ++i)
            p.drawLine(P(x0, y0 + i * step), P(x1, y0 + i * step));
    };
    // Draws a shaft from one point to the other with the head at the second, so swapping the
    // points reverses the direction. It ends with the shared pen active, not the pen the caller
    // had set.
    auto arrow = [&](QPointF from, QPointF to, const QColor& fill) {
        QLineF line(from, to);
        QPen thick(fill.darker(130), 2 * u);
        thick.setCapStyle(Qt::RoundCap);
        p.setPen(thick);
        p.drawLine(line);
        p.setPen(pen);
        // The head is built from a 4-unit line that runs back from the tip, turned 35 degrees to
        // either side. For an arrow from (2, 8) to (14, 8) the two barbs end near (10.7, 5.7) and
        // (10.7, 10.3).
        QLineF back(to, from);
        back.setLength(4 * u);
        QLineF left = back;
        left.setAngle(back.angle() + 35);
        QLineF right = back;
        right.setAngle(back.angle() - 35);
        triangle(to, left.p2(), right.p2(), fill);
    };
    // The base of the four List glyphs: a white sheet with text lines at y 4.5, 7, 9.5 and 12. The
    // shared pen is restored so that a badge drawn on top gets the normal outline.
    auto listPage = [&]() {
        p.setBrush(Qt::white);
        p.drawRect(R(2.5, 1.5, 10, 13));
        p.setPen(QPen(colour, u));
        lines(4.5, 10.5, 4.5, 4, 2.5);
        p.setPen(pen);
    };
    // There is no default branch, which lets a compiler warn when a Glyph value has no case.
    // Within a case later shapes cover earlier ones, so the order of the draw calls matters.
    switch (glyph) {
    case Glyph::None: break;
    case Glyph::Document: page(Qt::white); break;
    case Glyph::File:
        page(light);
        p.setPen(QPen(colour.darker(140), u));
        lines(5, 11, 7.5, 3, 2.5);
        break;
    // The folder itself is a fixed yellow; the row's colour shows in the front panel and,
    // darkened, in the outline.
    case Glyph::Folder: {
        QPainterPath path;
        path.moveTo(P(1.5, 4));
        path.lineTo(P(6, 4));
        path.lineTo(P(7.5, 5.5));
        path.lineTo(P(14.5, 5.5));
        path.lineTo(P(14.5, 13.5));
        path.lineTo(P(1.5, 13.5));
        path.closeSubpath();
        p.setBrush(QColor(240, 200, 90));
        p.drawPath(path);
        p.setBrush(colour);
        p.drawRect(R(3, 8, 10, 5.5));
        break;
    }
    case Glyph::Disk:
        p.setBrush(colour);
        p.drawRoundedRect(R(1.5, 1.5, 13, 13), u, u);
        p.setBrush(Qt::white);
        p.drawRect(R(4, 1.5, 8, 5));
        p.setBrush(colour.lighter(150));
        p.drawRect(R(4, 9, 8, 5.5));
        break;
    case Glyph::Gear: {
        p.setBrush(light);
        QPainterPath path;
        // Sixteen corners, 22.5 degrees apart, alternate between radius 7.0 and 5.2, which gives
        // eight teeth. Corner 0 is at (15, 8), corner 1 near (12.8, 10).
        for (int i = 0; i < 16; ++i) {
            double angle = i * M_PI / 8;
            double r = (i % 2 == 0) ? 7.0 : 5.2;
            QPointF point(8 + r * std::cos(angle), 8 + r * std::sin(angle));
            if (i == 0)
                path.moveTo(P(point.x(), point.y()));
            else
                path.lineTo(P(point.x(), point.y()));
        }
        path.closeSubpath();
        p.drawPath(path);
        p.setBrush(Qt::white);
        p.drawEllipse(R(5.5, 5.5, 5, 5));
        break;
    }
    case Glyph::Check: {
        QPen thick(colour, 2.5 * u);
        thick.setCapStyle(Qt::RoundCap);
        thick.setJoinStyle(Qt::RoundJoin);
        p.setPen(thick);
        p.drawPolyline(QPolygonF({P(2.5, 8.5), P(6.5, 12.5), P(13.5, 3.5)}));
        break;
    }
    case Glyph::Star: {
        QPainterPath path;
        // Ten corners, 36 degrees apart, alternate between radius 7 and 3 for a five-pointed star.
        // Since y grows downwards, starting at -90 degrees puts the first point at the top, at (8,
        // 1.5).
        for (int i = 0; i < 10; ++i) {
            double angle = -M_PI / 2 + i * M_PI / 5;
            double r = (i % 2 == 0) ? 7.0 : 3.0;
            QPointF point = P(8 + r * std::cos(angle), 8.5 + r * std::sin(angle));
            if (i == 0)
                path.moveTo(point);
            else
                path.lineTo(point);
        }
        path.closeSubpath();
        p.setBrush(colour);
        p.drawPath(path);
        break;
    }
    case Glyph::Info: {
        p.setBrush(colour);
        p.drawEllipse(R(1.5, 1.5, 13, 13));
        // The round cap makes the single point below come out as a round dot two units across, the
        // dot of the letter i.
        p.setPen(QPen(Qt::white, 2 * u, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(P(8, 7), P(8, 11.5));
        p.drawPoint(P(8, 4.5));
        break;
    }
    case Glyph::Lines:
        p.setBrush(Qt::white);
        p.drawRect(R(1.5, 2.5, 13, 11));
        p.setBrush(colour);
        p.drawRect(R(1.5, 2.5, 13, 2.5));
        p.setPen(QPen(colour.darker(120), u));
        lines(3.5, 12.5, 7, 3, 2);
        break;
    case Glyph::Monitor: {
        p.setBrush(QColor(30, 40, 60));
        p.drawRoundedRect(R(1.5, 2, 13, 10), u, u);
        p.drawLine(P(8, 12), P(8, 14));
        p.drawLine(P(5, 14.5), P(11, 14.5));
        QPen wave(QColor(90, 230, 120), 1.2 * u);
        p.setPen(wave);
        p.drawPolyline(QPolygonF({P(3, 7), P(5, 7), P(6, 4.5), P(7.5, 9.5), P(9, 5.5), P(10, 7), P(13, 7)}));
        break;
    }
    // Both ports share the socket with its five pins; only the arrow differs, pointing away from
    // the socket for PortOut and towards it for PortIn.
    case Glyph::PortOut:
    case Glyph::PortIn: {
        p.setBrush(QColor(60, 60, 60));
        p.drawEllipse(R(1.5, 3, 9, 9));
        p.setBrush(Qt::white);
        for (QPointF pin : {P(4, 7.5), P(6, 5.5), P(8, 7.5), P(5, 9.5), P(7, 9.5)})
            p.drawEllipse(pin, 0.8 * u, 0.8 * u);
        if (glyph == Glyph::PortOut)
            arrow(P(10, 12.5), P(15, 12.5), colour);
        else
            arrow(P(15, 12.5), P(10.5, 12.5), colour);
        break;
    }
    case Glyph::Note:
    case Glyph::NoteOff: {
        // For NoteOff the note turns grey and the row's colour goes to the cross instead, so the
        // cross stands out.
        p.setBrush(glyph == Glyph::Note ? colour : kGrey);
        p.drawEllipse(R(3, 10, 5, 4));
        p.setPen(QPen((glyph == Glyph::Note ? colour : kGrey).darker(140), 1.5 * u));
        p.drawLine(P(7.6, 12), P(7.6, 2.5));
        p.drawLine(P(7.6, 2.5), P(11.5, 4.5));
        if (glyph == Glyph::NoteOff) {
            QPen cross(colour, 2 * u, Qt::SolidLine, Qt::RoundCap);
            p.setPen(cross);
            p.drawLine(P(9.5, 8.5), P(14.5, 13.5));
            p.drawLine(P(14.5, 8.5), P(9.5, 13.5));
        }
        break;
    }
    case Glyph::Link: {
        QPen thick(colour, 2 * u);
        p.setPen(thick);
        // The brush is cleared because the two links overlap between x 6.5 and 9.5; a filled
        // second link would hide the end of the first.
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(R(1.5, 5, 8, 5), 2.5 * u, 2.5 * u);
        p.drawRoundedRect(R(6.5, 6, 8, 5), 2.5 * u, 2.5 * u);
        break;
    }
    case Glyph::SendAll:
    case Glyph::ReadAll: {
        p.setBrush(QColor(70, 70, 80));
        p.drawRect(R(9.5, 2.5, 5, 11));
        p.setBrush(Qt::white);
        lines(10.5, 13.5, 4.5, 1, 0);
        if (glyph == Glyph::SendAll)
            arrow(P(1.5, 8), P(9, 8), colour);
        else
            arrow(P(9, 8), P(1.5, 8), colour);
        break;
    }
    case Glyph::Play: triangle(P(4, 2.5), P(13, 8), P(4, 13.5), colour); break;
    case Glyph::Stop:
        p.setBrush(colour);
        p.drawRect(R(3.5, 3.5, 9, 9));
        break;
    case Glyph::Pause:
        p.setBrush(colour);
        p.drawRect(R(3.5, 3, 3.5, 10));
        p.drawRect(R(9, 3, 3.5, 10));
        break;
    case Glyph::Rewind:
        triangle(P(8, 3), P(1.5, 8), P(8, 13), colour);
        triangle(P(14.5, 3), P(8, 8), P(14.5, 13), colour);
        break;
    case Glyph::Forward:
        triangle(P(1.5, 3), P(8, 8), P(1.5, 13), colour);
        triangle(P(8, 3), P(14.5, 8), P(8, 13), colour);
        break;
    case Glyph::Record:
        p.setBrush(colour);
        p.drawEllipse(R(3, 3, 10, 10));
        break;
    case Glyph::Sliders: {
        // The rails come first so that the handles cover them. Each handle is 3 units wide and
        // centred on its rail: the first starts at 2.5, with its rail at x 4.
        p.setPen(QPen(kGrey, 1.2 * u));
        for (double x : {4.0, 8.0, 12.0})
            p.drawLine(P(x, 2), P(x, 14));
        p.setPen(pen);
        p.setBrush(colour);
        p.drawRect(R(2.5, 9, 3, 2.5));
        p.drawRect(R(6.5, 4, 3, 2.5));
        p.drawRect(R(10.5, 7, 3, 2.5));
        break;
    }
    case Glyph::Reset: {
        QPen thick(colour, 2 * u);
        thick.setCapStyle(Qt::RoundCap);
        p.setPen(thick);
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The
        // arc starts at 100 degrees and spans 280, ending at 20 degrees; the gap at the upper
        // right takes the arrowhead, whose base sits on the arc's start.
        p.drawArc(R(2.5, 2.5, 11, 11), 100 * 16, 280 * 16);
        p.setPen(pen);
        triangle(P(7, 0.8), P(10.5, 3.3), P(7, 5.8), colour);
        break;
    }
    case Glyph::Freeze: {
        QPen thick(colour, 1.5 * u);
        thick.setCapStyle(Qt::RoundCap);
        p.setPen(thick);
        // Each line runs right through the centre, so three of them at 0, 60 and 120 degrees make
        // six arms.
        for (int i = 0; i < 3; ++i) {
            double angle = i * M_PI / 3;
            p.drawLine(P(8 + 6.5 * std::cos(angle), 8 + 6.5 * std::sin(angle)),
                       P(8 - 6.5 * std::cos(angle), 8 - 6.5 * std::sin(angle)));
        }
        p.setBrush(Qt::white);
        p.drawEllipse(P(8, 8), 1.8 * u, 1.8 * u);
        break;
    }
    case Glyph::List: listPage(); break;
    case Glyph::ListSave:
        listPage();
        p.setBrush(colour);
        p.drawRect(R(9, 9, 6, 6));
        p.setBrush(Qt::white);
        p.drawRect(R(10.5, 9, 3, 2));
        break;
    case Glyph::ListManager:
        listPage();
        p.setBrush(colour);
        p.drawEllipse(R(9, 9, 6, 6));
        break;
    case Glyph::ListRead:
        listPage();
        arrow(P(15, 12), P(9, 12), colour);
        break;
    case Glyph::Knob: {
        p.setBrush(light);
        p.drawEllipse(R(2, 2, 12, 12));
        p.setPen(QPen(colour.darker(140), 2 * u, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(P(8, 8), P(4.5, 4.5));
        break;
    }
    case Glyph::ArrowSent: arrow(P(2, 8), P(14, 8), colour); break;
    case Glyph::ArrowReceived: arrow(P(14, 8), P(2, 8), colour); break;
    case Glyph::Hide: {
        p.setBrush(Qt::white);
        p.drawRect(R(1.5, 2.5, 13, 11));
        QPen thick(colour, 2 * u, Qt::SolidLine, Qt::RoundCap);
        p.setPen(thick);
        p.drawLine(P(5, 6), P(11, 12));
        p.drawLine(P(11, 6), P(5, 12));
        break;
    }
    case Glyph::Clear: {
        page(Qt::white);
        QPen thick(kRed, 1.8 * u, Qt::SolidLine, Qt::RoundCap);
        p.setPen(thick);
        p.drawLine(P(6, 7), P(11, 12));
        p.drawLine(P(11, 7), P(6, 12));
        break;
    }
    // Three fixed colours; the row's colour appears only in the outlines.
    case Glyph::Colours:
        p.setBrush(QColor(0, 0, 255));
        p.drawEllipse(R(1.5, 1.5, 7, 7));
        p.setBrush(QColor(0, 128, 0));
        p.drawEllipse(R(7.5, 1.5, 7, 7));
        p.setBrush(QColor(255, 0, 0));
        p.drawEllipse(R(4.5, 7.5, 7, 7));
        break;
    case Glyph::Hex: {
        QFont font = p.font();
        // The size is cut to whole pixels and kept at 6 or more: a 32-pixel icon gets 15, an
        // 8-pixel one would get 3 and is raised to 6.
        font.setPixelSize(std::max(6, static_cast<int>(7.5 * u)));
        font.setBold(true);
        p.setFont(font);
        p.setPen(colour);
        p.drawText(R(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("0x"));
        break;
    }
    case Glyph::Scroll:
        p.setPen(QPen(colour.darker(120), u));
        lines(2.5, 9, 3, 4, 2.5);
        // The arrow puts the shared pen back, so the closing line below it is drawn with the
        // outline pen and not with the one set for the text lines.
        arrow(P(12.5, 2.5), P(12.5, 13), colour);
        p.drawLine(P(2.5, 14.5), P(14.5, 14.5));
        break;
    case Glyph::Tree:
        // The connectors are drawn before the boxes, so the top box hides the upper end of the
        // trunk.
        p.setPen(QPen(kGrey, u));
        p.drawLine(P(4, 4), P(4, 13));
        p.drawLine(P(4, 8.5), P(8, 8.5));
        p.drawLine(P(4, 13), P(8, 13));
        p.setPen(pen);
        p.setBrush(colour);
        p.drawRect(R(1.5, 1.5, 5, 4));
        p.drawRect(R(8, 6.5, 6.5, 4));
        p.drawRect(R(8, 11, 6.5, 4));
        break;
    case Glyph::Table:
        p.setBrush(Qt::white);
        p.drawRect(R(1.5, 2.5, 13, 11));
        p.drawLine(P(1.5, 6), P(14.5, 6));
        p.drawLine(P(1.5, 9.7), P(14.5, 9.7));
        p.drawLine(P(6, 2.5), P(6, 13.5));
        p.drawLine(P(10.3, 2.5), P(10.3, 13.5));
        break;
    case Glyph::Edit:
        page(Qt::white);
        p.setPen(QPen(colour, 2 * u, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(P(6, 12), P(12, 6));
        break;
    case Glyph::Customize:
        p.setBrush(light);
        p.drawRect(R(1.5, 4, 13, 8));
        triangle(P(10, 7), P(14, 7), P(12, 10), colour.darker(140));
        break;
    }
}

// Keeps only the glyph and the colour and draws afresh on each request, so one engine serves every
// size. Qt reaches it through QIcon, which owns it.
class CGlyphIconEngine : public QIconEngine {
public:
    CGlyphIconEngine(Glyph glyph, QColor colour) : m_Glyph(glyph), m_Colour(colour) {}

    // Draws at the top left of the rectangle, as a square with the shorter side: a 40 by 24
    // rectangle gets a 24-pixel picture at its left edge. The state is ignored, so a checked
    // button shows the same picture, and modes other than Disabled look alike.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State /*state*/) override
    {
        // Shields the caller's painter from the shift below and from the pens and brushes
        // DrawGlyph leaves behind.
        painter->save();
        painter->translate(rect.topLeft());
        double side = std::min(rect.width(), rect.height());
        if (mode == QIcon::Disabled) {
            // Greying works on finished pixels, so the glyph is first drawn into a transparent
            // pixmap of its own.
            QPixmap gray(static_cast<int>(side), static_cast<int>(side));
            gray.fill(Qt::transparent);
            QPainter inner(&gray);
            DrawGlyph(inner, m_Glyph, m_Colour, side);
            // The painter has to let go of the pixmap before its content is read.
            inner.end();
            // In this format the colours are not premultiplied by alpha, so grey value and alpha
            // can be changed independently.
            QImage image = gray.toImage().convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < image.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    // Squeezes brightness into a pale band: black becomes 110, white 127 + 110 =
                    // 237. Alpha is halved as well, so a solid pixel drops from 255 to 127 and
                    // clear ones stay clear.
                    int g = qGray(line[x]) / 2 + 110;
                    line[x] = qRgba(g, g, g, qAlpha(line[x]) / 2);
                }
            }
            painter->drawImage(0, 0, image);
        } else {
            DrawGlyph(*painter, m_Glyph, m_Colour, side);
        }
        painter->restore();
    }

    // Goes through paint, so a pixmap and a directly painted icon look the same. The transparent
    // fill is needed because a new QPixmap starts with undefined content.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap image(size);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return image;
    }

    // Returns a new engine that belongs to the caller.
    QIconEngine* clone() const override { return new CGlyphIconEngine(m_Glyph, m_Colour); }

private:
    Glyph m_Glyph;
    QColor m_Colour;
};

}  // namespace

// The null icon also covers a row whose glyph is None. Otherwise the QIcon takes ownership of the
// new engine and deletes it.
QIcon FrameIcon(UINT id)
{
    auto found = Looks().find(id);
    if (found == Looks().end() || found->second.glyph == Glyph::None)
        return QIcon();
    return QIcon(new CGlyphIconEngine(found->second.glyph, found->second.colour));
}

// Returns a pointer to a string literal in either case, so it is never null, must not be freed and
// stays valid.
const char* FrameCommandText(UINT id)
{
    auto found = Looks().find(id);
    return found == Looks().end() ? "" : found->second.text;
}
