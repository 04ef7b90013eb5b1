// The display timer's job sequence: for given dirty pages and panes, what each tick refreshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/application/DisplayJobs.h"

namespace {

// Pages are dirty until refreshed; every action is noted as text.
class FakeDisplay : public CDisplayJobHost {
public:
    int GetTaskState() override { return taskState; }
    bool IsSoundScanRunning() override { return scan; }
    int GetPartWindowMode() override { return partWindowMode; }
    // The pairs are (kind, part), and a part of -1 takes in all parts of the kind. The set is
    // sorted, so one call notes its parts in ascending order: with {2, 3} and {2, 4} dirty, kind 2
    // and part -1 note "main 3" and "main 4" and give 2.
    int RefreshViews(int kind, int part) override
    {
        int count = 0;
        for (auto it = dirty.begin(); it != dirty.end();) {
            if (it->first == kind && (part == -1 || it->second == part)) {
                actions.push_back((kind == 2 ? "main " : "sub ") + std::to_string(it->second));
                // The erased iterator is no longer valid, so the loop goes on from the one that
                // erase returns and advances by itself only when nothing was removed.
                it = dirty.erase(it);
                ++count;
            } else {
                ++it;
            }
        }
        return count;
    }
    bool IsPartPaneDirty() override { return partPane; }
    // Updating clears the flag, as refreshing a view erases its pair; otherwise a later round
    // would find the pane dirty again and the expected sequences would never come to rest.
    void UpdatePartPane(int code) override
    {
        partPane = false;
        actions.push_back("part pane " + std::to_string(code));
    }
    bool IsTrackPaneDirty() override { return trackPane; }
    void UpdateTrackPane(int code) override
    {
        trackPane = false;
        actions.push_back("track pane " + std::to_string(code));
    }
    bool IsTablePaneDirty() override { return tablePane; }
    void RefreshTablePane(int code) override
    {
        tablePane = false;
        actions.push_back("table pane " + std::to_string(code));
    }
    DWORD GetPendingTablePosition() override { return pending; }
    void ClearPendingTablePosition() override { pending = 0; }
    bool HasLookUpTableDialog() override { return dialog; }
    // Showing the position does not clear it. That takes a separate call of
    // ClearPendingTablePosition, so a test that finds pending at 0 knows that the tick made that
    // call too.
    void ShowLookUpTableDialog(int instrument, int part, int item) override
    {
        actions.push_back("table " + std::to_string(instrument) + "/" + std::to_string(part) + "/" +
                          std::to_string(item));
    }
    void RecheckConnections() override { actions.push_back("recheck"); }
    void SendConnectionChecks(bool repeat) override { actions.push_back(repeat ? "checks" : "checks once"); }

    // Both ends are included: DirtyMain(0, 23) marks 24 main views.
    void DirtyMain(int from, int to)
    {
        for (int part = from; part <= to; ++part)
            dirty.insert({2, part});
    }
    void DirtySub(std::initializer_list<int> subpages)
    {
        for (int subpage : subpages)
            dirty.insert({4, subpage});
    }

    // With 1 the ticks do their work; RestsWhileClosingOrScanning sets 11 to see them rest.
    int taskState = 1;
    bool scan = false;
    int partWindowMode = 0;
    std::set<std::pair<int, int>> dirty;
    bool partPane = false;
    bool trackPane = false;
    bool tablePane = false;
    DWORD pending = 0;
    bool dialog = false;
    std::vector<std::string> actions;
};

// Runs ticks, giving what each one did (its actions joined); the connection checks of every
// eighth tick only when asked.
std::vector<std::string> Ticks(DISPLAY_TIMER_STATE* state, FakeDisplay* host, int count, int* interval = nullptr,
                               bool withChecks = true)
{
    std::vector<std::string> ticks;
    for (int i = 0; i < count; ++i) {
        // The host gathers actions across calls, so the list is emptied before each tick to keep
        // one tick's work out of the next one's text.
        host->actions.clear();
        int ms = DisplayTimerTick(state, host);
        if (interval)
            *interval = ms;
        std::string text;
        // Only the exact text "checks" is left out; "checks once" would still show up in the
        // result.
        for (const std::string& action : host->actions)
            if (withChecks || action != "checks")
                text += (text.empty() ? "" : ", ") + action;
        ticks.push_back(text);
    }
    return ticks;
}

TEST(DisplayJobs, OneWindowPerPartServesEveryPartAndThePendingTablePosition)
{
    FakeDisplay host;
    host.DirtyMain(0, 23);
    host.DirtySub({0, 1, 2, 4, 5, 6, 7, 8});
    host.partPane = true;
    host.trackPane = true;
    host.tablePane = true;
    host.dialog = true;
    host.pending = PackTablePosition(2, 5, 17);
    DISPLAY_TIMER_STATE state;
    int interval = 0;
    // There are 35 ticks: 24 main views, 8 subpages, one for the part pane, one shared by the
    // track and table panes, and the table position last. The order is part of what is tested: the
    // main views are spread between the subpages and do not come in numerical order.
    const std::vector<std::string> expected = {
        "main 0",  "main 16", "main 3",  "sub 5",   "main 1",  "sub 1",   "main 17", "main 5",  "sub 4",
        "main 2",  "main 18", "sub 0",   "main 10", "main 4",  "sub 6",   "main 19", "main 11", "sub 8",
        "main 6",  "main 12", "sub 2",   "main 14", "main 7",  "sub 7",   "main 13", "main 15", "part pane -1",
        "main 8",  "main 9",  "track pane 69, table pane 69", "main 20", "main 21", "main 22", "main 23",
        "table 2/5/17",
    };
    // The checks are left out because they follow the tick count, not the dirty pages, and would
    // add text to every eighth entry.
    EXPECT_EQ(expected, Ticks(&state, &host, static_cast<int>(expected.size()), &interval, false));
    EXPECT_EQ(DISPLAY_TIMER_PARTS_MS, interval);
    EXPECT_TRUE(host.dirty.empty());
    EXPECT_EQ(0u, host.pending);
}

TEST(DisplayJobs, PartWindowModeOneFollowsTheSubpages)
{
    FakeDisplay host;
    host.partWindowMode = 1;
    host.DirtyMain(3, 4);
    host.DirtySub({0, 1, 2, 4, 5, 6, 7, 8});
    host.partPane = true;
    host.tablePane = true;
    host.dialog = true;
    host.pending = PackTablePosition(1, 3, 2);
    DISPLAY_TIMER_STATE state;
    int interval = 0;
    // Here both dirty main views go in a single tick, while the subpages still take one each. The
    // empty last entry shows that a tick does nothing once all is refreshed and the position is
    // shown.
    const std::vector<std::string> expected = {
        "main 3, main 4", "sub 5", "sub 4", "sub 0", "sub 8", "sub 1", "sub 6", "sub 7", "sub 2",
        "part pane -1",   "table pane 69", "table 1/3/2", "",
    };
    EXPECT_EQ(expected, Ticks(&state, &host, static_cast<int>(expected.size()), &interval, false));
    EXPECT_EQ(DISPLAY_TIMER_FOLLOW_MS, interval);
}

// Nothing dirty: each tick runs one whole round; the connections are rechecked every sixth round
// (one window per part) or every eleventh (Part Window Mode 1), the checks sent every eighth tick.
TEST(DisplayJobs, IdleRoundsRecheckTheConnections)
{
    struct Case {
        int partWindowMode;
        int every;
    };
    for (const Case& c : {Case{0, 6}, Case{2, 6}, Case{1, 11}}) {
        SCOPED_TRACE(c.partWindowMode);
        FakeDisplay host;
        host.partWindowMode = c.partWindowMode;
        DISPLAY_TIMER_STATE state;
        // The 24 ticks reach the first one where both events meet: in modes 0 and 2 the recheck
        // falls on 6, 12, 18 and 24, the checks on 8, 16 and 24, so tick 24 must give "recheck,
        // checks" in that order. In mode 1 the rechecks fall on 11 and 22 and never meet the
        // checks.
        std::vector<std::string> ticks = Ticks(&state, &host, 24);
        for (int i = 0; i < 24; ++i) {
            std::string expected = (i + 1) % c.every == 0 ? "recheck" : "";
            // The state's tick count starts at 64, a multiple of 8, so the first checks come on
            // the eighth tick: 64 + 7 + 1 = 72.
            if ((64 + i + 1) % 8 == 0)
                expected += expected.empty() ? "checks" : ", checks";
            EXPECT_EQ(expected, ticks[static_cast<size_t>(i)]) << "tick " << i + 1;
        }
    }
}

// A pending table position waits while the dialog has no window; an unknown job index starts the
// round again.
TEST(DisplayJobs, PendingPositionWaitsForTheDialog)
{
    FakeDisplay host;
    host.pending = PackTablePosition(1, 1, 1);
    DISPLAY_TIMER_STATE state;
    // Three idle ticks run whole rounds and pass the table job each time, yet the position must
    // survive them.
    Ticks(&state, &host, 3);
    EXPECT_EQ(PackTablePosition(1, 1, 1), host.pending);
    host.dialog = true;
    EXPECT_EQ((std::vector<std::string>{"table 1/1/1"}), Ticks(&state, &host, 1));
    // The restart must happen within the same tick: the one tick that follows already refreshes
    // main 0.
    state.Job = 99;
    host.DirtyMain(0, 0);
    EXPECT_EQ((std::vector<std::string>{"main 0"}), Ticks(&state, &host, 1));
}

// The sound module's part 0, sub-part 0 is a position too, and -1 (none) and the controllers' ids
// come back as they went in.
TEST(DisplayJobs, TablePositionsCarryPartZeroAndNone)
{
    struct Case {
        int instrument, part, item;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{0, -1, -1}, Case{3, 23, 4094}, Case{-103, 15, 0}, Case{-1, 0, -1}}) {
        SCOPED_TRACE(std::to_string(c.instrument) + "/" + std::to_string(c.part) + "/" + std::to_string(c.item));
        const DWORD position = PackTablePosition(c.instrument, c.part, c.item);
        // Zero stands for no pending position, so even 0/0/0 has to pack to something else.
        EXPECT_NE(0u, position);
        // No case uses 99, so an output that the unpacking leaves unwritten fails the comparison.
        int instrument = 99, part = 99, item = 99;
        ASSERT_TRUE(UnpackTablePosition(position, &instrument, &part, &item));
        EXPECT_EQ(c.instrument, instrument);
        EXPECT_EQ(c.part, part);
        EXPECT_EQ(c.item, item);
        FakeDisplay host;
        host.dialog = true;
        host.pending = position;
        DISPLAY_TIMER_STATE state;
        const std::vector<std::string> ticks = Ticks(&state, &host, 40);
        EXPECT_EQ(0u, host.pending);
        const std::string shown = "table " + std::to_string(c.instrument) + "/" + std::to_string(c.part) + "/" +
                                  std::to_string(c.item);
        // The search accepts the position in any of the 40 ticks; the order of jobs is tested
        // above.
        EXPECT_NE(std::find(ticks.begin(), ticks.end(), shown), ticks.end());
    }
    int a = 0, b = 0, c = 0;
    EXPECT_FALSE(UnpackTablePosition(0, &a, &b, &c));
}

TEST(DisplayJobs, RestsWhileClosingOrScanning)
{
    FakeDisplay host;
    // Without dirty views a tick would have nothing to do anyway, and the empty action list would
    // prove nothing.
    host.DirtyMain(0, 3);
    DISPLAY_TIMER_STATE state;
    host.taskState = 11;
    EXPECT_EQ(0, DisplayTimerTick(&state, &host));
    host.taskState = 1;
    host.scan = true;
    EXPECT_EQ(0, DisplayTimerTick(&state, &host));
    EXPECT_TRUE(host.actions.empty());
    // A resting tick must leave the state as it was: neither the tick count nor the job index
    // moves, so the sequence later starts from its beginning.
    EXPECT_EQ(64, state.Ticks);
    EXPECT_EQ(-1, state.Job);
}

} // namespace
