// What the picture recipes share inside the Panel library: the colours of a panel set, captions,
// the panel face with its title strip, and the recipes of the QL arrangers' pages and their
// module pictures (PanelArrangerPictures.cpp).
#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>

#include "data/panel/PanelResources.h"

struct Palette {
    QColor FaceTop;
    QColor FaceBottom;
    QColor Section;
    QColor Frame;
    QColor Accent;
    QColor Text;
    QColor Dim;
    const char* Brand;
};

// 0 the sound module's colours, 1 the arrangers'.
const Palette& PaletteOf(int set);
// Captions need the font database, which exists only with a QGuiApplication.
bool CanDrawText();
void DrawCaption(QPainter& painter, const QRectF& box, const char* text, double pixels, const QColor& colour,
                 int align = Qt::AlignCenter);
// The panel face in units of 1200 x 800: gradient, frame and a title strip of the height; the
// painter's brush is left in the accent colour.
void DrawFaceBase(QPainter& painter, const Palette& colours, double stripHeight);
// The panel face with its title strip, the caption and brand in it.
void DrawFaceFrame(QPainter& painter, const PANEL_RESOURCE& resource, const Palette& colours);
// A switch of w x h as the controller pictures show it: its body, and with led its lamp, lit or not.
void DrawSwitch(QPainter& painter, int w, int h, const Palette& colours, bool on, bool led);

// An arranger page in units of 1200 x 800 (the painter scaled to the picture), laid out under the
// controls its page places.
void DrawArrangerPage(QPainter& painter, const PANEL_RESOURCE& resource, const Palette& colours);
// A module picture of the arranger's pages at its own size (one pixel a panel unit).
void DrawArrangerModule(QPainter& painter, const PANEL_RESOURCE& resource, const Palette& colours);
