/*
 * Tests the single global log file: how its run folder is named, what each line looks like, and
 * how starting, writing and stopping behave in unusual orders. The fixture replaces the clock, so
 * both the folder name and the time in each line are fixed in advance. Starting creates a folder
 * named by tool and local time, writes go to the file inside it, and stopping ends that run. Since
 * the log is shared by the whole process, further tests race writers against restarts and send
 * general log output into the file through a sink.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SuiteTestHelpers.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "suite/Miruvo.h"
#include "tests/support/TestWorld.h"

namespace fs = std::filesystem;

namespace {

// The base class is constructed first, so m_World exists when the references below are bound to
// its clock, folder and message boxes. The test does not own these objects.
class LogFileTest : public WorldTest {
protected:
    void SetUp() override
    {
        // Two separate settings: the millisecond count drives the time shown in each line, the
        // local time names the run folder.
        m_Clock.SetMilliseconds(1000000);
        SYSTEMTIME t;
        t.wYear = 2026;
        t.wMonth = 12;
        t.wDay = 13;
        t.wHour = 14;
        t.wMinute = 5;
        t.wSecond = 9;
        m_Clock.SetLocalTime(t);
    }

    // Starts the log under the test's folder; the file path.
    CString Start(CString directory, int* startTime = nullptr)
    {
        CString path, run;
        LogFileStart(true, &directory, "VEXA", &path, &run, startTime);
        return path;
    }

    ManualClock& m_Clock = m_World.UseManualClock();
    TempFolder& m_Folder = m_World.Folder();
    ScriptedMessageBoxes& m_Boxes = m_World.Boxes();
};

} // namespace

TEST_F(LogFileTest, RunFolderIsNamedByToolAndStartTime)
{
    const std::string base = m_Folder.Path() + "/Logs";
    // With or without a closing slash the result has to be the same, with no doubled separator.
    for (std::string directory : {base, base + "/"}) {
        CString dir = directory.c_str();
        CString work, run;
        LogFilePathCreate(&dir, "VEXA", &work, &run);
        EXPECT_EQ(std::string(work), base + "/Logfiles");
        EXPECT_EQ(std::string(run), base + "/Logfiles/VEXA 2026-12-13 14-05-09/");
        EXPECT_TRUE(fs::is_directory(base + "/Logfiles"));  // the directory with its parents
        EXPECT_FALSE(fs::exists(std::string(run)));         // the run folder is made by the start
    }
    // A directory ending in a backslash counts as ending in a separator as well.
    CString dir = (m_Folder.Path() + "/Other\\").c_str();
    CString work, run;
    LogFilePathCreate(&dir, "VEXA", &work, &run);
    // The returned text keeps the backslash as it was given, while the folder on disk is created
    // below Other.
    EXPECT_EQ(std::string(work), m_Folder.Path() + "/Other\\Logfiles");
    EXPECT_TRUE(fs::is_directory(m_Folder.Path() + "/Other/Logfiles"));
    EXPECT_EQ(m_Boxes.Count(), 0u);
}

TEST_F(LogFileTest, EmptyDirectoryReusesTheWorkFolder)
{
    CString dir;
    // With no directory, the old time stamp at the end of the work path is exchanged for the new
    // one. It is 20 characters long with its slash, so everything before it, tool name included,
    // is kept.
    CString work = "/somewhere/Logfiles/VEXA 2020-01-02 03-04-05/";
    CString run;
    LogFilePathCreate(&dir, "VEXA", &work, &run);
    EXPECT_EQ(std::string(run), "/somewhere/Logfiles/VEXA 2026-12-13 14-05-09/");
    EXPECT_EQ(std::string(work), "/somewhere/Logfiles/VEXA 2020-01-02 03-04-05/");

    // Five characters are fewer than the 20 to be cut off, so nothing remains of the old path and
    // the result is the time stamp alone.
    CString shortWork = "short";
    LogFilePathCreate(&dir, "VEXA", &shortWork, &run);
    EXPECT_EQ(std::string(run), "2026-12-13 14-05-09/");
    EXPECT_FALSE(fs::exists("/somewhere"));
}

TEST_F(LogFileTest, UncreatableLogFolderIsReported)
{
    // A regular file in the place of a parent folder makes creating the directory fail.
    std::ofstream(m_Folder.Path() + "/file") << "x";
    CString dir = (m_Folder.Path() + "/file").c_str();  // a file, not a folder
    CString path = Start(dir);
    const std::string work = m_Folder.Path() + "/file/Logfiles";
    // The start does not give up after the first failure but still tries to open the file, hence
    // two boxes. The assertion is fatal because the lines below index into the list.
    ASSERT_EQ(m_Boxes.Count(), 2u);
    EXPECT_EQ(m_Boxes.Shown()[0].text,
              "Cannot create directory \"" + work + "\" to write the logfile.\nLogfile will not be generated!");
    EXPECT_EQ(m_Boxes.Shown()[1].text, "Cannot open logfile\n\"" + work +
                                           "/VEXA 2026-12-13 14-05-09/Logfile.csv\"\nto write the data.\n"
                                           "Logfile will be disabled!");
    EXPECT_EQ(m_Boxes.Shown()[1].type, MB_OK);
    LogFileWrite("nothing\n");  // no log: nothing happens
}

TEST_F(LogFileTest, LinesCarryTheTimeSinceTheStart)
{
    int start = 0;
    CString path = Start(m_Folder.Path().c_str(), &start);
    EXPECT_EQ(std::string(path), m_Folder.Path() + "/Logfiles/VEXA 2026-12-13 14-05-09/Logfile.csv");
    EXPECT_EQ(start, 1000000);
    EXPECT_EQ(m_Boxes.Count(), 0u);

    LogFileWrite("first\n");
    // 65 minutes and 3.5 seconds. Minutes are not carried into hours, so the line shows 65:03:500.
    m_Clock.Advance(65 * 60000 + 3500);
    // The second argument adds an empty line after the text, whereas empty text gives an empty
    // line without a time.
    LogFileWrite("second\n", true);
    LogFileWrite("");
    m_Clock.Advance(999);
    // The percent sign must arrive unchanged, which shows that the text is not taken as a format
    // string. The added 999 ms turn 3500 into 4499.
    LogFileWrite("100% done\n");
    EXPECT_EQ(ReadWholeFile(std::string(path)),  // flushed after every timed line
              ";  0:00:000  ; ;first\n"
              ";  65:03:500  ; ;second\n\n"
              "\n"
              ";  65:04:499  ; ;100% done\n");

    LogFileStop();
    LogFileWrite("after the stop\n");
    LogFileStop();
    EXPECT_EQ(ReadWholeFile(std::string(path)).find("after"), std::string::npos);
}

TEST_F(LogFileTest, StartWhileOpenChangesNothing)
{
    CString path = Start(m_Folder.Path().c_str());
    CString dir = (m_Folder.Path() + "/elsewhere").c_str();
    CString secondPath = "untouched", run = "untouched";
    int start = -1;
    m_Clock.Advance(5000);
    LogFileStart(true, &dir, "VEXA", &secondPath, &run, &start);
    // The outputs keep their initial values, so a caller cannot take them for the data of a new
    // run.
    EXPECT_EQ(secondPath, "untouched");
    EXPECT_EQ(run, "untouched");
    EXPECT_EQ(start, -1);
    LogFileStart(false, &dir, "VEXA", &secondPath, &run, &start);
    EXPECT_EQ(start, -1);
    EXPECT_FALSE(fs::exists(m_Folder.Path() + "/elsewhere"));
    LogFileWrite("still the first\n");
    // The time still counts from the first start, 5000 ms earlier.
    EXPECT_EQ(ReadWholeFile(std::string(path)), ";  0:05:000  ; ;still the first\n");
}

TEST_F(LogFileTest, SecondStartWithinTheSameSecondFindsItsFolderTaken)
{
    CString first = Start(m_Folder.Path().c_str());
    LogFileStop();
    // 300 ms later the local time is still the same second, so the folder name is the same as
    // before.
    m_Clock.Advance(300);
    int start = 0;
    CString second = Start(m_Folder.Path().c_str(), &start);
    EXPECT_EQ(second, first);
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.LastText(),
              "Cannot open logfile\n\"" + std::string(second) + "\"\nto write the data.\nLogfile will be disabled!");
    EXPECT_EQ(start, 1000300);  // the start time is taken all the same
    LogFileWrite("lost\n");
    EXPECT_EQ(ReadWholeFile(std::string(first)), "");  // the earlier file is not replaced

    // A second later a new run folder opens.
    m_Clock.Advance(1000);
    SYSTEMTIME t;
    GetLocalTime(&t);
    // The folder name comes from the local time, so the test moves its second from 9 to 10 itself.
    t.wSecond = 10;
    m_Clock.SetLocalTime(t);
    CString third = Start(m_Folder.Path().c_str());
    EXPECT_EQ(std::string(third), m_Folder.Path() + "/Logfiles/VEXA 2026-12-13 14-05-10/Logfile.csv");
    LogFileWrite("found\n");
    EXPECT_EQ(ReadWholeFile(std::string(third)), ";  0:00:000  ; ;found\n");
}

TEST_F(LogFileTest, WritesFromOtherThreadsRaceStopAndStartSafely)
{
    // Writers keep writing while the log stops and starts 21 times. Each run is held open until a
    // writer's line is in its file, so every run is raced; every line of every run must be whole.
    std::atomic<bool> running{true};
    std::vector<std::thread> writers;
    for (int w = 0; w < 3; ++w)
        writers.emplace_back([&running, w] {
            CString line;
            line.Format("writer %d\n", w);
            while (running)
                LogFileWrite(line);
        });
    auto holdUntilWritten = [](const CString& path) {
        // The limit turns a log that never gets a line into a failed check below instead of a test
        // that hangs.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (ReadWholeFile(std::string(path)).empty() && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
    };
    holdUntilWritten(Start(m_Folder.Path().c_str()));
    for (int i = 0; i < 20; ++i) {
        LogFileStop();
        SYSTEMTIME t;
        GetLocalTime(&t);
        t.wMinute = static_cast<WORD>(10 + i);  // a new run folder each time
        m_Clock.SetLocalTime(t);
        holdUntilWritten(Start(m_Folder.Path().c_str()));
    }
    // Writers leave their loop on this flag and must be joined before the vector is destroyed,
    // since destroying a joinable thread ends the process. An assertion that returns early must
    // therefore not be placed above this point.
    running = false;
    for (std::thread& t : writers)
        t.join();
    LogFileStop();
    EXPECT_EQ(m_Boxes.Count(), 0u);
    int runs = 0;
    for (const auto& entry : fs::directory_iterator(m_Folder.Path() + "/Logfiles")) {
        ++runs;
        std::ifstream in(entry.path() / "Logfile.csv");
        std::string line;
        int lines = 0;
        while (std::getline(in, line)) {
            ++lines;
            // The millisecond clock stands still, so every line has the same time. The prefix is
            // 23 characters and the writer's digit makes 24; a torn or mixed line fails one of the
            // two conditions.
            EXPECT_TRUE(line.rfind(";  0:00:000  ; ;writer ", 0) == 0 && line.size() == 24) << line;
        }
        EXPECT_GT(lines, 0) << entry.path();
    }
    // The first start plus 20 restarts, each with its own minute and so its own folder.
    EXPECT_EQ(runs, 21);
}

TEST_F(LogFileTest, TheOneLogWritesIntoTheFileThroughItsSink)
{
    CString path = Start(m_Folder.Path().c_str());
    CLogFileSink sink;
    ILogSink* previous = SetLogSink(&sink);
    LogWrite(LogCategory::General, "  Initialization of Main Frame\n");
    m_Clock.Advance(1500);
    // The sink has to add the missing line end, otherwise the next message would continue on the
    // same line.
    LogWrite(LogCategory::Thread, "A wait without time limit ended after %u ms", 60000u);  // no line end of its own
    LogWrite(LogCategory::General, "%s", "");  // a blank line
    // Bytes above 7F have to reach the file unchanged.
    LogWrite(LogCategory::Midi, "  MIDI PROCESS:\x8D %s: \x90Terminate Thread   \n", "QL-4m");
    // The sink is a local object, so the previous one must be back in place before the test ends.
    SetLogSink(previous);
    LogWrite(LogCategory::General, "not in the file\n");
    EXPECT_EQ(ReadWholeFile(std::string(path)),
              ";  0:00:000  ; ;  Initialization of Main Frame\n"
              ";  0:01:500  ; ;A wait without time limit ended after 60000 ms\n"
              "\n"
              ";  0:01:500  ; ;  MIDI PROCESS:\x8D QL-4m: \x90Terminate Thread   \n");
}

TEST(NameOfTool, StartsEmptyAndIsWritable)
{
    EXPECT_TRUE(NameOfTool.IsEmpty());
    NameOfTool = "VEXA";
    EXPECT_EQ(NameOfTool, "VEXA");
    // The variable is global, so it is emptied again for whatever runs after this test.
    NameOfTool.Empty();
}
