// Choices made on the arranger's panel pages in the started program with the simulated QL-4m, as
// the user makes them (a press on the display, an item of its menu, a click on a switch): the tone
// mixer's MFX field and equalizer switch, a style part's MFX and the box that then turns it, and the
// tone chorus's types. Each test reads what the arranger received and holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <QMenu>
#include <QThread>

#include "app/arranger/ArrangerPages.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/shared/OperationMode.h"
#include "app/ui/panel/CPanelSwitch.h"
#include "app/ui/panel/CPanelValue.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/app/main/PanelControlSteps.h"
#include "tests/app/ui/panel/PanelMouse.h"

namespace {

using Bytes = std::vector<BYTE>;

constexpr int kUp1 = 16;
constexpr int kAcc1 = 0;

// The arranger's own part parameters (18 00 <part byte> <offset>).
constexpr BYTE kOutputAssignment = 0x29;  // 0 MFX, 1 tone direct, 3 backing direct
constexpr BYTE kMfxAssignment = 0x2A;     // 0 MFX 1, 1 MFX 2, 3 MFX A, 4 MFX B, 5 MFX C
constexpr BYTE kEqualizerSwitch = 0x44;
constexpr int kToneDirect = 1;
constexpr int kMfxOutput = 0;
// The effect blocks' own addresses (18 00 <block> ...) and the first level of an MFX block.
constexpr BYTE kMfx1Block = 0x02;
constexpr BYTE kToneChorusBlock = 0x04;
constexpr BYTE kMfxLevel = 0x01;

int StripLeft(int strip)
{
    return 40 + static_cast<int>(65.1 * strip);
}

class PanelChoicesTest : public ArrangerProgramTest {
protected:
    // What the program passes on has reached the arranger: a pass through every thread brings
    // nothing more.
    void Quiet() { ASSERT_TRUE(PanelQuiet([this] { Flush(); }, {&m_QL})); }
    // The part's byte in the arranger's own part addresses.
    static BYTE PartByte(int part) { return static_cast<BYTE>(CInstrumentQL::MapTonePartToChannel(part) + 32); }
    int Held(int part, BYTE offset) { return m_QL.OwnByte(0x18, 0x00, PartByte(part), offset); }

    // Opens the display's menu at (x, y) with a press and chooses the item; false without it.
    bool Choose(CMiruvoView* view, int x, int y, const QString& item)
    {
        const bool chosen = PanelChooseItem(view, x, y, item);
        Quiet();
        return chosen;
    }
    bool ChooseOn(CMiruvoView* view, int display, const QString& item)
    {
        const RECT r = view->GetDisplay(display)->GetRedrawRect();
        return Choose(view, (r.left + r.right) / 2, (r.top + r.bottom) / 2, item);
    }
    // The item texts of the display's menu, opened by a press and closed again.
    std::vector<std::string> MenuTexts(CMiruvoView* view, int display)
    {
        const RECT r = view->GetDisplay(display)->GetRedrawRect();
        PanelPress(view, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        QMenu* menu = view->GetOpenMenu();
        PanelRelease(view, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        std::vector<std::string> texts;
        if (!menu)
            return texts;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                texts.push_back(action->text().toStdString());
        menu->close();
        Settle();
        return texts;
    }
    std::string Text(CMiruvoView* view, int display)
    {
        return view->GetDisplay(display)->GetText(&QL()).GetString();
    }
    // The messages the arranger received while the action ran (the requests aside: the program asks
    // the arranger its status now and then).
    std::vector<Bytes> Sent(const std::function<void()>& act)
    {
        Quiet();
        m_QL.ClearTrace();
        act();
        Quiet();
        return PanelSettingMessages(m_QL.Received());
    }
    // Whether one of the messages is a data set at 18 00 a3 a4.
    static bool HasDataSet(const std::vector<Bytes>& messages, BYTE a3, BYTE a4)
    {
        for (const Bytes& m : messages)
            if (m.size() > 11 && m[0] == 0xF0 && m[6] == 0x12 && m[7] == 0x18 && m[8] == 0x00 && m[9] == a3 &&
                m[10] == a4)
                return true;
        return false;
    }
    // Turns the knob with the mouse: a press left of its centre, a move up (down for negative steps),
    // the release.
    void Turn(CMiruvoView* view, int knob, int steps)
    {
        PanelDragKnob(view, view->GetKnob(knob), -4, -steps);
        Quiet();
    }
};

// The tone mixer: strip of a part, its MFX display and equalizer switch.
class ToneMixerChoicesTest : public PanelChoicesTest {
protected:
    int StripOf(int part)
    {
        for (int f = 0; f < 17; ++f)
            if (QL().m_PartLists[QL_LIST_TONE][f] == part)
                return f;
        return -1;
    }
    static int MfxDisplay(int part) { return part + 32; }
    static int EqualizerSwitch(int part) { return part; }
};

} // namespace

// A tone part's MFX field on the tone mixer reads the assignment the arranger holds; its choices
// reach the arranger (also "OFF" on the part's Main page), and its equalizer switch is lit while
// the arranger holds the part's equalizer on, and a click turns it.
TEST_F(ToneMixerChoicesTest, TheStripsMfxFieldAndEqualizerSwitchShowAndTurnWhatTheArrangerHolds)
{
    CMiruvoView* mixer = OpenPage(VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_MIXER);
    ASSERT_NE(nullptr, mixer);
    const int strip = StripOf(kUp1);
    ASSERT_GE(strip, 0);
    Grab("tone-mixer-choices-start");
    // What the configuration sent: MFX 1 while the part goes to the MFX, else no MFX.
    const int output = Held(kUp1, kOutputAssignment);
    ASSERT_GE(output, 0);
    EXPECT_EQ(output == kMfxOutput && Held(kUp1, kMfxAssignment) == 0 ? "  1" : "-----",
              Text(mixer, MfxDisplay(kUp1)));

    struct Case {
        const char* item;
        int output;
        int mfx;  // the MFX assignment the arranger then holds; -1: any
        const char* shown;
    };
    const Case cases[] = {{"OFF (Direct Output)", kToneDirect, -1, "-----"}, {"MFX 1", kMfxOutput, 0, "  1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        m_QL.ClearTrace();
        ASSERT_TRUE(ChooseOn(mixer, MfxDisplay(kUp1), c.item));
        EXPECT_EQ(c.output, Held(kUp1, kOutputAssignment));
        EXPECT_TRUE(HasDataSet(m_QL.Received(), PartByte(kUp1), kOutputAssignment));
        if (c.mfx >= 0)
            EXPECT_EQ(c.mfx, Held(kUp1, kMfxAssignment));
        EXPECT_EQ(c.shown, Text(mixer, MfxDisplay(kUp1)));
    }

    // UP 1's Main page: "OFF" there reaches the arranger too.
    CMiruvoView* main = OpenPage(VIEW_KIND_PART_MAIN, kUp1);
    ASSERT_NE(nullptr, main);
    ASSERT_TRUE(Choose(main, 137, 577, "OFF (Direct Output)"));
    EXPECT_EQ(kToneDirect, Held(kUp1, kOutputAssignment));
    ASSERT_TRUE(Choose(main, 137, 577, "MFX 1"));
    EXPECT_EQ(kMfxOutput, Held(kUp1, kOutputAssignment));

    // The equalizer switch: lit as UP 1's Main page shows the equalizer; a click turns it on the
    // arranger, and both pages then show what the arranger holds.
    mixer = OpenPage(VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_MIXER);
    ASSERT_NE(nullptr, mixer);
    CPanelSwitch* onMain = main->GetSwitch(0);
    CPanelSwitch* onStrip = mixer->GetSwitch(EqualizerSwitch(kUp1));
    EXPECT_EQ(onMain->IsOn(), onStrip->IsOn());
    for (int click = 0; click < 2; ++click) {
        SCOPED_TRACE(click);
        const int before = onStrip->IsOn();
        PanelClick(mixer, StripLeft(strip) + 26, 232);
        Quiet();
        const int held = Held(kUp1, kEqualizerSwitch);
        EXPECT_EQ(before == 1 ? 0 : 1, held);
        EXPECT_EQ(held, onStrip->IsOn());
        EXPECT_EQ(held, onMain->IsOn());
    }
    Grab("tone-mixer-choices-end");
    EXPECT_EQ(0u, m_QL.Refused());
    EXPECT_EQ(0u, m_QL.WrongChecksums());
}

// The tone chorus's type menu names the arranger's types, each item selects the type it names and
// the arranger then holds that type; the block the arranger holds, reported back, shows the type.
TEST_F(PanelChoicesTest, TheToneChorusMenuSelectsEachTypeItNames)
{
    CMiruvoView* effects = OpenPage(VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_EFFECTS);
    ASSERT_NE(nullptr, effects);
    constexpr int kToneChorusType = 61;
    std::vector<std::string> types;
    for (int type = 0; !QL().GetChorusTypeName(true, type).IsEmpty(); ++type)
        types.push_back(QL().GetChorusTypeName(true, type).GetString());
    ASSERT_EQ(8u, types.size());
    EXPECT_EQ(types, MenuTexts(effects, kToneChorusType));
    // The type in the arranger's block (18 00 04 ..): its first byte, and for the chorus types
    // (byte 1) the low nibble at 27 (1 to 3 also as 8, 10, 12).
    const std::vector<std::string> held = {"Chorus 1", "Chorus 2", "Chorus 3", "Chorus 4",
                                           "Feedback Chorus", "Flanger", "Short Delay", "Short Delay (FB)"};
    ASSERT_EQ(held, types);
    auto heldType = [&]() -> int {
        const int first = m_QL.OwnByte(0x18, 0x00, kToneChorusBlock, 0x00);
        const int named = m_QL.OwnByte(0x18, 0x00, kToneChorusBlock, 0x27);
        if (first == 2)
            return 5;
        if (first == 3)
            return 4;
        if (first != 1 || named < 0)
            return -1;
        return named == 8 ? 1 : named == 10 ? 2 : named == 12 ? 3 : named;
    };
    constexpr BYTE kBlockBytes = 0x28;
    std::vector<Bytes> blocks(types.size());
    for (int type = static_cast<int>(types.size()) - 1; type >= 0; --type) {
        SCOPED_TRACE(types[type]);
        m_QL.ClearTrace();
        ASSERT_TRUE(ChooseOn(effects, kToneChorusType, QString::fromStdString(types[type])));
        EXPECT_EQ(types[type], Text(effects, kToneChorusType));
        EXPECT_EQ(type, QL().GetEffectUnit(QL_UNIT_TONE_CHORUS).m_Type);
        EXPECT_TRUE(HasDataSet(m_QL.Received(), kToneChorusBlock, 0x00));
        EXPECT_EQ(type, heldType());
        for (BYTE a = 0; a < kBlockBytes; ++a)
            blocks[type].push_back(static_cast<BYTE>(std::max(0, m_QL.OwnByte(0x18, 0x00, kToneChorusBlock, a))));
    }
    // The arranger reports each block it held: the page shows that block's type.
    for (int type = 0; type < static_cast<int>(types.size()); ++type) {
        SCOPED_TRACE(types[type]);
        const int before = type == 0 ? 1 : 0;
        ASSERT_TRUE(m_QL.PanelSendDataSet({0x18, 0x00, kToneChorusBlock, 0x00}, blocks[before]));
        ASSERT_TRUE(SettleUntil([&] { return Text(effects, kToneChorusType) == types[before]; }));
        ASSERT_TRUE(m_QL.PanelSendDataSet({0x18, 0x00, kToneChorusBlock, 0x00}, blocks[type]));
        EXPECT_TRUE(SettleUntil([&] { return Text(effects, kToneChorusType) == types[type]; }));
        EXPECT_EQ(type, QL().GetEffectUnit(QL_UNIT_TONE_CHORUS).m_Type);
    }
    Grab("tone-chorus-types");
    EXPECT_EQ(0u, m_QL.Refused());
    EXPECT_EQ(0u, m_QL.WrongChecksums());
}

namespace {

// Editor Styles: the style parts' pages.
class StylePartMfxTest : public PanelChoicesTest {
protected:
    int StartMode() const override { return OPERATION_MODE_STYLE_EDITOR; }
    int Value(int part, int entry) { return PartTableValue(&QL(), part, entry); }
};

// The Misc page's MFX module box and its MFX box (knob 10: the MFX's level).
constexpr int kMiscMfxModule = 20;
constexpr int kMiscMfxLevel = 10;
constexpr int kFlowMfxLevel = 20;
constexpr POINT kMainMfxModule{137, 577};

} // namespace

// Before any MFX is chosen, a style part goes to its direct output: a drag on any MFX knob of its
// Misc page (the MFX box and the signal flow) reaches none of the tone parts' MFX blocks.
TEST_F(StylePartMfxTest, BeforeAChoiceTheMfxKnobsTurnNoToneMfx)
{
    CMiruvoView* misc = OpenPage(VIEW_KIND_PART_MISC, kAcc1);
    ASSERT_NE(nullptr, misc);
    EXPECT_NE(kMfxOutput, Held(kAcc1, kOutputAssignment));
    auto toBlock = [](const std::vector<Bytes>& messages, BYTE block) {
        for (const Bytes& m : messages)
            if (m.size() > 11 && m[0] == 0xF0 && m[6] == 0x12 && m[7] == 0x18 && m[8] == 0x00 && m[9] == block)
                return true;
        return false;
    };
    constexpr BYTE kMfx2Block = 0x08;
    for (int knob : {10, 11, 12, 20, 21, 22}) {
        SCOPED_TRACE(knob);
        // Down and up, so that a knob at either end turns.
        const std::vector<Bytes> sent = Sent([&] {
            Turn(misc, knob, -8);
            Turn(misc, knob, 8);
        });
        EXPECT_FALSE(toBlock(sent, kMfx1Block));
        EXPECT_FALSE(toBlock(sent, kMfx2Block));
    }
    Grab("style-part-mfx-direct");
    EXPECT_EQ(0u, m_QL.Refused());
    EXPECT_EQ(0u, m_QL.WrongChecksums());
}

// A style part's MFX: the page shows what the arranger holds; a choice of MFX A, B or C (Misc or
// Main page) reaches the arranger, the MFX knobs then turn that block, and the part's chorus and
// reverb sends stay as they were.
TEST_F(StylePartMfxTest, TheChoiceReachesTheArrangerAndTheBoxTurnsTheChosenBlock)
{
    CMiruvoView* misc = OpenPage(VIEW_KIND_PART_MISC, kAcc1);
    ASSERT_NE(nullptr, misc);
    Grab("style-part-mfx-start");
    const int direct = Held(kAcc1, kOutputAssignment);
    EXPECT_NE(kMfxOutput, direct);
    EXPECT_EQ("-----", Text(misc, kMiscMfxModule));
    const int chorus = Value(kAcc1, 93);
    const int reverb = Value(kAcc1, 91);

    struct Case {
        const char* item;
        int assignment;  // as the arranger holds it
        BYTE block;      // the block's own address
        bool onMain;
    };
    const Case cases[] = {{"MFX A", 3, 0x72, false}, {"MFX B", 4, 0x74, true}, {"MFX C", 5, 0x76, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        if (c.onMain) {
            CMiruvoView* main = OpenPage(VIEW_KIND_PART_MAIN, kAcc1);
            ASSERT_NE(nullptr, main);
            ASSERT_TRUE(Choose(main, kMainMfxModule.x, kMainMfxModule.y, c.item));
            misc = OpenPage(VIEW_KIND_PART_MISC, kAcc1);
            ASSERT_NE(nullptr, misc);
        } else {
            ASSERT_TRUE(ChooseOn(misc, kMiscMfxModule, c.item));
        }
        EXPECT_EQ(kMfxOutput, Held(kAcc1, kOutputAssignment));
        EXPECT_EQ(c.assignment, Held(kAcc1, kMfxAssignment));
        EXPECT_EQ(chorus, Value(kAcc1, 93));
        EXPECT_EQ(reverb, Value(kAcc1, 91));
        for (int knob : {kMiscMfxLevel, kFlowMfxLevel}) {
            SCOPED_TRACE(knob);
            ASSERT_TRUE(misc->GetKnob(knob)->IsVisible());
            // Down: a block's level starts at its top.
            const std::vector<Bytes> sent = Sent([&] { Turn(misc, knob, -5); });
            EXPECT_TRUE(HasDataSet(sent, c.block, kMfxLevel));
            EXPECT_FALSE(HasDataSet(sent, kMfx1Block, kMfxLevel));
        }
    }
    Grab("style-part-mfx-end");
    EXPECT_EQ(0u, m_QL.Refused());
    EXPECT_EQ(0u, m_QL.WrongChecksums());
}
