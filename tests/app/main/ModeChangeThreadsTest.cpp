// Operation-mode changes in the started program while a song plays into the simulated Cantara-2's
// MIDI IN: the mode change rewrites the module's part enables and channel tables on the
// user-interface thread while the module's input thread maps the song's program changes through
// them. Built in the thread-sanitizer build too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/instruments/CInputMIDI.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/shared/OperationMode.h"
#include "tests/app/main/SoundModuleProgram.h"

// Qt paints and converts pictures on its own thread pool, handing them over by means the thread
// sanitizer cannot see (Qt is not instrumented): what Qt allocates and frees itself is left out.
// The program's own reads and writes are all checked.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt6Gui.so.6\ncalled_from_lib:libQt6Core.so.6\n";
}

namespace {

class ModeChangeThreadsTest : public SoundModuleProgramTest {};

// The song: program changes without banks, volumes and notes on all sixteen channels, round after
// round, while the user switches between the song THRU mode and the song editor (both play the
// module's parts). Each switch is made; no part's defined sound gets a bank that is none; every
// part plays again in the end.
TEST_F(ModeChangeThreadsTest, ModeChangesWhileASongPlaysIntoTheModule)
{
    std::atomic<bool> playing{true};
    std::thread song([this, &playing] {
        for (int round = 0; playing.load() && round < 2000; ++round) {
            for (int channel = 0; channel < 16; ++channel) {
                const BYTE c = static_cast<BYTE>(channel);
                m_Cantara.Send({static_cast<BYTE>(0xC0 | c), static_cast<BYTE>(round % 6)});
                m_Cantara.Send({static_cast<BYTE>(0xB0 | c), 0x07, static_cast<BYTE>(90 + round % 30)});
                m_Cantara.Send({static_cast<BYTE>(0x90 | c), 60, 100});
                m_Cantara.Send({static_cast<BYTE>(0x80 | c), 60, 0});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    CMiruvoApp& app = m_App->m_App;
    for (int mode : {OPERATION_MODE_SONGS_THRU, OPERATION_MODE_SONG_EDITOR, OPERATION_MODE_SONGS_THRU,
                     OPERATION_MODE_SONG_EDITOR}) {
        EXPECT_EQ(0, app.SelectOperationMode(mode, true, false));
        Settle();
        EXPECT_EQ(mode, app.GetOperationMode());
    }
    playing.store(false);
    song.join();
    Settle();

    CInstrument& module = Module();
    CInputMIDI* input = module.GetInputThread();
    ASSERT_NE(nullptr, input);
    for (int part = 0; part < module.m_PartCount; ++part) {
        SCOPED_TRACE(part);
        EXPECT_TRUE(module.m_Parts[part]->IsEnabled());
        EXPECT_TRUE(module.IsChannelInUse(part));
        PART_LUT* lut = input->GetPartLut(part);
        ASSERT_NE(nullptr, lut);
        CPartLutLock lock(lut);
        const int defined = lut->DefaultSubPart.DefinedKey;
        if (defined >= 0) {
            EXPECT_LE(defined >> 8 & 0xFF, 127) << defined;
            EXPECT_LE(defined >> 16 & 0xFF, 127) << defined;
        }
    }
}

} // namespace
