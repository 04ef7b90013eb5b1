// UP 1's equalizer frequencies chosen on its Main and Misc pages as the user chooses them (a press
// on the display, an item of its menu): the simulated arranger holds the frequency chosen, and both
// pages show that frequency, whichever item of the menu it was.
#include <gtest/gtest.h>

#include <string>

#include "app/arranger/CInstrumentQL.h"
#include "app/ui/panel/CPanelDisplay.h"
#include "app/ui/panel/CPanelSwitch.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/app/main/PanelControlSteps.h"
#include "tests/app/ui/panel/PanelMouse.h"

namespace {

constexpr int kUp1 = 16;
// The strip's equalizer switch and its frequency displays.
constexpr int kEqualizerSwitch = 0;
constexpr int kLowDisplay = 4;
constexpr int kHighDisplay = 6;
// The part's equalizer in the arranger (18 00 <part byte> 44 ...): on, low frequency, ..., high
// frequency.
constexpr BYTE kEqualizerOn = 0x44;
constexpr BYTE kLowFrequency = 0x45;
constexpr BYTE kHighFrequency = 0x4A;

class EqualizerFrequencyShownTest : public ArrangerProgramTest {
protected:
    int Held(BYTE offset)
    {
        return m_QL.OwnByte(0x18, 0x00, static_cast<BYTE>(CInstrumentQL::MapTonePartToChannel(kUp1) + 32), offset);
    }
    std::string Shown(CMiruvoView* view, int display)
    {
        RenderPanel(view);
        return view->GetDisplay(display)->GetText(&QL()).GetString();
    }
};

} // namespace

TEST_F(EqualizerFrequencyShownTest, EachFrequencyChosenIsHeldAndShownOnBothPages)
{
    CMiruvoView* main = OpenPage(VIEW_KIND_PART_MAIN, kUp1);
    ASSERT_NE(nullptr, main);
    // The frequencies show while the equalizer is on: a click turns it (a part whose switch showed
    // another state than the arranger held takes a second one).
    for (int click = 0; click < 2 && Held(kEqualizerOn) != 1; ++click) {
        ASSERT_TRUE(PanelSwitchStep(main, main->GetSwitch(kEqualizerSwitch)).Made);
        Flush();
    }
    ASSERT_EQ(1, Held(kEqualizerOn));

    struct Case {
        const char* item;
        int display;
        BYTE address;
        int held;           // what the arranger then holds
        const char* shown;  // what the pages show
    };
    const Case cases[] = {
        {"300 Hz", kLowDisplay, kLowFrequency, 3, "300"},     {"360 Hz", kLowDisplay, kLowFrequency, 4, "360"},
        {"180 Hz", kLowDisplay, kLowFrequency, 2, "180"},     {"600 Hz", kLowDisplay, kLowFrequency, 5, "600"},
        {"90 Hz", kLowDisplay, kLowFrequency, 0, " 90"},      {"8000 Hz", kHighDisplay, kHighFrequency, 5, "8000"},
        {"12000 Hz", kHighDisplay, kHighFrequency, 6, "12k"}, {"3000 Hz", kHighDisplay, kHighFrequency, 2, "3000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        main = OpenPage(VIEW_KIND_PART_MAIN, kUp1);
        ASSERT_NE(nullptr, main);
        ASSERT_TRUE(main->GetDisplay(c.display)->IsVisible());
        ASSERT_TRUE(ChooseInDisplayMenu(main, main->GetDisplay(c.display), c.item));
        Flush();
        EXPECT_EQ(c.held, Held(c.address));
        EXPECT_EQ(c.shown, Shown(main, c.display));
        CMiruvoView* misc = OpenPage(VIEW_KIND_PART_MISC, kUp1);
        ASSERT_NE(nullptr, misc);
        EXPECT_EQ(c.shown, Shown(misc, c.display));
    }
    // The last item chosen on the Misc page: the Main page shows it too.
    CMiruvoView* misc = OpenPage(VIEW_KIND_PART_MISC, kUp1);
    ASSERT_NE(nullptr, misc);
    ASSERT_TRUE(ChooseInDisplayMenu(misc, misc->GetDisplay(kLowDisplay), "150 Hz"));
    Flush();
    EXPECT_EQ(1, Held(kLowFrequency));
    EXPECT_EQ("150", Shown(misc, kLowDisplay));
    main = OpenPage(VIEW_KIND_PART_MAIN, kUp1);
    ASSERT_NE(nullptr, main);
    EXPECT_EQ("150", Shown(main, kLowDisplay));
    GrabWindow(main, "up1-equalizer-frequencies");
    EXPECT_EQ(0u, m_QL.Refused());
    EXPECT_EQ(0u, m_QL.WrongChecksums());
}
