// The three developer keys in the started program with the simulated sound module and QL-4m: the
// song dump writes the song and both instruments' tables, the sound scan asks the arranger key by key
// until it is toggled off, and the style-folder check reads the folder with the program ready
// again afterwards. Each key is enabled only where it does something.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>

#include "app/application/CommandRules.h"
#include "app/shared/TaskState.h"
#include "app/main/CAppCommands.h"
#include "app/ui/frame/CMainFrame.h"
#include "platform/thread/UIThread.h"
#include "suite/CEventMIDI.h"
#include "suite/CSongMIDI.h"
#include "tests/app/main/VexaTestSupport.h"
#include "tests/peers/CCantaraPeer.h"
#include "tests/peers/CQLArrangerPeer.h"
#include "tests/stylelib/StyleFileBuilder.h"

namespace {

using Clock = std::chrono::steady_clock;

class DeveloperKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Module.OpenVirtual("Cantara-2");
        m_QL.OpenVirtual("QL-4m");
        m_Vexa.StoreSettings([](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
            VexaWorld::Enable(settings, 0, "Cantara-2");
            VexaWorld::Enable(settings, 1, "QL-4m");
            settings.m_WindowRect = {0, 0, 1280, 800};
            settings.m_OperationMode.store(OPERATION_MODE_SONG_EDITOR);
        });
        CVexaApp& app = m_Vexa.MakeApp("VEXA -logfile -logname \"" + m_Vexa.LogDir() + "\"");
        ASSERT_TRUE(app.InitInstance());
        m_App = &app;
        Settle();
    }
    void TearDown() override
    {
        m_Vexa.EndApp();
        m_QL.Close();
        m_Module.Close();
    }
    void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            PumpUIThread();
            QApplication::processEvents();
        }
    }
    bool ServeUntil(const std::function<bool()>& condition, int ms = 10000)
    {
        auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (!condition()) {
            if (Clock::now() > end)
                return false;
            Settle();
        }
        return true;
    }
    void Command(UINT id)
    {
        m_App->GetMainFrame()->OnCmdMsg(id);
        Settle();
    }
    bool Enabled(UINT id)
    {
        m_App->GetCommands()->UpdateActions();
        return m_App->GetCommands()->GetActions().Find(id)->isEnabled();
    }
    // A two-track song on channels 1 and 2.
    std::string WriteSong()
    {
        CSongMIDI file;
        for (int t = 0; t < 2; ++t) {
            CEventMIDI on;
            on.m_Status = static_cast<unsigned char>(0x90 | t);
            on.m_Data1 = 60;
            on.m_Data2 = 100;
            file.m_Tracks[t].m_EventList.AddTail(on);
            CEventMIDI off = on;
            off.m_Ticks = 240;
            off.m_Status = static_cast<unsigned char>(0x80 | t);
            off.m_Data2 = 0;
            file.m_Tracks[t].m_EventList.AddTail(off);
        }
        const std::string base = m_Vexa.World().File("Tune");
        CString path = base.c_str();
        EXPECT_EQ(0, file.Write(&path, 1, false));
        return base + ".mid";
    }

    VexaWorld m_Vexa;
    CCantaraPeer m_Module;
    CQLArrangerPeer m_QL;
    CVexaApp* m_App = nullptr;
};

TEST_F(DeveloperKeysTest, TheSongDumpWritesTheSongAndEveryInstrumentsTables)
{
    // The key is always enabled; without a song it writes and asks nothing.
    EXPECT_TRUE(Enabled(ID_SONG_DUMP));
    const size_t boxesBefore = m_Vexa.Boxes().Count();
    Command(ID_SONG_DUMP);
    EXPECT_EQ(m_Vexa.Boxes().Count(), boxesBefore);
    EXPECT_FALSE(std::filesystem::exists(m_App->m_App.GetOutputFolder().GetString() + std::string("Song.txt")));
    // The instrument that plays the song, and its original instrument, if asked.
    m_Vexa.World().Modals().PushClick(IDOK);
    m_Vexa.World().Modals().PushClick(IDOK);
    ASSERT_EQ(0, m_App->m_App.m_EditorPlayer.CreateSong(WriteSong().c_str())) << m_Vexa.World().Modals().Shown();
    Settle();
    ASSERT_TRUE(Enabled(ID_SONG_DUMP));
    const std::string folder = m_App->m_App.GetOutputFolder().GetString();
    ASSERT_EQ(0u, folder.find(m_Vexa.LogDir()));  // the log's run folder
    // A tables file of an earlier run is replaced.
    WriteWholeFile(folder + "Look Up Table.csv", "an earlier dump");

    const size_t boxes = m_Vexa.Boxes().Count();
    m_Vexa.Boxes().Push(IDYES);
    Command(ID_SONG_DUMP);
    const std::string song = folder + "Song.txt";
    EXPECT_TRUE(std::filesystem::exists(song));
    EXPECT_EQ(m_Vexa.Boxes().LastText(),
              "Log data saved in file\n\"" + song + "\".\n\nDo you want to open the file with \"Notepad\"?");
    ASSERT_EQ(m_Vexa.World().Shell().Opened().size(), 1u);
    EXPECT_EQ(m_Vexa.World().Shell().Opened()[0], song);
    // Both instruments' threads add their tables; neither overwrites the other.
    const std::string tables = folder + "Look Up Table.csv";
    auto holdsBoth = [&] {
        std::string text = ReadWholeFile(tables);
        return text.find("Zorvan Cantara 2: Look-Up-Table for Part 01") != std::string::npos &&
               text.find("Zorvan QL-4m: Look-Up-Table for Part 01") != std::string::npos;
    };
    ASSERT_TRUE(ServeUntil(holdsBoth)) << ReadWholeFile(tables);
    std::string text = ReadWholeFile(tables);
    EXPECT_EQ(std::string::npos, text.find("an earlier dump"));
    // Each instrument's tables stand together: the threads did not interleave.
    const size_t cantara = text.find("Zorvan Cantara 2: Look-Up-Table");
    const size_t ql = text.find("Zorvan QL-4m: Look-Up-Table");
    const size_t lastCantara = text.rfind("Zorvan Cantara 2: Look-Up-Table");
    const size_t lastQl = text.rfind("Zorvan QL-4m: Look-Up-Table");
    EXPECT_TRUE(lastCantara < ql || lastQl < cantara);
    // Only the dump asked its question.
    EXPECT_EQ(m_Vexa.Boxes().Count(), boxes + 1);

    // A song file that cannot be written says so, and nothing asks whether to open it.
    std::filesystem::remove(song);
    std::filesystem::create_directories(song);  // a folder where the file belongs
    Command(ID_SONG_DUMP);
    EXPECT_EQ(m_Vexa.Boxes().LastText(), "Cannot write to Debug Output!");
    EXPECT_EQ(m_Vexa.Boxes().Count(), boxes + 2);
    EXPECT_EQ(m_Vexa.World().Shell().Opened().size(), 1u);
}

TEST_F(DeveloperKeysTest, TheSoundScanAsksTheArrangerKeyByKeyUntilToggledOff)
{
    ASSERT_TRUE(Enabled(ID_SOUND_SCAN));
    // The first keys select sounds: each answer brings the next key at once.
    m_QL.SetToneKeySounds({{{111, 1, 116}, 5}, {{111, 2, 116}, 6}, {{111, 3, 116}, 7}});
    Command(ID_SOUND_SCAN);
    EXPECT_TRUE(m_App->m_App.IsSoundScanRunning());
    EXPECT_TRUE(Enabled(ID_SOUND_SCAN));
    ASSERT_TRUE(ServeUntil([&] { return m_QL.ToneKeys().size() >= 4; }));
    // While the scan runs, the file already holds every answered key: a scan that stops with the
    // program keeps what it found.
    const std::string path = m_Vexa.DataFile("QL/PatchChart.h");
    const std::string running = ReadWholeFile(path);
    Command(ID_SOUND_SCAN);
    for (const std::string& text : {running, ReadWholeFile(path)}) {
        EXPECT_EQ(0u, text.find("short PatchChartGlobal[128][128][128] =\n{  /* Patch Chart */\n,\n PC = 116;"));
        EXPECT_NE(std::string::npos, text.find("CC32 =   3;     InternalID =     7;"));
    }
    EXPECT_FALSE(m_App->m_App.IsSoundScanRunning());
    EXPECT_EQ(m_App->m_App.m_AutoHideOutput, 1);
    EXPECT_NE(m_App->m_App.m_DisplayTimer, 0u);
    EXPECT_EQ(m_QL.WrongChecksums(), 0u);
    // The key stays enabled without the arranger.
    m_App->m_App.m_Settings.GetInstrumentSettings(1)->m_Enabled = 0;
    EXPECT_TRUE(Enabled(ID_SOUND_SCAN));
    m_App->m_App.m_Settings.GetInstrumentSettings(1)->m_Enabled = 1;
}

TEST_F(DeveloperKeysTest, TheStyleFolderCheckRunsOnlyFromTheReadyState)
{
    const std::string folder = m_Vexa.DataFile("MIRUVO/");
    std::filesystem::create_directories(folder);
    stylefile::StyleFile style = stylefile::TwoSections();
    stylefile::Pattern pattern;
    pattern.blocks.push_back(stylefile::Note(0, 60, 100, 40));
    style.section0.patterns.push_back(pattern);
    ASSERT_TRUE(stylefile::WriteBytes(folder + "A.STL", style.Build()));

    ASSERT_EQ(m_App->m_App.m_TaskState.load(), TASK_READY);
    EXPECT_TRUE(Enabled(ID_CONVERT_STYLE_FOLDER));
    // Enabled in every state; outside the ready state it refuses with the busy message.
    m_App->m_App.SetTaskState(TASK_EDITOR_PLAYING);
    EXPECT_TRUE(Enabled(ID_CONVERT_STYLE_FOLDER));
    m_Vexa.Boxes().Push(IDYES);
    Command(ID_CONVERT_STYLE_FOLDER);
    EXPECT_EQ(m_Vexa.Boxes().LastText(), kBusyCommandText);
    EXPECT_EQ(m_App->m_App.m_TaskState.load(), TASK_EDITOR_PLAYING);
    EXPECT_FALSE(std::filesystem::exists(folder + "_Logfile.log"));
    m_App->m_App.SetTaskState(TASK_READY);

    m_Vexa.Boxes().Push(IDYES);
    Command(ID_CONVERT_STYLE_FOLDER);
    EXPECT_EQ(m_App->m_App.m_TaskState.load(), TASK_READY);
    EXPECT_EQ(m_Vexa.Boxes().LastText(), "Total number of styles processed : 1\n\n0 Styles were not processed "
                                         "successfully.\n1 Styles were processed successfully.");
    EXPECT_NE(std::string::npos, ReadWholeFile(folder + "_Logfile.log").find("    1;                     A.STL:"));
}

} // namespace
