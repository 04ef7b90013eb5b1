// The exported tables of the style library: the eight style parts, their names and the tracks
// (0-based MIDI channels) they lie on in every song of the grid.
#pragma once

#include "stylelib/ZorvanApi.h"

constexpr int STYLE_PARTS = 8;

// "DRUMS", "BASS", "ACC 1" .. "ACC 6".
extern ZORVAN_API const char PART_NAME_STYLE[STYLE_PARTS][8];
// 9, 1, 0, 2, 4, 6, 7, 8.
extern ZORVAN_API const int PART_INDEX_STYLE[STYLE_PARTS];
