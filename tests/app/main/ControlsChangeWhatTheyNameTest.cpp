// Controls of the arranger's pages in the started program with the simulated QL-4m, worked as the
// user works them (a click on a switch, a drag of a knob or fader, an item of a display's menu):
// after each, the parameter the control names holds the value the page shows, and nothing else
// of the arranger changed (no other part, no other parameter).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/arranger/ArrangerPages.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/ui/panel/CPanelValue.h"
#include "suite/PartParameters.h"
#include "tests/app/main/BothInstrumentsProgram.h"
#include "tests/app/main/HeldMemory.h"
#include "tests/app/main/PanelControlSteps.h"
#include "tests/app/ui/panel/PanelMouse.h"

namespace {

constexpr int kFirstSubPart = 0;
constexpr BYTE kPartBlock = 0x18;  // the arranger's own part blocks 18 00 2p

// The part strip of the Main and Misc pages.
constexpr int kEqualizerSwitch = 0;
constexpr int kPortamentoSwitch = 2;
constexpr int kLowGainFader = 0;
constexpr int kMidGainFader = 1;
constexpr int kAftertouchDisplay = 8;
// The equalizer in a part's own block.
constexpr BYTE kEqualizerOn = 0x44;
constexpr BYTE kLowGain = 0x46;
constexpr BYTE kMidGain = 0x48;
constexpr int kGainSteps = 6;  // +06 dB

// The Misc page's key range knobs and where the part's own block holds them.
struct KEY_KNOB {
    const char* what;
    int knob;
    int entry;
    BYTE offset;
};
constexpr KEY_KNOB kKeyKnobs[4] = {{"LOWER", 1, 145, 0x1D},
                                   {"FADE LOWER", 2, 146, 0x1F},
                                   {"FADE UPPER", 3, 147, 0x20},
                                   {"UPPER", 4, 148, 0x1E}};

constexpr int kPortamento = 65;  // the controller

BYTE OwnBlock(int part)
{
    return static_cast<BYTE>(CInstrumentQL::MapTonePartToChannel(part) + 32);
}

// Drags the fader's cap up by about the steps.
void Raise(CMiruvoView* view, CPanelFaderVertical* fader, int steps)
{
    const POINT cap = fader->GetCapCentre();
    const int dy = static_cast<int>(std::lround(steps * fader->GetScale()));
    PanelPress(view, cap.x, cap.y);
    PanelMove(view, cap.x, cap.y - dy);
    PanelRelease(view, cap.x, cap.y - dy);
}

class SongControlsTest : public BothInstrumentsProgramTest {
protected:
    CMiruvoView* Open(int kind, int part, int subPart = -1)
    {
        CMiruvoView* view = OpenPanelPage(m_App->GetCommands()->GetPanels(), INSTRUMENT_QL_4M, kind, part, subPart);
        Settle();
        return view;
    }
    int HeldOwn(int part, BYTE offset) { return m_QL.OwnByte(kPartBlock, 0x00, OwnBlock(part), offset); }
    // A click on the switch, where it takes the press; what the arranger got has arrived and the
    // page is drawn anew (which may lay it out anew: its controls are then looked up again).
    void Click(CMiruvoView* view, int index)
    {
        ASSERT_TRUE(PanelSwitchStep(view, view->GetSwitch(index)).Made);
        FlushBoth();
        RenderPanel(view);
    }
};

class StyleControlsTest : public ArrangerProgramTest {};

} // namespace

// Editor Songs, an eight-track GM song on the arranger: the equalizer of parts 1 and 4 switched on
// and its LOW and MID gains raised on their Misc pages (part 4's own block is UP 1's as well). On
// the song mixer each click of a strip's EQ switch turns that part's equalizer switch on the
// arranger, and only it: the gains, the frequencies and every other part stay as they were; the
// lamp, the Misc and the Main page show what the arranger holds.
TEST_F(SongControlsTest, TheSongMixersEqualizerSwitchTurnsThePartsEqualizerAlone)
{
    LoadGmFileFor(WriteEightTrackGmSong(m_Vexa), "QL");
    const int parts[2] = {0, 3};
    for (int part : parts) {
        SCOPED_TRACE("Part " + std::to_string(part + 1) + "-A Misc");
        CMiruvoView* misc = Open(VIEW_KIND_PART_MISC, part, kFirstSubPart);
        ASSERT_NE(nullptr, misc);
        ASSERT_TRUE(misc->GetSwitch(kEqualizerSwitch) && misc->GetSwitch(kEqualizerSwitch)->IsVisible());
        // The user clicks until the equalizer shows on, with its gain faders.
        for (int click = 0; click < 2 && misc->GetSwitch(kEqualizerSwitch)->IsOn() != 1; ++click)
            Click(misc, kEqualizerSwitch);
        ASSERT_EQ(1, misc->GetSwitch(kEqualizerSwitch)->IsOn());
        ASSERT_EQ(1, HeldOwn(part, kEqualizerOn));
        for (const auto& [fader, offset] : {std::pair{kLowGainFader, kLowGain}, std::pair{kMidGainFader, kMidGain}}) {
            CPanelFaderVertical* gain = misc->GetVerticalFader(fader);
            ASSERT_TRUE(gain && gain->IsVisible());
            const int before = gain->GetValue();
            Raise(misc, gain, kGainSteps);
            FlushBoth();
            RenderPanel(misc);
            gain = misc->GetVerticalFader(fader);
            ASSERT_GT(gain->GetValue(), before);
            ASSERT_EQ(gain->GetValue(), HeldOwn(part, offset));
        }
        GrabWindow(misc->parentWidget(), ("equalizer-raised-part-" + std::to_string(part + 1)).c_str());
    }

    CMiruvoView* mixer = Open(VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_SONG_PARTS);
    ASSERT_NE(nullptr, mixer);
    for (int part : parts) {
        ASSERT_TRUE(mixer->GetSwitch(part) && mixer->GetSwitch(part)->IsVisible());
        for (int click = 0; click < 2; ++click) {
            SCOPED_TRACE("strip " + std::to_string(part + 1) + ", click " + std::to_string(click + 1));
            const int lit = mixer->GetSwitch(part)->IsOn();
            EXPECT_EQ(lit, HeldOwn(part, kEqualizerOn));
            const std::vector<std::string> before = m_QL.MemoryLines();
            Click(mixer, part);
            const std::map<std::string, std::string> changed = ChangedMemory(before, m_QL.MemoryLines());
            EXPECT_EQ(lit == 1 ? 0 : 1, mixer->GetSwitch(part)->IsOn());
            EXPECT_EQ(mixer->GetSwitch(part)->IsOn(), HeldOwn(part, kEqualizerOn));
            EXPECT_EQ(std::vector<std::string>{OwnAddress(kPartBlock, 0x00, OwnBlock(part), kEqualizerOn)},
                      ChangedAddresses(changed))
                << ::testing::PrintToString(changed);
        }
    }
    GrabWindow(mixer->parentWidget(), "song-mixer-equalizer-switches");

    for (int part : parts) {
        SCOPED_TRACE("Part " + std::to_string(part + 1) + "-A");
        CMiruvoView* main = Open(VIEW_KIND_PART_MAIN, part, kFirstSubPart);
        ASSERT_NE(nullptr, main);
        EXPECT_EQ(HeldOwn(part, kEqualizerOn), main->GetSwitch(kEqualizerSwitch)->IsOn());
        CMiruvoView* misc = Open(VIEW_KIND_PART_MISC, part, kFirstSubPart);
        ASSERT_NE(nullptr, misc);
        EXPECT_EQ(HeldOwn(part, kLowGain), misc->GetVerticalFader(kLowGainFader)->GetValue());
        EXPECT_EQ(HeldOwn(part, kMidGain), misc->GetVerticalFader(kMidGainFader)->GetValue());
    }
    EXPECT_EQ(0u, m_QL.WrongChecksums());
}

// Part 1-A Misc of a fresh song part (its keys show "---"): KEYS UPPER dragged five steps down.
// The part's lower keys stay its default, C -1, and the arranger holds each key the page shows: the
// part answers every key from C -1 up to UPPER.
TEST_F(SongControlsTest, AKeysUpperDragOfAFreshPartKeepsItsLowerKeys)
{
    LoadGmSongFor("QL");
    const int part = Player().GetSong()->m_Tracks[0].m_PartIndex;
    ASSERT_GE(part, 0);
    CMiruvoView* misc = Open(VIEW_KIND_PART_MISC, part, kFirstSubPart);
    ASSERT_NE(nullptr, misc);
    for (const KEY_KNOB& k : kKeyKnobs)
        ASSERT_EQ(PANEL_UNSET_TEXT, std::string(misc->GetKnob(k.knob)->GetText(&QL()).GetString())) << k.what;
    const std::vector<std::string> before = m_QL.MemoryLines();

    CPanelKnob* upper = misc->GetKnob(kKeyKnobs[3].knob);
    ASSERT_TRUE(upper && upper->IsVisible());
    PanelDragKnob(misc, upper, 5, 5);
    FlushBoth();
    RenderPanel(misc);

    EXPECT_EQ(127 - 5, misc->GetKnob(kKeyKnobs[3].knob)->GetValue());
    EXPECT_EQ(0, misc->GetKnob(kKeyKnobs[0].knob)->GetValue());
    EXPECT_EQ("C -1", std::string(misc->GetKnob(kKeyKnobs[0].knob)->GetText(&QL()).GetString()));
    std::vector<std::string> keys;
    for (const KEY_KNOB& k : kKeyKnobs) {
        SCOPED_TRACE(k.what);
        keys.push_back(OwnAddress(kPartBlock, 0x00, OwnBlock(part), k.offset));
        const int held = HeldOwn(part, k.offset);
        // Unsent, the arranger keeps its default.
        EXPECT_EQ(held >= 0 ? held : Controller4Parts[k.entry].Default, misc->GetKnob(k.knob)->GetValue());
    }
    for (const std::string& address : ChangedAddresses(ChangedMemory(before, m_QL.MemoryLines())))
        EXPECT_NE(std::find(keys.begin(), keys.end(), address), keys.end()) << address;
    GrabWindow(misc->parentWidget(), "fresh-song-part-keys-upper");
    EXPECT_EQ(0u, m_QL.WrongChecksums());
}

// Part 1-A Main and Misc of a song part in controller mode 0: each click of the EQ and of the
// PORTAMENTO switch turns what the switch shows (one shown off, nothing set, turns on), and the
// arranger then holds it: the equalizer switch in the part's own block and nothing else besides,
// portamento as its control change on the part's channel.
TEST_F(SongControlsTest, EachClickOfAPartSwitchTurnsWhatTheArrangerHolds)
{
    LoadGmSongFor("QL");
    const int part = Player().GetSong()->m_Tracks[0].m_PartIndex;
    ASSERT_GE(part, 0);
    CPanelValue mode;
    mode.BindPart(&QL(), part, PANEL_SUBPART_DEFAULT, PART_PARAMETER_CONTROLLER_MODE);
    int controllerMode = -1;
    ASSERT_TRUE(mode.Read(&controllerMode));
    ASSERT_EQ(0, controllerMode);
    const int channel = QL().m_Parts[part]->GetRxChannel();
    ASSERT_GE(channel, 0);
    struct SWITCH {
        const char* what;
        int index;
        int on;  // the value the arranger holds while it is on
        std::function<int()> held;
        std::vector<std::string> changes;  // of the memory lines
    };
    const SWITCH switches[2] = {
        {"EQ", kEqualizerSwitch, 1, [&] { return HeldOwn(part, kEqualizerOn); },
         {OwnAddress(kPartBlock, 0x00, OwnBlock(part), kEqualizerOn)}},
        {"PORTAMENTO", kPortamentoSwitch, 127, [&] { return m_QL.Controller(channel, kPortamento); },
         {ControllerAddress(channel, kPortamento)}},
    };
    for (int kind : {VIEW_KIND_PART_MAIN, VIEW_KIND_PART_MISC}) {
        for (const SWITCH& w : switches) {
            SCOPED_TRACE(std::string(kind == VIEW_KIND_PART_MAIN ? "Part 1-A Main, " : "Part 1-A Misc, ") + w.what);
            CMiruvoView* page = Open(kind, part, kFirstSubPart);
            ASSERT_NE(nullptr, page);
            ASSERT_TRUE(page->GetSwitch(w.index) && page->GetSwitch(w.index)->IsVisible());
            for (int click = 0; click < 2; ++click) {
                SCOPED_TRACE("click " + std::to_string(click + 1));
                const int shown = page->GetSwitch(w.index)->IsOn();
                const std::vector<std::string> before = m_QL.MemoryLines();
                Click(page, w.index);
                const int lit = page->GetSwitch(w.index)->IsOn();
                EXPECT_EQ(shown == 1 ? 0 : 1, lit);
                EXPECT_EQ(lit == 1 ? w.on : 0, w.held());
                EXPECT_EQ(w.changes, ChangedAddresses(ChangedMemory(before, m_QL.MemoryLines())));
            }
        }
    }
}

// Play Styles, the AFTERTOUCH menu of the part pages: each choice reaches the part's controller
// block on the arranger; the part's chorus and reverb sends, and everything else, stay as they
// were, and the page still shows the sends the arranger holds.
TEST_F(StyleControlsTest, TheAftertouchChoiceLeavesThePartsEffectSends)
{
    constexpr int kUp1 = 16;
    constexpr BYTE kStyleToneBlock = 0x50;
    constexpr BYTE kChorusSend = 0x21;
    constexpr BYTE kReverbSend = 0x22;
    constexpr int kChorusFader = 2;
    constexpr int kReverbFader = 3;
    // A part's controller block follows its part block: address byte 2p for 1p.
    constexpr BYTE kControllerBlock = 0x10;
    struct CHOICE {
        const char* item;
        BYTE offset;  // of the controller block that the choice sets
        int value;
    };
    const CHOICE choices[3] = {{"Pitch Up", 0x20, 127}, {"Filter Dowm", 0x21, 0}, {"Volume Up", 0x22, 127}};
    struct PAGE {
        const char* what;
        int kind;
        int part;
    };
    const PAGE pages[3] = {{"UP 1 Main", VIEW_KIND_PART_MAIN, kUp1},
                           {"UP 1 Misc", VIEW_KIND_PART_MISC, kUp1},
                           {"Style part Main", VIEW_KIND_PART_MAIN, FirstStylePart()}};
    for (const PAGE& p : pages) {
        const BYTE address = static_cast<BYTE>(CQLArrangerPeer::PartAddressByte(p.part, kStyleToneBlock));
        const BYTE controllers = static_cast<BYTE>(address + kControllerBlock);
        for (const CHOICE& c : choices) {
            SCOPED_TRACE(std::string(p.what) + ", " + c.item);
            CMiruvoView* page = OpenPage(p.kind, p.part);
            ASSERT_NE(nullptr, page);
            CPanelDisplay* aftertouch = page->GetDisplay(kAftertouchDisplay);
            ASSERT_TRUE(aftertouch && aftertouch->IsVisible());
            const std::vector<std::string> before = m_QL.MemoryLines();
            ASSERT_TRUE(ChooseInDisplayMenu(page, aftertouch, c.item));
            Flush();
            RenderPanel(page);
            EXPECT_EQ(c.value, m_QL.GsByte(kStyleToneBlock, controllers, c.offset));
            const std::string prefix = GsAddress(kStyleToneBlock, controllers, 0).substr(0, 9);
            for (const std::string& changed : ChangedAddresses(ChangedMemory(before, m_QL.MemoryLines())))
                EXPECT_EQ(prefix, changed.substr(0, 9)) << changed;
            if (p.kind == VIEW_KIND_PART_MAIN) {
                EXPECT_EQ(m_QL.GsByte(kStyleToneBlock, address, kChorusSend),
                          page->GetHorizontalFader(kChorusFader)->GetValue());
                EXPECT_EQ(m_QL.GsByte(kStyleToneBlock, address, kReverbSend),
                          page->GetHorizontalFader(kReverbFader)->GetValue());
            }
        }
        if (p.part == kUp1 && p.kind == VIEW_KIND_PART_MAIN)
            GrabWindow(OpenPage(p.kind, p.part)->parentWidget(), "up1-main-aftertouch-chosen");
    }
    EXPECT_EQ(0u, m_QL.WrongChecksums());
}

// Play Styles, the OCTAVE menu of the tone parts' pages: each choice reaches the part's own block on
// the arranger, the block of the channel part it plays on (UP 1's 18 00 23, UP 2's 18 00 25); the
// page shows what the arranger holds, and nothing else of the arranger changes.
TEST_F(StyleControlsTest, TheOctaveChoiceOfATonePartReachesThePartsOwnBlock)
{
    constexpr int kUp1 = 16;
    constexpr int kUp2 = 17;
    constexpr int kOctaveDisplay = 12;
    constexpr BYTE kOwnOctave = 0x1B;
    struct CHOICE {
        const char* item;
        int value;
    };
    const CHOICE choices[2] = {{"-2", 62}, {"+3", 67}};
    struct PAGE {
        const char* what;
        int kind;
        int part;
        BYTE block;  // the third byte of its own block
    };
    const PAGE pages[3] = {{"UP 1 Main", VIEW_KIND_PART_MAIN, kUp1, 0x23},
                           {"UP 1 Misc", VIEW_KIND_PART_MISC, kUp1, 0x23},
                           {"UP 2 Main", VIEW_KIND_PART_MAIN, kUp2, 0x25}};
    for (const PAGE& p : pages) {
        for (const CHOICE& c : choices) {
            SCOPED_TRACE(std::string(p.what) + ", " + c.item);
            CMiruvoView* page = OpenPage(p.kind, p.part);
            ASSERT_NE(nullptr, page);
            CPanelDisplay* octave = page->GetDisplay(kOctaveDisplay);
            ASSERT_TRUE(octave && octave->IsVisible());
            const std::vector<std::string> before = m_QL.MemoryLines();
            ASSERT_TRUE(ChooseInDisplayMenu(page, octave, c.item));
            Flush();
            RenderPanel(page);
            EXPECT_EQ(c.value, m_QL.OwnByte(kPartBlock, 0x00, p.block, kOwnOctave));
            EXPECT_EQ(c.value, page->GetDisplay(kOctaveDisplay)->GetValue());
            const std::map<std::string, std::string> changed = ChangedMemory(before, m_QL.MemoryLines());
            EXPECT_EQ(std::vector<std::string>{OwnAddress(kPartBlock, 0x00, p.block, kOwnOctave)},
                      ChangedAddresses(changed))
                << ::testing::PrintToString(changed);
        }
    }
    GrabWindow(OpenPage(VIEW_KIND_PART_MAIN, kUp1)->parentWidget(), "up1-main-octave-chosen");
    EXPECT_EQ(0u, m_QL.WrongChecksums());
}
