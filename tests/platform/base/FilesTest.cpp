// Saves through AtomicFile (permissions, links, read-only targets, long names, temporary files a
// killed save left) and opening files for reading (only regular files).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/base/Files.h"
#include "tests/support/FifoGuard.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Used as user id and as group id, both for chown and for the child that gives up root.
constexpr uid_t kOrdinaryId = 65534;
// Travels as a child's exit code, so it must differ from what the bodies return (0 to 4, and 9)
// and from the 200 that stands for a child that did not exit by itself.
constexpr int kCannotDropRoot = 125;

// A fresh folder in the test's working folder, removed afterwards.
class SaveFolder : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return m_Folder.File(name); }

    TempFolder m_Folder{"files"};
    // Refers to what m_Folder gives, so m_Folder must stay declared above it: members are
    // initialised in the order of declaration.
    const std::string& m_Dir = m_Folder.Path();
};

// The stream is a temporary that closes at the end of its statement, so the text is written before
// the mode changes. That order lets a new file end up read-only (0444), and chmod sets the mode
// exactly, whatever the umask.
void Put(const std::string& path, const std::string& text, mode_t mode = 0644)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    ::chmod(path.c_str(), mode);
}

// A whole save; errno tells why it failed.
bool Save(const std::string& path, const std::string& text)
{
    AtomicFile file;
    if (!file.Open(path.c_str()))
        return false;
    std::fputs(text.c_str(), file.Stream());
    return file.Commit();
}

// Lists whatever the folder holds, names with a leading dot included, so a leftover temporary file
// shows up. Sorted, because the iterator promises no order and the tests compare whole lists.
std::vector<std::string> Entries(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Follows symbolic links, so a link gives its target's mode. The mask drops the file type and
// keeps the permission, set-id and sticky bits; st starts zeroed, so a path that cannot be looked
// up gives 0.
mode_t Mode(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// The umask for one test, without other threads around.
class UmaskScope {
public:
    // umask returns the mask it replaces, which the destructor puts back. The mask belongs to the
    // whole process, so nested scopes must end in reverse order, as block scopes do.
    explicit UmaskScope(mode_t mask) : m_Old(::umask(mask)) {}
    ~UmaskScope() { ::umask(m_Old); }

private:
    mode_t m_Old;
};

// Runs body as an ordinary user, for whom permissions hold: directly when the test is not root,
// else in a child process that gives up root (the folder is handed to that user first). The
// body's result (0 for success), or kCannotDropRoot.
int AsOrdinaryUser(const std::string& folder, const std::function<int()>& body)
{
    if (::geteuid() != 0)
        return body();
    if (::chown(folder.c_str(), kOrdinaryId, kOrdinaryId) != 0)
        return kCannotDropRoot;
    pid_t pid = ::fork();
    if (pid == 0) {
        // Groups go first and the user id last: once setuid has given up root, the process may no
        // longer change its groups. _exit leaves the child without running the test program's exit
        // handlers or flushing stdio buffers copied from the parent.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryId) != 0 || ::setuid(kOrdinaryId) != 0)
            ::_exit(kCannotDropRoot);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // An exit code carries 8 bits, so a body must return 0 to 255. A child ended by a signal
    // counts as 200, which no body returns.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

} // namespace

TEST_F(SaveFolder, ReplacementKeepsTheTargetsPermissionsAndANewFileFollowsTheUmask)
{
    UmaskScope mask(022);
    // 0666 is the telling case: under the mask 022 a new file would get 0644, so keeping 0666
    // shows that the mode comes from the old target.
    for (mode_t mode : {0600, 0604, 0640, 0750, 0666}) {
        std::string target = Path("kept-" + std::to_string(mode) + ".mid");
        Put(target, "old", mode);
        ASSERT_TRUE(Save(target, "new")) << std::oct << mode;
        EXPECT_EQ(ReadWholeFile(target), "new");
        EXPECT_EQ(Mode(target), mode) << std::oct << mode;
    }
    for (mode_t umaskValue : {022, 027, 077}) {
        UmaskScope inner(umaskValue);
        std::string target = Path("new-" + std::to_string(umaskValue) + ".mid");
        ASSERT_TRUE(Save(target, "new"));
        // For example, the mask 027 turns 0666 into 0640, and 077 turns it into 0600.
        EXPECT_EQ(Mode(target), 0666 & ~umaskValue) << std::oct << umaskValue;
        // The mask can be read just by setting it, so this sets the value expected to be there
        // already and looks at what was replaced.
        EXPECT_EQ(::umask(umaskValue), umaskValue);  // left as it was
    }
}

TEST_F(SaveFolder, ReplacementKeepsTheTargetsOwnerWhereAllowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may save a file that another user owns";
    std::string target = Path("theirs.mid");
    Put(target, "old", 0640);
    ASSERT_EQ(::chown(target.c_str(), kOrdinaryId, kOrdinaryId), 0);
    ASSERT_TRUE(Save(target, "new"));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The test runs as root here, so a file made afresh would belong to root; these ids show that
    // the owner and group were carried over to the new contents.
    EXPECT_EQ(st.st_uid, kOrdinaryId);
    EXPECT_EQ(st.st_gid, kOrdinaryId);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(SaveFolder, SavingThroughASymbolicLinkReplacesItsTargetAndKeepsTheLink)
{
    ASSERT_EQ(::mkdir(Path("real").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(Path("other").c_str(), 0755), 0);
    struct Case {
        const char* name;
        // A relative path held by a link counts from the link's own folder, not from the working
        // folder. So other/up.mid needs "../real/four.mid" to reach real/four.mid.
        std::vector<std::pair<std::string, std::string>> links;  // link -> what it holds
        std::string saved;                                       // the path given to the save
        std::string real;                                        // the file that gets the data
    } cases[] = {
        {"relative", {{"rel.mid", "real/one.mid"}}, "rel.mid", "real/one.mid"},
        {"chain", {{"a.mid", "b.mid"}, {"b.mid", "real/two.mid"}}, "a.mid", "real/two.mid"},
        {"from another folder", {{"other/abs.mid", m_Dir + "/real/three.mid"}}, "other/abs.mid", "real/three.mid"},
        {"relative to the link's folder", {{"other/up.mid", "../real/four.mid"}}, "other/up.mid", "real/four.mid"},
        {"dangling", {{"new.mid", "real/five.mid"}}, "new.mid", "real/five.mid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dangling link names a file that is not there yet; the save has to create
        // real/five.mid, and there is no earlier mode to compare.
        bool exists = std::string(c.name) != "dangling";
        if (exists)
            Put(Path(c.real), "old", 0640);
        for (const auto& [link, held] : c.links)
            ASSERT_EQ(::symlink(held.c_str(), Path(link).c_str()), 0);
        ASSERT_TRUE(Save(Path(c.saved), "new")) << std::strerror(errno);
        EXPECT_EQ(ReadWholeFile(Path(c.real)), "new");
        if (exists) {
            EXPECT_EQ(Mode(Path(c.real)), 0640u);
        }
        // Renaming onto the link's own path would put a regular file in its place, so each link of
        // a chain must still be a link and hold the same text.
        for (const auto& [link, held] : c.links) {
            EXPECT_TRUE(fs::is_symlink(Path(link))) << link;
            EXPECT_EQ(fs::read_symlink(Path(link)).string(), held);
        }
    }
    // Whole listings, so a temporary file left beside a target or beside a link would fail here.
    EXPECT_EQ(Entries(Path("real")),
              (std::vector<std::string>{"five.mid", "four.mid", "one.mid", "three.mid", "two.mid"}));
    EXPECT_EQ(Entries(Path("other")), (std::vector<std::string>{"abs.mid", "up.mid"}));

    // Two links that name each other lead to no file, so following them must end with an error
    // instead of going round.
    ASSERT_EQ(::symlink("loop2.mid", Path("loop1.mid").c_str()), 0);
    ASSERT_EQ(::symlink("loop1.mid", Path("loop2.mid").c_str()), 0);
    errno = 0;
    EXPECT_FALSE(Save(Path("loop1.mid"), "new"));
    EXPECT_EQ(errno, ELOOP);
}

TEST_F(SaveFolder, TargetsThatAreNoRegularFilesAreKept)
{
    ASSERT_TRUE(MakeFifo(Path("fifo.mid")));
    ASSERT_EQ(::symlink("fifo.mid", Path("to-fifo.mid").c_str()), 0);
    ASSERT_EQ(::mkdir(Path("folder.mid").c_str(), 0755), 0);
    for (const char* name : {"fifo.mid", "to-fifo.mid", "folder.mid"}) {
        errno = 0;
        EXPECT_FALSE(Save(Path(name), "new")) << name;
        // The three targets may fail for different reasons, so the test asks just that some error
        // is set; errno is cleared before each save so that an older one does not count.
        EXPECT_NE(errno, 0) << name;
    }
    EXPECT_TRUE(IsFifo(Path("fifo.mid")));
    EXPECT_TRUE(fs::is_directory(Path("folder.mid")));
    EXPECT_EQ(Entries(m_Dir), (std::vector<std::string>{"fifo.mid", "folder.mid", "to-fifo.mid"}));
}

// Root may write any file, so these run as an ordinary user (a child process when the test is root).
TEST_F(SaveFolder, AReadOnlyFileIsNotReplaced)
{
    std::string dir = m_Dir;
    // A failed expectation inside the forked child would not reach the parent's test result, so
    // the body reports each failed step as a number. It captures a copy of the path and needs
    // nothing else from the fixture.
    int result = AsOrdinaryUser(dir, [dir] {
        std::string target = dir + "/locked.mid";
        // The folder itself is writable, and a rename needs no write permission on the file it
        // replaces. So the refusal has to come from a check of the target's own permissions.
        Put(target, "old", 0444);
        AtomicFile file;
        errno = 0;
        if (file.Open(target.c_str()))
            return 1;
        if (errno != EACCES)
            return 2;
        if (ReadWholeFile(target) != "old" || Mode(target) != 0444)
            return 3;
        // The AtomicFile is still alive here, so a failed Open must have left no temporary file
        // even before the destructor runs.
        if (Entries(dir) != std::vector<std::string>{"locked.mid"})
            return 4;
        return 0;
    });
    if (result == kCannotDropRoot)
        GTEST_SKIP() << "cannot run as an ordinary user";
    EXPECT_EQ(result, 0) << "1: opened, 2: wrong error, 3: file changed, 4: a file was left";
}

TEST_F(SaveFolder, ASaveIntoAReadOnlyFolderFails)
{
    std::string dir = m_Dir;
    int result = AsOrdinaryUser(dir, [dir] {
        std::string folder = dir + "/shut";
        if (::mkdir(folder.c_str(), 0755) != 0)
            return 9;
        // The reverse of a locked file: the song is writable but its folder is not, so no file can
        // be created in it or renamed over the song.
        Put(folder + "/song.mid", "old", 0644);
        ::chmod(folder.c_str(), 0555);
        // Failures are gathered in code instead of returned at once, because the folder must get
        // its write permission back on every path from here; without it an ordinary user could not
        // remove the song inside.
        int code = 0;
        errno = 0;
        if (Save(folder + "/song.mid", "new"))
            code = 1;
        else if (errno != EACCES)
            code = 2;
        else if (Save(folder + "/fresh.mid", "new"))
            code = 3;
        else if (ReadWholeFile(folder + "/song.mid") != "old" || Entries(folder) != std::vector<std::string>{"song.mid"})
            code = 4;
        ::chmod(folder.c_str(), 0755);
        return code;
    });
    if (result == kCannotDropRoot)
        GTEST_SKIP() << "cannot run as an ordinary user";
    EXPECT_EQ(result, 0) << "1: replaced, 2: wrong error, 3: new file made, 4: file changed or left";
}

TEST_F(SaveFolder, LongNamesSaveUpToTheFileSystemsLimit)
{
    // Builds a name of exactly the given number of bytes: whole units while they fit before
    // ".mid", then x as filler, so no multi-byte letter is cut. For 255 bytes and the 9-byte
    // Cyrillic unit: 27 units make 243, 8 fillers make 251, and the ending makes 255.
    auto name = [](size_t bytes, const std::string& unit) {
        std::string n;
        while (n.size() + unit.size() + 4 <= bytes)
            n += unit;
        n.append(bytes - 4 - n.size(), 'x');
        return n + ".mid";
    };
    // 255 bytes is the usual limit for one name, so a temporary name made by lengthening the
    // target's would not fit at the upper end.
    for (size_t bytes : {244, 245, 250, 255}) {
        for (const std::string& unit : {std::string("a"), std::string("Кино ")}) {
            std::string target = Path(name(bytes, unit));
            ASSERT_EQ(fs::path(target).filename().string().size(), bytes);
            EXPECT_TRUE(Save(target, "first")) << bytes << " " << std::strerror(errno);
            // The first save creates the file and this one replaces it, so both ways are tried at
            // each length.
            EXPECT_TRUE(Save(target, "second")) << bytes;
            EXPECT_EQ(ReadWholeFile(target), "second") << bytes;
            EXPECT_EQ(Entries(m_Dir).size(), 1u) << bytes;
            // The next round expects a single entry in the folder again.
            fs::remove(target);
        }
    }
    EXPECT_FALSE(Save(Path(name(256, "a")), "x"));
    EXPECT_EQ(errno, ENAMETOOLONG);

    // Two long names alike up to the last bytes: each save keeps to its own temporary file.
    std::string common(245, 'b');
    // Both names have 250 bytes and differ at byte 246, so temporary names shortened to the same
    // leading part would collide. Both files are open at once and commit in the opposite order,
    // which would show mixed-up contents.
    AtomicFile one, two;
    ASSERT_TRUE(one.Open(Path(common + "1.mid").c_str()));
    ASSERT_TRUE(two.Open(Path(common + "2.mid").c_str()));
    std::fputs("one", one.Stream());
    std::fputs("two", two.Stream());
    ASSERT_TRUE(two.Commit());
    ASSERT_TRUE(one.Commit());
    EXPECT_EQ(ReadWholeFile(Path(common + "1.mid")), "one");
    EXPECT_EQ(ReadWholeFile(Path(common + "2.mid")), "two");
    EXPECT_EQ(Entries(m_Dir).size(), 2u);
}

TEST_F(SaveFolder, TheTemporaryFileOfAKilledSaveGoesAtTheNextSave)
{
    // One short name and one of 250 bytes, since a leftover has to be recognised for long names
    // too.
    for (const std::string& name : {std::string("song.mid"), std::string(250, 'k')}) {
        SCOPED_TRACE(name.size());
        std::string target = Path(name);
        Put(target, "old");
        pid_t pid = ::fork();
        if (pid == 0) {
            AtomicFile file;
            if (file.Open(target.c_str())) {
                std::fputs("half", file.Stream());
                // Brings the text out of the stdio buffer, which would be lost with the process.
                // SIGKILL cannot be caught, so no destructor gets to remove the temporary file.
                std::fflush(file.Stream());
            }
            ::raise(SIGKILL);
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // Makes sure that the child died by the signal and did not reach _exit.
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_EQ(Entries(m_Dir).size(), 2u);  // the target and the killed save's temporary file
        EXPECT_EQ(ReadWholeFile(target), "old");

        ASSERT_TRUE(Save(target, "new"));
        EXPECT_EQ(ReadWholeFile(target), "new");
        // Saving the same target again both replaced it and cleared away the dead process's file.
        EXPECT_EQ(Entries(m_Dir), std::vector<std::string>{name});
        fs::remove(target);
    }
}

TEST_F(SaveFolder, SavesOfOneTargetAtOnceKeepTheirOwnTemporaryFiles)
{
    std::string target = Path("both.mid");
    AtomicFile first, second;
    ASSERT_TRUE(first.Open(target.c_str()));
    ASSERT_TRUE(second.Open(target.c_str()));  // does not take the first one's file for a stale one
    std::fputs("first", first.Stream());
    std::fputs("second", second.Stream());
    // Committed in the opposite order of opening: each commit puts its own text in place, so the
    // last one to commit wins, not the last one opened.
    ASSERT_TRUE(second.Commit());
    EXPECT_EQ(ReadWholeFile(target), "second");
    ASSERT_TRUE(first.Commit());
    EXPECT_EQ(ReadWholeFile(target), "first");
    EXPECT_EQ(Entries(m_Dir), std::vector<std::string>{"both.mid"});
}

TEST_F(SaveFolder, OnlyRegularFilesOpenForReading)
{
    Put(Path("song.mid"), "MThd");
    ASSERT_EQ(::symlink("song.mid", Path("link.mid").c_str()), 0);
    ASSERT_TRUE(MakeFifo(Path("fifo.mid")));
    ASSERT_EQ(::mkdir(Path("folder.mid").c_str(), 0755), 0);
    struct Case {
        std::string path;
        int error;  // 0: opens
    } cases[] = {
        {Path("song.mid"), 0}, {Path("link.mid"), 0},     {Path("fifo.mid"), EINVAL}, {"/dev/null", EINVAL},
        {"/dev/zero", EINVAL}, {Path("folder.mid"), EISDIR}, {Path("absent.mid"), ENOENT}, {"", ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        int fd = -1;
        int error = 0;
        // Opening a FIFO for reading normally waits for a writer, which would hang the whole test;
        // the guard turns that into a failed assertion. errno is copied inside the call, before
        // anything else can change it.
        ASSERT_TRUE(ReturnsWithoutBlocking(Path("fifo.mid"), [&] {
            fd = OpenForReading(c.path.c_str());
            error = errno;
        }));
        if (c.error == 0) {
            ASSERT_GE(fd, 0);
            // Larger than the four bytes of the file, so the count shows that reading stops at its
            // end; the zeros that remain end the string for the comparison of the stream's buffer
            // below.
            char buffer[8] = {};
            EXPECT_EQ(::read(fd, buffer, sizeof buffer), 4);  // blocking reads: no EAGAIN
            EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
            // Close-on-exec keeps the descriptor from being passed on to programs started later.
            EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
            ::close(fd);
        } else {
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(error, c.error);
        }
        FILE* file = nullptr;
        ASSERT_TRUE(ReturnsWithoutBlocking(Path("fifo.mid"), [&] { file = FOpenForReading(c.path.c_str()); }));
        EXPECT_EQ(file != nullptr, c.error == 0);
        if (file) {
            char buffer[8] = {};
            EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, file), 4u);
            EXPECT_STREQ(buffer, "MThd");
            std::fclose(file);
        }
    }
    // A null path is reported as a failure, like a path that cannot be opened.
    EXPECT_EQ(OpenForReading(nullptr), -1);
    EXPECT_EQ(FOpenForReading(nullptr), nullptr);
}
