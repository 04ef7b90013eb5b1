/*
 * Supplies what the arranger's pages have in common: control arrays to place, a snapshot of the
 * shown part, locked reads of part and effect values, zoomed text and pictures, and the fixed
 * grids of the list pages. CreateControls has to come first and leaves the controls hidden; the
 * placing helpers then give them geometry and show them, and the state helpers light them. The
 * reads hold a part table's lock or the arranger's data lock only while they run, and hand back
 * plain values rather than addresses into a table. Coordinates stay in panel units until drawing
 * applies the view's zoom. Apart from the font cache in Font, nothing here is kept between calls.
 */
#include "app/ui/panel/arranger/CArrangerPages.h"

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/shared/OperationMode.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/CPanelWindows.h"
#include "app/ui/panel/PanelDrawing.h"
#include "platform/gdi/CDC.h"

namespace {

// The getter comes in as a pointer to member, so one loop serves the different control classes. An
// index without a control is skipped.
template <class Control>
void HideAll(int count, Control* (CMiruvoView::*get)(int) const, CMiruvoView* view)
{
    for (int i = 0; i < count; ++i) {
        if (Control* control = (view->*get)(i))
            control->SetVisible(0);
    }
}

} // namespace

// ---- View services ----------------------------------------------------------------------------------

int CArrangerPages::CreateControls(CMiruvoView* view, CInstrumentQL* arranger, const PANEL_CONTROL_COUNTS& counts)
{
    if (!view)
        return 1;
    // A refusal by the view ends here with 1, before the hiding loops and the hit test are
    // touched.
    if (view->CreateControls(PanelSetOf(arranger), counts.Switches, counts.HorizontalFaders, counts.VerticalFaders,
                             counts.HotSpots, counts.ValueDisplays, counts.Knobs) != 0)
        return 1;
    // A control shows once its page placed it.
    HideAll(view->GetSwitchCount(), &CMiruvoView::GetSwitch, view);
    HideAll(view->GetHorizontalFaderCount(), &CMiruvoView::GetHorizontalFader, view);
    HideAll(view->GetVerticalFaderCount(), &CMiruvoView::GetVerticalFader, view);
    HideAll(view->GetHotSpotCount(), &CMiruvoView::GetHotSpot, view);
    HideAll(view->GetDisplayCount(), &CMiruvoView::GetDisplay, view);
    HideAll(view->GetKnobCount(), &CMiruvoView::GetKnob, view);
    view->SetPageHitTest(0);
    return 0;
}

void CArrangerPages::PrepareDeviceContext(CDC* dc, CMiruvoView* view)
{
    // A caller without a context gets the view's paint context; with neither, nothing is set.
    if (!dc)
        dc = view ? view->GetPaintDC() : nullptr;
    if (!dc)
        return;
    // Text drawn later must leave the panel picture visible between its strokes.
    dc->SetBkMode(TRANSPARENT);
    if (QPainter* painter = dc->GetPainter())
        painter->setRenderHint(QPainter::Antialiasing);
}

void CArrangerPages::InvalidatePanelRect(CMiruvoView* view, int left, int top, int right, int bottom)
{
    if (view)
        view->InvalidatePanelRect(left, top, right, bottom);
}

// ---- Helpers -------------------------------------------------------------------------------------------

bool CArrangerPages::GetPartState(CInstrumentQL* arranger, CMiruvoView* view, ARRANGER_PART_STATE* state)
{
    // The state is built in a local copy and written to *state only at the end, so on false the
    // caller's structure is unchanged.
    if (!arranger || !view || !state)
        return false;
    const int part = view->GetPart();
    const int subPart = view->GetSubPart();
    // This check has to precede the calls below, which use the part index and the part pointer
    // without testing them again.
    if (part < 0 || part >= arranger->m_PartCount || !arranger->m_Parts || !arranger->m_Parts[part])
        return false;
    PART_LUT* lut = nullptr;
    if (arranger->GetPartLuts(&lut, nullptr, nullptr, part, subPart) != 0 || !lut)
        return false;
    ARRANGER_PART_STATE s;
    s.Part = arranger->m_Parts[part];
    s.Index = part;
    s.SubPart = subPart;
    s.SubPartState = arranger->HasSubParts(s.Part, subPart);
    s.Unselected = s.SubPartState == 1;
    {
        // The lock covers this one read and is released at the brace, before PartValue takes a
        // lock of its own.
        CPartLutLock lock(lut);
        s.Drum = lut->DrumFlag == 1;
    }
    s.Tone = arranger->IsTonePart(part, nullptr);
    s.ChorusKey = s.Tone ? QL_CODE_TONE_CHORUS : QL_CODE_SONG_CHORUS;
    s.ReverbKey = s.Tone ? QL_CODE_TONE_REVERB : QL_CODE_SONG_REVERB;
    const int module = PartValue(arranger, part, subPart, PART_PARAMETER_EFFECT_MODULE, 0);
    s.ModuleNamesBlock = IsMfxKey(module);
    // Blocks 1 and 2 belong to the tone parts, A to C to the song and style parts. Example: a tone
    // part whose module names block A has MfxKey A while its output port is 0; with a port other
    // than 0 it gets MfxKey 0, though ModuleNamesBlock stays true.
    const bool toneBlock = module == QL_CODE_MFX_1 || module == QL_CODE_MFX_2;
    const bool direct = PartValue(arranger, part, subPart, PART_PARAMETER_OUTPUT_PORT, 0) != 0;
    s.MfxKey = s.ModuleNamesBlock && !(direct && toneBlock != s.Tone) ? module : 0;
    s.MfxSlotCode = MfxSlotCode(s.MfxKey);
    // A return of 0 means no address, and both fields are then cleared together so that no
    // half-filled address is left.
    if (!arranger->GetPartAddress(part, nullptr, &s.Block, &s.Address))
        s.Block = s.Address = 0;
    s.Channel = CInstrumentQL::MapTonePartToChannel(part) + 32;
    *state = s;
    return true;
}

// Returns the stored value even when its defined flag is not set, so a caller who must tell the
// two apart has to pass defined. On every fallback return *defined is false.
int CArrangerPages::PartValue(CInstrumentQL* arranger, int part, int subPart, int entry, int fallback, bool* defined)
{
    if (defined)
        *defined = false;
    if (!arranger || part < 0 || part >= arranger->m_PartCount || !arranger->m_Parts || !arranger->m_Parts[part] ||
        entry < 0 || entry >= LUT_ENTRIES)
        return fallback;
    PART_LUT* lut = arranger->m_Parts[part]->GetPartLut();
    if (!lut)
        return fallback;
    CPartLutLock lock(lut);
    const SUBPART_LUT* sub = nullptr;
    // A sub-part number beyond the table's count gives the fallback; it does not drop back to
    // another table. Only a negative number lets PartLutGetSubPart choose.
    if (subPart >= 0)
        sub = subPart < lut->SubPartCount && lut->SubParts ? &lut->SubParts[subPart] : nullptr;
    else
        sub = PartLutGetSubPart(lut, -1);
    if (!sub)
        return fallback;
    if (defined)
        *defined = sub->DefinedFlags[entry] == 1;
    return sub->DefinedValues[entry];
}

bool CArrangerPages::IsEqualizerOn(CInstrumentQL* arranger, int part, int subPart)
{
    // Compares with 1 exactly: the fallback 0 and any other stored value count as off.
    return PartValue(arranger, part, subPart, PART_PARAMETER_EQ_ENABLED, 0) == 1;
}

int CArrangerPages::TableOf(int subPart)
{
    return subPart >= 0 ? subPart : PANEL_SUBPART_ACTIVE;
}

bool CArrangerPages::IsEffectOn(CInstrumentQL* arranger, int key)
{
    CEffectUnit* unit = arranger ? arranger->GetEffectBlockByType(key) : nullptr;
    if (!unit)
        return false;
    // The named local keeps the data lock until the return value has been read; a temporary would
    // release it at the end of this statement.
    auto data = arranger->LockData();
    return unit->m_Valid == 1;
}

// Gives -1 when the arranger is null or has no block for the key, so callers can tell a missing
// block from a type.
int CArrangerPages::EffectType(CInstrumentQL* arranger, int key)
{
    CEffectUnit* unit = arranger ? arranger->GetEffectBlockByType(key) : nullptr;
    if (!unit)
        return -1;
    auto data = arranger->LockData();
    return unit->m_Type;
}

int CArrangerPages::MirroredIndex(CInstrumentQL* arranger, int key, int k)
{
    CEffectUnit* unit = arranger ? arranger->GetEffectBlockByType(key) : nullptr;
    // Only k = 0 and 1 are accepted; other values and a missing block give -1.
    if (!unit || k < 0 || k > 1)
        return -1;
    auto data = arranger->LockData();
    return unit->m_MirroredIndexes[k];
}

int CArrangerPages::MfxSlotCode(int key)
{
    switch (key) {
    case QL_CODE_MFX_1:
        return PANEL_MENU_CODE_MFX_1_TYPE;
    case QL_CODE_MFX_2:
        return PANEL_MENU_CODE_MFX_2_TYPE;
    case QL_CODE_MFX_A:
        return PANEL_MENU_CODE_MFX_A_TYPE;
    case QL_CODE_MFX_B:
        return PANEL_MENU_CODE_MFX_B_TYPE;
    case QL_CODE_MFX_C:
        return PANEL_MENU_CODE_MFX_C_TYPE;
    default:
        return PANEL_MENU_CODE_NONE;
    }
}

bool CArrangerPages::IsMfxKey(int key)
{
    // Derived from the switch in MfxSlotCode, so a key added there is recognised here and in
    // GetPartState as well.
    return MfxSlotCode(key) != PANEL_MENU_CODE_NONE;
}

CPanelWindows* CArrangerPages::WindowsOf(const CMiruvoView* view)
{
    return view ? view->GetWindows() : nullptr;
}

CInstrumentApplication* CArrangerPages::AppOf(const CMiruvoView* view)
{
    CPanelWindows* windows = WindowsOf(view);
    return windows ? windows->GetApplication() : nullptr;
}

int CArrangerPages::OperationModeOf(const CMiruvoView* view)
{
    CPanelWindows* windows = WindowsOf(view);
    // Without panel windows the mode falls back to the styles instrument, so callers get a usable
    // mode in any case.
    return windows ? windows->GetOperationMode() : OPERATION_MODE_STYLES_INSTRUMENT;
}

// The map owns the fonts and erases none, so the returned pointer stays valid for later calls and
// the caller must not delete it. The zoom is part of the key because the scaled size is fixed when
// the font is made.
CFont* CArrangerPages::Font(int height, int weight, double zoom, int width, int escapement)
{
    // Made once per height, weight, width, rotation and zoom; the pages use a handful.
    static std::map<std::tuple<int, int, int, int, double>, std::unique_ptr<CFont>> fonts;
    auto& font = fonts[{height, weight, width, escapement, zoom}];
    if (!font) {
        font = std::make_unique<CFont>();
        // A height scaled down to 0 would ask GDI for its default size, hence the minimum of 1. A
        // width of 0 is passed on purpose: it leaves the width to the font's own proportions.
        font->CreateFont(std::max(1, PanelScale(height, zoom)), width > 0 ? std::max(1, PanelScale(width, zoom)) : 0,
                         escapement, escapement, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH | FF_SWISS, "Arial");
    }
    return font.get();
}

void CArrangerPages::Text(CDC* dc, const CMiruvoView* view, const CString& text, int x, int y, int height, int weight,
                          COLORREF colour)
{
    if (!dc || !view)
        return;
    const double z = view->GetZoom();
    PanelDrawText(dc, Font(height, weight, z), colour, x, y, z, text);
}

void CArrangerPages::TextInRoom(CDC* dc, const CMiruvoView* view, const CString& text, int x, int y, int height,
                                int weight, COLORREF colour, int room)
{
    if (!dc || !view || text.IsEmpty())
        return;
    const double z = view->GetZoom();
    const int pixels = PanelScale(room, z);
    // Measures with the font selected and puts the previous one back, so the trial sizes leave the
    // context as it was.
    auto width = [dc](CFont* font, const CString& shown) {
        CFont* previous = dc->SelectObject(font);
        const int extent = dc->GetTextExtent(shown).cx;
        dc->SelectObject(previous);
        return extent;
    };
    // With height 16 the loop tries 16, 15, 14, 13 and stops at 12 at the latest, whether or not
    // the text fits by then.
    int fitted = height;
    while (fitted > height * 3 / 4 && width(Font(fitted, weight, z), text) > pixels)
        --fitted;
    CFont* font = Font(fitted, weight, z);
    CString shown = text;
    // Each round cuts the original text again, so the dots do not pile up. At least one character
    // stays, even if it is still too wide with the dots; a text of one character is left whole.
    for (int keep = text.GetLength() - 1; keep > 0 && width(font, shown) > pixels; --keep)
        shown = text.Left(keep) + "...";
    // The smaller font stands on the same baseline.
    PanelDrawText(dc, font, colour, x, y + (height - fitted) * 3 / 4, z, shown);
}

void CArrangerPages::Picture(CDC* dc, const CMiruvoView* view, int module, int x, int y, int width, int height)
{
    if (!dc || !view)
        return;
    const double z = view->GetZoom();
    PanelStretchBitmap(dc, PanelModule(module), PanelScale(x, z), PanelScale(y, z), PanelScale(width, z),
                       PanelScale(height, z));
}

void CArrangerPages::Cover(CDC* dc, const CMiruvoView* view, int x, int y, int width, int height)
{
    Picture(dc, view, ARRANGER_COVER, x, y, width, height);
}

// Needs an existing knob. The margins reach 3 left, 20 above, 9 right and 30 below: a knob at
// (100, 200) of 40 x 40 is covered from (97, 180) over 52 x 90.
void CArrangerPages::CoverKnob(CDC* dc, const CMiruvoView* view, const CPanelKnob* knob)
{
    int x = 0, y = 0, width = 0, height = 0;
    knob->GetBounds(&x, &y, &width, &height);
    Cover(dc, view, x - 3, y - 20, width + 12, height + 50);
}

// ---- The grid pages' controls --------------------------------------------------------------------------

namespace {
// Left edges of the 14 button columns. The steps alternate between 60 and 61, so they are listed
// rather than computed.
constexpr int kGridColumnX[14] = {9, 70, 130, 190, 251, 311, 371, 432, 492, 552, 613, 673, 733, 794};
} // namespace

void CArrangerPages::PlaceGrid(CMiruvoView* view, int first, int type, const RECT& second, const RECT& third)
{
    for (int c = 0; c < 5; ++c) {
        for (int r = 0; r < 7; ++r) {
            // Numbered down the columns: column 2, row 3 is display first + 17, at x 569, y 190.
            CPanelDisplay* display = view->GetDisplay(first + 7 * c + r);
            if (!display)
                continue;
            const int x = 173 + 198 * c;
            const int y = 88 + 34 * r;
            display->SetArea(x, y, x + 191, y + 25);
            display->SetSecondRect(second.left, second.top, second.right, second.bottom);
            // A negative bottom in third says that the display has no third rectangle.
            if (third.bottom >= 0)
                display->SetThirdRect(third.left, third.top, third.right, third.bottom);
            display->SetDisplayType(type);
            // Range and value of -1 mark the display as empty until the page fills it.
            display->SetRange(-1, -1);
            display->SetValue(-1);
            display->SetVisible(1);
        }
    }
}

void CArrangerPages::PlaceNavigation(CMiruvoView* view)
{
    static constexpr RECT kSpots[4] = {{36, 127, 77, 152}, {106, 127, 147, 152}, {36, 178, 77, 203},
                                       {106, 178, 147, 203}};
    for (int i = 0; i < 4; ++i) {
        if (CPanelHotSpot* spot = view->GetHotSpot(i)) {
            spot->SetArea(kSpots[i].left, kSpots[i].top, kSpots[i].right, kSpots[i].bottom);
            spot->SetVisible(1);
        }
    }
}

void CArrangerPages::PlaceFilterSwitches(CMiruvoView* view, int first, int top, int bottom)
{
    for (int i = 0; i < 2; ++i) {
        CPanelSwitch* item = view->GetSwitch(first + i);
        if (!item)
            continue;
        const int left = i == 0 ? 35 : 105;
        item->SetDrawMode(0, 1);
        item->SetGeometry(left, top, left + 43, bottom, left, top, -1, 43);
        item->SetVisible(1);
    }
}

// Any kind other than 1 and 2 clears both switches.
void CArrangerPages::SetFilterSwitches(CMiruvoView* view, int first, int kind)
{
    for (int i = 0; i < 2; ++i) {
        if (CPanelSwitch* item = view->GetSwitch(first + i))
            item->SetState(kind == i + 1 ? 1 : 0);
    }
}

// The rows stand on fixed bottom lines and the buttons are 50 wide and 65 high. Switch first + 14
// opens the second row: x 35 to 85, y 464 to 529.
void CArrangerPages::PlaceButtonGrid(CMiruvoView* view, int first, int state, BYTE visible)
{
    for (int row = 0; row < 2; ++row) {
        const int bottom = row == 0 ? 441 : 529;
        for (int column = 0; column < 14; ++column) {
            CPanelSwitch* item = view->GetSwitch(first + 14 * row + column);
            if (!item)
                continue;
            const int x = kGridColumnX[column];
            item->SetStyle(3);
            item->SetDrawMode(0, 1);
            item->SetGeometry(x + 26, bottom - 65, x + 76, bottom, x + 25, bottom - 68, -1, 59);
            item->SetState(state);
            item->SetVisible(visible);
        }
    }
}

// Works on switches 0 to 27 whatever first was given to PlaceButtonGrid. With offset 28, switch 3
// stands for entry 31.
void CArrangerPages::SetGridSwitches(CMiruvoView* view, int kind, int selected, const std::int32_t* flags, int count,
                                     int offset, bool allOnWithoutFilter)
{
    for (int k = 0; k < 28; ++k) {
        CPanelSwitch* item = view->GetSwitch(k);
        if (!item)
            continue;
        const int meaning = k + offset;
        if (kind == 1) {
            item->SetState(meaning == selected ? 1 : 0);
        } else if (kind == 2) {
            // Entries at or past count, and all of them when flags is null, are shown unlit
            // instead of reading outside the array.
            item->SetState(flags && meaning < count && flags[meaning] == 1 ? 1 : 0);
        } else if (allOnWithoutFilter) {
            item->SetState(1);
        } else {
            // The continue skips the SetVisible(1) below, which would show the switch again. That
            // same line brings hidden switches back when a later call has another kind.
            item->SetVisible(0);
            continue;
        }
        item->SetVisible(1);
    }
}
