// CArrangerPages: the part page "Main": the part strip, a sound list of 35 entries a screen with
// its paging, four list modes (category, category filter, number grid, favourites filter) with
// their 28 selector buttons, the part's volume, pan, chorus and reverb faders, nine sound-edit
// knobs, two pitch knobs and the part's MFX assignment. A part with sub-parts shown as a whole
// lists its sub-parts instead; choosing one shows it.
#include "app/ui/panel/arranger/CArrangerPages.h"

#include <algorithm>
#include <vector>

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SoundRecord.h"
#include "app/shared/OperationMode.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/CPanelWindows.h"
#include "platform/gdi/CDC.h"

namespace {

// The list is five columns of seven lines, so display 15 + 7 * column + row holds one entry and
// the screen uses displays 15 to 49. Layout, drawing and mouse code all rely on this order.
constexpr int kScreen = 35;
constexpr int kFirstListDisplay = 15;
// A name of the list ends this much (panel units) right of its start: before its program number.
constexpr int kNameRoom = 139 - 6;
constexpr int kMfxDisplay = 70;
// The 28 buttons are switches 4 to 31 in two rows of 14, and the four mode switches follow at 32
// to 35. Changing the row length or the first number moves one range into the other.
constexpr int kFirstButton = 4;
constexpr int kButtonsPerRow = 14;
constexpr int kFirstModeSwitch = 32;
constexpr int kFavouriteSwitch = 35;
// Repainted when the list mode or a filter changes, because the pictures and the buttons change
// together with the list. Choosing a sound or paging needs no more than kListArea, plus the
// strip's sound line for a choice.
constexpr RECT kPageArea{26, 5, 1160, 547};
constexpr RECT kListArea{160, 82, 1165, 325};

// The part's sound filters (CInstrumentPart::AllocateFilters): the category flags, the category
// selector, the favourite switches and the number selector.
constexpr int kCategoryFilter = 0;
constexpr int kCategorySelector = 1;
constexpr int kFavoriteFilter = 4;
constexpr int kNumberSelector = 6;
// Flag above the low 16 bits of a selector: set, the selector keeps following the part's sound;
// clear, it keeps the user's choice. Category 5 is 0x10005 while following and 5 when chosen by
// hand, so readers mask with 0xFFFF before they compare.
constexpr std::int32_t kFollowing = 0x10000;

// Sound category of a button, by row and column, in the order of the page's picture and not in
// numeric order. Button 4 is category 1, button 11 (column 7) is category 10 and button 18, the
// first of the second row, is category 15.
constexpr int kCategories[2][kButtonsPerRow] = {{1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 9, 33, 35, 28},
                                                {15, 14, 16, 19, 17, 18, 21, 22, 23, 24, 25, 26, 27, 37}};

// Gives null when the part has no values for the filter, so callers test the pointer instead of
// the count. That proves one value: a caller that indexes further, as with the category flags,
// must still compare with m_FilterCounts.
std::int32_t* Filter(CInstrumentPart* part, int filter)
{
    return part && part->m_FilterCounts[filter] >= 1 ? part->m_Filters[filter] : nullptr;
}

// In list mode 4 a button stands for a group (0 to 15) or a number (0 to 7); -1 for neither.
void GridMeaning(int button, int* group, int* number)
{
    // Columns 0 to 7 are groups, columns 8 and 9 are neither, columns 10 to 13 are numbers. Button
    // 18 is row 1, column 0, so group 8; button 28 is row 1, column 10, so number 4. The two
    // results exclude each other.
    const int row = (button - kFirstButton) / kButtonsPerRow;
    const int column = (button - kFirstButton) % kButtonsPerRow;
    *group = column < 8 ? column + 8 * row : -1;
    *number = column >= 10 ? column - 10 + 4 * row : -1;
}

// The list's end: the melodic sounds, or every sound for the drum part.
int ListEnd(CInstrumentQL* arranger, bool drum)
{
    // The melodic sounds come first in the sound table and the drum sets start at m_MelodicCount,
    // so a melodic part stops there. The minimum guards against a melodic count larger than the
    // table.
    return drum ? arranger->m_SoundCount : std::min(arranger->m_MelodicCount, arranger->m_SoundCount);
}

// A null entry is not listed. A melodic part lists a sound while its Shown mark is exactly 1; the
// drum part ignores the mark and takes the sound as it is.
bool Listed(const SOUND_TYPE* sound, bool drum)
{
    return sound && (drum || sound->Shown == 1);
}

// The key of the sound the sub-part plays (-1: the part's own); -1 for a sub-part the part lacks.
int CurrentKey(CInstrumentQL* arranger, int part, int subPart)
{
    // The count is tested first so that GetSubPartSound is not asked for a sub-part beyond the
    // part's own.
    if (subPart >= arranger->GetSubPartCount(part))
        return -1;
    return arranger->GetSubPartSound(part, subPart).Key;
}

// A bank byte outside 0 to 127 prints as dashes: program 5, 87 and 255 give "005 / 087 / ---". The
// program is printed unchecked, so callers mask it or test its range first.
CString PatchText(int program, int msb, int lsb)
{
    CString text;
    CString m = "---";
    CString l = "---";
    if (msb >= 0 && msb <= 127)
        m.Format("%03d", msb);
    if (lsb >= 0 && lsb <= 127)
        l.Format("%03d", lsb);
    text.Format("%03d / %s / %s", program, m.GetString(), l.GetString());
    return text;
}

} // namespace

// ---- Layout ---------------------------------------------------------------------------------------------

void CArrangerPages::ArrangerPartMainPageLayout(CInstrumentQL* arranger, CMiruvoView* view)
{
    LayoutMainPage(arranger, view);
}

// Places the controls and sets the ranges and defaults that do not depend on the part; binding
// them to the part's values is ArrangerBindMainPage's work. Returns 1 when the strip could not be
// laid out or gave no part, and 0 otherwise.
int CArrangerPages::LayoutMainPage(CInstrumentQL* arranger, CMiruvoView* view)
{
    CInstrumentPart* part = nullptr;
    if (ArrangerPartStripLayout(arranger, view, &part, nullptr) != 0 || !part)
        return 1;
    const int index = view->GetPart();
    const int subPart = view->GetSubPart();
    arranger->ApplySoundFilters(index, subPart);
    // A drum part's list opens at the first drum set.
    PART_LUT* lut = part->GetPartLut();
    bool drum = false;
    if (lut) {
        // The lock covers the reading of the flag and ends with this block, before the controls
        // are laid out.
        CPartLutLock lock(lut);
        drum = lut->DrumFlag == 1;
    }
    // A negative first index marks a list without a position yet. FillSoundList replaces it with
    // m_MelodicCount; other parts keep the page they were on.
    if (drum)
        part->m_SoundPage[0] = -1;

    for (int k = 0; k < 5; ++k) {
        for (int r = 0; r < 7; ++r) {
            CPanelDisplay* display = view->GetDisplay(kFirstListDisplay + 7 * k + r);
            if (!display)
                continue;
            const int x = 173 + 198 * k;
            const int y = 88 + 34 * r;
            display->SetArea(x, y, x + 191, y + 25);
            display->SetSecondRect(350, 23, 770, 52);
            display->SetDisplayType(PANEL_DISPLAY_SELECTOR_10);
            display->SetRange(-1, -1);
            // The value -1 stands for an empty line: the drawing skips it and the mouse code
            // ignores it. FillSoundList later writes a sound key or a sub-part number here.
            display->SetValue(-1);
            display->SetRefreshPartPane(1);
            display->SetVisible(1);
        }
    }
    // Indexed by hot spot number, so the zero entry is a filler and the loop starts at 1. Spots 1
    // to 4 page through the list: next, previous, first and last page.
    static constexpr RECT kSpots[8] = {{0, 0, 0, 0},         {106, 127, 147, 152}, {36, 127, 77, 152},
                                       {36, 178, 77, 203},   {106, 178, 147, 203}, {577, 713, 618, 738},
                                       {1013, 507, 1054, 532}, {965, 725, 1006, 750}};
    for (int i = 1; i < 8; ++i) {
        if (CPanelHotSpot* spot = view->GetHotSpot(i)) {
            spot->SetArea(kSpots[i].left, kSpots[i].top, kSpots[i].right, kSpots[i].bottom);
            spot->SetVisible(1);
        }
    }
    // The order is that of the modes in SetListSwitches and in the mouse code: category, category
    // filter, number grid, then the favourites.
    static constexpr RECT kModes[4] = {{35, 247, 78, 273}, {105, 247, 148, 273}, {35, 295, 78, 321},
                                       {105, 295, 148, 321}};
    for (int i = 0; i < 4; ++i) {
        if (CPanelSwitch* item = view->GetSwitch(kFirstModeSwitch + i)) {
            item->SetDrawMode(0, 1);
            item->SetGeometry(kModes[i].left, kModes[i].top, kModes[i].right, kModes[i].bottom, kModes[i].left,
                              kModes[i].top, -1, 43);
            item->SetVisible(1);
        }
    }
    PlaceButtonGrid(view, kFirstButton, 0, 0);
    if (CPanelDisplay* mfx = view->GetDisplay(kMfxDisplay)) {
        mfx->SetDisplayType(5);
        mfx->SetRange(0, 127);
        mfx->SetArea(117, 564, 158, 590);
        mfx->SetTextPosition(120, 565);
        // The default is cut to its low byte, as everywhere a default from Controller4Parts is
        // given to a control here.
        mfx->SetFixedValue(Controller4Parts[PART_PARAMETER_OUTPUT_PORT].Default & 0xFF);
        mfx->SetFont(100, 150, 255, 245, 245, 0, 22);
        mfx->SetValueTextMode(1, 1);
        mfx->SetMenuCode(PANEL_MENU_CODE_MFX_ASSIGNMENT);
        mfx->SetMessageId(569);
        mfx->SetVisible(1);
    }
    for (int i = 0; i < 4; ++i) {
        CPanelFaderHorizontal* fader = view->GetHorizontalFader(i);
        if (!fader)
            continue;
        const int y = 636 + 36 * i;
        fader->SetFont(100, 150, 255, 245, 245, 0, 22);
        fader->SetRange(0, 127);
        fader->SetCapSize(46, 20);
        fader->SetTextRect(349, y, 398, y + 20, 356, y);
        fader->SetValueTextMode(1, 1);
        // Fader 1 is the pan (see kFaders in the binding) and has its own display type; volume,
        // chorus and reverb share the plain one.
        fader->SetDisplayType(i == 1 ? 14 : 1);
        fader->SetVisible(1);
    }
    struct KNOB {
        int Index;
        POINT Centre;
        RECT Text;
        POINT At;
    };
    static constexpr KNOB kKnobs[9] = {
        {1, {634, 622}, {612, 647, 655, 667}, {612, 647}}, {2, {692, 622}, {670, 647, 713, 667}, {670, 647}},
        {3, {750, 622}, {728, 647, 771, 667}, {728, 647}}, {4, {634, 718}, {612, 743, 655, 763}, {612, 743}},
        {5, {692, 718}, {670, 743, 713, 763}, {670, 743}}, {6, {750, 718}, {728, 743, 771, 763}, {728, 743}},
        {7, {482, 718}, {460, 743, 503, 763}, {460, 743}}, {8, {540, 718}, {518, 743, 561, 763}, {518, 743}},
        {9, {540, 622}, {518, 647, 561, 667}, {502, 647}},
    };
    // The table is walked by its Index field, not by position, so a knob the view lacks is skipped
    // without shifting the others.
    for (const KNOB& k : kKnobs) {
        CPanelKnob* knob = view->GetKnob(k.Index);
        if (!knob)
            continue;
        knob->SetPosition(k.Centre.x, k.Centre.y, 22);
        knob->SetFont(100, 150, 255, 245, 245, 0, 21);
        knob->SetValueTextMode(1, 1);
        knob->SetTextRect(k.Text.left, k.Text.top, k.Text.right, k.Text.bottom, k.At.x, k.At.y);
        // The expression offset is a controller value: 0 to 127 like the others.
        knob->SetDisplayType(k.Index == 9 ? 0 : 64);
        knob->SetRange(0, 127);
        knob->SetVisible(1);
    }
    // Coarse pitch runs from 40 to 88 around 64, which is 24 steps either way. The default is set
    // here because the binding sets none for this knob.
    if (CPanelKnob* knob = view->GetKnob(10)) {
        knob->SetRange(40, 88);
        knob->SetDefault(64);
        knob->SetDisplayType(36);
        knob->SetPosition(835, 623, 22);
        knob->SetFont(100, 150, 255, 245, 245, 0, 21);
        knob->SetTextRect(796, 647, 884, 667, 807, 646);
        knob->SetValueTextMode(1, 1);
        knob->SetVisible(1);
    }
    // Fine pitch runs from 0 to 200 with 100 as its middle, so 100 steps either way. Its default
    // too comes from here and not from the binding.
    if (CPanelKnob* knob = view->GetKnob(11)) {
        knob->SetRange(0, 200);
        knob->SetDefault(100);
        knob->SetDisplayType(79);
        knob->SetPosition(835, 719, 22);
        knob->SetFont(100, 150, 255, 245, 245, 0, 21);
        knob->SetTextRect(796, 743, 884, 763, 819, 742);
        knob->SetValueTextMode(1, 1);
        knob->SetVisible(1);
    }
    // Comes after the placing, since the layout above shows the controls regardless of the part's
    // kind and what does not apply has to be hidden afterwards.
    ArrangerRefreshPartStrip(arranger, view);
    return 0;
}

// ---- Binding -------------------------------------------------------------------------------------------

int CArrangerPages::ArrangerBindMainPage(CInstrumentQL* arranger, CMiruvoView* view, const ARRANGER_PART_STATE& state)
{
    // A view may have moved to another page, where the same control numbers have other uses, so
    // the page kind is tested before a control is touched. The part also needs its table, since
    // the knobs and faders bind to it.
    if (!arranger || !view || view->GetViewKind() != VIEW_KIND_PART_MAIN || !state.Part || !state.Part->GetPartLut())
        return 1;
    arranger->ApplySoundFilters(state.Index, state.SubPart);
    const int part = state.Index;
    const int table = TableOf(state.SubPart);
    // A part shown as a whole lists sub-parts and a drum part has no category lists, so both lose
    // the mode switches, the buttons, the MFX display and the sound-edit and pitch knobs.
    const bool hidden = state.Unselected || state.Drum;

    struct FADER {
        int Entry;
        int Offset;
    };
    // Entry is the row of the part's table, which also supplies the default; Offset is the value's
    // place in the part's block in the message. Fader 2 is the chorus: entry 93, offset 33.
    static constexpr FADER kFaders[4] = {{7, 25}, {10, 28}, {93, 33}, {91, 34}};
    for (int i = 0; i < 4; ++i) {
        CPanelFaderHorizontal* fader = view->GetHorizontalFader(i);
        if (!fader)
            continue;
        fader->BindPart(arranger, part, table, kFaders[i].Entry);
        fader->SetDefault(Controller4Parts[kFaders[i].Entry].Default & 0xFF);
        fader->SetMessage(402, state.Block, state.Address, kFaders[i].Offset, -1, kFaders[i].Entry);
        // The track lies 10 units below the top of the fader's text, 636 + 36 * i, which is the
        // middle of its height of 20. For fader 2 that is 718.
        fader->SetTrack(128, 340, 646 + 36 * i);
        // The drum part shows its volume, pan, chorus and reverb as the other parts do.
        fader->SetVisible(state.Unselected ? 0 : 1);
    }
    SetListSwitches(view, state);
    for (int i = 0; i < 4; ++i)
        if (CPanelSwitch* item = view->GetSwitch(kFirstModeSwitch + i))
            item->SetVisible(hidden ? 0 : 1);
    // Only the hiding is done here. Which buttons appear on a selected melodic part depends on the
    // list mode, so ArrangerPartMainPageDraw decides that.
    if (hidden) {
        for (int b = kFirstButton; b < kFirstButton + 2 * kButtonsPerRow; ++b)
            if (CPanelSwitch* item = view->GetSwitch(b))
                item->SetVisible(0);
    }
    if (CPanelDisplay* mfx = view->GetDisplay(kMfxDisplay)) {
        mfx->BindPart(arranger, part, table, PART_PARAMETER_EFFECT_MODULE);
        // The output port can take the place of the MFX number in this display, so both entries
        // are bound: a part sent to a direct output shows that instead of an MFX.
        mfx->BindOverridePart(arranger, part, table, PART_PARAMETER_OUTPUT_PORT);
        mfx->SetVisible(hidden ? 0 : 1);
    }
    // Unlike the other knobs its message carries no block or address. Its visibility is left alone
    // here because it depends on the part's channel and the operation mode, which the drawing
    // checks.
    if (CPanelKnob* knob = view->GetKnob(9)) {
        knob->BindPart(arranger, part, table, PART_PARAMETER_EXPRESSION_OFFSET);
        knob->SetDefault(Controller4Parts[PART_PARAMETER_EXPRESSION_OFFSET].Default & 0xFF);
        knob->SetMessage(176, 0, 0, 0, 0, 11);
    }
    struct KNOB {
        int Index;
        int Entry;
        int Offset;
    };
    // Knob numbers follow the page, not the entries or the offsets: knob 7 is entry 74 at offset
    // 50, while knob 4 is entry 76 at offset 48. Look up a knob by its Index.
    static constexpr KNOB kKnobs[8] = {{1, 73, 52}, {2, 75, 53}, {3, 72, 54}, {7, 74, 50},
                                       {8, 71, 51}, {4, 76, 48}, {5, 77, 49}, {6, 78, 55}};
    for (const KNOB& k : kKnobs) {
        CPanelKnob* knob = view->GetKnob(k.Index);
        if (!knob)
            continue;
        knob->BindPart(arranger, part, table, k.Entry);
        knob->SetDefault(Controller4Parts[k.Entry].Default & 0xFF);
        knob->SetMessage(402, state.Block, state.Address, k.Offset, -1, k.Entry);
        knob->SetVisible(hidden ? 0 : 1);
    }
    if (CPanelKnob* knob = view->GetKnob(10)) {
        knob->BindPart(arranger, part, table, PART_PARAMETER_PITCH_COARSE);
        knob->SetMessage(404, state.Block, state.Address, 22, -1, 569);
        knob->SetVisible(hidden ? 0 : 1);
    }
    if (CPanelKnob* knob = view->GetKnob(11)) {
        knob->BindPart(arranger, part, table, PART_PARAMETER_PITCH_FINE);
        knob->SetMessage(405, state.Block, state.Address, 23, -1, 569);
        knob->SetVisible(hidden ? 0 : 1);
    }
    FillSoundList(arranger, view, state);
    return 0;
}

// The modes 1, 2 and 4 exclude each other and mode 0 leaves their three switches off. The
// favourites switch is independent of them and can be on together with a mode.
void CArrangerPages::SetListSwitches(CMiruvoView* view, const ARRANGER_PART_STATE& state)
{
    const int mode = state.Part->m_SoundFilterMode;
    static constexpr int kModes[3] = {1, 2, 4};
    for (int i = 0; i < 3; ++i)
        if (CPanelSwitch* item = view->GetSwitch(kFirstModeSwitch + i))
            item->SetState(mode == kModes[i] ? 1 : 0);
    if (CPanelSwitch* item = view->GetSwitch(kFavouriteSwitch))
        item->SetState(state.Part->IsFavoriteFilterActive() ? 1 : 0);
}

// ---- The sound list ------------------------------------------------------------------------------------------

void CArrangerPages::FillSoundList(CInstrumentQL* arranger, CMiruvoView* view, const ARRANGER_PART_STATE& state)
{
    // The values mean two things: sub-part numbers for a part shown as a whole, otherwise sound
    // keys. Drawing and mouse code must test state.Unselected in the same way before they use
    // them. Lines left at -1 stay empty.
    int values[kScreen];
    std::fill(std::begin(values), std::end(values), -1);
    CInstrumentPart* part = state.Part;
    if (state.Unselected) {
        // One line pair per sub-part, as many as the screen has; the Part View reaches the rest.
        const int count = std::min(arranger->GetSubPartCount(state.Index), kScreen);
        for (int i = 0; i < count; ++i)
            values[i] = i;
    } else {
        const int end = ListEnd(arranger, state.Drum);
        // m_SoundPage[0] and [1] are the sound table indices of the first and last entry on the
        // screen, not page numbers, because unlisted sounds make pages cover stretches of
        // different length.
        int first = part->m_SoundPage[0];
        if (first < 0)
            first = state.Drum ? std::min(arranger->m_MelodicCount, end) : 0;
        // The stored index may lie beyond the present end. The inner maximum keeps the upper bound
        // from going below the lower one, which std::clamp does not allow; an index equal to the
        // end gives an empty list.
        first = std::clamp(first, 0, std::max(0, end));
        int filled = 0;
        int last = first;
        // Unlisted sounds are passed over without taking a line. If every second sound is listed
        // from index 0, the 35 lines come from indices 0 to 68 and last is 68.
        for (int i = first; i < end && filled < kScreen; ++i) {
            const SOUND_TYPE* sound = arranger->GetSound(i);
            if (!Listed(sound, state.Drum))
                continue;
            values[filled++] = static_cast<int>(sound->Patch.ID);
            last = i;
        }
        part->m_SoundPage[0] = first;
        // When nothing was listed the last index is put at the end of the table, so that the
        // next-page spot finds no room after it. With first 40 and end 100 it becomes 99, and 99 +
        // 1 is not below 100.
        part->m_SoundPage[1] = filled > 0 ? last : std::max(first, end - 1);
    }
    // Writes the unused lines too, which clears what a longer list left there.
    for (int i = 0; i < kScreen; ++i)
        if (CPanelDisplay* display = view->GetDisplay(kFirstListDisplay + i))
            display->SetValue(values[i]);
}

// Brings the active mode's selector or flags in line with the sound the part plays. It runs on
// painting, ahead of FillSoundList, so a sound changed from elsewhere moves the list as well.
void CArrangerPages::ApplyFollowRules(CInstrumentQL* arranger, const ARRANGER_PART_STATE& state)
{
    CInstrumentPart* part = state.Part;
    const SOUND_TYPE* sound = arranger->FindPartSound(state.Index, state.SubPart);
    if (!sound)
        return;
    bool changed = false;
    switch (part->m_SoundFilterMode) {
    case 1:
        if (std::int32_t* selector = Filter(part, kCategorySelector)) {
            // Follows when the flag is already set or when the mouse code asked for it once on
            // entering the mode. The request turns into the lasting flag on the next line.
            if ((*selector & kFollowing) || part->m_FollowCategory) {
                const std::int32_t value = sound->Category | kFollowing;
                // The comparison includes the flag, so going from a hand-chosen 5 to 0x10005
                // counts as a change and filters again.
                changed = *selector != value;
                *selector = value;
            }
        }
        // The request is dropped even if the part has no such selector, so it cannot take effect
        // later.
        part->m_FollowCategory = 0;
        break;
    case 2:
        // Only adds a category and leaves the others as they are. The category of the sound being
        // played is therefore set again on the next painting if the user switched it off.
        if (std::int32_t* flags = Filter(part, kCategoryFilter); flags && sound->Category < part->m_FilterCounts[kCategoryFilter]) {
            changed = flags[sound->Category] != 1;
            flags[sound->Category] = 1;
        }
        break;
    case 4:
        if (std::int32_t* selector = Filter(part, kNumberSelector)) {
            if ((*selector & kFollowing) || part->m_FollowNumber) {
                // In the number grid the selector holds the program number, whose tens of eight
                // give the group button and whose remainder gives the number button.
                const std::int32_t value = sound->Patch.Program | kFollowing;
                changed = *selector != value;
                *selector = value;
            }
        }
        part->m_FollowNumber = 0;
        break;
    default:
        break;
    }
    // Filtering is kept to real changes because this method runs with each painting of a selected
    // part.
    if (changed)
        arranger->ApplySoundFilters(state.Index, state.SubPart);
}

// ---- Drawing -------------------------------------------------------------------------------------------------

void CArrangerPages::ArrangerPartMainPageDraw(CInstrumentQL* arranger, CMiruvoView* view)
{
    CDC* dc = view ? view->GetPaintDC() : nullptr;
    if (!arranger || !dc)
        return;
    CInstrumentPart* partObject = nullptr;
    ArrangerPartStripDraw(arranger, dc, view, &partObject, nullptr, nullptr);
    ARRANGER_PART_STATE state;
    if (!partObject || !GetPartState(arranger, view, &state))
        return;
    const int mode = state.Part->m_SoundFilterMode;
    // The order matters: the follow rules may filter the sounds anew, and FillSoundList must then
    // read the new marks before the lines are drawn from the displays' values.
    if (!state.Unselected)
        ApplyFollowRules(arranger, state);
    FillSoundList(arranger, view, state);

    if (state.Unselected) {
        for (int i = 0; i < kScreen; ++i) {
            const CPanelDisplay* display = view->GetDisplay(kFirstListDisplay + i);
            const int sub = display ? display->GetValue() : -1;
            if (sub < 0)
                continue;
            const int x = 210 + 198 * (i / 7);
            const int y = 450 + 34 * (i % 7);
            CString letter;
            // The letters repeat after Z, since a screen has room for 35 sub-parts: sub-part 26 is
            // shown as A again.
            letter.Format("%c:", 'A' + sub % 26);
            Text(dc, view, letter, x - 34, y - 361, 22, 700, RGB(255, 255, 255));
            Text(dc, view, letter, x - 34, y, 22, 700, RGB(255, 255, 255));
            CString upper = "** not selected **";
            const int key = CurrentKey(arranger, state.Index, sub);
            // A key without a known sound is shown as its numbers: program in the low 7 bits, then
            // one bank byte from bit 8 and one from bit 16. Key 0x570A gives "010 / 087 / 000".
            if (const SOUND_TYPE* sound = key >= 0 ? arranger->FindPartSound(state.Index, sub) : nullptr)
                upper = sound->Name;
            else if (key >= 0)
                upper = PatchText(key & 0x7F, key >> 8 & 0xFF, key >> 16 & 0xFF);
            Text(dc, view, upper, x, y - 361, 22, 700, ARRANGER_TEXT);
            // The start values lie outside 0 to 127, so a patch that was not received reads as
            // undefined, and a bank byte left at 255 prints as dashes.
            int program = 0xFF, msb = 0xFF, lsb = 0xFF;
            state.Part->GetReceivedPatch(sub, &program, &msb, &lsb);
            const CString lower = program >= 0 && program <= 127 ? PatchText(program, msb, lsb)
                                                                 : CString("** not defined **");
            Text(dc, view, lower, x, y, 22, 700, ARRANGER_TEXT);
        }
    } else {
        const int current = CurrentKey(arranger, state.Index, state.SubPart);
        for (int i = 0; i < kScreen; ++i) {
            const CPanelDisplay* display = view->GetDisplay(kFirstListDisplay + i);
            const int key = display ? display->GetValue() : -1;
            if (key < 0)
                continue;
            const SOUND_TYPE* sound = arranger->FindSoundByKey(key, true);
            if (!sound)
                continue;
            const int x = 315 + 198 * (i / 7);
            const int y = 99 + 34 * (i % 7);
            // A sub-part without a sound has the current key -1, which matches no line because
            // empty lines were skipped above. The selected display is updated only when the sound
            // is on this page.
            const bool selected = key == current;
            if (selected)
                view->m_SelectedDisplay10 = kFirstListDisplay + i;
            const COLORREF colour = selected ? RGB(255, 255, 255) : ARRANGER_TEXT;
            // The name ends before its program number.
            TextInRoom(dc, view, sound->Name, x - 139, y - 10, 22, 700, colour, kNameRoom);
            CString program;
            program.Format("PC: %03d", sound->Patch.Program);
            Text(dc, view, program, x, y - 10, 12, 400, colour);
            CString category;
            SoundGetCategoryName(sound, &category);
            Text(dc, view, category, x, y, 12, 400, colour);
        }
    }

    // The list mode's pictures and buttons.
    const std::int32_t* categorySelector = Filter(state.Part, kCategorySelector);
    const std::int32_t* categoryFlags = Filter(state.Part, kCategoryFilter);
    const std::int32_t* numberSelector = Filter(state.Part, kNumberSelector);
    // The low 16 bits are reduced to a program number, without the following flag. A selector of
    // 0x1002A gives 42, which is group 5 (42 / 8) and number 2 (42 % 8). Without a selector the
    // grid shows 0.
    const int grid = numberSelector ? (*numberSelector & 0xFFFF) % 128 : 0;
    if (!state.Unselected) {
        if (mode == 1 || mode == 2)
            Picture(dc, view, 9, 26, 327, 857, 220);
        else if (mode == 4) {
            Picture(dc, view, 10, 26, 327, 857, 220);
            // The second picture depends on the group: program 42 lies in group 5, so picture 16
            // is drawn over the right part of the first.
            Picture(dc, view, 11 + grid / 8, 635, 371, 246, 165);
        }
    }
    const bool buttons = !state.Unselected && !state.Drum && (mode == 1 || mode == 2 || mode == 4);
    for (int b = kFirstButton; b < kFirstButton + 2 * kButtonsPerRow; ++b) {
        CPanelSwitch* item = view->GetSwitch(b);
        if (!item)
            continue;
        const int row = (b - kFirstButton) / kButtonsPerRow;
        const int column = (b - kFirstButton) % kButtonsPerRow;
        const int category = kCategories[row][column];
        bool visible = buttons;
        bool on = false;
        if (mode == 1) {
            on = categorySelector && (*categorySelector & 0xFFFF) == category;
        } else if (mode == 2) {
            // The button's category may be higher than the number of flags the part holds, so the
            // count is tested before the flag is read.
            on = categoryFlags && category < state.Part->m_FilterCounts[kCategoryFilter] && categoryFlags[category] == 1;
        } else if (mode == 4) {
            int group = -1, number = -1;
            GridMeaning(b, &group, &number);
            // The number grid has no use for columns 8 and 9, so buttons 12, 13, 26 and 27 are
            // hidden in this mode only.
            visible = visible && (group >= 0 || number >= 0);
            // Two buttons are lit at once in this mode, one for the group and one for the number;
            // together they name one program.
            on = (group >= 0 && group == grid / 8) || (number >= 0 && number == grid % 8);
        }
        item->SetVisible(visible ? 1 : 0);
        item->SetState(on ? 1 : 0);
    }

    // The expression offset's knob, where the part's channel takes it.
    if (CPanelKnob* knob = view->GetKnob(9)) {
        bool visible = !state.Unselected;
        if (visible) {
            const int modeIndex = OperationModeOf(view);
            // A part that the mode leaves unused receives on no channel: its page, still open while
            // the mode changes, is painted without one.
            const int channel = state.Part->GetKind() == PART_KIND_OTHER ? -1 : state.Part->GetRxChannel();
            if (IsValidOperationMode(modeIndex) && channel >= 0 && channel < 16) {
                const OPERATION_MODE_TYPE& row = OperationModeTable[modeIndex];
                // Reached only with a channel from 0 to 15, which the index needs. Bit 0 counts
                // when the mode has style parts and bit 1 when it has song parts; either one hides
                // the knob.
                const BYTE flags = arranger->m_ChannelFlags[channel];
                if ((row.Flag(MODE_FLAG_STYLE_PARTS) == 1 && (flags & 1)) ||
                    (row.Flag(MODE_FLAG_SONG_PARTS) == 1 && (flags & 2)))
                    visible = false;
            }
            // Inside the outer test on purpose: the knob's place is covered when the channel rule
            // hid it, not when the part is shown as a whole.
            if (!visible && !state.Drum)
                Cover(dc, view, 425, 580, 155, 96);
        }
        knob->SetVisible(visible ? 1 : 0);
    }
}

// ---- Mouse ---------------------------------------------------------------------------------------------

int CArrangerPages::ArrangerPartMainPageMouse(CInstrumentQL* arranger, CMiruvoView* view, int action, int index,
                                              int value)
{
    ARRANGER_PART_STATE state;
    if (!arranger || !view || view->GetViewKind() != VIEW_KIND_PART_MAIN || !GetPartState(arranger, view, &state))
        return 0;
    CInstrumentPart* part = state.Part;
    CInstrumentApplication* app = AppOf(view);
    CPanelWindows* windows = WindowsOf(view);

    if (action == PANEL_ACTION_SWITCH && index >= kFirstModeSwitch && index <= kFavouriteSwitch) {
        const int before = part->m_SoundFilterMode;
        bool filterChanged = false;
        // The favourites are edited as a copy, so a cancelled dialog leaves the part's switches
        // untouched. Whether anything changed is worked out before the copy is written back, since
        // afterwards both would be equal.
        if (index == kFavouriteSwitch) {
            std::int32_t* switches = Filter(part, kFavoriteFilter);
            const int count = part->m_FilterCounts[kFavoriteFilter];
            if (switches && windows && windows->m_FavoriteFilterDialog) {
                std::vector<std::int32_t> copy(switches, switches + count);
                if (windows->m_FavoriteFilterDialog(part, copy.data(), count)) {
                    filterChanged = !std::equal(copy.begin(), copy.end(), switches);
                    std::copy(copy.begin(), copy.end(), switches);
                }
            }
        } else {
            static constexpr int kModes[3] = {1, 2, 4};
            // Switches 32, 33 and 34 stand for modes 1, 2 and 4. Pressing the active one again
            // returns to mode 0, the unfiltered list.
            const int chosen = kModes[index - kFirstModeSwitch];
            part->m_SoundFilterMode = before == chosen ? 0 : chosen;
            // A selector that a mode starts with follows the part's sound.
            if (part->m_SoundFilterMode == 1)
                part->m_FollowCategory = 1;
            else if (part->m_SoundFilterMode == 4)
                part->m_FollowNumber = 1;
        }
        // Done even when nothing changed, so that the switches show the part's filter and not
        // merely the click.
        SetListSwitches(view, state);
        if (part->m_SoundFilterMode != before || filterChanged) {
            // The old index means little in a list filtered differently, so it starts again from
            // the top.
            part->m_SoundPage[0] = 0;
            arranger->ApplySoundFilters(state.Index, state.SubPart);
            view->InvalidatePanelRect(kPageArea.left, kPageArea.top, kPageArea.right, kPageArea.bottom);
        }
        return 0;
    }
    if (action == PANEL_ACTION_SWITCH && index >= kFirstButton && index < kFirstButton + 2 * kButtonsPerRow) {
        const int row = (index - kFirstButton) / kButtonsPerRow;
        const int column = (index - kFirstButton) % kButtonsPerRow;
        const int category = kCategories[row][column];
        switch (part->m_SoundFilterMode) {
        case 1:
            // Written without the following flag, so choosing a category by hand stops the
            // selector from following the part's sound.
            if (std::int32_t* selector = Filter(part, kCategorySelector))
                *selector = category;
            break;
        case 2:
            if (std::int32_t* flags = Filter(part, kCategoryFilter); flags && category < part->m_FilterCounts[kCategoryFilter])
                flags[category] = flags[category] == 1 ? 0 : 1;
            break;
        case 4:
            if (std::int32_t* selector = Filter(part, kNumberSelector)) {
                int group = -1, number = -1;
                GridMeaning(index, &group, &number);
                // One half of the program is replaced and the other kept. From 42 (group 5, number
                // 2), group 7 gives 58 and number 4 gives 44. The result carries no following
                // flag, so this too ends the following.
                const int grid = (*selector & 0xFFFF) % 128;
                if (group >= 0)
                    *selector = group * 8 + grid % 8;
                else if (number >= 0)
                    *selector = (grid / 8) * 8 + number;
            }
            break;
        default:
            return 0;
        }
        part->m_SoundPage[0] = 0;
        arranger->ApplySoundFilters(state.Index, state.SubPart);
        view->InvalidatePanelRect(kPageArea.left, kPageArea.top, kPageArea.right, kPageArea.bottom);
        return 0;
    }
    if (action == PANEL_ACTION_DISPLAY) {
        if (index == 0 && value >= 0 && value < arranger->m_PartCount && windows) {
            PANEL_PAGE_TYPE page;
            PanelPageInit(&page);
            page.ViewKind = VIEW_KIND_PART_MAIN;
            page.Page = value;
            page.InstrumentId = arranger->m_TypeId;
            windows->UpdatePartDocuments(page);
        } else if (index >= kFirstListDisplay && index <= 50 && value >= 0) {
            // The displayed value is a sub-part number here and a sound key in the other branch,
            // as FillSoundList wrote it.
            if (state.Unselected) {
                arranger->ShowPartInViews(state.Index, value, false, view, app);
            } else {
                const int key = value;
                arranger->SetPartSound(part, state.Index, state.SubPart, &key, nullptr, true, 1, true, app);
                view->InvalidatePanelRect(kListArea.left, kListArea.top, kListArea.right, kListArea.bottom);
                // The strip's sound line is repainted along with the list, because the new name
                // appears there too.
                view->InvalidatePanelRect(350, 23, 770, 52);
            }
        } else if (index == kMfxDisplay) {
            arranger->UpdatePartEffect(app, view, state.Index, state.SubPart, 1, true);
        }
        return 0;
    }
    if (action == PANEL_ACTION_HOT_SPOT && index >= 1 && index <= 4 && !state.Unselected) {
        const int end = ListEnd(arranger, state.Drum);
        // A first index still at -1 counts as the start of the table for paging.
        const int first = std::max(0, part->m_SoundPage[0]);
        const int last = part->m_SoundPage[1];
        int position = first;
        switch (index) {
        case 1:
            if (last + 1 < end)
                position = last + 1;
            break;
        case 2:
            // Subtracting 35 would not do, since unlisted sounds between the entries take no line.
            // The part steps back from the entry before this page, with the same end as the list.
            if (first > 0)
                position = part->StepBackInSoundList(arranger->m_Sounds, end, first - 1, kScreen);
            break;
        case 3:
            // For the drum part this is the start of the whole sound table, not the first drum set
            // at which its list opens.
            position = 0;
            break;
        case 4:
            if (end > 0)
                position = part->StepBackInSoundList(arranger->m_Sounds, end, end - 1, kScreen);
            break;
        default:
            break;
        }
        part->m_SoundPage[0] = position;
        // Filled at once and not left to the painting, so that m_SoundPage[1] is right for the
        // next click on a paging spot.
        FillSoundList(arranger, view, state);
        view->InvalidatePanelRect(kListArea.left, kListArea.top, kListArea.right, kListArea.bottom);
    }
    return 0;
}
