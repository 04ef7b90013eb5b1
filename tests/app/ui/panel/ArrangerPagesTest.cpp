// The arranger's panel pages driven with the mouse against the simulated arranger: the mixer
// strips' selection and controls, the Misc page's key range, the Main page's sound list and
// selectors, the part strip's bindings, the effect routine with the MFX editor (a scripted hook),
// the faults the pages mend, and every page painted and pressed over extreme values.
#include <QApplication>

#include <algorithm>
#include <map>

#include "app/arranger/ArrangerPages.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SoundRecord.h"
#include "app/ui/panel/PanelArranger.h"
#include "app/ui/panel/arranger/CArrangerPages.h"
#include "tests/app/ui/panel/ArrangerPagesSupport.h"

namespace {

CArrangerPages* Pages()
{
    return dynamic_cast<CArrangerPages*>(GetArrangerPageRoutines());
}

int StripLeft(int strip)
{
    return 40 + static_cast<int>(65.1 * strip);
}

// Whether a message of the list starts with the bytes (the checksum and F7 left out of the
// comparison when the bytes stop before them).
bool HasMessage(const std::vector<Bytes>& messages, const std::string& hex)
{
    const Bytes want = Hex(hex);
    return std::any_of(messages.begin(), messages.end(), [&want](const Bytes& m) {
        return m.size() >= want.size() && std::equal(want.begin(), want.end(), m.begin());
    });
}

std::string Dump(const std::vector<Bytes>& messages)
{
    std::string text;
    for (const Bytes& m : messages)
        text += HexOf(m) + "\n";
    return text;
}

// The own part address byte c of a part: its channel part + 32.
int Channel(int part)
{
    return CInstrumentQL::MapTonePartToChannel(part) + 32;
}

} // namespace

// ---- Mixer strips -------------------------------------------------------------------------------------

TEST_F(ArrangerPagesTest, APressSelectsTheStripUnderIt)
{
    Start(QLModel::QL6, 1);
    // Mode 1: the song mixer shows parts 0 to 15 and the master; the tone mixer the tone parts in
    // strips 9 to 15 and the style volume; the style mixer the style parts in strips 8 to 15; the
    // tone-channel mixer the channel parts in strips 8 to 15.
    struct Case {
        const char* what;
        int subpage, x, y;
        int result;     // the strip's entry, or -1
        int selection;  // the subpage's selection afterwards
        bool redraw;    // the detail line is repainted
    };
    const Case cases[] = {
        {"the master at 1110 on the song mixer", 5, 1110, 300, 28, 28, true},
        {"the style volume at 1110 on the style mixer", 1, 1110, 300, 29, 29, true},
        {"a song part", 5, StripLeft(4) + 10, 300, 4, 4, true},
        {"the same part again", 5, StripLeft(4) + 10, 300, 4, 4, false},
        {"the gap after a strip", 5, StripLeft(3) + 60, 300, 3, 4, false},
        {"the last song part", 5, StripLeft(15) + 3, 600, 15, 15, true},
        {"above the strips", 5, StripLeft(2) + 10, 86, -1, 15, false},
        {"below the strips", 5, StripLeft(2) + 10, 748, -1, 15, false},
        {"the strips' top row", 5, StripLeft(2) + 10, 87, 2, 2, true},
        {"left of the first strip", 5, 20, 300, -1, 2, false},
        {"the first strip's left edge", 5, 37, 300, 0, 0, true},
        {"an empty tone strip", 0, StripLeft(2) + 10, 300, -1, 16, false},
        {"a tone part", 0, StripLeft(10) + 10, 300, 17, 17, true},
        {"the style volume of the tone mixer", 0, 1120, 300, 29, 29, true},
        {"a style part", 1, StripLeft(8) + 10, 300, 9, 9, true},
        {"an empty style strip", 1, StripLeft(3) + 10, 300, -1, 9, false},
        {"a channel part", 2, StripLeft(9) + 10, 300, 5, 5, true},
        {"beyond the parts on the channel mixer", 2, 1120, 300, 29, -1, true},
        {"a channel part again", 2, StripLeft(8) + 10, 300, 3, 3, true},
        {"right of the master", 5, 1195, 300, 28, 28, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMiruvoView* view = Page(4, c.subpage);
        ASSERT_NE(nullptr, view);
        PANEL_RECT redraw{};
        EXPECT_EQ(c.result, Pages()->ArrangerMixerControlMouse(&m_Arranger, view, c.x, c.y, &redraw));
        EXPECT_EQ(c.selection, m_Arranger.GetStyleListPosition(c.subpage));
        EXPECT_EQ(c.redraw ? 93 : -1, redraw.left);
        if (c.redraw)
            EXPECT_EQ(745, redraw.right);
    }
}

TEST_F(ArrangerPagesTest, AStripsControlsSendItsPart)
{
    Start(QLModel::QL4m, 4);
    CMiruvoView* view = Page(4, ARRANGER_PAGE_SONG_PARTS);
    ASSERT_NE(nullptr, view);
    const int part = 6;
    const int x = StripLeft(part);
    // The chorus knob: the press selects the strip, the drag raises the value by ten.
    const int chorus = Value(part, 93);
    Press(view, x + 21, 297);
    EXPECT_EQ(part, m_Arranger.GetStyleListPosition(5));
    Move(view, x + 21, 287);
    Release(view, x + 21, 287);
    EXPECT_EQ(chorus + 10, Value(part, 93));
    std::vector<Bytes> sent = Sent();
    EXPECT_EQ(chorus + 10, m_QLPeer->PartByte(0x40, part, 0x21)) << Dump(sent);

    // The receive switch: on sends the part's channel, off channel 16.
    const int channel = m_Arranger.m_Parts[part]->GetRxChannel();
    for (int click = 0; click < 2; ++click) {
        const bool on = Value(part, PART_PARAMETER_RX_SONG, PANEL_SUBPART_DEFAULT) != 0;
        Click(view, x + 26, 495);
        sent = Sent();
        EXPECT_EQ(on ? 16 : channel, m_QLPeer->PartByte(0x40, part, 0x02)) << Dump(sent);
        EXPECT_EQ(on ? 0 : 1, Value(part, PART_PARAMETER_RX_SONG, PANEL_SUBPART_DEFAULT));
    }

    // The equalizer switch of the strip: the part's equalizer block at 18 00 c 44.
    const int equalizer = Value(part, PART_PARAMETER_EQ_ENABLED);
    Click(view, x + 26, 232);
    sent = Sent();
    EXPECT_EQ(equalizer ? 0 : 1, Value(part, PART_PARAMETER_EQ_ENABLED));
    EXPECT_EQ(equalizer ? 0 : 1, m_QLPeer->OwnByte(0x18, 0, static_cast<BYTE>(Channel(part)), 0x44)) << Dump(sent);

    // The master's fader: GS 40 00 04.
    CPanelFaderVertical* master = view->GetVerticalFader(28);
    ASSERT_NE(nullptr, master);
    ASSERT_TRUE(master->IsVisible());
    const POINT cap = master->GetCapCentre();
    Press(view, cap.x, cap.y);
    Move(view, cap.x, cap.y - 30);
    Release(view, cap.x, cap.y - 30);
    sent = Sent();
    EXPECT_EQ(28, m_Arranger.GetStyleListPosition(5));
    int volume = -1;
    {
        auto data = m_Arranger.LockData();
        volume = m_Arranger.m_WideRecords[1].DefinedValues[7];
    }
    EXPECT_EQ(volume, m_QLPeer->GsByte(0x40, 0x00, 0x04)) << Dump(sent);
    EXPECT_EQ(0u, m_QLPeer->Refused());
}

// ---- Misc page: the key range -----------------------------------------------------------------------

TEST_F(ArrangerPagesTest, TheKeyRangeKeepsItsOrderAndSendsItsEnds)
{
    Start(QLModel::QL6, 1);
    struct Case {
        const char* what;
        int part;
        int knob;          // 1 lower, 2 fade lower, 3 fade upper, 4 upper
        int value;
        int before[4];     // lower, fade lower, fade upper, upper
        int after[4];
    };
    const Case cases[] = {
        {"upper below lower drags lower down (style part)", 1, 4, 30, {40, 50, 90, 100}, {30, 50, 30, 30}},
        {"lower above fade lower raises it", 1, 1, 60, {40, 50, 90, 100}, {60, 60, 90, 100}},
        {"upper below fade upper lowers it", 1, 4, 80, {40, 50, 90, 100}, {40, 50, 80, 80}},
        {"a fade inside the range stays", 1, 2, 45, {40, 50, 90, 100}, {40, 45, 90, 100}},
        {"a tone part's fades follow its ends", 16, 1, 20, {40, 50, 90, 100}, {20, 20, 100, 100}},
        {"a tone part's upper below its lower", 16, 4, 10, {40, 40, 100, 100}, {10, 10, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMiruvoView* view = Page(3, c.part);
        ASSERT_NE(nullptr, view);
        for (int k = 0; k < 4; ++k)
            SetValue(c.part, 145 + k, c.before[k]);
        SetValue(c.part, 144 + c.knob, c.value);
        Sent();
        EXPECT_EQ(0, Pages()->ArrangerPartMiscPageMouse(&m_Arranger, view, PANEL_ACTION_KNOB, c.knob, c.value));
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(c.after[k], Value(c.part, 145 + k)) << k;
        const std::vector<Bytes> sent = Sent();
        const bool tone = c.part >= 16;
        if (tone) {
            const int address = CQLArrangerPeer::PartAddressByte(c.part, 0x50);
            EXPECT_EQ(c.after[0], m_QLPeer->GsByte(0x50, static_cast<BYTE>(address), 0x1D)) << Dump(sent);
            EXPECT_EQ(c.after[3], m_QLPeer->GsByte(0x50, static_cast<BYTE>(address), 0x1E));
            EXPECT_EQ(2u, sent.size()) << Dump(sent);
        } else {
            const BYTE cp = static_cast<BYTE>(Channel(c.part));
            EXPECT_EQ(c.after[0], m_QLPeer->OwnByte(0x18, 0, cp, 0x1D)) << Dump(sent);
            EXPECT_EQ(c.after[1], m_QLPeer->OwnByte(0x18, 0, cp, 0x1F));
            EXPECT_EQ(c.after[2], m_QLPeer->OwnByte(0x18, 0, cp, 0x20));
            EXPECT_EQ(c.after[3], m_QLPeer->OwnByte(0x18, 0, cp, 0x1E));
        }
        // The four ends count as set by the user.
        for (int k : {0, 3}) {
            bool defined = false;
            CArrangerPages::PartValue(&m_Arranger, c.part, -1, 145 + k, -1, &defined);
            EXPECT_TRUE(defined) << k;
        }
        m_Frame->CloseAllChildFrames();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
