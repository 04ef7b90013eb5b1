// The update rules of the application's commands on real actions (offscreen): a state of the
// program goes in, each id's action comes out enabled or not, checked or not, re-labelled.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "app/application/CommandRules.h"
#include "app/ui/frame/CCommandRuleTarget.h"
#include "platform/base/MessageBox.h"
#include "platform/ui/CCommandActions.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestWorld.h"
#include "tests/support/UiTestApp.h"

namespace {

// Feeds snapshots of the program's state through the rule target into real QActions and compares
// what comes out: enabled, checked and text. Update stores a state and runs one pass over the
// actions, during which the target fetches that state through its first callback; the second
// callback records the ids of triggered commands in m_Run. A test therefore calls Update before it
// reads an action. The later tests look at the command table itself: unique ids, fixed numbers and
// texts, and helpers that turn an id into a division, chord, mode, screen size or recent file.
class CommandRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp();
        m_Target.AddActions(&m_Actions, &m_Owner);
    }
    // The state has to be stored before UpdateAll, because the target reads m_State during the
    // pass.
    void Update(const COMMAND_STATE& state)
    {
        m_State = state;
        m_Actions.UpdateAll();
    }
    // The result of Find is used unchecked here and in Checked, so the id must belong to an action
    // that AddActions created.
    bool Enabled(UINT id) const { return m_Actions.Find(id)->isEnabled(); }
    bool Checked(UINT id) const { return m_Actions.Find(id)->isChecked(); }

    TestWorld m_World;
    COMMAND_STATE m_State;
    std::vector<UINT> m_Run;
    // Both callbacks capture this and look at the members when they are called, so a state set
    // later is seen without building the target again. The first one returns a copy.
    CCommandRuleTarget m_Target{[this] { return m_State; }, [this](UINT id) { m_Run.push_back(id); }};
    // Keeps a pointer to m_Target and so is declared after it. Members are destroyed in reverse
    // order, which ends m_Actions before the target it points to.
    CCommandActions m_Actions{&m_Target};
    QWidget m_Owner;
};

// A ready program in the song editor with a modified song, the playback thread idle.
COMMAND_STATE SongEditing()
{
    // Fields not set here keep the defaults of COMMAND_STATE. Cases start from this state and
    // change one or two fields, so a difference in the outcome can be traced to those fields.
    COMMAND_STATE s;
    s.OperationMode = OPERATION_MODE_SONG_EDITOR;
    s.SongLoaded = true;
    s.SongModified = true;
    s.SongHasEvents = true;
    // Only says that the thread exists. Whether it is playing is the separate field
    // PlayThreadPlaying, which one case sets.
    s.PlayThread = true;
    s.HasArrangerQL = true;
    s.HasInstrumentRecord = true;
    return s;
}

// A ready program in the style editor with a modified style, element "Fill Down 2", chord minor.
COMMAND_STATE StyleEditing()
{
    COMMAND_STATE s;
    s.OperationMode = OPERATION_MODE_STYLE_EDITOR;
    s.StyleLoaded = true;
    s.StyleModified = true;
    s.StyleHasEvents = true;
    s.PlayThread = true;
    // Variations count from 0: kind 4 with variation 1 is "Fill Down 2", the pair
    // DivisionOfCommand gives for ID_DIVISION_FILL_DOWN_2.
    s.DivisionKind = 4;
    s.DivisionVariation = 1;
    s.ChordType = 1;
    return s;
}

// Enabled and checked are expected separately because they are independent: a disabled action can
// still carry its check mark, as ID_SONG_PLAY_PANEL does in the style editor case.
struct Expect {
    UINT id;
    bool enabled;
    bool checked;
};

// Only the ids listed in expect are compared, so a case says nothing about the others. The name
// appears in the failure message.
struct RuleCase {
    const char* name;
    COMMAND_STATE state;
    std::vector<Expect> expect;
};

// Each push_back copies s, so s can be changed or assigned again afterwards without touching the
// cases already stored.
std::vector<RuleCase> Cases()
{
    std::vector<RuleCase> cases;
    COMMAND_STATE s;

    s = SongEditing();
    // The general commands ID_PLAY_PANEL, ID_FREEZE_DATA and ID_EVENT_EDITOR are enabled along
    // with their song counterparts here, while the style commands listed are off.
    cases.push_back({"song editor, modified song",
                     s,
                     {{ID_SONG_SAVE, true, false}, {ID_SONG_SAVE_AS, true, false}, {ID_SONG_NEW, true, false},
                      {ID_SONG_LOAD, true, false}, {ID_SONG_CLOSE, true, false}, {ID_SONG_PLAY_PANEL, true, false},
                      {ID_STYLE_PLAY_PANEL, false, false}, {ID_PLAY_PANEL, true, false}, {ID_SONG_FREEZE, true, false},
                      {ID_FREEZE_DATA, true, false}, {ID_ASSIGN_ALL_SUGGESTED, true, false},
                      {ID_EVENT_EDITOR_SONG, true, false}, {ID_EVENT_EDITOR_STYLE, false, false},
                      {ID_EVENT_EDITOR, true, false}, {ID_SONG_RESET_SOUNDS, true, false},
                      {ID_STYLE_RESET_SOUNDS, false, false}, {ID_STYLE_LOAD, false, false},
                      {ID_DIVISION_INTRO_1, false, false}, {ID_MODE_SONG_EDITOR, true, true},
                      {ID_MODE_STYLES_INSTRUMENT, true, false}}});

    s = SongEditing();
    // The song is still loaded, so the missing change alone switches off both Save and Save As.
    s.SongModified = false;
    cases.push_back({"an unmodified song cannot be saved",
                     s,
                     {{ID_SONG_SAVE, false, false}, {ID_SONG_SAVE_AS, false, false}}});

    s = SongEditing();
    s.StyleLoaded = true;
    cases.push_back({"a style loaded beside the song: no song save, no song panel",
                     s,
                     {{ID_SONG_SAVE, false, false}, {ID_SONG_PLAY_PANEL, false, false},
                      {ID_PLAY_PANEL, false, false}}});

    s = SongEditing();
    // Playing blocks what would change or replace the song, but the event editor stays available.
    s.PlayThreadPlaying = true;
    cases.push_back({"playing: no file work, no freeze",
                     s,
                     {{ID_SONG_NEW, false, false}, {ID_SONG_SAVE, false, false}, {ID_SONG_FREEZE, false, false},
                      {ID_FREEZE_DATA, false, false}, {ID_ASSIGN_ALL_SUGGESTED, false, false},
                      {ID_EVENT_EDITOR_SONG, true, false}}});

    s = SongEditing();
    s.InitialConfigPending = true;
    cases.push_back({"incomplete settings: no file work",
                     s,
                     {{ID_SONG_NEW, false, false}, {ID_SONG_LOAD, false, false}}});

    s = SongEditing();
    // TaskState and Busy are set together, so this case covers a running task as a whole and not
    // the effect of either field alone.
    s.TaskState = 7;
    s.Busy = true;
    cases.push_back({"busy: no file work, no freeze, no sending, configuration save still enabled",
                     s,
                     {{ID_SONG_LOAD, false, false}, {ID_SONG_FREEZE, false, false}, {ID_SEND_SETTINGS, false, false},
                      {ID_SAVE_CONFIGURATION, true, false}, {ID_SAVE_CONFIGURATION_AS, true, false}}});

    s = StyleEditing();
    // One flag sets the check mark on both the style and the song panel command, although the song
    // one is disabled in this mode.
    s.PlayPanelOpen = true;
    s.LookUpTableDialogOpen = true;
    cases.push_back({"style editor, Fill Down 2 minor",
                     s,
                     {{ID_DIVISION_FILL_DOWN_2, true, true}, {ID_DIVISION_FILL_DOWN_1, true, false},
                      {ID_DIVISION_FILL_UP_2, true, false}, {ID_DIVISION_ENDING_1, true, false},
                      {ID_CHORD_MINOR, true, true}, {ID_CHORD_MAJOR, true, false}, {ID_STYLE_SAVE, true, false},
                      {ID_STY_STYLE_SAVE, true, false}, {ID_STYLE_EXPORT_MODULES, true, false},
                      {ID_STYLE_IMPORT_MODULES, true, false}, {ID_STYLE_PLAY_PANEL, true, true},
                      {ID_SONG_PLAY_PANEL, false, true}, {ID_STYLE_FREEZE, true, false},
                      {ID_STYLE_FREEZE_VARIANT_1, true, false}, {ID_STYLE_REINIT_ADAPTATIONS, true, false},
                      {ID_STYLE_RESET_SOUNDS, true, false}, {ID_EVENT_EDITOR_STYLE, true, false},
                      {ID_EVENT_EDITOR_SONG, false, false}, {ID_LOOK_UP_TABLES, true, true},
                      {ID_SONG_NEW, false, false}}});

    s = StyleEditing();
    // The variation stays 1 and only the kind goes from 4 to 3, so the check mark moves from Fill
    // Down 2 to Fill Up 2.
    s.DivisionKind = 3;
    cases.push_back({"Fill Up 2 is kind 3 variation 1",
                     s,
                     {{ID_DIVISION_FILL_UP_2, true, true}, {ID_DIVISION_FILL_DOWN_2, true, false}}});

    s = StyleEditing();
    // Kind, variation and chord are still set, so the missing style alone switches the items off.
    // Creating a new style needs none loaded and stays enabled.
    s.StyleLoaded = false;
    cases.push_back({"no style: division and chord items off",
                     s,
                     {{ID_DIVISION_INTRO_1, false, false}, {ID_CHORD_SEVENTH, false, false},
                      {ID_STYLE_SAVE, false, false}, {ID_STYLE_EXPORT_MODULES, false, false},
                      {ID_STYLE_NEW, true, false}}});

    s = StyleEditing();
    // The style is still loaded here, which shows that the mode by itself is enough to disable the
    // division and chord items.
    s.OperationMode = OPERATION_MODE_STYLES_THRU;
    cases.push_back({"mode neither 2 nor 8: division items off",
                     s,
                     {{ID_DIVISION_MAIN_1, false, false}, {ID_CHORD_MAJOR, false, false}}});

    // Starts from a plain COMMAND_STATE, without the song, style or playback thread of the two
    // helpers.
    s = COMMAND_STATE{};
    s.OperationMode = OPERATION_MODE_STYLES_INSTRUMENT;
    cases.push_back({"instrument controls the parts: no look-up tables; always disabled ones",
                     s,
                     {{ID_LOOK_UP_TABLES, false, false}, {ID_OPEN_CONFIGURATION, false, false},
                      {ID_RECORD_MIDI_OUT, false, false}, {ID_READ_SETTINGS, false, false},
                      {ID_STYLE_DISABLED, false, false}, {ID_FILE_NEW, true, false},
                      {ID_MODE_STYLES_INSTRUMENT, false, false}}});

    s = COMMAND_STATE{};
    // A single number drives both capture commands. With 3 the online monitor is checked but
    // disabled, and recording is disabled as well.
    s.MonitorInKind = 3;
    cases.push_back({"online monitor running",
                     s,
                     {{ID_ONLINE_MONITOR, false, true}, {ID_RECORD_MIDI_IN, false, false}}});
    // Only this field changes from the case before. With 1 the recording command is checked and
    // stays enabled, and the online monitor is off; with 0 below both are enabled and unchecked.
    s.MonitorInKind = 1;
    cases.push_back({"MIDI IN recorded to a log",
                     s,
                     {{ID_ONLINE_MONITOR, false, false}, {ID_RECORD_MIDI_IN, true, true}}});
    s.MonitorInKind = 0;
    cases.push_back({"no capture", s, {{ID_ONLINE_MONITOR, true, false}, {ID_RECORD_MIDI_IN, true, false}}});

    s = COMMAND_STATE{};
    // The index selects one instrument command: entry 2 checks ID_SELECT_QL_3 and leaves the 4M
    // and 6 unchecked.
    s.ArrangerEnabled[2] = true;
    s.AllConnected = true;
    // Clears the check mark of the MIDI IN command. The MIDI OUT command is expected checked
    // without any field set here, so its mark comes from the defaults.
    s.MidiInActive = false;
    // Index 1 belongs to the files sender, so the controllers sender stays unchecked.
    s.MessageSenderOpen[1] = true;
    s.MidiMonitorVisible = true;
    // An index into the screen sizes, with 5 checking 2400x1600, whereas the icon size below is
    // the pixel number itself.
    s.ScreenSize = 5;
    s.ToolbarIconSize = 24;
    // The output colours and monitor commands at the end of the list are disabled because no
    // monitor tab is active in this state.
    cases.push_back({"windows, switches and settings",
                     s,
                     {{ID_SELECT_QL_3, true, true}, {ID_SELECT_QL_4M, true, false}, {ID_SELECT_QL_6, true, false},
                      {ID_MIDI_CONNECT, true, true}, {ID_MIDI_IN_ALL_PORTS, true, false},
                      {ID_MIDI_OUT_ALL_PORTS, true, true}, {ID_MESSAGE_SENDER_CONTROLLERS, true, false},
                      {ID_MESSAGE_SENDER_FILES, true, true}, {ID_SHOW_MIDI_MONITOR, true, true},
                      {ID_SHOW_MESSAGE_WINDOW, true, false}, {ID_SCREEN_2400X1600, true, true},
                      {ID_SCREEN_1200X800, true, false}, {ID_SCREEN_USER_DEFINED, true, false},
                      {ID_TOOLBAR_ICONS_24, true, true}, {ID_TOOLBAR_ICONS_16, true, false},
                      {ID_SHOW_TOOLBARS, true, true}, {ID_OUTPUT_COLOURS_TOGGLE, false, false},
                      {ID_MONITOR_MIDI_IN, false, false}}});

    s = COMMAND_STATE{};
    // Without toolbars the icon size commands are disabled, but the default size 16 keeps its
    // check mark.
    s.Toolbars = 0;
    // The Tab fields below matter only with an active monitor tab. Colour mode 2 and number base 2
    // each show as a check mark on their toggle.
    s.MonitorTab = true;
    s.TabColourMode = 2;
    s.TabNumberBase = 2;
    s.TabAutoScroll = 1;
    s.TabMonitorOut = true;
    cases.push_back({"no toolbars; an active monitor tab",
                     s,
                     {{ID_TOOLBAR_ICONS_16, false, true}, {ID_TOOLBAR_ICONS_32, false, false},
                      {ID_SHOW_TOOLBARS, true, false}, {ID_OUTPUT_COLOURS_TOGGLE, true, true},
                      {ID_OUTPUT_FORMAT_TOGGLE, true, true}, {ID_OUTPUT_AUTO_SCROLL_TOGGLE, true, true},
                      {ID_MONITOR_MIDI_OUT, true, true}, {ID_MONITOR_MIDI_IN, true, false}}});
    return cases;
}

TEST_F(CommandRulesTest, StatesGiveEnabledAndCheckedActions)
{
    for (const RuleCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Update(c.state);
        for (const Expect& e : c.expect) {
            SCOPED_TRACE(::testing::Message() << "id " << e.id);
            // Stops the test at an id without an action, since Enabled and Checked would otherwise
            // dereference null.
            ASSERT_NE(nullptr, m_Actions.Find(e.id));
            EXPECT_EQ(e.enabled, Enabled(e.id));
            EXPECT_EQ(e.checked, Checked(e.id));
        }
    }
}

TEST_F(CommandRulesTest, RecentFilesAreNamedAndTheRestDisabled)
{
    COMMAND_STATE s;
    // Two paths fill the first two of eight entries, so 3 to 8 must be disabled. The accented
    // letter checks that the path survives the way into Qt text and back to UTF-8.
    s.RecentFiles = {"/songs/Música.mvs", "/styles/Waltz.stl"};
    Update(s);
    EXPECT_TRUE(Enabled(ID_RECENT_FILE_1));
    EXPECT_EQ("/songs/Música.mvs", m_Actions.Find(ID_RECENT_FILE_1)->text().toStdString());
    EXPECT_TRUE(Enabled(ID_RECENT_FILE_2));
    EXPECT_EQ("/styles/Waltz.stl", m_Actions.Find(ID_RECENT_FILE_2)->text().toStdString());
    // Counts through the ids, which relies on the recent file ids being consecutive.
    for (UINT id = ID_RECENT_FILE_3; id <= ID_RECENT_FILE_8; ++id)
        EXPECT_FALSE(Enabled(id)) << id;
}

// An update pass never shows a box, busy or not; a pending command does nothing when triggered.
TEST_F(CommandRulesTest, UpdatePassShowsNoBoxAndPendingCommandsDoNothing)
{
    COMMAND_STATE s;
    // A busy state, in which saving the configuration must still be enabled without a box
    // explaining anything.
    s.TaskState = 3;
    s.Busy = true;
    Update(s);
    EXPECT_TRUE(Enabled(ID_SAVE_CONFIGURATION));
    EXPECT_EQ(0u, m_World.Boxes().Count());
    for (const COMMAND_ENTRY& entry : CommandTable()) {
        if (!entry.Pending)
            continue;
        // QAction ignores trigger() while it is disabled. Enabling the action by force makes sure
        // that it is the command that does nothing, not the action.
        m_Actions.Find(entry.Id)->setEnabled(true);
        m_Actions.Find(entry.Id)->trigger();
    }
    // The counterpart to the loop: a command that is not pending must arrive in m_Run. The list
    // then holds exactly this id, which shows both that triggering works and that no pending
    // command got through.
    m_Actions.Find(ID_SAVE_CONFIGURATION)->trigger();
    EXPECT_EQ((std::vector<UINT>{ID_SAVE_CONFIGURATION}), m_Run);
}

TEST_F(CommandRulesTest, TableHoldsEachIdOnceWithItsKeys)
{
    std::set<UINT> ids;
    // insert reports false in second when the id is already in the set, so a duplicate fails and
    // its number is printed.
    for (const COMMAND_ENTRY& e : CommandTable())
        EXPECT_TRUE(ids.insert(e.Id).second) << e.Id;
    EXPECT_EQ(QKeySequence("Ctrl+L"), m_Actions.Find(ID_LOG_FILE)->shortcut());
    // This action has two key combinations, so shortcuts() is counted; shortcut() would return
    // only the first.
    EXPECT_EQ(2, m_Actions.Find(ID_LOG_TEXT)->shortcuts().size());
    EXPECT_EQ("Endiing 1", m_Actions.Find(ID_DIVISION_ENDING_1)->text().toStdString());
    int kind = -1, variation = -1, type = -1;
    ASSERT_TRUE(DivisionOfCommand(ID_DIVISION_FILL_DOWN_2, &kind, &variation));
    EXPECT_EQ(4, kind);
    EXPECT_EQ(1, variation);
    ASSERT_TRUE(ChordOfCommand(ID_CHORD_SEVENTH, &type));
    EXPECT_EQ(2, type);
    EXPECT_EQ(OPERATION_MODE_SONG_EDITOR, ModeOfCommand(ID_MODE_SONG_EDITOR));
    // An id that does not switch the mode gives -1, which is how the range test below tells the
    // ids apart.
    EXPECT_EQ(-1, ModeOfCommand(ID_INIT_INSTRUMENT_FOR_MODE));
}

// The range helpers name commands of the table, each id in one range and each value once: an id the
// table lacks never reaches its command, and an id in two ranges or two ids for one value leave a
// command unreachable.
TEST_F(CommandRulesTest, RangeHelpersNameEachCommandOfTheirRangeOnce)
{
    std::set<std::pair<int, int>> divisions;
    std::set<int> chords, modes, sizes, files;
    // Walks through every 16-bit number and not just the table, so a helper that accepts an id the
    // table lacks is found too.
    for (UINT id = 0; id <= 0xFFFF; ++id) {
        int kind = -1, variation = -1, type = -1;
        const bool division = DivisionOfCommand(id, &kind, &variation);
        const bool chord = ChordOfCommand(id, &type);
        const int mode = ModeOfCommand(id);
        const int size = ScreenSizeOfCommand(id);
        const int file = RecentFileOfCommand(id);
        // Counts how many helpers claim the id. Two of them answer with a bool and three with -1
        // for no, so each answer becomes 0 or 1 before adding.
        const int ranges = int(division) + int(chord) + int(mode >= 0) + int(size >= 0) + int(file >= 0);
        if (ranges == 0)
            continue;
        SCOPED_TRACE(::testing::Message() << "id " << id);
        EXPECT_EQ(1, ranges);
        EXPECT_NE(nullptr, FindCommand(id));
        // The pair has to be new: two ids for the same kind and variation would fail here. The
        // other sets do the same for their values.
        if (division)
            EXPECT_TRUE(divisions.insert({kind, variation}).second);
        if (chord)
            EXPECT_TRUE(chords.insert(type).second);
        if (mode >= 0)
            EXPECT_TRUE(modes.insert(mode).second);
        if (size >= 0)
            EXPECT_TRUE(sizes.insert(size).second);
        if (file >= 0)
            EXPECT_TRUE(files.insert(file).second);
    }
    // Three kinds with four variations and two kinds of fill with three make 12 + 6 = 18. The
    // totals catch a command that drops out of its range, which the loop would skip unnoticed.
    EXPECT_EQ(18u, divisions.size());  // intro, main and ending 1 to 4, the fills 1 to 3
    EXPECT_EQ(3u, chords.size());
    EXPECT_EQ(7u, modes.size());
    EXPECT_EQ(7u, sizes.size());
    EXPECT_EQ(8u, files.size());
}

// Keys, user toolbars and stored files name commands by number: each menu's commands keep theirs.
TEST_F(CommandRulesTest, CommandsKeepTheirNumbers)
{
    // The numbers are written out instead of using the ID_ constants, because a constant that was
    // renumbered would otherwise change both sides of the comparison. The texts are compared
    // exactly, with their trailing spaces.
    const struct {
        UINT number;
        const char* text;
    } kept[] = {
        {32819, "Save Configuration"},
        {57622, "Recent File"},
        {33673, "Zorvan QL-4m"},
        {33676, "Song Editor and Player "},
        {32805, "Load Song  ..."},
        {33607, "Song Control Panel ..."},
        {33025, "Load Style ..."},
        {33752, "Endiing 1"},
        {33756, "7th"},
        {34025, "Read Performance List via MIDI"},
        {34109, "Show Look-Up (Substitution) Tables "},
        {34028, "Send arbitrary MIDI Messages (*.mmh files) ..."},
        {33351, "Zorvan CANTARA 2 ..."},
        {34181, "User defined ..."},
        {33490, "Scroll automatically to latest item"},
        {34195, "Monitor MIDI OUT (PC to Imstrument)"},
        {57664, "&About Miruvo..."},
    };
    for (const auto& command : kept) {
        const COMMAND_ENTRY* entry = FindCommand(command.number);
        // An assertion and not an expectation, because the next line reads the entry.
        ASSERT_NE(nullptr, entry) << command.number;
        EXPECT_STREQ(command.text, entry->Text) << command.number;
    }
}

// A menu of the song commands in the style editor without a song: looked at in a screenshot.
TEST_F(CommandRulesTest, MenuWithDisabledCommands)
{
    Update(StyleEditing());
    // The menu only shows the actions and does not own them, so they remain valid in m_Actions
    // when it goes out of scope.
    QMenu menu("Songs");
    for (UINT id : {ID_SONG_NEW, ID_SONG_LOAD, ID_SONG_SAVE, ID_SONG_SAVE_AS, ID_SONG_CLOSE, ID_SONG_PLAY_PANEL, ID_SONG_REINIT_ADAPTATIONS, ID_SONG_FREEZE, ID_EVENT_EDITOR_SONG})
        menu.addAction(m_Actions.Find(id));
    menu.adjustSize();
    GrabWindow(&menu, "menu-disabled-commands");
    // Nine commands are in the menu and one stays enabled, which leaves 8.
    int disabled = 0;
    for (QAction* action : menu.actions())
        disabled += action->isEnabled() ? 0 : 1;
    EXPECT_EQ(8, disabled);  // all but the re-init
}

} // namespace
