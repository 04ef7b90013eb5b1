// What start-up reads before everything else: the command line, MIRUVO.cfg, the system data
// directory; and the command line text that main() makes of its arguments.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/app/application/AppTestSupport.h"

// Each row is parsed on its own, so the switch and the log name are checked alone and together, in
// either order. A missing or malformed name leaves the rest of the line in force.
TEST(CommandLine, LoggingAndTheLogFolder)
{
    // The expected values beside each line: hasName tells whether a well-formed name was found,
    // and directory is its text without the quotes. For -logname "D:\Logs" -logfile that is true
    // and D:\Logs.
    struct Case {
        const char* line;
        bool logFile;
        bool hasName;
        const char* directory;
    } cases[] = {
        {"VEXA", false, false, ""},
        {"VEXA -logfile", true, false, ""},
        {"VEXA -logname \"D:\\Logs\" -logfile", true, true, "D:\\Logs"},
        {"VEXA -logfile -logname \"/home/me/My Logs\"", true, true, "/home/me/My Logs"},
        // Without its closing quote the name takes the rest of the line.
        {"VEXA -logname \"/var/tmp/rest of it", false, true, "/var/tmp/rest of it"},
        // A name without a quote, or after more than one blank, is no name.
        {"VEXA -logname /var/logs", false, false, ""},
        {"VEXA -logname  \"x\"", false, false, ""},
        {"VEXA -logfiles", true, false, ""},  // anywhere in the line
        {"", false, false, ""},
    };
    for (const Case& c : cases) {
        COMMAND_LINE_OPTIONS options = ParseCommandLine(c.line);
        EXPECT_EQ(options.LogFile, c.logFile) << c.line;
        EXPECT_EQ(options.HasLogName, c.hasName) << c.line;
        // Without a name the directory has to be an empty string and not null, because
        // EXPECT_STREQ tells the two apart.
        EXPECT_STREQ(options.LogDirectory, c.directory) << c.line;
    }
    // A null line is accepted and counts as one without options.
    EXPECT_FALSE(ParseCommandLine(nullptr).LogFile);
}

// Read() takes the text through a real file in the temporary folder, so a row covers opening, line
// splitting and parsing together. Every call overwrites the same MIRUVO.cfg.
class StartupConfigTest : public ::testing::Test {
protected:
    STARTUP_CONFIG Read(const std::string& text)
    {
        std::string path = m_Folder.File("MIRUVO.cfg");
        WriteWholeFile(path, text);
        // A fresh object for each text: a key that the text does not set shows its default, such
        // as 1 for Toolbars, and nothing carries over from the row before.
        STARTUP_CONFIG config;
        ReadStartupConfigFile(path.c_str(), &config);
        return config;
    }
    TempFolder m_Folder{"cfg"};
    // Counts the message boxes that reading raises, so a test can tell a silent skip from a
    // reported error.
    ScriptedMessageBoxes m_Boxes;
};

TEST_F(StartupConfigTest, KeysValuesAndSeparators)
{
    struct Case {
        const char* text;
        bool logging;
        const char* directory;
        bool registryDelete;
        bool registryIgnore;
        int toolbars;
    } cases[] = {
        {"LOGFILE ON\n", true, "", false, false, 1},
        {"LOGFILE=ON\n", true, "", false, false, 1},
        {"LOGFILE , ON\n", true, "", false, false, 1},
        {"LOGFILE;ON\n", true, "", false, false, 1},
        {"LOGFILE\tON\r\n", true, "", false, false, 1},
        {"LOGFILE on\n", false, "", false, false, 1},     // only ON and OFF in capitals
        {"logfile ON\n", false, "", false, false, 1},     // keys are exact
        {"# LOGFILE ON\n", false, "", false, false, 1},   // comment lines
        {"; LOGFILE ON\n* x\n\n", false, "", false, false, 1},
        {"LOGFILE\n", false, "", false, false, 1},        // fewer than two fields
        {"LOGFILE_PATH \"/home/me/log files\"\n", false, "/home/me/log files", false, false, 1},
        {"LOGFILE_PATH C:\\Logs\n", false, "C:\\Logs", false, false, 1},
        {"REGISTRY_DELETE ON\nREGISTRY_IGNORE ON\nTOOLBARS OFF\n", false, "", true, true, 0},
        {"LOGFILE ON\nLOGFILE OFF\n", false, "", false, false, 1},  // later lines win
        {"UNKNOWN ON\nTOOLBARS OFF\nTOOLBARS ON\n", false, "", false, false, 1},
        {"", false, "", false, false, 1},
    };
    for (const Case& c : cases) {
        STARTUP_CONFIG config = Read(c.text);
        EXPECT_EQ(config.Logging, c.logging) << c.text;
        EXPECT_STREQ(config.LogDirectory, c.directory) << c.text;
        EXPECT_EQ(config.RegistryDelete, c.registryDelete) << c.text;
        EXPECT_EQ(config.RegistryIgnore, c.registryIgnore) << c.text;
        EXPECT_EQ(config.Toolbars, c.toolbars) << c.text;
    }
    // Unknown keys, wrong values and lines with too few fields are passed over silently; no row
    // may raise a message box.
    EXPECT_EQ(m_Boxes.Count(), 0u);
}

TEST_F(StartupConfigTest, LongLinesAreSkippedTooManyFieldsEndTheReading)
{
    // The key and its blank take 13 characters and the value 260, so the line has 273 before its
    // line end. It is dropped whole: the directory stays empty instead of taking a cut-off path,
    // while the LOGFILE line after it still counts.
    std::string longLine = "LOGFILE_PATH " + std::string(260, 'x') + "\n";
    STARTUP_CONFIG config = Read(longLine + "LOGFILE ON\n");
    EXPECT_TRUE(config.Logging);
    EXPECT_STREQ(config.LogDirectory, "");
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_NE(m_Boxes.LastText().find("Error while reading file"), std::string::npos);

    // Forgets the box of the first part, so that the count at the end belongs to the second
    // reading alone.
    m_Boxes.Clear();
    // The key and 30 values make 31 fields. Had the line been applied in spite of its length,
    // Toolbars would be 0 instead of its default 1.
    std::string fields = "TOOLBARS";
    for (int i = 0; i < 30; ++i)
        fields += " OFF";
    config = Read("REGISTRY_IGNORE ON\n" + fields + "\nLOGFILE ON\n");
    EXPECT_TRUE(config.RegistryIgnore);  // lines before it count
    EXPECT_EQ(config.Toolbars, 1);
    EXPECT_FALSE(config.Logging);        // lines after it are not read
    EXPECT_EQ(m_Boxes.Count(), 1u);
}

TEST_F(StartupConfigTest, AMissingFileOrAFolderChangesNothing)
{
    // Both fields start with values other than the defaults, so a reader that reset the object
    // before it failed to read would be noticed.
    STARTUP_CONFIG config;
    config.Logging = true;
    config.LogDirectory = "kept";
    ReadStartupConfigFile(m_Folder.File("missing.cfg").c_str(), &config);
    // A folder is a case of its own: on POSIX systems opening one for reading can succeed and only
    // the read fails.
    std::filesystem::create_directory(m_Folder.File("folder.cfg"));
    ReadStartupConfigFile(m_Folder.File("folder.cfg").c_str(), &config);
    EXPECT_TRUE(config.Logging);
    EXPECT_STREQ(config.LogDirectory, "kept");
    EXPECT_EQ(m_Boxes.Count(), 0u);
}

TEST_F(AppTest, TheProgramReadsMiruvoCfgBesideItself)
{
    WriteWholeFile(m_World.File("install") + "/MIRUVO.cfg",
                   "LOGFILE ON\nLOGFILE_PATH \"" + m_World.File("logs") + "\"\nREGISTRY_IGNORE ON\nTOOLBARS OFF\n");
    // The order matters: the program path gives the install folder in which MIRUVO.cfg is looked
    // for, so it has to be set before the configuration is read.
    m_App.ResetRunTimeState();
    m_App.SetProgramPath((m_World.File("install") + "/VEXA").c_str());
    EXPECT_STREQ(m_App.m_InstallDir, m_World.File("install").c_str());
    // A command line without options, so the logging checked below can only come from the file.
    m_App.ApplyCommandLine("VEXA");
    m_App.ReadStartupConfig();
    EXPECT_TRUE(m_App.m_Logging.load());
    EXPECT_TRUE(m_App.m_RegistryIgnore);
    EXPECT_EQ(m_App.m_Settings.m_Toolbars, 0);
    m_App.StartLogFile();
    EXPECT_NE(m_App.m_StartTime.load(), 0u);
    // The log's run folder lies under the folder of MIRUVO.cfg.
    EXPECT_EQ(std::string(m_App.GetLogFolder()).rfind(m_World.File("logs") + "/Logfiles/VEXA ", 0), 0u)
        << m_App.GetLogFolder().GetString();
    // REGISTRY_IGNORE: nothing read, the settings dialog is due.
    m_App.ReadRegistry();
    EXPECT_TRUE(m_App.m_InitialConfigPending);
    // The log is ended by a free function and not through m_App, so it has to be stopped here
    // before the test's folders go.
    LogFileStop();
}

TEST_F(AppTest, TheCommandLineNamesTheLogFolderBeforeMiruvoCfg)
{
    WriteWholeFile(m_World.File("install") + "/MIRUVO.cfg", "LOGFILE OFF\n");
    m_App.ResetRunTimeState();
    m_App.SetProgramPath((m_World.File("install") + "/VEXA").c_str());
    m_App.ApplyCommandLine(("VEXA -logfile -logname \"" + m_World.File("cmd logs") + "\"").c_str());
    EXPECT_TRUE(m_App.m_Logging.load());
    // Before StartLogFile the log folder is exactly the one named; the run folder below it comes
    // only with the start of the log.
    EXPECT_STREQ(m_App.GetLogFolder(), m_World.File("cmd logs").c_str());
    m_App.ReadStartupConfig();  // read after the command line: its OFF wins
    EXPECT_FALSE(m_App.m_Logging.load());
}

// ---- The system data directory.

TEST_F(AppTest, SystemDirectoryDefaultsToTheUsersDataDirectoryWithoutADialog)
{
    ASSERT_TRUE(m_App.CheckSystemDirectory());
    EXPECT_STREQ(m_App.m_Settings.m_SystemDataDirectory, (m_World.File("data") + "/VEXA").c_str());
    EXPECT_TRUE(std::filesystem::is_directory(m_World.File("data") + "/VEXA"));
    // The directory is tried out by making a test file in it, and that file must not stay behind.
    EXPECT_FALSE(std::filesystem::exists(m_World.File("data") + "/VEXA/test_._b_"));
    EXPECT_TRUE(m_Windows.proposals.empty());
}

// Each row follows one path through the check. With "<r>" stored, the test file fails and the
// dialog opens; "cancel" brings the message box, IDOK opens the dialog again and "<c>" is
// accepted, which makes two dialogs and one box. IDCANCEL at the box ends the check with false.
TEST_F(AppTest, SystemDirectoryTable)
{
    struct Case {
        const char* name;
        const char* stored;             // "" none; "<w>" a writable folder; "<n>" a new folder
        std::vector<std::string> answers;  // the dialog's answers ("cancel")
        std::vector<int> boxes;         // the answers to "You did not select ..."
        bool result;
        const char* expected;           // "<w>", "<n>", "<c>" the chosen folder
        size_t dialogs;
    } cases[] = {
        {"stored and writable", "<w>", {}, {}, true, "<w>", 0},
        {"stored, missing, made", "<n>", {}, {}, true, "<n>", 0},
        {"unwritable: a folder chosen", "<r>", {"<c>"}, {}, true, "<c>", 1},
        {"unwritable: cancel, then go on and choose", "<r>", {"cancel", "<c>"}, {IDOK}, true, "<c>", 2},
        {"unwritable: cancel and give up", "<r>", {"cancel"}, {IDCANCEL}, false, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder("sysdir");
        std::string writable = folder.File("writable");
        // Two levels are missing here, so the check has to create the parent folder as well.
        std::string fresh = folder.File("new/deeper");
        // A folder where the test file cannot be made (a folder of its name is in the way).
        std::string blocked = folder.File("blocked");
        std::string chosen = folder.File("chosen");
        std::filesystem::create_directories(writable);
        // A folder in the way stops the file even for a user whom permission bits would not stop,
        // such as root.
        std::filesystem::create_directories(blocked + "/test_._b_");
        // Turns the placeholders into this row's real paths; other text, such as "cancel" or an
        // empty string, passes through unchanged.
        auto place = [&](const std::string& text) {
            if (text == "<w>")
                return writable;
            if (text == "<n>")
                return fresh;
            if (text == "<r>")
                return blocked;
            if (text == "<c>")
                return chosen;
            return text;
        };
        // Every row has its own program object, windows and boxes, so settings and unused answers
        // cannot reach the next row.
        CMiruvoApp app;
        FakeAppWindows windows;
        app.m_pWindows = &windows;
        ScriptedMessageBoxes boxes(c.boxes);
        app.m_Settings.m_SystemDataDirectory = place(c.stored).c_str();
        for (const std::string& answer : c.answers)
            windows.directoryAnswers.push_back(place(answer));
        EXPECT_EQ(app.CheckSystemDirectory(), c.result);
        if (c.result) {
            EXPECT_STREQ(app.m_Settings.m_SystemDataDirectory, place(c.expected).c_str());
        }
        EXPECT_EQ(windows.proposals.size(), c.dialogs);
        // Every scripted answer has to be used, and no box may appear beyond them.
        EXPECT_EQ(boxes.Count(), c.boxes.size());
        // The proposals lie in the user's data directory.
        if (!windows.proposals.empty()) {
            EXPECT_EQ(windows.proposals[0], m_World.File("data") + "/MIRUVO/VEXA/");
        }
    }
}

TEST_F(AppTest, ANewSystemDirectoryGetsTheFilesOfThePreviousOne)
{
    TempFolder folder("move");
    std::string old = folder.File("old");
    std::filesystem::create_directories(old);
    // Each file holds its own name, so two files exchanged on the way would show up in the
    // comparison below.
    for (const char* name : {"SubTable.mvd", "Controller.mvd", "Favorites.mvd", "UserInstruments.mvd"})
        WriteWholeFile(old + "/" + name, std::string("content of ") + name);
    WriteWholeFile(old + "/other.txt", "stays");
    std::filesystem::create_directories(old + "/test_._b_");  // the old folder cannot take the test file
    m_App.m_Settings.m_SystemDataDirectory = old.c_str();
    m_Windows.directoryAnswers.push_back(folder.File("new"));
    ASSERT_TRUE(m_App.CheckSystemDirectory());
    for (const char* name : {"SubTable.mvd", "Controller.mvd", "Favorites.mvd", "UserInstruments.mvd"})
        EXPECT_EQ(ReadWholeFile(folder.File("new/") + name), std::string("content of ") + name) << name;
    // Only the program's four data files are taken along; a foreign file in the old folder is not.
    EXPECT_FALSE(std::filesystem::exists(folder.File("new/other.txt")));
}
