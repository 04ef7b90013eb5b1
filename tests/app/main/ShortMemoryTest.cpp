// The program started short of memory or of threads: under a range of limits on its address space,
// and on the threads its user may run (a child process each), start-up either runs, or ends with a
// clear message having written nothing; it never aborts or hangs, and every file it had stays whole.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/gdi/PaintThreads.h"
#include "platform/ui/ModalScript.h"
#include "tests/app/main/ChildProgram.h"
#include "tests/app/main/VexaTestSupport.h"
#include "tests/peers/CCantaraPeer.h"
#include "tests/peers/CQLArrangerPeer.h"
#include "tests/support/AddressSpace.h"
#include "tests/support/ThreadLimit.h"

namespace {

// The child's settings: the room it leaves above what it holds, or the threads it may start, and
// the files it starts from.
constexpr const char* kExtraSetting = "VEXA_TEST_ADDRESS_SPACE_EXTRA";
constexpr const char* kThreadsSetting = "VEXA_TEST_THREADS";
constexpr const char* kProfileSetting = "VEXA_TEST_SEED_PROFILE";
constexpr const char* kDataSetting = "VEXA_TEST_SEED_DATA";

std::map<std::string, std::string> FilesIn(const std::string& folder)
{
    std::map<std::string, std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = ReadWholeFile(entry.path().string());
    return files;
}

// The instruments of the test: the simulated sound module and QL-4m (made after the world).
class Instruments {
public:
    Instruments()
    {
        m_Cantara.OpenVirtual("Cantara-2");
        m_QL.OpenVirtual("QL-4m");
    }
    ~Instruments()
    {
        m_Cantara.Close();
        m_QL.Close();
    }
    static void Enable(CWorkspaceSettings& settings, APP_STORED_VALUES&)
    {
        VexaWorld::Enable(settings, 0, "Cantara-2");
        VexaWorld::Enable(settings, 1, "QL-4m");
    }

private:
    CCantaraPeer m_Cantara;
    CQLArrangerPeer m_QL;
};

// The child's part: the program on the seeded files, started and ended under the limit; then,
// with the limit lifted, the files and the end are checked. A start that ended was told why with
// the message (in a box when anything could be painted) and wrote nothing.
void StartAndEndUnder(const std::function<bool()>& limit, const std::function<void()>& lift, const char* message,
                      bool mayRun)
{
    VexaWorld vexa;
    Instruments instruments;
    vexa.StoreSettings(Instruments::Enable);
    std::filesystem::copy_file(std::getenv(kProfileSetting), vexa.World().Profile().File(),
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::create_directories(vexa.DataDir());
    std::filesystem::copy(std::getenv(kDataSetting), vexa.DataDir());
    const std::map<std::string, std::string> seeded = FilesIn(vexa.DataDir());
    ASSERT_FALSE(seeded.empty());
    const std::string profile = vexa.World().Profile().ReadFile();

    ModalScript modals;  // a modal window (the settings dialog after a failed thread) is closed
    CVexaApp& app = vexa.MakeApp();
    ASSERT_TRUE(limit());
    const bool started = app.InitInstance();
    bool told = false;
    for (const MessageBoxRequest& box : vexa.Boxes().Shown())
        told = told || box.text == message;
    const int exitCode = vexa.EndApp();
    lift();

    EXPECT_TRUE(mayRun || !started) << "the program runs without the threads it needs";
    if (!started) {
        if (StartPaintThreads())
            EXPECT_TRUE(told);
        EXPECT_NE(0, exitCode) << "a start that ended ends the program with success";
        EXPECT_TRUE(profile == vexa.World().Profile().ReadFile()) << "the profile was written";
    }
    // Every system data file is whole: as it was, or as the same program writes it.
    EXPECT_EQ(seeded, FilesIn(vexa.DataDir()));
    CWorkspaceSettings settings = vexa.LoadSettings();
    EXPECT_EQ(1, settings.GetInstrumentSettings(0)->m_Enabled);
    EXPECT_EQ(CString("QL-4m"), settings.GetInstrumentSettings(1)->m_MidiOutDeviceName);
}

// The files of a start and an end with memory and threads enough: the ones the children start from.
class SeededStart {
public:
    SeededStart()
    {
        Instruments instruments;
        m_Seed.StoreSettings(Instruments::Enable);
        EXPECT_TRUE(m_Seed.MakeApp().InitInstance());
        m_Seed.Boxes().Clear();
        m_Seed.App().m_App.PrepareExit(true);
        m_Seed.EndApp();
    }
    std::vector<std::string> Settings()
    {
        return {std::string(kProfileSetting) + "=" + m_Seed.World().Profile().File(),
                std::string(kDataSetting) + "=" + m_Seed.DataDir()};
    }
    VexaWorld& World() { return m_Seed; }

private:
    VexaWorld m_Seed;
};

} // namespace

// The children: skipped when run other than as a child.
TEST(ShortMemoryChild, StartsAndEndsUnderTheLimit)
{
    const char* extra = std::getenv(kExtraSetting);
    if (!extra)
        GTEST_SKIP() << "runs only as the child of ShortMemory.StartUpUnderLimitsRunsOrEndsCleanly";
    StartAndEndUnder([extra] { return LimitAddressSpace(AddressSpaceInUse() + std::strtoull(extra, nullptr, 10)); },
                     [] { LimitAddressSpace(RLIM_INFINITY); }, CVexaApp::NoMemoryText, true);
}

TEST(ThreadLimitChild, StartsAndEndsUnderTheLimit)
{
    const char* threads = std::getenv(kThreadsSetting);
    if (!threads)
        GTEST_SKIP() << "runs only as the child of ThreadLimit.StartUpUnderLimitsEndsCleanly";
    // The program as if started alone under the limit: its first thread and threads - 1 more.
    StartAndEndUnder([threads] { return LimitThreads(ThreadsOfUser(::getuid()) + std::atoi(threads) - 1); },
                     [] { LimitThreads(RLIM_INFINITY); }, CVexaApp::NoThreadText, false);
}

TEST(ShortMemory, StartUpUnderLimitsRunsOrEndsCleanly)
{
    if (!AddressSpaceCanBeLimited())
        GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
    SeededStart seed;

    constexpr size_t kMegabyte = 1024 * 1024;
    // From none to some room, up to the edge of what start-up asks for, and beyond it.
    for (size_t extra : {0 * kMegabyte, 16 * kMegabyte, 64 * kMegabyte, 128 * kMegabyte, 250 * kMegabyte,
                         257 * kMegabyte, 264 * kMegabyte, 280 * kMegabyte, 320 * kMegabyte, 400 * kMegabyte}) {
        SCOPED_TRACE(std::to_string(extra / kMegabyte) + " MB above what the child holds");
        std::vector<std::string> settings = seed.Settings();
        settings.push_back(std::string(kExtraSetting) + "=" + std::to_string(extra));
        ChildProgram child;
        ASSERT_TRUE(child.Start({"/proc/self/exe", "--gtest_filter=ShortMemoryChild.*"}, settings));
        // The bound only guards against a start that never ends.
        const ChildProgram::End end = child.Wait(std::chrono::seconds(180));
        ASSERT_TRUE(end.ended) << "the child hangs";
        EXPECT_TRUE(end.exited) << "the child ended by signal " << end.code;
        EXPECT_EQ(0, end.exited ? end.code : 0) << "the child's checks failed";
    }
}

TEST(ThreadLimit, StartUpUnderLimitsEndsCleanly)
{
    // Root is not held to the limit: the children run under a user id of their own.
    const uid_t user = ::geteuid() == 0 ? UnusedUserId() : 0;
    SeededStart seed;
    // From no thread beside the first (nothing can be shown) to the playback thread and the
    // instruments' threads refused.
    for (int threads = 1; threads <= 7; ++threads) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        std::vector<std::string> settings = seed.Settings();
        settings.push_back(std::string(kThreadsSetting) + "=" + std::to_string(threads));
        ChildProgram child;
        ASSERT_TRUE(child.Start({"/proc/self/exe", "--gtest_filter=ThreadLimitChild.*"}, settings, RLIM_INFINITY, user));
        const ChildProgram::End end = child.Wait(std::chrono::seconds(120));
        ASSERT_TRUE(end.ended) << "the child hangs";
        ASSERT_NE(ChildProgram::kUserRefused, end.code) << "the child cannot run as user " << user;
        EXPECT_TRUE(end.exited) << "the child ended by signal " << end.code;
        EXPECT_EQ(0, end.exited ? end.code : 0) << "the child's checks failed";
    }
}

// The program itself, with no thread to start beside its first: it cannot even show a box, says why
// on stderr, ends with a failure and leaves its files as they were.
TEST(ThreadLimit, TheProgramWithoutThreadsEndsWithAFailure)
{
    const uid_t user = ::geteuid() == 0 ? UnusedUserId() : 0;
    SeededStart seed;
    const std::vector<std::string> owned{seed.World().World().Profile().Path(), seed.World().DataDir()};
    std::map<std::string, std::string> before;
    for (const std::string& folder : owned)
        for (const auto& [name, bytes] : FilesIn(folder))
            before[folder + "/" + name] = bytes;
    ASSERT_FALSE(before.empty());

    ChildProgram child;
    // The leak check at the end would need a thread of its own.
    ASSERT_TRUE(child.Start({VEXA_PROGRAM},
                            {"VEXA_PROFILE_DIR=" + seed.World().World().Profile().Path(),
                             "XDG_DATA_HOME=" + seed.World().World().File("data"), "VEXA_MIDI_BACKEND=virtual",
                             "QT_QPA_PLATFORM=offscreen", "ASAN_OPTIONS=detect_leaks=0"},
                            RLIM_INFINITY, user, user != 0 ? 1 : ThreadsOfUser(::getuid())));
    const ChildProgram::End end = child.Wait(std::chrono::seconds(120));
    ASSERT_TRUE(end.ended) << "the program hangs";
    ASSERT_NE(ChildProgram::kUserRefused, end.code) << "the program cannot run as user " << user;
    EXPECT_TRUE(end.exited) << "the program ended by signal " << end.code;
    EXPECT_EQ(EXIT_FAILURE, end.exited ? end.code : 0);

    std::map<std::string, std::string> after;
    for (const std::string& folder : owned)
        for (const auto& [name, bytes] : FilesIn(folder))
            after[folder + "/" + name] = bytes;
    EXPECT_TRUE(before == after) << "a file was written";
}
