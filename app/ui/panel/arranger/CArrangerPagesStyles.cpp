// CArrangerPages: subpage 4, the styles: the arranger's internal, external and performance-based
// styles in a grid of 35 paged as one sequence and filtered by category, tempo and time signature,
// a click that selects a style, a second style control section (variations, intro, ending, sync
// start, fill-ins, bass inversion, hold, arranger type, tempo with ritardando) and the receive
// switches of the eight style parts.
#include "app/ui/panel/arranger/CArrangerPages.h"

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/PartLut.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/CPanelWindows.h"
#include "platform/gdi/CDC.h"

namespace {

// Five columns of seven. Displays 0 to 34 are the cells, and the page's other displays have
// numbers above them (36, 37 and 41).
constexpr int kCells = 35;
constexpr int kHoldSwitch = 29;
// Switches 0 to 27 are the category buttons, so the page's own switches begin at 28.
constexpr int kBassSwitch = 28;
constexpr int kVariationSwitch = 30;
constexpr int kIntroSwitch = 34;
constexpr int kEndingSwitch = 35;
constexpr int kAutoFillSwitch = 36;
constexpr int kHalfBarSwitch = 37;
constexpr int kSyncSwitch = 38;
constexpr int kSyncStopSwitch = 39;
constexpr int kSingleSwitch = 40;
constexpr int kMultiSwitch = 41;
constexpr int kTempoFilterSwitch = 42;
constexpr int kMeasureFilterSwitch = 43;
constexpr int kPerformanceStylesSwitch = 49;
constexpr int kExternalStylesSwitch = 50;
constexpr int kFirstPartSwitch = 51;

// Hot spots 0 to 3 page through the grid.
constexpr int kTempoDownSpot = 4;
constexpr int kTempoUpSpot = 5;
constexpr int kPerformanceListSpot = 6;  // a performance list from the styles
constexpr int kRitardandoSpot = 7;

// As on the main page, the place in the table is the variation's number and the entry is the code
// to send: the fourth switch sends 9 and lights when m_Variation is 3.
constexpr int kVariationCodes[4] = {0, 1, 8, 9};
constexpr int kCommandIntro = 21;
constexpr int kCommandEnding = 22;
constexpr int kSendStyleControl = 0x40000;
constexpr int kSendSync = 0x400000;

// The areas redrawn after a click: turning a page touches the grid alone, switching a style list
// first redraws the lists' block with its path lines, and a changed filter redraws the larger area
// with category buttons and grid.
constexpr RECT kGridArea{160, 82, 1165, 325};
constexpr RECT kListsArea{290, 560, 920, 796};
constexpr RECT kFilterArea{26, 5, 1160, 547};
constexpr RECT kTitleArea{375, 23, 720, 52};

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kExternal = RGB(255, 155, 155);
constexpr COLORREF kPerformance = RGB(155, 251, 155);

// The style parts DRUMS, BASS, ACC 1 to ACC 6 and their receive switches.
constexpr int kStyleParts[8] = {9, 1, 0, 2, 4, 6, 7, 8};
// Runs parallel to kStyleParts: the third entry, part 0, has its switch at (1015, 685). Changing
// the order of one table means changing the other.
constexpr POINT kPartSwitches[8] = {{906, 731},  {960, 731},  {1015, 685}, {1015, 731},
                                    {1068, 685}, {1068, 731}, {1121, 685}, {1121, 731}};

// Shortens a long path or name in the middle. Up to 50 characters pass unchanged; a text of 80
// keeps its first 12 and last 37 around three dots, 52 in all. The end gets the larger share
// because in a path it tells the file.
CString Shortened(const CString& text)
{
    if (text.GetLength() <= 50)
        return text;
    CString shortened;
    shortened.Format("%s...%s", text.Left(12).GetString(), text.Right(37).GetString());
    return shortened;
}

// The next visible, named style from (index, kind) on; false when none follows.
bool NextVisible(CInstrumentQL* arranger, int index, int kind, int* outIndex, int* outKind)
{
    // Walks the style lists as one sequence. The given index counts only in the list the search
    // starts in, and later lists begin at 0: with 10 styles of kind 0, a search from (10, 0) goes
    // on at (0, 1). Negative starts are taken as 0. The caller holds the data lock, since the
    // lists are read here directly.
    for (int k = std::max(kind, 0); k < STYLE_KINDS; ++k) {
        const int count = arranger->GetStyleCount(k);
        for (int i = k == kind ? std::max(index, 0) : 0; i < count; ++i) {
            const STYLE_TYPE* style = arranger->GetStyle(i, k);
            if (style && style->Visible == 1 && style->Name[0] != '\0') {
                *outIndex = i;
                *outKind = k;
                // The outputs are written only on success, so a caller can leave its page position
                // alone when nothing follows.
                return true;
            }
        }
    }
    return false;
}

// A switch of an arranger control byte; both states show their image.
void ByteSwitch(CPanelSwitch* item, CInstrumentQL* arranger, BYTE* value, const RECT& hit)
{
    item->SetStyle(3);
    item->SetDrawMode(0, 1);
    item->SetGeometry(hit.left, hit.top, hit.right, hit.bottom, hit.left, hit.top, -1, 56);
    item->BindArrangerByte(arranger, value);
    item->SetVisible(1);
}

} // namespace

// Places and binds the controls of the page and, as its last step, applies the style filter, so
// that the first drawing finds the styles' Visible marks up to date. Lit states that depend on a
// number, such as the variation's, are left to ArrangerStylesPageDraw.
void CArrangerPages::ArrangerStylesPageLayout(CInstrumentQL* arranger, CMiruvoView* view)
{
    if (!arranger || !view)
        return;
    CArrangerControl& c = arranger->m_Control;
    const RECT channels[2] = {{145, 30, 180, 54}, {245, 30, 280, 54}};
    std::int32_t* values[2] = {&c.m_StyleChannel, &c.m_SecondStyleChannel};
    const int menus[2] = {PANEL_MENU_CODE_STYLE_CHANNEL, PANEL_MENU_CODE_STYLE_SECOND_CHANNEL};
    for (int i = 0; i < 2; ++i) {
        // Displays 36 and 37 are the first and second style channel. Both hold the channel as 0 to
        // 15, the same form in which the main page puts it into a MIDI status byte.
        CPanelDisplay* display = view->GetDisplay(36 + i);
        if (!display)
            continue;
        display->SetArea(channels[i].left, channels[i].top, channels[i].right, channels[i].bottom);
        display->SetTextPosition(channels[i].left + 5, 30);
        display->SetRange(0, 15);
        display->BindArrangerInt(arranger, values[i]);
        display->SetDisplayType(2);
        display->SetMenuCode(menus[i]);
        display->SetValueTextMode(1, 1);
        display->SetFont(100, 150, 255, 245, 245, 0, 22);
        display->SetMessageId(0);
        display->SetVisible(1);
    }
    // The title and the selected style's path depend on which cell is clicked, and they lie in the
    // two areas passed along here, outside the grid.
    PlaceGrid(view, 0, PANEL_DISPLAY_SELECTOR_11, kTitleArea, kListsArea);
    PlaceNavigation(view);
    PlaceFilterSwitches(view, kSingleSwitch, 326, 353);
    const bool ql3 = arranger->m_TypeId == 2;
    const struct {
        int Index, Left;
        BYTE* Value;
    } filters[2] = {{kTempoFilterSwitch, 35, &c.m_TempoFilterOn}, {kMeasureFilterSwitch, 105, &c.m_TimeSignatureFilterOn}};
    for (const auto& f : filters) {
        if (CPanelSwitch* item = view->GetSwitch(f.Index)) {
            item->SetDrawMode(0, 1);
            item->SetGeometry(f.Left, 251, f.Left + 43, 277, f.Left, 251, -1, 43);
            item->BindArrangerByte(arranger, f.Value);
            // The && binds before the ?:, so the switch is hidden only when it is the tempo filter
            // on an instrument of type 2. The time signature filter is shown on all types.
            item->SetVisible(f.Index == kTempoFilterSwitch && ql3 ? 0 : 1);
        }
    }
    PlaceButtonGrid(view, 0, 0, 1);
    if (CPanelHotSpot* spot = view->GetHotSpot(kPerformanceListSpot)) {
        spot->SetArea(218, 568, 257, 590);
        spot->SetVisible(1);
    }
    const struct {
        int Index, Top, Bottom;
        BYTE* Value;
    } lists[2] = {{kPerformanceStylesSwitch, 718, 756, &c.m_PerformanceStylesShown},
                  {kExternalStylesSwitch, 648, 672, &c.m_ExternalStylesShown}};
    for (const auto& l : lists) {
        if (CPanelSwitch* item = view->GetSwitch(l.Index)) {
            item->SetDrawMode(0, 1);
            item->SetGeometry(297, l.Top, 337, l.Bottom, 296, l.Top, -1, 42);
            // Showing or hiding a list changes the path lines beside these switches and can change
            // the title, so both areas are redrawn with the switch.
            item->m_Rects[0] = kListsArea;
            item->m_Rects[1] = kTitleArea;
            item->BindArrangerByte(arranger, l.Value);
            item->SetVisible(1);
        }
    }
    if (CPanelSwitch* item = view->GetSwitch(kHoldSwitch)) {
        item->SetDrawMode(0, 1);
        item->SetGeometry(222, 735, 262, 761, 221, 735, -1, 42);
        item->BindArrangerByte(arranger, &c.m_HoldArranger);
        item->SetVisible(1);
    }
    if (CPanelDisplay* display = view->GetDisplay(41)) {
        display->SetDisplayType(71);
        display->SetRange(0, 8);
        display->BindArrangerInt(arranger, &c.m_ArrangerMode);
        display->SetArea(55, 737, 210, 762);
        display->SetTextPosition(57, 739);
        display->SetValueTextMode(1, 1);
        display->SetFont(100, 150, 255, 245, 245, 0, 22);
        display->SetMenuCode(PANEL_MENU_CODE_ARRANGER_MODE);
        display->SetMessage(412, 0x200000, 0, 0, 0, 569);
        display->SetVisible(1);
    }
    const struct {
        int Index;
        RECT Area;
    } spots[3] = {{kTempoDownSpot, {105, 637, 150, 692}},
                  {kTempoUpSpot, {220, 637, 265, 692}},
                  {kRitardandoSpot, {34, 664, 72, 686}}};
    for (const auto& s : spots) {
        if (CPanelHotSpot* spot = view->GetHotSpot(s.Index)) {
            spot->SetArea(s.Area.left, s.Area.top, s.Area.right, s.Area.bottom);
            // The tempo spots start a repeat and must act when pressed. Ritardando opens a dialog
            // instead and does not fire on the press.
            spot->SetFiresOnPress(s.Index != kRitardandoSpot ? 1 : 0);
            spot->SetVisible(1);
        }
    }
    // The columns are unevenly spaced (60, 76 and 60 pixels apart), so they are listed rather than
    // computed from a step as on the main page.
    const int lefts[4] = {911, 971, 1047, 1107};
    const int rights[4] = {965, 1024, 1102, 1163};
    for (int i = 0; i < 4; ++i) {
        CPanelSwitch* item = view->GetSwitch(kVariationSwitch + i);
        if (!item)
            continue;
        item->SetState(0);
        // Both states carry the same code, as the switch does not hold the variation itself. Its
        // lit state is set at each drawing by comparing its place with m_Variation.
        item->SetValues(kVariationCodes[i], kVariationCodes[i]);
        item->SetMessageId(353);
        item->SetStyle(3);
        item->SetDrawMode(0, 1);
        item->SetGeometry(lefts[i], 392, rights[i], 458, lefts[i], 392, -1, 56);
        item->m_Rects[0] = RECT{910, 390, 1165, 462};
        item->SetVisible(1);
    }
    // Redraw is the area to refresh with the switch, and -1 in it means there is none. Intro and
    // ending share one area and so do the two sync switches, because a press on one of a pair can
    // change how the other must look.
    const struct {
        int Index;
        RECT Hit;
        BYTE* Value;
        RECT Redraw;
    } bytes[7] = {{kIntroSwitch, {911, 484, 965, 551}, &c.m_IntroArmed, {911, 484, 1024, 551}},
                  {kEndingSwitch, {971, 484, 1024, 551}, &c.m_EndingArmed, {911, 484, 1024, 551}},
                  {kSyncSwitch, {1047, 484, 1102, 551}, &c.m_SyncStart, {1047, 484, 1163, 551}},
                  {kSyncStopSwitch, {1107, 484, 1163, 551}, &c.m_SyncStartStop, {1047, 484, 1163, 551}},
                  {kAutoFillSwitch, {911, 575, 965, 643}, &c.m_FillInAuto, {-1, -1, -1, -1}},
                  {kHalfBarSwitch, {971, 575, 1024, 643}, &c.m_FillInHalfBar, {-1, -1, -1, -1}},
                  {kBassSwitch, {1107, 575, 1163, 643}, &c.m_BassInversion, {-1, -1, -1, -1}}};
    for (const auto& b : bytes) {
        CPanelSwitch* item = view->GetSwitch(b.Index);
        if (!item)
            continue;
        ByteSwitch(item, arranger, b.Value, b.Hit);
        // Tests the bottom edge for the -1 marker, so m_Rects[0] is left as it is for switches
        // that affect nothing but themselves.
        if (b.Redraw.bottom >= 0)
            item->m_Rects[0] = b.Redraw;
        if (b.Index == kBassSwitch)
            item->SetMessage(412, 0x20000, 0, 0, 0, 569);
    }
    for (int i = 0; i < 8; ++i) {
        CPanelSwitch* item = view->GetSwitch(kFirstPartSwitch + i);
        const int part = kStyleParts[i];
        // An instrument with fewer parts gets no switch for the ones it lacks: the drums' switch,
        // part 9, needs a part count of at least 10.
        if (!item || part >= arranger->m_PartCount)
            continue;
        const POINT& p = kPartSwitches[i];
        // Lit while the part receives, unlit while not.
        item->SetDrawMode(0, 1);
        item->SetGeometry(p.x, p.y, p.x + 42, p.y + 34, p.x, p.y, -1, 42);
        item->BindPart7Bit(arranger, part, PANEL_SUBPART_DEFAULT, PART_PARAMETER_RX_STYLE_TONE, 127);
        // The parameter is a 7-bit value used as on and off: 127 while the part receives, 0 while
        // it does not.
        item->SetValues(127, 0);
        item->SetMessage(420, 0, 0, 0, part, 355);
        item->SetVisible(1);
    }
    c.ApplyStyleFilter(arranger);
}

// Draws in two phases: under the lock it copies the selected style and the page's cells and
// records where the page ends, then it draws from the copies. Paging depends on this method,
// because ArrangerStylesPageMouse continues from the m_PageLastIndex and m_PageLastKind stored
// here.
void CArrangerPages::ArrangerStylesPageDraw(CInstrumentQL* arranger, CMiruvoView* view)
{
    CDC* dc = view ? view->GetPaintDC() : nullptr;
    if (!arranger || !dc)
        return;
    CArrangerControl& c = arranger->m_Control;
    // What the page shows is taken under the data lock (the processing thread selects, filters and
    // replaces styles meanwhile) and drawn after it.
    struct Cell {
        CString Name;
        int Tempo = 0, Numerator = 0, Denominator = 0;
        COLORREF Colour = ARRANGER_TEXT;
        // Stays false for cells past the end of the lists and for cells without a display, and the
        // drawing loop skips those.
        bool Filled = false;
    };
    Cell cells[kCells];
    int tempo, variation, filterKind;
    BYTE performanceShown, externalShown;
    bool selection = false, haveSelected = false, selectedExternal = false;
    CString selectedName, selectedCategory, selectedPath;
    int selectedNumerator = 0, selectedDenominator = 0, selectedTempo = 0;
    int performanceStyles = 0, externalStyles = 0;
    // Cleared first and set again in the grid loop only if the selected style is on this page.
    // Otherwise a cell of the page shown before would still count as selected.
    view->m_SelectedDisplay11 = -1;
    {
        auto data = arranger->LockData();
        const int selectedIndex = c.m_SelectedIndex;
        const int selectedKind = c.m_SelectedKind;
        tempo = c.m_Tempo;
        variation = c.m_Variation;
        filterKind = c.m_CategoryFilterMode;
        // In single mode the first entry is the chosen category, the one the mouse handler writes.
        // Without a list the -1 stands for no category.
        const int selectedCategoryNumber =
            c.m_SelectedCategoryCount > 0 && c.m_SelectedCategories ? c.m_SelectedCategories[0] : -1;
        performanceShown = c.m_PerformanceStylesShown;
        externalShown = c.m_ExternalStylesShown;
        performanceStyles = arranger->GetStyleCount(STYLE_KIND_PERFORMANCE);
        externalStyles = arranger->GetStyleCount(STYLE_KIND_EXTERNAL);
        // Two separate questions: selection says that a kind is set at all, haveSelected that the
        // style was found in its list. A selection that is not found still gets a title below, but
        // no category, measure or tempo.
        selection = selectedKind >= 0;
        if (const STYLE_TYPE* selected = selection ? arranger->GetStyle(selectedIndex, selectedKind) : nullptr) {
            haveSelected = true;
            StyleGetName(selected, &selectedName);
            StyleGetCategoryName(selected, &selectedCategory);
            selectedNumerator = selected->Numerator;
            selectedDenominator = selected->Denominator;
            selectedTempo = selected->Tempo;
            selectedExternal = StyleGetSource(selected) != STYLE_KIND_INTERNAL;
            if (selectedExternal)
                StyleGetPath(selected, &selectedPath);
        }

        // The grid, column by column through the three lists.
        int index = std::max(c.m_PageFirstIndex, 0);
        int kind = std::max(c.m_PageFirstKind, 0);
        // Begins at the page's start, so a page on which no style is visible ends where it began,
        // and the stored end still is a usable position for paging.
        int lastIndex = index;
        int lastKind = kind;
        // index and kind carry over from cell to cell, so each cell continues behind the style of
        // the one before. A cell without a display is skipped before the search and uses up no
        // style.
        for (int cellIndex = 0; cellIndex < kCells; ++cellIndex) {
            CPanelDisplay* display = view->GetDisplay(cellIndex);
            if (!display)
                continue;
            // Empties the cell before the search. The mouse handler ignores negative values, so a
            // click on a cell that stays empty selects nothing.
            display->SetValue(-1);
            const STYLE_TYPE* style = nullptr;
            // Steps over filtered-out styles and, at the end of a list, moves on to the start of
            // the next. Empty lists are passed in the same way. When the kinds run out, style is
            // null and the remaining cells stay empty.
            while (kind < STYLE_KINDS) {
                if (index >= arranger->GetStyleCount(kind)) {
                    ++kind;
                    index = 0;
                    continue;
                }
                style = arranger->GetStyle(index, kind);
                if (style && style->Visible == 1)
                    break;
                // A hidden style must not survive the loop: if it is the last one of all, the
                // pointer would otherwise still be set and the cell would be filled with it.
                style = nullptr;
                ++index;
            }
            if (!style)
                continue;
            // Packs both numbers into the display's value, the kind from bit 24 up and the index
            // below it: style 5 of kind 1 becomes 0x01000005. The mouse handler takes it apart
            // with the same split, so the two must change together.
            display->SetValue(kind << 24 | index);
            lastIndex = index;
            lastKind = kind;
            const bool isSelected = kind == selectedKind && index == selectedIndex;
            if (isSelected)
                view->m_SelectedDisplay11 = cellIndex;
            const int source = StyleGetSource(style);
            Cell& cell = cells[cellIndex];
            cell.Filled = true;
            // Being selected outranks the source: a selected external style is white, not in the
            // external colour. Internal styles that are not selected keep the normal text colour.
            cell.Colour = isSelected ? kWhite : source == 1 ? kExternal : source == 2 ? kPerformance : ARRANGER_TEXT;
            StyleGetName(style, &cell.Name);
            cell.Tempo = style->Tempo;
            cell.Numerator = style->Numerator;
            cell.Denominator = style->Denominator;
            // Steps past the style just shown; otherwise the next cell would find the same one
            // again.
            ++index;
        }
        c.m_PageLastIndex = lastIndex;
        c.m_PageLastKind = lastKind;
        // Called inside the locked block because it is handed the category flags themselves and
        // not a copy.
        SetGridSwitches(view, filterKind, selectedCategoryNumber, c.m_CategoryFlags, c.m_CategoryFlagCount, 1, false);
    }

    CString text;
    // Three cases: no kind selected gives dashes, a style found in its list gives its name, and a
    // selection without an entry in the list gives the general text.
    if (!selection)
        text = " ------------";
    else if (haveSelected)
        text = selectedName;
    else
        text = "External Style from USB";
    Text(dc, view, text, 386, 30, 22, FW_BOLD, ARRANGER_TEXT);
    if (haveSelected) {
        Text(dc, view, selectedCategory, 570, 30, 12, FW_NORMAL, ARRANGER_TEXT);
        if (selectedNumerator > 0 && selectedDenominator > 0) {
            text.Format("%d/%d", selectedNumerator, selectedDenominator);
            Text(dc, view, text, 570, 41, 12, FW_NORMAL, ARRANGER_TEXT);
        }
        if (selectedTempo > 0) {
            text.Format("%3d", selectedTempo);
            Text(dc, view, text, 675, 30, 22, FW_BOLD, ARRANGER_TEXT);
        }
    }
    CPerformanceLists& lists = arranger->m_PerformanceLists;
    if (performanceShown == 1 && performanceStyles > 0) {
        const CString name = PerformanceListName(lists);
        // The list's name counts only while it has entries, works in file mode and is not empty.
        // In the other cases the styles are still in the grid, but the line says that their list
        // is not active.
        if (lists.List().GetCount() > 0 && lists.GetMode() == PERFORMANCE_MODE_FILE && !name.IsEmpty())
            text = name;
        else
            text = "-- Performance list not loaded/active --";
        Text(dc, view, Shortened(text), 435, 749, 17, FW_NORMAL, ARRANGER_TEXT);
    }
    if (externalShown == 1 && externalStyles > 0) {
        CWorkspaceSettings* settings = WindowsOf(view) ? WindowsOf(view)->GetSettings() : nullptr;
        if (INSTRUMENT_SETTINGS* record = settings ? settings->GetInstrumentSettings(arranger->m_TypeId) : nullptr)
            Text(dc, view, Shortened(record->m_StylesRootFolder), 435, 680, 17, FW_NORMAL, ARRANGER_TEXT);
        // The path was fetched only for styles from outside the instrument, so an internal style
        // gets a fixed text instead of an empty line.
        if (haveSelected)
            Text(dc, view, Shortened(selectedExternal ? selectedPath : CString("Internal Style")), 435, 570, 22,
                 FW_BOLD, ARRANGER_TEXT);
    }
    if (arranger->m_TypeId == 2)
        Picture(dc, view, 31, 35, 375, 845, 68);

    for (int cellIndex = 0; cellIndex < kCells; ++cellIndex) {
        const Cell& cell = cells[cellIndex];
        if (!cell.Filled)
            continue;
        // Cells fill column by column, seven to a column. Cell 8 is column 1, row 1: x = 345 + 198
        // = 543 and y = 99 + 34 = 133, so its name is drawn at (374, 123).
        const int x = 345 + 198 * (cellIndex / 7);
        const int y = 99 + 34 * (cellIndex % 7);
        Text(dc, view, cell.Name.Left(18), x - 169, y - 10, 22, FW_BOLD, cell.Colour);
        // Tempo and measure stand at x, 169 pixels right of the name's start. A name of 16
        // characters or more would run into them, so they are left out for it.
        if (cell.Name.GetLength() < 16) {
            if (cell.Tempo > 0) {
                text.Format("%3d", cell.Tempo);
                Text(dc, view, text, x, y - 10, 12, FW_NORMAL, ARRANGER_TEXT);
            }
            if (cell.Numerator > 0 && cell.Denominator > 0) {
                text.Format("%d/%d", cell.Numerator, cell.Denominator);
                Text(dc, view, text, x, y, 12, FW_NORMAL, ARRANGER_TEXT);
            }
        }
    }
    if (tempo > 0) {
        text.Format("%3d", tempo);
        // "%3d" pads a two-digit tempo with a blank, and the start moves by 6 pixels to match: 169
        // below 100, otherwise 163.
        Text(dc, view, text, tempo < 100 ? 169 : 163, 639, 34, FW_BOLD, ARRANGER_TEXT);
        if (haveSelected && selectedNumerator > 0 && selectedDenominator > 0) {
            text.Format("%d/%d", selectedNumerator, selectedDenominator);
            Text(dc, view, text, 178, 674, 17, FW_NORMAL, ARRANGER_TEXT);
        }
    }
    for (int i = 0; i < 4; ++i) {
        if (CPanelSwitch* item = view->GetSwitch(kVariationSwitch + i))
            item->SetState(variation == i ? 1 : 0);
    }
    SetFilterSwitches(view, kSingleSwitch, filterKind);
}

// Clicks on cells, hot spots and command switches are finished in their own branches. The switches
// that affect the filter or the lists meet at the filter label, where the style filter is applied
// again and the page redrawn.
int CArrangerPages::ArrangerStylesPageMouse(CInstrumentQL* arranger, CMiruvoView* view, int action, int index,
                                            int value)
{
    if (!arranger || !view)
        return 0;
    CArrangerControl& c = arranger->m_Control;
    CInstrumentApplication* app = AppOf(view);
    CPanelWindows* windows = WindowsOf(view);
    auto redraw = [view, this](const RECT& r) { InvalidatePanelRect(view, r.left, r.top, r.right, r.bottom); };
    if (action == PANEL_ACTION_DISPLAY) {
        // A negative value is an empty cell. Otherwise the value is split as it was packed: the
        // lower 24 bits are the index and the four bits above them the kind, so 0x02000003 selects
        // style 3 of kind 2.
        if (index >= 0 && index <= kCells && value >= 0)
            arranger->SelectStyle(value & 0xFFFFFF, (value >> 24) & 0xF, true, true, true, app);
        return 0;
    }
    if (action == PANEL_ACTION_HOT_SPOT) {
        switch (index) {
        case 0:
        case 1:
        case 2:
        case 3: {
            // Held until the case returns, as the page's start and end are read and changed
            // together here while the processing thread may replace the lists.
            auto data = arranger->LockData();
            // References to the page's stored start: what the backward searches write to them
            // takes effect directly as the new page.
            int& firstIndex = c.m_PageFirstIndex;
            int& firstKind = c.m_PageFirstKind;
            const int lastIndex = c.m_PageLastIndex;
            const int lastKind = c.m_PageLastKind;
            if (index == 0) {
                if (firstIndex < 0 && firstKind < 0)
                    return 0;
                FindSelectedStyleBackward(&c, arranger, firstIndex, firstKind, &firstIndex, &firstKind, kCells);
            } else if (index == 1) {
                // Only to a visible, named style: an empty or filtered-out tail leaves the page.
                int i = 0, k = 0;
                // Starts one behind the last style drawn. If that was the last of its list,
                // NextVisible goes on with the following one.
                if (!NextVisible(arranger, lastIndex + 1, lastKind, &i, &k))
                    return 0;
                firstIndex = i;
                firstKind = k;
            } else if (index == 2) {
                // Already at the first style of the first list, where negative values count as 0,
                // so nothing needs to be redrawn.
                if (firstIndex <= 0 && firstKind <= 0)
                    return 0;
                firstIndex = firstKind = 0;
            } else {
                const int end = arranger->GetStyleCount(STYLE_KIND_PERFORMANCE);
                if (lastIndex >= end && lastKind >= STYLE_KIND_PERFORMANCE)
                    return 0;
                // The count is one past the last performance style, the end of the whole sequence.
                // Searching back from there by a full grid of cells gives the last page its start.
                FindSelectedStyleBackward(&c, arranger, end, STYLE_KIND_PERFORMANCE, &firstIndex, &firstKind, kCells);
            }
            redraw(kGridArea);
            return 0;
        }
        case kTempoDownSpot:
        case kTempoUpSpot:
            // The last four numbers enclose the large tempo figure, which the drawing puts at 163
            // or 169 across and 639 down.
            view->StartRepeat(&c.m_Tempo, 1, index == kTempoUpSpot ? 1 : 0, 40, 240, 156, 625, 213, 678);
            return 0;
        case kPerformanceListSpot:
            arranger->ShowExternalStyles(app, false, true);
            return 0;
        case kRitardandoSpot:
            // The dialog is a callback that may not be set; without it the click does nothing.
            if (windows && windows->m_TempoChangeDialog)
                windows->m_TempoChangeDialog(arranger);
            return 0;
        default:
            return 0;
        }
    }
    if (action != PANEL_ACTION_SWITCH)
        return 0;
    // Stays true for the category, filter and list switches. The last branch, with the commands to
    // the arranger, clears it so that they do not cause the styles to be filtered again.
    bool filterChanged = true;
    if (index >= 0 && index <= 27) {
        auto data = arranger->LockData();
        // The buttons count from 0 and the categories here from 1: button 4 stands for category 5.
        // Category 0 has no button.
        const int category = index + 1;
        // In single mode the click replaces the one chosen category; in multi mode it flips that
        // category's flag, provided the flag array reaches that far. With the filter off neither
        // applies, and the click returns without filtering or redrawing.
        if (c.m_CategoryFilterMode == 1 && c.m_SelectedCategoryCount > 0 && c.m_SelectedCategories)
            c.m_SelectedCategories[0] = category;
        else if (c.m_CategoryFilterMode == 2 && category < c.m_CategoryFlagCount && c.m_CategoryFlags)
            c.m_CategoryFlags[category] = c.m_CategoryFlags[category] == 0 ? 1 : 0;
        else
            return 0;
    } else if (index == kSingleSwitch || index == kMultiSwitch) {
        auto data = arranger->LockData();
        const int kind = index == kSingleSwitch ? 1 : 2;
        // The mode is 0 for off, 1 for single and 2 for multi. Pressing the switch of the active
        // mode turns the filter off; pressing the other one changes over directly, for example
        // from 1 to 2.
        c.m_CategoryFilterMode = c.m_CategoryFilterMode == kind ? 0 : kind;
    } else if (index == kTempoFilterSwitch) {
        {
            auto data = arranger->LockData();
            // The switch is bound to this byte, so anything but 1 here means it was just turned
            // off: no range is asked for and the styles are only filtered again. The jump leaves
            // the block and so releases the lock, which the code at the label takes anew.
            if (c.m_TempoFilterOn != 1)
                goto filter;
        }
        // The dialog stores the range; cancelled, the filter goes off again.
        const bool ok = windows && windows->m_StyleTempoDialog && windows->m_StyleTempoDialog(arranger);
        if (!ok) {
            auto data = arranger->LockData();
            c.m_TempoFilterOn = 0;
        }
    } else if (index == kMeasureFilterSwitch) {
        {
            auto data = arranger->LockData();
            if (c.m_TimeSignatureFilterOn != 1)
                goto filter;
        }
        // Same course as for the tempo filter: ask without the lock, and take the byte back under
        // it if there was no dialog or no answer.
        const bool ok = windows && windows->m_StyleMeasureDialog && windows->m_StyleMeasureDialog(arranger);
        if (!ok) {
            auto data = arranger->LockData();
            c.m_TimeSignatureFilterOn = 0;
        }
    } else if (index == kPerformanceStylesSwitch) {
        // This call can set m_PerformanceStylesShown back to 0 when there is nothing to show, so
        // the lists' area is redrawn after it and not before.
        ArrangerShowPerformanceStyles(arranger, app);
        redraw(kListsArea);
    } else if (index == kExternalStylesSwitch) {
        BYTE on;
        {
            auto data = arranger->LockData();
            // Copied out so that the lock is free again before the styles are loaded or cleared.
            on = c.m_ExternalStylesShown;
        }
        if (on == 1) {
            arranger->ShowExternalStyles(app, true, false);
        } else {
            arranger->ClearStyles(STYLE_KIND_EXTERNAL);
        }
        redraw(kListsArea);
    } else {
        filterChanged = false;
        if (index >= kVariationSwitch && index < kVariationSwitch + 4) {
            arranger->SendArrangerCommand(view, kVariationCodes[index - kVariationSwitch], app);
        } else if (index == kIntroSwitch || index == kEndingSwitch) {
            arranger->SendArrangerCommand(view, index == kIntroSwitch ? kCommandIntro : kCommandEnding, app);
        } else if (index == kAutoFillSwitch) {
            arranger->SendConfiguration(kSendStyleControl, -1, -1, 0, app, 0, nullptr, 0);
        } else if (index == kSyncSwitch || index == kSyncStopSwitch) {
            {
                // Clears the partner of the pressed switch, so that at most one of the two sync
                // modes is on when the configuration is sent.
                auto data = arranger->LockData();
                (index == kSyncSwitch ? c.m_SyncStartStop : c.m_SyncStart) = 0;
            }
            arranger->SendConfiguration(kSendSync, -1, -1, 0, app, 0, nullptr, 0);
        }
    }
filter:
    if (!filterChanged)
        return 0;
    int kind;
    {
        auto data = arranger->LockData();
        // Read again, since the branches above may have changed the mode and their own locks are
        // released by now.
        kind = c.m_CategoryFilterMode;
    }
    SetFilterSwitches(view, kSingleSwitch, kind);
    // Has to come before the redraw, because the drawing picks its cells by the Visible marks. As
    // in the layout, it is called after the lock has been released.
    c.ApplyStyleFilter(arranger);
    redraw(kFilterArea);
    return 0;
}

// Brings the performance styles in line with their switch: off empties the list, on builds it from
// the loaded performance list. If there is no list or it yields no external style, the user is
// told and the switch's byte goes back to 0, so it does not stay lit over an empty list.
void CArrangerPages::ArrangerShowPerformanceStyles(CInstrumentQL* arranger, CInstrumentApplication* app)
{
    CArrangerControl& c = arranger->m_Control;
    {
        auto data = arranger->LockData();
        if (c.m_PerformanceStylesShown != 1) {
            // Released by hand because the return is still inside the lock's scope; without this,
            // ClearStyles would run with the lock held.
            data.unlock();
            arranger->ClearStyles(STYLE_KIND_PERFORMANCE);
            return;
        }
    }
    CPerformanceLists& lists = arranger->m_PerformanceLists;
    CPerformanceList& list = lists.List();
    // Without an application there is no message box, but the rest of the method works the same.
    auto box = [app](const CString& text) {
        if (app)
            app->ShowMessageBox(text, MB_OK | MB_ICONINFORMATION);
    };
    CString text;
    if (PerformanceListName(lists).IsEmpty() || list.GetCount() <= 0) {
        text.Format("Currently no external styles are referenced from performances.\nTherefore no external styles have "
                    "been added to the style list of %s.\n\nPlease load a performance list and try it again!",
                    "VEXA");
        box(text);
        // Taken only after the box has been closed, so the processing thread is not kept waiting
        // while the user reads.
        auto data = arranger->LockData();
        c.m_PerformanceStylesShown = 0;
        return;
    }
    // The styles of the loaded list anew (turning the switch off emptied them).
    arranger->ClearStyles(STYLE_KIND_PERFORMANCE);
    for (int i = 0; i < list.GetCount(); ++i) {
        STYLE_TYPE* style = nullptr;
        arranger->AddPerformanceStyle(i, &lists, &style);
    }
    // The list was emptied before the loop, so this count covers what the performances just added.
    // It decides between the two messages and whether the switch stays on.
    const int count = arranger->GetStyleCount(STYLE_KIND_PERFORMANCE);
    if (count > 0) {
        text.Format("The performances in the current performance list\nuse %d external styles on the USB stick.\n\n"
                    "These external styles are now added\nto the \"user\" style category of %s.\nIf you click on one "
                    "of these styles\nin the style window, the corresponding performance\nwill be loaded into the QL "
                    "(together with the external style)",
                    count, "VEXA");
        box(text);
    } else {
        text.Format("The performances in the current performance list\ndo not use external styles from the USB stick."
                    "\n\nTherefore no external styles have been added\nto the style list of %s.",
                    "VEXA");
        box(text);
        auto data = arranger->LockData();
        c.m_PerformanceStylesShown = 0;
    }
}
