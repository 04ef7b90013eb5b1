// What the Performance List Manager does with its list, apart from its window: the rows it shows,
// which of its buttons show and are enabled, and the operations on the selected performances
// (copy, move, export into a new list, a new performance from the current set-up).
//
// Everything runs on the user-interface thread.
#pragma once

#include <vector>

#include "platform/base/CString.h"

class CInstrumentApplication;
class CInstrumentQL;
class CPerformanceList;
class CPerformanceLists;

// The manager's modes: a list from a *.ups file, or the names read from the arranger.
constexpr int MANAGER_MODE_FILE = 1;
constexpr int MANAGER_MODE_NAMES = 2;

// The manager's operations, in the order of its buttons.
enum MANAGER_BUTTON {
    MANAGER_SEND,             // the selected performance via MIDI/USB to the QL
    MANAGER_ADD,              // a new performance from the current settings
    MANAGER_COPY,
    MANAGER_MOVE,
    MANAGER_RENAME,
    MANAGER_DELETE,
    MANAGER_EXPORT_SELECTED,  // the selected ones into a new list
    MANAGER_LOAD_LIST,
    MANAGER_SAVE_LIST,
    MANAGER_IMPORT_LIST,
    MANAGER_EXPORT_LIST,
    MANAGER_RELOAD,           // the names read from the QL again
    MANAGER_LOAD_IN_ARRANGER, // the selected performance chosen on the QL
    MANAGER_BUTTONS
};

struct MANAGER_BUTTON_STATE {
    bool shown = false;
    bool enabled = false;
};

// Which buttons show and are enabled in a mode with a number of selected rows.
void GetManagerButtonStates(int mode, int selectionCount, MANAGER_BUTTON_STATE states[MANAGER_BUTTONS]);

// The manager's caption: "Performance List Manager", with " - <file>" when the list has a path.
CString ManagerCaption(const CPerformanceList* list);

// The rows of the list box: "\t%03d\t%s" (number from 1, name); mode 1 the list's records, mode 2
// the arranger's names.
std::vector<CString> ManagerRows(int mode, const CPerformanceList* list, const CPerformanceLists* names);

// Copies or moves the selected records (ascending indices) to the place the name dialog chose:
// mode 0 head, 1 tail, 2 alphabetical, 3 at position (0-based, read as the place in the list
// without the moved record); a position past the end is the tail. Each copy is in place before its
// original goes, so that nothing is lost. 0 done; 1 a record could not be read or placed (after
// "Internal error!").
int CopyOrMovePerformances(CPerformanceList* list, std::vector<int> selected, bool move, int mode, int position,
                           CInstrumentApplication* app);

// The selected records as a list of their own, written to a *.ups file the user chooses with the
// arranger's save dialog; the written list takes the path, the manager's and the arranger's lists
// keep theirs. 0 written or cancelled; 1 no room ("Memory Problems!").
int ExportSelectedPerformances(CPerformanceList* list, const std::vector<int>& selected, CInstrumentQL* arranger,
                               CInstrumentApplication* app);

// The current set-up of the arranger as a new record at the tail, without a dialog; a failure shows
// its message and drops what was added. 0 done, else the code of AddFromCurrentConfiguration.
int AddCurrentPerformance(CPerformanceList* list, CInstrumentQL* arranger, CInstrumentApplication* app);
