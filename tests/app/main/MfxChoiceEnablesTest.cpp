// Editor Styles, the style parts' mixer: a style part's MFX field set to a block that is switched
// off asks whether to switch it on. The answer decides what the simulated arranger then holds: Yes
// switches the block on and the part reaches it; No leaves the block off. The page shows what the
// arranger holds.
#include <gtest/gtest.h>

#include <string>

#include "app/arranger/ArrangerPages.h"
#include "app/arranger/CInstrumentQL.h"
#include "app/shared/OperationMode.h"
#include "app/ui/panel/CPanelSwitch.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/app/main/PanelControlSteps.h"
#include "tests/app/ui/panel/PanelMouse.h"

namespace {

constexpr int kAcc1 = 0;
// The style mixer's MFX field of a strip (part + 32) and the switch of the MFX B box (the box
// switches from 64, MFX B in slot 4).
constexpr int kMfxField = 32;
constexpr int kMfxBSwitch = 64 + 4;
// The effects page's switch of the MFX B box (the boxes' switches from 0).
constexpr int kEffectsMfxBSwitch = 4;
// The arranger's effect switches (01 00 00 xx): MFX B.
constexpr BYTE kMfxBOn = 0x3D;
// A part's output (0 the MFX) and MFX (4 MFX B) at 18 00 <part byte>.
constexpr BYTE kOutputAssignment = 0x29;
constexpr BYTE kMfxAssignment = 0x2A;
constexpr int kMfxOutput = 0;
constexpr int kMfxBNumber = 4;
constexpr const char* kQuestion = "Selected MFX is currently disabled.\nDo you want to enable it?";

class MfxChoiceEnablesTest : public ArrangerProgramTest {
protected:
    int StartMode() const override { return OPERATION_MODE_STYLE_EDITOR; }
    int HeldSwitch() { return m_QL.OwnByte(0x01, 0x00, 0x00, kMfxBOn); }
    int HeldPart(BYTE offset)
    {
        return m_QL.OwnByte(0x18, 0x00, static_cast<BYTE>(CInstrumentQL::MapTonePartToChannel(kAcc1) + 32), offset);
    }
};

} // namespace

// MFX B switched off on the page, then chosen on ACC 1's strip: Yes switches it on in the arranger
// and ACC 1 goes to it; No leaves it off. Either way the box's switch shows what the arranger holds.
TEST_F(MfxChoiceEnablesTest, TheAnswerDecidesWhatTheArrangerHolds)
{
    struct Case {
        const char* answer;
        int button;
        int held;  // MFX B's switch
    };
    const Case cases[] = {{"Yes", IDYES, 1}, {"No", IDNO, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        CMiruvoView* mixer = OpenPage(VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_STYLE_MIXER);
        ASSERT_NE(nullptr, mixer);
        CPanelSwitch* on = mixer->GetSwitch(kMfxBSwitch);
        ASSERT_NE(nullptr, on);
        // The part leaves MFX B, which is then switched off.
        ASSERT_TRUE(ChooseInDisplayMenu(mixer, mixer->GetDisplay(kAcc1 + kMfxField), "OFF (Direct Output)"));
        Flush();
        if (on->IsOn()) {
            ASSERT_TRUE(PanelSwitchStep(mixer, on).Made);
            Flush();
        }
        ASSERT_EQ(0, HeldSwitch());
        ASSERT_FALSE(on->IsOn());

        m_Vexa.Boxes().Clear();
        m_Vexa.Boxes().Push(c.button);
        ASSERT_TRUE(ChooseInDisplayMenu(mixer, mixer->GetDisplay(kAcc1 + kMfxField), "MFX B"));
        Flush();
        ASSERT_EQ(1u, m_Vexa.Boxes().Count());
        EXPECT_EQ(kQuestion, m_Vexa.Boxes().LastText());
        EXPECT_EQ(c.held, HeldSwitch());
        EXPECT_EQ(kMfxOutput, HeldPart(kOutputAssignment));
        EXPECT_EQ(kMfxBNumber, HeldPart(kMfxAssignment));
        RenderPanel(mixer);
        EXPECT_EQ(c.held, mixer->GetSwitch(kMfxBSwitch)->IsOn());
        EXPECT_EQ("  B ", std::string(mixer->GetDisplay(kAcc1 + kMfxField)->GetText(&QL()).GetString()));
        GrabWindow(mixer, c.button == IDYES ? "mfx-choice-yes" : "mfx-choice-no");
        CMiruvoView* effects = OpenPage(VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_EFFECTS);
        ASSERT_NE(nullptr, effects);
        RenderPanel(effects);
        EXPECT_EQ(c.held, effects->GetSwitch(kEffectsMfxBSwitch)->IsOn());
    }
    EXPECT_EQ(0u, m_QL.Refused());
    EXPECT_EQ(0u, m_QL.WrongChecksums());
}
