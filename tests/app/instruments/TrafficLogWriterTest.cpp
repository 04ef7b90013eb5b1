// The traffic-log writer: the lines a MIDI thread hands over reach the file whole and in order,
// written on the writer's thread; a writer held up costs lines (counted), not unbounded waits; the
// writer runs while logs are attached.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/instruments/TrafficLogWriter.h"
#include "platform/thread/ThreadMessages.h"
#include "tests/app/instruments/TrafficLogProbe.h"
#include "tests/support/TempFolder.h"

namespace {

using Bytes = std::vector<BYTE>;

struct Line {
    TrafficLogMessage kind;
    Bytes bytes;
    DWORD elapsed;
    bool hexadecimal;
};

std::string Expected(const Line& line)
{
    return std::string(TrafficLogMessageLine(line.kind, line.bytes.data(), static_cast<int>(line.bytes.size()),
                                             line.elapsed, line.hexadecimal)
                           .GetString());
}

void Write(CTrafficLog& log, const Line& line)
{
    log.WriteMessage(line.kind, line.bytes.data(), static_cast<int>(line.bytes.size()), line.elapsed, line.hexadecimal);
}

// A long message (through the log's ring) numbered n.
Line DataSet(int n)
{
    return {TrafficLogMessage::SentLong, {0xF0, 0x41, 0x10, 0x42, 0x12, static_cast<BYTE>(n & 0x7F), 0xF7},
            static_cast<DWORD>(n), true};
}

class TrafficLogWriterTest : public ::testing::Test {
protected:
    FILE* NewFile() { return std::fopen(m_Path.c_str(), "w"); }
    std::string Written() const { return ReadWholeFile(m_Path); }

    TempFolder m_Folder{"traffic-log"};
    std::string m_Path = m_Folder.File("log.csv");
};

} // namespace

TEST_F(TrafficLogWriterTest, LinesReachTheFileInOrderWrittenOnTheWritersThread)
{
    TrafficLogProbe probe;
    probe.SetSlotWaitBound(60000);  // a writer slow under load loses nothing here
    CTrafficLog log;
    ASSERT_TRUE(log.Attach(NewFile()));
    const DWORD writer = TrafficLogWriterThreadId();
    ASSERT_NE(0u, writer);
    EXPECT_NE(GetCurrentThreadId(), writer);

    // Texts, short messages in the thread message and long ones through the ring (more than it
    // holds), and the short piece of a long one.
    std::string expected = "header\n";
    log.WriteText("header\n");
    for (int i = 0; i < 300; ++i) {
        Line line;
        switch (i % 4) {
        case 0:
            line = {TrafficLogMessage::Received, {0x90, static_cast<BYTE>(i % 128), 0x64}, static_cast<DWORD>(61234 + i),
                    false};
            break;
        case 1:
            line = DataSet(i);
            break;
        case 2:
            line = {TrafficLogMessage::SentLong, {0x10, 0xF7}, static_cast<DWORD>(i), false};
            break;
        default:
            line = {TrafficLogMessage::Sent, {0xC3, static_cast<BYTE>(i % 128)}, static_cast<DWORD>(i), true};
            break;
        }
        Write(log, line);
        expected += Expected(line);
    }
    log.WriteText("\n ; end");
    expected += "\n ; end";
    EXPECT_EQ(0u, log.Dropped());
    log.Close();
    EXPECT_FALSE(log.IsOpen());
    // Close returns once the file is whole and closed.
    EXPECT_EQ(expected, Written());
    EXPECT_EQ(std::set<DWORD>{writer}, probe.Writers());
    // The last log closed: the writer has ended.
    EXPECT_EQ(0u, TrafficLogWriterThreadId());
}

TEST_F(TrafficLogWriterTest, AHeldUpWriterCostsLongLinesButNoFurtherWaits)
{
    TrafficLogProbe probe(true);
    probe.SetSlotWaitBound(1);
    CTrafficLog log;
    ASSERT_TRUE(log.Attach(NewFile()));
    std::string expected = Expected(DataSet(1));
    Write(log, DataSet(1));
    ASSERT_TRUE(probe.WaitHeld());  // the writer has taken message 1 and waits

    // 2 to 65 fill the ring; 66 waits for the slot of 2, gives up and overwrites it; from then on
    // nothing waits: 67 to 70 are dropped while the writer is held up.
    for (int n = 2; n <= 70; ++n)
        Write(log, DataSet(n));
    probe.Release();
    ASSERT_TRUE(TrafficLogWriterSync(10000));
    for (int n = 3; n <= 66; ++n)
        expected += Expected(DataSet(n));
    EXPECT_EQ(5u, log.Dropped());
    // The writer keeps up again: lines are taken as before.
    Write(log, DataSet(71));
    expected += Expected(DataSet(71));
    EXPECT_EQ(5u, log.Dropped());
    log.Close();
    EXPECT_EQ(expected, Written());
}

TEST_F(TrafficLogWriterTest, ShortLinesBeyondThePendingBoundAreDropped)
{
    TrafficLogProbe probe(true);
    probe.SetPendingMax(8);
    CTrafficLog log;
    ASSERT_TRUE(log.Attach(NewFile()));
    std::string expected;
    for (int i = 0; i < 21; ++i) {
        Line line{TrafficLogMessage::Received, {0xB0, 7, static_cast<BYTE>(i)}, static_cast<DWORD>(i), false};
        Write(log, line);
        if (i < 8)
            expected += Expected(line);
        if (i == 0)
            ASSERT_TRUE(probe.WaitHeld());
    }
    EXPECT_EQ(13u, log.Dropped());
    probe.Release();
    log.Close();
    EXPECT_EQ(expected, Written());
}

TEST_F(TrafficLogWriterTest, TheWriterRunsWhileALogIsAttached)
{
    TempFolder folder("traffic-logs");
    CTrafficLog first;
    CTrafficLog second;
    EXPECT_FALSE(first.Attach(nullptr));
    EXPECT_EQ(0u, TrafficLogWriterThreadId());
    ASSERT_TRUE(first.Attach(std::fopen(folder.File("1.csv").c_str(), "w")));
    const DWORD writer = TrafficLogWriterThreadId();
    ASSERT_TRUE(second.Attach(std::fopen(folder.File("2.csv").c_str(), "w")));
    EXPECT_EQ(writer, TrafficLogWriterThreadId());  // one writer for every log
    second.WriteText("two");
    first.WriteText("one");
    // Attaching another file closes the first one whole.
    ASSERT_TRUE(first.Attach(std::fopen(folder.File("3.csv").c_str(), "w")));
    EXPECT_EQ("one", ReadWholeFile(folder.File("1.csv")));
    first.Close();
    EXPECT_EQ(writer, TrafficLogWriterThreadId());
    second.Close();
    EXPECT_EQ("two", ReadWholeFile(folder.File("2.csv")));
    EXPECT_EQ(0u, TrafficLogWriterThreadId());
    EXPECT_FALSE(ThreadExists(writer));
    // A new log starts a new writer.
    ASSERT_TRUE(first.Attach(std::fopen(folder.File("4.csv").c_str(), "w")));
    EXPECT_NE(0u, TrafficLogWriterThreadId());
    EXPECT_NE(writer, TrafficLogWriterThreadId());
}
