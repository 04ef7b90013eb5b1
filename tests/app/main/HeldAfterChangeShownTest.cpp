// After a change that leaves the instruments' parts as they are or resets them (Close Song, a change
// of the operation mode), the pages of the started program show what the simulated arranger and
// sound module hold for a part, and "---" for a value they do not know.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/arranger/ArrangerPages.h"
#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/shared/OperationMode.h"
#include "app/ui/panel/CPanelFaderVertical.h"
#include "app/ui/panel/PanelDrawing.h"
#include "suite/PartParameters.h"
#include "tests/app/main/GmDrumSong.h"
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
    // A knob dragged a few pixels (down for a positive dy), as the mouse does.
    void Drag(CMiruvoView* view, CPanelKnob* knob, int dy = 8)
    {
        PanelDragKnob(view, knob, 5, dy, [this] { Settle(); });
        FlushBoth();
    }
    // Close Song, not saved.
    void CloseSong()
    {
        m_Vexa.Boxes().Push(IDNO);
        Frame()->OnCmdMsg(ID_SONG_CLOSE);
        FlushBoth();
        ASSERT_EQ(Player().GetSong(), nullptr);
    }
    // The operation mode chosen with its command.
    void ChooseMode(UINT command, int mode)
    {
        Frame()->OnCmdMsg(command);
        FlushBoth();
        ASSERT_EQ(m_App->m_App.GetOperationMode(), mode);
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

    ASSERT_NO_FATAL_FAILURE(CloseSong());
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
    ASSERT_NO_FATAL_FAILURE(ChooseMode(ID_MODE_STYLE_EDITOR, OPERATION_MODE_STYLE_EDITOR));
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

namespace {

// A control of a page and the byte of the instrument's memory it shows.
struct HELD_ROW {
    const char* what;
    int control;  // the knob or display index
    int offset;   // in the part's own block (18 00 2p xx)
    int entry;    // the part's table entry (for its default)
};

// The value a page shows for a byte the instrument holds: the byte, or, where nothing wrote it since
// the reset, the default the reset left.
int HeldOrDefault(int held, int entry)
{
    return held >= 0 ? held : Controller4Parts[entry].Default & 0xFF;
}

} // namespace

// Editor Songs, a song part's key and velocity ranges turned on Part 1-A Misc, then Editor Styles:
// ACC 1, which shares the part's own block 18 00 20, shows on its Misc page what the arranger's block
// holds (the new mode's defaults, so that ACC 1 plays every key again); the style parts' reverb and
// chorus, which the GS reset cleared, read "---" on Mixer Style Parts; ACC 2 names no sound the
// arranger does not hold.
TEST_F(HeldAfterChangeShownTest, AfterTheModeChangeTheStylePartsShowWhatTheSharedBlocksHold)
{
    constexpr int kSongReverbTypeDisplay = 73;
    constexpr int kAcc1 = 0;
    constexpr int kAcc2 = 2;
    const HELD_ROW ranges[] = {
        {"KEYS LOWER", 1, 0x1D, 145},        {"KEYS FADE LOWER", 2, 0x1F, 146},
        {"KEYS FADE UPPER", 3, 0x20, 147},   {"KEYS UPPER", 4, 0x1E, 148},
        {"VELOCITY OFFSET", 5, 0x1C, 149},   {"VELOCITY LOWER", 6, 0x21, 150},
        {"VELOCITY FADE L", 7, 0x23, 151},   {"VELOCITY FADE U", 8, 0x24, 152},
        {"VELOCITY UPPER", 9, 0x22, 153},
    };
    LoadGmFileFor(WriteGmVoices(m_Vexa, {{0, 0}, {2, 40}, {kGmDrumChannel, 0}}, "ThreeVoices"), "QL");
    const int part = Player().GetSong()->m_Tracks[0].m_PartIndex;
    ASSERT_EQ(kAcc1, part);
    CMiruvoView* subPart = Open(VIEW_KIND_PART_MISC, part, 0);
    ASSERT_NE(nullptr, subPart);
    for (int knob : {4, 6}) {  // KEYS UPPER down, VELOCITY LOWER up
        ASSERT_NE(nullptr, subPart->GetKnob(knob));
        Drag(subPart, subPart->GetKnob(knob), knob == 4 ? 8 : -8);
    }
    const BYTE ownBlock = static_cast<BYTE>(0x20 + CInstrumentQL::MapTonePartToChannel(part));
    ASSERT_GE(m_QL.OwnByte(0x18, 0x00, ownBlock, 0x1E), 0);
    ASSERT_NE(127, m_QL.OwnByte(0x18, 0x00, ownBlock, 0x1E));
    // The song's reverb chosen on the song mixer: the arranger holds it in the song parts' block.
    CMiruvoView* songMixer = Open(VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_SONG_MIXER);
    ASSERT_NE(nullptr, songMixer);
    ASSERT_TRUE(ChooseInDisplayMenu(songMixer, songMixer->GetDisplay(kSongReverbTypeDisplay), "Hall 1"));
    FlushBoth();
    ASSERT_GE(m_QL.GsByte(0x40, 0x01, 0x30), 0);

    ASSERT_NO_FATAL_FAILURE(ChooseMode(ID_MODE_STYLE_EDITOR, OPERATION_MODE_STYLE_EDITOR));
    ASSERT_EQ(PART_KIND_STYLE, QL().m_Parts[kAcc1]->m_Kind.load());

    CMiruvoView* misc = Open(VIEW_KIND_PART_MISC, kAcc1);
    ASSERT_NE(nullptr, misc);
    RenderPanel(misc);
    for (const HELD_ROW& row : ranges) {
        SCOPED_TRACE(std::string("ACC 1 Misc, ") + row.what);
        CPanelKnob* knob = misc->GetKnob(row.control);
        ASSERT_NE(nullptr, knob);
        EXPECT_TRUE(knob->IsVisible());
        EXPECT_EQ(HeldOrDefault(m_QL.OwnByte(0x18, 0x00, ownBlock, static_cast<BYTE>(row.offset)), row.entry),
                  knob->GetValue());
    }
    GrabWindow(misc, "acc1-misc-after-mode-change");

    // Mixer Style Parts: the reverb and chorus boxes (types, levels, time and depth).
    struct EFFECT_ROW {
        const char* what;
        bool display;
        int control;
        BYTE address;  // 40 01 xx
    };
    const EFFECT_ROW effects[] = {{"REVERB type", true, 73, 0x30},  {"CHORUS type", true, 74, 0x38},
                                  {"REVERB level", false, 118, 0x33}, {"REVERB time", false, 119, 0x34},
                                  {"CHORUS level", false, 120, 0x3A}, {"CHORUS depth", false, 121, 0x3D}};
    CMiruvoView* styleMixer = Open(VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_STYLE_MIXER);
    ASSERT_NE(nullptr, styleMixer);
    RenderPanel(styleMixer);
    for (const EFFECT_ROW& row : effects) {
        SCOPED_TRACE(std::string("Mixer Style Parts, ") + row.what);
        ASSERT_EQ(-1, m_QL.GsByte(0x40, 0x01, row.address));  // the reset emptied the block
        const CString text = row.display ? styleMixer->GetDisplay(row.control)->GetText(&QL())
                                         : styleMixer->GetKnob(row.control)->GetText(&QL());
        EXPECT_EQ(PANEL_UNSET_TEXT, std::string(text.GetString()));
    }
    GrabWindow(styleMixer, "style-mixer-after-mode-change");

    // ACC 2 on song part 3's place: the sound its pages name is the one the arranger holds.
    const SOUND_TYPE* named = QL().FindPartSound(kAcc2, -1);
    EXPECT_EQ(HeldSoundName(INSTRUMENT_QL_4M, kAcc2), named ? named->Name : "---");
}

// Editor Songs, the song mixer's EQ switch of the song's first part clicked until the arranger holds
// the part's equalizer on, then Close Song: the strip's lamp shows what the arranger holds.
TEST_F(HeldAfterChangeShownTest, AfterCloseSongTheSongMixersEqualizerLampsShowWhatTheArrangerHolds)
{
    constexpr BYTE kEqualizerOn = 0x44;
    LoadGmSongFor("QL");
    const int part = Player().GetSong()->m_Tracks[0].m_PartIndex;
    ASSERT_GE(part, 0);
    CMiruvoView* mixer = Open(VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_SONG_PARTS);
    ASSERT_NE(nullptr, mixer);
    const int channelPart = CInstrumentQL::MapTonePartToChannel(part);
    for (int click = 0; click < 3 && m_QL.PerformancePartByte(channelPart, kEqualizerOn) != 1; ++click) {
        const RECT lamp = mixer->GetSwitch(part)->GetStatePlace();
        ClickPanel(mixer, (lamp.left + lamp.right) / 2, (lamp.top + lamp.bottom) / 2);
        FlushBoth();
    }
    ASSERT_EQ(1, m_QL.PerformancePartByte(channelPart, kEqualizerOn));

    ASSERT_NO_FATAL_FAILURE(CloseSong());
    mixer = Open(VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_SONG_PARTS);
    ASSERT_NE(nullptr, mixer);
    RenderPanel(mixer);
    for (int strip = 0; strip < 16; ++strip) {
        const int held = m_QL.PerformancePartByte(CInstrumentQL::MapTonePartToChannel(strip), kEqualizerOn);
        if (held < 0)
            continue;
        SCOPED_TRACE("strip " + std::to_string(strip + 1));
        EXPECT_EQ(held, mixer->GetSwitch(strip)->IsOn());
    }
    GrabWindow(mixer, "song-mixer-eq-after-close-song");
}

// Editor Songs, the Cantara's Part 01 page: Mono/Poly, Legato, Octave, Output, the equalizer's low
// frequency and its low gain chosen as the user does; then the Sound Module mode: the page shows what
// the module holds, and nothing for what nothing wrote.
TEST_F(HeldAfterChangeShownTest, InTheSoundModuleModeTheModulesPartShowsWhatItHolds)
{
    constexpr int kPart = 0;
    struct CHOICE {
        const char* what;
        int display;
        const char* item;
        BYTE offset;
    };
    const CHOICE choices[] = {{"MONO/POLY", 36, "Mono", 0x0D}, {"LEGATO", 37, "ON", 0x0E},
                              {"OCTAVE", 38, "+2", 0x1B},      {"OUTPUT", 39, "MFX Out", 0x29},
                              {"EQ LOW FREQ", 40, "200 Hz", 0x45}};
    constexpr int kLowGainFader = 0;
    constexpr BYTE kLowGain = 0x46;
    auto open = [&] {
        return OpenPanelPage(m_App->GetCommands()->GetPanels(), INSTRUMENT_SOUND_MODULE, VIEW_KIND_PART_MAIN, kPart);
    };
    CMiruvoView* page = open();
    ASSERT_NE(nullptr, page);
    for (const CHOICE& c : choices) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ChooseInDisplayMenu(page, page->GetDisplay(c.display), c.item));
        FlushModule();
        ASSERT_TRUE(m_Cantara.PartWritten(kPart, c.offset));
        page = open();
    }
    CPanelFaderVertical* fader = page->GetVerticalFader(kLowGainFader);
    ASSERT_NE(nullptr, fader);
    const POINT cap = fader->GetCapCentre();
    PanelPress(page, cap.x, cap.y);
    Settle();
    PanelMove(page, cap.x, cap.y - 30);
    Settle();
    PanelRelease(page, cap.x, cap.y - 30);
    FlushModule();
    ASSERT_TRUE(m_Cantara.PartWritten(kPart, kLowGain));
    ASSERT_NE(m_Cantara.PartValue(kPart, kLowGain), CCantaraPeer::DefaultPartValue(kLowGain));

    ASSERT_NO_FATAL_FAILURE(ChooseMode(ID_MODE_SOUND_MODULE, OPERATION_MODE_SOUND_MODULE));
    page = open();
    ASSERT_NE(nullptr, page);
    RenderPanel(page);
    for (const CHOICE& c : choices) {
        SCOPED_TRACE(std::string("Part 01, ") + c.what);
        EXPECT_EQ(m_Cantara.PartValue(kPart, c.offset), page->GetDisplay(c.display)->GetValue());
    }
    for (int k = 0; k < page->GetVerticalFaderCount(); ++k) {
        SCOPED_TRACE("Part 01, EQ gain " + std::to_string(k));
        const int entry = page->GetVerticalFader(k)->GetBinding().GetEntry();
        const BYTE offset = Controller4Parts[entry].OwnAddress[3];
        if (m_Cantara.PartWritten(kPart, offset))
            EXPECT_EQ(m_Cantara.PartValue(kPart, offset), page->GetVerticalFader(k)->GetValue());
        else
            EXPECT_TRUE(page->GetVerticalFader(k)->GetBinding().IsUnset());
    }
    GrabWindow(page, "module-part-after-sound-module-mode");
}
