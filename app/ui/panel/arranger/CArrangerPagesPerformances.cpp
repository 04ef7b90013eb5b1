// CArrangerPages: subpage 7, the performance list: the performances of the arranger's current list
// in a grid of 35 with paging and a letter filter, a click that selects a performance (on the
// arranger and, in list mode, in the program's model), the list commands (load, save, import,
// export) and the performance commands (write, write as, rename, delete, export, import). Name
// mode shows the names read from the arranger, list mode a *.ups list loaded into the program.
#include "app/ui/panel/arranger/CArrangerPages.h"

#include "app/arranger/CArrangerApplication.h"
#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/shared/TaskState.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/CPanelWindows.h"
#include "platform/gdi/CDC.h"

namespace {

// Five columns of seven rows, so the grid uses display indices 0 to 34. The same number is the
// page size when the mouse handler steps back, so it must agree with the two loops in the draw
// method.
constexpr int kCells = 35;
constexpr int kSingleSwitch = 28;
constexpr int kMultiSwitch = 29;
constexpr int kListModeSwitch = 30;
constexpr int kNameModeSwitch = 31;
constexpr int kSendSelectionSwitch = 32;
constexpr int kSendContentSwitch = 33;
constexpr int kMidiSetDisplay = 38;

// These rectangles are repaint regions for the mouse handler. kFilterArea encloses kGridArea, so a
// filter change repaints letters and grid in one call, while a click on a performance repaints
// just the grid and the info block.
constexpr RECT kGridArea{160, 82, 1160, 325};
constexpr RECT kInfoArea{23, 555, 846, 768};
constexpr RECT kFilterArea{26, 5, 1160, 547};

// The grid position kept with the lists: first and last shown entry.
constexpr int kFirstShown = 0;
constexpr int kLastShown = 1;

bool ListMode(const CPerformanceLists& lists)
{
    return lists.GetMode() == PERFORMANCE_MODE_FILE;
}

// The selected performance, or -1 when the number the arranger reported is no entry of the list.
int Selection(const CPerformanceLists& lists)
{
    // Read once into a local, so the range test and the returned value refer to the same number.
    const int s = lists.GetListNumber();
    return s >= 0 && s < lists.GetCount() ? s : -1;
}

// Keeps the end of the text, where a path has its file name. The prefix comes on top of the limit:
// a 60-character line with keep 45 becomes 49 characters long.
CString Tail(const CString& text, int keep)
{
    if (text.GetLength() <= keep)
        return text;
    CString shortened;
    shortened.Format("... %s", text.Right(keep).GetString());
    return shortened;
}

// Without an application no box appears and the answer is IDCANCEL, so a yes/no question counts as
// not confirmed and the delete command leaves the list alone.
int Box(CInstrumentApplication* app, const char* text, UINT style = MB_OK | MB_ICONINFORMATION)
{
    return app ? app->ShowMessageBox(text, style) : IDCANCEL;
}

constexpr const char* kWriteError = "Error while writing the performance to the list.\nPerformance data not saved!";

} // namespace

// Places and binds the controls for this subpage. What depends on the mode, such as the visibility
// of the send switches and of the MIDI set display, is left to the draw method, which sets it on
// each paint.
void CArrangerPages::ArrangerPerformancePageLayout(CInstrumentQL* arranger, CMiruvoView* view)
{
    if (!arranger || !view)
        return;
    CPerformanceLists& lists = arranger->m_PerformanceLists;
    const RECT channels[2] = {{139, 30, 166, 54}, {222, 30, 250, 54}};
    const POINT texts[2] = {{143, 30}, {227, 30}};
    // The displays are bound directly to the atomics in the lists, so those must outlive the
    // binding. Both values are limited to 0 to 15 below.
    std::atomic<int>* values[2] = {&lists.m_PerformanceChannel, &lists.m_ListChannel};
    const int menus[2] = {PANEL_MENU_CODE_PERFORMANCE_CHANNEL, PANEL_MENU_CODE_PERFORMANCE_LIST_CHANNEL};
    for (int i = 0; i < 2; ++i) {
        CPanelDisplay* display = view->GetDisplay(36 + i);
        if (!display)
            continue;
        display->SetArea(channels[i].left, channels[i].top, channels[i].right, channels[i].bottom);
        display->SetTextPosition(texts[i].x, texts[i].y);
        display->SetRange(0, 15);
        display->SetDisplayType(2);
        display->BindAtomic(values[i]);
        display->SetMenuCode(menus[i]);
        display->SetValueTextMode(1, 1);
        display->SetFont(100, 150, 255, 245, 245, 0, 22);
        display->SetMessageId(0);
        display->SetVisible(1);
    }
    // The draw method asks IsVisible for each entry, so the filter result has to be up to date
    // before the first paint.
    lists.ApplyLetterFilter();
    PlaceGrid(view, 0, PANEL_DISPLAY_SELECTOR_9, {380, 23, 720, 52}, {280, 570, 884, 776});
    PlaceNavigation(view);
    PlaceFilterSwitches(view, kSingleSwitch, 247, 273);
    SetFilterSwitches(view, kSingleSwitch, lists.m_FilterKind);
    PlaceButtonGrid(view, 0, 1, 1);
    const RECT sends[2] = {{354, 722, 397, 748}, {536, 722, 579, 748}};
    for (int i = 0; i < 2; ++i) {
        CPanelSwitch* item = view->GetSwitch(kSendSelectionSwitch + i);
        if (!item)
            continue;
        item->SetDrawMode(0, 1);
        item->SetGeometry(sends[i].left, sends[i].top, sends[i].right, sends[i].bottom, sends[i].left, sends[i].top, -1,
                          43);
        // Flag 0 belongs to the selection switch and flag 1 to the content switch. The mouse
        // handler reads the same bytes when a performance is clicked.
        item->BindByte(&lists.m_PageFlags[i]);
    }
    // The mode buttons show the mode and take no click.
    struct MODE {
        int Index, Top, OtherTop, DrawMode;
    };
    const MODE modes[2] = {{kNameModeSwitch, 387, 567, 2}, {kListModeSwitch, 567, 387, 1}};
    for (const MODE& m : modes) {
        CPanelSwitch* item = view->GetSwitch(m.Index);
        if (!item)
            continue;
        item->SetDrawMode(m.DrawMode, 1);
        item->SetGeometry(910, m.Top, 953, m.Top + 26, 910, m.Top, -1, 43);
        item->m_Rects[0] = RECT{910, m.OtherTop, 953, m.OtherTop + 26};
        item->m_Rects[1] = kInfoArea;
        item->SetClickable(0);
        // Both mode buttons receive the same state, 1 in list mode. The name button is inverted,
        // so the two show opposite pictures without separate logic.
        item->SetState(ListMode(lists) ? 1 : 0);
        if (m.Index == kNameModeSwitch)
            item->SetInverted();
        item->SetVisible(1);
    }
    // Each row holds hot spot index, left, top, right and bottom. The index is the case number in
    // the mouse handler: 6 to 9 are the list commands, 10 to 15 the performance commands.
    // Renumbering one side requires the same change on the other.
    const int spots[10][5] = {{6, 35, 670, 78, 696},   {7, 105, 670, 148, 696}, {8, 35, 722, 78, 748},
                              {9, 105, 722, 148, 748}, {10, 685, 670, 711, 696}, {11, 755, 670, 781, 696},
                              {13, 825, 670, 851, 696}, {15, 685, 722, 711, 748}, {12, 755, 722, 781, 748},
                              {14, 825, 722, 851, 748}};
    for (const auto& s : spots) {
        if (CPanelHotSpot* spot = view->GetHotSpot(s[0])) {
            spot->SetArea(s[1], s[2], s[3], s[4]);
            spot->SetVisible(1);
        }
    }
    if (CPanelDisplay* display = view->GetDisplay(kMidiSetDisplay)) {
        display->SetArea(667, 584, 717, 605);
        display->SetTextPosition(668, 585);
        display->SetRange(0, 8);
        display->SetDisplayType(59);
        display->SetMenuCode(PANEL_MENU_CODE_MIDI_SET);
        display->BindArrangerInt(arranger, &arranger->m_MidiSet);
        display->SetValueTextMode(1, 1);
        display->SetFont(100, 150, 255, 245, 245, 0, 22);
        display->SetMessageId(0);
    }
}

// Besides painting, this records which list entry each cell holds, the last entry shown and the
// selected cell. The mouse handler pages from the recorded last entry, so paging builds on the
// most recent paint.
void CArrangerPages::ArrangerPerformancePageDraw(CInstrumentQL* arranger, CMiruvoView* view)
{
    CDC* dc = view ? view->GetPaintDC() : nullptr;
    if (!arranger || !dc)
        return;
    CPerformanceLists& lists = arranger->m_PerformanceLists;
    const bool listMode = ListMode(lists);
    const int count = lists.GetCount();
    const int s = Selection(lists);
    CString text = "  --- ";
    if (s >= 0)
        lists.GetName(s, &text);
    Text(dc, view, text, 418, 30, 22, FW_BOLD, ARRANGER_TEXT);

    CInstrumentApplication* app = AppOf(view);
    // While the performances are still being read the grid is skipped, and the cells keep their
    // earlier values. A missing application does not block drawing.
    if (!app || app->GetTaskState() != TASK_READING_PERFORMANCES) {
        view->m_SelectedDisplay9 = -1;
        int entry = std::max(0, lists.m_PageValues[kFirstShown]);
        for (int c = 0; c < 5; ++c) {
            for (int r = 0; r < 7; ++r) {
                CPanelDisplay* cell = view->GetDisplay(7 * c + r);
                if (!cell)
                    continue;
                // Cleared before the search, so a cell left without an entry holds -1, which the
                // mouse handler rejects as a click value.
                cell->SetValue(-1);
                CString name;
                // Entries that are filtered out or have no name take no cell; the next usable one
                // moves up. If entries 3 and 4 are hidden, the cell after entry 2 shows entry 5.
                // The name is emptied on each pass so that a hidden entry cannot inherit text.
                while (entry < count) {
                    name.Empty();
                    if (lists.IsVisible(entry))
                        lists.GetName(entry, &name);
                    if (!name.IsEmpty())
                        break;
                    ++entry;
                }
                // Continues rather than leaving the loops, because the remaining cells must still
                // be reset to -1.
                if (entry >= count)
                    continue;
                cell->SetValue(entry);
                lists.m_PageValues[kLastShown] = entry;
                const bool selected = entry == s;
                if (selected)
                    view->m_SelectedDisplay9 = 7 * c + r;
                // Columns are 198 apart and rows 34, filled top to bottom. Cell 9 is column 1, row
                // 2, so its text starts at 374, 157. Names are cut to 20 characters to stay within
                // the column.
                Text(dc, view, name.Left(20), 176 + 198 * c, 89 + 34 * r, 22, FW_BOLD,
                     selected ? RGB(255, 255, 255) : ARRANGER_TEXT);
                ++entry;
            }
        }
    }
    SetFilterSwitches(view, kSingleSwitch, lists.m_FilterKind);
    SetGridSwitches(view, lists.m_FilterKind, lists.GetSelectedClassCount() > 0 ? lists.GetSelectedClasses()[0] : -1,
                    lists.GetLetterFlags(), lists.GetLetterFlagCount(), 0, true);
    if (listMode) {
        CString info;
        bool external = false;
        const int number = s >= 0 ? lists.List().GetStyleIndex(s, &external) : -1;
        const STYLE_TYPE* style = nullptr;
        if (s >= 0) {
            // An external number is passed to GetStyle as it stands, while an internal one must
            // first be turned into an index by FindStyleIndex. A negative internal number leaves
            // style null, and the text falls back below.
            if (external)
                style = arranger->GetStyle(number, STYLE_KIND_EXTERNAL);
            else if (number >= 0)
                style = arranger->GetStyle(arranger->FindStyleIndex(number), STYLE_KIND_INTERNAL);
        }
        // The style name with its source is preferred, then the entry's own name, then dashes. The
        // test for s comes first so that GetEntryName is never called with -1; a nonzero result
        // from it counts as no name.
        if (style) {
            static const char* const kSources[3] = {"  [INTERNAL]", "  [USB MEMORY]", "  [PERFORMANCE]"};
            const int source = StyleGetSource(style);
            info.Format("%s%s", style->Name, source >= 0 && source < 3 ? kSources[source] : "  [UNKNOWN]");
        } else if (s < 0 || lists.GetEntryName(s, &info) != 0 || info.IsEmpty()) {
            info = " --------------------------------------- ";
        }
        Text(dc, view, Tail(info, 50), 95, 583, 22, FW_BOLD, ARRANGER_TEXT);
        CString size;
        size.Format("%3d", count);
        Text(dc, view, size, 180, 724, 22, FW_BOLD, ARRANGER_TEXT);
    } else {
        // Name mode has no style or count to show, so a picture is drawn from the info block's top
        // left corner instead.
        Picture(dc, view, 41, 23, 555, 863, 213);
    }
    // These switches matter in list mode alone: in name mode a click always selects on the
    // arranger and never sends content, whatever the flags say.
    for (int i : {kSendSelectionSwitch, kSendContentSwitch}) {
        if (CPanelSwitch* item = view->GetSwitch(i))
            item->SetVisible(listMode ? 1 : 0);
    }
    if (CPanelDisplay* display = view->GetDisplay(kMidiSetDisplay))
        display->SetVisible(listMode ? 1 : 0);
    for (int i : {kListModeSwitch, kNameModeSwitch}) {
        if (CPanelSwitch* item = view->GetSwitch(i))
            item->SetState(listMode ? 1 : 0);
    }
    const CString listName = PerformanceListName(lists);
    CString line;
    // Name mode puts a folder-like prefix before a known list name and shows an empty line for an
    // unknown one. List mode shows the file name; without one, the entry count tells a list that
    // was not loaded from a new one that already has entries.
    if (!listMode && !listName.IsEmpty())
        line.Format("My Performances/%s", listName.GetString());
    else if (!listName.IsEmpty() || !listMode)
        line = listName;
    else
        line = count == 0 ? " ----- Performance list not loaded ----- " : " ----- New Performance List  ----- ";
    Text(dc, view, Tail(line, 45), 170, 673, 22, FW_BOLD, ARRANGER_TEXT);
}

// The meaning of index and value depends on the action: for a display, index is the cell and value
// the list entry it holds; for hot spots and switches, index alone picks the command. Every path
// returns 0, so the result does not tell whether anything was done.
int CArrangerPages::ArrangerPerformancePageMouse(CInstrumentQL* arranger, CMiruvoView* view, int action, int index,
                                                 int value)
{
    if (!arranger || !view)
        return 0;
    CPerformanceLists& lists = arranger->m_PerformanceLists;
    CPerformanceList& list = lists.List();
    CInstrumentApplication* app = AppOf(view);
    const bool listMode = ListMode(lists);
    const int count = lists.GetCount();
    auto redraw = [view, this](const RECT& r) { InvalidatePanelRect(view, r.left, r.top, r.right, r.bottom); };
    if (action == PANEL_ACTION_DISPLAY) {
        // The value is checked against the present count as well, since the list may have become
        // shorter after the cell was painted.
        if (index < 0 || index >= kCells || value < 0 || value >= count)
            return 0;
        lists.SetListNumber(value);
        // The entry number is split into its low 7 bits and the 8 bits above them. Entry 200 gives
        // 72 and 1, because 200 = 1 * 128 + 72.
        if (!listMode || lists.m_PageFlags[0] == 1)
            arranger->SelectPerformance(value & 0x7F, (value >> 7) & 0xFF, app);
        if (listMode) {
            // Applying comes before sending, so that the configuration sent afterwards is the one
            // of the clicked performance.
            arranger->ApplyPerformance(&list, value, app, true);
            if (lists.m_PageFlags[1] == 1)
                arranger->SendConfiguration(QL_SEND_ALL, -1, -1, 0, app, 0, nullptr, 0);
        }
        redraw(kInfoArea);
        redraw(kGridArea);
        return 0;
    }
    if (action == PANEL_ACTION_HOT_SPOT) {
        // A reference, so assigning to first moves the stored grid position. The last entry is
        // only copied, because the next paint works it out again.
        int& first = lists.m_PageValues[kFirstShown];
        const int last = lists.m_PageValues[kLastShown];
        const int s = Selection(lists);
        switch (index) {
        case 0:
            if (first <= 0)
                return 0;
            // Going back cannot simply subtract 35, since filtered entries take up numbers but no
            // cells. The search therefore starts at the entry before the page and counts back over
            // visible ones.
            first = lists.StepVisibleBack(count, first - 1, kCells);
            redraw(kGridArea);
            return 0;
        case 1:
            if (last + 1 >= count)
                return 0;
            // Going forward needs no such search: the draw method skips hidden entries itself.
            // With a filter a page may run from entry 0 to entry 80, and the next one then starts
            // looking at 81.
            first = last + 1;
            redraw(kGridArea);
            return 0;
        case 2:
            if (first == 0)
                return 0;
            first = 0;
            redraw(kGridArea);
            return 0;
        case 3:
            if (last >= count)
                return 0;
            // The last page is found by the same backward search, started from the final entry.
            first = lists.StepVisibleBack(count, count - 1, kCells);
            redraw(kGridArea);
            return 0;
        case 6:
            // The load command depends on the mode: list mode reads a file into the program, name
            // mode asks the arranger for its performances. Save, import and export of a list do
            // nothing in name mode.
            if (listMode) {
                if (app)
                    ArrangerApplication(app).LoadPerformanceListFile(arranger->m_TypeId, false, 0);
                view->InvalidatePanel();
            } else if (app) {
                ArrangerApplication(app).RequestPerformances(0, arranger->m_TypeId, 0, 0, 0);
            }
            return 0;
        case 7:
            if (listMode)
                arranger->SavePerformanceListFile(false, app, &list);
            return 0;
        case 8:
            if (listMode) {
                arranger->OpenPerformanceListFile(true, app, &lists, false, 0, 0);
                redraw(kGridArea);
                redraw(kInfoArea);
            }
            return 0;
        case 9:
            if (listMode)
                arranger->SavePerformanceListFile(true, app, &list);
            return 0;
        case 10: {
            // Write replaces an existing record, so it needs a selection in list mode; otherwise
            // the user is pointed to Write As, which adds one.
            if (s < 0 || !listMode) {
                Box(app, "Currently a performance is not selected.\nPlease use \"Write As\" instead of \"Write\"\nto "
                         "save the performance!");
                return 0;
            }
            if (ArrangerWritePerformance(arranger, s, app) != 0)
                Box(app, kWriteError, MB_OK | MB_ICONERROR);
            else
                lists.SetModified();
            redraw(kGridArea);
            redraw(kInfoArea);
            return 0;
        }
        case 11:
            if (!listMode) {
                Box(app, kWriteError, MB_OK | MB_ICONERROR);
                return 0;
            }
            // Nonzero means failure here, and the list is marked as modified just when the record
            // was added. The filter is run again afterwards because the list has changed.
            if (list.AddFromCurrentConfiguration(-1, arranger, true, app) != 0)
                Box(app, kWriteError, MB_OK | MB_ICONERROR);
            else
                lists.SetModified();
            lists.ApplyLetterFilter();
            redraw(kGridArea);
            redraw(kInfoArea);
            return 0;
        case 12:
            if (s < 0 || !listMode) {
                Box(app, "Currently no performance is selected.\nPlease select a performance\nbefore you use "
                         "\"Rename\".");
                return 0;
            }
            // Unlike the write commands, renaming reports failure with a negative result, so zero
            // and above count as success.
            if (list.RenamePerformance(s, app) < 0)
                Box(app, "Error while renaming the current performance.\nNew name not saved!", MB_OK | MB_ICONERROR);
            else
                lists.SetModified();
            redraw(kGridArea);
            return 0;
        case 13:
            if (listMode && s >= 0) {
                Box(app, "Performance will be exported and\nthe user can select the file format.\nEither an ASCII "
                         "text file (csv format)\nor a performance list with\nonly this single performance.");
                list.ExportPerformance(s, arranger, app);
            }
            return 0;
        case 14:
            if (listMode) {
                list.ImportPerformance(app, arranger);
                lists.SetModified();
                lists.ApplyLetterFilter();
                redraw(kGridArea);
                redraw(kInfoArea);
            }
            return 0;
        case 15: {
            if (s < 0 || !listMode) {
                Box(app, "Currently no performance is selected.\nPlease select a performance\nbefore you use "
                         "\"Delete\".");
                view->InvalidatePanel();
                return 0;
            }
            CString name;
            lists.GetName(s, &name);
            CString question;
            question.Format("Do you really want to delete the performance \"%s\"", name.GetString());
            // The selection is cleared after the delete, because the old number no longer stands
            // for the removed performance and a following Write or Delete would hit another entry.
            if (Box(app, question, MB_YESNO | MB_ICONQUESTION) == IDYES) {
                list.Delete(s);
                lists.SetModified();
                lists.SetListNumber(-1);
                lists.ApplyLetterFilter();
            }
            view->InvalidatePanel();
            return 0;
        }
        default:
            return 0;
        }
    }
    if (action == PANEL_ACTION_SWITCH) {
        // Filter kind 0 is off, 1 is a single letter class and 2 is several. Clicking the active
        // kind again switches the filter off; clicking the other one changes over directly.
        int& kind = lists.m_FilterKind;
        if (index == kListModeSwitch || index == kNameModeSwitch) {
            lists.SetMode(index == kListModeSwitch ? PERFORMANCE_MODE_FILE : PERFORMANCE_MODE_NAMES, app);
            return 0;
        }
        if (index == kSingleSwitch) {
            kind = kind == 1 ? 0 : 1;
        } else if (index == kMultiSwitch) {
            kind = kind == 2 ? 0 : 2;
        } else if (index >= 0 && index < PERFORMANCE_LETTER_CLASSES) {
            // Single mode overwrites the one chosen class, multi mode flips the flag of the
            // clicked class and leaves the others. With the filter off a letter click returns
            // early, without filtering or repainting.
            if (kind == 1 && lists.GetSelectedClassCount() > 0) {
                lists.GetSelectedClasses()[0] = index;
            } else if (kind == 2 && index < lists.GetLetterFlagCount()) {
                std::int32_t& flag = lists.GetLetterFlags()[index];
                flag = flag == 0 ? 1 : 0;
            } else {
                return 0;
            }
        } else {
            return 0;
        }
        SetFilterSwitches(view, kSingleSwitch, kind);
        lists.ApplyLetterFilter();
        redraw(kFilterArea);
    }
    return 0;
}

// In list mode this is the part of the path after the last slash, so "a/b/live.ups" gives
// "live.ups". A path without a slash is returned whole, and an empty one stays empty, which the
// draw method takes as a list without a file.
CString CArrangerPages::PerformanceListName(const CPerformanceLists& lists)
{
    if (!ListMode(lists))
        return lists.Names().GetListName();
    const CString& path = lists.List().GetPath();
    const int cut = path.ReverseFind('/');
    return cut >= 0 ? path.Mid(cut + 1) : path;
}

// Returns 0 on success, 1 for a number outside the list, 5 when the copy over the old record
// fails, or else the error from the capture. Marking the list as modified is left to the caller.
int CArrangerPages::ArrangerWritePerformance(CInstrumentQL* arranger, int s, CInstrumentApplication* app)
{
    CPerformanceList& list = arranger->m_PerformanceLists.List();
    if (s < 0 || s >= list.GetCount())
        return 1;
    // The current set-up captured at the end of the list, then copied over record s with s's name.
    CString name;
    list.GetFieldText(s, &name, PERFORMANCE_FIELD_NAME);
    const int count = list.GetCount();
    // With 12 entries the capture goes in at index 12, is copied over record s, and is deleted
    // again, leaving 12. Capturing at the end first means that a failed capture never reaches
    // record s.
    int result = list.AddFromCurrentConfiguration(count, arranger, false, app);
    if (result == 0 && list.ReinsertPerformance(count, name, 0, s, app) < 0)
        result = 5;
    // Tests the count rather than the result, so the temporary record is also removed when the
    // copy failed, and no genuine entry is deleted when the capture added nothing.
    if (list.GetCount() > count)
        list.Delete(count);
    return result;
}
