// The program started where its window system cannot be opened: an X display that no server holds,
// no display at all, a platform that Qt does not have. The program (a child process) says so in
// one line and ends with exit code 1, not by a signal, having read and written no file; with the
// offscreen platform a display that is not there does not matter.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/main/ChildProgram.h"
#include "tests/app/main/VexaTestSupport.h"

namespace {

// The bound of a child: a refusal comes within about a second; past this the child hangs.
constexpr auto kChildBound = std::chrono::seconds(90);

// An X display that no server holds: neither its lock file nor its socket is there.
std::string UnusedDisplay()
{
    for (int number = 99;; ++number) {
        const std::string n = std::to_string(number);
        if (!std::filesystem::exists("/tmp/.X" + n + "-lock") && !std::filesystem::exists("/tmp/.X11-unix/X" + n))
            return ":" + n;
    }
}

// The lines of the text, without their ends.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

class DisplayRefusalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Vexa.StoreSettings([](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
            VexaWorld::Enable(settings, 0, "Cantara-2");
        });
        std::filesystem::create_directories(m_Vexa.DataDir());
        WriteWholeFile(m_Vexa.DataFile("Favorites.mvd"), "favourites as they were");
    }

    // The folders the program reads and writes: the profile, the data, the log and the
    // installation folder.
    std::vector<std::string> Folders()
    {
        return {m_Vexa.World().Profile().Path(), m_Vexa.World().File("data"), m_Vexa.LogDir(),
                m_Vexa.InstallDir()};
    }
    std::vector<bool> FoldersThere()
    {
        std::vector<bool> there;
        for (const std::string& folder : Folders())
            there.push_back(std::filesystem::exists(folder));
        return there;
    }

    // The program with the settings (which replace the test's own) and arguments, on the virtual
    // back-end with its log on.
    ChildProgram& Start(const std::vector<std::string>& settings, const std::vector<std::string>& arguments = {})
    {
        std::vector<std::string> argv{VEXA_PROGRAM, "-logfile", "-logname", m_Vexa.LogDir()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<std::string> all{"VEXA_PROFILE_DIR=" + m_Vexa.World().Profile().Path(),
                                     "VEXA_MIDI_BACKEND=virtual", "WAYLAND_DISPLAY=", "XDG_SESSION_TYPE="};
        all.insert(all.end(), settings.begin(), settings.end());
        m_Child = std::make_unique<ChildProgram>();
        m_Child->SendErrorsTo(ErrorFile());
        EXPECT_TRUE(m_Child->Start(argv, all));
        return *m_Child;
    }
    std::string ErrorFile() { return m_Vexa.World().File("stderr.txt"); }

    VexaWorld m_Vexa;
    std::unique_ptr<ChildProgram> m_Child;
};

} // namespace

TEST_F(DisplayRefusalTest, AStartWhoseDisplayCannotBeOpenedSaysSoInOneLineAndEndsWithOne)
{
    const std::string display = UnusedDisplay();
    const std::string refusal = "VEXA cannot start: the display \"" + display + "\" cannot be opened.";
    struct Case {
        const char* what;
        std::vector<std::string> settings;
        std::vector<std::string> arguments;
        std::string line;
        bool alone;  // the line is all the program writes (else Qt's own lines come before it)
    };
    const std::vector<Case> cases{
        {"xcb named", {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"}, {}, refusal, true},
        {"Qt's default platform", {"DISPLAY=" + display, "QT_QPA_PLATFORM="}, {}, refusal, true},
        {"the display as Qt's option", {"DISPLAY=", "QT_QPA_PLATFORM=xcb"}, {"-display", display}, refusal, true},
        {"no display set", {"DISPLAY=", "QT_QPA_PLATFORM=xcb"}, {}, "VEXA cannot start: no display is set (DISPLAY is empty).", true},
        {"a platform Qt does not have", {"DISPLAY=" + display, "QT_QPA_PLATFORM=nosuchplatform"}, {},
         "VEXA cannot start: the platform \"nosuchplatform\" cannot be opened.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::map<std::string, std::string> files = FilesIn(Folders());
        const std::vector<bool> there = FoldersThere();
        const ChildProgram::End end = Start(c.settings, c.arguments).Wait(kChildBound);
        ASSERT_TRUE(end.ended) << "the start hangs";
        EXPECT_TRUE(end.exited) << "ended by signal " << end.code;
        EXPECT_EQ(1, end.code);
        const std::vector<std::string> lines = Lines(ReadWholeFile(ErrorFile()));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(c.line, lines.back());
        if (c.alone)
            EXPECT_EQ(1u, lines.size()) << ReadWholeFile(ErrorFile());
        EXPECT_EQ(files, FilesIn(Folders())) << "a file was changed";
        EXPECT_EQ(there, FoldersThere()) << "a folder was made or removed";
    }
}

// The offscreen platform opens no display: one named that is not there leaves the start going.
TEST_F(DisplayRefusalTest, OffscreenStartsWhateverDisplayIsNamed)
{
    ChildProgram& child = Start({"DISPLAY=" + UnusedDisplay(), "QT_QPA_PLATFORM=offscreen"});
    auto logged = [this] {
        for (const std::string& line : m_Vexa.LogFileTexts())
            if (line.find("Further bitmaps for the Panel loaded") != std::string::npos)
                return true;
        return false;
    };
    // A bound that only guards against a start that never gets there (a loaded machine starts slowly).
    for (int i = 0; i < 2400 && !logged(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(logged()) << ReadWholeFile(ErrorFile());
    child.Kill();
}
