// The sound module's mixer page in the started program (offscreen) with the simulated Cantara-2: a
// strip per part whose controls send what the part page's controls send, the part choice as a
// radio group, values unset until read and read values shown.
#include <gtest/gtest.h>

#include <cstdio>

#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QMenu>
#include <QThread>

#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SoundModule.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/CPanelDisplay.h"
#include "app/ui/panel/CPanelKnob.h"
#include "app/ui/panel/CPanelSwitch.h"
#include "tests/app/main/SoundModuleProgram.h"
#include "tests/app/ui/panel/PanelMouse.h"

namespace {

using Bytes = std::vector<BYTE>;

// The mixer's controls: strip n has its channel and output displays at 2n and 2n + 1, its reverb,
// chorus, pan and volume knobs at 4n to 4n + 3; switch 18 + n chooses part n.
constexpr int kFirstPartChoice = 18;
int ChannelDisplay(int strip)
{
    return 2 * strip;
}
int OutputDisplay(int strip)
{
    return 2 * strip + 1;
}
int MixerKnob(int strip, int row)
{
    return 4 * strip + row;
}
// The part page's knobs and output display.
constexpr int kPartPageOutput = 39;

// The module plays its sixteen parts.
class SoundModuleMixerApp : public SoundModuleProgramTest {
protected:
    int StartMode() const override { return OPERATION_MODE_SOUND_MODULE; }

    // The module's page of the view kind, laid out at full size.
    CMiruvoView* Open(int kind, int page)
    {
        Panels()->OpenInstrumentPage(INSTRUMENT_SOUND_MODULE, kind, page, -1);
        Settle();
        CMiruvoView* view = Panels()->FindInstrumentView(INSTRUMENT_SOUND_MODULE, kind, page, -1);
        if (view) {
            view->parentWidget()->resize(1300, 900);
            view->BindPage();
            Settle();
        }
        return view;
    }
    CMiruvoView* OpenMixer() { return Open(VIEW_KIND_INSTRUMENT_PAGE, SOUND_MODULE_PAGE_MIXER); }
    // What was sent so far has reached the module.
    void Flush()
    {
        ASSERT_TRUE(OutputSent(Module().GetOutputThread()));
        QThread::msleep(20);
        Settle();
    }
    // The part's value back to unset: nothing read or defined.
    void Unset(int part, int entry)
    {
        CPanelValue value;
        value.BindPart(&Module(), part, PANEL_SUBPART_DEFAULT, entry);
        value.Write(LUT_UNSET);
        value.SetActive(false);
    }
    // The bytes the module receives while the action runs on the view.
    std::vector<Bytes> Sent(CMiruvoView* view, const std::function<void(CMiruvoView*)>& act)
    {
        m_Cantara.ClearTrace();
        act(view);
        Flush();
        return m_Cantara.Received();
    }
    static void TurnKnob(CMiruvoView* view, int knob, int steps)
    {
        int x = 0, y = 0, width = 0, height = 0;
        view->GetKnob(knob)->GetBounds(&x, &y, &width, &height);
        const int cx = x + width / 2;
        const int cy = y + height / 2;
        // A move up turns it up.
        PanelPress(view, cx - 4, cy);
        PanelMove(view, cx - 4, cy - steps);
        PanelRelease(view, cx - 4, cy - steps);
    }
    static bool Choose(CMiruvoView* view, int display, const QString& item)
    {
        const RECT r = view->GetDisplay(display)->GetRedrawRect();
        return PanelChooseItem(view, r.left + 8, r.top + 8, item);
    }
};

} // namespace

// A knob turned or an output chosen on a part's strip reaches the module as the same bytes as the
// part page's control of that value, and the strip's part becomes the chosen one.
TEST_F(SoundModuleMixerApp, AStripSendsWhatThePartPageSends)
{
    const int part = 5;
    struct Case {
        const char* what;
        int entry;
        std::function<void(CMiruvoView*)> onPartPage;
        std::function<void(CMiruvoView*)> onMixer;
    };
    const std::vector<Case> cases = {
        {"reverb", 91, [](CMiruvoView* v) { TurnKnob(v, 2, 9); }, [](CMiruvoView* v) { TurnKnob(v, MixerKnob(part, 0), 9); }},
        {"chorus", 93, [](CMiruvoView* v) { TurnKnob(v, 3, 7); }, [](CMiruvoView* v) { TurnKnob(v, MixerKnob(part, 1), 7); }},
        {"pan", 10, [](CMiruvoView* v) { TurnKnob(v, 1, -12); }, [](CMiruvoView* v) { TurnKnob(v, MixerKnob(part, 2), -12); }},
        {"volume", 7, [](CMiruvoView* v) { TurnKnob(v, 0, 5); }, [](CMiruvoView* v) { TurnKnob(v, MixerKnob(part, 3), 5); }},
        {"output", PART_PARAMETER_OUTPUT_PORT,
         [](CMiruvoView* v) { EXPECT_TRUE(Choose(v, kPartPageOutput, "Dry Out (Parts)")); },
         [](CMiruvoView* v) { EXPECT_TRUE(Choose(v, OutputDisplay(part), "Dry Out (Parts)")); }},
    };
    // The part receives on its own channel: its controllers go there.
    Module().m_Parts[part]->SetRxChannel(part, PART_KIND_UNSET, false, false, &m_App->m_App);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMiruvoView* page = Open(VIEW_KIND_PART_MAIN, part);
        ASSERT_NE(nullptr, page);
        Unset(part, c.entry);
        const std::vector<Bytes> fromPartPage = Sent(page, c.onPartPage);
        ASSERT_FALSE(fromPartPage.empty());

        CMiruvoView* mixer = OpenMixer();
        ASSERT_NE(nullptr, mixer);
        ASSERT_NE(nullptr, mixer->GetKnob(MixerKnob(part, 3)));
        SoundModuleSetMixerPart(SOUND_MODULE_PAGE_MIXER, 0);
        Unset(part, c.entry);
        EXPECT_EQ(fromPartPage, Sent(mixer, c.onMixer));
        EXPECT_EQ(part, SoundModuleGetMixerPart(SOUND_MODULE_PAGE_MIXER));
    }
    EXPECT_EQ(0u, m_Cantara.WrongChecksums());
}

// The part choice is a radio group: a click chooses its part, lights its switch alone and keeps it
// lit when clicked again; a strip's channel display then offers no other channel (the module's
// parts receive on fixed channels): every part keeps its own.
TEST_F(SoundModuleMixerApp, ThePartChoiceIsARadioGroup)
{
    CMiruvoView* mixer = OpenMixer();
    ASSERT_NE(nullptr, mixer);
    ASSERT_NE(nullptr, mixer->GetSwitch(kFirstPartChoice + 15));
    for (int part : {3, 11, 11, 0}) {
        SCOPED_TRACE(part);
        const RECT r = mixer->GetSwitch(kFirstPartChoice + part)->GetStateRect();
        PanelClick(mixer, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        Settle();
        EXPECT_EQ(part, SoundModuleGetMixerPart(SOUND_MODULE_PAGE_MIXER));
        for (int k = 0; k < SOUND_MODULE_PARTS; ++k)
            EXPECT_EQ(k == part ? 1 : 0, mixer->GetSwitch(kFirstPartChoice + k)->IsOn()) << k;
    }
    const int first = Module().m_Parts[0]->GetRxChannel();
    EXPECT_FALSE(Choose(mixer, ChannelDisplay(9), "12"));
    EXPECT_EQ(9, Module().m_Parts[9]->GetRxChannel());
    EXPECT_EQ(9, SoundModuleGetMixerPart(SOUND_MODULE_PAGE_MIXER));
    EXPECT_EQ(first, Module().m_Parts[0]->GetRxChannel());
}

// Nothing read from the module yet: every strip's values read "---" (the knobs draw no pointer)
// but its channel, the part's own; a value read back shows as its text.
TEST_F(SoundModuleMixerApp, UnreadValuesShowAsUnsetAndReadValuesShow)
{
    CMiruvoView* mixer = OpenMixer();
    ASSERT_NE(nullptr, mixer);
    ASSERT_EQ(2 * SOUND_MODULE_PARTS, mixer->GetDisplayCount());
    Grab("vexa-module-mixer-unread");
    for (int strip = 0; strip < SOUND_MODULE_PARTS; ++strip) {
        // Each part receives on its own channel from the start.
        char channel[4];
        std::snprintf(channel, sizeof channel, "%02d", strip + 1);
        EXPECT_EQ(channel, std::string(mixer->GetDisplay(ChannelDisplay(strip))->GetText(&Module()).GetString()));
        EXPECT_EQ("---", std::string(mixer->GetDisplay(OutputDisplay(strip))->GetText(&Module()).GetString()));
        for (int row = 0; row < 4; ++row)
            EXPECT_TRUE(mixer->GetKnob(MixerKnob(strip, row))->IsUnset()) << strip << " " << row;
    }

    struct Case {
        int entry;
        int value;
        std::function<std::string()> shown;
        const char* before;
        const char* text;
    };
    const int part = 2;
    auto knob = [&](int row) {
        return [=] { return std::string(mixer->GetKnob(MixerKnob(part, row))->GetText(&Module()).GetString()); };
    };
    auto display = [&](int index) {
        return [=] { return std::string(mixer->GetDisplay(index)->GetText(&Module()).GetString()); };
    };
    const Case cases[] = {
        {PART_PARAMETER_CHANNEL_SONG, 7, display(ChannelDisplay(part)), "03", "08"},
        {PART_PARAMETER_OUTPUT_PORT, 0, display(OutputDisplay(part)), "---", "MFX"},
        {91, 40, knob(0), "---", "040"},
        {7, 100, knob(3), "---", "100"},
    };
    CInstrumentPart* partObject = Module().m_Parts[part];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(c.before, c.shown());
        partObject->SetControllerValue(c.entry, -1, c.value, false);
        EXPECT_EQ(c.text, c.shown());
    }
    EXPECT_TRUE(mixer->GetKnob(MixerKnob(part, 2))->IsUnset());
    EXPECT_FALSE(mixer->GetKnob(MixerKnob(part, 0))->IsUnset());
    Grab("vexa-module-mixer-read");
}
