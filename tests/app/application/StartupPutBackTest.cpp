// What a start that ends puts back in the user's folders: only what it wrote itself, never over
// what another program wrote meanwhile, and without holding the bytes of files it does not write;
// its lock files go last. What killed starts left beside a file goes when a start notes it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/application/CInstanceLock.h"
#include "app/application/CStartupFiles.h"
#include "bench/data/Rss.h"
#include "platform/base/Files.h"
#include "tests/support/TempFolder.h"

namespace {

std::string Text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A write of this program, through the file writer that the start uses.
bool WriteAsTheStart(const std::string& path, const std::string& text)
{
    AtomicFile out;
    return out.Open(path.c_str()) && std::fwrite(text.data(), 1, text.size(), out.Stream()) == text.size() &&
           out.Commit();
}

// A write of another program: a new file renamed into place, as a save does.
void WriteAsAnotherProgram(const std::string& path, const std::string& text)
{
    const std::string temp = path + ".other";
    std::ofstream(temp, std::ios::binary) << text;
    std::filesystem::rename(temp, path);
}

// The names in the folder.
std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// A pid that no process has: that of a child that ended.
pid_t GonePid()
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

// Whether the folder's file system swaps two names in one step.
bool FolderSwapsNames(const std::string& folder)
{
    const std::string a = folder + "/swap-a";
    const std::string b = folder + "/swap-b";
    WriteWholeFile(a, "a");
    WriteWholeFile(b, "b");
    const bool swaps = renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
    std::filesystem::remove(a);
    std::filesystem::remove(b);
    return swaps;
}

} // namespace

// Each file: what was there when noted, what the start did, what another program did after it (or
// while the start puts it back, between its comparison and the put-back), and what a start that
// ends leaves there.
TEST(StartupPutBack, OnlyWhatTheStartWroteIsPutBackAndNeverOverAnotherProgramsWrite)
{
    struct Case {
        const char* name;
        const char* before;  // null: no file
        const char* start;   // what the start wrote (null: nothing)
        const char* other;   // what another program wrote after it (null: nothing)
        const char* after;   // null: no file
        bool during = false; // the other program wrote while the start puts the file back
    };
    const Case cases[] = {
        {"written by the start", "old", "ours", nullptr, "old"},
        {"made by the start", nullptr, "ours", nullptr, nullptr},
        {"written twice by the start", "old", "ours", nullptr, "old"},
        {"saved by another program after the start", "old", "ours", "theirs", "theirs"},
        {"saved by another program, not by the start", "old", nullptr, "theirs", "theirs"},
        {"made by another program", nullptr, nullptr, "theirs", "theirs"},
        {"made by the start, then saved by another program", nullptr, "ours", "theirs", "theirs"},
        {"left alone", "old", nullptr, nullptr, "old"},
        {"saved by another program while the start puts it back", "old", "ours", "theirs", "theirs", true},
        {"made by the start, saved by another program while it is put back", nullptr, "ours", "theirs", "theirs",
         true},
    };
    TempFolder folder("startup-put-back");
    const bool swaps = FolderSwapsNames(folder.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.during && c.before && !swaps) {
            std::printf("Skipped: the file system of %s cannot swap two names in one step\n", folder.Path().c_str());
            continue;
        }
        const std::string path = folder.File("file.ini");
        std::filesystem::remove(path);
        if (c.before)
            ASSERT_TRUE(WriteWholeFile(path, c.before));
        CStartupFiles files;
        files.NoteFile(path.c_str());
        if (c.start) {
            ASSERT_TRUE(WriteAsTheStart(path, c.start));
            if (std::string(c.name) == "written twice by the start")
                ASSERT_TRUE(WriteAsTheStart(path, std::string(c.start) + " again"));
        }
        if (c.other && !c.during)
            WriteAsAnotherProgram(path, c.other);
        int hooked = 0;
        files.SetPutBackHook([&](const std::string& target) {
            ++hooked;
            EXPECT_EQ(path, target);
            if (c.during)
                WriteAsAnotherProgram(path, c.other);
        });
        EXPECT_TRUE(files.Restore());
        EXPECT_EQ(c.start && !(c.other && !c.during) ? 1 : 0, hooked) << "put back or not";
        EXPECT_EQ(c.after != nullptr, std::filesystem::exists(path));
        if (c.after)
            EXPECT_EQ(c.after, Text(path));
        // Nothing of the start is left beside it.
        int entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            ++entries;
        EXPECT_EQ(c.after ? 1 : 0, entries);
    }
}

// A lock file the program made goes; one that was there stays; folders made go once empty.
TEST(StartupPutBack, LockFilesAndFoldersTheStartMade)
{
    TempFolder folder("startup-put-back-locks");
    const std::string made = folder.File("new/deeper");
    CStartupFiles files;
    files.NoteFolder(made.c_str());
    std::filesystem::create_directories(made);
    ASSERT_TRUE(WriteWholeFile(made + "/p.instance", ""));
    ASSERT_TRUE(WriteWholeFile(folder.File("old.lock"), ""));
    files.NoteLockFile((made + "/p.instance").c_str(), false);
    files.NoteLockFile(folder.File("old.lock").c_str(), true);
    EXPECT_TRUE(files.Restore());
    EXPECT_FALSE(std::filesystem::exists(folder.File("new")));
    EXPECT_TRUE(std::filesystem::exists(folder.File("old.lock")));
}

// A large file is noted without reading it; one that the start replaces is kept by a second name,
// not in memory, and put back byte for byte.
TEST(StartupPutBack, ALargeFileIsPutBackWithoutHoldingItsBytes)
{
    TempFolder folder("startup-put-back-large");
    const std::string path = folder.File("Favorites.mvd");
    std::string large(20u << 20, '\0');
    for (size_t i = 0; i < large.size(); i += 4096)
        large[i] = static_cast<char>(i / 4096);
    ASSERT_TRUE(WriteWholeFile(path, large));
    if (!ResetPeakResident())
        GTEST_SKIP() << "the system cannot reset the peak of resident memory";
    const double before = PeakResidentMiB();
    CStartupFiles files;
    files.NoteFile(path.c_str());
    ASSERT_TRUE(WriteAsTheStart(path, "short"));
    EXPECT_LT(PeakResidentMiB() - before, 10.0) << "the file's bytes were held";
    EXPECT_TRUE(files.Restore());
    EXPECT_TRUE(Text(path) == large);
}

// The lock files stay, held, until the profile is back: a second start finds the profile taken
// while it is put back, and the lock files are gone afterwards.
TEST(StartupPutBack, TheLockFilesGoOnlyOnceTheProfileIsBack)
{
    TempFolder folder("startup-put-back-lock-order");
    const std::string profile = folder.File("VEXA.ini");
    const std::string instance = profile + ".instance";
    const std::string saveLock = profile + ".lock";
    ASSERT_TRUE(WriteWholeFile(profile, "old"));
    // As the start takes them: the instance lock, the writers' lock, then the profile watched.
    CInstanceLock held;
    ASSERT_EQ(CInstanceLock::LOCK_TAKEN, held.Take(instance));
    CStartupFiles files;
    files.NoteLockFile(instance.c_str(), false);
    files.NoteLockFile(saveLock.c_str(), false);
    files.NoteFile(profile.c_str());
    ASSERT_TRUE(WriteWholeFile(saveLock, ""));
    ASSERT_TRUE(WriteAsTheStart(profile, "ours"));
    bool checked = false;
    files.SetPutBackHook([&](const std::string&) {
        checked = true;
        EXPECT_TRUE(std::filesystem::exists(instance)) << "the instance lock went before the profile was back";
        EXPECT_TRUE(std::filesystem::exists(saveLock)) << "the writers' lock went before the profile was back";
        CInstanceLock second;
        EXPECT_EQ(CInstanceLock::LOCK_HELD, second.Take(instance)) << "a second start took the profile";
    });
    EXPECT_TRUE(files.Restore());
    EXPECT_TRUE(checked);
    EXPECT_EQ("old", Text(profile));
    EXPECT_FALSE(std::filesystem::exists(instance));
    EXPECT_FALSE(std::filesystem::exists(saveLock));
}

// The second name a running start keeps a file by is held: another start that looks for names to
// remove leaves it, and the file is put back from it.
TEST(StartupPutBack, ARunningStartsSecondNameIsHeld)
{
    TempFolder folder("startup-put-back-held");
    const std::string path = folder.File("Favorites.mvd");
    ASSERT_TRUE(WriteWholeFile(path, "old"));
    CStartupFiles files;
    files.NoteFile(path.c_str());
    ASSERT_TRUE(WriteAsTheStart(path, "ours"));
    const std::string kept = folder.File(".Favorites.mvd.start-" + std::to_string(getpid()));
    ASSERT_TRUE(std::filesystem::exists(kept));
    EXPECT_FALSE(RemoveUnheldFile(kept));
    EXPECT_TRUE(files.Restore());
    EXPECT_EQ("old", Text(path));
    EXPECT_EQ(std::vector<std::string>{"Favorites.mvd"}, Entries(folder.Path()));
}

// Noting a file removes the second names of it that no process holds: a killed start's, also when
// its pid now runs another program. A running start's (held; here through a file description of
// its own, which locks as another process does) stays, and so do this start's own and names that
// only look alike.
TEST(StartupPutBack, NotingAFileRemovesTheSecondNamesThatKilledStartsLeft)
{
    TempFolder folder("startup-left-names");
    const std::string path = folder.File("VEXA.ini");
    ASSERT_TRUE(WriteWholeFile(path, "profile"));
    const std::string prefix = folder.File(".VEXA.ini.start-");
    struct Case {
        const char* name;
        std::string file;
        bool held;
        bool stays;
    };
    const Case cases[] = {
        {"a killed start's", prefix + std::to_string(GonePid()), false, false},
        {"a killed start's, its pid running another program", prefix + std::to_string(getppid()), false, false},
        {"a running start's", prefix + "4194001", true, true},
        {"this start's own", prefix + std::to_string(getpid()), false, true},
        {"another file's", folder.File(".VEXA.ini.lock.start-1"), false, true},
        {"no pid", prefix + "12x", false, true},
    };
    std::vector<int> holds;
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteWholeFile(c.file, "an older profile"));
        if (!c.held)
            continue;
        const int fd = open(c.file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(0, flock(fd, LOCK_SH));
        holds.push_back(fd);
    }
    CStartupFiles files;
    files.NoteFile(path.c_str());
    for (const Case& c : cases)
        EXPECT_EQ(c.stays, std::filesystem::exists(c.file)) << c.name;
    EXPECT_EQ("profile", Text(path));
    for (int fd : holds)
        close(fd);
}
