// One turn step or click of a part page's control in the started program with the simulated
// instruments: it reaches the instrument once, as the message the control names, and the
// instrument holds the value the control then shows; a variation button sends its program twice
// in a row, as the arranger's style control takes a variation.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/arranger/ArrangerPages.h"
#include "app/instruments/CInstrumentPart.h"
#include "tests/app/main/BothInstrumentsProgram.h"
#include "tests/app/main/PanelControlSteps.h"
#include "tests/app/ui/panel/PanelMouse.h"

namespace {

using Bytes = std::vector<BYTE>;

// The knobs of the part pages.
constexpr int kPortaTime = 0;
constexpr int kAttack = 1;
constexpr int kVibratoRate = 4;
constexpr int kCutoff = 7;
constexpr int kExpression = 9;
constexpr int kCoarse = 10;
constexpr int kKeysLower = 1;
constexpr int kKeysFadeLower = 2;
constexpr int kKeysFadeUpper = 3;
constexpr int kKeysUpper = 4;
constexpr int kDry = 17;
constexpr int kToChorus = 18;
constexpr int kToReverb = 19;
constexpr int kChorusLevel = 23;
constexpr int kReverbLevel = 24;
// The Main page's equalizer switch and the strip's first gain fader.
constexpr POINT kMainEqualizerSwitch{930, 420};
constexpr int kFirstSubPart = 0;
constexpr BYTE kCoarseTuneCentre = 64;

// How often a message that starts with the bytes is among the messages.
size_t Count(const std::vector<Bytes>& messages, const Bytes& start)
{
    return static_cast<size_t>(std::count_if(messages.begin(), messages.end(), [&start](const Bytes& m) {
        return m.size() >= start.size() && std::equal(start.begin(), start.end(), m.begin());
    }));
}

// The data of the last coarse-tune NRPN (99 = 0, 98 = 2, then 6) on the channel; -1 none.
int LastCoarseTune(const std::vector<Bytes>& messages, int channel)
{
    const BYTE cc = static_cast<BYTE>(0xB0 | channel);
    int data = -1;
    for (size_t i = 2; i < messages.size(); ++i)
        if (messages[i - 2] == Bytes{cc, 99, 0} && messages[i - 1] == Bytes{cc, 98, 2} && messages[i].size() == 3 &&
            messages[i][0] == cc && messages[i][1] == 6)
            data = messages[i][2];
    return data;
}

// Turns a knob by steps (negative: back) with the mouse: pressed right of its centre, dragged up
// (down for negative steps), released.
void Turn(CMiruvoView* view, CPanelKnob* knob, int steps)
{
    PanelDragKnob(view, knob, 5, -steps);
}

// Drags a fader's cap by (dx, dy) panel units.
void Slide(CMiruvoView* view, CPanelFader* fader, int dx, int dy)
{
    const POINT cap = fader->GetCapCentre();
    PanelPress(view, cap.x, cap.y);
    PanelMove(view, cap.x + dx, cap.y + dy);
    PanelRelease(view, cap.x + dx, cap.y + dy);
}

class PanelTurnsSongTest : public BothInstrumentsProgramTest {
protected:
    // What the program passes on has reached both instruments: a pass through every thread brings
    // nothing more.
    void Quiet() { ASSERT_TRUE(PanelQuiet([this] { FlushBoth(); }, {&m_QL, &m_Cantara})); }
    // The GM song (piano on channel 1, drums on channel 10), loaded for the instrument named; the
    // part of its first track.
    int Load(const char* instrument)
    {
        LoadGmSongFor(instrument);
        return Player().GetSong() ? Player().GetSong()->m_Tracks[0].m_PartIndex : -1;
    }
    CMiruvoView* Open(int id, int kind, int part, int subPart = -1)
    {
        CMiruvoView* view = OpenPanelPage(m_App->GetCommands()->GetPanels(), id, kind, part, subPart);
        Settle();
        return view;
    }
    // Clears what the peers got, runs the action and returns what the arranger got (the requests
    // aside: the program asks the arranger its status now and then).
    std::vector<Bytes> Received(const std::function<void()>& action)
    {
        Quiet();
        m_QL.ClearTrace();
        m_Cantara.ClearTrace();
        action();
        Quiet();
        return PanelSettingMessages(m_QL.Received());
    }
};

class PanelTurnsStylesTest : public ArrangerProgramTest {
protected:
    void Quiet() { ASSERT_TRUE(PanelQuiet([this] { Flush(); }, {&m_QL})); }
    std::vector<Bytes> Received(const std::function<void()>& action)
    {
        Quiet();
        m_QL.ClearTrace();
        action();
        Quiet();
        return PanelSettingMessages(m_QL.Received());
    }
};

} // namespace

// Part 1-A Main of a song on the arranger: each fader and knob step reaches the arranger once, and
// the arranger holds what the control shows; expression and portamento time go as their control
// changes, the coarse tune as the value it shows.
TEST_F(PanelTurnsSongTest, EachControlOfASongSubPartsMainPageSendsOneMessageAStep)
{
    const int part = Load("QL");
    ASSERT_GE(part, 0);
    CMiruvoView* main = Open(INSTRUMENT_QL_4M, VIEW_KIND_PART_MAIN, part, kFirstSubPart);
    ASSERT_NE(nullptr, main);
    const BYTE address = static_cast<BYTE>(CQLArrangerPeer::PartAddressByte(part, 0x40));
    const int channel = QL().m_Parts[part]->GetRxChannel();
    ASSERT_GE(channel, 0);
    const BYTE cc = static_cast<BYTE>(0xB0 | channel);

    struct FADER {
        const char* what;
        int index;
        BYTE offset;  // of the GS part block
    };
    const FADER faders[] = {{"VOLUME", 0, 0x19}, {"PAN", 1, 0x1C}, {"CHORUS", 2, 0x21}, {"REVERB", 3, 0x22}};
    for (const FADER& f : faders) {
        SCOPED_TRACE(f.what);
        CPanelFaderHorizontal* fader = main->GetHorizontalFader(f.index);
        ASSERT_TRUE(fader && fader->IsVisible());
        const std::vector<Bytes> got = Received([&] { Slide(main, fader, 4, 0); });
        EXPECT_EQ(1u, Count(got, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, address, f.offset})) << ::testing::PrintToString(got);
        EXPECT_EQ(fader->GetValue(), m_QL.GsByte(0x40, address, f.offset));
    }
    struct KNOB {
        const char* what;
        int index;
        Bytes start;     // of the message a step sends
        BYTE gsOffset;   // where the arranger holds it; 0 a control change
    };
    const KNOB knobs[] = {
        {"ATTACK", kAttack, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, address, 0x34}, 0x34},
        {"CUTOFF", kCutoff, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, address, 0x32}, 0x32},
        {"VIB. RATE", kVibratoRate, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, address, 0x30}, 0x30},
        {"EXPRESSION", kExpression, {cc, 11}, 0},
        {"PORTA TIME", kPortaTime, {cc, 5}, 0},
    };
    for (const KNOB& k : knobs) {
        SCOPED_TRACE(k.what);
        CPanelKnob* knob = main->GetKnob(k.index);
        ASSERT_TRUE(knob && knob->IsVisible());
        const std::vector<Bytes> got = Received([&] { Turn(main, knob, 3); });
        EXPECT_EQ(1u, Count(got, k.start)) << ::testing::PrintToString(got);
        if (k.gsOffset != 0)
            EXPECT_EQ(knob->GetValue(), m_QL.GsByte(0x40, address, k.gsOffset));
        else
            EXPECT_EQ(1u, Count(got, {cc, k.start[1], static_cast<BYTE>(knob->GetValue())}));
        EXPECT_NE(PANEL_UNSET_TEXT, std::string(knob->GetText(&QL()).GetString()));
    }
    // The coarse tune the knob shows: +6, +15, +21.
    CPanelKnob* coarse = main->GetKnob(kCoarse);
    ASSERT_TRUE(coarse && coarse->IsVisible());
    for (int steps : {6, 9, 6}) {
        const std::vector<Bytes> got = Received([&] { Turn(main, coarse, steps); });
        EXPECT_EQ(coarse->GetValue(), LastCoarseTune(got, channel)) << ::testing::PrintToString(got);
    }
    EXPECT_EQ(kCoarseTuneCentre + 21, coarse->GetValue());
    EXPECT_EQ(" +21", std::string(coarse->GetText(&QL()).GetString()));
    GrabWindow(main->parentWidget(), "song-sub-part-main-turned");
    EXPECT_EQ(0u, m_QL.WrongChecksums());
}

// The Misc pages of a song on the arranger, of the sub-part and of the part as a whole: the signal
// flow's levels and the key range reach the arranger's own part block, and the arranger holds what
// the knobs show.
TEST_F(PanelTurnsSongTest, TheMiscPagesLevelsAndKeysOfASongPartReachTheArranger)
{
    const int part = Load("QL");
    ASSERT_GE(part, 0);
    const BYTE block = static_cast<BYTE>(CInstrumentQL::MapTonePartToChannel(part) + 32);
    struct KNOB {
        const char* what;
        int index;
        int steps;
        bool gs;       // held in the GS block 40 01 (the song parts' effects), else the part block
        BYTE offset;
    };
    struct PAGE {
        const char* what;
        int subPart;
        std::vector<KNOB> knobs;
    };
    const PAGE pages[] = {
        {"Part 1-A Misc", kFirstSubPart,
         {{"DRY", kDry, -3, false, 0x26},
          {"TO.CHORUS", kToChorus, 3, false, 0x27},
          {"TO.REVERB", kToReverb, 3, false, 0x28},
          {"KEYS LOWER", kKeysLower, 5, false, 0x1D},
          {"KEYS FADE LOWER", kKeysFadeLower, 7, false, 0x1F},
          {"KEYS FADE UPPER", kKeysFadeUpper, -7, false, 0x20},
          {"KEYS UPPER", kKeysUpper, -5, false, 0x1E}}},
        {"Part 1 Misc", -1,
         {{"DRY", kDry, -4, false, 0x26},
          {"TO.CHORUS", kToChorus, 4, false, 0x27},
          {"TO.REVERB", kToReverb, 4, false, 0x28},
          {"CHO LEVEL", kChorusLevel, 2, true, 0x3A},
          {"REV LEVEL", kReverbLevel, 2, true, 0x33}}},
    };
    for (const PAGE& page : pages) {
        SCOPED_TRACE(page.what);
        CMiruvoView* misc = Open(INSTRUMENT_QL_4M, VIEW_KIND_PART_MISC, part, page.subPart);
        ASSERT_NE(nullptr, misc);
        for (const KNOB& k : page.knobs) {
            SCOPED_TRACE(k.what);
            CPanelKnob* knob = misc->GetKnob(k.index);
            ASSERT_TRUE(knob && knob->IsVisible());
            const std::vector<Bytes> got = Received([&] { Turn(misc, knob, k.steps); });
            const int held = k.gs ? m_QL.GsByte(0x40, 0x01, k.offset) : m_QL.OwnByte(0x18, 0x00, block, k.offset);
            EXPECT_EQ(knob->GetValue(), held) << ::testing::PrintToString(got);
            EXPECT_NE(PANEL_UNSET_TEXT, std::string(knob->GetText(&QL()).GetString()));
        }
        GrabWindow(misc->parentWidget(), page.subPart < 0 ? "song-part-misc-turned" : "song-sub-part-misc-turned");
    }
    EXPECT_EQ(0u, m_QL.WrongChecksums());
}

// The equalizer of a song's sub-part: on the arranger's Part 1-A Main and on the module's Part
// 01-A page the switch and a gain fader reach the instrument's own part block.
TEST_F(PanelTurnsSongTest, TheEqualizerOfASongSubPartReachesTheInstrument)
{
    {
        SCOPED_TRACE("QL-4m, Part 1-A Main");
        const int part = Load("QL");
        ASSERT_GE(part, 0);
        const BYTE block = static_cast<BYTE>(CInstrumentQL::MapTonePartToChannel(part) + 32);
        CMiruvoView* main = Open(INSTRUMENT_QL_4M, VIEW_KIND_PART_MAIN, part, kFirstSubPart);
        ASSERT_NE(nullptr, main);
        // Nothing set or read shows off: a click turns it on, the next off, the third on again.
        CPanelSwitch* equalizer = main->GetSwitch(0);
        ASSERT_NE(nullptr, equalizer);
        for (int on : {1, 0, 1}) {
            Received([&] { PanelClick(main, kMainEqualizerSwitch.x, kMainEqualizerSwitch.y); });
            Settle();
            EXPECT_EQ(on, equalizer->IsOn());
            ASSERT_EQ(on, m_QL.OwnByte(0x18, 0x00, block, 0x44));
        }
        CPanelFaderVertical* low = main->GetVerticalFader(0);
        ASSERT_TRUE(low && low->IsVisible());
        Received([&] { Slide(main, low, 0, -20); });
        EXPECT_EQ(low->GetValue(), m_QL.OwnByte(0x18, 0x00, block, 0x46));
        GrabWindow(main->parentWidget(), "song-sub-part-main-equalizer");
    }
    {
        SCOPED_TRACE("Cantara-2, Part 01-A");
        const int part = Load("Cantara");
        ASSERT_GE(part, 0);
        const BYTE block = static_cast<BYTE>(CCantaraPeer::PartOwnByte(part));
        CMiruvoView* page = Open(INSTRUMENT_SOUND_MODULE, VIEW_KIND_PART_MAIN, part, kFirstSubPart);
        ASSERT_NE(nullptr, page);
        const BYTE gains[3] = {0x46, 0x48, 0x4B};
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            CPanelFaderVertical* gain = page->GetVerticalFader(k);
            ASSERT_TRUE(gain && gain->IsVisible());
            FlushBoth();
            m_Cantara.ClearTrace();
            Slide(page, gain, 0, -12);
            Quiet();
            EXPECT_EQ(gain->GetValue(), m_Cantara.OwnByte(0x18, 0x00, block, gains[k]))
                << ::testing::PrintToString(m_Cantara.Received());
        }
        GrabWindow(page->parentWidget(), "module-song-sub-part-equalizer");
    }
}

// Play Styles: a variation button on the styles page sends its program change twice in a row and
// nothing else, and the coarse tune of a tone and a style part reaches the arranger as the knob
// shows it.
TEST_F(PanelTurnsStylesTest, AVariationSendsItsProgramTwiceInARowAndTheCoarseTuneWhatItShows)
{
    CMiruvoView* styles = OpenPage(VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_STYLES);
    ASSERT_NE(nullptr, styles);
    const BYTE change = static_cast<BYTE>(0xC0 | QL().m_Control.m_StyleChannel);
    struct VARIATION {
        int x;
        BYTE program;
    };
    const VARIATION variations[] = {{938, 0}, {997, 1}, {1074, 8}, {1135, 9}};
    for (int v = 0; v < 4; ++v) {
        SCOPED_TRACE("VAR " + std::to_string(v + 1));
        const std::vector<Bytes> got = Received([&] { PanelClick(styles, variations[v].x, 425); });
        const Bytes program = {change, variations[v].program};
        EXPECT_EQ(got, std::vector<Bytes>({program, program}));
        EXPECT_EQ(v, m_QL.State().variation);
    }

    constexpr int kUp1 = 16;
    constexpr int kAcc1 = 0;
    for (int part : {kUp1, kAcc1}) {
        SCOPED_TRACE(part == kUp1 ? "UP 1" : "ACC 1");
        CMiruvoView* main = OpenPage(VIEW_KIND_PART_MAIN, part);
        ASSERT_NE(nullptr, main);
        CPanelKnob* coarse = main->GetKnob(kCoarse);
        ASSERT_TRUE(coarse && coarse->IsVisible());
        const int channel = QL().m_Parts[part]->GetRxChannel();
        const int start = coarse->GetValue();
        for (int steps : {6, 9, 6}) {
            const std::vector<Bytes> got = Received([&] { Turn(main, coarse, steps); });
            EXPECT_EQ(coarse->GetValue(), LastCoarseTune(got, channel)) << ::testing::PrintToString(got);
        }
        EXPECT_EQ(start + 21, coarse->GetValue());
    }
}
