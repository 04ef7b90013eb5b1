// The Cantara-2 sound module's panel pages: the layout and drawing of its part page (the sound
// list, its filters and paging, the part's settings, equalizer and tone knobs), of its
// expansion page (the boards and the four slots) and of its mixer page (a strip per part), the routines its page offers the view (slots,
// the dragged board, the page mouse) and the expansion slots.
#pragma once

#include "platform/gdi/CPoint.h"
#include "platform/gdi/GdiTypes.h"

class CDC;
class CInstrument;
class CMiruvoView;
class CPanelDisplay;

// The four slots side by side: slot n takes a drop from x 531 + 163 n to 679 + 163 n, y 87 to 269.
constexpr RECT SOUND_MODULE_SLOT_AREA{531, 87, 1168, 269};
constexpr int SOUND_MODULE_SLOT_PITCH = 163;
constexpr int SOUND_MODULE_SLOT_WIDTH = 148;
// The sound list of the part page, 35 sounds a screen.
constexpr RECT SOUND_MODULE_LIST_AREA{170, 66, 1170, 300};
constexpr int SOUND_MODULE_SCREEN = 35;

// The redraw rectangle of a slot (0 to 3).
RECT SoundModuleSlotRect(int slot);

// Makes and places the controls of the module's page that the view shows; 0 (1 when the
// controls cannot be had).
int SoundModulePageLayout(CMiruvoView* view);
// Draws what is not a control: sections, captions, the sound list's names, the boards and slots.
void SoundModulePageDraw(CDC* dc, CMiruvoView* view);
// A press on the page: on the mixer page the strip under the panel point becomes the mixer part,
// the part that the page's controls address.
void SoundModulePagePress(CMiruvoView* view, POINT point);
// Puts the sounds of the current screen into the list displays (after paging, filtering or a
// sound change).
void SoundModuleFillSoundList(CMiruvoView* view);

// Whether a bank display (type 12) is over a slot at the panel point; the slot or -1.
bool SoundModuleFindSlot(const CPanelDisplay* display, POINT point, int* slot);
// The picture of a dragged bank at the image's place: its slot picture over a slot, its dragged
// picture elsewhere.
void SoundModuleDrawDragImage(int bankRow, CDC* dc, int imageX, int imageY, int mouseX, int mouseY,
                              const CMiruvoView* view);
// Puts the display's bank into the slot (0 to 3; others nothing) and sends the load request.
void SoundModuleAssignSlot(CInstrument* module, CMiruvoView* view, CPanelDisplay* display, int slot);
// The page's mouse routine: control kind 2 display, 3 switch, 4 hot spot (see the page).
int SoundModulePageMouse(CInstrument* module, int controlKind, int viewKind, int part, int subPart, int index,
                         int value, CMiruvoView* view, int* slot);
