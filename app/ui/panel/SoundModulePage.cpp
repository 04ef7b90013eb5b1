/*
 * Lays out, draws and handles the mouse for a sound module's part page, expansion page and mixer
 * page. SoundModulePageLayout and SoundModulePageDraw choose the page by the same test of view
 * kind and part; the first creates the controls, the second paints what lies around them, and both
 * take places from the same rectangle helpers. Control indices are the link between layout,
 * drawing and SoundModulePageMouse, so the index constants have to change together. The sound
 * list's position is kept in the part object, and SoundModuleFillSoundList turns it into display
 * values after paging, filtering or a choice. The chosen mixer part and the expansion slots are
 * kept outside the view.
 */
#include "app/ui/panel/SoundModulePage.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SoundModule.h"
#include "app/instruments/SoundRecord.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/OperationMode.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/CPanelWindows.h"
#include "app/ui/panel/PanelDrawing.h"
#include "platform/gdi/CBrush.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CPen.h"

namespace {

// ---- The part page's controls ---------------------------------------------------------------------

// Switches: 0 bank filter, 1 favourite filter, 2 equalizer on, 3 to 33 the categories.
constexpr int kSwitchBanks = 0;
constexpr int kSwitchFavourites = 1;
constexpr int kSwitchEqualizer = 2;
// Switch 3 + k stands for the category kCategorySwitches[k], so the 31 categories end at switch 33
// and the page has 34 switches.
constexpr int kFirstCategorySwitch = 3;
constexpr int kPartSwitches = 34;
// Displays: 0 to 34 the sound list, 35 to 39 the part's settings, 40 to 43 the equalizer.
constexpr int kFirstSettingDisplay = 35;
// Follows the five settings, 35 + 5. The list's displays come first, so their display index is
// also their place on the screen; a longer list would have to push both starts up.
constexpr int kFirstEqualizerDisplay = 40;
constexpr int kPartDisplays = 44;
// Hot spots: 0 next, 1 previous, 2 first, 3 last screen; 5 to 7 back to the sub-parts.
constexpr int kPartHotSpots = 8;
constexpr int kEqualizerFaders = 3;
constexpr int kToneKnobs = 12;
// The expansion page: one display for each expansion board.
constexpr int kBoards = SOUND_MODULE_LAST_BOARD_ROW - SOUND_MODULE_FIRST_BOARD_ROW + 1;

// ---- The mixer page's controls --------------------------------------------------------------------

// A strip per part. Displays: strip n has its channel at 2n and its output at 2n + 1. Knobs: strip n
// has reverb, chorus, pan and volume at 4n to 4n + 3. Switches 18 to 33: the part choice, a radio
// group (switches 0 to 17 are not shown).
constexpr int kMixerStrips = SOUND_MODULE_PARTS;
constexpr int kMixerStripDisplays = 2;
constexpr int kMixerStripKnobs = 4;
constexpr int kFirstPartChoice = 18;
// With sixteen strips the choices run from 18 to 33. The part is always the switch index minus 18,
// both when a choice is shown and when it is clicked.
constexpr int kLastPartChoice = kFirstPartChoice + kMixerStrips - 1;
constexpr int kMixerSwitches = kLastPartChoice + 1;
// The rows of kKnobs a strip shows, top to bottom.
constexpr int kMixerKnobRows[kMixerStripKnobs] = {2, 3, 1, 0};

// The part's filters (CInstrumentPart::AllocateFilters order).
constexpr int kCategoryFilter = 2;
constexpr int kBankFilter = 3;
constexpr int kFavoriteFilter = 4;

// The categories the category switches stand for: every category that no other one takes along.
constexpr int kCategorySwitches[31] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 16,
                                       17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 31, 33, 34};

// Label is painted by DrawPartPage and DrawMixerPage; the other three fields are handed to the
// display in PlaceSetting.
struct SETTING {
    const char* Label;
    int Entry;
    int DisplayType;
    int MenuCode;
};
constexpr int kSettingCount = 5;
// This and kOutputSetting are row numbers of kSettings. The mixer strips use them to pick their
// two displays, and PlaceSetting treats the channel row differently, so moving a row means
// changing them too.
constexpr int kChannelSetting = 0;
constexpr int kOutputSetting = 4;
constexpr SETTING kSettings[kSettingCount] = {
    // Part n of the module receives on channel n: its channel shows and offers no other.
    {"Channel", PART_PARAMETER_CHANNEL_SONG, 2, PANEL_MENU_CODE_NONE},
    {"Mono/Poly", PART_PARAMETER_MONO_POLY, 39, PANEL_MENU_CODE_MONO_POLY},
    {"Legato", PART_PARAMETER_LEGATO, 40, PANEL_MENU_CODE_LEGATO},
    {"Octave", PART_PARAMETER_OCTAVE_SHIFT, 64, PANEL_MENU_CODE_MODULE_OCTAVE_SHIFT},
    {"Output", PART_PARAMETER_OUTPUT_PORT, 38, PANEL_MENU_CODE_PART_OUTPUT},
};

// Has the same fields as SETTING but is placed by LayoutPartPage itself, which also gives these
// displays a format argument.
struct EQUALIZER {
    const char* Label;
    int Entry;
    int DisplayType;
    int MenuCode;
};
constexpr EQUALIZER kEqualizerDisplays[4] = {
    {"Low Freq", PART_PARAMETER_EQ_LOW_FREQ, 16, PANEL_MENU_CODE_MODULE_EQ_LOW_FREQ},
    {"Mid Freq", PART_PARAMETER_EQ_MID_FREQ, 17, PANEL_MENU_CODE_EQ_MID_FREQ},
    {"Mid Q", PART_PARAMETER_EQ_MID_Q, 19, PANEL_MENU_CODE_EQ_MID_Q},
    {"High Freq", PART_PARAMETER_EQ_HIGH_FREQ, 18, PANEL_MENU_CODE_MODULE_EQ_HIGH_FREQ},
};
// Index k means low, mid, high here, in kEqualizerGainLabels and in kFaderX alike; the three
// tables must keep the same order.
constexpr int kEqualizerGains[kEqualizerFaders] = {PART_PARAMETER_EQ_LOW_GAIN, PART_PARAMETER_EQ_MID_GAIN,
                                                   PART_PARAMETER_EQ_HIGH_GAIN};
constexpr const char* kEqualizerGainLabels[kEqualizerFaders] = {"Low", "Mid", "High"};

// Entry serves twice: as index into Controller4Parts for default and display type, and as control
// change number if MakeMessage finds no message of the module's own.
struct KNOB {
    const char* Label;
    int Entry;
};
// The order is the place on the part page, the first six in the upper row. The mixer takes rows 0
// to 3 through kMixerKnobRows, which turns them into Reverb, Chorus, Pan, Volume from top to
// bottom, so those four must stay in front.
constexpr KNOB kKnobs[kToneKnobs] = {
    {"Volume", 7},      {"Pan", 10},         {"Reverb", 91},      {"Chorus", 93},
    {"Cutoff", 74},     {"Resonance", 71},   {"Attack", 73},      {"Decay", 75},
    {"Release", 72},    {"Vib. Rate", 76},   {"Vib. Depth", 77},  {"Vib. Delay", 78},
};

// ---- Places (panel units) -------------------------------------------------------------------------

constexpr RECT kTitle{16, 14, 690, 58};
constexpr RECT kPagingArea{20, 66, 160, 300};
constexpr RECT kSettingsArea{20, 312, 340, 560};
constexpr RECT kCategoryArea{350, 312, 1170, 560};
// Also the area that is repainted when the equalizer is switched, so its displays, faders and
// labels have to lie inside it.
constexpr RECT kEqualizerArea{20, 572, 450, 785};
constexpr RECT kToneArea{460, 572, 1170, 785};
// SoundModuleAssignSlot repaints this area because the text lines in it name the board of each
// slot.
constexpr RECT kSlotInfoArea{30, 87, 500, 300};
constexpr RECT kBoardArea{20, 312, 1180, 784};

// Fills column by column with seven rows each. Index 8 is column 1, row 1, which puts its corner
// at 375, 104; the 35 displays make five columns and end at x = 1165.
RECT ListRect(int index)
{
    const int column = index / 7;
    const int row = index % 7;
    const int x = 176 + column * 199;
    const int y = 72 + row * 32;
    return RECT{x, y, x + 193, y + 28};
}

RECT PagingRect(int hotSpot)
{
    // Top to bottom: first, previous, next, last.
    static constexpr int kRow[4] = {2, 1, 0, 3};
    // Hot spots are numbered by function, not by place: "Next" is 0 but stands in the third row,
    // at 78 + 2 * 55 = 188. Only 0 to 3 may be passed, the table has no more rows.
    const int y = 78 + kRow[hotSpot] * 55;
    return RECT{28, y, 152, y + 46};
}

// The last of the five rows ends at y = 500, which leaves the band from 518 on free for the bank
// and favourite switches.
RECT SettingRect(int row)
{
    const int y = 336 + row * 34;
    return RECT{150, y, 330, y + 28};
}

// Row by row with six to a row. The 31st category, k = 30, stands alone in the sixth row at 364,
// 520.
POINT CategoryPlace(int k)
{
    return POINT{364 + (k % 6) * 134, 340 + (k / 6) * 36};
}

constexpr int kFaderX[kEqualizerFaders] = {120, 180, 240};
// DrawPartPage derives the groove and the scale marks from these two bounds, so they move with the
// fader's track.
constexpr int kFaderTop = 598;
constexpr int kFaderBottom = 752;

// The upper 18 units of the 44 unit pitch are kept for the label: display 0 starts at 620 and its
// label is written at 602.
RECT EqualizerDisplayRect(int row)
{
    const int y = 602 + row * 44;
    return RECT{300, y + 18, 440, y + 44};
}

// Two rows of six. Knob 7 (Decay) is column 1, row 1 and has its centre at 642, 742.
POINT KnobCentre(int k)
{
    return POINT{520 + (k % 6) * 122, 648 + (k / 6) * 94};
}
constexpr int kKnobRadius = 24;

// Strip n of the mixer page: 20 + 72 n to 88 + 72 n.
constexpr int kStripTop = 72;
constexpr int kStripBottom = 784;
constexpr int kStripWidth = 68;
constexpr int kMixerKnobY[kMixerStripKnobs] = {264, 370, 476, 582};
constexpr int kMixerKnobRadius = 20;
constexpr int kChoiceTop = 680;

// The pitch of 72 is four units more than the strip's width, so neighbouring strips do not touch.
// The sixteenth strip starts at 1100 and ends at 1168.
int StripLeft(int strip)
{
    return 20 + strip * 72;
}

RECT StripRect(int strip)
{
    return RECT{StripLeft(strip), kStripTop, StripLeft(strip) + kStripWidth, kStripBottom};
}

// The strip's channel (row 0) and output (row 1) displays.
RECT StripDisplayRect(int strip, int row)
{
    const int top = 124 + row * 48;
    return RECT{StripLeft(strip) + 6, top, StripLeft(strip) + kStripWidth - 6, top + 24};
}

// The strip under a panel point, -1 none.
int StripAt(POINT point)
{
    // Both edges count as inside. The gaps between strips belong to none: strip 0 ends at 88 and
    // strip 1 starts at 92, so x = 90 gives -1.
    for (int n = 0; n < kMixerStrips; ++n) {
        const RECT r = StripRect(n);
        if (point.x >= r.left && point.x <= r.right && point.y >= r.top && point.y <= r.bottom)
            return n;
    }
    return -1;
}

// Nine boards to a row, drawn at the size of the dragged picture. Board 10 is the second of the
// second row, at 168, 576.
RECT BoardRect(int k)
{
    const int x = 42 + (k % 9) * 126;
    const int y = 362 + (k / 9) * 214;
    return RECT{x, y, x + PANEL_DRAG_WIDTH, y + PANEL_DRAG_HEIGHT};
}

// ---- Colours ---------------------------------------------------------------------------------------

constexpr COLORREF kText = RGB(205, 218, 230);
constexpr COLORREF kDimText = RGB(120, 134, 150);
constexpr COLORREF kAccent = RGB(80, 165, 225);
constexpr COLORREF kSection = RGB(28, 34, 43);
constexpr COLORREF kFrame = RGB(84, 100, 118);
constexpr COLORREF kField = RGB(14, 18, 24);
constexpr COLORREF kStrip = RGB(19, 23, 30);
constexpr COLORREF kCurrent = RGB(44, 98, 148);

// ---- Helpers -----------------------------------------------------------------------------------------

CInstrumentPart* PartOf(CInstrument* module, int part)
{
    // One null result covers a missing module, a part number out of range and a module without a
    // part table, so callers need a single test.
    return module && part >= 0 && part < module->m_PartCount && module->m_Parts ? module->m_Parts[part] : nullptr;
}

// Null without a view or without its windows. The result is passed on to the module as it is, and
// this file tests it before using it itself.
CInstrumentApplication* AppOf(const CMiruvoView* view)
{
    CPanelWindows* windows = view ? view->GetWindows() : nullptr;
    return windows ? windows->GetApplication() : nullptr;
}

// A part without a table counts as not being a drum part.
bool IsDrumPart(CInstrument* module, int part)
{
    PART_LUT* lut = nullptr;
    if (!module || module->GetPartLut(&lut, part) != 0 || !lut)
        return false;
    // The lock lives to the end of the function, so the field is read while the table is held and
    // the table pointer does not leave the locked stretch.
    CPartLutLock lock(lut);
    return lut->DrumFlag == 1;
}

// Sub-parts of the part (0 none, -1 no table).
int SubPartCount(CInstrument* module, int part)
{
    PART_LUT* lut = nullptr;
    if (!module || module->GetPartLut(&lut, part) != 0 || !lut)
        return -1;
    // Returns the count as a copy, which stays usable after the lock is gone. Callers rely on -1
    // and 0 being different: 0 shows sounds, -1 leaves the list blank.
    CPartLutLock lock(lut);
    return lut->SubPartCount;
}

// Holds only while no sub-part is chosen. Once one is, the same displays show sounds, so a
// display's value means a sub-part number or a sound index depending on this test.
bool ListsSubParts(CInstrument* module, int part, int subPart)
{
    return subPart < 0 && SubPartCount(module, part) > 0;
}

// The last index of the range the part's list pages through.
int RangeEnd(CInstrument* module, int part)
{
    // A drum part pages through the whole sound table, another part through the melodic sounds at
    // its start. With 300 sounds, 256 of them melodic, the results are 299 and 255; without sounds
    // it is -1. The module must not be null here.
    return (IsDrumPart(module, part) ? module->m_SoundCount : std::min(module->m_MelodicCount, module->m_SoundCount)) -
           1;
}

// Shown is the result of the part's filters, and drum parts ignore it. It is only current after
// ApplySoundFilters has run for the part, so the filters have to come first.
bool Listed(const SOUND_TYPE* sound, bool drum)
{
    return sound && (drum || sound->Shown == 1);
}

// The sound the part's sub-part plays (-1: the part's own); none for a sub-part the part lacks.
const SOUND_TYPE* CurrentSound(CInstrument* module, int part, int subPart)
{
    // The module is asked for its count first, so that a sub-part number beyond it does not reach
    // FindPartSound.
    if (!module || subPart >= module->GetSubPartCount(part))
        return nullptr;
    return module->FindPartSound(part, subPart);
}

// The list goes to the screen of the sound the part plays when that sound is not the one it went to
// last (the page opened, the sound changed elsewhere); a list paged away from the sound stays.
void FollowPartSound(CInstrument* module, CInstrumentPart* partObject, int part, int subPart, bool drum, int end)
{
    const SOUND_TYPE* current = CurrentSound(module, part, subPart);
    int index = -1;
    // Compares pointers, so it finds the very entry the part plays rather than one of the same
    // name. The search stops at the first match, and a null current skips it and leaves -1.
    for (int i = 0; current && i <= end && index < 0; ++i)
        if (module->GetSound(i) == current)
            index = i;
    // A sound hidden by the filters returns before it is noted, so the list still goes to it once
    // a filter change makes it visible again.
    if (index < 0 || index == partObject->m_ListedSound || !Listed(current, drum))
        return;
    // Noted even if the sound is already on the screen. Without this, paging away from it would
    // look like a new sound on the next fill and the list would jump back.
    partObject->m_ListedSound = index;
    if (index >= partObject->m_SoundPage[0] && index <= partObject->m_SoundPage[1])
        return;
    // Counts the listed sounds before the wanted one and starts a new screen after each full one,
    // so the result falls on the same screens as paging from the top. With 35 to a screen and
    // nothing filtered out, index 80 gives the start 70.
    int first = 0;
    int shown = 0;
    for (int i = 0; i < index; ++i) {
        if (Listed(module->GetSound(i), drum) && ++shown == SOUND_MODULE_SCREEN) {
            first = i + 1;
            shown = 0;
        }
    }
    // Only the start is set; SoundModuleFillSoundList works out the end while it fills the
    // displays.
    partObject->m_SoundPage[0] = first;
}

// The message of a part parameter: the module's own data set where the parameter has one, else a
// controller's control change on the part's channel.
void MakeMessage(PARAMETER_MESSAGE_TYPE* message, int entry, int part, const CInstrumentPart* partObject)
{
    ParameterMessageInit(message);
    if (PartControllerBuildMessage(entry, INSTRUMENT_SOUND_MODULE, part, partObject ? partObject->GetKind() : 0,
                                   message) != 0) {
        // Clears whatever the failed attempt may have written before the message is built as a
        // control change.
        ParameterMessageInit(message);
        // Only 0 to 127 are valid controller numbers. Any other entry leaves with the message just
        // initialised and without an id.
        if (entry < 0 || entry > 127)
            return;
        // 176 is 0xB0, the MIDI status byte of a control change.
        message->Kind = 176;
        message->Flag = 0;
    }
    message->Id = entry;
}

// A display of one of the part's settings (kSettings row) at the rectangle. The channel is the
// part's own; the others are the table's and are sent by the menu, not by a release.
void PlaceSetting(CPanelDisplay* display, const RECT& r, int fontHeight, CInstrument* module, int part,
                  const CInstrumentPart* partObject, int table, int row)
{
    // Shared by the part page and the mixer strips, which differ only in rectangle, font height
    // and table. partObject may be null; the message is then built for kind 0.
    const SETTING& setting = kSettings[row];
    display->SetArea(r.left, r.top, r.right, r.bottom);
    display->SetTextPosition(r.left + 10, r.top + 5);
    // The channel ignores the table passed in, because it belongs to the part as a whole and not
    // to a sub-part.
    display->BindPart(module, part, row == kChannelSetting ? PANEL_SUBPART_DEFAULT : table, setting.Entry);
    display->SetRange(0, 0);
    display->SetDisplayType(setting.DisplayType);
    display->SetMenuCode(setting.MenuCode);
    display->SetValueTextMode(1, 0);
    display->SetFont(205, 218, 230, 255, 255, 255, fontHeight);
    // The channel offers no choice, so it is given no message.
    if (row != kChannelSetting) {
        PARAMETER_MESSAGE_TYPE message;
        MakeMessage(&message, setting.Entry, part, partObject);
        display->CopyMessage(&message);
        // Has to follow CopyMessage, since the message being copied carries the entry as its id.
        display->SetMessageId(-1);
    }
}

// A knob of a part value (a Controller4Parts entry), its value text under it; "---" while the value
// is not known.
void PlaceKnob(CPanelKnob* knob, POINT c, int radius, CInstrument* module, int part,
               const CInstrumentPart* partObject, int table, int entry)
{
    // The entry indexes Controller4Parts without a check, so it must be a valid row. Those used
    // here come from kKnobs.
    const PART_PARAMETER_TYPE& parameter = Controller4Parts[entry];
    knob->SetPosition(c.x, c.y, radius);
    knob->SetRange(0, 127);
    // Only the low byte of the table's default is used, as a value of the knob's range.
    knob->SetDefault(parameter.Default & 0xFF);
    knob->BindPart(module, part, table, entry);
    knob->SetDisplayType(parameter.DisplayType);
    knob->SetValueTextMode(1, 0);
    knob->SetTextRect(c.x - 44, c.y + radius + 4, c.x + 44, c.y + radius + 22, c.x - 12, c.y + radius + 4);
    knob->SetFont(205, 218, 230, 255, 255, 255, 15);
    // Unlike the displays of PlaceSetting, the knob keeps the message's id.
    PARAMETER_MESSAGE_TYPE message;
    MakeMessage(&message, entry, part, partObject);
    knob->CopyMessage(&message);
}

// Fonts of the page by height, weight and zoom, made once.
CFont* PageFont(int height, int weight, double zoom)
{
    // The zoom is part of the key, so each new zoom adds its own fonts, which stay until the
    // program ends. The fonts are held by pointer, so a pointer handed out stays valid as the map
    // grows.
    static std::map<std::tuple<int, int, double>, std::unique_ptr<CFont>> fonts;
    auto& font = fonts[{height, weight, zoom}];
    if (!font) {
        font = std::make_unique<CFont>();
        // At a very small zoom the scaled height could round to 0; the minimum keeps it a real
        // height.
        PanelCreateFont(font.get(), std::max(1, PanelScale(height, zoom)), weight);
    }
    return font.get();
}

// Takes panel units and scales them to device pixels by the view's zoom, so the drawing code below
// needs no scaling of its own. It borrows the device context, which must outlive it, and its
// methods put back the objects they select.
class PageDraw {
public:
    PageDraw(CDC* dc, double zoom) : m_DC(dc), m_Zoom(zoom) {}

    int S(int v) const { return PanelScale(v, m_Zoom); }

    void Fill(const RECT& r, COLORREF colour) const
    {
        // Width and height are differences of scaled edges, not scaled sizes. Two areas that share
        // an edge in panel units therefore share it on the screen too, without a gap or overlap
        // from rounding.
        m_DC->FillSolidRect(S(r.left), S(r.top), S(r.right) - S(r.left), S(r.bottom) - S(r.top), colour);
    }

    void Box(const RECT& r, COLORREF fill, COLORREF frame, int radius = 8) const
    {
        CPen pen(PS_SOLID, std::max(1, S(2)), frame);
        CBrush brush(fill);
        // The old pen and brush are put back before the local ones go out of scope, because a GDI
        // object must not be destroyed while it is selected.
        CPen* oldPen = m_DC->SelectObject(&pen);
        CBrush* oldBrush = m_DC->SelectObject(&brush);
        // RoundRect expects the width and height of the corner ellipse, hence twice the radius.
        m_DC->RoundRect(S(r.left), S(r.top), S(r.right), S(r.bottom), S(radius * 2), S(radius * 2));
        m_DC->SelectObject(oldPen);
        m_DC->SelectObject(oldBrush);
    }

    void Text(const CString& text, int x, int y, int height, int weight, COLORREF colour) const
    {
        // Position and zoom are passed on unscaled together; scaling x and y here as well would
        // apply the zoom twice.
        PanelDrawText(m_DC, PageFont(height, weight, m_Zoom), colour, x, y, m_Zoom, text);
    }

    // Centred in the rectangle (panel units).
    void CentredText(const CString& text, const RECT& r, int height, int weight, COLORREF colour) const
    {
        CFont* previous = m_DC->SelectObject(PageFont(height, weight, m_Zoom));
        const int mode = m_DC->SetBkMode(TRANSPARENT);
        const COLORREF old = m_DC->SetTextColor(colour);
        RECT scaled{S(r.left), S(r.top), S(r.right), S(r.bottom)};
        // DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX keeps an ampersand in
        // a name from being read as an underline mark.
        m_DC->DrawText(text, &scaled, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        m_DC->SetTextColor(old);
        m_DC->SetBkMode(mode);
        m_DC->SelectObject(previous);
    }

    void Section(const RECT& r, const char* caption) const
    {
        // The box is drawn first because its fill would cover the caption. An empty or null
        // caption gives a bare frame, as the paging area uses.
        Box(r, kSection, kFrame);
        if (caption && *caption)
            Text(caption, r.left + 12, r.top + 6, 14, 700, kAccent);
    }

    void Line(int x1, int y1, int x2, int y2, COLORREF colour, int width) const
    {
        CPen pen(PS_SOLID, std::max(1, S(width)), colour);
        CPen* old = m_DC->SelectObject(&pen);
        m_DC->MoveTo(S(x1), S(y1));
        m_DC->LineTo(S(x2), S(y2));
        m_DC->SelectObject(old);
    }

    void Picture(const CBitmap* bitmap, const RECT& r) const
    {
        // Takes the size from the scaled edges, as Fill does, so a picture fits exactly into a
        // frame drawn for the same rectangle.
        PanelStretchBitmap(m_DC, bitmap, S(r.left), S(r.top), S(r.right) - S(r.left), S(r.bottom) - S(r.top));
    }

    // For shapes this class has no method for, such as the ellipse in DrawDial; the caller then
    // scales with S and restores its objects itself.
    CDC* Dc() const { return m_DC; }

private:
    CDC* m_DC;
    double m_Zoom;
};

// ---- Layouts ----------------------------------------------------------------------------------------

int LayoutPartPage(CMiruvoView* view, CInstrument* module, int part, int subPart)
{
    // The result is 1 only if the controls could not be created. A part that does not exist gives
    // 0 and leaves the page without controls.
    CInstrumentPart* partObject = PartOf(module, part);
    if (!partObject)
        return 0;
    // Must come before the lines below, which use the controls by index without a test. The
    // numbers passed here have to cover each index used later.
    if (view->CreateControls(0, kPartSwitches, 0, kEqualizerFaders, kPartHotSpots, kPartDisplays, kToneKnobs) != 0)
        return 1;
    // A control of a part value reads the part's table: the chosen sub-part's, else the one the part
    // plays (its active sub-part's, else its own), as its mixer strip does.
    const int table = subPart >= 0 ? subPart : PANEL_SUBPART_ACTIVE;

    // The list displays start at -1, the mark for an empty place, and get their values from the
    // fill at the end of this function.
    for (int i = 0; i < SOUND_MODULE_SCREEN; ++i) {
        CPanelDisplay* display = view->GetDisplay(i);
        const RECT r = ListRect(i);
        display->SetArea(r.left, r.top, r.right, r.bottom);
        display->SetDisplayType(PANEL_DISPLAY_SELECTOR_10);
        display->SetRange(0, 0);
        display->SetValue(-1);
    }
    for (int k = 0; k < kSettingCount; ++k)
        PlaceSetting(view->GetDisplay(kFirstSettingDisplay + k), SettingRect(k), 17, module, part, partObject, table, k);
    for (int k = 0; k < 4; ++k) {
        const EQUALIZER& eq = kEqualizerDisplays[k];
        CPanelDisplay* display = view->GetDisplay(kFirstEqualizerDisplay + k);
        const RECT r = EqualizerDisplayRect(k);
        display->SetArea(r.left, r.top, r.right, r.bottom);
        display->SetTextPosition(r.left + 10, r.top + 5);
        display->BindPart(module, part, table, eq.Entry);
        display->SetRange(0, 0);
        display->SetDisplayType(eq.DisplayType);
        display->SetFormatArgument(-1);
        display->SetMenuCode(eq.MenuCode);
        display->SetValueTextMode(1, 0);
        display->SetFont(205, 218, 230, 255, 255, 255, 16);
        PARAMETER_MESSAGE_TYPE message;
        MakeMessage(&message, eq.Entry, part, partObject);
        display->CopyMessage(&message);
        display->SetMessageId(-1);
    }

    // Paging and the way back to the sub-parts.
    for (int i = 0; i < 4; ++i) {
        CPanelHotSpot* spot = view->GetHotSpot(i);
        const RECT r = PagingRect(i);
        spot->SetArea(r.left, r.top, r.right, r.bottom);
        spot->SetId(i);
    }
    // Number 4 has no function; SoundModulePageMouse does not react to it either.
    view->GetHotSpot(4)->SetVisible(0);
    // Numbers 5 to 7 all lead back to the sub-parts and lie over the title. Just the first is made
    // visible, and only while a sub-part is shown.
    for (int i = 5; i < kPartHotSpots; ++i) {
        CPanelHotSpot* spot = view->GetHotSpot(i);
        spot->SetArea(kTitle.left, kTitle.top, kTitle.right, kTitle.bottom);
        spot->SetId(i);
        spot->SetVisible(i == 5 && subPart >= 0 ? 1 : 0);
    }

    // Filters.
    CPanelSwitch* banks = view->GetSwitch(kSwitchBanks);
    banks->SetDrawMode(0, 1);
    banks->SetGeometry(40, 518, 88, 548, 40, 518, -1, 48);
    // The switch is not bound to a value. It mirrors whether the filter is in force, so the mouse
    // handler has to set it anew after the dialog.
    banks->SetState(partObject->IsBankFilterActive() ? 1 : 0);
    CPanelSwitch* favourites = view->GetSwitch(kSwitchFavourites);
    favourites->SetDrawMode(0, 1);
    favourites->SetGeometry(180, 518, 228, 548, 180, 518, -1, 48);
    favourites->SetState(partObject->IsFavoriteFilterActive() ? 1 : 0);
    for (int k = 0; k < 31; ++k) {
        CPanelSwitch* item = view->GetSwitch(kFirstCategorySwitch + k);
        const POINT p = CategoryPlace(k);
        item->SetDrawMode(0, 1);
        item->SetGeometry(p.x, p.y, p.x + 124, p.y + 28, p.x, p.y, -1, 42);
        const int category = kCategorySwitches[k];
        // The category number, not the switch number, indexes the filter: the switch for k = 15
        // stands for category 16. The test keeps it within the part's array. The switch is bound
        // to the address of the array element, so a click changes the filter itself and the array
        // must stay in place while the controls exist.
        if (partObject->m_Filters[kCategoryFilter] && category < partObject->m_FilterCounts[kCategoryFilter])
            item->BindInt(&partObject->m_Filters[kCategoryFilter][category]);
    }

    // Equalizer.
    CPanelSwitch* equalizer = view->GetSwitch(kSwitchEqualizer);
    equalizer->SetDrawMode(0, 1);
    equalizer->SetGeometry(36, 604, 84, 634, 36, 604, -1, 48);
    // Reads the same table as the gains and frequencies below, so switch and values belong to the
    // same sub-part.
    equalizer->BindPart(module, part, table, PART_PARAMETER_EQ_ENABLED);
    PARAMETER_MESSAGE_TYPE eqMessage;
    MakeMessage(&eqMessage, PART_PARAMETER_EQ_ENABLED, part, partObject);
    equalizer->CopyMessage(&eqMessage);
    for (int k = 0; k < kEqualizerFaders; ++k) {
        CPanelFaderVertical* fader = view->GetVerticalFader(k);
        // The range has 15 as its middle, which is also the default, so a reset fader stands
        // halfway up its track.
        fader->SetRange(0, 30);
        fader->SetDefault(15);
        fader->SetCapSize(24, 40);
        fader->BindPart(module, part, table, kEqualizerGains[k]);
        fader->SetTrack(kFaderTop, kFaderBottom, kFaderX[k]);
        PARAMETER_MESSAGE_TYPE message;
        MakeMessage(&message, kEqualizerGains[k], part, partObject);
        // The fader takes the message as single fields, where displays, knobs and switches copy
        // the whole structure.
        fader->SetMessage(message.Kind, message.Value1, message.Value2, message.Value3, message.Value4, message.Id);
        fader->SetDisplayType(20);
        fader->SetValueTextMode(0, 1);
        fader->SetTextRect(kFaderX[k] - 30, 752, kFaderX[k] + 30, 772, kFaderX[k] - 22, 754);
        fader->SetFont(205, 218, 230, 255, 255, 255, 14);
    }

    // Tone knobs.
    for (int k = 0; k < kToneKnobs; ++k)
        PlaceKnob(view->GetKnob(k), KnobCentre(k), kKnobRadius, module, part, partObject, table, kKnobs[k].Entry);

    // The equalizer's controls show while it is on.
    SoundModulePageMouse(module, PANEL_ACTION_SWITCH, 2, part, subPart, kSwitchEqualizer, 0, view, nullptr);
    // Comes last because it needs the displays in place; until now they all hold -1.
    SoundModuleFillSoundList(view);
    return 0;
}

int LayoutExpansionPage(CMiruvoView* view)
{
    // The page consists of displays alone. The slots have no controls; they are painted, and hits
    // on them are worked out by InSlot.
    if (view->CreateControls(0, 0, 0, 0, 0, kBoards, 0) != 0)
        return 1;
    for (int k = 0; k < kBoards; ++k) {
        CPanelDisplay* display = view->GetDisplay(k);
        const RECT r = BoardRect(k);
        display->SetArea(r.left, r.top, r.right, r.bottom);
        display->SetDisplayType(PANEL_DISPLAY_SOUND_BANK);
        display->SetRange(0, 0);
        // The value is the board's row in the sound bank table. Drawing, the slot dialog and
        // SoundModuleAssignSlot read the board from it, so it must not be used for anything else.
        display->SetValue(SOUND_MODULE_FIRST_BOARD_ROW + k);
    }
    return 0;
}

int LayoutMixerPage(CMiruvoView* view, CInstrument* module)
{
    if (view->CreateControls(0, kMixerSwitches, 0, 0, 0, kMixerStrips * kMixerStripDisplays,
                             kMixerStrips * kMixerStripKnobs) != 0)
        return 1;
    // The chosen part is kept outside the view, so it survives the controls being destroyed and
    // made again.
    const int chosen = SoundModuleGetMixerPart(SOUND_MODULE_PAGE_MIXER);
    for (int k = 0; k < kFirstPartChoice; ++k)
        view->GetSwitch(k)->SetVisible(0);
    // A strip shows the table the part plays (its active sub-part, else its own), as the part page
    // of that sub-part does; the receive channel is the part's.
    for (int part = 0; part < kMixerStrips; ++part) {
        // May be null if the module has fewer parts than the page has strips. The controls are
        // placed all the same, since the helpers called below accept it.
        const CInstrumentPart* partObject = PartOf(module, part);
        PlaceSetting(view->GetDisplay(part * kMixerStripDisplays), StripDisplayRect(part, 0), 15, module, part,
                     partObject, PANEL_SUBPART_DEFAULT, kChannelSetting);
        PlaceSetting(view->GetDisplay(part * kMixerStripDisplays + 1), StripDisplayRect(part, 1), 15, module, part,
                     partObject, PANEL_SUBPART_ACTIVE, kOutputSetting);
        const int centre = StripLeft(part) + kStripWidth / 2;
        for (int row = 0; row < kMixerStripKnobs; ++row) {
            // Four knobs to a strip: the pan knob of the third strip (part 2, row 2) is number 4 *
            // 2 + 2 = 10.
            CPanelKnob* knob = view->GetKnob(part * kMixerStripKnobs + row);
            PlaceKnob(knob, POINT{centre, kMixerKnobY[row]}, kMixerKnobRadius, module, part, partObject,
                      PANEL_SUBPART_ACTIVE, kKnobs[kMixerKnobRows[row]].Entry);
        }
        CPanelSwitch* choice = view->GetSwitch(kFirstPartChoice + part);
        choice->SetDrawMode(0, 1);
        choice->SetGeometry(centre - 24, kChoiceTop, centre + 24, kChoiceTop + 30, centre - 24, kChoiceTop, -1, 48);
        // Exactly one choice matches the stored part and is on. Later changes go through
        // ChooseMixerPart, which keeps it that way.
        choice->SetState(part == chosen ? 1 : 0);
    }
    return 0;
}

// ---- Drawing ---------------------------------------------------------------------------------------

// The page's own face over the background's working area; the background's frame and title strip
// stay.
constexpr RECT kFace{12, 60, 1188, 790};
constexpr COLORREF kFaceColour = RGB(24, 29, 37);

void DrawTitle(const PageDraw& draw, const CString& text)
{
    // The title lies above kFace, which starts at 60, so filling the face does not clear it.
    // Without this fill a shorter title would leave the rest of a longer one behind.
    draw.Fill(kTitle, kStrip);
    draw.Text(text, 32, 22, 24, 700, kAccent);
}

void DrawDial(const PageDraw& draw, POINT c, int radius)
{
    CDC* dc = draw.Dc();
    CPen rim(PS_SOLID, std::max(1, draw.S(2)), RGB(96, 110, 126));
    CBrush face(RGB(22, 24, 28));
    CPen* oldPen = dc->SelectObject(&rim);
    CBrush* oldBrush = dc->SelectObject(&face);
    // The face is four units larger than the knob, so a rim stays visible around it; the marks
    // start another three units out.
    const int r = radius + 4;
    dc->Ellipse(draw.S(c.x - r), draw.S(c.y - r), draw.S(c.x + r), draw.S(c.y + r));
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    // The scale: from -128 to +126 degrees, as the knob turns over 0 to 127.
    for (int t = 0; t <= 10; ++t) {
        // 0.017452777 turns degrees into radians. The marks are 25.4 degrees apart: t = 0 is at
        // -128, t = 5 at -1, just left of the top, and t = 10 at 126.
        const double angle = (-128.0 + t * 25.4) * 0.017452777;
        const double s = std::sin(angle);
        const double k = std::cos(angle);
        // Zero degrees points up, so the sine gives x and the cosine is subtracted from y, which
        // grows downwards.
        draw.Line(c.x + static_cast<int>(s * (r + 3)), c.y - static_cast<int>(k * (r + 3)),
                  c.x + static_cast<int>(s * (r + 8)), c.y - static_cast<int>(k * (r + 8)), kDimText, 1);
    }
}

void DrawPartPage(CDC* dc, CMiruvoView* view)
{
    CInstrument* module = view->GetInstrument();
    const int part = view->GetPart();
    const int subPart = view->GetSubPart();
    CInstrumentPart* partObject = PartOf(module, part);
    if (!partObject)
        return;
    const PageDraw draw(dc, view->GetZoom());
    CPanelWindows* windows = view->GetWindows();

    CString label;
    module->FormatPartLabel(windows ? windows->GetOperationMode() : OPERATION_MODE_STYLES_INSTRUMENT, &label, false,
                            part + 1, subPart, windows ? windows->GetSettings() : nullptr);
    const bool subParts = ListsSubParts(module, part, subPart);
    // While the sub-parts are listed there is no single current sound, so the title shows the bare
    // label.
    const SOUND_TYPE* current = subParts ? nullptr : CurrentSound(module, part, subPart);
    // Filled again while drawing, so a sound that was changed elsewhere moves the list before it
    // is painted. This means that a repaint can change the part's stored list position.
    SoundModuleFillSoundList(view);
    draw.Fill(kFace, kFaceColour);
    DrawTitle(draw, current ? label + "   " + current->Name : label);

    // Paging.
    draw.Section(kPagingArea, "");
    static const char* const kPaging[4] = {"Next", "Previous", "First", "Last"};
    for (int i = 0; i < 4; ++i) {
        const RECT r = PagingRect(i);
        draw.Picture(PanelController(0, 7), r);
        // The captions are dimmed while the sub-parts are listed, because the paging hot spots do
        // nothing then.
        draw.CentredText(kPaging[i], r, 16, 700, subParts ? RGB(110, 110, 110) : RGB(24, 24, 24));
    }

    // The sound list (or the sub-parts).
    draw.Box(SOUND_MODULE_LIST_AREA, kField, kFrame, 6);
    // Reset first and set only if the current sound is met below, so it stays -1 when the list has
    // been paged away from it.
    view->m_SelectedDisplay10 = -1;
    for (int i = 0; i < SOUND_MODULE_SCREEN; ++i) {
        const CPanelDisplay* display = view->GetDisplay(i);
        const int value = display ? display->GetValue() : -1;
        if (value < 0)
            continue;
        const RECT r = ListRect(i);
        CString text;
        bool selected = false;
        // The display's value is a sub-part number here and a sound index in the other branch; the
        // same test decides what a click on it does.
        if (subParts) {
            module->FormatPartLabel(windows ? windows->GetOperationMode() : OPERATION_MODE_STYLES_INSTRUMENT, &text,
                                    false, part + 1, value, windows ? windows->GetSettings() : nullptr);
            if (const SOUND_TYPE* sound = CurrentSound(module, part, value))
                text += CString("  ") + sound->Name;
        } else if (const SOUND_TYPE* sound = module->GetSound(value)) {
            text = sound->Name;
            // An identity test is enough, since both pointers lead into the module's own sound
            // table.
            selected = sound == current;
        }
        if (selected) {
            view->m_SelectedDisplay10 = i;
            draw.Fill(RECT{r.left, r.top, r.right, r.bottom}, kCurrent);
        }
        draw.Text(text, r.left + 6, r.top + 5, 16, selected ? 700 : 400, selected ? RGB(255, 255, 255) : kText);
    }

    // The part's settings and the filters.
    draw.Section(kSettingsArea, "PART");
    for (int k = 0; k < kSettingCount; ++k) {
        const RECT r = SettingRect(k);
        draw.Text(kSettings[k].Label, 34, r.top + 5, 16, 700, kText);
        draw.Box(r, kField, kFrame, 4);
    }
    draw.Text("Banks", 98, 525, 15, 700, kText);
    draw.Text("Favourites", 238, 525, 15, 700, kText);

    draw.Section(kCategoryArea, "CATEGORIES");
    for (int k = 0; k < 31; ++k) {
        const POINT p = CategoryPlace(k);
        // The name function takes a sound, not a category number, so a blank sound with only the
        // category filled in stands for it.
        SOUND_TYPE probe{};
        probe.Category = static_cast<BYTE>(kCategorySwitches[k]);
        CString name;
        SoundGetCategoryName(&probe, &name);
        draw.Text(name, p.x + 48, p.y + 6, 14, 700, kText);
    }

    // Equalizer.
    draw.Section(kEqualizerArea, "EQUALIZER");
    draw.Text("On", 48, 640, 14, 700, kText);
    // The first fader speaks for the whole equalizer, because the switch handler shows and hides
    // its faders and displays together. While it is hidden, the labels are dimmed and the display
    // frames left out.
    const bool equalizerShown = view->GetVerticalFader(0) && view->GetVerticalFader(0)->IsVisible();
    for (int k = 0; k < kEqualizerFaders; ++k) {
        const int x = kFaderX[k];
        draw.Fill(RECT{x - 3, kFaderTop + 6, x + 3, kFaderBottom - 6}, RGB(8, 10, 12));
        for (int t = 0; t <= 6; ++t) {
            // Seven marks spread over the track less 20 units at each end: 752 - 598 - 40 = 114
            // gives a step of 19, from y = 618 to 732.
            const int y = kFaderTop + 20 + t * (kFaderBottom - kFaderTop - 40) / 6;
            draw.Line(x - 16, y, x - 9, y, kDimText, 1);
        }
        draw.CentredText(kEqualizerGainLabels[k], RECT{x - 30, 766, x + 30, 782}, 14, 700,
                         equalizerShown ? kText : kDimText);
    }
    for (int k = 0; k < 4; ++k) {
        const RECT r = EqualizerDisplayRect(k);
        draw.Text(kEqualizerDisplays[k].Label, r.left, r.top - 18, 14, 700, equalizerShown ? kText : kDimText);
        if (equalizerShown)
            draw.Box(r, kField, kFrame, 4);
    }

    // Tone knobs.
    draw.Section(kToneArea, "TONE");
    for (int k = 0; k < kToneKnobs; ++k) {
        const POINT c = KnobCentre(k);
        DrawDial(draw, c, kKnobRadius);
        draw.CentredText(kKnobs[k].Label, RECT{c.x - 56, c.y - 50, c.x + 56, c.y - 34}, 14, 700, kText);
    }
}

void DrawExpansionPage(CDC* dc, CMiruvoView* view)
{
    CInstrument* module = view->GetInstrument();
    const PageDraw draw(dc, view->GetZoom());
    // The slots are read from the shared module data, not from the instrument, and
    // SoundModuleAssignSlot writes to the same place.
    const SOUND_MODULE_DATA& data = SoundModuleData();
    draw.Fill(kFace, kFaceColour);
    DrawTitle(draw, "Expansion   " + module->m_ModelName);

    draw.Section(kSlotInfoArea, "EXPANSION SLOTS");
    draw.Text("Drag a board onto a slot to load it.", 44, 120, 17, 400, kText);
    draw.Text("Click a board to choose its slot.", 44, 146, 17, 400, kText);
    for (int slot = 0; slot < SOUND_MODULE_SLOTS; ++slot) {
        const int row = data.Slots[slot];
        CString line;
        // An empty slot holds a negative row and shows dashes; the upper bound keeps the table
        // lookup in range.
        line.Format("Slot %c:  %s", 'A' + slot,
                    row >= 0 && row < SOUND_BANK_COUNT ? SOUND_BANK[row].LongName : "---");
        draw.Text(line, 44, 184 + slot * 26, 16, 700, row >= 0 ? kText : kDimText);
    }

    // The slots; the one under a dragged board lights up.
    int hovered = -1;
    if (view->IsDragging()) {
        // Uses the same hit test as SoundModuleFindSlot's other callers get, so the slot that
        // lights up is the one a drop at this point would be matched to.
        if (const CPanelDisplay* display = view->GetTrackedDisplay())
            SoundModuleFindSlot(display, view->GetDragMouse(), &hovered);
    }
    for (int slot = 0; slot < SOUND_MODULE_SLOTS; ++slot) {
        const int x = SOUND_MODULE_SLOT_AREA.left + slot * SOUND_MODULE_SLOT_PITCH;
        const RECT r{x, SOUND_MODULE_SLOT_AREA.top, x + SOUND_MODULE_SLOT_WIDTH, SOUND_MODULE_SLOT_AREA.bottom};
        draw.Box(r, kField, slot == hovered ? kAccent : kFrame, 6);
        const int row = data.Slots[slot];
        // The picture is placed four units in from the left and five from the top, so the frame
        // and its highlight stay visible around the board.
        if (row >= 0)
            draw.Picture(PanelSoundBank(row, 0), RECT{x + 4, r.top + 5, x + 144, r.top + 176});
        else
            draw.CentredText("empty", r, 16, 400, kDimText);
        CString caption;
        caption.Format("Slot %c", 'A' + slot);
        draw.CentredText(caption, RECT{x, 272, x + SOUND_MODULE_SLOT_WIDTH, 296}, 16, 700,
                         slot == hovered ? kAccent : kText);
    }

    // The boards.
    draw.Section(kBoardArea, "EXPANSION BOARDS");
    for (int k = 0; k < view->GetDisplayCount(); ++k) {
        const CPanelDisplay* display = view->GetDisplay(k);
        const int row = display->GetValue();
        // Guards the table lookups below; a display without a valid board row is simply not
        // painted.
        if (row < 0 || row >= SOUND_BANK_COUNT)
            continue;
        const RECT r = display->GetRedrawRect();
        // Drawn four units larger on each side and before the picture, so only its border shows.
        if (display->IsHighlighted())
            draw.Box(RECT{r.left - 4, r.top - 4, r.right + 4, r.bottom + 4}, kSection, kAccent, 6);
        draw.Picture(PanelSoundBank(row, 1), r);
        // A board that sits in one of the slots gets its name in the accent colour.
        // SoundModuleAssignSlot therefore has to repaint the boards concerned as well as the slot.
        const bool placed = std::find(std::begin(data.Slots), std::end(data.Slots), row) != std::end(data.Slots);
        draw.CentredText(SOUND_BANK[row].ShortName, RECT{r.left - 12, r.bottom + 4, r.right + 12, r.bottom + 22}, 14,
                         700, placed ? kAccent : kText);
    }
}

// The label of a part as its pages name it.
CString PartLabel(CInstrument* module, CMiruvoView* view, int part, int subPart)
{
    // The part is counted from 0 here, while FormatPartLabel is given part + 1. Without windows it
    // falls back to a fixed operation mode and no settings, so a label can still be formed.
    CPanelWindows* windows = view->GetWindows();
    CString label;
    module->FormatPartLabel(windows ? windows->GetOperationMode() : OPERATION_MODE_STYLES_INSTRUMENT, &label, false,
                            part + 1, subPart, windows ? windows->GetSettings() : nullptr);
    return label;
}

// The strips, their fields and dials are the background's; the page writes the labels and frames
// the chosen part's strip.
void DrawMixerPage(CDC* dc, CMiruvoView* view)
{
    CInstrument* module = view->GetInstrument();
    const PageDraw draw(dc, view->GetZoom());
    const int chosen = SoundModuleGetMixerPart(SOUND_MODULE_PAGE_MIXER);
    CString title = "Mixer   " + PartLabel(module, view, chosen, -1);
    if (const SOUND_TYPE* sound = CurrentSound(module, chosen, -1))
        title += CString("   ") + sound->Name;
    DrawTitle(draw, title);

    static const char* const kDisplayLabels[kMixerStripDisplays] = {kSettings[kChannelSetting].Label,
                                                                    kSettings[kOutputSetting].Label};
    for (int part = 0; part < kMixerStrips; ++part) {
        const RECT strip = StripRect(part);
        const bool current = part == chosen;
        // Four separate lines instead of Box, whose fill would cover the strip that the background
        // has already painted.
        if (current) {
            draw.Line(strip.left, strip.top, strip.right, strip.top, kAccent, 3);
            draw.Line(strip.right, strip.top, strip.right, strip.bottom, kAccent, 3);
            draw.Line(strip.right, strip.bottom, strip.left, strip.bottom, kAccent, 3);
            draw.Line(strip.left, strip.bottom, strip.left, strip.top, kAccent, 3);
        }
        draw.CentredText(PartLabel(module, view, part, -1), RECT{strip.left, 78, strip.right, 100}, 14, 700,
                         current ? kAccent : kText);
        for (int row = 0; row < kMixerStripDisplays; ++row) {
            const RECT r = StripDisplayRect(part, row);
            draw.CentredText(kDisplayLabels[row], RECT{strip.left, r.top - 17, strip.right, r.top - 2}, 12, 700,
                             kDimText);
        }
        for (int row = 0; row < kMixerStripKnobs; ++row) {
            const int y = kMixerKnobY[row];
            // The label sits 50 to 34 units above the knob's centre, clear of the knob's radius of
            // 20.
            draw.CentredText(kKnobs[kMixerKnobRows[row]].Label, RECT{strip.left, y - 50, strip.right, y - 34}, 12,
                             700, kText);
        }
        CString number;
        number.Format("%d", part + 1);
        draw.CentredText(number, RECT{strip.left, kChoiceTop + 38, strip.right, kChoiceTop + 62}, 18, 700,
                         current ? kAccent : kDimText);
    }
}

bool InSlot(POINT point, int* slot)
{
    *slot = -1;
    // *slot is already -1 at this point, so a miss of either kind leaves it so. The pointer must
    // not be null; SoundModuleFindSlot is the version that accepts null.
    if (point.y < SOUND_MODULE_SLOT_AREA.top || point.y > SOUND_MODULE_SLOT_AREA.bottom)
        return false;
    for (int n = 0; n < SOUND_MODULE_SLOTS; ++n) {
        const int left = SOUND_MODULE_SLOT_AREA.left + n * SOUND_MODULE_SLOT_PITCH;
        // Both edges are inside. A point between two slots belongs to neither, as the step from
        // slot to slot is the pitch and not the width.
        if (point.x >= left && point.x <= left + SOUND_MODULE_SLOT_WIDTH) {
            *slot = n;
            return true;
        }
    }
    return false;
}

// The sound list moved: the list and the title are drawn anew.
void InvalidateList(CMiruvoView* view)
{
    // The values are renewed before the repaint is requested, so the title and list areas are
    // painted from the new state.
    SoundModuleFillSoundList(view);
    view->InvalidatePanelRect(SOUND_MODULE_LIST_AREA.left, SOUND_MODULE_LIST_AREA.top, SOUND_MODULE_LIST_AREA.right,
                              SOUND_MODULE_LIST_AREA.bottom);
    view->InvalidatePanelRect(kTitle.left, kTitle.top, kTitle.right, kTitle.bottom);
}

// The part choice of the mixer page: the part's switch on, every other off, the part stored as the
// mixer part; the switches, the strips and the title are drawn anew.
void ChooseMixerPart(CMiruvoView* view, int part)
{
    // Stored first, because drawing asks for the stored part and not for the state of the
    // switches.
    SoundModuleSetMixerPart(SOUND_MODULE_PAGE_MIXER, part);
    for (int k = kFirstPartChoice; k <= kLastPartChoice; ++k) {
        CPanelSwitch* item = view->GetSwitch(k);
        if (!item)
            continue;
        // For part 3 this turns on switch 21 and turns off the others, so no two choices can be
        // lit together.
        item->SetState(k - kFirstPartChoice == part ? 1 : 0);
        for (const RECT& rect : item->m_Rects) {
            // A rectangle with a negative bottom is passed over, as it has no area to repaint.
            if (rect.bottom >= 0)
                view->InvalidateControlRect(rect);
        }
    }
    // The whole face is repainted, since the accent frame has to vanish from one strip and appear
    // on another.
    view->InvalidatePanelRect(kFace.left, kFace.top, kFace.right, kFace.bottom);
    view->InvalidatePanelRect(kTitle.left, kTitle.top, kTitle.right, kTitle.bottom);
}

// The paging hot spots of the part page.
void Page(CInstrument* module, CInstrumentPart* partObject, int part, int hotSpot, CMiruvoView* view)
{
    // Only the start of the list is changed here. FollowPartSound does not undo it, because the
    // part's sound is still the one it noted last.
    const int end = RangeEnd(module, part);
    if (end < 0)
        return;
    const int first = partObject->m_SoundPage[0];
    const int last = partObject->m_SoundPage[1];
    int position = first;
    switch (hotSpot) {
    case 0:
        // The next screen starts right behind the last sound shown: after a screen from 70 to 104
        // it is 105. On the last screen the position stays.
        if (last + 1 <= end)
            position = last + 1;
        break;
    case 1:
        // Sounds hidden by the filters lie between the listed ones, so the start cannot be found
        // by subtracting a screen; the part walks back from the entry before the first one shown.
        if (first > 0)
            position = partObject->StepBackInSoundList(module->m_Sounds, end + 1, first - 1, SOUND_MODULE_SCREEN);
        break;
    case 2:
        position = 0;
        break;
    case 3:
        // Walks back from the end of the range in the same way, so the last screen comes out full
        // if there are enough sounds.
        if (last <= end)
            position = partObject->StepBackInSoundList(module->m_Sounds, end + 1, end, SOUND_MODULE_SCREEN);
        break;
    default:
        return;
    }
    // Nothing moved, so neither the fill nor a repaint is needed.
    if (position == first)
        return;
    partObject->m_SoundPage[0] = position;
    if (view)
        InvalidateList(view);
}

} // namespace

RECT SoundModuleSlotRect(int slot)
{
    // The repaint area of a slot. It is one unit wider than the slot on each side and reaches down
    // to 300, which takes in the caption painted between 272 and 296.
    const int left = SOUND_MODULE_SLOT_AREA.left + slot * SOUND_MODULE_SLOT_PITCH;
    return RECT{left - 1, 86, left + SOUND_MODULE_SLOT_WIDTH + 1, 300};
}

int SoundModulePageLayout(CMiruvoView* view)
{
    CInstrument* module = view ? view->GetInstrument() : nullptr;
    if (!module)
        return 0;
    // The old controls go before the page is chosen, so a view of any other kind is left without
    // controls. Results are passed on from the layouts: 0 for success or nothing to do, 1 if the
    // controls could not be made.
    view->DestroyControls();
    if (view->GetViewKind() == VIEW_KIND_PART_MAIN)
        return LayoutPartPage(view, module, view->GetPart(), view->GetSubPart());
    if (view->GetViewKind() == VIEW_KIND_INSTRUMENT_PAGE && view->GetPart() == SOUND_MODULE_PAGE_EXPANSION)
        return LayoutExpansionPage(view);
    if (view->GetViewKind() == VIEW_KIND_INSTRUMENT_PAGE && view->GetPart() == SOUND_MODULE_PAGE_MIXER)
        return LayoutMixerPage(view, module);
    return 0;
}

void SoundModulePageDraw(CDC* dc, CMiruvoView* view)
{
    if (!dc || !view || !view->GetInstrument())
        return;
    // Without a painter the page is still drawn, just without this smoothing being asked for.
    if (QPainter* painter = dc->GetPainter())
        painter->setRenderHint(QPainter::Antialiasing);
    if (view->GetViewKind() == VIEW_KIND_PART_MAIN)
        DrawPartPage(dc, view);
    else if (view->GetViewKind() == VIEW_KIND_INSTRUMENT_PAGE && view->GetPart() == SOUND_MODULE_PAGE_EXPANSION)
        DrawExpansionPage(dc, view);
    else if (view->GetViewKind() == VIEW_KIND_INSTRUMENT_PAGE && view->GetPart() == SOUND_MODULE_PAGE_MIXER)
        DrawMixerPage(dc, view);
}

void SoundModulePagePress(CMiruvoView* view, POINT point)
{
    if (!view || view->GetViewKind() != VIEW_KIND_INSTRUMENT_PAGE || view->GetPart() != SOUND_MODULE_PAGE_MIXER)
        return;
    const int strip = StripAt(point);
    // A press anywhere on a strip chooses its part, not just one on its switch. The strip that is
    // already chosen is skipped, which saves a repaint of the whole face.
    if (strip >= 0 && strip != SoundModuleGetMixerPart(SOUND_MODULE_PAGE_MIXER))
        ChooseMixerPart(view, strip);
}

void SoundModuleFillSoundList(CMiruvoView* view)
{
    CInstrument* module = view ? view->GetInstrument() : nullptr;
    const int part = view ? view->GetPart() : -1;
    const int subPart = view ? view->GetSubPart() : -1;
    CInstrumentPart* partObject = PartOf(module, part);
    // The displays may not exist yet, or may belong to another page, so their number is checked
    // before the loop at the end writes to them by index.
    if (!partObject || view->GetViewKind() != VIEW_KIND_PART_MAIN || view->GetDisplayCount() < SOUND_MODULE_SCREEN)
        return;
    int values[SOUND_MODULE_SCREEN];
    std::fill(std::begin(values), std::end(values), -1);
    const int subParts = SubPartCount(module, part);
    // Sub-parts are listed from the first and cannot be paged, so those beyond one screen are left
    // out.
    if (subParts > 0 && subPart < 0) {
        for (int k = 0; k < subParts && k < SOUND_MODULE_SCREEN; ++k)
            values[k] = k;
    } else if (subParts >= 0) {
        // The order matters from here on: the filters set the marks that Listed reads, and
        // FollowPartSound may move the start of the page, which is read after it.
        module->ApplySoundFilters(part, subPart);
        const bool drum = IsDrumPart(module, part);
        const int end = RangeEnd(module, part);
        FollowPartSound(module, partObject, part, subPart, drum, end);
        // A stored start can lie beyond the range, for instance after the part's kind has changed.
        // The inner maximum keeps the bounds in order when there are no sounds and end is -1, as
        // std::clamp requires.
        const int first = std::clamp(partObject->m_SoundPage[0], 0, std::max(0, end));
        int filled = 0;
        int last = first;
        // Hidden sounds are stepped over, so a screen can span many more indices than it has
        // places. last remembers the index of the final sound shown, and the next screen starts
        // after it.
        for (int i = first; i <= end && filled < SOUND_MODULE_SCREEN; ++i) {
            if (Listed(module->GetSound(i), drum)) {
                values[filled++] = i;
                last = i;
            }
        }
        partObject->m_SoundPage[0] = first;
        // With nothing to show the end of the range is stored, so paging forward finds no further
        // screen.
        partObject->m_SoundPage[1] = filled > 0 ? last : end;
    }
    // All places are written, including those with -1, so nothing from an earlier, longer list
    // remains.
    for (int k = 0; k < SOUND_MODULE_SCREEN; ++k)
        view->GetDisplay(k)->SetValue(values[k]);
}

bool SoundModuleFindSlot(const CPanelDisplay* display, POINT point, int* slot)
{
    int found = -1;
    // Only a display that stands for a board can hit a slot. The test comes before the geometry,
    // so another display leaves found at -1.
    bool hit = display && display->GetDisplayType() == PANEL_DISPLAY_SOUND_BANK && InSlot(point, &found);
    if (slot)
        *slot = hit ? found : -1;
    return hit;
}

void SoundModuleDrawDragImage(int bankRow, CDC* dc, int imageX, int imageY, int mouseX, int mouseY,
                              const CMiruvoView* view)
{
    int slot = -1;
    // Over a slot the picture is the one that a filled slot shows, which previews the drop;
    // elsewhere the drag variant is used. The mouse position must be in panel units, because
    // InSlot compares it unscaled.
    const CBitmap* picture = PanelSoundBank(bankRow, InSlot(POINT{mouseX, mouseY}, &slot) ? 0 : 2);
    if (!dc || !picture)
        return;
    const double z = view ? view->GetZoom() : 1.0;
    const int mode = dc->SetBkMode(TRANSPARENT);
    PanelStretchBitmap(dc, picture, PanelScale(imageX, z), PanelScale(imageY, z), PanelScale(PANEL_DRAG_WIDTH, z),
                       PanelScale(PANEL_DRAG_HEIGHT, z));
    dc->SetBkMode(mode);
}

void SoundModuleAssignSlot(CInstrument* module, CMiruvoView* view, CPanelDisplay* display, int slot)
{
    if (!module || !display || slot < 0 || slot >= SOUND_MODULE_SLOTS)
        return;
    SOUND_MODULE_DATA& data = SoundModuleData();
    // Remembered before it is overwritten, because the board that leaves the slot has to be
    // repainted as well.
    const int previous = data.Slots[slot];
    data.Slots[slot] = display->GetValue();
    if (view) {
        view->InvalidateControlRect(display->GetRedrawRect());
        view->InvalidateControlRect(SoundModuleSlotRect(slot));
        view->InvalidatePanelRect(kSlotInfoArea.left, kSlotInfoArea.top, kSlotInfoArea.right, kSlotInfoArea.bottom);
        // The displaced board's name loses its accent colour. The search can stop at the first
        // hit, as each display holds a different row.
        if (previous >= 0) {
            for (int k = 0; k < view->GetDisplayCount(); ++k) {
                const CPanelDisplay* other = view->GetDisplay(k);
                if (other->GetValue() == previous) {
                    view->InvalidateControlRect(other->GetRedrawRect());
                    break;
                }
            }
        }
    }
    // Sent even without a view. The part numbers are -1 and only the kind is filled in, so the
    // message concerns the module as a whole.
    PARAMETER_MESSAGE_TYPE message;
    ParameterMessageInit(&message);
    message.Kind = PARAMETER_KIND_SOUND_MODULE;
    module->SendPartParameterFull(-1, -1, -1, 0, nullptr, &message, AppOf(view));
}

int SoundModulePageMouse(CInstrument* module, int controlKind, int viewKind, int part, int subPart, int index,
                         int value, CMiruvoView* view, int* slot)
{
    // Starts as "no slot" and is filled only by the slot dialog below, so a caller can act on it
    // whatever control was used. The function's own result is 0 on every path.
    if (slot)
        *slot = -1;
    if (!module)
        return 0;
    CInstrumentApplication* app = AppOf(view);
    CPanelWindows* windows = view ? view->GetWindows() : nullptr;
    // On these pages part is a page number, not a part of the instrument, so they must be dealt
    // with before the part lookup further down.
    if (viewKind == VIEW_KIND_INSTRUMENT_PAGE) {
        if (part == SOUND_MODULE_PAGE_EXPANSION && controlKind == PANEL_ACTION_DISPLAY && windows &&
            windows->m_ExpansionSlotDialog) {
            // value is the row of the clicked board. The dialog's answer is only handed back
            // through slot; the assignment itself does not happen here.
            const int chosen = windows->m_ExpansionSlotDialog(module, value);
            if (slot && chosen >= 0 && chosen < SOUND_MODULE_SLOTS)
                *slot = chosen;
        } else if (part == SOUND_MODULE_PAGE_MIXER && controlKind == PANEL_ACTION_SWITCH &&
                   index >= kFirstPartChoice && index <= kLastPartChoice && view) {
            ChooseMixerPart(view, index - kFirstPartChoice);
        }
        return 0;
    }
    if (!IsPartViewKind(viewKind))
        return 0;
    CInstrumentPart* partObject = PartOf(module, part);
    // With null for the tables, the call merely checks that the part or sub-part exists.
    if (!partObject || module->GetPartLuts(nullptr, nullptr, nullptr, part, subPart) != 0 ||
        viewKind != VIEW_KIND_PART_MAIN)
        return 0;

    if (controlKind == PANEL_ACTION_SWITCH) {
        if (index == kSwitchBanks || index == kSwitchFavourites) {
            const int filter = index == kSwitchBanks ? kBankFilter : kFavoriteFilter;
            // Without windows an empty function takes the place of the dialog, and the test below
            // then skips it. The reference keeps the resulting temporary alive to the end of the
            // block.
            const auto& dialog = windows ? (index == kSwitchBanks ? windows->m_BankFilterDialog
                                                                  : windows->m_FavoriteFilterDialog)
                                         : std::function<bool(CInstrumentPart*, std::int32_t*, int)>();
            std::int32_t* switches = partObject->m_Filters[filter];
            // The part's own count: the dialog warns about more than it can show.
            const int count = partObject->m_FilterCounts[filter];
            if (dialog && switches && count > 0) {
                // The dialog works on a copy, so the filter changes only if it returns true;
                // cancelling leaves the part's switches as they were.
                std::vector<std::int32_t> copy(switches, switches + count);
                if (dialog(partObject, copy.data(), count)) {
                    std::copy(copy.begin(), copy.end(), switches);
                    module->ApplySoundFilters(part, subPart);
                    if (view)
                        InvalidateList(view);
                }
            }
            // Done after a cancelled dialog too, so the switch shows whether the filter is really
            // in force and not merely that it was clicked.
            if (view) {
                if (CPanelSwitch* item = view->GetSwitch(index)) {
                    const bool active = index == kSwitchBanks ? partObject->IsBankFilterActive()
                                                              : partObject->IsFavoriteFilterActive();
                    item->SetState(active ? 1 : 0);
                    view->InvalidateControlRect(item->GetStateRect());
                }
            }
        } else if (index == kSwitchEqualizer) {
            // Read from the part rather than from the switch, which lets LayoutPartPage make this
            // same call to set the first state of the controls.
            const bool on = partObject->GetControllerValue(PART_PARAMETER_EQ_ENABLED, -1, nullptr, false) != 0;
            if (view) {
                for (int k = 0; k < kEqualizerFaders; ++k) {
                    if (CPanelFaderVertical* fader = view->GetVerticalFader(k))
                        fader->SetVisible(on ? 1 : 0);
                }
                // Only controls 40 to 43 are hidden. DrawPartPage learns of it from the first
                // fader, so the faders and displays have to change together.
                for (int k = 0; k < 4; ++k) {
                    if (CPanelDisplay* display = view->GetDisplay(kFirstEqualizerDisplay + k))
                        display->SetVisible(on ? 1 : 0);
                }
                view->InvalidatePanelRect(kEqualizerArea.left, kEqualizerArea.top, kEqualizerArea.right,
                                          kEqualizerArea.bottom);
            }
        } else if (index >= kFirstCategorySwitch && index <= 33) {
            // The switch is bound to the filter entry, which has changed by now; what remains is
            // to work out anew which sounds are shown.
            module->ApplySoundFilters(part, subPart);
            if (view)
                InvalidateList(view);
        }
        return 0;
    }
    // An empty place has the value -1 and is ignored here, so both branches below get a real
    // index.
    if (controlKind == PANEL_ACTION_DISPLAY && index >= 0 && index < SOUND_MODULE_SCREEN && value >= 0) {
        if (ListsSubParts(module, part, subPart)) {
            // value is a sub-part number in this case. The view is switched to that sub-part,
            // where the same displays then list sounds.
            module->ShowPartInViews(part, value, false, view, app);
        } else if (const SOUND_TYPE* sound = module->GetSound(value)) {
            const int key = static_cast<int>(sound->Patch.ID);
            // The Part View names the sound stored for the part.
            if (module->SelectPartSound(partObject, part, subPart, &key, nullptr, true, 1, app) == 1 && app)
                app->SetPartPaneDirty();
            // The chosen sound stands on the current screen, so the fill notes it as followed
            // without moving the list.
            if (view)
                InvalidateList(view);
        }
        return 0;
    }
    if (controlKind == PANEL_ACTION_HOT_SPOT) {
        if (index >= 0 && index <= 3) {
            // The list of sub-parts has no screens to page through, so the four paging spots do
            // nothing there.
            if (!ListsSubParts(module, part, subPart))
                Page(module, partObject, part, index, view);
        } else if (index >= 5 && index <= 7 && subPart >= 0) {
            // The sub-part -1 takes the view back to the part itself, whose list then shows the
            // sub-parts again.
            module->ShowPartInViews(part, -1, false, view, app);
        }
    }
    return 0;
}
