// The program started short of memory or of threads: under a range of limits on its address space,
// and on the threads its user may run (a child process each, on the virtual and on the JACK
// back-end), start-up either runs, or ends with one clear message (all else it had to say in the
// log) and a failure status, having changed no file and made no folder; it never aborts or hangs,
// and nothing is left that the end of the program waits for.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi/PaintThreads.h"
#include "platform/profile/Profile.h"
#include "platform/ui/ModalScript.h"
#include "tests/app/main/ChildProgram.h"
#include "tests/app/main/VexaTestSupport.h"
#include "tests/peers/CCantaraPeer.h"
#include "tests/peers/CPeerProcess.h"
#include "tests/peers/CQLArrangerPeer.h"
#include "tests/support/AddressSpace.h"
#include "tests/support/JackServer.h"
#include "tests/support/ThreadLimit.h"

namespace {

// The child's settings: the room it leaves above what it holds, or the threads it may start; the
// files it starts from (none: a profile and a system data folder that are not there yet); the JACK
// back-end instead of the virtual one.
constexpr const char* kExtraSetting = "VEXA_TEST_ADDRESS_SPACE_EXTRA";
constexpr const char* kThreadsSetting = "VEXA_TEST_THREADS";
constexpr const char* kProfileSetting = "VEXA_TEST_SEED_PROFILE";
constexpr const char* kDataSetting = "VEXA_TEST_SEED_DATA";
constexpr const char* kJackSetting = "VEXA_TEST_JACK";  // "<port it reads> <port it writes>"

// The bound of a child: a start runs or ends within seconds; past this the child hangs.
constexpr auto kChildBound = std::chrono::seconds(90);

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

// What a start under the limit must end with.
enum class Outcome {
    MayRun,  // runs, or ends cleanly
    Ends     // ends cleanly: the limit leaves too little
};

// The program's log, a line each.
std::string WholeLog(const VexaWorld& vexa)
{
    std::string log;
    for (const std::string& line : vexa.LogFileTexts())
        log += line + "\n";
    return log;
}

// The child's part: the program on the seeded files (or on none), started and ended under the
// limit; then, with the limit lifted, the files and the end are checked. A start that ended was told
// why with one message (in a box when anything could be painted; every other text only in the log)
// and changed no file.
void StartAndEndUnder(const std::function<bool()>& limit, const std::function<void()>& lift, const char* message,
                      Outcome outcome)
{
    VexaWorld vexa;
    // On JACK the instrument is a program on the server; the virtual back-end has none then.
    std::optional<Instruments> instruments;
    if (!std::getenv(kJackSetting))
        instruments.emplace();
    const char* seedProfile = std::getenv(kProfileSetting);
    const char* seedData = std::getenv(kDataSetting);
    const bool fresh = !seedProfile || !seedData;
    const std::string profileFolder = vexa.World().Profile().Path();
    if (fresh) {
        std::filesystem::remove_all(profileFolder);
        std::filesystem::remove_all(vexa.DataDir());
    } else {
        vexa.StoreSettings(Instruments::Enable);
        std::filesystem::copy_file(seedProfile, vexa.World().Profile().File(),
                                   std::filesystem::copy_options::overwrite_existing);
        // The system data directory of the seeded profile is the child's own.
        TestProfile::Reopen();
        ASSERT_TRUE(WriteProfileString("Settings", "Directory System Data", vexa.DataDir().c_str()));
        if (const char* jack = std::getenv(kJackSetting)) {
            // The sound module alone, on the ports of the program that plays it on the server.
            std::istringstream ports(jack);
            std::string reads, writes;
            ports >> reads >> writes;
            vexa.StoreSettings([&](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
                INSTRUMENT_SETTINGS* module = settings.GetInstrumentSettings(0);
                module->m_Enabled = 1;
                module->m_MidiInDeviceName = reads.c_str();
                module->m_MidiOutDeviceName = writes.c_str();
            });
        }
        std::filesystem::create_directories(vexa.DataDir());
        std::filesystem::copy(seedData, vexa.DataDir());
    }
    const std::map<std::string, std::string> seeded = FilesIn(vexa.DataDir());
    const std::map<std::string, std::string> profiles = FilesIn(profileFolder);
    ASSERT_TRUE(fresh || !seeded.empty());
    if (std::getenv(kJackSetting))
        MidiSetBackend(nullptr);  // chosen by VEXA_MIDI_BACKEND at its first use, under the limit

    ModalScript modals;  // a modal window (the settings dialog of a fresh profile) is closed
    CVexaApp& app = vexa.MakeApp("VEXA -logfile -logname \"" + vexa.LogDir() + "\"");
    ASSERT_TRUE(limit());
    const bool started = app.InitInstance();
    std::vector<std::string> shown;
    for (const MessageBoxRequest& box : vexa.Boxes().Shown())
        shown.push_back(box.text);
    const int exitCode = vexa.EndApp();
    lift();

    EXPECT_TRUE(outcome == Outcome::MayRun || !started) << "the program runs without what it needs";
    if (!started) {
        if (!StartPaintThreads()) {
            EXPECT_TRUE(shown.empty());
        } else if (!fresh) {
            EXPECT_EQ(std::vector<std::string>{message}, shown) << "the refusal is told once, and alone";
        } else {
            // A profile that is not there yet asks for the instruments' devices first (the message
            // and timers' threads start after that): the refusal comes once, last, and no other
            // box tells of threads or missing devices.
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(message, shown.back());
            for (size_t i = 0; i + 1 < shown.size(); ++i)
                EXPECT_TRUE(shown[i].rfind("Please select in the drop down lists", 0) == 0) << shown[i];
        }
        EXPECT_NE(0, exitCode) << "a start that ended ends the program with success";
        // Every file as it was, and no folder made.
        EXPECT_TRUE(profiles == FilesIn(profileFolder)) << "the profile's folder was changed";
        EXPECT_TRUE(seeded == FilesIn(vexa.DataDir())) << "the system data files were changed";
        if (fresh) {
            EXPECT_FALSE(std::filesystem::exists(profileFolder)) << "the profile's folder was made";
            EXPECT_FALSE(std::filesystem::exists(vexa.DataDir())) << "the system data folder was made";
        }
        return;
    }
    // A start that ran found its instruments without a word (none missing, no thread refused), and
    // wrote its files whole, as the same program writes them.
    if (!fresh) {
        EXPECT_TRUE(shown.empty()) << shown.front() << "\nThe log:\n" << WholeLog(vexa);
        EXPECT_EQ(seeded, FilesIn(vexa.DataDir()));
        CWorkspaceSettings settings = vexa.LoadSettings();
        EXPECT_EQ(1, settings.GetInstrumentSettings(0)->m_Enabled);
        if (!std::getenv(kJackSetting))
            EXPECT_EQ(CString("QL-4m"), settings.GetInstrumentSettings(1)->m_MidiOutDeviceName);
    }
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

// Runs the child test of the filter with the settings (as the user, and under the thread limit,
// given); a child that does not end within the bound fails the test.
void RunChild(const char* filter, const std::vector<std::string>& settings, uid_t user = 0,
              rlim_t threads = RLIM_INFINITY)
{
    ChildProgram child;
    ASSERT_TRUE(child.Start({"/proc/self/exe", std::string("--gtest_filter=") + filter}, settings, RLIM_INFINITY,
                            user, threads));
    const ChildProgram::End end = child.Wait(kChildBound);
    ASSERT_TRUE(end.ended) << "the child hangs";
    ASSERT_NE(ChildProgram::kUserRefused, end.code) << "the child cannot run as user " << user;
    EXPECT_TRUE(end.exited) << "the child ended by signal " << end.code;
    EXPECT_EQ(0, end.exited ? end.code : 0) << "the child's checks failed";
}

// The threads a start under the limit of kThreadsSetting may start beside its first: threads - 1.
bool LimitChildThreads()
{
    const int threads = std::atoi(std::getenv(kThreadsSetting));
    return LimitThreads(static_cast<rlim_t>(ThreadsOfProcess() + threads - 1));
}

// The limits tried: from no thread beside the first (nothing can be shown) to the playback thread,
// the instruments' and controllers' threads, the message thread and the timers refused.
constexpr int kMostThreads = 16;
// Up to this limit no start can run (the threads of the two instruments and the message thread
// alone are more, also with a single painting thread).
constexpr int kTooFewThreads = 9;

} // namespace

// The children: skipped when run other than as a child.
TEST(ShortMemoryChild, StartsAndEndsUnderTheLimit)
{
    const char* extra = std::getenv(kExtraSetting);
    if (!extra)
        GTEST_SKIP() << "runs only as the child of ShortMemory.StartUpUnderLimitsRunsOrEndsCleanly";
    const size_t room = std::strtoull(extra, nullptr, 10);
    StartAndEndUnder([room] { return LimitAddressSpace(AddressSpaceInUse() + room); },
                     [] { LimitAddressSpace(RLIM_INFINITY); }, CVexaApp::NoMemoryText,
                     room < CVexaApp::StartupRoom ? Outcome::Ends : Outcome::MayRun);
}

TEST(ThreadLimitChild, StartsAndEndsUnderTheLimit)
{
    const char* threads = std::getenv(kThreadsSetting);
    if (!threads)
        GTEST_SKIP() << "runs only as the child of ThreadLimit.StartUpUnderLimitsEndsCleanly";
    StartAndEndUnder(LimitChildThreads, [] { LimitThreads(RLIM_INFINITY); }, CVexaApp::NoThreadText,
                     std::atoi(threads) <= kTooFewThreads ? Outcome::Ends : Outcome::MayRun);
}

TEST(ShortMemory, StartUpUnderLimitsRunsOrEndsCleanly)
{
    if (!AddressSpaceCanBeLimited())
        GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
    SeededStart seed;

    constexpr size_t kMegabyte = 1024 * 1024;
    // From none to some room, up to the edge of what start-up asks for, and beyond it; a start with
    // less room than it asks for must end. On the seeded files, and on none.
    for (bool fresh : {false, true}) {
        for (size_t extra : {0 * kMegabyte, 16 * kMegabyte, 64 * kMegabyte, 128 * kMegabyte, 250 * kMegabyte,
                             257 * kMegabyte, 264 * kMegabyte, 280 * kMegabyte, 320 * kMegabyte, 400 * kMegabyte}) {
            SCOPED_TRACE(std::to_string(extra / kMegabyte) + " MB above what the child holds" +
                         (fresh ? ", no files" : ""));
            std::vector<std::string> settings = fresh ? std::vector<std::string>{} : seed.Settings();
            settings.push_back(std::string(kExtraSetting) + "=" + std::to_string(extra));
            RunChild("ShortMemoryChild.*", settings);
        }
    }
}

// The program itself under a limit on its whole address space too small for start-up: nothing runs
// before its memory check that could fail to allocate (a library's initialisation as it is
// loaded among them), so it ends with its refusal and a failure, having written no file; under
// the smallest limits the system cannot even load it.
TEST(ShortMemory, TheProgramUnderATooSmallLimitEndsWithItsRefusal)
{
    if (!AddressSpaceCanBeLimited())
        GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
    SeededStart seed;
    const std::vector<std::string> owned{seed.World().World().Profile().Path(), seed.World().DataDir()};
    auto files = [&] {
        std::map<std::string, std::string> all;
        for (const std::string& folder : owned)
            for (const auto& [name, bytes] : FilesIn(folder))
                all[folder + "/" + name] = bytes;
        return all;
    };
    const std::map<std::string, std::string> before = files();
    ASSERT_FALSE(before.empty());

    constexpr rlim_t kMegabyte = 1024 * 1024;
    constexpr int kLoaderFailed = 127;  // the system's loader, or exec, ran short: no code of the program ran
    int refused = 0;
    for (rlim_t limit = 40 * kMegabyte; limit <= 240 * kMegabyte; limit += 4 * kMegabyte) {
        SCOPED_TRACE(std::to_string(limit / kMegabyte) + " MB of address space");
        ChildProgram child;
        ASSERT_TRUE(child.Start({VEXA_PROGRAM},
                                {"VEXA_PROFILE_DIR=" + seed.World().World().Profile().Path(),
                                 "XDG_DATA_HOME=" + seed.World().World().File("data"), "VEXA_MIDI_BACKEND=virtual",
                                 "QT_QPA_PLATFORM=offscreen"},
                                limit));
        const ChildProgram::End end = child.Wait(kChildBound);
        ASSERT_TRUE(end.ended) << "the program hangs";
        ASSERT_TRUE(end.exited) << "the program ended by signal " << end.code;
        EXPECT_TRUE(end.code == EXIT_FAILURE || end.code == kLoaderFailed) << "exit code " << end.code;
        // Below some limit the loader fails, above it the program refuses: never the loader again.
        EXPECT_FALSE(refused > 0 && end.code == kLoaderFailed) << "the loader failed above a refusal";
        refused += end.code == EXIT_FAILURE ? 1 : 0;
    }
    EXPECT_GT(refused, 0) << "no limit of the range let the program start";
    EXPECT_TRUE(before == files()) << "a file was written";
}

TEST(ThreadLimit, StartUpUnderLimitsEndsCleanly)
{
    const uid_t user = ThreadLimitUser();
    SeededStart seed;
    for (bool fresh : {false, true}) {
        for (int threads = 1; threads <= kMostThreads; ++threads) {
            SCOPED_TRACE(std::to_string(threads) + " threads" + (fresh ? ", no files" : ""));
            std::vector<std::string> settings = fresh ? std::vector<std::string>{} : seed.Settings();
            settings.push_back(std::string(kThreadsSetting) + "=" + std::to_string(threads));
            RunChild("ThreadLimitChild.*", settings, user);
        }
    }
}

// The JACK back-end, whose library starts threads of its own as the program first asks for MIDI
// devices: a thread of it refused ends the start as any refused thread does (it ran without MIDI
// before, with boxes about missing devices and a question about the connections).
TEST(ThreadLimit, StartUpOnJackUnderLimitsEndsCleanly)
{
    // A server that a child of another user may reach (as root the children run as another user).
    setenv("JACK_PROMISCUOUS_SERVER", "1", 1);
    JackDummyServer server;
    const std::string reason = server.Start();
    if (!reason.empty())
        GTEST_SKIP() << "no JACK server: " << reason;
    // The sound module's program on the server: the child's instrument.
    CPeerProcess module;
    ASSERT_TRUE(module.Start({"--name", "Cantara", "--cantara"})) << module.Error();
    const uid_t user = ThreadLimitUser();
    SeededStart seed;
    for (int threads = 1; threads <= kMostThreads + 4; ++threads) {
        SCOPED_TRACE(std::to_string(threads) + " threads, JACK");
        std::vector<std::string> settings = seed.Settings();
        settings.push_back(std::string(kThreadsSetting) + "=" + std::to_string(threads));
        settings.push_back(std::string(kJackSetting) + "=" + module.OutPort() + " " + module.InPort());
        settings.push_back("VEXA_MIDI_BACKEND=jack");
        RunChild("ThreadLimitChild.*", settings, user);
    }
    module.Stop();
    server.Stop();
    unsetenv("JACK_PROMISCUOUS_SERVER");
    // What the children's JACK library left for their user.
    if (user != kOwnUserNamespace) {
        std::error_code error;
        std::filesystem::remove_all("/dev/shm/jack_db-" + std::to_string(user), error);
    }
}

// The program itself, with no thread to start beside its first: it cannot even show a box, says why
// on stderr, ends with a failure and leaves its files as they were.
TEST(ThreadLimit, TheProgramWithoutThreadsEndsWithAFailure)
{
    const uid_t user = ThreadLimitUser();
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
                            RLIM_INFINITY, user, 1));
    const ChildProgram::End end = child.Wait(kChildBound);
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
