// The program and its files: a garbage start-up file shows one box, damaged system data files are
// told at start-up and kept aside at exit under a free name, never written over; a configuration
// save replaces its file only when complete; the start-up reads the profile a few times, not once
// for each value.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/main/CVexaApp.h"
#include "platform/base/MessageBox.h"
#include "platform/profile/Profile.h"
#include "tests/app/main/VexaTestSupport.h"
#include "tests/peers/CQLArrangerPeer.h"

namespace {

// Bytes of a file that no reader of the program takes.
std::string Garbage(size_t size)
{
    std::string text;
    for (size_t i = 0; i < size; ++i)
        text.push_back(static_cast<char>((i * 131 + 7) % 251 + 1));
    return text;
}

} // namespace

TEST(DamagedFiles, TheProgramTellsEachDamagedFileOnceAndKeepsItAside)
{
    VexaWorld vexa;
    vexa.StoreSettings();
    // MIRUVO.cfg of long lines without an end: the reader's box once, not once a line.
    std::string config;
    for (int i = 0; i < 96; ++i)
        config += std::string(300 + static_cast<size_t>(i), static_cast<char>('a' + i % 26)) + "\n";
    vexa.WriteStartupConfig(config);
    // Controller.mvd of another version; Favorites.mvd cut inside a record. A folder and a file
    // already hold the names the damaged files would be kept under.
    std::filesystem::create_directories(vexa.DataFile("Controller.mvd.damaged"));
    const std::string controllers = Garbage(64);
    const std::string favorites = std::string("\x01\0\0\0\x00\x02\x00", 7);
    WriteWholeFile(vexa.DataFile("Controller.mvd"), controllers);
    WriteWholeFile(vexa.DataFile("Favorites.mvd"), favorites);
    WriteWholeFile(vexa.DataFile("Favorites.mvd.damaged"), "older");

    CVexaApp& app = vexa.MakeApp("VEXA -logfile -logname \"" + vexa.LogDir() + "\"");
    ASSERT_TRUE(app.InitInstance());
    const std::string cfg = vexa.InstallDir() + "/MIRUVO.cfg";
    // The boxes about files (none of MIDI devices is enabled: those are told as well).
    std::vector<std::string> shown;
    for (const MessageBoxRequest& box : vexa.Boxes().Shown())
        if (box.text.find("MIDI") == std::string::npos)
            shown.push_back(box.text);
    EXPECT_EQ(shown, std::vector<std::string>{"Error while reading file \"" + cfg + "\"!\n    "});
    // The damaged system data files in the log.
    auto logged = [&vexa](const std::string& part) {
        size_t count = 0;
        for (const std::string& line : vexa.LogFileTexts())
            count += line.find(part) != std::string::npos ? 1 : 0;
        return count;
    };
    for (const char* name : {"Controller.mvd", "Favorites.mvd"})
        EXPECT_GE(logged("\"" + vexa.DataFile(name) + "\" is damaged or of another version"), 1u) << name;

    vexa.Boxes().Clear();
    vexa.EndApp();
    // Kept under the first free names; the older kept file stays as it was.
    EXPECT_TRUE(std::filesystem::is_directory(vexa.DataFile("Controller.mvd.damaged")));
    EXPECT_EQ(ReadWholeFile(vexa.DataFile("Controller.mvd.damaged_")), controllers);
    EXPECT_EQ(ReadWholeFile(vexa.DataFile("Favorites.mvd.damaged")), "older");
    EXPECT_EQ(ReadWholeFile(vexa.DataFile("Favorites.mvd.damaged_")), favorites);
    // The files written anew.
    EXPECT_EQ(ReadWholeFile(vexa.DataFile("Controller.mvd")).substr(0, 4), std::string("\x02\0\0\0", 4));
    EXPECT_EQ(ReadWholeFile(vexa.DataFile("Favorites.mvd")).substr(0, 4), std::string("\x01\0\0\0", 4));
}

// Controller.mvd and Favorites.mvd that cannot be opened (here folders in their place): each is
// told at start-up and in the log, and kept aside at exit, not written over.
TEST(DamagedFiles, UnreadableSystemFilesAreToldAndKeptAside)
{
    VexaWorld vexa;
    vexa.StoreSettings();
    for (const char* name : {"Controller.mvd", "Favorites.mvd", "UserInstruments.mvd"}) {
        std::filesystem::create_directories(vexa.DataFile(name));
        WriteWholeFile(vexa.DataFile(name) + "/inside", name);
    }
    CVexaApp& app = vexa.MakeApp("VEXA -logfile -logname \"" + vexa.LogDir() + "\"");
    ASSERT_TRUE(app.InitInstance());
    for (const char* name : {"Controller.mvd", "Favorites.mvd"}) {
        size_t told = 0;
        for (const std::string& line : vexa.LogFileTexts())
            told += line.find("\"" + vexa.DataFile(name) + "\" cannot be read (") != std::string::npos ? 1 : 0;
        EXPECT_GE(told, 1u) << name;
    }
    vexa.Boxes().Clear();
    vexa.EndApp();
    for (const char* name : {"Controller.mvd", "Favorites.mvd", "UserInstruments.mvd"}) {
        EXPECT_EQ(ReadWholeFile(vexa.DataFile(name) + ".damaged/inside"), name);
        EXPECT_TRUE(std::filesystem::is_regular_file(vexa.DataFile(name))) << name;
    }
}

TEST(ConfigurationSave, AFailedSaveKeepsThePreviousFileAndACompleteOneReplacesIt)
{
    VexaWorld vexa;
    CQLArrangerPeer ql;
    ql.OpenVirtual("QL-4m");
    vexa.StoreSettings([](CWorkspaceSettings& settings, APP_STORED_VALUES&) { VexaWorld::Enable(settings, 1, "QL-4m"); });
    CVexaApp& app = vexa.MakeApp();
    ASSERT_TRUE(app.InitInstance());
    CMiruvoApp& model = app.m_App;
    const std::string folder = vexa.World().File("configurations");
    std::filesystem::create_directories(folder);

    // The binary form is refused by the arranger's writer: the file saved before stays.
    const std::string binary = folder + "/Saved.mcf";
    WriteWholeFile(binary, "previous");
    model.m_ConfigFilePath = binary.c_str();
    vexa.Boxes().Clear();
    EXPECT_EQ(model.SaveConfiguration(false, false, 2, 1), 35);
    EXPECT_EQ(vexa.Boxes().LastText(), "Error while saving configuration!\nData not saved in file!");
    EXPECT_EQ(ReadWholeFile(binary), "previous");

    // The CSV report replaces the file saved before once it is written.
    const std::string csv = folder + "/Saved.csv";
    WriteWholeFile(csv, "previous");
    model.m_ConfigFilePath = csv.c_str();
    vexa.Boxes().Clear();
    EXPECT_EQ(model.SaveConfiguration(false, false, 1, 1), 0);
    EXPECT_EQ(vexa.Boxes().Count(), 0u);
    std::string report = ReadWholeFile(csv);
    EXPECT_GT(report.size(), 100u);
    EXPECT_EQ(report.find("previous"), std::string::npos);
    // No temporary file stays behind.
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        entries += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 2u);
    vexa.EndApp();
    ql.Close();
}

TEST(ProfileLoad, StartUpReadsTheProfileOnceForTheSettings)
{
    VexaWorld vexa;
    vexa.StoreSettings();
    const unsigned long before = GetProfileFileReads();
    CVexaApp& app = vexa.MakeApp();
    ASSERT_TRUE(app.InitInstance());
    // A few reads for the parts of the start-up (15 here), not one for each value (1000).
    EXPECT_LE(GetProfileFileReads() - before, 40u);
    vexa.EndApp();
}
