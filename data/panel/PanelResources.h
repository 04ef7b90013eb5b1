// The bitmap resources of Panel (a recipe per picture) and the map of which resource fills which
// slot of the four tables.
#pragma once

#include <memory>

#include <QImage>

#include "platform/gdi/Gdi.h"

// What the generator draws.
enum class PanelPicture {
    Face,                // a page background: panel face with framed sections
    MixerFace,           // a page background with mixer strips
    SwitchOn,
    SwitchOff,
    Button,
    FaderCapVertical,
    FaderCapHorizontal,
    Knob,
    Element,             // a framed page element with a caption
    Cover,               // a black patch
    Badge,               // a model badge
    Card,                // a sound bank card
    CardDragged,         // a sound bank card while dragged
    // The QL arrangers' pages, laid out under their controls.
    ArrangerPartMain,
    ArrangerPartGroup,   // a part with sub-parts, shown as a whole
    ArrangerDrumPart,
    ArrangerPartMisc,
    ArrangerDrumMisc,
    ArrangerSongMixer,   // subpage 5
    ArrangerToneMixer,   // subpage 0
    ArrangerStyleMixer,  // subpage 1
    ArrangerChannelMixer,  // subpage 2
    ArrangerEffects,     // subpage 6
    ArrangerStyles,      // subpage 4
    ArrangerPerformances,  // subpage 7
    ArrangerSetup,       // subpage 8
    // Module pictures the arrangers' pages lay over their background.
    ArrangerCategoryList,
    ArrangerNumberGrid,
    ArrangerGroup,       // the programs of the group in the caption ("GROUP n")
    ArrangerEqualizerOff,
    ArrangerMfxOff,
    ArrangerNoMfx,
    ArrangerChorusOff,
    ArrangerReverbOff,
    ArrangerEqBypass,
};

struct PANEL_RESOURCE {
    int Id;
    int Width;
    int Height;
    int BitsPixel;
    PanelPicture Kind;
    int Set;              // colours: 0 the sound module's, 1 the arrangers'
    const char* Caption;
};

// The resource of that id; null when the library holds none.
const PANEL_RESOURCE* PanelFindResource(int id);
// All resources, in id order.
const PANEL_RESOURCE* PanelResources(int* count);

// The slot map: resource id per slot, 0 for a slot that stays empty.
extern const int PanelBackgroundIds[2][16];
extern const int PanelControllerIds[2][8];
extern const int PanelModuleIds[47];
extern const int PanelSoundBankIds[33][3];

// Draws the picture of a resource at its size (32 bits per pixel; the bitmap brings it to its
// depth). Captions need a running QGuiApplication; without one the picture has none.
QImage PanelDrawPicture(const PANEL_RESOURCE& resource);
