// A part's receive channel chosen on a page of the started program (the channel display's menu,
// the question answered Yes): on the simulated QL-4m that part receives on the chosen channel and
// nothing else of the arranger changes (no reset, no other part, the song's sounds kept); on the
// simulated Cantara-2, whose parts receive on fixed channels, the page's controls still reach the
// part the page shows.
#include <gtest/gtest.h>

#include <string>

#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/SoundModule.h"
#include "tests/app/main/BothInstrumentsProgram.h"
#include "tests/app/main/HeldMemory.h"
#include "tests/app/main/SoundModuleProgram.h"
#include "tests/app/ui/panel/PanelMouse.h"

namespace {

constexpr int kChannelDisplay = 1;  // of a part page's header
constexpr BYTE kSongBlock = 0x40;
constexpr BYTE kRxChannel = 0x02;   // of a GS part block

class ChosenArrangerChannelTest : public BothInstrumentsProgramTest {};

// The module's mixer: strip n's channel display is display 2n, its volume knob knob 4n + 3.
int ModuleChannelDisplay(int strip)
{
    return 2 * strip;
}
int ModuleVolumeKnob(int strip)
{
    return 4 * strip + 3;
}
constexpr BYTE kModuleVolume = 0x09;  // of the module's own part block 18 00 2p

class ChosenModuleChannelTest : public SoundModuleProgramTest {
protected:
    void Flush()
    {
        Settle();
        ASSERT_TRUE(OutputSent(Module().GetOutputThread()));
        Settle();
    }
};

} // namespace

// Editor Songs, an eight-track GM song on the arranger, Part 1's page: channel "02" chosen and
// confirmed. The arranger holds channel 2 for part 1, and every other byte, part and sound as
// before; the page and the program show the channel.
TEST_F(ChosenArrangerChannelTest, ChoosingASongPartsChannelChangesThatChannelAlone)
{
    LoadGmFileFor(WriteEightTrackGmSong(m_Vexa), "QL");
    const int part = 0;
    CMiruvoView* main = OpenPanelPage(m_App->GetCommands()->GetPanels(), INSTRUMENT_QL_4M, VIEW_KIND_PART_MAIN, part);
    ASSERT_NE(nullptr, main);
    CPanelDisplay* channel = main->GetDisplay(kChannelDisplay);
    ASSERT_NE(nullptr, channel);
    ASSERT_EQ("01", std::string(channel->GetText(&QL()).GetString()));
    const BYTE address = static_cast<BYTE>(CQLArrangerPeer::PartAddressByte(part, kSongBlock));
    ASSERT_EQ(0, m_QL.GsByte(kSongBlock, address, kRxChannel));
    const std::vector<std::string> before = m_QL.MemoryLines();
    const size_t resets = m_QL.GsResets();

    m_Vexa.Boxes().Push(IDYES);
    ASSERT_TRUE(ChooseInDisplayMenu(main, channel, "02"));
    FlushBoth();

    EXPECT_EQ(1u, m_Vexa.Boxes().Count()) << m_Vexa.Boxes().LastText();
    EXPECT_EQ(resets, m_QL.GsResets());
    const std::map<std::string, std::string> expected = {{GsAddress(kSongBlock, address, kRxChannel), "00 -> 01"}};
    EXPECT_EQ(expected, ChangedMemory(before, m_QL.MemoryLines()));
    EXPECT_EQ(1, QL().m_Parts[part]->GetRxChannel());
    RenderPanel(main);
    channel = main->GetDisplay(kChannelDisplay);  // the page is laid out anew for the changed part
    ASSERT_NE(nullptr, channel);
    EXPECT_EQ("02", std::string(channel->GetText(&QL()).GetString()));
    GrabWindow(main->parentWidget(), "song-part-channel-chosen");
    EXPECT_EQ(0u, m_QL.WrongChecksums());
}

// The module's mixer: the user goes for channel "02" on part 1's strip. Part 1 of the module
// receives on channel 1 whatever the page offers; the strip's volume then reaches part 1, and
// nothing else of the module changes.
TEST_F(ChosenModuleChannelTest, TheModulesPartKeepsTheChannelItReceivesOn)
{
    const int strip = 0;
    CMiruvoView* mixer = OpenPanelPage(Panels(), INSTRUMENT_SOUND_MODULE, VIEW_KIND_INSTRUMENT_PAGE,
                                       SOUND_MODULE_PAGE_MIXER);
    ASSERT_NE(nullptr, mixer);
    CPanelDisplay* channel = mixer->GetDisplay(ModuleChannelDisplay(strip));
    ASSERT_NE(nullptr, channel);
    ASSERT_EQ("01", std::string(channel->GetText(&Module()).GetString()));
    const std::vector<std::string> before = m_Cantara.MemoryLines();

    m_Vexa.Boxes().Push(IDYES);
    ChooseInDisplayMenu(mixer, channel, "02");
    Flush();
    m_Vexa.Boxes().Clear();
    // The program sends to the part on the channel the module's part receives on.
    EXPECT_EQ(strip, Module().m_Parts[strip]->GetRxChannel());
    RenderPanel(mixer);
    channel = mixer->GetDisplay(ModuleChannelDisplay(strip));
    ASSERT_NE(nullptr, channel);
    EXPECT_EQ("01", std::string(channel->GetText(&Module()).GetString()));

    CPanelKnob* volume = mixer->GetKnob(ModuleVolumeKnob(strip));
    ASSERT_TRUE(volume && volume->IsVisible());
    PanelDragKnob(mixer, volume, -4, -6);
    Flush();
    const std::map<std::string, std::string> changed = ChangedMemory(before, m_Cantara.MemoryLines());
    const std::string held = OwnAddress(0x18, 0x00, static_cast<BYTE>(CCantaraPeer::PartOwnByte(strip)), kModuleVolume);
    EXPECT_EQ(std::vector<std::string>{held}, ChangedAddresses(changed)) << ::testing::PrintToString(changed);
    EXPECT_EQ(volume->GetValue(), m_Cantara.PartValue(strip, kModuleVolume));
    GrabWindow(mixer->parentWidget(), "module-mixer-channel-kept");
    EXPECT_EQ(0u, m_Cantara.WrongChecksums());
}
