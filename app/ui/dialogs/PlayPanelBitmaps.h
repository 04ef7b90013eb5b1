// The pictures of the play-control panel (idle, playing, playing while recording) and the two
// icons of the style element lists, drawn from recipes the first time a window shows them; and
// where on the panel's picture its buttons and fields lie.
#pragma once

#include <QRect>

// The panel picture's size.
constexpr int PLAY_PANEL_WIDTH = 480;
constexpr int PLAY_PANEL_HEIGHT = 124;

// The rectangle of an area (in the order of PLAY_PANEL_AREA) and of a field (0 bar, 1 beat, 2 tick,
// 3 tempo) on the picture.
QRect PlayPanelAreaRect(int area);
QRect PlayPanelFieldRect(int field);

// Registers the pictures and icons not registered yet.
void RegisterPlayPanelBitmaps();
