// A part's receive channel chosen on a page of the started program (the channel display's menu,
// the question answered Yes): on the simulated QL-4m that part receives on the chosen channel and
// nothing else of the arranger changes (no reset, no other part, the song's sounds kept); on the
// simulated Cantara-2, whose parts receive on fixed channels, the page's controls still reach the
// part the page shows. On the mixers a part whose receive switch is off receives nothing whatever
// channel is chosen, and the channel chosen is the one it receives on once the switch is on.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "app/arranger/ArrangerPages.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/SoundModule.h"
#include "app/ui/panel/PanelMenuCodes.h"
#include "suite/PartParameters.h"
#include "tests/app/main/BothInstrumentsProgram.h"
#include "tests/app/main/HeldMemory.h"
#include "tests/app/main/PanelControlSteps.h"
#include "tests/app/main/SoundModuleProgram.h"
#include "tests/app/ui/panel/PanelMouse.h"

namespace {

constexpr int kChannelDisplay = 1;  // of a part page's header
constexpr BYTE kSongBlock = 0x40;
constexpr BYTE kRxChannel = 0x02;   // of a GS part block

constexpr BYTE kStyleToneBlock = 0x50;
constexpr int kChannelOff = 16;  // a receive channel of 16: the part receives nothing

class ChosenArrangerChannelTest : public BothInstrumentsProgramTest {
protected:
    // Editor Songs, an eight-track GM song on the arranger, Part 1's page with its channel display
    // showing "01".
    void OpenPartOneWithItsChannel()
    {
        LoadGmFileFor(WriteEightTrackGmSong(m_Vexa), "QL");
        m_Main = OpenPanelPage(m_App->GetCommands()->GetPanels(), INSTRUMENT_QL_4M, VIEW_KIND_PART_MAIN, 0);
        ASSERT_NE(nullptr, m_Main);
        m_Channel = m_Main->GetDisplay(kChannelDisplay);
        ASSERT_NE(nullptr, m_Channel);
        ASSERT_EQ("01", std::string(m_Channel->GetText(&QL()).GetString()));
    }

    CMiruvoView* m_Main = nullptr;
    CPanelDisplay* m_Channel = nullptr;
};
class ChosenToneChannelTest : public ArrangerProgramTest {};

// A mixer strip of one part: its channel display and its receive switch, as the page binds them.
struct MIXER_STRIP {
    CPanelDisplay* channel = nullptr;
    CPanelSwitch* receive = nullptr;
};

MIXER_STRIP StripOf(CMiruvoView* mixer, int part, int channelEntry, int receiveEntry)
{
    MIXER_STRIP strip;
    for (int i = 0; i < mixer->GetDisplayCount(); ++i) {
        CPanelDisplay* d = mixer->GetDisplay(i);
        if (d->IsVisible() && d->GetMenuCode() == PANEL_MENU_CODE_CHANNEL && d->GetBinding().IsPartBound() &&
            d->GetBinding().GetPart() == part && d->GetBinding().GetEntry() == channelEntry)
            strip.channel = d;
    }
    for (int i = 0; i < mixer->GetSwitchCount(); ++i) {
        CPanelSwitch* s = mixer->GetSwitch(i);
        if (s->IsVisible() && s->GetBinding().IsPartBound() && s->GetBinding().GetPart() == part &&
            s->GetBinding().GetEntry() == receiveEntry)
            strip.receive = s;
    }
    return strip;
}

std::string HexByte(int value)
{
    char text[4];
    std::snprintf(text, sizeof text, "%02X", value & 0xFF);
    return text;
}

// On the mixer: the part's channel chosen reaches the arranger's channel byte of the part and
// nothing else it holds; the receive switch turned off holds OFF there, a channel chosen then keeps
// OFF and shows, and the switch turned on again brings that channel.
void ExpectChannelFollowsReceiveSwitch(CMiruvoView* mixer, CInstrumentQL& arranger, CQLArrangerPeer& ql,
                                       VexaWorld& vexa, const std::function<void()>& flush, int part, BYTE block,
                                       int channelEntry, int receiveEntry)
{
    // The page may lay its strips out anew after a change: they are looked up each time.
    auto strip = [&] { return StripOf(mixer, part, channelEntry, receiveEntry); };
    auto shown = [&] {
        CPanelDisplay* d = strip().channel;
        return d ? std::string(d->GetText(&arranger).GetString()) : std::string();
    };
    auto receiving = [&] {
        CPanelSwitch* s = strip().receive;
        return s && s->IsOn();
    };
    auto choose = [&](const char* item) {
        vexa.Boxes().Push(IDYES);
        const bool chosen = ChooseInDisplayMenu(mixer, strip().channel, item);
        flush();
        EXPECT_EQ(1u, vexa.Boxes().Count()) << vexa.Boxes().LastText();
        vexa.Boxes().Clear();
        return chosen;
    };
    auto click = [&] {
        const bool made = PanelSwitchStep(mixer, strip().receive).Made;
        flush();
        return made;
    };
    ASSERT_NE(nullptr, strip().channel);
    ASSERT_NE(nullptr, strip().receive);
    const BYTE address = static_cast<BYTE>(CQLArrangerPeer::PartAddressByte(part, block));
    const std::string head = GsAddress(block, address, kRxChannel);
    const int first = ql.GsByte(block, address, kRxChannel);
    ASSERT_GE(first, 0);
    ASSERT_LT(first, kChannelOff);
    ASSERT_TRUE(receiving());
    // Channel 1 (3 for a part on 1), which another part already receives on: it is taken as any other.
    const int chosen = first == 0 ? 2 : 0;
    const std::vector<std::string> before = ql.MemoryLines();
    const size_t resets = ql.GsResets();

    ASSERT_TRUE(choose(chosen == 0 ? "01" : "03"));
    EXPECT_EQ(resets, ql.GsResets());
    const std::map<std::string, std::string> expected = {{head, HexByte(first) + " -> " + HexByte(chosen)}};
    EXPECT_EQ(expected, ChangedMemory(before, ql.MemoryLines()));
    EXPECT_EQ(chosen == 0 ? "01" : "03", shown());

    ASSERT_TRUE(click());
    EXPECT_FALSE(receiving());
    EXPECT_EQ(kChannelOff, ql.GsByte(block, address, kRxChannel));

    const int later = chosen + 1;
    ASSERT_TRUE(choose(later == 1 ? "02" : "04"));
    EXPECT_EQ(kChannelOff, ql.GsByte(block, address, kRxChannel)) << "the part's receive switch is off";
    EXPECT_EQ(later == 1 ? "02" : "04", shown());

    ASSERT_TRUE(click());
    EXPECT_TRUE(receiving());
    EXPECT_EQ(later, ql.GsByte(block, address, kRxChannel));
    EXPECT_EQ(0u, ql.WrongChecksums());
}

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
    ASSERT_NO_FATAL_FAILURE(OpenPartOneWithItsChannel());
    const int part = 0;
    CMiruvoView* main = m_Main;
    CPanelDisplay* channel = m_Channel;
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

// Editor Songs, Part 1's page: channel "02" chosen and the question answered No. It is asked once;
// the arranger and the part keep channel 1.
TEST_F(ChosenArrangerChannelTest, ADeclinedChannelIsAskedOnceAndChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(OpenPartOneWithItsChannel());
    const int part = 0;
    CMiruvoView* main = m_Main;
    CPanelDisplay* channel = m_Channel;
    const std::vector<std::string> before = m_QL.MemoryLines();

    m_Vexa.Boxes().Push(IDNO);
    m_Vexa.Boxes().Push(IDNO);  // a second question, were it asked
    ASSERT_TRUE(ChooseInDisplayMenu(main, channel, "02"));
    FlushBoth();

    EXPECT_EQ(1u, m_Vexa.Boxes().Count()) << m_Vexa.Boxes().LastText();
    EXPECT_EQ((std::map<std::string, std::string>{}), ChangedMemory(before, m_QL.MemoryLines()));
    EXPECT_EQ(0, QL().m_Parts[part]->GetRxChannel());
    RenderPanel(main);
    channel = main->GetDisplay(kChannelDisplay);
    ASSERT_NE(nullptr, channel);
    EXPECT_EQ("01", std::string(channel->GetText(&QL()).GetString()));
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

// Editor Songs, the song mixer: Part 4, on channel 4, gets channel 1 that Part 1 receives on, then
// its receive switch off, a channel, and the switch on.
TEST_F(ChosenArrangerChannelTest, OnTheSongMixerAPartReceivesTheChosenChannelWhileItsSwitchIsOn)
{
    LoadGmFileFor(WriteEightTrackGmSong(m_Vexa), "QL");
    CMiruvoView* mixer = OpenPanelPage(m_App->GetCommands()->GetPanels(), INSTRUMENT_QL_4M, VIEW_KIND_INSTRUMENT_PAGE,
                                       ARRANGER_PAGE_SONG_MIXER, -1);
    ASSERT_NE(nullptr, mixer);
    const int part = 3;
    ASSERT_EQ(PART_KIND_SONG, QL().m_Parts[part]->m_Kind.load());
    ExpectChannelFollowsReceiveSwitch(mixer, QL(), m_QL, m_Vexa, [this] { FlushBoth(); }, part, kSongBlock,
                                      PART_PARAMETER_CHANNEL_SONG, PART_PARAMETER_RX_SONG);
    GrabWindow(mixer->parentWidget(), "song-mixer-channel-chosen");
}

// Play Styles, the mixer of the tone parts: UP 1 (part 17), whose channel also sends the part
// switches, and part 21, whose channel does not.
TEST_F(ChosenToneChannelTest, OnTheToneMixerAPartReceivesTheChosenChannelWhileItsSwitchIsOn)
{
    CMiruvoView* mixer = OpenPage(VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_MIXER);
    ASSERT_NE(nullptr, mixer);
    for (int part : {16, 20}) {
        SCOPED_TRACE(part);
        ExpectChannelFollowsReceiveSwitch(mixer, QL(), m_QL, m_Vexa, [this] { Flush(); }, part, kStyleToneBlock,
                                          PART_PARAMETER_CHANNEL_STYLE_TONE, PART_PARAMETER_RX_STYLE_TONE);
    }
    GrabWindow(mixer->parentWidget(), "tone-mixer-channel-chosen");
}
