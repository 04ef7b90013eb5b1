// The application's commands: every command id of the menus, toolbars and keys with its menu text
// and keys, and the rules that enable, check or re-label its menu items and toolbar buttons from
// the state of the program. The rules are a table over one state record, so that the program's
// update handlers and a test ask the same thing.
//
// Nothing here shows a box or changes state: an update pass only looks.
#pragma once

#include <vector>

#include "app/shared/CommandIds.h"
#include "app/shared/OperationMode.h"
#include "platform/base/CString.h"
#include "platform/base/Types.h"

// What the rules read. The application fills it from its objects before an update pass.
struct COMMAND_STATE {
    int TaskState = 1;
    bool Busy = false;
    bool Playing = false;
    bool InitialConfigPending = false;
    int OperationMode = OPERATION_MODE_STYLES_INSTRUMENT;

    // The editor player: loaded song and style, their events and modified flags, the playback
    // thread and the play-control panel.
    bool SongLoaded = false;
    bool StyleLoaded = false;
    bool SongModified = false;
    bool StyleModified = false;
    bool SongHasEvents = false;
    bool StyleHasEvents = false;
    bool PlayThread = false;
    bool PlayThreadPlaying = false;
    bool PlayPanelOpen = false;
    // The current style element: division kind (0 intro, 1 main, 2 ending, 3 fill up, 4 fill down),
    // its variation and the chord type; -1 none.
    int DivisionKind = -1;
    int DivisionVariation = -1;
    int ChordType = -1;

    // Instruments: the QL arrangers 1 (QL-4m), 2 (QL-3), 3 (QL-6) enabled; the instrument list holds
    // a QL arranger; an instrument of the list has a settings record; all enabled ones connected.
    bool ArrangerEnabled[4] = {};
    bool HasArrangerQL = false;
    bool HasInstrumentRecord = false;
    bool AllConnected = false;
    bool MidiInActive = true;
    bool MidiOutActive = true;

    // Files: the names of the recently loaded files (at most eight).
    std::vector<CString> RecentFiles;

    // Windows and tools.
    bool LookUpTableDialogOpen = false;
    bool NewsThread = false;        // a news or versions download runs
    int MonitorInKind = 0;  // the online monitor's captured MIDI IN kind
    bool MessageSenderOpen[2] = {};
    bool MessageWindowVisible = false;
    bool MidiMonitorVisible = false;
    // The MIDI monitor's active tab: exists, its colour mode, number base (1 decimal, 2 hex),
    // auto-scroll, and whether its instrument monitors IN and OUT.
    bool MonitorTab = false;
    int TabColourMode = 0;
    int TabNumberBase = 1;
    int TabAutoScroll = 0;
    bool TabMonitorIn = false;
    bool TabMonitorOut = false;

    // Settings: "Toolbars", "Toolbar Icon Size", "Screen Size".
    int Toolbars = 1;
    int ToolbarIconSize = 16;
    int ScreenSize = 0;
};

// What a rule decides for one command id.
struct COMMAND_UPDATE {
    bool Enabled = true;
    bool Checked = false;
    bool HasText = false;
    CString Text;
};

using COMMAND_RULE = void (*)(const COMMAND_STATE& state, UINT id, COMMAND_UPDATE* update);

struct COMMAND_ENTRY {
    UINT Id;
    const char* Text;  // the menu text ("" for commands of keys or buttons only)
    const char* Keys;  // accelerators, "" none
    COMMAND_RULE Rule; // null: always enabled, never checked
    // The program has no work for the command: it stays disabled.
    bool Pending;
};

// Every command, in menu order.
const std::vector<COMMAND_ENTRY>& CommandTable();
const COMMAND_ENTRY* FindCommand(UINT id);
// Runs the rule of id on the state: false when the id has no entry (update untouched).
bool UpdateCommand(UINT id, const COMMAND_STATE& state, COMMAND_UPDATE* update);

// The style element of a division command (kind, variation) or a chord command (type); false for
// other ids.
bool DivisionOfCommand(UINT id, int* kind, int* variation);
bool ChordOfCommand(UINT id, int* type);
// The operation mode of a mode command; -1 for other ids.
int ModeOfCommand(UINT id);
// The "Screen Size" code of a panel-size command; -1 for other ids.
int ScreenSizeOfCommand(UINT id);
// The recent-file entry (0 to 7) of a recent-file command; -1 for other ids.
int RecentFileOfCommand(UINT id);

// The text the configuration-save commands refuse with while the program is busy.
extern const char* const kBusyCommandText;
