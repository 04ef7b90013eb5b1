#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/application/ApplicationTestFixture.h"

TEST(ModeTables, EveryModeRowIsWellFormed)
{
    for (int m = 0; m < OperationModeCount; ++m) {
        const OPERATION_MODE_TYPE& row = OperationModeTable[m];
        SCOPED_TRACE(m);
        EXPECT_EQ(row.Mode, m);
        EXPECT_EQ(row.Bit, 1u << m);
        EXPECT_GT(std::strlen(row.Name), 0u);
        // The name field is NUL up to its end.
        for (size_t i = std::strlen(row.Name); i < sizeof row.Name; ++i)
            EXPECT_EQ(row.Name[i], 0);
        for (int other = 0; other < m; ++other)
            EXPECT_STRNE(row.Name, OperationModeTable[other].Name);
        // The flags by number are the named fields in their order, each 0 or 1.
        const BYTE named[12] = {row.StyleParts,          row.ToneParts,
                                row.SongParts,           row.ThruProgramMessages,
                                row.ThruReceivedMessages, row.InstrumentControlsParts,
                                row.EditorMode,          row.MapControllersThroughTables,
                                row.Flag8,               row.Flag9,
                                row.Flag10,              row.Flag11};
        for (int f = 0; f < 12; ++f) {
            EXPECT_EQ(row.Flag(f), named[f]) << "flag " << f;
            EXPECT_LE(row.Flag(f), 1) << "flag " << f;
        }
        EXPECT_EQ(row.Flag(-1), 0);
        EXPECT_EQ(row.Flag(12), 0);
    }
}

// What each mode lets the program do follows from what its name says.
TEST(ModeTables, EachModeDoesWhatItsNameSays)
{
    for (int m = 0; m < OperationModeCount; ++m) {
        const OPERATION_MODE_TYPE& row = OperationModeTable[m];
        const std::string name = row.Name;
        SCOPED_TRACE(name);
        const bool viaThru = name.find("via MIDI THRU") != std::string::npos;
        const bool editor = name.starts_with("Editor");
        const bool play = name.starts_with("Play");
        const bool soundModule = name.starts_with("Sound Module");
        const bool inInstrument = name.find("in Instrument") != std::string::npos || soundModule;
        const bool styles = name.find("Styles") != std::string::npos;
        const bool songs = name.find("Songs") != std::string::npos;
        EXPECT_TRUE(viaThru || editor || inInstrument);

        // Received messages pass through, and controllers go through the look-up tables, only
        // while the user plays through the program's THRU.
        EXPECT_EQ(row.ThruReceivedMessages, viaThru);
        EXPECT_EQ(row.MapControllersThroughTables, viaThru);
        // The instrument controls its parts itself, or the program's own messages go to THRU.
        EXPECT_EQ(row.InstrumentControlsParts, inInstrument);
        EXPECT_EQ(row.ThruProgramMessages, !inInstrument);
        EXPECT_EQ(row.EditorMode, editor);
        EXPECT_EQ(row.Flag8, editor);
        // The program drives style parts or song parts; the sound module plays song parts.
        EXPECT_EQ(row.StyleParts, styles && !inInstrument);
        EXPECT_EQ(row.SongParts, (songs && !inInstrument) || soundModule);
        EXPECT_EQ(row.ToneParts, play);
        EXPECT_EQ(row.Flag9 + row.Flag10 + row.Flag11, 0);
    }
    // Two modes for each way of playing styles and songs, and the sound module.
    EXPECT_EQ(OperationModeCount, 7);
}

TEST(ModeTables, TaskStatesOpenAndCloseMidiInputAndOutput)
{
    // Start-up, leaving a mode, converting styles, exporting, closing and the unused last state
    // take nothing in and send nothing; loading a performance sends but takes nothing in.
    const int closed[] = {0, 6, 9, 10, 11, 12};
    const int sendOnly[] = {7};
    for (int s = 0; s < TaskStateCount; ++s) {
        const TASK_STATE_TYPE& row = TaskStateTable[s];
        SCOPED_TRACE(s);
        EXPECT_EQ(row.State, s);
        bool isClosed = std::find(std::begin(closed), std::end(closed), s) != std::end(closed);
        bool isSendOnly = std::find(std::begin(sendOnly), std::end(sendOnly), s) != std::end(sendOnly);
        EXPECT_EQ(row.InputAllowed, isClosed || isSendOnly ? 0 : 1);
        EXPECT_EQ(row.OutputAllowed, isClosed ? 0 : 1);
        EXPECT_EQ(row.Reserved[0], s == 1 ? 1 : 0);
        EXPECT_EQ(row.Reserved[1], s == 1 ? 1 : 0);
    }
}

TEST(ModeTables, SetTaskStateSetsTheBusyAndPlayFlags)
{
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
        app.SetTaskState(5);
        app.SetTaskState(bad);
        EXPECT_EQ(app.m_TaskState.load(), 5);
        EXPECT_EQ(app.m_Playing.load(), 1);
    }
}

// Readers on other threads index the tables with what they read while the user-interface thread
// changes mode and state; under the thread sanitizer this also shows the reads are race-free.
TEST(ModeTables, OtherThreadsReadModeAndStateWhileTheyChange)
{
    CMiruvoApp app;
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<int> outside{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                int mode = app.GetOperationMode();
                int state = app.m_TaskState.load();
                if (!IsValidOperationMode(mode) || !IsValidTaskState(state)) {
                    outside.fetch_add(1);
                    continue;
                }
                if (OperationModeTable[mode].Mode != mode || TaskStateTable[state].State != state)
                    outside.fetch_add(1);
                reads.fetch_add(1);
            }
        });
    }
    for (int i = 0; i < 2000; ++i) {
        app.m_Settings.m_OperationMode = i % OperationModeCount;
        app.SetTaskState(i % TaskStateCount);
        app.SetTaskState(-1 - i);  // refused: never seen by a reader
    }
    while (reads.load() < 100)
        std::this_thread::yield();
    stop = true;
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(outside.load(), 0);
}
