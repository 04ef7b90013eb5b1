// The developer tools: the sound scan's steps and its two writers, the scan against the simulated
// arranger on a manual clock, and the conversion check of a style folder with its statistics.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "app/application/CSoundScan.h"
#include "app/application/CStyleFolderCheck.h"
#include "app/shared/TaskState.h"
#include "tests/app/application/AppTestSupport.h"
#include "tests/peers/CQLArrangerPeer.h"
#include "tests/stylelib/StyleFileBuilder.h"
#include "tests/support/TempFolder.h"

namespace {

const std::string kHeader = "short PatchChartGlobal[128][128][128] =\n{  /* Patch Chart */\n";

// A scan opened in a temporary folder, continued from a key.
struct ScanAt {
    ScanAt(BYTE msb, BYTE lsb, BYTE program, int unassigned = 0)
    {
        EXPECT_TRUE(scan.Open(path.c_str()));
        scan.SetKey({msb, lsb, program}, unassigned);
    }
    // The text after the header, once the scan is closed.
    std::string Text()
    {
        scan.Close(nullptr);
        std::string text = ReadWholeFile(path);
        EXPECT_EQ(0u, text.find(kHeader));
        return text.substr(std::min(text.size(), kHeader.size()));
    }
    TempFolder folder{"scan"};
    std::string path = folder.File("PatchChart.h");
    CSoundScan scan;
};

CString GmName(int program)
{
    return program == 117 ? CString("Melodic Tom") : CString("------");
}

TEST(SoundScan, StepsWriteTheTableAroundEachKey)
{
    struct Case {
        const char* name;
        SOUND_SCAN_KEY from;
        int unassigned;
        SOUND_SCAN_KEY next;
        bool rowStart;
        bool completed;
        std::string text;
    };
    const Case cases[] = {
        {"the first key", {111, 0, 116}, 0, {111, 1, 116}, false, false, ","},
        {"the end of a row", {111, 127, 116}, 0, {112, 0, 116}, true, false, "}, /*CC00 111*/\n      /*112*/ {"},
        {"the end of a block", {127, 127, 116}, 3, {0, 0, 117}, true, false,
         "}  /*CC00 127*/\n   }; /* PC 116 ; 3 unassigned  */\n    /*** ***/\n\n"
         "\n   short PatchChartGlobal117[128][128] =  \n   {  /* PC = 117 ;  GM Sound \"Melodic Tom\"  */\n      /*  0*/ {"},
        {"a block without a General MIDI name", {127, 127, 117}, 0, {0, 0, 118}, true, false,
         "}  /*CC00 127*/\n   }; /* PC 117 ; 0 unassigned  */\n    /*** ***/\n\n"
         "\n   short PatchChartGlobal118[128][128] =  \n   {  /* PC = 118 ;  GM Sound \"------\"  */\n      /*  0*/ {"},
        {"the last key", {127, 127, 127}, 5, {127, 127, 127}, false, true,
         "}  /*CC00 127*/\n   }; /* PC 127 ; 5 unassigned  */\n    /*** ***/\n\n\n}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScanAt at(c.from.MSB, c.from.LSB, c.from.Program, c.unassigned);
        SOUND_SCAN_STEP step = at.scan.Advance(GmName);
        EXPECT_EQ(step.Completed, c.completed);
        EXPECT_EQ(step.RowStart, c.rowStart);
        if (!c.completed) {
            EXPECT_EQ(step.Key.MSB, c.next.MSB);
            EXPECT_EQ(step.Key.LSB, c.next.LSB);
            EXPECT_EQ(step.Key.Program, c.next.Program);
        }
        EXPECT_EQ(at.scan.IsOpen(), !c.completed);
        EXPECT_EQ(at.Text(), c.text);
    }
    // A new block clears the count of keys that timed out; opening a scan does not.
    ScanAt at(127, 127, 116, 3);
    at.scan.Advance(GmName);
    EXPECT_EQ(at.scan.GetUnassigned(), 0);
    ScanAt again(111, 0, 116, 4);
    EXPECT_TRUE(again.scan.Open(again.path.c_str()));
    EXPECT_EQ(again.scan.GetUnassigned(), 4);
    SOUND_SCAN_KEY start = again.scan.GetKey();
    EXPECT_EQ(start.MSB, 111);
    EXPECT_EQ(start.LSB, 0);
    EXPECT_EQ(start.Program, 116);
}

// Whichever of reply and timer comes first takes the key; the other, and a late reply, write
// nothing. A reply without a sound only writes its line.
TEST(SoundScan, ReplyAndTimerTakeTheKeyOnce)
{
    const std::string replyLine =
        "\n PC = 116;   CC00 = 111;   CC32 =   1;     InternalID =   386;     Intern MSB = 03;    Intern LSB = 02; ";
    struct Case {
        const char* name;
        std::vector<std::string> events;  // "sound", "silent" (a reply without a sound), "timer", "toggle"
        std::vector<bool> taken;
        std::string text;
        int unassigned;
    };
    const Case cases[] = {
        {"a reply", {"sound", "timer", "sound"}, {true, false, false}, "," + replyLine, 0},
        {"a time-out, then a late reply", {"timer", "sound", "timer"}, {true, false, false}, ",  -1", 1},
        {"a reply without a sound, then the timer", {"silent", "timer", "sound"}, {false, true, false},
         "," + replyLine + "  -1", 1},
        {"the toggle first", {"toggle", "sound", "timer"}, {true, false, false}, ",", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScanAt at(111, 0, 116);
        at.scan.Advance(GmName);
        at.scan.Await(77);
        std::vector<bool> taken;
        for (const std::string& event : c.events) {
            UINT_PTR timer = 0;
            if (event == "sound" || event == "silent") {
                taken.push_back(at.scan.Reply(nullptr, 3, 2, event == "sound", 0, &timer));
                if (taken.back())
                    EXPECT_EQ(timer, 77u);
            } else if (event == "timer") {
                taken.push_back(at.scan.TimeOut());
            } else {
                taken.push_back(at.scan.Close(&timer));
                EXPECT_EQ(timer, 77u);
            }
        }
        EXPECT_EQ(taken, c.taken);
        EXPECT_FALSE(at.scan.IsAwaiting());
        EXPECT_EQ(at.scan.GetUnassigned(), c.unassigned);
        EXPECT_EQ(at.Text(), c.text);
    }
}

// Replies race the timer and the toggle from other threads (run under the thread sanitizer too):
// every key is taken exactly once, and nothing is written after the toggle.
TEST(SoundScan, RepliesRacingTimerAndToggle)
{
    ScanAt at(111, 0, 116);
    std::atomic<bool> stop{false};
    std::atomic<int> byReply{0};
    std::thread replies([&] {
        while (!stop.load())
            if (at.scan.Reply(nullptr, 0, 1, true, 0, nullptr))
                ++byReply;
    });
    int byTimer = 0;
    const int keys = 400;
    for (int k = 0; k < keys; ++k) {
        at.scan.Advance(GmName);
        at.scan.Await(1);
        if (at.scan.TimeOut())
            ++byTimer;
        // Whoever took it, the key awaits nothing any more.
        while (at.scan.IsAwaiting())
            std::this_thread::yield();
    }
    // The replies end before the last key goes out: the close, not a reply, ends that one.
    stop.store(true);
    replies.join();
    at.scan.Advance(GmName);
    at.scan.Await(1);
    EXPECT_TRUE(at.scan.Close(nullptr));
    EXPECT_EQ(byReply.load() + byTimer, keys);
    EXPECT_EQ(at.scan.GetUnassigned(), byTimer);
    std::string text = at.Text();
    // One cell per key: its separator, then "  -1" or the reply's line.
    size_t cells = 0, replyLines = 0, timeouts = 0;
    for (char ch : text)
        cells += ch == ',';
    for (size_t at = 0; (at = text.find("InternalID", at)) != std::string::npos; ++at)
        ++replyLines;
    for (size_t at = 0; (at = text.find("  -1", at)) != std::string::npos; ++at)
        ++timeouts;
    EXPECT_EQ(cells, static_cast<size_t>(keys + 1));
    EXPECT_EQ(replyLines, static_cast<size_t>(byReply.load()));
    EXPECT_EQ(timeouts, static_cast<size_t>(byTimer));
    EXPECT_EQ(text.back(), ',');
}

// The statistics rows of one style, of a failed read and of the totals.
TEST(StyleFolderCheck, StatisticsRows)
{
    CONVERSION_ERRORS errors;
    ConversionErrorInit(&errors);
    errors.counts[0][CONVERSION_TOTAL] = 7;
    errors.counts[0][4] = 5;   // modulation
    errors.counts[0][3] = 2;   // patch
    errors.counts[0][9] = 99;  // not printed
    errors.counts[1][CONVERSION_TOTAL] = 0;
    errors.counts[1][5] = 4;   // a row whose total is 0 shows no counters
    errors.counts[2][CONVERSION_TOTAL] = 1;
    errors.counts[2][2] = 1;   // pitch wheel
    auto rows = [&](int number, const char* name, int result) {
        TempFolder folder("rows");
        FILE* out = std::fopen(folder.File("rows").c_str(), "w");
        CStyleFolderCheck::WriteRows(out, number, name, result, errors);
        std::fclose(out);
        return ReadWholeFile(folder.File("rows"));
    };
    EXPECT_EQ(rows(2, "Swing.stl", 0),
              "\n    2;                 Swing.stl:    Fatal Errors   ,"
              "*     7 * , *     5 * ,       0   ,       0   ,       0   ,       0   ,       0   ,       0   , *     2 *  "
              "\n                                :    Only Original  ,"
              "\n                                :    Only Computed  ,"
              "*     1 * ,       0   ,       0   ,       0   ,       0   ,       0   , *     1 * ,       0   ,       0    "
              "\n");
    EXPECT_EQ(rows(3, "Broken.stl", 5),
              "\n    3;                Broken.stl:    Fatal Errors   ,ERROR!!!!  (Error 5)"
              "\n                                :    Only Original  ,ERROR!!!!  (Error 5)"
              "\n                                :    Only Computed  ,ERROR!!!!  (Error 5)\n");
    EXPECT_EQ(0u, rows(0, nullptr, 0).find("\n                **** TOTAL ***  :    Fatal Errors   ,*     7 * ,"));
}

// ---- The tools in the application, with the simulated arranger.

class DeveloperToolsTest : public AppTest {
protected:
    // Pumps the user-interface thread until the condition holds (real time, bounded).
    bool PumpUntil(const std::function<bool()>& condition, int ms = 10000)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    std::string ScanPath() const { return DataFile("QL/PatchChart.h"); }
};

// Keys against the QL-4m: a key with a sound gets the arranger's answer, a key without one times
// out after 2.5 s of the manual clock, the toggle ends the scan with the file as it stands.
TEST_F(DeveloperToolsTest, ScanKeysAgainstTheArranger)
{
    CQLArrangerPeer arranger;
    arranger.OpenVirtual("QL-4m");
    StoreSettings([](CWorkspaceSettings& settings) { Enable(settings, 1, "QL-4m"); });
    StartModel();
    CInstrumentQL& ql = m_App.m_ArrangersQL[0];
    // Two sounds of the QL-4m's list that the keys 116/111/1 and 116/111/3 select.
    const int first = 5, second = 40;
    SOUND_TYPE* sound1 = ql.GetSoundByNumber(first);
    SOUND_TYPE* sound3 = ql.GetSoundByNumber(second);
    ASSERT_TRUE(sound1 && sound3);
    arranger.SetToneKeySounds({{{111, 1, 116}, first}, {{111, 3, 116}, second}});
    ManualClock& clock = m_World.UseManualClock();

    m_App.OnSoundScan();
    EXPECT_EQ(m_App.m_AutoHideOutput, 0);
    auto awaits = [&](int lsb) {
        return [&, lsb] { return m_App.m_SoundScan.IsAwaiting() && m_App.m_SoundScan.GetKey().LSB == lsb; };
    };
    // The arranger answers key 1 at once: key 2 follows.
    ASSERT_TRUE(PumpUntil(awaits(2)));
    EXPECT_TRUE(m_Windows.Shows("Start Scan Mode ... \n"));
    EXPECT_TRUE(m_Windows.Shows("    Write Sound Patch to \"" + ScanPath() + "\"\n"));
    // No answer to key 2: after 2.5 s key 3 follows, which is answered: key 4 awaits.
    clock.Advance(2499);
    Pump();
    EXPECT_EQ(m_App.m_SoundScan.GetKey().LSB, 2);
    clock.Advance(1);
    ASSERT_TRUE(PumpUntil(awaits(4)));
    EXPECT_EQ(m_App.m_SoundScan.GetUnassigned(), 1);
    // The toggle ends the scan at key 4; an answer after it writes nothing.
    m_App.OnSoundScan();
    EXPECT_FALSE(m_App.IsSoundScanRunning());
    EXPECT_EQ(m_App.m_AutoHideOutput, 1);
    EXPECT_EQ(m_App.m_ScanTimer, 0u);
    arranger.PanelSendToneSounds({first, 0, 0, 0, 0, 0, 0, 0});
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Pump();
    EXPECT_FALSE(m_App.IsSoundScanRunning());

    // The keys went out as bank select and program on channel 1, each with its request.
    EXPECT_EQ(arranger.ToneKeys(),
              (std::vector<std::array<int, 3>>{{111, 1, 116}, {111, 2, 116}, {111, 3, 116}, {111, 4, 116}}));
    EXPECT_EQ(arranger.WrongChecksums(), 0u);

    auto reply = [](int lsb, int number, const SOUND_TYPE* sound) {
        char text[400];
        std::snprintf(text, sizeof text,
                      "\n PC = 116;   CC00 = 111;   CC32 = %3d;     InternalID = %5d;     Intern MSB = %02X;    "
                      "Intern LSB = %02X; \n ; 116 ; 111 ; %3d ;; %3d ; %3d ; %3d ; %4d; \"%s\"",
                      lsb, number, number >> 7, number & 127, lsb, sound->Patch.Program, sound->Patch.BankMSB,
                      sound->Patch.BankLSB, sound->Index, sound->Name);
        return std::string(text);
    };
    EXPECT_EQ(ReadWholeFile(ScanPath()), kHeader + "," + reply(1, first, sound1) + ",  -1," + reply(3, second, sound3) + ",");
}

// A scan whose file cannot be made starts nothing and says so; the windows hide themselves again.
TEST_F(DeveloperToolsTest, AScanWithoutItsFileRestoresTheTimers)
{
    StoreSettings([](CWorkspaceSettings& settings) { Enable(settings, 1, "QL-4m"); });
    std::filesystem::create_directories(DataFile(""));
    WriteWholeFile(DataFile("QL"), "a file where the folder belongs");
    m_App.OnSoundScan();
    Pump();
    EXPECT_FALSE(m_App.IsSoundScanRunning());
    EXPECT_FALSE(m_App.m_SoundScan.IsStarting());
    EXPECT_TRUE(m_Windows.Shows("    Cannot create the scan file \"" + ScanPath() + "\": the sound scan did not start.\n"));
    EXPECT_EQ(m_App.m_AutoHideOutput, 1);
    EXPECT_NE(m_App.m_StatusTimer, 0u);
    // A step that comes late finds no scan.
    m_App.SoundScanStep(0);
    m_App.SoundScanStep(1);
    EXPECT_FALSE(m_App.IsSoundScanRunning());
}

// The conversion check of the folder MIRUVO: a style file A.STL is read under its own name, a folder
// named B.stl is left out, a broken file fails; the program is ready again afterwards.
TEST_F(DeveloperToolsTest, ConversionOfAStyleFolder)
{
    m_App.SetTaskState(TASK_READY);
    const std::string folder = DataFile("MIRUVO/");
    std::filesystem::create_directories(folder + "B.stl");
    stylefile::StyleFile style = stylefile::TwoSections();
    stylefile::Pattern pattern;
    pattern.part = 0;
    pattern.slot = 0;
    pattern.length = 4 * stylefile::RESOLUTION;
    pattern.blocks.push_back(stylefile::Note(0, 60, 100, 40));
    style.section0.patterns.push_back(pattern);
    ASSERT_TRUE(stylefile::WriteBytes(folder + "A.STL", style.Build()));
    WriteWholeFile(folder + "C.stl", "not a style at all");
    WriteWholeFile(folder + "notes.txt", "not a style either");
    WriteWholeFile(folder + "_ErrorCollection.Error.log", "an old run");

    // Declined: nothing happens.
    m_World.Boxes().Push(IDNO);
    EXPECT_EQ(m_App.ConvertStyleFolder("stl"), 0);
    EXPECT_FALSE(std::filesystem::exists(folder + "_Logfile.log"));
    // Not ready: refused.
    m_App.SetTaskState(TASK_EDITOR_PLAYING);
    m_World.Boxes().Push(IDYES);
    EXPECT_EQ(m_App.ConvertStyleFolder("stl"), 0);
    EXPECT_FALSE(std::filesystem::exists(folder + "_Logfile.log"));
    m_App.SetTaskState(TASK_READY);

    m_World.Boxes().Push(IDYES);
    int stateMeanwhile = -1;
    m_Windows.onTransferStep = [&] { stateMeanwhile = m_App.m_TaskState.load(); };
    EXPECT_EQ(m_App.ConvertStyleFolder("stl"), 1);
    EXPECT_EQ(stateMeanwhile, TASK_TRANSFER);
    EXPECT_EQ(m_App.m_TaskState.load(), TASK_READY);
    ASSERT_GE(m_World.Boxes().Shown().size(), 1u);
    EXPECT_EQ(m_World.Boxes().Shown().back().text,
              "Total number of styles processed : 2\n\n1 Styles were not processed successfully.\n1 Styles were "
              "processed successfully.");
    EXPECT_EQ(m_Windows.transferSteps, (std::vector<int>{1000, 1000}));

    const std::string statistics = ReadWholeFile(folder + "_Logfile.log");
    EXPECT_EQ(0u, statistics.find("               Name                Types of Errors  ,   Total  , Modulation,"));
    EXPECT_NE(std::string::npos, statistics.find("\n    1;                     A.STL:    Fatal Errors   ,"));
    EXPECT_NE(std::string::npos, statistics.find("\n    2;                     C.stl:    Fatal Errors   ,ERROR!!!!"));
    EXPECT_EQ(std::string::npos, statistics.find("B.stl"));
    EXPECT_EQ(std::string::npos, statistics.find("notes"));
    EXPECT_NE(std::string::npos, statistics.find("  " + std::string(159, '_') + "\n                **** TOTAL ***  :"));
    // The dump of A.STL beside it, the rule logs emptied and written anew.
    EXPECT_TRUE(std::filesystem::exists(folder + "A.txt"));
    EXPECT_EQ(std::string::npos, ReadWholeFile(folder + "_ErrorCollection.Error.log").find("an old run"));

    // The history grows by one totals block per run.
    const std::string history = ReadWholeFile(folder + "_LogHistory.log");
    m_World.Boxes().Push(IDYES);
    EXPECT_EQ(m_App.ConvertStyleFolder("stl"), 1);
    EXPECT_EQ(ReadWholeFile(folder + "_LogHistory.log"), history + history);
    EXPECT_EQ(0u, history.find("  ____"));
}

// A folder without style files gives the header, the separator and an empty totals block.
TEST_F(DeveloperToolsTest, ConversionOfAnEmptyFolder)
{
    m_App.SetTaskState(TASK_READY);
    m_World.Boxes().Push(IDYES);
    EXPECT_EQ(m_App.ConvertStyleFolder("stl"), 1);
    const std::string folder = DataFile("MIRUVO/");
    const std::string totals = "  " + std::string(159, '_') +
                               "\n                **** TOTAL ***  :    Fatal Errors   ,"
                               "\n                                :    Only Original  ,"
                               "\n                                :    Only Computed  ,\n";
    EXPECT_EQ(ReadWholeFile(folder + "_Logfile.log"),
              "               Name                Types of Errors  ,   Total  , Modulation, Expression,    Pan    ,   "
              "Reverb  ,   Chorus  ,Pitch Wheel,Wheel Init.,   Patch\n" + totals);
    EXPECT_EQ(ReadWholeFile(folder + "_LogHistory.log"), totals);
    EXPECT_EQ(m_World.Boxes().Shown().back().text,
              "Total number of styles processed : 0\n\n0 Styles were not processed successfully.\n0 Styles were "
              "processed successfully.");
}

} // namespace
