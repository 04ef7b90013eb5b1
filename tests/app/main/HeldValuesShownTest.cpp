// The arranger's pages in the started program with the simulated QL-4m show the value the arranger
// holds (what was sent to it or it reported), and "---" for a value not known: each case chooses
// or turns on a page as the user does and compares the page's text with the arranger's memory.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/arranger/ArrangerPages.h"
#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/shared/OperationMode.h"
#include "app/ui/panel/PanelDrawing.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/app/main/ToneEffectsHeld.h"
#include "tests/app/ui/panel/PanelMouse.h"

namespace {

constexpr int kUp1 = 16;
constexpr int kDrums = 9;
// The tone reverb's block of the arranger's own data (18 00 06 xx).
constexpr BYTE kToneReverbBlock = 0x06;
// Misc page: the reverb box's type display and TIME knob; the signal flow's reverb display.
constexpr int kMiscReverbBoxType = 15;
constexpr int kMiscReverbBoxTime = 14;
constexpr int kMiscSignalFlowReverb = 23;
// The header's receive channel and controller mode displays of both part pages.
constexpr int kChannelDisplay = 1;
constexpr int kControllerModeDisplay = 2;

// The arranger's tone reverb types by number.
const char* const kToneReverbNames[10] = {"Room 1", "Room 2", "Stage 1", "Stage 2", "Hall 1",
                                          "Hall 2", "Plate",  "Delay",   "Pan Delay", "Cathedral"};

std::string Number(int value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%03d", value);
    return text;
}

class HeldValuesShownTest : public ArrangerProgramTest {
protected:
    // The tone reverb type the arranger holds: its first byte is type + 2 for the room and stage
    // types, 1 for the others, whose number from Hall 1 on is byte 6; -1 when nothing came.
    int HeldToneReverbType()
    {
        const int first = m_QL.OwnByte(0x18, 0x00, kToneReverbBlock, 0x00);
        if (first >= 2)
            return first - 2;
        const int hall = m_QL.OwnByte(0x18, 0x00, kToneReverbBlock, 0x06);
        return first == 1 && hall >= 0 ? 4 + hall : -1;
    }
    // The value of the last control change of the number the arranger received on the channel;
    // -1 when none came.
    int LastController(int channel, BYTE number)
    {
        int value = -1;
        for (const std::vector<BYTE>& m : m_QL.Received())
            if (m.size() == 3 && m[0] == (0xB0 | channel) && m[1] == number)
                value = m[2];
        return value;
    }
    std::string Text(CMiruvoView* view, int display) { return view->GetDisplay(display)->GetText(&QL()).GetString(); }
    std::string KnobText(CMiruvoView* view, int knob) { return view->GetKnob(knob)->GetText(&QL()).GetString(); }
};

class HeldValuesStyleEditorTest : public HeldValuesShownTest {
protected:
    int StartMode() const override { return OPERATION_MODE_STYLE_EDITOR; }
};

} // namespace

// UP 1 Misc: a tone reverb type chosen in the reverb box's menu is what the arranger holds, and both
// the box and the signal flow name it; its TIME knob shows the time the type change sent.
TEST_F(HeldValuesShownTest, TheMiscPageNamesTheToneReverbAndTimeTheArrangerHolds)
{
    CMiruvoView* misc = OpenPage(VIEW_KIND_PART_MISC, kUp1);
    ASSERT_NE(nullptr, misc);
    for (const char* name : {"Cathedral", "Hall 1", "Room 2"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(ChooseInDisplayMenu(misc, misc->GetDisplay(kMiscReverbBoxType), name));
        Flush();
        const int type = HeldToneReverbType();
        ASSERT_GE(type, 0);
        ASSERT_LT(type, 10);
        EXPECT_STREQ(name, kToneReverbNames[type]);
        EXPECT_EQ(kToneReverbNames[type], Text(misc, kMiscReverbBoxType));
        EXPECT_EQ(kToneReverbNames[type], Text(misc, kMiscSignalFlowReverb));
        const int time = HeldToneReverbTime(m_QL, type);
        ASSERT_GE(time, 0);
        EXPECT_EQ(Number(time), KnobText(misc, kMiscReverbBoxTime));
    }
    GrabWindow(misc, "up1-misc-tone-reverb-held");
}

// A style part's Misc page: the reverb box's type and TIME read what the arranger holds after a
// choice in the box's menu.
TEST_F(HeldValuesShownTest, TheMiscPageShowsTheSongReverbTheArrangerHolds)
{
    constexpr int kStylePart = 4;
    constexpr BYTE kSongReverbType = 0x30;
    constexpr BYTE kSongReverbTime = 0x34;
    const char* const kSongReverbNames[8] = {"Room 1", "Room 2", "Room 3", "Hall 1", "Hall 2", "Plate", "Delay",
                                             "Panning Delay"};
    CMiruvoView* misc = OpenPage(VIEW_KIND_PART_MISC, kStylePart);
    ASSERT_NE(nullptr, misc);
    for (const char* name : {"Hall 1", "Plate", "Room 1"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(ChooseInDisplayMenu(misc, misc->GetDisplay(kMiscReverbBoxType), name));
        Flush();
        const int type = m_QL.GsByte(0x40, 0x01, kSongReverbType);
        ASSERT_GE(type, 0);
        ASSERT_LT(type, 8);
        EXPECT_STREQ(name, kSongReverbNames[type]);
        const int time = m_QL.GsByte(0x40, 0x01, kSongReverbTime);
        ASSERT_GE(time, 0);
        EXPECT_EQ(Number(time), KnobText(misc, kMiscReverbBoxTime));
    }
    GrabWindow(misc, "style-part-misc-song-reverb-held");
}

// Editor Styles: the drum part's Misc page shows the channel and controller mode its Main page shows
// (the arranger's drum part receives on channel 10), and the Main page shows the pan, chorus and
// reverb the style mixer sent.
TEST_F(HeldValuesStyleEditorTest, TheDrumPartsPagesShowWhatTheArrangerHoldsForIt)
{
    CMiruvoView* main = OpenPage(VIEW_KIND_PART_MAIN, kDrums);
    ASSERT_NE(nullptr, main);
    const std::string channel = Text(main, kChannelDisplay);
    const std::string mode = Text(main, kControllerModeDisplay);
    EXPECT_EQ(QL().m_Parts[kDrums]->GetRxChannel() + 1, std::atoi(channel.c_str()));
    CMiruvoView* misc = OpenPage(VIEW_KIND_PART_MISC, kDrums);
    ASSERT_NE(nullptr, misc);
    EXPECT_EQ(channel, Text(misc, kChannelDisplay));
    EXPECT_EQ(mode, Text(misc, kControllerModeDisplay));
    GrabWindow(misc, "drums-misc-header");

    // The style mixer's drum strip turned: pan, chorus and reverb knobs.
    CMiruvoView* mixer = OpenPage(VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_STYLE_MIXER);
    ASSERT_NE(nullptr, mixer);
    struct KNOB {
        const char* what;
        int mixerKnob;
        int mainFader;
        BYTE controller;  // on the drum part's channel
    };
    const KNOB knobs[3] = {{"pan", kDrums + 64, 1, 10}, {"chorus", kDrums, 2, 93}, {"reverb", kDrums + 32, 3, 91}};
    for (const KNOB& k : knobs) {
        CPanelKnob* knob = mixer->GetKnob(k.mixerKnob);
        ASSERT_NE(nullptr, knob);
        PanelDragKnob(mixer, knob, 5, 8, [this] { Settle(); });
        Flush();
    }
    main = OpenPage(VIEW_KIND_PART_MAIN, kDrums);
    ASSERT_NE(nullptr, main);
    for (const KNOB& k : knobs) {
        SCOPED_TRACE(k.what);
        const int held = LastController(QL().m_Parts[kDrums]->GetRxChannel(), k.controller);
        CPanelFaderHorizontal* fader = main->GetHorizontalFader(k.mainFader);
        ASSERT_NE(nullptr, fader);
        EXPECT_TRUE(fader->IsVisible());
        ASSERT_GE(held, 0);
        EXPECT_EQ(held, fader->GetValue());
    }
    GrabWindow(main, "drums-main-mixer-values");
}

namespace {

// The start's question which groups to send to the arranger answered with Cancel: nothing of the
// configuration goes out, as on a start that finds the arranger set up already.
class HeldValuesNothingSentTest : public HeldValuesShownTest {
protected:
    bool AsksSendGroups() const override { return false; }
    void Configure(CWorkspaceSettings&) override
    {
        m_Vexa.World().Modals().Push([](QDialog* dialog) { ClickDlgItem(dialog, IDCANCEL); });
    }
    // The visible knobs and displays of the page that show a member of the effect block.
    static std::vector<std::pair<std::string, std::string>> EffectControls(CMiruvoView* view, CInstrumentQL* arranger,
                                                                           int key)
    {
        std::vector<std::pair<std::string, std::string>> shown;
        for (int i = 0; i < view->GetKnobCount(); ++i) {
            const CPanelKnob* knob = view->GetKnob(i);
            if (knob->IsVisible() && knob->GetBinding().GetEffectKey() == key)
                shown.push_back({"knob " + std::to_string(i), knob->GetText(arranger).GetString()});
        }
        for (int i = 0; i < view->GetDisplayCount(); ++i) {
            const CPanelDisplay* display = view->GetDisplay(i);
            if (display->IsVisible() && display->IsValueTextShown() && display->GetBinding().GetEffectKey() == key)
                shown.push_back({"display " + std::to_string(i), display->GetText(arranger).GetString()});
        }
        return shown;
    }
};

} // namespace

// Nothing sent the song and style parts' reverb and chorus, nor did the arranger report them: the
// style mixer and a style part's Misc page read "---" for their types and levels; once a type is
// chosen, the page names it and shows the levels the arranger got with it.
TEST_F(HeldValuesNothingSentTest, EffectValuesNothingSentReadAsUnsetUntilTheArrangerGetsThem)
{
    constexpr int kStylePart = 4;
    constexpr int kMixerReverbType = 73;
    constexpr int kMixerReverbLevel = 118;
    constexpr int kMixerReverbTime = 119;
    constexpr BYTE kSongReverbType = 0x30;
    constexpr BYTE kSongReverbLevel = 0x33;
    constexpr BYTE kSongReverbTime = 0x34;
    ASSERT_EQ(-1, m_QL.GsByte(0x40, 0x01, kSongReverbType));
    ASSERT_EQ(-1, m_QL.GsByte(0x40, 0x01, kSongReverbLevel));
    CMiruvoView* mixer = OpenPage(VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_STYLE_MIXER);
    ASSERT_NE(nullptr, mixer);
    CMiruvoView* misc = OpenPage(VIEW_KIND_PART_MISC, kStylePart);
    ASSERT_NE(nullptr, misc);
    for (CMiruvoView* page : {mixer, misc})
        for (int key : {QL_CODE_SONG_REVERB, QL_CODE_SONG_CHORUS}) {
            const auto shown = EffectControls(page, &QL(), key);
            EXPECT_GE(shown.size(), 3u);
            for (const auto& [control, text] : shown)
                EXPECT_EQ(PANEL_UNSET_TEXT, text) << (page == mixer ? "mixer, " : "Misc, ") << control;
        }
    GrabWindow(mixer, "style-mixer-effects-unknown");

    ASSERT_TRUE(ChooseInDisplayMenu(mixer, mixer->GetDisplay(kMixerReverbType), "Hall 1"));
    Flush();
    EXPECT_EQ(3, m_QL.GsByte(0x40, 0x01, kSongReverbType));  // Hall 1
    EXPECT_EQ("Hall 1", Text(mixer, kMixerReverbType));
    for (const auto& [knob, address] : {std::pair{kMixerReverbLevel, kSongReverbLevel},
                                        std::pair{kMixerReverbTime, kSongReverbTime}}) {
        const int held = m_QL.GsByte(0x40, 0x01, address);
        ASSERT_GE(held, 0) << knob;
        EXPECT_EQ(Number(held), KnobText(mixer, knob)) << knob;
    }
    GrabWindow(mixer, "style-mixer-effects-chosen");
}

namespace {

// The lit pixels (the lamp's cyan) in a panel rectangle of the view as drawn now.
int LitPixels(CMiruvoView* view, const RECT& r)
{
    return CountPanelPixels(RenderPanel(view), view, r,
                            [](const QColor& c) { return c.blue() > 200 && c.green() > 180 && c.red() < 170; });
}

} // namespace

// The EQ ON/OFF switch of a tone and of a style part's Main and Misc pages: each click changes the
// equalizer switch the arranger holds, and the lamp is lit exactly while it holds it on.
TEST_F(HeldValuesShownTest, TheEqualizerLampIsLitWhileTheArrangerHoldsTheEqualizerOn)
{
    constexpr int kAcc1 = 0;
    constexpr int kEqualizerSwitch = 0;
    constexpr BYTE kEqualizerOn = 0x44;
    struct PAGE {
        const char* what;
        int kind;
        int part;
    };
    const PAGE pages[4] = {{"UP 1 Main", VIEW_KIND_PART_MAIN, kUp1},
                           {"UP 1 Misc", VIEW_KIND_PART_MISC, kUp1},
                           {"ACC 1 Main", VIEW_KIND_PART_MAIN, kAcc1},
                           {"ACC 1 Misc", VIEW_KIND_PART_MISC, kAcc1}};
    for (const PAGE& p : pages) {
        SCOPED_TRACE(p.what);
        CMiruvoView* page = OpenPage(p.kind, p.part);
        ASSERT_NE(nullptr, page);
        ASSERT_NE(nullptr, page->GetSwitch(kEqualizerSwitch));
        const RECT lamp = page->GetSwitch(kEqualizerSwitch)->GetStatePlace();
        const int channelPart = CInstrumentQL::MapTonePartToChannel(p.part);
        for (int click = 0; click < 2; ++click) {
            ClickPanel(page, (lamp.left + lamp.right) / 2, (lamp.top + lamp.bottom) / 2);
            Flush();
            const int held = m_QL.PerformancePartByte(channelPart, kEqualizerOn);
            ASSERT_GE(held, 0);
            const int lit = LitPixels(page, lamp);
            if (held == 1)
                EXPECT_GT(lit, 20) << "click " << click;
            else
                EXPECT_EQ(0, lit) << "click " << click;
            if (held == 1)
                GrabWindow(page, (std::string("eq-lamp-lit-") + (p.part == kUp1 ? "up1-" : "acc1-") +
                                  (p.kind == VIEW_KIND_PART_MAIN ? "main" : "misc")).c_str());
        }
    }
}

// The Setup page's mastering equalizer and compressor: with their section on, each click on the
// ON/OFF switch changes the switch the arranger holds (own data 02 00 02 02 and 0C), and the lamp is
// lit exactly while it holds it on.
TEST_F(HeldValuesShownTest, TheMasteringLampsAreLitWhileTheArrangerHoldsThemOn)
{
    struct SECTION {
        const char* what;
        int sectionSwitch;
        int onSwitch;
        BYTE address;
    };
    const SECTION sections[2] = {{"equalizer", 5, 3, 0x02}, {"compressor", 6, 4, 0x0C}};
    CMiruvoView* setup = OpenPage(VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_SETUP);
    ASSERT_NE(nullptr, setup);
    auto clickSwitch = [&](CPanelSwitch* item) {
        const RECT place = item->GetStatePlace();
        ClickPanel(setup, (place.left + place.right) / 2, (place.top + place.bottom) / 2);
        Flush();
    };
    for (const SECTION& s : sections) {
        SCOPED_TRACE(s.what);
        // A click may lay the page out anew: its controls are looked up after each.
        ASSERT_NE(nullptr, setup->GetSwitch(s.sectionSwitch));
        ASSERT_NE(nullptr, setup->GetSwitch(s.onSwitch));
        if (!setup->GetSwitch(s.onSwitch)->IsVisible())
            clickSwitch(setup->GetSwitch(s.sectionSwitch));
        ASSERT_TRUE(setup->GetSwitch(s.onSwitch)->IsVisible());
        int previous = m_QL.OwnByte(0x02, 0x00, 0x02, s.address);
        for (int click = 0; click < 2; ++click) {
            clickSwitch(setup->GetSwitch(s.onSwitch));
            const int held = m_QL.OwnByte(0x02, 0x00, 0x02, s.address);
            ASSERT_GE(held, 0);
            EXPECT_NE(previous, held) << "click " << click;
            previous = held;
            const int lit = LitPixels(setup, setup->GetSwitch(s.onSwitch)->GetStatePlace());
            if (held == 1)
                EXPECT_GT(lit, 20) << "click " << click;
            else
                EXPECT_EQ(0, lit) << "click " << click;
        }
    }
    GrabWindow(setup, "setup-mastering-lamps");
}
