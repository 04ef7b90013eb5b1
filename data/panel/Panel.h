// The public header of Panel: the pictures of the instrument panels as four tables of bitmaps,
// filled when the library is loaded. A slot without a picture holds no bitmap handle. Consumers
// draw from the bitmaps; they neither load nor release them.
#pragma once

#include "platform/gdi/Gdi.h"

#define PANEL_API __attribute__((visibility("default")))

// The page backgrounds of one panel set.
struct BACKGROUND_BITMAPS_TYPE {
    CBitmap Bitmap[16];
};

// The control pictures of one panel set: 0 switch on, 1 switch off, 2 and 3 the on and off
// pictures of switch style 3, 4 the vertical fader's cap, 5 the horizontal fader's cap, 6 a knob,
// 7 a button.
struct CONTROLLER_BITMAPS_TYPE {
    CBitmap Bitmap[8];
};

// One page element.
struct MODULES_BITMAPS_TYPE {
    CBitmap Bitmap;
};

// The pictures of one sound bank of the sound module: 0 over an expansion slot, 1 large, 2 while
// dragged.
struct SOUND_BANK_BITMAPS_TYPE {
    CBitmap Bitmap[3];
};

// Record 0 the sound module's, record 1 the QL arrangers'.
extern PANEL_API BACKGROUND_BITMAPS_TYPE PanelBackgrounds[2];
extern PANEL_API CONTROLLER_BITMAPS_TYPE PanelControllers[2];
extern PANEL_API MODULES_BITMAPS_TYPE PanelModules[47];
// One record per bank of the sound module's bank table.
extern PANEL_API SOUND_BANK_BITMAPS_TYPE PanelSoundBanks[33];

// The captions the arrangers' pictures put over the knobs of the effect boxes: an MFX box's three
// knobs from left to right, and the two knobs of a reverb box and of a chorus box.
inline constexpr const char* PANEL_MFX_KNOB_CAPTIONS[3] = {"LEVEL", "REVERB", "CHORUS"};
inline constexpr const char* PANEL_REVERB_KNOB_CAPTIONS[2] = {"LEVEL", "TIME"};
inline constexpr const char* PANEL_CHORUS_KNOB_CAPTIONS[2] = {"LEVEL", "DEPTH"};
