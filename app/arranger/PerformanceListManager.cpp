/*
 * Works out what the manager window shows and carries out its list operations, so that the window
 * only has to pass a mode and the selected rows. Row i stands for record i, which is why the
 * operations take plain indices. Copy and move change the list one record at a time and correct
 * the remaining indices after every step, while export gathers the records in a temporary list.
 * Failures are reported through Box, and the return code tells the caller.
 */
#include "app/arranger/PerformanceListManager.h"

#include <algorithm>

#include "app/arranger/CInstrumentQL.h"
#include "app/arranger/CPerformanceList.h"
#include "app/arranger/CPerformanceLists.h"
#include "app/instruments/CInstrumentApplication.h"
#include "platform/base/MessageBox.h"

namespace {

// Without an application the message is dropped and the answer is IDCANCEL; the callers here do
// not use the answer.
int Box(CInstrumentApplication* app, const char* text, UINT style)
{
    return app ? app->ShowMessageBox(text, style) : IDCANCEL;
}

// The later of the two separators counts: in "lists\a/b.ups" they stand at 5 and 7, which leaves
// "b.ups". With neither, both searches give -1 and the path comes back whole.
CString FileNameOf(const CString& path)
{
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    return slash >= 0 ? path.Mid(slash + 1) : path;
}

} // namespace

// The shown and enabled flags are worked out separately, so a hidden button can still be marked
// enabled: in names mode MANAGER_SAVE_LIST is {false, true}. Callers have to look at both. An
// unknown mode shows no button.
void GetManagerButtonStates(int mode, int selectionCount, MANAGER_BUTTON_STATE states[MANAGER_BUTTONS])
{
    const bool file = mode == MANAGER_MODE_FILE;
    const bool names = mode == MANAGER_MODE_NAMES;
    const bool one = selectionCount == 1;
    const bool some = selectionCount >= 1;
    for (int b = 0; b < MANAGER_BUTTONS; ++b)
        states[b] = MANAGER_BUTTON_STATE{};
    states[MANAGER_SEND] = {file, one};
    states[MANAGER_LOAD_IN_ARRANGER] = {names, one};
    states[MANAGER_RENAME] = {file, one};
    // Adding needs no selection, so it is enabled with none or one; only a multiple selection
    // turns it off.
    states[MANAGER_ADD] = {file, selectionCount < 2};
    states[MANAGER_COPY] = {file, some};
    states[MANAGER_MOVE] = {file, some};
    states[MANAGER_DELETE] = {file, some};
    states[MANAGER_EXPORT_SELECTED] = {file, some};
    states[MANAGER_LOAD_LIST] = {file, true};
    states[MANAGER_SAVE_LIST] = {file, true};
    states[MANAGER_IMPORT_LIST] = {file, true};
    states[MANAGER_EXPORT_LIST] = {file, true};
    states[MANAGER_RELOAD] = {names, true};
}

CString ManagerCaption(const CPerformanceList* list)
{
    CString caption("Performance List Manager");
    if (list && !list->GetPath().IsEmpty())
        caption.AppendFormat(" - %s", FileNameOf(list->GetPath()).GetString());
    return caption;
}

std::vector<CString> ManagerRows(int mode, const CPerformanceList* list, const CPerformanceLists* names)
{
    std::vector<CString> rows;
    int count = 0;
    if (mode == MANAGER_MODE_FILE)
        count = list ? list->GetCount() : 0;
    else if (mode == MANAGER_MODE_NAMES)
        count = names ? names->Names().GetCount() : 0;
    // A negative count turned into size_t would ask for a huge reservation.
    rows.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        CString name;
        // The result is not checked: a record whose name cannot be read still gets its row, or the
        // rows behind it would no longer match their records.
        if (mode == MANAGER_MODE_FILE)
            list->GetFieldText(i, &name, PERFORMANCE_FIELD_NAME);
        else
            name = names->Names().GetName(i);  // the names read, whatever list the arranger's mode shows
        CString row;
        row.Format("\t%03d\t%s", i + 1, name.GetString());
        rows.push_back(row);
    }
    return rows;
}

int CopyOrMovePerformances(CPerformanceList* list, std::vector<int> selected, bool move, int mode, int position,
                           CInstrumentApplication* app)
{
    if (!list || selected.empty())
        return 0;
    // The vector came by value, so sorting it and shifting its entries leaves the caller's
    // selection alone. A move needs distinct indices.
    std::sort(selected.begin(), selected.end());
    QL_PERFORMANCE record{};
    for (size_t k = 0; k < selected.size(); ++k) {
        const int source = selected[k];
        CString name;
        CString styleText;
        CString songText;
        // A stop here or below does not undo the records already copied or moved.
        if (source < 0 || source >= list->GetCount() || list->GetFieldText(source, &name, PERFORMANCE_FIELD_NAME) != 0) {
            Box(app, "Internal error!", MB_OK | MB_ICONERROR);
            return 1;
        }
        list->GetPerformanceData(source, record.Bytes, nullptr, nullptr, &styleText, &songText);
        const int count = list->GetCount();
        // The place in the list as it is after a move took the record out.
        const int remaining = move ? count - 1 : count;
        int target = -1;
        int insertMode = INSERT_AT_POSITION;
        switch (mode) {
        case INSERT_AT_HEAD:
            // The k-th record goes to place k; with 0 for all of them the group would end up
            // reversed.
            target = static_cast<int>(k);
            break;
        case INSERT_AT_POSITION:
            target = position + static_cast<int>(k);
            break;
        case INSERT_AT_TAIL:
            target = remaining;
            break;
        default:
            insertMode = mode;  // alphabetical: the list finds the place itself
            break;
        }
        if (insertMode == INSERT_AT_POSITION) {
            // Moving record 0 of A B C D to position 2: remaining is 3, the target 2 lies behind
            // the source and becomes 3. The insert gives A B C A D, and deleting record 0 leaves B
            // C A D, with A at 2 as asked.
            target = std::clamp(target, 0, remaining);
            // In the list that still holds the original, places behind it are one further.
            if (move && target > source)
                ++target;
        }
        const int placed = list->InsertPerformance(name, &record, styleText, songText, insertMode, target, app);
        if (placed < 0) {
            Box(app, "Internal error!", MB_OK | MB_ICONERROR);
            return 1;
        }
        // The new record pushes everything from placed on one further, the original included.
        // Moving records 1 and 3 of A B C D E to the head: B lands at 0, its original is now at 2
        // and the waiting 3 becomes 4; deleting 2 brings it back to 3, where D stands.
        int original = source >= placed ? source + 1 : source;
        for (size_t j = k + 1; j < selected.size(); ++j)
            if (selected[j] >= placed)
                ++selected[j];
        if (move) {
            list->Delete(original);
            for (size_t j = k + 1; j < selected.size(); ++j)
                if (selected[j] > original)
                    --selected[j];
        }
    }
    return 0;
}

int ExportSelectedPerformances(CPerformanceList* list, const std::vector<int>& selected, CInstrumentQL* arranger,
                               CInstrumentApplication* app)
{
    if (!list || selected.empty() || !arranger)
        return 0;
    CPerformanceList exported;
    // The format is set before the first record goes in, from the arranger the file is meant for.
    arranger->InitPerformanceRecordFormat(&exported, app);
    if (exported.Grow(static_cast<int>(selected.size()), false) != 0) {
        Box(app, "Memory Problems!", MB_OK | MB_ICONERROR);
        return 1;
    }
    std::vector<int> ascending = selected;
    std::sort(ascending.begin(), ascending.end());
    QL_PERFORMANCE record{};
    // Indices outside the list are passed over, and the others are still exported in list order.
    for (int index : ascending) {
        if (index < 0 || index >= list->GetCount())
            continue;
        list->GetPerformanceData(index, record.Bytes, nullptr, nullptr, nullptr, nullptr);
        if (exported.AppendRecord(&record) != 0) {
            Box(app, "Memory Problems!", MB_OK | MB_ICONERROR);
            return 1;
        }
    }
    // The result is not looked at, so a cancelled dialog also ends in 0.
    arranger->SavePerformanceListFile(true, app, &exported);
    // The arranger's styles stay as they are.
    exported.Clear();
    return 0;
}

int AddCurrentPerformance(CPerformanceList* list, CInstrumentQL* arranger, CInstrumentApplication* app)
{
    if (!list || !arranger)
        return 255;
    // The count before the call is the index the new record gets, so a failed add can be taken
    // back by deleting exactly that record, and only if the list really grew.
    const int count = list->GetCount();
    const int result = list->AddFromCurrentConfiguration(count, arranger, false, app);
    if (result != 0) {
        Box(app, "Error in current operation!\nCanno add current configuration\nto the performance list",
            MB_OK | MB_ICONERROR);
        if (list->GetCount() > count)
            list->Delete(count);
    }
    return result;
}
