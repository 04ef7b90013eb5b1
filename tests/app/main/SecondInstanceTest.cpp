// Two programs on one profile: VEXA runs as a process of its own, and a second VEXA starts here on
// the same profile and the same system data directory. The second is told and ends before it
// writes a file, sends a message or opens a port; once the first is gone, a start works again. A
// start after a killed one removes what that one kept aside; a start while the other one ends reads
// the settings that the other one saved last.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "app/application/CInstanceLock.h"
#include "platform/profile/ProfileData.h"
#include "platform/ui/ModalScript.h"
#include "tests/app/main/ChildProgram.h"
#include "tests/app/main/VexaTestSupport.h"
#include "tests/peers/CCantaraPeer.h"

namespace {

bool Logged(VexaWorld& vexa, const std::string& part)
{
    for (const std::string& line : vexa.LogFileTexts())
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

// The names that starts keep files aside by (".<name>.start-<pid>") in the folders.
std::vector<std::string> KeptAside(const std::vector<std::string>& folders)
{
    std::vector<std::string> names;
    for (const std::string& folder : folders) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            if (entry.path().filename().string().find(".start-") != std::string::npos)
                names.push_back(entry.path().string());
    }
    return names;
}

} // namespace

TEST(SecondInstance, ASecondVexaOnTheSameProfileIsToldAndWritesNothing)
{
    VexaWorld vexa;
    CCantaraPeer cantara;
    cantara.OpenVirtual("Cantara-2");
    vexa.StoreSettings([](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
        VexaWorld::Enable(settings, 0, "Cantara-2");
    });

    // The first VEXA, with its log, until it holds the profile (it has read the settings and
    // gone on); then held still, so that it writes nothing meanwhile.
    ChildProgram first;
    ASSERT_TRUE(first.Start({VEXA_PROGRAM, "-logfile", "-logname", vexa.LogDir()},
                            {"VEXA_PROFILE_DIR=" + vexa.World().Profile().Path(), "VEXA_MIDI_BACKEND=virtual"}));
    for (int i = 0; i < 600 && !Logged(vexa, "Further bitmaps for the Panel loaded"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(Logged(vexa, "Further bitmaps for the Panel loaded"));
    first.Pause();
    const std::vector<std::string> owned{vexa.World().Profile().Path(), vexa.DataDir()};
    const std::map<std::string, std::string> before = FilesIn(owned);
    ASSERT_FALSE(before.empty());

    // The second is told, ends, and leaves every file of the first as it was; it sent nothing.
    CVexaApp& second = vexa.MakeApp();
    EXPECT_FALSE(second.InitInstance());
    ASSERT_EQ(1u, vexa.Boxes().Count());
    EXPECT_EQ("VEXA is already running.\n\nOnly one VEXA at a time can work with the same settings and MIDI "
              "instruments: this second start ends here, and the VEXA that is running keeps its settings "
              "and files.",
              vexa.Boxes().LastText());
    EXPECT_EQ(nullptr, second.GetMainFrame());
    EXPECT_NE(EXIT_SUCCESS, vexa.EndApp()) << "the refused start ends the program with success";
    EXPECT_EQ(before, FilesIn(owned));
    EXPECT_TRUE(cantara.Trace().empty());

    // The first ends without cleaning up: its lock goes with it, and a start works again.
    first.Kill();
    CVexaApp& again = vexa.MakeApp();
    EXPECT_TRUE(again.InitInstance());
    for (const MessageBoxRequest& box : vexa.Boxes().Shown())
        ADD_FAILURE() << box.text;
    vexa.Boxes().Clear();
    again.m_App.PrepareExit(true);
    EXPECT_EQ(EXIT_SUCCESS, vexa.EndApp());
    cantara.Close();
}

// A start killed while its settings dialog is open leaves the profile it replaced under a second
// name; the next start removes it, and its own, and leaves nothing aside.
TEST(SecondInstance, AStartRemovesWhatAKilledStartKeptAside)
{
    VexaWorld vexa;
    vexa.StoreSettings();  // no instrument enabled: the start opens the settings dialog
    const std::vector<std::string> folders{vexa.World().Profile().Path(), vexa.DataDir()};
    ChildProgram killed;
    ASSERT_TRUE(killed.Start({VEXA_PROGRAM},
                             {"VEXA_PROFILE_DIR=" + vexa.World().Profile().Path(), "VEXA_MIDI_BACKEND=virtual"}));
    // A bound that only guards against a start that never writes (a loaded machine starts slowly).
    for (int i = 0; i < 2400 && KeptAside(folders).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    killed.Kill();
    const std::vector<std::string> left = KeptAside(folders);
    ASSERT_FALSE(left.empty()) << "the killed start kept nothing aside";

    ModalScript modals;  // the settings dialog of this start is closed
    CVexaApp& app = vexa.MakeApp();
    app.InitInstance();
    for (const std::string& name : KeptAside(folders))
        ADD_FAILURE() << name << " is left after the next start";
    vexa.EndApp();
    EXPECT_TRUE(KeptAside(folders).empty());
}

// The other VEXA on the profile saves its settings and ends just as this one starts, before this
// one takes the profile: this start runs with what the other one saved, and keeps it.
TEST(SecondInstance, AStartWhileTheOtherEndsKeepsWhatTheOtherSavedLast)
{
    VexaWorld vexa;
    CCantaraPeer cantara;
    cantara.OpenVirtual("Cantara-2");
    vexa.StoreSettings([](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
        VexaWorld::Enable(settings, 0, "Cantara-2");
        settings.m_LogfileHex = 0;
    });
    const std::string profile = vexa.World().Profile().File();
    CInstanceLock other;  // the other VEXA holds the profile
    ASSERT_EQ(CInstanceLock::LOCK_TAKEN, other.Take(profile + ".instance"));
    // Its exit: "Hex Values" on in its last save (a new file renamed into place, as a save does),
    // then its lock goes with it.
    int ends = 0;
    const CInstanceLock::TakeHook previous = CInstanceLock::SetTakeHook([&](const std::string&) {
        if (!other.IsTaken())
            return;
        ++ends;
        CProfileData data;
        data.Parse(ReadWholeFile(profile));
        ASSERT_TRUE(data.Set("Settings", "Logfile Hex Values", ProfileValue::MakeString("16")));
        std::ofstream(profile + ".other", std::ios::binary) << data.Format();
        std::filesystem::rename(profile + ".other", profile);
        other.Release();
    });

    CVexaApp& app = vexa.MakeApp();
    EXPECT_TRUE(app.InitInstance());
    CInstanceLock::SetTakeHook(previous);
    EXPECT_EQ(1, ends);
    for (const MessageBoxRequest& box : vexa.Boxes().Shown())
        ADD_FAILURE() << box.text;
    EXPECT_EQ(1, app.m_App.m_Settings.m_LogfileHex) << "the start runs with settings read before the other's save";
    EXPECT_EQ(1, vexa.LoadSettings().m_LogfileHex) << "the start wrote over the other's last save";
    app.m_App.PrepareExit(true);
    EXPECT_EQ(EXIT_SUCCESS, vexa.EndApp());
    EXPECT_EQ(1, vexa.LoadSettings().m_LogfileHex) << "the exit wrote over the other's last save";
    cantara.Close();
}
