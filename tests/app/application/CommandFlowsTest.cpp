// The application commands with steps of their own, over a fake application: selecting the active
// arranger (its cancel included), the mode combo box and the configuration-save commands.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "app/application/CommandFlows.h"
#include "app/application/CommandRules.h"
#include "app/shared/CWorkspaceSettings.h"

namespace {

// Instruments 0 (sound module), 1 (QL-4m), 2 (QL-3), 3 (QL-6) and three controllers; every call
// is noted.
class FakeFlowHost : public CCommandFlowHost {
public:
    std::vector<int> InstrumentIds() override { return {0, 1, 2, 3}; }
    std::vector<int> ControllerIds() override { return {-101, -102, -103}; }
    // Only instrument 3 can be made missing, through arranger3; every other id counts as present,
    // even one that InstrumentIds does not list.
    bool HasInstrument(int id) override { return id != 3 || arranger3; }
    bool HasSettingsRecord(int) override { return true; }
    // Setting notQL turns this false for every id, which drives SelectArranger to its unsupported
    // result.
    bool IsArrangerQL(int id) override { return id >= 1 && id <= 3 && !notQL; }
    bool IsInstrumentEnabled(int id) override { return enabled[id]; }
    void SetInstrumentFlag(int id, BYTE value) override { enabled[id] = value != 0; }
    CString FamilyName(int id) override { return id == 0 ? "Zorvan" : id < 0 ? "MIDI" : "Zorvan"; }
    CString ModelName(int id) override { return id == 1 ? "QL-4m" : id == 2 ? "QL-3" : id == 3 ? "QL-6" : "Other"; }
    int GetTaskState() override { return taskState; }
    int GetOperationMode() override { return mode; }
    bool QueryDiscardChanges(int, int, int) override { return agree; }
    void Log(const char* text) override { calls.push_back(std::string("log ") + text); }
    // Keeps the text for the test to compare and answers 1 at once, so no test waits for a user.
    int ShowMessageBox(const char* text, UINT) override
    {
        boxes.push_back(text);
        return 1;
    }
    bool RunArrangerSettings(int id, int* chosen) override
    {
        // Noted before the answer is known, so a cancelled dialog leaves its call as well.
        calls.push_back("dialog " + std::to_string(id));
        // An empty queue means cancel, so a test that sets no answers cancels at the first dialog.
        if (dialogAnswers.empty())
            return false;
        int answer = dialogAnswers.front();
        dialogAnswers.pop_front();
        // A negative answer is a cancel too. It lets a test place the cancel after a choice: {2,
        // -1} chooses 2 in the first dialog and cancels the second. *chosen stays untouched.
        if (answer < 0)
            return false;
        *chosen = answer;
        return true;
    }
    void CloseInstrumentDocuments(int id, bool) override { calls.push_back("close " + std::to_string(id)); }
    void StartThreads(int id) override { calls.push_back("start " + std::to_string(id)); }
    void StopThreads(int id, bool wait) override
    {
        // The two ways of stopping get different texts, so a test can tell a stop that waits for
        // the threads from one that does not.
        calls.push_back((wait ? "stop+wait " : "stop ") + std::to_string(id));
    }
    bool CheckMidiThreads() override { return threadsReady; }
    bool ReopenPorts() override
    {
        calls.push_back("ports");
        return true;
    }
    int SelectOperationMode(int m, bool keep, bool) override
    {
        // Noted before the result is decided, so a refused attempt appears in calls too. "mode
        // anew" stands for a call with keep false.
        calls.push_back((keep ? "mode " : "mode anew ") + std::to_string(m));
        // Each call uses up one queued result. A nonzero one returns before mode is assigned, so
        // the former mode stays in force; a queued 0 or an empty queue lets the change through.
        if (!modeResults.empty()) {
            int result = modeResults.front();
            modeResults.pop_front();
            if (result != 0)
                return result;
        }
        mode = m;
        return 0;
    }
    void RequestVersionInfos() override { calls.push_back("versions"); }
    void SendLoopProbes(int value) override { calls.push_back("probes " + std::to_string(value)); }
    void SaveSettings() override { calls.push_back("save settings"); }
    bool HasModeCombo() override { return combo; }
    // The text carries the mode at the moment of the refill, so "refill 1" also shows that mode 1
    // was in force by then.
    void RefillModeCombo() override { calls.push_back("refill " + std::to_string(mode)); }
    void SaveConfiguration(bool newFile, int kind, int id) override
    {
        calls.push_back(std::string(newFile ? "save as " : "save ") + "kind " + std::to_string(kind) + " " +
                        std::to_string(id));
    }

    CWorkspaceSettings* GetSettings() override { return &settings; }
    void ReopenInstrumentViews() override { calls.push_back("reopen"); }
    void EditGlobalSettings() override { calls.push_back("global settings"); }
    bool ToolbarsCreated() override { return toolbarsCreated; }
    void SetLargeIcons(bool on, double ratio) override
    {
        // std::to_string writes six decimals, so 1.5 becomes "1.500000"; the first three
        // characters give "1.5".
        calls.push_back(on ? "large " + std::to_string(ratio).substr(0, 3) : std::string("small"));
    }

    CWorkspaceSettings settings;
    bool toolbarsCreated = true;
    // At the start instruments 0 and 1 and controller -101 are enabled. The tests for selecting an
    // arranger measure their changes against this state.
    std::map<int, bool> enabled{{0, true}, {1, true}, {2, false}, {3, false}, {-101, true}, {-102, false}, {-103, false}};
    int taskState = 1;
    int mode = 1;
    bool agree = true;
    bool threadsReady = true;
    bool notQL = false;
    bool arranger3 = true;
    bool combo = true;
    std::deque<int> dialogAnswers;
    std::deque<int> modeResults;
    std::vector<std::string> calls;
    std::vector<std::string> boxes;

    // Compares whole texts and ignores the order. A test that depends on the order compares calls
    // itself.
    bool Called(const std::string& call) const
    {
        for (const std::string& c : calls)
            if (c == call)
                return true;
        return false;
    }
};

TEST(SelectArranger, OkMakesTheChosenArrangerTheOnlyOneInItsMode)
{
    FakeFlowHost host;
    host.dialogAnswers = {2};
    EXPECT_EQ(SELECT_ARRANGER_DONE, SelectArranger(&host, 2));
    EXPECT_FALSE(host.enabled[0]);
    EXPECT_FALSE(host.enabled[1]);
    EXPECT_TRUE(host.enabled[2]);
    EXPECT_TRUE(host.enabled[-101]);
    EXPECT_EQ(2, host.mode);
    // Checks presence, not order. The enabled controller -101 is started, while the disabled -102
    // is stopped without waiting, unlike the instruments 0 and 1 that give way.
    for (const char* call : {"close 0", "close 1", "stop+wait 0", "stop+wait 1", "start 2", "start -101", "stop -102",
                             "ports", "mode anew 2", "versions", "probes 2", "save settings"})
        EXPECT_TRUE(host.Called(call)) << call;
    // The log line has to be the very first call, ahead of the dialog's own entry.
    EXPECT_EQ("log New selection of active instrument: Zorvan QL-3\n", host.calls[0]);
}

// Cancel in the dialog changes nothing: no instrument disabled, no thread stopped, no mode 7.
TEST(SelectArranger, CancelAbandonsTheSelection)
{
    FakeFlowHost host;
    EXPECT_EQ(SELECT_ARRANGER_CANCELLED, SelectArranger(&host, 3));
    EXPECT_TRUE(host.enabled[0]);
    EXPECT_TRUE(host.enabled[1]);
    EXPECT_FALSE(host.enabled[3]);
    EXPECT_EQ(1, host.mode);
    for (const std::string& call : host.calls) {
        // A search for part of the text, so "stop" also catches "stop+wait" and "mode" below also
        // catches "mode anew".
        EXPECT_EQ(std::string::npos, call.find("stop")) << call;
        EXPECT_EQ(std::string::npos, call.find("mode")) << call;
        EXPECT_NE("save settings", call);
    }
}

// A failed attempt and then cancel: the former instruments and mode come back.
TEST(SelectArranger, CancelAfterAFailedAttemptPutsTheFormerStateBack)
{
    FakeFlowHost host;
    // The first dialog chooses 2, the single queued mode result makes that attempt fail, and the
    // second dialog cancels. The queue is empty by then, so entering the former mode succeeds.
    host.dialogAnswers = {2, -1};
    host.modeResults = {1};
    EXPECT_EQ(SELECT_ARRANGER_CANCELLED, SelectArranger(&host, 2));
    EXPECT_TRUE(host.enabled[0]);
    EXPECT_TRUE(host.enabled[1]);
    EXPECT_FALSE(host.enabled[2]);
    // The fake never left mode 1, because the failed call did not assign it; the "mode anew 1"
    // entry is what shows the way back.
    EXPECT_EQ(1, host.mode);
    // The former mode entered again, the former instruments' threads started and connected again.
    EXPECT_TRUE(host.Called("mode anew 1"));
    EXPECT_TRUE(host.Called("ports"));
    EXPECT_TRUE(host.Called("start 0"));
    EXPECT_TRUE(host.Called("start 1"));
    EXPECT_TRUE(host.Called("stop+wait 2"));
}

TEST(SelectArranger, NothingOrUnsupported)
{
    FakeFlowHost host;
    EXPECT_EQ(SELECT_ARRANGER_NOTHING, SelectArranger(&host, 1));  // enabled already
    host.agree = false;
    EXPECT_EQ(SELECT_ARRANGER_NOTHING, SelectArranger(&host, 2));
    host.agree = true;
    host.arranger3 = false;
    EXPECT_EQ(SELECT_ARRANGER_NOTHING, SelectArranger(&host, 3));
    host.notQL = true;
    EXPECT_EQ(SELECT_ARRANGER_UNSUPPORTED, SelectArranger(&host, 2));
    // boxes collects over all four calls above, so the ones that end in "nothing" must not add a
    // message of their own.
    ASSERT_EQ(2u, host.boxes.size());
    EXPECT_EQ("Selected Instrument not supported", host.boxes[0]);
    EXPECT_EQ("Was not possible to change the instrument.\nVEXA is no longer stable.\nPlease close VEXA and start it "
              "again!",
              host.boxes[1]);
    EXPECT_TRUE(host.enabled[1]);
}

TEST(ModeCombo, RefusedOrFailedChangesShowTheModeInForce)
{
    struct Case {
        const char* name;
        bool agree;
        // Results for the successive mode calls: with {1, 0} the change to 5 is refused and the
        // return to 1 succeeds.
        std::deque<int> results;
        bool taken;
        int modeAfter;
        const char* box;  // or null
        bool refilled;
    };
    const Case cases[] = {
        {"taken", true, {0}, true, 5, nullptr, false},
        {"user declines", false, {}, false, 1, nullptr, true},
        {"refused, back to the former", true, {1, 0}, false, 1, "Cannot switch to the new node.", true},
        {"refused both ways", true, {1, 1}, false, 1, "Can neither switch to the new node", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFlowHost host;
        host.agree = c.agree;
        host.modeResults = c.results;
        EXPECT_EQ(c.taken, ChangeModeFromCombo(&host, 5));
        EXPECT_EQ(c.modeAfter, host.mode);
        if (c.box) {
            ASSERT_EQ(1u, host.boxes.size());
            // rfind with position 0 can match only at the start, so the box has to begin with this
            // text and may go on after it.
            EXPECT_EQ(0u, host.boxes[0].rfind(c.box, 0));
        } else {
            EXPECT_TRUE(host.boxes.empty());
        }
        EXPECT_EQ(c.refilled, host.Called("refill 1"));
    }
    FakeFlowHost host;
    EXPECT_TRUE(ChangeModeFromCombo(&host, 1));  // the mode in force
    EXPECT_FALSE(ChangeModeFromCombo(&host, -1));
    host.combo = false;
    EXPECT_FALSE(ChangeModeFromCombo(&host, 5));
    // Covers the three calls above: choosing the mode in force succeeds without any host call, and
    // the two refused calls do not even refill the combo box.
    EXPECT_TRUE(host.calls.empty());
}

TEST(SaveConfiguration, RefusedWhileBusy)
{
    FakeFlowHost host;
    host.taskState = 3;
    EXPECT_FALSE(SaveConfigurationCommand(&host, false));
    ASSERT_EQ(1u, host.boxes.size());
    EXPECT_EQ(kBusyCommandText, host.boxes[0]);
    host.taskState = 1;
    EXPECT_TRUE(SaveConfigurationCommand(&host, true));
    // The menu saves a CSV file (kind 1; kind 0 would only send the configuration).
    EXPECT_TRUE(host.Called("save as kind 1 -120"));
}

TEST(ViewCommands, PanelSizeChangesOnlyWhenItDiffers)
{
    FakeFlowHost host;
    host.settings.m_ScreenSize = 0;
    EXPECT_FALSE(SelectScreenSize(&host, ID_SCREEN_1200X800));  // 1200 x 800, the current size
    EXPECT_TRUE(host.calls.empty());
    EXPECT_TRUE(SelectScreenSize(&host, ID_SCREEN_2400X1600));  // 2400 x 1600
    EXPECT_EQ(5, host.settings.m_ScreenSize);
    EXPECT_DOUBLE_EQ(2.0, host.settings.m_DisplayScale);
    // Compares the complete list, so the views reopen before the settings are saved and nothing
    // else happens. The extra parentheses keep the macro from splitting the braces at their comma.
    EXPECT_EQ((std::vector<std::string>{"reopen", "save settings"}), host.calls);
    host.calls.clear();
    EXPECT_TRUE(SelectScreenSize(&host, ID_SCREEN_USER_DEFINED));
    // Here the global settings come first and the views reopen after them; the command itself adds
    // no "save settings".
    EXPECT_EQ((std::vector<std::string>{"global settings", "reopen"}), host.calls);
    // An id that is not a screen size is turned down.
    EXPECT_FALSE(SelectScreenSize(&host, ID_MIDI_ALL_NOTES_OFF));
}

TEST(ViewCommands, ToolbarIconSizes)
{
    struct Case {
        int size;
        int toolbars;
        bool created;
        // The expected ratio is the size over 16: 24 / 16 = 1.5 and 32 / 16 = 2.0. With toolbars
        // switched off or not yet created, no call is expected.
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {16, 1, true, {"small"}},
        {24, 1, true, {"large 1.5"}},
        {32, 1, true, {"large 2.0"}},
        {32, 0, true, {}},
        {24, 1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        FakeFlowHost host;
        host.settings.m_Toolbars = static_cast<signed char>(c.toolbars);
        host.toolbarsCreated = c.created;
        SelectToolbarIconSize(&host, c.size);
        // The size is stored in every case, also where no toolbar could be changed.
        EXPECT_EQ(c.size, host.settings.m_ToolbarIconSize);
        EXPECT_EQ(c.calls, host.calls);
    }
    FakeFlowHost host;
    SelectToolbarIconSize(&host, 20);
    // A size outside 16, 24 and 32 is not stored as given: 20 ends up as 24.
    EXPECT_EQ(24, host.settings.m_ToolbarIconSize);
}

} // namespace
