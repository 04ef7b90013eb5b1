// A tone reverb or chorus type chosen on UP 1's Misc page (its boxes' type displays and the signal
// flow's) as the user chooses it: the type brings its own levels, which the simulated arranger then
// holds; every knob of the block on the page (the box's level and time, the signal flow's level)
// is drawn anew and shows what the arranger holds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/arranger/CInstrumentQL.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/app/main/ToneEffectsHeld.h"
#include "tests/app/ui/panel/PanelMouse.h"

namespace {

constexpr int kUp1 = 16;
// The Misc page's reverb box (level 13, time 14, type display 15), chorus box (level 15, type
// display 16), the signal flow's chorus and reverb levels (knobs 23, 24) and types (displays 22, 23).
constexpr int kReverbLevel = 13;
constexpr int kReverbTime = 14;
constexpr int kChorusLevel = 15;
constexpr int kFlowChorusLevel = 23;
constexpr int kFlowReverbLevel = 24;
// The tone blocks in the arranger (18 00 <block> ..) and their level; the reverb types chosen.
constexpr BYTE kChorusBlock = 0x04;
constexpr BYTE kReverbBlock = 0x06;
constexpr BYTE kLevel = 0x01;
constexpr int kRoom1 = 0;
constexpr int kHall1 = kHeldToneReverbFirstHall;

class EffectTypeShownTest : public ArrangerProgramTest {
protected:
    int HeldLevel(BYTE block) { return m_QL.OwnByte(0x18, 0x00, block, kLevel); }
    // Turns the knob up by the steps, as the mouse does.
    void TurnUp(CMiruvoView* view, int knob, int steps)
    {
        PanelDragKnob(view, view->GetKnob(knob), 5, -steps, [this] { Settle(); });
        Flush();
    }
    bool Painted(CMiruvoView* view, const PaintCounter& painted, int knob)
    {
        const RECT t = view->GetKnob(knob)->GetTextRect();
        return painted.Region().intersects(
            QRect(PanelWindowPoint(view, t.left, t.top), PanelWindowPoint(view, t.right, t.bottom)));
    }
};

} // namespace

TEST_F(EffectTypeShownTest, ATypeChosenOnTheMiscPageShowsTheLevelsTheArrangerThenHolds)
{
    struct SHOWN {
        int knob;
        std::function<int()> held;
    };
    struct Case {
        const char* where;
        int display;
        const char* item;
        std::vector<int> turned;  // turned up before the choice, away from the type's levels
        std::vector<SHOWN> shown;
    };
    auto chorus = [this] { return HeldLevel(kChorusBlock); };
    auto reverb = [this] { return HeldLevel(kReverbBlock); };
    const Case cases[] = {
        {"chorus box", 16, "Flanger", {kChorusLevel}, {{kChorusLevel, chorus}, {kFlowChorusLevel, chorus}}},
        {"signal flow, chorus", 22, "Chorus 2", {kChorusLevel}, {{kChorusLevel, chorus}, {kFlowChorusLevel, chorus}}},
        {"reverb box", 15, "Hall 1", {kReverbLevel, kReverbTime},
         {{kReverbLevel, reverb}, {kReverbTime, [this] { return HeldToneReverbTime(m_QL, kHall1); }}, {kFlowReverbLevel, reverb}}},
        {"signal flow, reverb", 23, "Room 1", {kReverbLevel, kReverbTime},
         {{kReverbLevel, reverb}, {kReverbTime, [this] { return HeldToneReverbTime(m_QL, kRoom1); }}, {kFlowReverbLevel, reverb}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        CMiruvoView* misc = OpenPage(VIEW_KIND_PART_MISC, kUp1);
        ASSERT_NE(nullptr, misc);
        for (int knob : c.turned) {
            const int before = misc->GetKnob(knob)->GetValue();
            TurnUp(misc, knob, 40);
            ASSERT_EQ(before + 40, misc->GetKnob(knob)->GetValue());
        }
        RenderPanel(misc);
        std::vector<int> before;
        for (const SHOWN& s : c.shown)
            before.push_back(misc->GetKnob(s.knob)->GetValue());

        PaintCounter painted(misc->viewport());
        ASSERT_TRUE(ChooseInDisplayMenu(misc, misc->GetDisplay(c.display), c.item));
        Flush();
        for (size_t k = 0; k < c.shown.size(); ++k) {
            const SHOWN& s = c.shown[k];
            SCOPED_TRACE("knob " + std::to_string(s.knob));
            // The type's levels replaced the turned ones: the arranger holds them, the knob shows them.
            const int held = s.held();
            EXPECT_NE(before[k], held);
            EXPECT_EQ(held, misc->GetKnob(s.knob)->GetValue());
            EXPECT_TRUE(Painted(misc, painted, s.knob));
        }
    }
    GrabWindow(OpenPage(VIEW_KIND_PART_MISC, kUp1), "up1-misc-after-types");
    EXPECT_EQ(0u, m_QL.Refused());
    EXPECT_EQ(0u, m_QL.WrongChecksums());
}
