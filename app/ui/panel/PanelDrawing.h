// What the panel views and controls share for drawing: panel units to window pixels, the panel
// pictures by panel set (with smoothly scaled copies kept per size), the value-text fonts and
// their colours.
#pragma once

#include <cstddef>
#include <memory>

#include "app/shared/InstrumentIds.h"
#include "platform/base/CString.h"
#include "platform/gdi/CFont.h"
#include "platform/gdi/GdiTypes.h"

class CBitmap;
class CDC;
class CInstrument;

constexpr int PANEL_WIDTH = 1200;
constexpr int PANEL_HEIGHT = 800;
// What a control shows for a table value that nothing has read or defined yet.
constexpr const char* PANEL_UNSET_TEXT = "---";
constexpr int PANEL_SET_NONE = INSTRUMENT_NONE;

// A panel coordinate or size in window pixels: multiplied by the zoom, truncated toward zero.
inline int PanelScale(int value, double zoom)
{
    return static_cast<int>(value * zoom);
}

// The panel set number of an instrument: 0 the sound module, 1 the QL arrangers, PANEL_SET_NONE none.
int PanelSetOf(const CInstrument* instrument);

// The pictures by panel set: page backgrounds (16 a set), control pictures (8 a set: 0 switch on,
// 1 off, 2 and 3 the same in style 3, 4 the vertical fader's cap, 5 the horizontal one's), the 47
// module pictures and the three pictures of each of the sound module's 33 banks. Null for a set,
// index or picture that does not exist. The first call takes them from the Panel library and
// gives the sound module's bank rows their pictures.
const CBitmap* PanelBackground(int set, int index);
const CBitmap* PanelController(int set, int index);
const CBitmap* PanelModule(int index);
const CBitmap* PanelSoundBank(int row, int index);
void PanelPicturesInit();

// Draws the whole bitmap stretched into the window rectangle (HALFTONE, SRCCOPY) through a memory
// DC; the scaled copy is made smoothly once per size and kept (bounded). Nothing for a null bitmap
// or an empty rectangle.
void PanelStretchBitmap(CDC* dc, const CBitmap* bitmap, int x, int y, int width, int height);
// The bound of the scaled copies' pixel bytes: a page's pictures at 200 % (the copy used last
// stays, whatever its size); the drawn originals have their own bound (CBitmapCache).
constexpr size_t kScaledPicturesBound = 16u << 20;
// Sets the bound; returns the previous one. Copies beyond a lower bound go at once.
size_t PanelSetScaledPicturesBound(size_t bytes);
// Forgets the scaled copies.
void PanelClearScaledPictures();
// The number of scaled copies kept and made so far.
int PanelScaledPictureCount();
int PanelScaledPicturesMade();

// The value-text font of a control: bold "Arial" of a cell height in panel units, made for the
// zoom it is drawn at. A new height makes a new font; the same height keeps the one there is.
class CPanelFont {
public:
    // True when the height differed and the font was replaced.
    bool SetHeight(int height);
    int GetHeight() const { return m_Height; }
    // The font for drawing at the zoom (made again when the zoom differs from the last one).
    CFont* Get(double zoom);
    // The font object made for the current height, null before any; changes only with the height.
    const CFont* Current() const { return m_pFont.get(); }

private:
    int m_Height = 0;
    double m_Zoom = 0.0;
    std::unique_ptr<CFont> m_pFont;
};

// Makes a panel font: bold "Arial" (Liberation Sans) of the cell height in pixels.
void PanelCreateFont(CFont* font, int cellHeight, int weight = 700);

// The text colour of a value: the highlight colour while highlighted, else the normal colour while
// active, else the normal colour at half intensity.
COLORREF PanelTextColour(COLORREF normal, COLORREF highlight, bool highlighted, bool active);

// Draws the text with its cell's top-left corner at the panel point, scaled by the zoom, in the
// font and colour, on a transparent background.
void PanelDrawText(CDC* dc, CFont* font, COLORREF colour, int x, int y, double zoom, const CString& text);
