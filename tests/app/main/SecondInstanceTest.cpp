// Two programs on one profile: VEXA runs as a process of its own, and a second VEXA starts here on
// the same profile and the same system data directory. The second is told and ends before it
// writes a file, sends a message or opens a port; once the first is gone, a start works again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "tests/app/main/ChildProgram.h"
#include "tests/app/main/VexaTestSupport.h"
#include "tests/peers/CCantaraPeer.h"

namespace {

// Every file of the folders, with its contents.
std::map<std::string, std::string> FilesIn(const std::vector<std::string>& folders)
{
    std::map<std::string, std::string> files;
    for (const std::string& folder : folders) {
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
            if (entry.is_regular_file())
                files[entry.path().string()] = ReadWholeFile(entry.path().string());
    }
    return files;
}

bool Logged(VexaWorld& vexa, const std::string& part)
{
    for (const std::string& line : vexa.LogFileTexts())
        if (line.find(part) != std::string::npos)
            return true;
    return false;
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
