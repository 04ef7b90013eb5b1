// What a start that ends puts back in the user's folders: only what it wrote itself, never over
// what another program wrote meanwhile, and without holding the bytes of files it does not write.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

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

} // namespace

// Each file: what was there when noted, what the start did, what another program did after it,
// and what a start that ends leaves there.
TEST(StartupPutBack, OnlyWhatTheStartWroteIsPutBackAndNeverOverAnotherProgramsWrite)
{
    struct Case {
        const char* name;
        const char* before;  // null: no file
        const char* start;   // what the start wrote (null: nothing)
        const char* other;   // what another program wrote after it (null: nothing)
        const char* after;   // null: no file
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
    };
    TempFolder folder("startup-put-back");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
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
        if (c.other)
            WriteAsAnotherProgram(path, c.other);
        EXPECT_TRUE(files.Restore());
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
