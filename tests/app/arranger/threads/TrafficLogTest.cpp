// The IN and OUT traffic logs of the MIDI threads: their files, their lines, their life.
#include <gtest/gtest.h>

#include "tests/app/arranger/threads/ThreadTestSupport.h"
#include "tests/app/instruments/TrafficLogProbe.h"

namespace {

class TrafficLogTest : public MidiThreadsTest {
protected:
    // The folder ends in "/" because InPath and OutPath append the file name directly, and that
    // name begins with a space. THRU is switched on here so that a received note also goes out,
    // which GoldenLines relies on to fill both logs from a single note.
    void SetUp() override
    {
        MidiThreadsTest::SetUp();
        m_App.m_LogFolder = m_World.Folder().Path() + "/Logs/";
        PrepareArranger();
        SetMode(OPERATION_MODE_STYLES_THRU);
        ThruOn(m_QL);
    }
    std::string InPath() { return m_App.m_LogFolder + " QL-4m IN.csv"; }
    std::string OutPath() { return m_App.m_LogFolder + " QL-4m OUT.csv"; }
};

// One received note on MIDI channel 1 and the same sent, at 1:01.234 after the start.
TEST_F(TrafficLogTest, GoldenLines)
{
    m_App.m_Settings.m_LogfileHex = 1;
    ManualClock& clock = m_World.UseManualClock();
    // The start time is taken after the manual clock is in place, so the logged time is exactly
    // the advance: 61234 ms is 1 min, 1 s and 234 ms. The IN log prints it as 1:01:234 and the OUT
    // log as 01:01:234.
    m_App.m_StartTime.store(timeGetTime());
    clock.Advance(61234);
    PostIn(m_QL, TM_IN_LOG_FILE, 1, 0);
    ASSERT_TRUE(m_QL.PostToOutput(TM_OUT_LOG_FILE, 1, 0));
    SyncOutput(m_QL);
    Play(m_QL, "QL-4m", {0x90, 0x3C, 0x64});
    // The note has to reach the peer before the sync, otherwise the OUT file could be read before
    // its line exists.
    ASSERT_TRUE(m_QLPeer->WaitForTrace(1));
    SyncOutput(m_QL);
    // Status 90 is channel 1. The IN line counts channels from 0 and prints "Ch 0", while the OUT
    // line counts from 1 and prints "Ch 1". An IN record also has a line break between its leading
    // ";" and its time.
    EXPECT_EQ("\n ; m : s : ms ; ; ; Channel ; Type; Value; Status ; Data1; Data2;\n"
              "\n    ;\n ; 1:01:234 ;   ;  <<==  ; Ch 0;NOTE ON;C 4; 90; 3C; 64",
              ReadWholeFile(InPath()));
    EXPECT_EQ(" 01:01:234; ; m : s : ms ; ; Channel ; Type; Value; Status ; Data1; Data2;\n"
              "\n    ; 01:01:234; ;   ==>>   ;Ch 1;NOTE ON;C 4; 90; 3C; 64",
              ReadWholeFile(OutPath()));
    // A long message, decimal.
    m_App.m_Settings.m_LogfileHex = 0;
    const BYTE dataSet[11] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x19, 0x64, 0x32, 0xF7};
    MIDI_MESSAGE message;
    MidiMessageSet(&message, dataSet, 11);
    m_QL.SendMessage(&message, -1, -1, -1, 0);
    SyncOutput(m_QL);
    std::string out = ReadWholeFile(OutPath());
    // Decimal bytes are padded to three digits, so 0x41 becomes 065 and 0x32 becomes 050. Cutting
    // at the last record start leaves out the hex lines written earlier to the same file.
    EXPECT_EQ("\n    ; 01:01:234; ;   ==>>   ; --;SYS-EX;; 240 ; 065 ; 016 ; 066 ; 018 ; 064 ; 017 ; 025 ; 100 ; "
              "050 ; 247 ",
              out.substr(out.rfind("\n    ;")));
}

TEST_F(TrafficLogTest, ASecondLogGetsUnderscoresAndAnOpenLogStays)
{
    PostIn(m_QL, TM_IN_LOG_FILE, 1, 0);
    ASSERT_TRUE(FileExists(InPath().c_str()));
    PostIn(m_QL, TM_IN_LOG_FILE, 1, 0);  // open already: kept
    EXPECT_FALSE(FileExists((InPath() + "_").c_str()));
    // Message value 2 ends the current log, so the next 1 has to open a new one. The earlier file
    // still exists by then, and each reopening adds one underscore: first "_", then "__".
    PostIn(m_QL, TM_IN_LOG_FILE, 2, 0);
    PostIn(m_QL, TM_IN_LOG_FILE, 1, 0);
    PostIn(m_QL, TM_IN_LOG_FILE, 2, 0);
    PostIn(m_QL, TM_IN_LOG_FILE, 1, 0);
    EXPECT_TRUE(FileExists((InPath() + "_").c_str()));
    EXPECT_TRUE(FileExists((InPath() + "__").c_str()));
    EXPECT_EQ(std::string(InPath() + "__"), std::string(m_QL.GetInputThread()->GetInputLogPath().GetString()));

    ASSERT_TRUE(m_QL.PostToOutput(TM_OUT_LOG_FILE, 1, 0));
    ASSERT_TRUE(m_QL.PostToOutput(TM_OUT_LOG_FILE, 1, 0));
    SyncOutput(m_QL);
    EXPECT_EQ(OutPath(), std::string(m_QL.GetOutputThread()->GetLogPath().GetString()));
    EXPECT_FALSE(FileExists((OutPath() + "_").c_str()));
}

TEST_F(TrafficLogTest, AskedForTheFileOrCancelled)
{
    std::string chosen = m_World.File("chosen.csv");
    // One answer is scripted for two dialogs. The IN request uses it up, and the OUT request finds
    // the queue empty, which counts as a cancel.
    m_App.m_SaveAnswers.push_back(chosen);
    PostIn(m_QL, TM_IN_LOG_FILE, 1, 1);
    EXPECT_EQ(chosen, std::string(m_QL.GetInputThread()->GetInputLogPath().GetString()));
    ASSERT_TRUE(m_QL.PostToOutput(TM_OUT_LOG_FILE, 1, 1));  // cancelled: no log
    SyncOutput(m_QL);
    EXPECT_TRUE(m_QL.GetOutputThread()->GetLogPath().IsEmpty());
    auto dialogs = m_App.SaveDialogs();
    ASSERT_EQ(2u, dialogs.size());
    // The record is the title, "|" and the initial name; nothing follows the bar because no
    // initial name was proposed.
    EXPECT_EQ("Select the LogFile to save the MIDI Messages received|", dialogs[0]);
}

TEST_F(TrafficLogTest, MarkersAndEmptyLines)
{
    PostIn(m_QL, TM_IN_LOG_FILE, 1, 0);
    PostIn(m_QL, TM_IN_LOG_FILE, 3, 7);
    // Number 7 writes a marker text, but 30 must give a line with a time and no text. The fake
    // would answer "Marker 30" if it were asked, so the ending " ; " shows that no marker text was
    // written.
    PostIn(m_QL, TM_IN_LOG_FILE, 3, 30);
    std::string text = ReadWholeFile(InPath());
    EXPECT_NE(std::string::npos, text.find(" ; Marker 7"));
    // Stops the test on a shorter text, where size() - 3 would wrap around and substr would throw.
    ASSERT_GE(text.size(), 3u);
    EXPECT_EQ(" ; ", text.substr(text.size() - 3));  // the empty line, time-stamped
}

// The OUT log is closed when the output thread ends.
TEST_F(TrafficLogTest, TheOutputThreadsEndClosesItsLog)
{
    ASSERT_TRUE(m_QL.PostToOutput(TM_OUT_LOG_FILE, 1, 0));
    SyncOutput(m_QL);
    // Shows that the log is open before the stop, so the count of 0 afterwards means it was really
    // closed.
    ASSERT_EQ(1, OpenDescriptors(OutPath()));
    m_QL.StopMidiThreads(true, &m_App);
    EXPECT_EQ(0, OpenDescriptors(OutPath()));
    std::string text = ReadWholeFile(OutPath());
    EXPECT_NE(std::string::npos, text.find("; Terminate the Output Thread"));
    EXPECT_NE(std::string::npos, text.find(";   => Terminate the thread"));
}

// A burst into both threads, and the threads stop at once: every line of it is in the logs, and
// none was written on a MIDI thread.
TEST_F(TrafficLogTest, TheLastLinesOfABurstReachTheLogsWhenTheThreadsStop)
{
    TrafficLogProbe probe;
    probe.SetSlotWaitBound(60000);  // a writer slow under load loses nothing here
    m_App.m_Settings.m_LogfileHex = 1;
    PostIn(m_QL, TM_IN_LOG_FILE, 1, 0);
    ASSERT_TRUE(m_QL.PostToOutput(TM_OUT_LOG_FILE, 1, 0));
    SyncOutput(m_QL);
    const DWORD writer = TrafficLogWriterThreadId();
    // The ids are copied while both threads run, so the comparison at the end needs no thread
    // object after the stop.
    const std::set<DWORD> midiThreads{m_QL.GetInputThread()->m_nThreadID, m_QL.GetOutputThread()->m_nThreadID};

    // Notes as received into the input thread (their THRU copies go out as well), program changes
    // on channel 16 and data sets through the output thread.
    constexpr int kNotes = 300;
    constexpr int kPrograms = 300;
    constexpr int kDataSets = 100;
    // A short message is packed with the status in the low byte, then the two data bytes. The last
    // note has i = 299, and 299 % 128 = 43, which is the 2B looked for below.
    for (int i = 0; i < kNotes; ++i)
        ASSERT_TRUE(m_QL.PostToInput(MM_MIM_DATA, 0, 0x90 | (i % 128) << 8 | 0x64 << 16));
    // Channel 16 keeps these lines apart from the THRU copies of the notes, which land in the same
    // OUT log on channel 1.
    for (int i = 0; i < kPrograms; ++i)
        ASSERT_TRUE(m_QL.PostToOutput(TM_OUT_SHORT_MESSAGE, 2, 0xCF | (i % 128) << 8));
    // With 100 messages the counter stays below 0x80, as a data byte must; the last one is 99,
    // logged as 63.
    for (int i = 0; i < kDataSets; ++i) {
        const BYTE dataSet[11] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x19, static_cast<BYTE>(i), 0x00, 0xF7};
        MIDI_MESSAGE message;
        MidiMessageSet(&message, dataSet, 11);
        m_QL.SendMessage(&message, -1, -1, -1, 0);
    }
    // There is no SyncOutput before this call, so lines may still be waiting when the threads are
    // told to end.
    m_QL.StopMidiThreads(true, &m_App);

    // Splits a log at its record starts and keeps the records containing the mark. The header
    // before the first start is dropped and the last record runs to the end of the text. Searching
    // from at + 1 avoids finding the same start again.
    auto lines = [](const std::string& text, const std::string& mark) {
        std::vector<std::string> found;
        for (size_t at = text.find("\n    ;"); at != std::string::npos;) {
            size_t next = text.find("\n    ;", at + 1);
            std::string line = text.substr(at, next == std::string::npos ? std::string::npos : next - at);
            if (line.find(mark) != std::string::npos)
                found.push_back(line);
            at = next;
        }
        return found;
    };
    std::vector<std::string> notes = lines(ReadWholeFile(InPath()), "<<==");
    ASSERT_EQ(static_cast<size_t>(kNotes), notes.size());
    EXPECT_NE(std::string::npos, notes.back().find("; 90; 2B; 64")) << notes.back();
    const std::string out = ReadWholeFile(OutPath());
    std::vector<std::string> programs = lines(out, "Ch 16;");
    ASSERT_EQ(static_cast<size_t>(kPrograms), programs.size());
    EXPECT_NE(std::string::npos, programs.back().find("; CF; 2B")) << programs.back();
    std::vector<std::string> dataSets = lines(out, "SYS-EX");
    ASSERT_EQ(static_cast<size_t>(kDataSets), dataSets.size());
    EXPECT_NE(std::string::npos, dataSets.back().find("; 19 ; 63 ; ")) << dataSets.back();
    EXPECT_NE(std::string::npos, out.find(";   => Terminate the thread"));

    ASSERT_NE(0u, writer);
    // Comparing whole sets proves that exactly one thread wrote, and the next check that it was
    // neither MIDI thread.
    EXPECT_EQ(std::set<DWORD>{writer}, probe.Writers());
    EXPECT_EQ(0u, midiThreads.count(writer));
}

// While logging is on, the threads open their logs when they are bound.
TEST_F(TrafficLogTest, LoggingOpensTheLogsAtInitialisation)
{
    // Must be set before TM_IN_INIT is posted, as the log is opened while that message is handled.
    m_App.m_Logging.store(true);
    PostIn(m_QL, TM_IN_INIT, 0, 1);
    EXPECT_EQ(InPath(), std::string(m_QL.GetInputThread()->GetInputLogPath().GetString()));
    std::string text = ReadWholeFile(InPath());
    EXPECT_NE(std::string::npos, text.find("  MIDI IN:\x8D;QL-4m: ; Init Thread;ThreadPrio:"));
    m_App.m_Logging.store(false);
}

} // namespace
