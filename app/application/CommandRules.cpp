#include "app/application/CommandRules.h"

#include <algorithm>

#include "app/shared/OperationMode.h"

const char* const kBusyCommandText = "Currently the software tool\nhas to handle too many tasks.\nThe tool cannot "
                                     "initiate\na further task.\nPlease wait a moment and\ntry it again later!";

namespace {

struct Division {
    UINT id;
    int kind;
    int variation;
};
constexpr Division kDivisions[] = {
    {33734, 0, 0}, {33735, 0, 1}, {33736, 0, 2}, {33737, 0, 3},  // Intro 1-4
    {33738, 1, 0}, {33739, 1, 1}, {33740, 1, 2}, {33741, 1, 3},  // Main 1-4
    {33752, 2, 0}, {33743, 2, 1}, {33753, 2, 2}, {33745, 2, 3},  // Ending 1-4
    {33746, 3, 0}, {33747, 3, 1}, {33748, 3, 2},                 // Fill Up 1-3
    {33749, 4, 0}, {33750, 4, 1}, {33751, 4, 2},                 // Fill Down 1-3
};
struct Chord {
    UINT id;
    int type;
};
constexpr Chord kChords[] = {{33754, 0}, {33755, 1}, {33756, 2}};

struct Mode {
    UINT id;
    int mode;
};
constexpr Mode kModes[] = {
    {34098, OPERATION_MODE_STYLES_INSTRUMENT},
    {34103, OPERATION_MODE_STYLES_THRU},
    {33678, OPERATION_MODE_STYLE_EDITOR},
    {34099, OPERATION_MODE_SONGS_INSTRUMENT},
    {34104, OPERATION_MODE_SONGS_THRU},
    {33676, OPERATION_MODE_SONG_EDITOR},
    {33675, OPERATION_MODE_SOUND_MODULE},
};

constexpr Mode kScreenSizes[] = {{34176, 0}, {34175, 1}, {34174, 2}, {34180, 3}, {34181, 4}, {34179, 5}, {34177, 6}};

constexpr UINT kRecentFiles[] = {33812, 57616, 57617, 57618, 57619, 57620, 57621, 57622};

// ---- Terms of the rules ----

bool Ready(const COMMAND_STATE& s) { return s.TaskState == 1; }
bool SongMode(const COMMAND_STATE& s) { return s.OperationMode == OPERATION_MODE_SONG_EDITOR; }
bool StyleMode(const COMMAND_STATE& s) { return s.OperationMode == OPERATION_MODE_STYLE_EDITOR; }
// The playback thread exists and does not play.
bool IdlePlayback(const COMMAND_STATE& s) { return s.PlayThread && !s.PlayThreadPlaying; }
// No incomplete settings, no playback, neither busy nor playing.
bool FreeForFileWork(const COMMAND_STATE& s)
{
    return !s.InitialConfigPending && !(s.PlayThread && s.PlayThreadPlaying) && !s.Busy && !s.Playing;
}
bool ModeFlag(const COMMAND_STATE& s, int flag)
{
    return IsValidOperationMode(s.OperationMode) && OperationModeTable[s.OperationMode].Flag(flag) != 0;
}

// ---- Rules ----

void Disabled(const COMMAND_STATE&, UINT, COMMAND_UPDATE* u) { u->Enabled = false; }

// "Latest Version ...": nothing while a download runs.
void NoNewsThread(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u) { u->Enabled = !s.NewsThread; }
// The sound scan: its toggle ends a scan that runs; a new one needs the QL-4m, which it asks.
void SoundScan(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u)
{
    u->Enabled = s.SoundScanRunning || (s.ArrangerEnabled[1] && Ready(s));
}
void SongLoaded(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u) { u->Enabled = s.SongLoaded; }
// The style-folder conversion blocks MIDI while it runs: only from the ready state.
void ReadyAndIdle(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u) { u->Enabled = Ready(s) && !s.Busy && !s.Playing; }

void RecentFile(const COMMAND_STATE& s, UINT id, COMMAND_UPDATE* u)
{
    const int entry = RecentFileOfCommand(id);
    const bool listed = entry >= 0 && entry < static_cast<int>(s.RecentFiles.size());
    u->Enabled = listed;
    if (listed) {
        u->HasText = true;
        u->Text = s.RecentFiles[static_cast<size_t>(entry)];
    }
}

void SelectArranger(const COMMAND_STATE& s, UINT id, COMMAND_UPDATE* u)
{
    const int arranger = id == 33672 ? 2 : id == 33673 ? 1 : 3;
    u->Checked = s.ArrangerEnabled[arranger];
}

void SongFile(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u) { u->Enabled = SongMode(s) && FreeForFileWork(s); }
void SaveSong(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u)
{
    u->Enabled = SongMode(s) && FreeForFileWork(s) && !s.StyleLoaded && s.SongLoaded && s.SongModified;
}
void SongModeOnly(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u) { u->Enabled = SongMode(s); }

void PlayPanel(const COMMAND_STATE& s, UINT id, COMMAND_UPDATE* u)
{
    const bool song = SongMode(s) && s.SongLoaded && !s.StyleLoaded;
    const bool style = StyleMode(s) && s.StyleLoaded;
    u->Enabled = id == 33793 ? song : id == 33792 ? style : song || style;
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

void FreezeSong(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u)
{
    u->Enabled = Ready(s) && IdlePlayback(s) && SongMode(s) && s.SongLoaded;
}
void FreezeStyle(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u)
{
    u->Enabled = Ready(s) && IdlePlayback(s) && StyleMode(s) && s.StyleLoaded;
}
void FreezeEither(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u)
{
    u->Enabled = Ready(s) && IdlePlayback(s) && ((SongMode(s) && s.SongLoaded) || (StyleMode(s) && s.StyleLoaded));
}
void AcceptSuggestions(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u)
{
    u->Enabled =
        Ready(s) && IdlePlayback(s) && ((StyleMode(s) && s.StyleHasEvents) || (SongMode(s) && s.SongHasEvents));
}
void EventEditor(const COMMAND_STATE& s, UINT id, COMMAND_UPDATE* u)
{
    const bool song = SongMode(s) && s.SongHasEvents;
    const bool style = StyleMode(s) && s.StyleHasEvents;
    u->Enabled = id == 33798 ? song : id == 33796 ? style : song || style;
}

void StyleFile(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u) { u->Enabled = StyleMode(s) && FreeForFileWork(s); }
void SaveStyle(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u)
{
    u->Enabled = StyleMode(s) && FreeForFileWork(s) && s.StyleLoaded && s.StyleModified;
}
void ExportStyle(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u)
{
    u->Enabled = StyleMode(s) && FreeForFileWork(s) && s.StyleLoaded;
}

bool StyleEditing(const COMMAND_STATE& s)
{
    return s.StyleLoaded &&
           (s.OperationMode == OPERATION_MODE_STYLE_EDITOR || s.OperationMode == OPERATION_MODE_CONTROLLERS);
}
void DivisionRule(const COMMAND_STATE& s, UINT id, COMMAND_UPDATE* u)
{
    int kind = -1;
    int variation = -1;
    DivisionOfCommand(id, &kind, &variation);
    u->Enabled = StyleEditing(s);
    u->Checked = s.DivisionKind == kind && s.DivisionVariation == variation;
}
void ChordRule(const COMMAND_STATE& s, UINT id, COMMAND_UPDATE* u)
{
    int type = -1;
    ChordOfCommand(id, &type);
    u->Enabled = StyleEditing(s);
    u->Checked = s.ChordType == type;
}

void LookUpTables(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u)
{
    u->Enabled = !ModeFlag(s, MODE_FLAG_INSTRUMENT_CONTROLS);
    u->Checked = s.LookUpTableDialogOpen;
}
void OnlineMonitor(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u)
{
    u->Enabled = s.MonitorInKind == 0;
    u->Checked = s.MonitorInKind == 3;
}
void RecordMidiIn(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u)
{
    u->Enabled = s.MonitorInKind < 2;
    u->Checked = s.MonitorInKind == 1;
}

void Connect(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u) { u->Checked = s.AllConnected; }
void MidiInPorts(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u) { u->Checked = s.MidiInActive; }
void MidiOutPorts(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u) { u->Checked = s.MidiOutActive; }

void MessageSender(const COMMAND_STATE& s, UINT id, COMMAND_UPDATE* u)
{
    u->Checked = s.MessageSenderOpen[id == 34030 ? 0 : 1];
}
void ReadyOnly(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u) { u->Enabled = Ready(s); }

void ScreenSize(const COMMAND_STATE& s, UINT id, COMMAND_UPDATE* u) { u->Checked = s.ScreenSize == ScreenSizeOfCommand(id); }

void OutputPane(const COMMAND_STATE& s, UINT id, COMMAND_UPDATE* u)
{
    u->Checked = id == 33431 ? s.MessageWindowVisible : s.MidiMonitorVisible;
}
void MonitorTab(const COMMAND_STATE& s, UINT id, COMMAND_UPDATE* u)
{
    u->Enabled = s.MonitorTab;
    switch (id) {
    case 33488:
        u->Checked = s.TabColourMode != 0;
        break;
    case 33489:
        u->Checked = s.TabNumberBase == 2;
        break;
    case 33490:
        u->Checked = s.TabAutoScroll == 1;
        break;
    case 34196:
        u->Checked = s.TabMonitorIn;
        break;
    case 34195:
        u->Checked = s.TabMonitorOut;
        break;
    default:
        break;
    }
}
void Toolbars(const COMMAND_STATE& s, UINT, COMMAND_UPDATE* u) { u->Checked = s.Toolbars != 0; }
void IconSize(const COMMAND_STATE& s, UINT id, COMMAND_UPDATE* u)
{
    const int size = id == 33784 ? 16 : id == 33783 ? 24 : 32;
    u->Enabled = s.Toolbars != 0;
    u->Checked = s.ToolbarIconSize == size;
}

void ModeCommand(const COMMAND_STATE& s, UINT id, COMMAND_UPDATE* u)
{
    u->Checked = s.HasInstrumentRecord && s.OperationMode == ModeOfCommand(id);
    u->Enabled = s.HasArrangerQL;
}

// Entries: id, text, keys, rule, pending.
#define E(id, text, keys, rule) {id, text, keys, rule, false}
#define P(id, text, keys) {id, text, keys, nullptr, true}

const std::vector<COMMAND_ENTRY> kTable = {
    // File
    E(57600, "New (Init)", "Ctrl+N", nullptr),
    E(57601, "Open", "Ctrl+O", nullptr),
    E(32820, "Open Configuration ...", "", Disabled),
    E(32819, "Save Configuration", "Ctrl+S", nullptr),
    E(32818, "Save Configuration &As...", "", nullptr),
    E(33812, "Recent File", "", RecentFile),
    E(57616, "Recent File", "", RecentFile),
    E(57617, "Recent File", "", RecentFile),
    E(57618, "Recent File", "", RecentFile),
    E(57619, "Recent File", "", RecentFile),
    E(57620, "Recent File", "", RecentFile),
    E(57621, "Recent File", "", RecentFile),
    E(57622, "Recent File", "", RecentFile),
    // Instrument
    E(33672, "Zorvan QL-3", "", SelectArranger),
    E(33673, "Zorvan QL-4m", "", SelectArranger),
    E(33674, "Zorvan QL-6", "", SelectArranger),
    E(34098, "Instrument controls Settings of Style Tracks ", "", ModeCommand),
    E(34103, "VEXA controls Settings of Style Tracks (via MIDI THRU)", "", ModeCommand),
    E(33678, "Style Edit (Style played by Computer)", "", ModeCommand),
    E(34099, "Instrument controls Settings of Song Tracks ", "", ModeCommand),
    E(34104, "VEXA controls Settings of Song Tracks (via MIDI THRU)", "", ModeCommand),
    E(33676, "Song Editor and Player ", "", ModeCommand),
    E(33675, "Multi Timbral Sound Module (16 Parts)", "", ModeCommand),
    E(33920, "Init the Instrument for the selected Mode", "Ctrl+I", nullptr),
    E(34158, "Check MIDI Settings of Instrument ...", "", nullptr),
    // Songs
    E(33825, "New Song ....", "Shift+Ctrl+N", SongFile),
    E(32805, "Load Song  ...", "Shift+Ctrl+O", SongFile),
    E(32806, "Save Song", "Shift+Ctrl+S", SaveSong),
    E(32815, "Save Song As ...", "", SaveSong),
    E(32953, "Close Song", "Shift+Ctrl+C", SongModeOnly),
    E(33793, "Song Control Panel ...", "", PlayPanel),
    E(33607, "Song Control Panel ...", "", PlayPanel),
    E(34105, "Re-Init the modifications/adaptations ", "", nullptr),
    E(33797, "Final Confirmation (Freeze) of Adaptations", "F6", FreezeSong),
    E(33798, "MIDI Event Editor ...", "F7", EventEditor),
    E(33005, "MIDI Event Editor ...", "", EventEditor),
    E(33788, "", "Shift+F6", SongLoadedInSongMode),
    E(33606, "", "", FreezeEither),
    E(33611, "", "Alt+F7", AcceptSuggestions),
    // Styles
    E(33977, "New Style ...", "", StyleFile),
    E(32986, "Load Style ...", "Ctrl+Alt+O", StyleFile),
    E(32987, "Save Style", "Ctrl+Alt+S", SaveStyle),
    E(32988, "Save Style As ...", "", SaveStyle),
    E(33025, "Load Style ...", "", StyleFile),
    E(33026, "Sace Style", "", SaveStyle),
    E(33027, "Saye Style As ...", "", SaveStyle),
    E(33973, "Import Style Modules ...", "Shift+Alt+I", StyleFile),
    E(33974, "Export Style Modules ... ", "Shift+Alt+E", ExportStyle),
    E(33792, "Style Control Panel ...", "", PlayPanel),
    E(34106, "Re-Initialize the modifications/adaptations ", "", StyleLoadedInStyleMode),
    E(34088, "Confirm (Freeze) the modificatons/adaptations", "", FreezeStyle),
    E(33796, "MIDI Event Editor ...", "", EventEditor),
    E(33790, "", "Alt+F6", StyleLoadedInStyleMode),
    E(34081, "", "", FreezeStyle),
    E(34082, "", "", FreezeStyle),
    E(34083, "", "", FreezeStyle),
    E(34084, "", "", FreezeStyle),
    E(33734, "Intro 1", "", DivisionRule),
    E(33735, "Intro 2", "", DivisionRule),
    E(33736, "Intro 3", "", DivisionRule),
    E(33737, "Intro 4", "", DivisionRule),
    E(33738, "Main 1", "", DivisionRule),
    E(33739, "Main 2", "", DivisionRule),
    E(33740, "Main 3", "", DivisionRule),
    E(33741, "Main 4", "", DivisionRule),
    E(33752, "Endiing 1", "", DivisionRule),
    E(33743, "Ending 2", "", DivisionRule),
    E(33753, "Ending 3", "", DivisionRule),
    E(33745, "Ending 4", "", DivisionRule),
    E(33746, "Fill Up 1", "", DivisionRule),
    E(33747, "Fill Up 2", "", DivisionRule),
    E(33748, "Fill Up 3", "", DivisionRule),
    E(33749, "Fill Down 1", "", DivisionRule),
    E(33750, "Fill Down 2", "", DivisionRule),
    E(33751, "Fill Down 3", "", DivisionRule),
    E(33754, "Major", "", ChordRule),
    E(33755, "Minor", "", ChordRule),
    E(33756, "7th", "", ChordRule),
    E(33843, "", "Ctrl+Alt+Q", StyleFile),
    E(32989, "", "", StyleFile),
    E(33330, "", "", Disabled),
    // Performance List Manager (the performance commands decide their state)
    E(34010, "Zorvan QL 3 ...", "", nullptr),
    E(34011, "Zorvan QL 4m ...", "", nullptr),
    E(34012, "Zorvan QL 6 ...", "", nullptr),
    E(33682, "Load  Performance List  ...", "", nullptr),
    E(34014, "Save Performance List As  ...", "", nullptr),
    E(34015, "Show Performance List Manager", "", nullptr),
    E(34025, "Read Performance List via MIDI", "", nullptr),
    E(33841, "", "Shift+Ctrl+Alt+B", nullptr),
    // Adaptation
    E(34109, "Show Look-Up (Substitution) Tables ", "Alt+F11", LookUpTables),
    E(33699, "Define further Instruments as References/Targets", "Ctrl+U", nullptr),
    E(32978, "", "Ctrl+F6", nullptr),
    // MIDI
    E(32793, "Show Available MIDI Devices ...", "Ctrl+M", nullptr),
    E(33634, "Connect PC and Instruments via MIDI/USB ", "", Connect),
    E(34163, "MIDI OUT: All Ports open", "", MidiOutPorts),
    E(34162, "MIDI IN: All Ports open", "", MidiInPorts),
    E(33895, "Re-Connect all MIDI Links between PC and Instruments", "Shift+F12", nullptr),
    E(34030, "MIDI Controller for CC Messages ...", "Ctrl+F8", MessageSender),
    E(34028, "Send arbitrary MIDI Messages (*.mmh files) ...", "Shift+F8", MessageSender),
    E(33846, "Send SysEx MIDI Messages ...", "Alt+F8", nullptr),
    E(33017, "All Notes Off", "F12", nullptr),
    E(33073, "Test MIDI Connection ...", "", nullptr),
    E(33435, "Show MIDI Messages Window", "F10", OutputPane),
    E(33322, "MIDI Online Monitor ...", "", OnlineMonitor),
    E(33836, "Record MIDI OUT Port to Logfile ...", "", Disabled),
    E(33837, "Record MIDI IN Port to Logfile ...", "", RecordMidiIn),
    E(33820, "Converter MIDI Files (*mid => *.csv)", "", nullptr),
    E(33819, "Converter MIDI Files (*.mid => *.mid)", "", nullptr),
    E(32810, "", "Alt+S", ReadyOnly),
    E(32809, "", "Alt+R", Disabled),
    // Settings
    E(32772, "Global Settings ...", "Ctrl+G", nullptr),
    E(33350, "Zorvan QL-6 ...", "", nullptr),
    E(33348, "Zorvan QL-4m ...", "", nullptr),
    E(33349, "Zorvan QL-3 ...", "", nullptr),
    E(33351, "Zorvan CANTARA 2 ...", "", nullptr),
    E(33997, "USB Memory mounted at PC", "", nullptr),
    E(33996, "USB Memory mounted at QL", "", nullptr),
    // View
    E(34180, "600 x 400 Pixels", "", ScreenSize),
    E(34174, "800 x 600 Pixels", "", ScreenSize),
    E(34175, "1024 x 768  Pixels", "", ScreenSize),
    E(34176, "1200 x 800  Pixels", "", ScreenSize),
    E(34177, "1800 x 1200  Pixels", "", ScreenSize),
    E(34179, "2400 x 1600  Pixels", "", ScreenSize),
    E(34181, "User defined ...", "", ScreenSize),
    E(34192, "Show Toolbars", "", Toolbars),
    E(33784, "16 x 16 Pixel", "", IconSize),
    E(33783, "24 x 24 Pixel", "", IconSize),
    E(33782, "32 x 32 Pixel", "", IconSize),
    E(34187, "Re-Draw (Re-Fresh of Views)", "Shift+F5", nullptr),
    E(34186, "Re-Draw (Re-Initialization of Views)", "Ctrl+F5", nullptr),
    E(34188, "", "Shift+Ctrl+F5", nullptr),
    E(33431, "Show Message Window", "F9", OutputPane),
    E(33434, "Hide Monitor", "", nullptr),
    E(33452, "Clear Display", "", nullptr),
    E(33488, "Color Message Types", "", MonitorTab),
    E(33489, "Hexadecimal Values", "", MonitorTab),
    E(33490, "Scroll automatically to latest item", "", MonitorTab),
    E(33952, "", "Shift+F10", nullptr),
    // MIDI monitor
    E(34195, "Monitor MIDI OUT (PC to Imstrument)", "", MonitorTab),
    E(34196, "Monitor MIDI IN  (Instrument to PC)", "", MonitorTab),
    // Help
    E(57664, "&About Miruvo...", "F1", nullptr),
    E(33241, "Newsticker ... ", "Shift+F1", nullptr),
    E(33243, "Latest Version ...", "Ctrl+F1", NoNewsThread),
    // Keys only
    E(33404, "", "Ctrl+L", nullptr),
    E(33773, "", "Shift+Ctrl+L", nullptr),
    E(33982, "", "Ctrl+Insert, Alt+Insert", nullptr),
    E(33407, "", "Alt+A", nullptr),
    E(33926, "", "Ctrl+6", nullptr),
    E(34096, "", "Shift+Alt+P", nullptr),
    E(33960, "", "Shift+F", nullptr),
    E(33961, "", "Ctrl+F", nullptr),
    E(33776, "", "Ctrl+W", nullptr),
    E(33859, "", "Ctrl+H", nullptr),
    E(33636, "", "Alt+L", SongLoaded),
    E(33484, "", "Shift+Alt+F12", SoundScan),
    E(33966, "", "Shift+Alt+D", ReadyAndIdle),
};

#undef E
#undef P

} // namespace

const std::vector<COMMAND_ENTRY>& CommandTable()
{
    return kTable;
}

const COMMAND_ENTRY* FindCommand(UINT id)
{
    auto it = std::find_if(kTable.begin(), kTable.end(), [id](const COMMAND_ENTRY& e) { return e.Id == id; });
    return it != kTable.end() ? &*it : nullptr;
}

bool UpdateCommand(UINT id, const COMMAND_STATE& state, COMMAND_UPDATE* update)
{
    const COMMAND_ENTRY* entry = FindCommand(id);
    if (!entry || !update)
        return false;
    *update = COMMAND_UPDATE{};
    if (entry->Pending)
        update->Enabled = false;
    else if (entry->Rule)
        entry->Rule(state, id, update);
    return true;
}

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

bool ChordOfCommand(UINT id, int* type)
{
    for (const Chord& c : kChords)
        if (c.id == id) {
            *type = c.type;
            return true;
        }
    return false;
}

int ModeOfCommand(UINT id)
{
    for (const Mode& m : kModes)
        if (m.id == id)
            return m.mode;
    return -1;
}

int ScreenSizeOfCommand(UINT id)
{
    for (const Mode& m : kScreenSizes)
        if (m.id == id)
            return m.mode;
    return -1;
}

int RecentFileOfCommand(UINT id)
{
    for (int i = 0; i < 8; ++i)
        if (kRecentFiles[i] == id)
            return i;
    return -1;
}
