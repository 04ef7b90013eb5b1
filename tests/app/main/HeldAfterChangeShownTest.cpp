// After a change that leaves the arranger's parts as they are or resets them (Close Song, a change
// of the operation mode, a performance sent), the pages of the started program show what the
// simulated arranger holds for a part, and "---" for a value it does not know.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/arranger/ArrangerPages.h"
#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/shared/OperationMode.h"
#include "app/ui/panel/PanelDrawing.h"
#include "suite/PartParameters.h"
#include "tests/app/main/BothInstrumentsProgram.h"
#include "tests/app/ui/panel/PanelMouse.h"

namespace {

// The song parts' GS block and the offsets of a part's reverb and chorus sends in it.
constexpr BYTE kSongBlock = 0x40;
constexpr BYTE kReverbSend = 0x22;
constexpr BYTE kChorusSend = 0x21;
constexpr int kReverbEntry = 91;
constexpr int kChorusEntry = 93;

// The text a page shows for a value the arranger holds; "---" for one it does not know.
std::string HeldText(int held)
{
    if (held < 0)
        return PANEL_UNSET_TEXT;
    char text[8];
    std::snprintf(text, sizeof text, "%03d", held);
    return text;
}

// The visible knob of the page bound to the part's table entry; null when none shows it.
CPanelKnob* PartKnob(CMiruvoView* view, int part, int entry)
{
    for (int i = 0; i < view->GetKnobCount(); ++i) {
        CPanelKnob* knob = view->GetKnob(i);
        const CPanelValue& binding = knob->GetBinding();
        if (knob->IsVisible() && binding.IsPartBound() && binding.GetPart() == part && binding.GetEntry() == entry)
            return knob;
    }
    return nullptr;
}

class HeldAfterChangeShownTest : public BothInstrumentsProgramTest {
protected:
    CMiruvoView* Open(int kind, int part, int subPart = -1)
    {
        CMiruvoView* view = OpenPanelPage(m_App->GetCommands()->GetPanels(), INSTRUMENT_QL_4M, kind, part, subPart);
        Settle();
        return view;
    }
    // A knob dragged down a few pixels, as the mouse does.
    void Drag(CMiruvoView* view, CPanelKnob* knob)
    {
        PanelDragKnob(view, knob, 5, 8, [this] { Settle(); });
        FlushBoth();
    }
};

} // namespace

// Close Song: the song mixer's strip of a part the song used shows what the arranger holds for the
// part (the reverb turned on the strip), and "---" for the chorus nothing sent, as before the close.
TEST_F(HeldAfterChangeShownTest, AfterCloseSongTheSongMixerShowsWhatTheArrangerHolds)
{
    LoadGmSongFor("QL");
    const int part = Player().GetSong()->m_Tracks[0].m_PartIndex;
    ASSERT_GE(part, 0);
    CMiruvoView* mixer = Open(VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_SONG_PARTS);
    ASSERT_NE(nullptr, mixer);
    CPanelKnob* reverb = PartKnob(mixer, part, kReverbEntry);
    ASSERT_NE(nullptr, reverb);
    Drag(mixer, reverb);
    ASSERT_GE(m_QL.PartByte(kSongBlock, part, kReverbSend), 0);

    m_Vexa.Boxes().Push(IDNO);  // not saved
    Frame()->OnCmdMsg(ID_SONG_CLOSE);
    FlushBoth();
    ASSERT_EQ(Player().GetSong(), nullptr);
    mixer = Open(VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_SONG_PARTS);
    ASSERT_NE(nullptr, mixer);
    RenderPanel(mixer);
    for (const auto& [what, entry, offset] : {std::tuple{"reverb", kReverbEntry, kReverbSend},
                                              std::tuple{"chorus", kChorusEntry, kChorusSend}}) {
        SCOPED_TRACE(what);
        CPanelKnob* knob = PartKnob(mixer, part, entry);
        ASSERT_NE(nullptr, knob);
        EXPECT_EQ(HeldText(m_QL.PartByte(kSongBlock, part, offset)), knob->GetText(&QL()).GetString());
    }
    GrabWindow(mixer, "song-mixer-after-close-song");
}

// Editor Songs, Part 1-A Main turned, then Editor Styles (whose GS resets wipe the song part): the
// style part on the same place shows what the arranger holds for it (what was sent to it, else what
// the reset left: the part's default), not the song part's values.
TEST_F(HeldAfterChangeShownTest, AfterTheModeChangeTheStylePartShowsWhatTheArrangerHolds)
{
    constexpr BYTE kStyleBlock = 0x50;
    struct VALUE {
        const char* what;
        int entry;
        BYTE offset;
    };
    // The Main page's sound knobs and their GS offsets.
    const VALUE values[3] = {{"cutoff", 74, 0x32}, {"resonance", 71, 0x33}, {"attack", 73, 0x34}};
    LoadGmSongFor("QL");
    const int part = Player().GetSong()->m_Tracks[0].m_PartIndex;
    ASSERT_GE(part, 0);
    CMiruvoView* subPart = Open(VIEW_KIND_PART_MAIN, part, 0);
    ASSERT_NE(nullptr, subPart);
    for (const VALUE& v : values) {
        SCOPED_TRACE(v.what);
        CPanelKnob* knob = PartKnob(subPart, part, v.entry);
        ASSERT_NE(nullptr, knob);
        Drag(subPart, knob);
        ASSERT_GE(m_QL.PartByte(kSongBlock, part, v.offset), 0);
    }
    Frame()->OnCmdMsg(ID_MODE_STYLE_EDITOR);
    FlushBoth();
    ASSERT_EQ(m_App->m_App.GetOperationMode(), OPERATION_MODE_STYLE_EDITOR);
    ASSERT_EQ(PART_KIND_STYLE, QL().m_Parts[part]->m_Kind.load());
    CMiruvoView* main = Open(VIEW_KIND_PART_MAIN, part);
    ASSERT_NE(nullptr, main);
    RenderPanel(main);
    for (const VALUE& v : values) {
        SCOPED_TRACE(v.what);
        CPanelKnob* knob = PartKnob(main, part, v.entry);
        ASSERT_NE(nullptr, knob);
        const int held = m_QL.PartByte(kStyleBlock, part, v.offset);
        EXPECT_EQ(held >= 0 ? held : Controller4Parts[v.entry].Default & 0xFF, knob->GetValue());
    }
    GrabWindow(main, "style-part-main-after-mode-change");
}
