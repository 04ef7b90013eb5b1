// A control of a song part's sub-part page whose message the program refuses (the part has no
// receive channel to send its control change on): the simulated arranger receives nothing, the
// knob stays where it was, and the sub-part's table does not record the value as sent. With a
// channel again the same turn reaches the arranger and is shown and recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "tests/app/main/BothInstrumentsProgram.h"
#include "tests/app/ui/panel/PanelMouse.h"

namespace {

// The Main page's controller knobs that send a control change on the part's channel.
struct KNOB_CASE {
    const char* what;
    int knob;
    int controller;
};
constexpr KNOB_CASE kKnobs[] = {{"PORTA TIME", 0, 5}, {"EXPRESSION", 9, 11}};

class RefusedValueNotShownTest : public BothInstrumentsProgramTest {
protected:
    // The receive channel entry of the part's table (the part's own, its sub-parts have none).
    void SetChannel(int part, BYTE channel)
    {
        CInstrumentPart* object = QL().m_Parts[part];
        PART_LUT* lut = object->GetPartLut();
        ASSERT_NE(nullptr, lut);
        CPartLutLock lock(lut);
        lut->DefaultSubPart.DefinedValues[CInstrumentPart::RxChannelEntry(object->m_Kind)] = channel;
    }
    // Whether the sub-part's table records the entry as sent.
    bool RecordedSent(int part, int subPart, int entry)
    {
        PART_LUT* lut = QL().m_Parts[part]->GetPartLut();
        CPartLutLock lock(lut);
        return lut->SubParts && subPart < lut->SubPartCount &&
               (lut->SubParts[subPart].SentFlags[entry] == 1 || lut->DefaultSubPart.SentFlags[entry] == 1);
    }
    // The control changes of the controller the arranger received since the trace was cleared.
    size_t ControlChanges(int controller)
    {
        size_t count = 0;
        for (const std::vector<BYTE>& m : m_QL.Received())
            if (m.size() == 3 && (m[0] & 0xF0) == 0xB0 && m[1] == controller)
                ++count;
        return count;
    }
};

} // namespace

TEST_F(RefusedValueNotShownTest, ARefusedTurnLeavesTheKnobAndIsNotRecordedAsSent)
{
    LoadGmSongFor("QL");
    const int part = Player().GetSong()->m_Tracks[0].m_PartIndex;
    ASSERT_GE(part, 0);
    ASSERT_GE(QL().GetSubPartCount(part), 1);
    const int channel = QL().m_Parts[part]->GetRxChannel();
    ASSERT_GE(channel, 0);
    ASSERT_LE(channel, 15);
    CMiruvoView* main = OpenPanelPage(m_App->GetCommands()->GetPanels(), INSTRUMENT_QL_4M, VIEW_KIND_PART_MAIN, part, 0);
    ASSERT_NE(nullptr, main);
    for (const KNOB_CASE& k : kKnobs) {
        SCOPED_TRACE(k.what);
        CPanelKnob* knob = main->GetKnob(k.knob);
        ASSERT_NE(nullptr, knob);
        ASSERT_TRUE(knob->IsVisible());
        ASSERT_EQ(k.controller, knob->GetMessageId());

        // No receive channel: the control change cannot go out.
        SetChannel(part, LUT_UNSET);
        const int before = knob->GetValue();
        const std::string shown = knob->GetText(&QL()).GetString();
        m_QL.ClearTrace();
        PanelDragKnob(main, knob, 5, -4, [this] { Settle(); });
        FlushBoth();
        EXPECT_EQ(0u, ControlChanges(k.controller));
        RenderPanel(main);
        knob = main->GetKnob(k.knob);
        EXPECT_EQ(before, knob->GetValue());
        EXPECT_EQ(shown, knob->GetText(&QL()).GetString());
        EXPECT_FALSE(RecordedSent(part, 0, k.controller));

        // With its channel the turn reaches the arranger: shown and recorded as sent.
        SetChannel(part, static_cast<BYTE>(channel));
        m_QL.ClearTrace();
        PanelDragKnob(main, knob, 5, -4, [this] { Settle(); });
        FlushBoth();
        EXPECT_EQ(1u, ControlChanges(k.controller));
        EXPECT_EQ(before + 4, knob->GetValue());
        EXPECT_TRUE(RecordedSent(part, 0, k.controller));
    }
    GrabWindow(main, "refused-turn");
    EXPECT_EQ(0u, m_QL.WrongChecksums());
}
