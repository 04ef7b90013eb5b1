/*
 * Exercises the profile store, an INI file reached through free read and write functions, from its
 * location and kinds of value to hand-edited text, batches, reading scopes, locks and failed
 * writes. The tests write through those functions or put raw text into the file, often call
 * TestProfile::Reopen, and then compare values or the exact bytes of the file. Other processes are
 * real ones, forked by the test and judged by their exit code. The fixture's world supplies the
 * profile folder, the log and, where a wait has to pass quickly, a manual clock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <filesystem>
#include <functional>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/profile/Profile.h"
#include "tests/support/TestWorld.h"

namespace fs = std::filesystem;

namespace {

// One section name that contains a backslash, not a section within another: the file holds it as a
// single header, [Settings\Zorvan QL-4m].
const char QL4m[] = "Settings\\Zorvan QL-4m";

// Runs body in a child process; its exit code (-1 when it did not exit normally).
template <class Body>
int InChild(Body body)
{
    // The child is a copy of this process with all its state. It leaves through _exit, so it
    // neither runs the parent's exit handlers nor returns into the test framework; what it finds
    // out must fit into the exit code.
    pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Takes the length from the vector, so blocks with zero bytes compare whole.
std::string Bytes(const std::vector<BYTE>& data)
{
    return std::string(data.begin(), data.end());
}

class ProfileTest : public WorldTest {
protected:
    // Refers into m_World, a member of the base class, which is built before this reference and
    // outlives it.
    TestProfile& m_Profile = m_World.Profile();
};

} // namespace

TEST(ProfileLocation, FolderComesFromTheEnvironment)
{
    std::string home = ::getenv("HOME") ? ::getenv("HOME") : "";
    // A nullptr leaves the variable unset, while "" sets it to nothing; both fall through to the
    // next choice. VEXA_PROFILE_DIR is used as it stands, without the Ostrix folder.
    // XDG_CONFIG_HOME counts only as an absolute path, so "relative" leads to .config under the
    // home folder.
    struct Case {
        const char* profileDir;
        const char* xdg;
        std::string expected;
    } cases[] = {
        {"/tmp/a", "/cfg", "/tmp/a/VEXA.ini"},
        {nullptr, "/cfg", "/cfg/Ostrix/VEXA.ini"},
        {"", "/cfg", "/cfg/Ostrix/VEXA.ini"},
        {nullptr, "relative", home + "/.config/Ostrix/VEXA.ini"},
        {nullptr, nullptr, home + "/.config/Ostrix/VEXA.ini"},
    };
    for (const Case& c : cases) {
        c.profileDir ? ::setenv("VEXA_PROFILE_DIR", c.profileDir, 1) : ::unsetenv("VEXA_PROFILE_DIR");
        c.xdg ? ::setenv("XDG_CONFIG_HOME", c.xdg, 1) : ::unsetenv("XDG_CONFIG_HOME");
        SetRegistryKey("Ostrix");
        SetProfileName("VEXA");
        EXPECT_EQ(std::string(GetProfileFilePath()), c.expected) << (c.profileDir ? c.profileDir : "-") << " "
                                                                 << (c.xdg ? c.xdg : "-");
    }
    ::unsetenv("VEXA_PROFILE_DIR");
    ::unsetenv("XDG_CONFIG_HOME");
    // An empty name means that no profile is chosen, as the next test shows, so VEXA does not stay
    // selected for what runs later in this process.
    SetProfileName("");
}

TEST(ProfileLocation, NoProfileChosenGivesDefaultsAndRefusesWrites)
{
    TestWorld world;
    for (const char* name : {"", ".", "..", "a/b"}) {
        SetProfileName(name);
        EXPECT_TRUE(GetProfileFilePath().IsEmpty()) << name;
        EXPECT_FALSE(WriteProfileInt("Settings", "Song Mode", 1)) << name;
        EXPECT_EQ(GetProfileInt("Settings", "Song Mode", 77), 77);
        EXPECT_EQ(GetProfileString("Settings", "Song Mode", "x"), "x");
    }
    // The folder must be wholly empty: a refused write may not even leave a lock file.
    EXPECT_TRUE(fs::is_empty(world.Profile().Path()));
}

TEST_F(ProfileTest, EveryKindOfValueSurvivesTheFile)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    // Text that looks like another kind must stay text: "123" and "hex:00ff" come back as String,
    // not as a number or a block. None of these holds a zero byte, since the writing call gets a
    // plain C string; blocks carry their size and cover that byte.
    const std::vector<std::string> texts = {
        "",
        "plain",
        "  blanks at both ends  ",
        "quote \" and backslash \\ and C:\\Temp\\x",
        "line\nend\r\nand\ttab",
        std::string("\x01\x1f\x7f", 3),
        "8-bit \xe9\x80\xff",
        "123",
        "hex:00ff",
        "a=b ; c # d [e]",
        "\"quoted\"",
    };
    const std::vector<int> numbers = {0, -1, 1, INT_MIN, INT_MAX};
    // The explicit length is needed because the literal starts with a zero byte. The empty block
    // has to be found as well, with success and no bytes, which sets it apart from a missing
    // entry.
    const std::vector<std::string> blocks = {"", std::string("\0\1\2", 3), all};

    for (size_t i = 0; i < texts.size(); ++i)
        ASSERT_TRUE(WriteProfileString(QL4m, ("Text " + std::to_string(i)).c_str(), texts[i].c_str()));
    for (size_t i = 0; i < numbers.size(); ++i)
        ASSERT_TRUE(WriteProfileInt("Settings", ("Number " + std::to_string(i)).c_str(), numbers[i]));
    for (size_t i = 0; i < blocks.size(); ++i)
        ASSERT_TRUE(WriteProfileBinary("Settings", ("Block " + std::to_string(i)).c_str(),
                                       reinterpret_cast<const BYTE*>(blocks[i].data()), static_cast<UINT>(blocks[i].size())));

    TestProfile::Reopen();
    for (size_t i = 0; i < texts.size(); ++i) {
        std::string name = "Text " + std::to_string(i);
        EXPECT_EQ(GetProfileString(QL4m, name.c_str(), "absent").Str(), texts[i]) << name;
        EXPECT_EQ(GetProfileValueType(QL4m, name.c_str()), ProfileType::String) << name;
    }
    // The default 42 is not among the numbers, so a lost value cannot pass for a stored one.
    for (size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(GetProfileInt("Settings", ("Number " + std::to_string(i)).c_str(), 42), numbers[i]);
    for (size_t i = 0; i < blocks.size(); ++i) {
        std::vector<BYTE> data;
        EXPECT_TRUE(GetProfileBinary("Settings", ("Block " + std::to_string(i)).c_str(), &data));
        EXPECT_EQ(Bytes(data), blocks[i]);
    }
    // Fixes the form on disk: a number stands bare, and a block has two hex digits for each byte,
    // so 0, 1, 2 becomes hex:000102.
    std::string file = m_Profile.ReadFile();
    EXPECT_NE(file.find("[Settings\\Zorvan QL-4m]\n"), std::string::npos);
    EXPECT_NE(file.find("\nNumber 1=-1\n"), std::string::npos);
    EXPECT_NE(file.find("\nBlock 1=hex:000102\n"), std::string::npos);
}

TEST_F(ProfileTest, NamesMatchWithoutCaseAndAWriteReplacesTheValue)
{
    ASSERT_TRUE(WriteProfileString("Settings", "Song Mode", "1"));
    ASSERT_TRUE(WriteProfileString("SETTINGS", "song mode", "0"));
    TestProfile::Reopen();
    EXPECT_EQ(GetProfileString("settings", "SONG MODE"), "0");
    std::string file = m_Profile.ReadFile();
    // Comparing the whole file shows that the second write changed the line in place. The first
    // spelling of section and entry stays, and no duplicate is added.
    EXPECT_EQ(file, "[Settings]\nSong Mode=\"0\"\n");
}

TEST_F(ProfileTest, ValuesOfOneKindReadAsAnother)
{
    m_Profile.WriteFile("[S]\nint=42\ntext=\"42\"\nspaced=\" 42\"\nword=abc\nblock=hex:2a\n");
    TestProfile::Reopen();
    // Text counts as a number only if all of it is one, so the leading blank in " 42" gives the
    // default. A block is neither number nor text, although its single byte 2a is 42.
    struct Case {
        const char* entry;
        int asInt;
        const char* asText;
        bool isBinary;
    } cases[] = {
        {"int", 42, "42", false},     {"text", 42, "42", false},   {"spaced", -7, " 42", false},
        {"word", -7, "abc", false},   {"block", -7, "dflt", true}, {"missing", -7, "dflt", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetProfileInt("S", c.entry, -7), c.asInt) << c.entry;
        EXPECT_EQ(GetProfileString("S", c.entry, "dflt"), c.asText) << c.entry;
        // Starts with one byte, so that a failed read is seen to empty the vector rather than
        // leave it alone.
        std::vector<BYTE> data{1};
        EXPECT_EQ(GetProfileBinary("S", c.entry, &data) != FALSE, c.isBinary) << c.entry;
        EXPECT_EQ(data.empty(), !c.isBinary) << c.entry;
    }
}

TEST_F(ProfileTest, AFileEditedByHandIsReadLineByLine)
{
    m_Profile.WriteFile(
        "orphan=1\r\n"
        "; a comment\r\n"
        "# another\r\n"
        "[Settings]\r\n"
        "  Song Mode =  0  \r\n"
        "Folder=C:\\Data\\Songs\r\n"
        "Quoted=\"a\\tb\\x41\\q\"\r\n"
        "Open=\"no end\r\n"
        "Tail=\"x\" y\r\n"
        "Block=hex:0A, ff 10\r\n"
        "Odd=hex:abc\r\n"
        "Huge=99999999999\r\n"
        "no equals sign\r\n"
        "=no name\r\n"
        "Twice=1\r\n"
        "Twice=2\r\n"
        "[broken\r\n"
        "Lost=1\r\n"
        "[settings\\Zorvan QL-4m]\r\n"
        "ENABLED=1\r\n"
        "[Settings]\r\n"
        "Later=3");
    // The file ends its lines with CR LF, except for the last, which has no line end and must be
    // read all the same.
    TestProfile::Reopen();
    EXPECT_EQ(GetProfileValueType("Settings", "orphan"), ProfileType::None);
    EXPECT_EQ(GetProfileInt("Settings", "Song Mode", 5), 0);
    // Outside quotes a backslash is an ordinary character, so a path typed by hand is not
    // unescaped.
    EXPECT_EQ(GetProfileString("Settings", "Folder"), "C:\\Data\\Songs");
    // Inside quotes the escapes count: \t gives a tab and \x41 the letter A, while the unknown \q
    // is kept with its backslash.
    EXPECT_EQ(GetProfileString("Settings", "Quoted"), "a\tbA\\q");
    // A quote without its end, text after the closing quote and an odd number of hex digits make
    // an entry Invalid: it is there, but reads as the default.
    EXPECT_EQ(GetProfileValueType("Settings", "Open"), ProfileType::Invalid);
    EXPECT_EQ(GetProfileString("Settings", "Open", "dflt"), "dflt");
    EXPECT_EQ(GetProfileValueType("Settings", "Tail"), ProfileType::Invalid);
    std::vector<BYTE> data;
    EXPECT_TRUE(GetProfileBinary("Settings", "Block", &data));
    EXPECT_EQ(Bytes(data), "\x0a\xff\x10");
    EXPECT_EQ(GetProfileValueType("Settings", "Odd"), ProfileType::Invalid);
    EXPECT_EQ(GetProfileString("Settings", "Huge"), "99999999999");
    // 99999999999 is beyond INT_MAX (2147483647). It gives the default instead of a wrapped
    // number, though it can still be read as text.
    EXPECT_EQ(GetProfileInt("Settings", "Huge", 5), 5);
    EXPECT_EQ(GetProfileInt("Settings", "Twice", 0), 2);
    // A header without its closing bracket opens no section but ends the one before it, so the
    // entry below it belongs nowhere.
    EXPECT_EQ(GetProfileValueType("broken", "Lost"), ProfileType::None);
    EXPECT_EQ(GetProfileValueType("Settings", "Lost"), ProfileType::None);
    EXPECT_EQ(GetProfileString(QL4m, "ENABLED"), "1");
    // A section that appears a second time adds to the first: Later is found beside the entries
    // further up.
    EXPECT_EQ(GetProfileInt("Settings", "Later", 0), 3);

    // A write keeps what was typed by hand, unreadable values included, as it was typed.
    const std::string before = m_Profile.ReadFile();
    ASSERT_TRUE(WriteProfileInt("Settings", "New", 1));
    std::string file = m_Profile.ReadFile();
    // The last line had no end, so the write first completes it, using the file's own CR LF, and
    // then adds the new entry to the last [Settings] part.
    EXPECT_EQ(file, before + "\r\nNew=1\r\n") << file;
    TestProfile::Reopen();
    EXPECT_EQ(GetProfileString("Settings", "Folder"), "C:\\Data\\Songs");
    EXPECT_EQ(GetProfileValueType("Settings", "Open"), ProfileType::Invalid);
}

TEST_F(ProfileTest, NamesThatCannotBeStoredAreRefused)
{
    // Such names would not come back from the file as they went in: "a=b" would read as entry a, a
    // leading [, ; or # would make the line a header or a comment, and a line break would split
    // it.
    const std::pair<const char*, const char*> cases[] = {
        {"", "a"},     {" Settings", "a"}, {"Settings ", "a"}, {"Set\ntings", "a"}, {"Settings", ""},
        {"Settings", "a=b"}, {"Settings", "[a"}, {"Settings", ";a"}, {"Settings", "#a"}, {"Settings", "a\r"},
        {"Settings", " a"},
    };
    for (const auto& [section, entry] : cases) {
        EXPECT_FALSE(WriteProfileInt(section, entry, 1)) << section << "/" << entry;
        EXPECT_FALSE(WriteProfileString(section, entry, "x")) << section << "/" << entry;
    }
    // A null text is refused; the Windows function of the same name would delete the entry.
    EXPECT_FALSE(WriteProfileString("Settings", "a", nullptr));
    EXPECT_FALSE(fs::exists(m_Profile.File()));
}

TEST_F(ProfileTest, ABatchWritesTheFileOnceAtItsEnd)
{
    ASSERT_TRUE(WriteProfileInt("Settings", "Before", 1));
    std::string before = m_Profile.ReadFile();
    {
        CProfileBatch outer;
        {
            CProfileBatch inner;
            EXPECT_TRUE(WriteProfileInt("Settings", "A", 2));
            // Batches nest. The inner commit reports success, but the file stays as it was until
            // the outer one commits, which the comparison with before shows.
            EXPECT_TRUE(inner.Commit());
        }
        EXPECT_TRUE(WriteProfileString("Settings\\Controller 1", "B", "x"));
        EXPECT_EQ(m_Profile.ReadFile(), before);
        EXPECT_EQ(GetProfileInt("Settings", "A", 0), 2);  // this process sees its queued values
        EXPECT_TRUE(outer.Commit());
    }
    TestProfile::Reopen();
    EXPECT_EQ(GetProfileInt("Settings", "Before", 0), 1);
    EXPECT_EQ(GetProfileInt("Settings", "A", 0), 2);
    EXPECT_EQ(GetProfileString("Settings\\Controller 1", "B"), "x");
}

TEST_F(ProfileTest, WhatAnotherProcessWroteIsReadAtOnce)
{
    ASSERT_TRUE(WriteProfileInt("Settings", "Shared", 1));
    // Reads the value here first, so that the later read has to notice that the file changed
    // behind a copy already taken.
    EXPECT_EQ(GetProfileInt("Settings", "Shared", 0), 1);
    ASSERT_EQ(InChild([] { return WriteProfileInt("Settings", "Shared", 2) ? 0 : 1; }), 0);
    EXPECT_EQ(GetProfileInt("Settings", "Shared", 0), 2);
    // A value written here afterwards keeps the other process's value.
    ASSERT_EQ(InChild([] { return WriteProfileInt("Settings", "Other", 3) ? 0 : 1; }), 0);
    // This write has to start from the file as it is now. Starting from what this process read
    // earlier would drop Other.
    ASSERT_TRUE(WriteProfileInt("Settings", "Mine", 4));
    TestProfile::Reopen();
    EXPECT_EQ(GetProfileInt("Settings", "Other", 0), 3);
    EXPECT_EQ(GetProfileInt("Settings", "Mine", 0), 4);
}

TEST_F(ProfileTest, AReadingScopeReadsTheFileOnce)
{
    ASSERT_TRUE(WriteProfileInt("Settings", "Shared", 1));
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(WriteProfileInt("Settings", ("Value" + std::to_string(i)).c_str(), i));
    {
        // Taken before the scope opens, so the scope's own read is counted: 200 lookups may cost
        // one read of the file.
        unsigned long before = GetProfileFileReads();
        CProfileReading reading;
        int sum = 0;
        for (int i = 0; i < 200; ++i)
            sum += GetProfileInt("Settings", ("Value" + std::to_string(i)).c_str(), 0);
        EXPECT_EQ(sum, 199 * 200 / 2);
        EXPECT_EQ(GetProfileFileReads() - before, 1u);
        // What another process writes meanwhile is read after the scope; this process's own
        // writes are seen at once.
        ASSERT_EQ(InChild([] { return WriteProfileInt("Settings", "Shared", 2) ? 0 : 1; }), 0);
        {
            CProfileReading inner;
            // A nested scope does not refresh the view either; the outer one still decides what is
            // seen.
            EXPECT_EQ(GetProfileInt("Settings", "Shared", 0), 1);
        }
        EXPECT_EQ(GetProfileInt("Settings", "Shared", 0), 1);
        ASSERT_TRUE(WriteProfileInt("Settings", "Mine", 3));
        EXPECT_EQ(GetProfileInt("Settings", "Mine", 0), 3);
        // The write above merged Mine into the current file, so the scope now also shows the 2
        // that the other process stored.
        EXPECT_EQ(GetProfileInt("Settings", "Shared", 0), 2);
    }
    ASSERT_EQ(InChild([] { return WriteProfileInt("Settings", "Shared", 4) ? 0 : 1; }), 0);
    EXPECT_EQ(GetProfileInt("Settings", "Shared", 0), 4);
}

TEST_F(ProfileTest, WritersInTwoProcessesKeepEachOthersValues)
{
    ASSERT_TRUE(WriteProfileInt("Settings", "Start", 0));
    const int count = 30;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        // Forked directly, because InChild waits for its child and both writers have to run at the
        // same time. Their entry names differ, P0 0 to P0 29 and P1 0 to P1 29, so each of the 60
        // values must survive.
        children[c] = ::fork();
        if (children[c] == 0) {
            bool ok = true;
            for (int i = 0; i < count; ++i)
                ok = WriteProfileInt("Settings", ("P" + std::to_string(c) + " " + std::to_string(i)).c_str(), i) && ok;
            ::_exit(ok ? 0 : 1);
        }
    }
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(GetProfileInt("Settings", ("P" + std::to_string(c) + " " + std::to_string(i)).c_str(), -1), i);
}

TEST_F(ProfileTest, AReaderNeverSeesAFileCutShort)
{
    // The writer replaces a file of many values, all of one generation; the reader must find every
    // value and one generation in each look.
    const int values = 200;
    const int generations = 40;
    // The batch turns 200 entries into one replacement of the file. Without it, files with values
    // of two generations would be on disk in between.
    auto writeGeneration = [](int g) {
        CProfileBatch batch;
        for (int i = 0; i < values; ++i)
            WriteProfileInt("Settings", ("Value " + std::to_string(i)).c_str(), g);
        return batch.Commit();
    };
    ASSERT_TRUE(writeGeneration(0));
    pid_t pid = ::fork();
    if (pid == 0) {
        bool ok = true;
        for (int g = 1; g <= generations; ++g)
            ok = writeGeneration(g) && ok;
        ::_exit(ok ? 0 : 1);
    }
    int looks = 0;
    int status = 0;
    bool done = false;
    std::string fault;
    while (!done && fault.empty()) {
        // Asked before the file is read, so one more look follows after the writer has ended and
        // takes in its last file.
        done = ::waitpid(pid, &status, WNOHANG) == pid;
        CProfileData data;
        // Parses the file's own text instead of asking the profile functions, so each look judges
        // what is on disk at that moment.
        data.Parse(m_Profile.ReadFile());
        const ProfileValue* first = data.Find("Settings", "Value 0");
        for (int i = 0; i < values && fault.empty(); ++i) {
            const ProfileValue* v = data.Find("Settings", "Value " + std::to_string(i));
            if (!first || !v || v->Number != first->Number)
                fault = "look " + std::to_string(looks) + ": value " + std::to_string(i);
        }
        ++looks;
    }
    // The loop also stops at a fault while the writer may still be running; it is waited for here
    // so that status is valid.
    if (!done)
        ::waitpid(pid, &status, 0);
    EXPECT_EQ(fault, "");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(GetProfileInt("Settings", "Value 199", -1), generations);
}

TEST_F(ProfileTest, AWriteThatFailsLeavesThePreviousFile)
{
    ASSERT_TRUE(WriteProfileString("Settings", "Kept", "old"));
    const std::string before = m_Profile.ReadFile();
    // The child may write files of at most 64 bytes: the new file breaks off part-way.
    int result = InChild([] {
        LogCapture log;
        ::signal(SIGXFSZ, SIG_IGN);
        // Beyond this limit the system sends SIGXFSZ, which would end the child. With the signal
        // ignored the write fails with an error instead, and its text is the one looked for in the
        // log. The limit holds for the child alone.
        struct rlimit limit = {64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        bool written = WriteProfileString("Settings", "Long", std::string(500, 'x').c_str());
        CProfileBatch batch;
        // 100 characters exceed the 64 bytes too, so the commit of a batch is tried as well as a
        // single write.
        WriteProfileString("Settings", "Kept", std::string(100, 'n').c_str());
        bool committed = batch.Commit();
        // After the failures this process reads what the file holds.
        bool readsOld = GetProfileString("Settings", "Kept") == "old" &&
                        GetProfileValueType("Settings", "Long") == ProfileType::None;
        bool logged = log.CountContaining("could not be written (File too large)") > 0;
        return !written && !committed && readsOld && logged ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(m_Profile.ReadFile(), before);
    // The lock file may stay. Any other name would be a partly written file left behind.
    std::vector<std::string> leftovers;
    for (const auto& entry : fs::directory_iterator(m_Profile.Path()))
        if (entry.path().filename() != "VEXA.ini" && entry.path().filename() != "VEXA.ini.lock")
            leftovers.push_back(entry.path().filename());
    // The message is built only when the check fails, so front() is not called on an empty vector.
    EXPECT_TRUE(leftovers.empty()) << leftovers.front();
}

TEST_F(ProfileTest, ThreadsWriteAndReadTogether)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Takes t by value, since the loop changes it while the threads run. The threads check
        // nothing themselves: the 40 values are compared after all have been joined.
        threads.emplace_back([t] {
            for (int i = 0; i < 10; ++i) {
                std::string entry = "T" + std::to_string(t) + " " + std::to_string(i);
                WriteProfileInt("Settings", entry.c_str(), i);
                GetProfileInt("Settings", entry.c_str(), -1);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    TestProfile::Reopen();
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(GetProfileInt("Settings", ("T" + std::to_string(t) + " " + std::to_string(i)).c_str(), -1), i);
}

TEST_F(ProfileTest, AFileEditedByHandKeepsItsContentThroughWrites)
{
    // Each file gets three writes: a value it has, a new value in its section and a new section.
    struct Case {
        const char* name;
        std::string before;
        // The exact bytes after the three writes. New text takes the file's own line end, even a
        // bare CR. A changed value is replaced from the equals sign on, so "  Song Mode = 1  "
        // becomes "  Song Mode ="0"" with its indent. A new entry follows the last one of its
        // section, before any comment on the next section, and a new section comes after a blank
        // line.
        std::string after;
    } cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF[Settings]\nKept=7\nSong Mode=1\n",
         "\xEF\xBB\xBF[Settings]\nKept=7\nSong Mode=\"0\"\nNew=1\n\n[Other]\nX=2\n"},
        {"bare CR line ends", "[Settings]\rKept=7\rSong Mode=1\r",
         "[Settings]\rKept=7\rSong Mode=\"0\"\rNew=1\r\r[Other]\rX=2\r"},
        {"comments and blank lines",
         "; written by hand\r\n[Settings]\r\n; the window\r\nKept=7\r\n\r\n# the mode\r\n  Song Mode = 1  \r\n"
         "; about the next one\r\n\r\n[Later]\r\nA=1\r\n",
         "; written by hand\r\n[Settings]\r\n; the window\r\nKept=7\r\n\r\n# the mode\r\n  Song Mode =\"0\"\r\n"
         "New=1\r\n; about the next one\r\n\r\n[Later]\r\nA=1\r\n\r\n[Other]\r\nX=2\r\n"},
        {"lines above the first section", "My setup, version 3\nloose=1\n\n[Settings]\nKept=7\nSong Mode=1",
         "My setup, version 3\nloose=1\n\n[Settings]\nKept=7\nSong Mode=\"0\"\nNew=1\n\n[Other]\nX=2\n"},
        {"lines that are no values", "[Settings]\nKept=7\nno equals sign\n=no name\n[broken\nLost=1\n[Settings]\nSong Mode=1\n",
         "[Settings]\nKept=7\nno equals sign\n=no name\n[broken\nLost=1\n[Settings]\nSong Mode=\"0\"\nNew=1\n\n[Other]\nX=2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Profile.WriteFile(c.before);
        TestProfile::Reopen();
        EXPECT_EQ(GetProfileInt("Settings", "Kept", -1), 7);
        EXPECT_EQ(GetProfileInt("Settings", "Song Mode", -1), 1);
        EXPECT_TRUE(WriteProfileString("Settings", "Song Mode", "0"));
        EXPECT_TRUE(WriteProfileInt("Settings", "New", 1));
        EXPECT_TRUE(WriteProfileInt("Other", "X", 2));
        EXPECT_EQ(m_Profile.ReadFile(), c.after);

        TestProfile::Reopen();
        EXPECT_EQ(GetProfileInt("Settings", "Kept", -1), 7);
        EXPECT_EQ(GetProfileInt("Settings", "Song Mode", -1), 0);
        EXPECT_EQ(GetProfileInt("Settings", "New", -1), 1);
        EXPECT_EQ(GetProfileInt("Other", "X", -1), 2);
        // Entries above the first header or below a broken one belong to no section, before the
        // writes and after them.
        EXPECT_EQ(GetProfileValueType("Settings", "loose"), ProfileType::None);
        EXPECT_EQ(GetProfileValueType("Settings", "Lost"), ProfileType::None);
    }
}

TEST_F(ProfileTest, AProfileThatCannotBeReadIsNeverOverwritten)
{
    const std::string file = m_Profile.File();
    struct Case {
        const char* name;
        // Puts something unreadable at the profile's path. The link's target is relative and so is
        // looked up in the link's own folder, where it names the link itself.
        std::function<void()> make;
        // Tells whether it is still there untouched. The permission case first restores the right
        // to read, or the test could not look at the content.
        std::function<bool()> unchanged;
        bool asAnotherUser;  // root reads every file: the child drops to an ordinary user
    } cases[] = {
        {"no permission to read",
         [&] {
             m_Profile.WriteFile("[Settings]\nKept=7\n");
             fs::permissions(file, fs::perms::owner_write);
         },
         [&] {
             fs::permissions(file, fs::perms::owner_read);
             return m_Profile.ReadFile() == "[Settings]\nKept=7\n";
         },
         ::geteuid() == 0},
        {"a symbolic link to itself", [&] { fs::create_symlink("VEXA.ini", file); },
         [&] { return fs::is_symlink(file) && fs::read_symlink(file) == "VEXA.ini"; }, false},
        {"a FIFO", [&] { ::mkfifo(file.c_str(), 0600); },
         [&] { return fs::is_fifo(fs::symlink_status(file)); }, false},
        {"a folder", [&] { fs::create_directory(file); },
         [&] { return fs::is_directory(fs::symlink_status(file)) && fs::is_empty(file); }, false},
    };
    // Others may write the folder, so that only the profile file itself stands in the way.
    fs::permissions(m_Profile.Path(), fs::perms::all);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        bool asAnotherUser = c.asAnotherUser;
        // Runs in a child because the user change cannot be undone and a read may hang. The alarm
        // then kills the child, which InChild reports as -1.
        int result = InChild([asAnotherUser] {
            ::alarm(20);  // a read that waits for a writer ends here
            // The group goes first: once the user is given up, the right to change the group is
            // gone.
            if (asAnotherUser && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                return 3;
            LogCapture log;
            TestProfile::Reopen();
            bool defaults = GetProfileInt("Settings", "Kept", -1) == -1;
            bool written = WriteProfileInt("Settings", "New", 1);
            CProfileBatch batch;
            WriteProfileString("Settings", "Other", "x");
            bool committed = batch.Commit();
            bool logged = log.CountContaining("is not written: it cannot be read (") > 0;
            if (!defaults || written || committed)
                return 1;
            return logged ? 0 : 2;
        });
        EXPECT_EQ(result, 0) << "1: written over, 2: no log line, 3: no other user, -1: hung";
        EXPECT_TRUE(c.unchanged());
        for (const auto& entry : fs::directory_iterator(m_Profile.Path()))
            EXPECT_TRUE(entry.path().filename() == "VEXA.ini" || entry.path().filename() == "VEXA.ini.lock")
                << entry.path();
        // Clears the path for the next case; for the link this removes the link itself.
        fs::remove(file);
    }
}

TEST_F(ProfileTest, ALockHeldByAnotherProcessFailsTheWriteAfterABoundedWait)
{
    ASSERT_TRUE(WriteProfileInt("Settings", "Kept", 7));
    const std::string before = m_Profile.ReadFile();

    // The other process holds the writers' lock until it is told to end (at most 20 s).
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const std::string lockPath = m_Profile.File() + ".lock";
    pid_t holder = ::fork();
    if (holder == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        // The holder has closed its own copy of the write end of release. With that copy open it
        // would not notice when the test closes the other one.
        int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT, 0666);
        char byte = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 1 : 0;
        if (::write(ready[1], &byte, 1) != 1)
            ::_exit(1);
        // No byte is ever sent: closing the far end is enough to wake poll, and so is the end of
        // the test process.
        struct pollfd wait = {release[0], POLLIN, 0};
        ::poll(&wait, 1, 20000);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    // The test has closed its own write end, so if the holder dies early the read returns 0 and
    // the ASSERT fails instead of waiting for good.
    char locked = 0;
    ASSERT_EQ(::read(ready[0], &locked, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(locked, 1);

    ManualClock& clock = m_World.UseManualClock();
    std::atomic<bool> done{false};
    // Moves the manual clock on by 50 ms about every real millisecond, so the wait for the lock
    // passes quickly. It starts after the lock is known to be held.
    std::thread time([&] {
        while (!done.load()) {
            clock.Advance(50);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    m_World.Log().Clear();
    const DWORD start = clock.Milliseconds();
    bool written = WriteProfileInt("Settings", "New", 1);
    const DWORD waited = clock.Milliseconds() - start;
    done = true;
    time.join();

    EXPECT_FALSE(written);
    EXPECT_GE(waited, ProfileLockWait);
    EXPECT_EQ(m_World.Log().CountContaining("is not written: another process held its lock for"), 1u);
    EXPECT_EQ(m_Profile.ReadFile(), before);

    ::close(release[1]);
    // Waiting for the holder to end makes sure that its descriptor is closed and the lock released
    // before the next write.
    int status = 0;
    ::waitpid(holder, &status, 0);
    EXPECT_TRUE(WriteProfileInt("Settings", "New", 1));  // the lock is free again
    EXPECT_EQ(GetProfileInt("Settings", "Kept", -1), 7);
}
