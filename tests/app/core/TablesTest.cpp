/*
 * Checks the operation mode and task state tables against literal copies of their rows, then the
 * code that depends on them. Each row's own number must equal its index, because callers index the
 * tables directly with the current mode or state. SetTaskState is tested for the busy and playing
 * flags it changes and for refusing numbers outside the table. The last test has several threads
 * index both tables while another thread keeps changing mode and state.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "CoreTestFixture.h"

TEST(ModeTables, RowsAreTheDocumentedOnes)
{
    struct ModeRow {
        const char* name;
        BYTE flags[12];
    } modes[] = {
        {"Play Styles (Style Control in Instrument)", {0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
        {"Play Styles (Style Control via MIDI THRU)", {1, 1, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0}},
        {"Editor Styles", {1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0}},
        {"Play Songs  (Song Control in Instrument)", {0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
        {"Play Songs  (Song Control via MIDI THRU)", {0, 1, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0}},
        {"Editor Songs", {0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0}},
        {"Sound Module (16 Parts Multi Timbral)", {0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
    };
    // A mode added to the table stops the build here until its expected row is added too.
    static_assert(sizeof modes / sizeof modes[0] == OperationModeCount);
    for (int m = 0; m < OperationModeCount; ++m) {
        const OPERATION_MODE_TYPE& row = OperationModeTable[m];
        SCOPED_TRACE(m);
        EXPECT_EQ(row.Mode, m);
        // Each mode has a bit of its own, so modes can be combined in a mask; mode 3 has bit value
        // 8.
        EXPECT_EQ(row.Bit, 1u << m);
        EXPECT_STREQ(row.Name, modes[m].name);
        // The name field is NUL up to its end.
        for (size_t i = std::strlen(row.Name); i < sizeof row.Name; ++i)
            EXPECT_EQ(row.Name[i], 0);
        for (int f = 0; f < 12; ++f)
            EXPECT_EQ(row.Flag(f), modes[m].flags[f]) << "flag " << f;
        // The named fields must agree with flags 0 to 7 in this order. Flags 8 to 11 are checked
        // through Flag() alone.
        const BYTE named[8] = {row.StyleParts,           row.ToneParts,  row.SongParts,
                               row.ThruProgramMessages,  row.ThruReceivedMessages,
                               row.InstrumentControlsParts, row.EditorMode, row.MapControllersThroughTables};
        for (int f = 0; f < 8; ++f)
            EXPECT_EQ(named[f], modes[m].flags[f]) << "named flag " << f;
        // An index just outside 0 to 11 must give 0 and not read a neighbouring field.
        EXPECT_EQ(row.Flag(-1), 0);
        EXPECT_EQ(row.Flag(12), 0);
    }

    // The position is the state number. State 7 is the one row that allows output but no input.
    struct StateRow {
        BYTE input;
        BYTE output;
    } states[] = {{0, 0}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {0, 0},
                  {0, 1}, {1, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
    static_assert(sizeof states / sizeof states[0] == TaskStateCount);
    for (int s = 0; s < TaskStateCount; ++s) {
        const TASK_STATE_TYPE& row = TaskStateTable[s];
        SCOPED_TRACE(s);
        EXPECT_EQ(row.State, s);
        EXPECT_EQ(row.InputAllowed, states[s].input);
        EXPECT_EQ(row.OutputAllowed, states[s].output);
        EXPECT_EQ(row.Reserved[0], s == 1 ? 1 : 0);
        EXPECT_EQ(row.Reserved[1], s == 1 ? 1 : 0);
    }
}

TEST(ModeTables, SetTaskStateSetsTheBusyAndPlayFlags)
{
    // In these cases 2 and 3 raise busy and leave playing as it was, 5 raises playing and leaves
    // busy, and the others clear both. The values before the call are chosen to show this: 5 is
    // tried with busy at 1 and at 0.
    struct Case {
        int state;
        BYTE busyBefore, playingBefore;
        BYTE busy, playing;
    } cases[] = {
        {2, 0, 1, 1, 1},  {3, 0, 0, 1, 0},  {5, 1, 0, 1, 1},  {5, 0, 0, 0, 1},  {1, 1, 1, 0, 0},
        {4, 1, 1, 0, 0},  {0, 1, 1, 0, 0},  {11, 1, 1, 0, 0}, {12, 1, 1, 0, 0},
    };
    CMiruvoApp app;
    for (const Case& c : cases) {
        app.m_Busy = c.busyBefore;
        app.m_Playing = c.playingBefore;
        app.SetTaskState(c.state);
        EXPECT_EQ(app.m_TaskState.load(), c.state);
        EXPECT_EQ(app.m_Busy.load(), c.busy) << c.state;
        EXPECT_EQ(app.m_Playing.load(), c.playing) << c.state;
    }
    // A state outside the table is refused: nothing can index past its end.
    for (int bad : {-1, 13, 1000}) {
        // State 5 is set first, so a refused number must leave both the state and the raised
        // playing flag untouched. 13 is the first number past the last state, 12.
        app.SetTaskState(5);
        app.SetTaskState(bad);
        EXPECT_EQ(app.m_TaskState.load(), 5);
        EXPECT_EQ(app.m_Playing.load(), 1);
    }
}

TEST(ModeTables, OtherThreadsReadModeAndStateWhileTheyChange)
{
    CMiruvoApp app;
    std::atomic<bool> stop{false};
    std::atomic<int> gated{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                // Mode and state are loaded separately and may belong to different steps of the
                // writer, but each must be a valid index by itself.
                int mode = app.GetOperationMode();
                int state = app.m_TaskState.load();
                if (TaskStateTable[state].InputAllowed && OperationModeTable[mode].ThruReceivedMessages)
                    gated.fetch_add(1);
            }
        });
    }
    // There are 7 modes and 13 states, with no common factor, so every one of the 91 pairs comes
    // up within 91 steps and 2000 steps repeat them many times.
    for (int i = 0; i < 2000; ++i) {
        app.m_Settings.m_OperationMode = i % OperationModeCount;
        app.SetTaskState(i % TaskStateCount);
    }
    // Has to come before the joins, since the readers loop until they see it.
    stop = true;
    for (std::thread& t : readers)
        t.join();
    SUCCEED();
}
