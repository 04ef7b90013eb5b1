// The program started short of memory: under a range of limits on its address space (a child
// process each), start-up either runs, or ends with a clear message having written nothing; it
// never aborts or hangs, and every file it had stays whole.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "platform/gdi/PaintThreads.h"
#include "platform/ui/ModalScript.h"
#include "tests/app/main/ChildProgram.h"
#include "tests/app/main/VexaTestSupport.h"
#include "tests/peers/CCantaraPeer.h"
#include "tests/peers/CQLArrangerPeer.h"
#include "tests/support/AddressSpace.h"

namespace {

// The child's settings: the room it leaves above what it holds, and the files it starts from.
constexpr const char* kExtraSetting = "VEXA_TEST_ADDRESS_SPACE_EXTRA";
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

} // namespace

// The child: the program on the seeded files, started and ended under the limit; then, with memory
// again, the files are checked. Skipped when run other than as the child.
TEST(ShortMemoryChild, StartsAndEndsUnderTheLimit)
{
    const char* extra = std::getenv(kExtraSetting);
    if (!extra)
        GTEST_SKIP() << "runs only as the child of ShortMemory.StartUpUnderLimitsRunsOrEndsCleanly";
    VexaWorld vexa;
    Instruments instruments;
    vexa.StoreSettings(Instruments::Enable);
    std::filesystem::copy_file(std::getenv(kProfileSetting), vexa.World().Profile().File(),
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::create_directories(vexa.DataDir());
    std::filesystem::copy(std::getenv(kDataSetting), vexa.DataDir());
    const std::map<std::string, std::string> seeded = FilesIn(vexa.DataDir());
    ASSERT_FALSE(seeded.empty());

    ModalScript modals;  // a modal window (the settings dialog after a failed thread) is closed
    CVexaApp& app = vexa.MakeApp();
    ASSERT_TRUE(LimitAddressSpace(AddressSpaceInUse() + std::strtoull(extra, nullptr, 10)));
    const bool started = app.InitInstance();
    bool told = false;
    for (const MessageBoxRequest& box : vexa.Boxes().Shown())
        told = told || box.text == CVexaApp::NoMemoryText;
    vexa.EndApp();
    LimitAddressSpace(RLIM_INFINITY);

    // A start that ended was told why (in a box when anything could be painted).
    if (!started && StartPaintThreads())
        EXPECT_TRUE(told);
    // Every system data file is whole: as it was, or as the same program writes it.
    EXPECT_EQ(seeded, FilesIn(vexa.DataDir()));
    CWorkspaceSettings settings = vexa.LoadSettings();
    EXPECT_EQ(1, settings.GetInstrumentSettings(0)->m_Enabled);
    EXPECT_EQ(CString("QL-4m"), settings.GetInstrumentSettings(1)->m_MidiOutDeviceName);
}

TEST(ShortMemory, StartUpUnderLimitsRunsOrEndsCleanly)
{
    if (!AddressSpaceCanBeLimited())
        GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
    // The files of a start and an end with memory enough: the ones the children start from.
    VexaWorld seed;
    Instruments instruments;
    seed.StoreSettings(Instruments::Enable);
    ASSERT_TRUE(seed.MakeApp().InitInstance());
    seed.Boxes().Clear();
    seed.App().m_App.PrepareExit(true);
    seed.EndApp();

    constexpr size_t kMegabyte = 1024 * 1024;
    // From none to some room, up to the edge of what start-up asks for, and beyond it.
    for (size_t extra : {0 * kMegabyte, 16 * kMegabyte, 64 * kMegabyte, 128 * kMegabyte, 250 * kMegabyte,
                         257 * kMegabyte, 264 * kMegabyte, 280 * kMegabyte, 320 * kMegabyte, 400 * kMegabyte}) {
        SCOPED_TRACE(std::to_string(extra / kMegabyte) + " MB above what the child holds");
        ChildProgram child;
        ASSERT_TRUE(child.Start({"/proc/self/exe", "--gtest_filter=ShortMemoryChild.*"},
                                {std::string(kExtraSetting) + "=" + std::to_string(extra),
                                 std::string(kProfileSetting) + "=" + seed.World().Profile().File(),
                                 std::string(kDataSetting) + "=" + seed.DataDir()}));
        // The bound only guards against a start that never ends.
        const ChildProgram::End end = child.Wait(std::chrono::seconds(180));
        ASSERT_TRUE(end.ended) << "the child hangs";
        EXPECT_TRUE(end.exited) << "the child ended by signal " << end.code;
        EXPECT_EQ(0, end.exited ? end.code : 0) << "the child's checks failed";
    }
}
