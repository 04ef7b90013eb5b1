// The update rules of the application's commands on real actions (offscreen): a state of the
// program goes in, each id's action comes out enabled or not, checked or not, re-labelled.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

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

class CommandRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp();
        m_Target.AddActions(&m_Actions, &m_Owner);
    }
    void Update(const COMMAND_STATE& state)
    {
        m_State = state;
        m_Actions.UpdateAll();
    }
    bool Enabled(UINT id) const { return m_Actions.Find(id)->isEnabled(); }
    bool Checked(UINT id) const { return m_Actions.Find(id)->isChecked(); }

    TestWorld m_World;
    COMMAND_STATE m_State;
    std::vector<UINT> m_Run;
    CCommandRuleTarget m_Target{[this] { return m_State; }, [this](UINT id) { m_Run.push_back(id); }};
    CCommandActions m_Actions{&m_Target};
    QWidget m_Owner;
};

// A ready program in the song editor with a modified song, the playback thread idle.
COMMAND_STATE SongEditing()
{
    COMMAND_STATE s;
    s.OperationMode = OPERATION_MODE_SONG_EDITOR;
    s.SongLoaded = true;
    s.SongModified = true;
    s.SongHasEvents = true;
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
    s.DivisionKind = 4;
    s.DivisionVariation = 1;
    s.ChordType = 1;
    return s;
}

struct Expect {
    UINT id;
    bool enabled;
    bool checked;
};

struct RuleCase {
    const char* name;
    COMMAND_STATE state;
    std::vector<Expect> expect;
};

std::vector<RuleCase> Cases()
{
    std::vector<RuleCase> cases;
    COMMAND_STATE s;

    s = SongEditing();
    cases.push_back({"song editor, modified song",
                     s,
                     {{32806, true, false}, {32815, true, false}, {33825, true, false}, {32805, true, false},
                      {32953, true, false}, {33793, true, false}, {33792, false, false}, {33607, true, false},
                      {33797, true, false}, {33606, true, false}, {33611, true, false}, {33798, true, false},
                      {33796, false, false}, {33005, true, false}, {33788, true, false}, {33790, false, false},
                      {32986, false, false}, {33734, false, false}, {33676, true, true}, {34098, true, false}}});

    s = SongEditing();
    s.SongModified = false;
    cases.push_back({"an unmodified song cannot be saved", s, {{32806, false, false}, {32815, false, false}}});

    s = SongEditing();
    s.StyleLoaded = true;
    cases.push_back({"a style loaded beside the song: no song save, no song panel",
                     s,
                     {{32806, false, false}, {33793, false, false}, {33607, false, false}}});

    s = SongEditing();
    s.PlayThreadPlaying = true;
    cases.push_back({"playing: no file work, no freeze",
                     s,
                     {{33825, false, false}, {32806, false, false}, {33797, false, false}, {33606, false, false},
                      {33611, false, false}, {33798, true, false}}});

    s = SongEditing();
    s.InitialConfigPending = true;
    cases.push_back({"incomplete settings: no file work", s, {{33825, false, false}, {32805, false, false}}});

    s = SongEditing();
    s.TaskState = 7;
    s.Busy = true;
    cases.push_back({"busy: no file work, no freeze, no sending, configuration save still enabled",
                     s,
                     {{32805, false, false}, {33797, false, false}, {32810, false, false}, {32819, true, false},
                      {32818, true, false}}});

    s = StyleEditing();
    s.PlayPanelOpen = true;
    s.LookUpTableDialogOpen = true;
    cases.push_back({"style editor, Fill Down 2 minor",
                     s,
                     {{33750, true, true}, {33749, true, false}, {33747, true, false}, {33752, true, false},
                      {33755, true, true}, {33754, true, false}, {32987, true, false}, {33026, true, false},
                      {33974, true, false}, {33973, true, false}, {33792, true, true}, {33793, false, true},
                      {34088, true, false}, {34081, true, false}, {34106, true, false}, {33790, true, false},
                      {33796, true, false}, {33798, false, false}, {34109, true, true}, {33825, false, false}}});

    s = StyleEditing();
    s.DivisionKind = 3;
    cases.push_back({"Fill Up 2 is kind 3 variation 1", s, {{33747, true, true}, {33750, true, false}}});

    s = StyleEditing();
    s.StyleLoaded = false;
    cases.push_back({"no style: division and chord items off",
                     s,
                     {{33734, false, false}, {33756, false, false}, {32987, false, false}, {33974, false, false},
                      {33977, true, false}}});

    s = StyleEditing();
    s.OperationMode = OPERATION_MODE_STYLES_THRU;
    cases.push_back({"mode neither 2 nor 8: division items off", s, {{33738, false, false}, {33754, false, false}}});

    s = COMMAND_STATE{};
    s.OperationMode = OPERATION_MODE_STYLES_INSTRUMENT;
    cases.push_back({"instrument controls the parts: no look-up tables; always disabled ones",
                     s,
                     {{34109, false, false}, {32820, false, false}, {33836, false, false}, {32809, false, false},
                      {33330, false, false}, {57600, true, false},
                      {34098, false, false}}});

    s = COMMAND_STATE{};
    s.MonitorInKind = 3;
    cases.push_back({"online monitor running", s, {{33322, false, true}, {33837, false, false}}});
    s.MonitorInKind = 1;
    cases.push_back({"MIDI IN recorded to a log", s, {{33322, false, false}, {33837, true, true}}});
    s.MonitorInKind = 0;
    cases.push_back({"no capture", s, {{33322, true, false}, {33837, true, false}}});

    s = COMMAND_STATE{};
    s.ArrangerEnabled[2] = true;
    s.AllConnected = true;
    s.MidiInActive = false;
    s.MessageSenderOpen[1] = true;
    s.MidiMonitorVisible = true;
    s.ScreenSize = 5;
    s.ToolbarIconSize = 24;
    cases.push_back({"windows, switches and settings",
                     s,
                     {{33672, true, true}, {33673, true, false}, {33674, true, false}, {33634, true, true},
                      {34162, true, false}, {34163, true, true}, {34030, true, false}, {34028, true, true},
                      {33435, true, true}, {33431, true, false}, {34179, true, true}, {34176, true, false},
                      {34181, true, false}, {33783, true, true}, {33784, true, false}, {34192, true, true},
                      {33488, false, false}, {34196, false, false}}});

    s = COMMAND_STATE{};
    s.Toolbars = 0;
    s.MonitorTab = true;
    s.TabColourMode = 2;
    s.TabNumberBase = 2;
    s.TabAutoScroll = 1;
    s.TabMonitorOut = true;
    cases.push_back({"no toolbars; an active monitor tab",
                     s,
                     {{33784, false, true}, {33782, false, false}, {34192, true, false}, {33488, true, true},
                      {33489, true, true}, {33490, true, true}, {34195, true, true}, {34196, true, false}}});
    return cases;
}

TEST_F(CommandRulesTest, StatesGiveEnabledAndCheckedActions)
{
    for (const RuleCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Update(c.state);
        for (const Expect& e : c.expect) {
            SCOPED_TRACE(::testing::Message() << "id " << e.id);
            ASSERT_NE(nullptr, m_Actions.Find(e.id));
            EXPECT_EQ(e.enabled, Enabled(e.id));
            EXPECT_EQ(e.checked, Checked(e.id));
        }
    }
}

TEST_F(CommandRulesTest, RecentFilesAreNamedAndTheRestDisabled)
{
    COMMAND_STATE s;
    s.RecentFiles = {"/songs/Música.mvs", "/styles/Waltz.stl"};
    Update(s);
    EXPECT_TRUE(Enabled(33812));
    EXPECT_EQ("/songs/Música.mvs", m_Actions.Find(33812)->text().toStdString());
    EXPECT_TRUE(Enabled(57616));
    EXPECT_EQ("/styles/Waltz.stl", m_Actions.Find(57616)->text().toStdString());
    for (UINT id = 57617; id <= 57622; ++id)
        EXPECT_FALSE(Enabled(id)) << id;
}

// An update pass never shows a box, busy or not; a pending command does nothing when triggered.
TEST_F(CommandRulesTest, UpdatePassShowsNoBoxAndPendingCommandsDoNothing)
{
    COMMAND_STATE s;
    s.TaskState = 3;
    s.Busy = true;
    Update(s);
    EXPECT_TRUE(Enabled(ID_SAVE_CONFIGURATION));
    EXPECT_EQ(0u, m_World.Boxes().Count());
    for (const COMMAND_ENTRY& entry : CommandTable()) {
        if (!entry.Pending)
            continue;
        m_Actions.Find(entry.Id)->setEnabled(true);
        m_Actions.Find(entry.Id)->trigger();
    }
    m_Actions.Find(ID_SAVE_CONFIGURATION)->trigger();
    EXPECT_EQ((std::vector<UINT>{ID_SAVE_CONFIGURATION}), m_Run);
}

TEST_F(CommandRulesTest, TableHoldsEachIdOnceWithItsKeys)
{
    std::set<UINT> ids;
    for (const COMMAND_ENTRY& e : CommandTable())
        EXPECT_TRUE(ids.insert(e.Id).second) << e.Id;
    EXPECT_EQ(QKeySequence("Ctrl+L"), m_Actions.Find(ID_LOG_FILE)->shortcut());
    EXPECT_EQ(2, m_Actions.Find(ID_LOG_TEXT)->shortcuts().size());
    EXPECT_EQ("Endiing 1", m_Actions.Find(33752)->text().toStdString());
    int kind = -1, variation = -1, type = -1;
    ASSERT_TRUE(DivisionOfCommand(33750, &kind, &variation));
    EXPECT_EQ(4, kind);
    EXPECT_EQ(1, variation);
    ASSERT_TRUE(ChordOfCommand(33756, &type));
    EXPECT_EQ(2, type);
    EXPECT_EQ(OPERATION_MODE_SONG_EDITOR, ModeOfCommand(33676));
    EXPECT_EQ(-1, ModeOfCommand(33920));
}

// A menu of the song commands in the style editor without a song: looked at in a screenshot.
TEST_F(CommandRulesTest, MenuWithDisabledCommands)
{
    Update(StyleEditing());
    QMenu menu("Songs");
    for (UINT id : {33825u, 32805u, 32806u, 32815u, 32953u, 33793u, 34105u, 33797u, 33798u})
        menu.addAction(m_Actions.Find(id));
    menu.adjustSize();
    GrabWindow(&menu, "menu-disabled-commands");
    int disabled = 0;
    for (QAction* action : menu.actions())
        disabled += action->isEnabled() ? 0 : 1;
    EXPECT_EQ(8, disabled);  // all but the re-init
}

} // namespace
