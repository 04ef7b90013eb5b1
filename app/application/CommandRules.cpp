/*
 * Decides how each menu, toolbar and key command appears: enabled or grey, ticked or not, and with
 * which text. A constant table ties a command id to its texts, keys and an optional rule function.
 * UpdateCommand finds the entry, resets the result and lets the rule fill it from a COMMAND_STATE
 * snapshot, so the rules depend on nothing but that snapshot and the id. Small lookup tables
 * translate ids into divisions, chords, modes, screen sizes and recent-file positions, both for
 * the rules and for callers elsewhere.
 */
#include "app/application/CommandRules.h"

#include <algorithm>

#include "app/shared/OperationMode.h"

// SaveConfigurationCommand shows this text when the task state is not ready; the line breaks are
// part of its layout.
const char* const kBusyCommandText = "Currently the software tool\nhas to handle too many tasks.\nThe tool cannot "
                                     "initiate\na further task.\nPlease wait a moment and\ntry it again later!";

namespace {

// Ties a command id to the pair that DivisionRule compares with DivisionKind and DivisionVariation
// of the state.
struct Division {
    UINT id;
    int kind;
    int variation;
};
// Kinds are 0 intro, 1 main, 2 ending, 3 fill up and 4 fill down. Variations count from 0, so Main
// 3 is the pair 1, 2. Fills have three variations, the other kinds four.
constexpr Division kDivisions[] = {
    {ID_DIVISION_INTRO_1, 0, 0},     {ID_DIVISION_INTRO_2, 0, 1},     {ID_DIVISION_INTRO_3, 0, 2},
    {ID_DIVISION_INTRO_4, 0, 3},     {ID_DIVISION_MAIN_1, 1, 0},      {ID_DIVISION_MAIN_2, 1, 1},
    {ID_DIVISION_MAIN_3, 1, 2},      {ID_DIVISION_MAIN_4, 1, 3},      {ID_DIVISION_ENDING_1, 2, 0},
    {ID_DIVISION_ENDING_2, 2, 1},    {ID_DIVISION_ENDING_3, 2, 2},    {ID_DIVISION_ENDING_4, 2, 3},
    {ID_DIVISION_FILL_UP_1, 3, 0},   {ID_DIVISION_FILL_UP_2, 3, 1},   {ID_DIVISION_FILL_UP_3, 3, 2},
    {ID_DIVISION_FILL_DOWN_1, 4, 0}, {ID_DIVISION_FILL_DOWN_2, 4, 1}, {ID_DIVISION_FILL_DOWN_3, 4, 2},
};
struct Chord {
    UINT id;
    int type;
};
// The numbers must match ChordType of the state, since ChordRule ticks the entry whose type equals
// it.
constexpr Chord kChords[] = {{ID_CHORD_MAJOR, 0}, {ID_CHORD_MINOR, 1}, {ID_CHORD_SEVENTH, 2}};

// Pairs an id with a number. The screen-size table below uses the same type, where the number is a
// size code and not an operation mode.
struct Mode {
    UINT id;
    int mode;
};
constexpr Mode kModes[] = {
    {ID_MODE_STYLES_INSTRUMENT, OPERATION_MODE_STYLES_INSTRUMENT},
    {ID_MODE_STYLES_THRU, OPERATION_MODE_STYLES_THRU},
    {ID_MODE_STYLE_EDITOR, OPERATION_MODE_STYLE_EDITOR},
    {ID_MODE_SONGS_INSTRUMENT, OPERATION_MODE_SONGS_INSTRUMENT},
    {ID_MODE_SONGS_THRU, OPERATION_MODE_SONGS_THRU},
    {ID_MODE_SONG_EDITOR, OPERATION_MODE_SONG_EDITOR},
    {ID_MODE_SOUND_MODULE, OPERATION_MODE_SOUND_MODULE},
};

// The codes do not follow the pixel size: 3 is the smallest panel and 5 the largest.
// SelectScreenSize compares them with the stored m_ScreenSize and treats 4 specially, so
// renumbering would change the meaning of stored settings.
constexpr Mode kScreenSizes[] = {
    {ID_SCREEN_1200X800, 0},     {ID_SCREEN_1024X768, 1},  {ID_SCREEN_800X600, 2},   {ID_SCREEN_600X400, 3},
    {ID_SCREEN_USER_DEFINED, 4}, {ID_SCREEN_2400X1600, 5}, {ID_SCREEN_1800X1200, 6},
};

// The position in this array is the index into RecentFiles of the state, so the order must stay
// that of the list.
constexpr UINT kRecentFiles[] = {ID_RECENT_FILE_1, ID_RECENT_FILE_2, ID_RECENT_FILE_3, ID_RECENT_FILE_4,
                                 ID_RECENT_FILE_5, ID_RECENT_FILE_6, ID_RECENT_FILE_7, ID_RECENT_FILE_8};

// ---- Terms of the rules ----

bool Ready(const COMMAND_STATE& s) { return s.TaskState == 1; }
bool SongMode(const COMMAND_STATE& s) { return s.OperationMode == OPERATION_MODE_SONG_EDITOR; }
bool StyleMode(const COMMAND_STATE& s) { return s.OperationMode == OPERATION_MODE_STYLE_EDITOR; }
// The playback thread exists and does not play.
bool IdlePlayback(const COMMAND_STATE& s) { return s.PlayThread && !s.PlayThreadPlaying; }
// No incomplete settings, no playback, neither busy nor playing.
bool FreeForFileWork(const COMMAND_STATE& s)
{
    // A missing playback thread is acceptable here, while IdlePlayback demands one. File commands
    // therefore work before that thread exists, and the freeze commands do not.
    return !s.InitialConfigPending && !(s.PlayThread && s.PlayThreadPlaying) && !s.Busy && !s.Playing;
}
bool ModeFlag(const COMMAND_STATE& s, int flag)
{
    // The leading :: selects the shared function that takes a mode number. Without it the name
    // would find this wrapper, which expects the whole state.
    return ::ModeFlag(s.OperationMode, flag);
}

// ---- Rules ----

void Disabled(const COMMAND_STATE&, UINT, COMMAND_UPDATE* u) { u->Enabled = false; }

// "Latest Version ...": nothing while a download runs.
void NoNewsThread(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u) { u->Enabled = !s.NewsThread; }

// Shows a file name in the menu slot, or greys the slot when the list is shorter. With two recent
// files, ID_RECENT_FILE_2 has index 1 and shows the second name, while ID_RECENT_FILE_3 has index
// 2 and is disabled.
void RecentFile(const COMMAND_STATE& s, UINT id, COMMAND_UPDATE* u)
{
    const int entry = RecentFileOfCommand(id);
    // The test against 0 covers an id that is no recent-file command, for which the lookup returns
    // -1.
    const bool listed = entry >= 0 && entry < static_cast<int>(s.RecentFiles.size());
    u->Enabled = listed;
    if (listed) {
        u->HasText = true;
        // Text is set together with HasText; an unlisted slot leaves both at their defaults.
        u->Text = s.RecentFiles[static_cast<size_t>(entry)];
    }
}

// Only ticks the menu item; the function of the same name in CommandFlows.cpp does the selecting.
void SelectArranger(const COMMAND_STATE& s, UINT id, COMMAND_UPDATE* u)
{
    // The indexes are the instrument ids that the selection command uses: 2 for QL-3, 1 for QL-4m
    // and 3 for QL-6. Any other id given this rule would be taken for the QL-6.
    const int arranger = id == ID_SELECT_QL_3 ? 2 : id == ID_SELECT_QL_4M ? 1 : 3;
    u->Checked = s.ArrangerEnabled[arranger];
}

void SongFile(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u) { u->Enabled = SongMode(s) && FreeForFileWork(s); }
// Serves both Save Song and Save Song As. It needs an unsaved change, a loaded song and no loaded
// style, besides the general conditions for file work.
void SaveSong(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u)
{
    u->Enabled = SongMode(s) && FreeForFileWork(s) && !s.StyleLoaded && s.SongLoaded && s.SongModified;
}
void SongModeOnly(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u) { u->Enabled = SongMode(s); }

// One rule for three commands: the song panel, the style panel, and the general one, which is
// enabled when either of the others would be.
void PlayPanel(const COMMAND_STATE& s, UINT id, COMMAND_UPDATE* u)
{
    // A loaded style blocks the song panel, whereas a loaded song does not block the style panel.
    const bool song = SongMode(s) && s.SongLoaded && !s.StyleLoaded;
    const bool style = StyleMode(s) && s.StyleLoaded;
    u->Enabled = id == ID_SONG_PLAY_PANEL ? song : id == ID_STYLE_PLAY_PANEL ? style : song || style;
    // The tick follows the open panel alone, so it can show on a disabled item.
    u->Checked = s.PlayPanelOpen;
}

void StyleLoadedInStyleMode(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u)
{
    u->Enabled = StyleMode(s) && s.StyleLoaded;
}
void SongLoadedInSongMode(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u)
{
    u->Enabled = SongMode(s) && s.SongLoaded;
}

// Freezing needs the ready task state and a playback thread that exists but is not playing.
// FreezeStyle and FreezeEither put the same two conditions before their own.
void FreezeSong(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u)
{
    u->Enabled = Ready(s) && IdlePlayback(s) && SongMode(s) && s.SongLoaded;
}
void FreezeStyle(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u)
{
    u->Enabled = Ready(s) && IdlePlayback(s) && StyleMode(s) && s.StyleLoaded;
}
// The loaded item must belong to the current mode: a song that is still loaded does not enable the
// command in style mode.
void FreezeEither(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u)
{
    u->Enabled = Ready(s) && IdlePlayback(s) && ((SongMode(s) && s.SongLoaded) || (StyleMode(s) && s.StyleLoaded));
}
// Asks for events and not merely for a loaded song or style, in contrast to the freeze rules.
void AcceptSuggestions(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u)
{
    u->Enabled =
        Ready(s) && IdlePlayback(s) && ((StyleMode(s) && s.StyleHasEvents) || (SongMode(s) && s.SongHasEvents));
}
// Follows the scheme of PlayPanel: the song command, the style command, and the general one that
// accepts either. Playback and task state play no part.
void EventEditor(const COMMAND_STATE& s, UINT id, COMMAND_UPDATE* u)
{
    const bool song = SongMode(s) && s.SongHasEvents;
    const bool style = StyleMode(s) && s.StyleHasEvents;
    u->Enabled = id == ID_EVENT_EDITOR_SONG ? song : id == ID_EVENT_EDITOR_STYLE ? style : song || style;
}

void StyleFile(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u) { u->Enabled = StyleMode(s) && FreeForFileWork(s); }
// Shared by the Save and Save As entries of both style menus. ExportStyle differs in one point: it
// does not need a change.
void SaveStyle(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u)
{
    u->Enabled = StyleMode(s) && FreeForFileWork(s) && s.StyleLoaded && s.StyleModified;
}
void ExportStyle(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u)
{
    u->Enabled = StyleMode(s) && FreeForFileWork(s) && s.StyleLoaded;
}

// Accepts the controllers mode besides the style editor. The division and chord commands thus stay
// enabled there, while the rules built on StyleMode are off.
bool StyleEditing(const COMMAND_STATE& s)
{
    return s.StyleLoaded &&
           (s.OperationMode == OPERATION_MODE_STYLE_EDITOR || s.OperationMode == OPERATION_MODE_CONTROLLERS);
}
// Enables the division commands together and ticks the one whose kind and variation both match the
// state. With kind 1 and variation 2 only Main 3 is ticked.
void DivisionRule(const COMMAND_STATE& s, UINT id, COMMAND_UPDATE* u)
{
    // The lookup leaves its outputs alone for an unknown id, so they need a starting value.
    int kind = -1;
    int variation = -1;
    DivisionOfCommand(id, &kind, &variation);
    u->Enabled = StyleEditing(s);
    // Independent of Enabled: the current division can keep its tick while the command is grey.
    u->Checked = s.DivisionKind == kind && s.DivisionVariation == variation;
}
void ChordRule(const COMMAND_STATE& s, UINT id, COMMAND_UPDATE* u)
{
    int type = -1;
    ChordOfCommand(id, &type);
    u->Enabled = StyleEditing(s);
    u->Checked = s.ChordType == type;
}

// Not available in modes that carry the instrument-controls flag; the tick only mirrors the open
// dialog.
void LookUpTables(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u)
{
    u->Enabled = !ModeFlag(s, MODE_FLAG_INSTRUMENT_CONTROLS);
    u->Checked = s.LookUpTableDialogOpen;
}
// With MonitorInKind 0 the command is enabled and unticked; with 3 it is ticked but disabled; with
// 1 or 2 it is disabled without a tick.
void OnlineMonitor(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u)
{
    u->Enabled = s.MonitorInKind == 0;
    u->Checked = s.MonitorInKind == 3;
}
// Reads the same MonitorInKind as OnlineMonitor. Kind 0 is enabled, kind 1 enabled and ticked, so
// the command can be chosen again while it is active; from 2 upwards it is disabled.
void RecordMidiIn(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u)
{
    u->Enabled = s.MonitorInKind < 2;
    u->Checked = s.MonitorInKind == 1;
}

// Sets the tick alone and leaves Enabled at its default, as do the two port rules below.
void Connect(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u) { u->Checked = s.AllConnected; }
void MidiInPorts(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u) { u->Checked = s.MidiInActive; }
void MidiOutPorts(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u) { u->Checked = s.MidiOutActive; }

void MessageSender(const COMMAND_STATE& s, UINT id, COMMAND_UPDATE* u)
{
    // Index 0 stands for the controller sender and 1 for the file sender, so the state must be
    // filled in that order.
    u->Checked = s.MessageSenderOpen[id == ID_MESSAGE_SENDER_CONTROLLERS ? 0 : 1];
}
void ReadyOnly(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u) { u->Enabled = Ready(s); }

// Compares codes, not pixels: ID_SCREEN_800X600 translates to 2 and is ticked when the stored size
// is 2.
void ScreenSize(const COMMAND_STATE& s, UINT id, COMMAND_UPDATE* u) { u->Checked = s.ScreenSize == ScreenSizeOfCommand(id); }

// Treats every id except ID_SHOW_MESSAGE_WINDOW as the MIDI monitor, so a further pane would need
// a case of its own.
void OutputPane(const COMMAND_STATE& s, UINT id, COMMAND_UPDATE* u)
{
    u->Checked = id == ID_SHOW_MESSAGE_WINDOW ? s.MessageWindowVisible : s.MidiMonitorVisible;
}
// All these commands act on the monitor tab and are grey without one; the switch then picks the
// tab property that each tick shows.
void MonitorTab(const COMMAND_STATE& s, UINT id, COMMAND_UPDATE* u)
{
    u->Enabled = s.MonitorTab;
    switch (id) {
    case ID_OUTPUT_COLOURS_TOGGLE:
        // Any colour mode other than 0 counts as coloured, whereas the number base and auto scroll
        // below are compared with one exact value.
        u->Checked = s.TabColourMode != 0;
        break;
    case ID_OUTPUT_FORMAT_TOGGLE:
        u->Checked = s.TabNumberBase == 2;
        break;
    case ID_OUTPUT_AUTO_SCROLL_TOGGLE:
        u->Checked = s.TabAutoScroll == 1;
        break;
    case ID_MONITOR_MIDI_IN:
        u->Checked = s.TabMonitorIn;
        break;
    case ID_MONITOR_MIDI_OUT:
        u->Checked = s.TabMonitorOut;
        break;
    default:
        break;
    }
}
void Toolbars(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u) { u->Checked = s.Toolbars != 0; }
// The tick shows the stored size even while the toolbars are hidden; only Enabled depends on them.
void IconSize(const COMMAND_STATE& s, UINT id, COMMAND_UPDATE* u)
{
    const int size = id == ID_TOOLBAR_ICONS_16 ? 16 : id == ID_TOOLBAR_ICONS_24 ? 24 : 32;
    u->Enabled = s.Toolbars != 0;
    u->Checked = s.ToolbarIconSize == size;
}

// Ticks the mode in force, but only when an instrument record exists. Enabling depends on another
// condition, the presence of an arranger, so the two can differ.
void ModeCommand(const COMMAND_STATE& s, UINT id, COMMAND_UPDATE* u)
{
    u->Checked = s.HasInstrumentRecord && s.OperationMode == ModeOfCommand(id);
    u->Enabled = s.HasArrangerQL;
}

// Entries: id, text, keys, rule, pending.
#define E(id, text, keys, rule) {id, text, keys, rule, false}
#define P(id, text, keys) {id, text, keys, nullptr, true}

// Each id should appear once, because FindCommand stops at the first match and a second entry
// would have no effect. A null rule leaves the state at the COMMAND_UPDATE defaults. Rules that
// tell commands apart by id usually treat unknown ids as their last case, so check the rule before
// reusing it for a new entry.
const std::vector<COMMAND_ENTRY> kTable = {
    // File
    E(ID_FILE_NEW, "New (Init)", "Ctrl+N", nullptr),
    E(ID_FILE_OPEN, "Open", "Ctrl+O", nullptr),
    E(ID_OPEN_CONFIGURATION, "Open Configuration ...", "", Disabled),
    E(ID_SAVE_CONFIGURATION, "Save Configuration", "Ctrl+S", nullptr),
    E(ID_SAVE_CONFIGURATION_AS, "Save Configuration &As...", "", nullptr),
    E(ID_RECENT_FILE_1, "Recent File", "", RecentFile),
    E(ID_RECENT_FILE_2, "Recent File", "", RecentFile),
    E(ID_RECENT_FILE_3, "Recent File", "", RecentFile),
    E(ID_RECENT_FILE_4, "Recent File", "", RecentFile),
    E(ID_RECENT_FILE_5, "Recent File", "", RecentFile),
    E(ID_RECENT_FILE_6, "Recent File", "", RecentFile),
    E(ID_RECENT_FILE_7, "Recent File", "", RecentFile),
    E(ID_RECENT_FILE_8, "Recent File", "", RecentFile),
    // Instrument
    E(ID_SELECT_QL_3, "Zorvan QL-3", "", SelectArranger),
    E(ID_SELECT_QL_4M, "Zorvan QL-4m", "", SelectArranger),
    E(ID_SELECT_QL_6, "Zorvan QL-6", "", SelectArranger),
    E(ID_MODE_STYLES_INSTRUMENT, "Instrument controls Settings of Style Tracks ", "", ModeCommand),
    E(ID_MODE_STYLES_THRU, "VEXA controls Settings of Style Tracks (via MIDI THRU)", "", ModeCommand),
    E(ID_MODE_STYLE_EDITOR, "Style Edit (Style played by Computer)", "", ModeCommand),
    E(ID_MODE_SONGS_INSTRUMENT, "Instrument controls Settings of Song Tracks ", "", ModeCommand),
    E(ID_MODE_SONGS_THRU, "VEXA controls Settings of Song Tracks (via MIDI THRU)", "", ModeCommand),
    E(ID_MODE_SONG_EDITOR, "Song Editor and Player ", "", ModeCommand),
    E(ID_MODE_SOUND_MODULE, "Multi Timbral Sound Module (16 Parts)", "", ModeCommand),
    E(ID_INIT_INSTRUMENT_FOR_MODE, "Init the Instrument for the selected Mode", "Ctrl+I", nullptr),
    E(ID_CHECK_MIDI_SETTINGS, "Check MIDI Settings of Instrument ...", "", nullptr),
    // Songs
    E(ID_SONG_NEW, "New Song ....", "Shift+Ctrl+N", SongFile),
    E(ID_SONG_LOAD, "Load Song  ...", "Shift+Ctrl+O", SongFile),
    E(ID_SONG_SAVE, "Save Song", "Shift+Ctrl+S", SaveSong),
    E(ID_SONG_SAVE_AS, "Save Song As ...", "", SaveSong),
    E(ID_SONG_CLOSE, "Close Song", "Shift+Ctrl+C", SongModeOnly),
    E(ID_SONG_PLAY_PANEL, "Song Control Panel ...", "", PlayPanel),
    E(ID_PLAY_PANEL, "Song Control Panel ...", "", PlayPanel),
    E(ID_SONG_REINIT_ADAPTATIONS, "Re-Init the modifications/adaptations ", "", nullptr),
    E(ID_SONG_FREEZE, "Final Confirmation (Freeze) of Adaptations", "F6", FreezeSong),
    E(ID_EVENT_EDITOR_SONG, "MIDI Event Editor ...", "F7", EventEditor),
    E(ID_EVENT_EDITOR, "MIDI Event Editor ...", "", EventEditor),
    E(ID_SONG_RESET_SOUNDS, "", "Shift+F6", SongLoadedInSongMode),
    E(ID_FREEZE_DATA, "", "", FreezeEither),
    E(ID_ASSIGN_ALL_SUGGESTED, "", "Alt+F7", AcceptSuggestions),
    // Styles
    E(ID_STYLE_NEW, "New Style ...", "", StyleFile),
    E(ID_STYLE_LOAD, "Load Style ...", "Ctrl+Alt+O", StyleFile),
    E(ID_STYLE_SAVE, "Save Style", "Ctrl+Alt+S", SaveStyle),
    E(ID_STYLE_SAVE_AS, "Save Style As ...", "", SaveStyle),
    E(ID_STY_STYLE_LOAD, "Load Style ...", "", StyleFile),
    E(ID_STY_STYLE_SAVE, "Sace Style", "", SaveStyle),
    E(ID_STY_STYLE_SAVE_AS, "Saye Style As ...", "", SaveStyle),
    E(ID_STYLE_IMPORT_MODULES, "Import Style Modules ...", "Shift+Alt+I", StyleFile),
    E(ID_STYLE_EXPORT_MODULES, "Export Style Modules ... ", "Shift+Alt+E", ExportStyle),
    E(ID_STYLE_PLAY_PANEL, "Style Control Panel ...", "", PlayPanel),
    E(ID_STYLE_REINIT_ADAPTATIONS, "Re-Initialize the modifications/adaptations ", "", StyleLoadedInStyleMode),
    E(ID_STYLE_FREEZE, "Confirm (Freeze) the modificatons/adaptations", "", FreezeStyle),
    E(ID_EVENT_EDITOR_STYLE, "MIDI Event Editor ...", "", EventEditor),
    E(ID_STYLE_RESET_SOUNDS, "", "Alt+F6", StyleLoadedInStyleMode),
    E(ID_STYLE_FREEZE_VARIANT_1, "", "", FreezeStyle),
    E(ID_STYLE_FREEZE_VARIANT_2, "", "", FreezeStyle),
    E(ID_STYLE_FREEZE_VARIANT_3, "", "", FreezeStyle),
    E(ID_STYLE_FREEZE_VARIANT_4, "", "", FreezeStyle),
    E(ID_DIVISION_INTRO_1, "Intro 1", "", DivisionRule),
    E(ID_DIVISION_INTRO_2, "Intro 2", "", DivisionRule),
    E(ID_DIVISION_INTRO_3, "Intro 3", "", DivisionRule),
    E(ID_DIVISION_INTRO_4, "Intro 4", "", DivisionRule),
    E(ID_DIVISION_MAIN_1, "Main 1", "", DivisionRule),
    E(ID_DIVISION_MAIN_2, "Main 2", "", DivisionRule),
    E(ID_DIVISION_MAIN_3, "Main 3", "", DivisionRule),
    E(ID_DIVISION_MAIN_4, "Main 4", "", DivisionRule),
    E(ID_DIVISION_ENDING_1, "Endiing 1", "", DivisionRule),
    E(ID_DIVISION_ENDING_2, "Ending 2", "", DivisionRule),
    E(ID_DIVISION_ENDING_3, "Ending 3", "", DivisionRule),
    E(ID_DIVISION_ENDING_4, "Ending 4", "", DivisionRule),
    E(ID_DIVISION_FILL_UP_1, "Fill Up 1", "", DivisionRule),
    E(ID_DIVISION_FILL_UP_2, "Fill Up 2", "", DivisionRule),
    E(ID_DIVISION_FILL_UP_3, "Fill Up 3", "", DivisionRule),
    E(ID_DIVISION_FILL_DOWN_1, "Fill Down 1", "", DivisionRule),
    E(ID_DIVISION_FILL_DOWN_2, "Fill Down 2", "", DivisionRule),
    E(ID_DIVISION_FILL_DOWN_3, "Fill Down 3", "", DivisionRule),
    E(ID_CHORD_MAJOR, "Major", "", ChordRule),
    E(ID_CHORD_MINOR, "Minor", "", ChordRule),
    E(ID_CHORD_SEVENTH, "7th", "", ChordRule),
    E(ID_STYLE_LOAD_WITH_OPTION, "", "Ctrl+Alt+Q", StyleFile),
    E(ID_STYLE_DISCARD_QUERY, "", "", StyleFile),
    E(ID_STYLE_DISABLED, "", "", Disabled),
    // Performance List Manager (the performance commands decide their state)
    E(ID_PERFORMANCE_NEW_QL3, "Zorvan QL 3 ...", "", nullptr),
    E(ID_PERFORMANCE_NEW_QL4M, "Zorvan QL 4m ...", "", nullptr),
    E(ID_PERFORMANCE_NEW_QL6, "Zorvan QL 6 ...", "", nullptr),
    E(ID_PERFORMANCE_LOAD, "Load  Performance List  ...", "", nullptr),
    E(ID_PERFORMANCE_SAVE_AS, "Save Performance List As  ...", "", nullptr),
    E(ID_PERFORMANCE_MANAGER, "Show Performance List Manager", "", nullptr),
    E(ID_PERFORMANCE_READ, "Read Performance List via MIDI", "", nullptr),
    E(ID_ALWAYS_ENABLED, "", "Shift+Ctrl+Alt+B", nullptr),
    // Adaptation
    E(ID_LOOK_UP_TABLES, "Show Look-Up (Substitution) Tables ", "Alt+F11", LookUpTables),
    E(ID_USER_INSTRUMENTS, "Define further Instruments as References/Targets", "Ctrl+U", nullptr),
    E(ID_SOUND_SELECTION, "", "Ctrl+F6", nullptr),
    // MIDI
    E(ID_SHOW_MIDI_DEVICES, "Show Available MIDI Devices ...", "Ctrl+M", nullptr),
    E(ID_MIDI_CONNECT, "Connect PC and Instruments via MIDI/USB ", "", Connect),
    E(ID_MIDI_OUT_ALL_PORTS, "MIDI OUT: All Ports open", "", MidiOutPorts),
    E(ID_MIDI_IN_ALL_PORTS, "MIDI IN: All Ports open", "", MidiInPorts),
    E(ID_MIDI_RECONNECT, "Re-Connect all MIDI Links between PC and Instruments", "Shift+F12", nullptr),
    E(ID_MESSAGE_SENDER_CONTROLLERS, "MIDI Controller for CC Messages ...", "Ctrl+F8", MessageSender),
    E(ID_MESSAGE_SENDER_FILES, "Send arbitrary MIDI Messages (*.mmh files) ...", "Shift+F8", MessageSender),
    E(ID_SYSEX_COMPOSER, "Send SysEx MIDI Messages ...", "Alt+F8", nullptr),
    E(ID_MIDI_ALL_NOTES_OFF, "All Notes Off", "F12", nullptr),
    E(ID_TEST_MIDI_CONNECTION, "Test MIDI Connection ...", "", nullptr),
    E(ID_SHOW_MIDI_MONITOR, "Show MIDI Messages Window", "F10", OutputPane),
    E(ID_ONLINE_MONITOR, "MIDI Online Monitor ...", "", OnlineMonitor),
    E(ID_RECORD_MIDI_OUT, "Record MIDI OUT Port to Logfile ...", "", Disabled),
    E(ID_RECORD_MIDI_IN, "Record MIDI IN Port to Logfile ...", "", RecordMidiIn),
    E(ID_CONVERT_MIDI_TO_CSV, "Converter MIDI Files (*mid => *.csv)", "", nullptr),
    E(ID_CONVERT_MIDI_TO_MIDI, "Converter MIDI Files (*.mid => *.mid)", "", nullptr),
    E(ID_SEND_SETTINGS, "", "Alt+S", ReadyOnly),
    E(ID_READ_SETTINGS, "", "Alt+R", Disabled),
    // Settings
    E(ID_GLOBAL_SETTINGS, "Global Settings ...", "Ctrl+G", nullptr),
    E(ID_SETTINGS_QL_6, "Zorvan QL-6 ...", "", nullptr),
    E(ID_SETTINGS_QL_4M, "Zorvan QL-4m ...", "", nullptr),
    E(ID_SETTINGS_QL_3, "Zorvan QL-3 ...", "", nullptr),
    E(ID_SETTINGS_SOUND_MODULE, "Zorvan CANTARA 2 ...", "", nullptr),
    E(ID_USB_MOUNTED_AT_PC, "USB Memory mounted at PC", "", nullptr),
    E(ID_USB_MOUNTED_AT_QL, "USB Memory mounted at QL", "", nullptr),
    // View
    E(ID_SCREEN_600X400, "600 x 400 Pixels", "", ScreenSize),
    E(ID_SCREEN_800X600, "800 x 600 Pixels", "", ScreenSize),
    E(ID_SCREEN_1024X768, "1024 x 768  Pixels", "", ScreenSize),
    E(ID_SCREEN_1200X800, "1200 x 800  Pixels", "", ScreenSize),
    E(ID_SCREEN_1800X1200, "1800 x 1200  Pixels", "", ScreenSize),
    E(ID_SCREEN_2400X1600, "2400 x 1600  Pixels", "", ScreenSize),
    E(ID_SCREEN_USER_DEFINED, "User defined ...", "", ScreenSize),
    E(ID_SHOW_TOOLBARS, "Show Toolbars", "", Toolbars),
    E(ID_TOOLBAR_ICONS_16, "16 x 16 Pixel", "", IconSize),
    E(ID_TOOLBAR_ICONS_24, "24 x 24 Pixel", "", IconSize),
    E(ID_TOOLBAR_ICONS_32, "32 x 32 Pixel", "", IconSize),
    E(ID_REDRAW_VIEWS, "Re-Draw (Re-Fresh of Views)", "Shift+F5", nullptr),
    E(ID_REINIT_VIEWS, "Re-Draw (Re-Initialization of Views)", "Ctrl+F5", nullptr),
    E(ID_REOPEN_VIEWS, "", "Shift+Ctrl+F5", nullptr),
    E(ID_SHOW_MESSAGE_WINDOW, "Show Message Window", "F9", OutputPane),
    E(ID_OUTPUT_HIDE, "Hide Monitor", "", nullptr),
    E(ID_OUTPUT_CLEAR, "Clear Display", "", nullptr),
    E(ID_OUTPUT_COLOURS_TOGGLE, "Color Message Types", "", MonitorTab),
    E(ID_OUTPUT_FORMAT_TOGGLE, "Hexadecimal Values", "", MonitorTab),
    E(ID_OUTPUT_AUTO_SCROLL_TOGGLE, "Scroll automatically to latest item", "", MonitorTab),
    E(ID_MONITOR_CLEAR, "", "Shift+F10", nullptr),
    // MIDI monitor
    E(ID_MONITOR_MIDI_OUT, "Monitor MIDI OUT (PC to Imstrument)", "", MonitorTab),
    E(ID_MONITOR_MIDI_IN, "Monitor MIDI IN  (Instrument to PC)", "", MonitorTab),
    // Help
    E(ID_APP_ABOUT, "&About Miruvo...", "F1", nullptr),
    E(ID_NEWS_TICKER, "Newsticker ... ", "Shift+F1", nullptr),
    E(ID_LATEST_VERSION, "Latest Version ...", "Ctrl+F1", NoNewsThread),
    // Keys only
    E(ID_LOG_FILE, "", "Ctrl+L", nullptr),
    E(ID_SUBSTITUTE_TABLE, "", "Shift+Ctrl+L", nullptr),
    E(ID_LOG_TEXT, "", "Ctrl+Insert, Alt+Insert", nullptr),
    E(ID_MIDI_SYSEX_REQUESTS, "", "Alt+A", nullptr),
    E(ID_SHOW_MESSAGES_6E, "", "Ctrl+6", nullptr),
    E(ID_TOGGLE_FRAMING, "", "Shift+Alt+P", nullptr),
    E(ID_EFFECT_SWITCH_ON, "", "Shift+F", nullptr),
    E(ID_EFFECT_SWITCH_OFF, "", "Ctrl+F", nullptr),
    E(ID_KEY_CTRL_W, "", "Ctrl+W", nullptr),
    E(ID_KEY_CTRL_H, "", "Ctrl+H", nullptr),
    // The developer keys are always enabled: without a song the dump does nothing, and the
    // style-folder check refuses with the busy message outside the ready state.
    E(ID_SONG_DUMP, "", "Alt+L", nullptr),
    E(ID_SOUND_SCAN, "", "Shift+Alt+F12", nullptr),
    E(ID_CONVERT_STYLE_FOLDER, "", "Shift+Alt+D", nullptr),
};

#undef E
#undef P

} // namespace

// Hands out the table itself, not a copy; the reference stays valid while the program runs.
const std::vector<COMMAND_ENTRY>& CommandTable()
{
    return kTable;
}

// Searches the table from the start and returns a pointer into it, or null for an unknown id. The
// table is constant, so the pointer stays usable and must not be deleted.
const COMMAND_ENTRY* FindCommand(UINT id)
{
    auto it = std::find_if(kTable.begin(), kTable.end(), [id](const COMMAND_ENTRY& e) { return e.Id == id; });
    return it != kTable.end() ? &*it : nullptr;
}

// Computes the state of one command. An unknown id or a null update returns false before anything
// is written, so the caller can tell an unhandled command from a disabled one.
bool UpdateCommand(UINT id, const COMMAND_STATE& state, COMMAND_UPDATE* update)
{
    const COMMAND_ENTRY* entry = FindCommand(id);
    if (!entry || !update)
        return false;
    *update = COMMAND_UPDATE{};
    // The result was reset just before, so a text or tick from an earlier command cannot carry
    // over when the caller reuses one object. Rules therefore set only what differs from the
    // defaults.
    if (entry->Pending)
        update->Enabled = false;
    else if (entry->Rule)
        entry->Rule(state, id, update);
    return true;
}

// Translates a division command into its kind and variation: ID_DIVISION_FILL_UP_2 gives 3 and 1.
// Both pointers must be valid, and for another id they are left untouched with false returned.
bool DivisionOfCommand(UINT id, int* kind, int* variation)
{
    for (const Division& d : kDivisions)
        if (d.id == id) {
            *kind = d.kind;
            *variation = d.variation;
            return true;
        }
    return false;
}

// Same contract as DivisionOfCommand: type is written only on a match, so callers preset it or
// test the result.
bool ChordOfCommand(UINT id, int* type)
{
    for (const Chord& c : kChords)
        if (c.id == id) {
            *type = c.type;
            return true;
        }
    return false;
}

// Returns -1 for an id that is no mode command.
int ModeOfCommand(UINT id)
{
    for (const Mode& m : kModes)
        if (m.id == id)
            return m.mode;
    return -1;
}

// Returns the code from kScreenSizes, or -1, which SelectScreenSize takes as a reason to do
// nothing. For example, ID_SCREEN_600X400 gives 3.
int ScreenSizeOfCommand(UINT id)
{
    for (const Mode& m : kScreenSizes)
        if (m.id == id)
            return m.mode;
    return -1;
}

// Gives the position counted from 0, so ID_RECENT_FILE_3 returns 2; another id returns -1.
int RecentFileOfCommand(UINT id)
{
    // The limit must equal the length of kRecentFiles: a higher one reads past the array, a lower
    // one ignores the last slots.
    for (int i = 0; i < 8; ++i)
        if (kRecentFiles[i] == id)
            return i;
    return -1;
}
