// Values on the panel pages of the started program with both simulated instruments and a song
// loaded: a value that the table does not hold (nothing sent or received it) reads "---" on every
// page, the module's mixer strip shows the table its part page shows, and a setting chosen on one
// of the module's pages reaches the module and shows on all of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/arranger/ArrangerPages.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SoundModule.h"
#include "app/ui/panel/PanelDrawing.h"
#include "tests/app/main/BothInstrumentsProgram.h"
#include "tests/app/main/GmDrumSong.h"
#include "tests/app/ui/panel/PanelMouse.h"

namespace {

constexpr int kModuleMixerStripKnobs = 4;  // reverb, chorus, pan, volume from the top
constexpr int kFirstSubPart = 0;
// The module's part page: its Mono/Poly, Octave and Output displays; the mixer: strip n's output.
constexpr int kModuleMonoPoly = 36;
constexpr int kModuleOctave = 38;
constexpr int kModuleOutput = 39;
int ModuleMixerOutput(int part)
{
    return 2 * part + 1;
}

// A visible control bound to a table value that is the unset byte, with the text it shows.
struct SHOWN {
    std::string control;
    std::string text;
};

class ShownValuesTest : public BothInstrumentsProgramTest {
protected:
    int PartOfTrack(int track) { return Player().GetSong()->m_Tracks[track].m_PartIndex; }

    CMiruvoView* Open(int instrumentId, int kind, int part, int subPart = -1)
    {
        CMiruvoView* view = OpenPanelPage(m_App->GetCommands()->GetPanels(), instrumentId, kind, part, subPart);
        Settle();
        return view;
    }

    // The visible knobs and displays of a page bound to an unset table value.
    static std::vector<SHOWN> UnsetControls(CMiruvoView* view, CInstrument* instrument)
    {
        std::vector<SHOWN> shown;
        auto unset = [](const CPanelValue& binding) {
            int value = 0;
            return binding.IsPartBound() && binding.Read(&value) && value == LUT_UNSET;
        };
        for (int i = 0; i < view->GetKnobCount(); ++i) {
            const CPanelKnob* knob = view->GetKnob(i);
            if (knob->IsVisible() && unset(knob->GetBinding()))
                shown.push_back({"knob " + std::to_string(i), knob->GetText(instrument).GetString()});
        }
        for (int i = 0; i < view->GetDisplayCount(); ++i) {
            const CPanelDisplay* display = view->GetDisplay(i);
            if (display->IsVisible() && display->IsValueTextShown() && unset(display->GetBinding()))
                shown.push_back({"display " + std::to_string(i), display->GetText(instrument).GetString()});
        }
        return shown;
    }
    static void ExpectAllUnset(const std::vector<SHOWN>& shown, size_t atLeast)
    {
        EXPECT_GE(shown.size(), atLeast);
        for (const SHOWN& s : shown)
            EXPECT_EQ(PANEL_UNSET_TEXT, s.text) << s.control;
    }
};

class ShownStyleValuesTest : public ShownValuesTest {
protected:
    int StartMode() const override { return OPERATION_MODE_STYLE_EDITOR; }
};

} // namespace

// Loaded on the arranger, the song's sub-parts hold nothing yet: their part pages, Main and Misc,
// read "---" where the song mixer does, not a control's default.
TEST_F(ShownValuesTest, TheArrangersPartPagesShowWhatNothingSetAsTheMixerDoes)
{
    LoadGmSongFor("QL");
    const int part = PartOfTrack(0);
    for (int kind : {VIEW_KIND_PART_MAIN, VIEW_KIND_PART_MISC}) {
        SCOPED_TRACE(kind == VIEW_KIND_PART_MAIN ? "Main" : "Misc");
        CMiruvoView* page = Open(INSTRUMENT_QL_4M, kind, part, kFirstSubPart);
        ASSERT_NE(nullptr, page);
        ExpectAllUnset(UnsetControls(page, &QL()), 4);
        if (kind == VIEW_KIND_PART_MISC)
            GrabWindow(page->parentWidget(), "arranger-song-part-misc-unset");
    }
    CMiruvoView* mixer = Open(INSTRUMENT_QL_4M, VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_SONG_MIXER);
    ASSERT_NE(nullptr, mixer);
    ExpectAllUnset(UnsetControls(mixer, &QL()), 0);
}

// Editor Styles without a style: the style parts' pages read "---" for what nothing set, as the
// style mixer does, not empty boxes.
TEST_F(ShownStyleValuesTest, AStylePartPageWithoutAStyleShowsUnsetValuesAsTheStyleMixerDoes)
{
    constexpr int kAcc1 = 0;
    for (int kind : {VIEW_KIND_PART_MAIN, VIEW_KIND_PART_MISC}) {
        SCOPED_TRACE(kind == VIEW_KIND_PART_MAIN ? "Main" : "Misc");
        CMiruvoView* page = Open(INSTRUMENT_QL_4M, kind, kAcc1);
        ASSERT_NE(nullptr, page);
        ExpectAllUnset(UnsetControls(page, &QL()), 0);
    }
    CMiruvoView* mixer = Open(INSTRUMENT_QL_4M, VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_STYLE_MIXER);
    ASSERT_NE(nullptr, mixer);
    ExpectAllUnset(UnsetControls(mixer, &QL()), 0);
}

// Loaded on the module, a part plays its song sub-part: its mixer strip shows that table as the
// part page of the sub-part does, also while the part's own table holds values.
TEST_F(ShownValuesTest, TheModulesMixerStripShowsTheTableThePartPlays)
{
    LoadGmSongFor("Cantara");
    const int part = PartOfTrack(0);
    struct VALUE {
        const char* what;
        int entry;
        int partKnob;  // on the part page
        int mixerRow;  // of the part's strip
        int value;
    };
    constexpr VALUE kValues[] = {
        {"volume", 7, 0, 3, 100}, {"pan", 10, 1, 2, 40}, {"reverb", 91, 2, 0, 20}, {"chorus", 93, 3, 1, 0}};
    // The part's own table holds values (as table defaults would); the song's sub-part does not.
    for (const VALUE& v : kValues)
        Module().m_Parts[part]->SetControllerValue(v.entry, -1, v.value, false);
    CMiruvoView* page = Open(INSTRUMENT_SOUND_MODULE, VIEW_KIND_PART_MAIN, part, kFirstSubPart);
    CMiruvoView* mixer = Open(INSTRUMENT_SOUND_MODULE, VIEW_KIND_INSTRUMENT_PAGE, SOUND_MODULE_PAGE_MIXER);
    ASSERT_NE(nullptr, page);
    ASSERT_NE(nullptr, mixer);
    auto texts = [&](const VALUE& v) {
        return std::make_pair(
            std::string(page->GetKnob(v.partKnob)->GetText(&Module()).GetString()),
            std::string(mixer->GetKnob(part * kModuleMixerStripKnobs + v.mixerRow)->GetText(&Module()).GetString()));
    };
    for (const VALUE& v : kValues) {
        SCOPED_TRACE(v.what);
        const auto [onPage, onMixer] = texts(v);
        EXPECT_EQ(PANEL_UNSET_TEXT, onPage);
        EXPECT_EQ(onPage, onMixer);
    }
    GrabWindow(mixer->parentWidget(), "module-mixer-song-unset");
    // Once the sub-part holds a value, both show it.
    for (const VALUE& v : kValues)
        Module().m_Parts[part]->SetControllerValue(v.entry, kFirstSubPart, v.value + 5, false);
    for (const VALUE& v : kValues) {
        SCOPED_TRACE(v.what);
        const auto [onPage, onMixer] = texts(v);
        EXPECT_NE(PANEL_UNSET_TEXT, onPage);
        EXPECT_EQ(onPage, onMixer);
    }
}

// Loaded on the module, a part's Output, Mono/Poly and Octave chosen on its mixer strip, its page
// or its sub-part's page reach the module as the module's own parameters, and the part's page, its
// sub-part's page and its strip all show the value chosen.
TEST_F(ShownValuesTest, TheModulesPartSettingsChosenOnAnyPageReachItAndShowOnAll)
{
    LoadGmSongFor("Cantara");
    const int part = PartOfTrack(0);
    ASSERT_GT(Module().GetSubPartCount(part), 0);
    // The part's page (the part as a whole), its first sub-part's page and the mixer, one at a time.
    enum class On { Page, SubPage, Mixer };
    auto open = [&](On on) {
        CMiruvoView* view =
            on == On::Mixer ? Open(INSTRUMENT_SOUND_MODULE, VIEW_KIND_INSTRUMENT_PAGE, SOUND_MODULE_PAGE_MIXER)
                            : Open(INSTRUMENT_SOUND_MODULE, VIEW_KIND_PART_MAIN, part,
                                   on == On::Page ? -1 : kFirstSubPart);
        EXPECT_TRUE(view && (on == On::Mixer || view->GetSubPart() == (on == On::Page ? -1 : kFirstSubPart)));
        return view;
    };
    auto text = [&](On on, int display) {
        CMiruvoView* view = open(on);
        return view ? std::string(view->GetDisplay(on == On::Mixer ? ModuleMixerOutput(part) : display)
                                      ->GetText(&Module())
                                      .GetString())
                    : std::string("?");
    };
    struct Case {
        const char* item;
        On on;
        int display;  // on the part pages
        BYTE offset;  // of the module's part parameter
        int held;
        const char* shown;
    };
    const Case cases[] = {
        {"Dry Out (Parts)", On::Mixer, kModuleOutput, 0x29, 1, "Dry"},
        {"MFX Out", On::Page, kModuleOutput, 0x29, 0, "MFX"},
        {"Dry Out (Backing)", On::SubPage, kModuleOutput, 0x29, 3, "Dry"},
        {"Mono", On::Page, kModuleMonoPoly, 0x0D, 0, "Mono"},
        {"Poly", On::SubPage, kModuleMonoPoly, 0x0D, 1, "Poly"},
        {"+2", On::Page, kModuleOctave, 0x1B, 66, "+02 "},
        {"-1", On::SubPage, kModuleOctave, 0x1B, 63, "-01 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        CMiruvoView* view = open(c.on);
        ASSERT_NE(nullptr, view);
        const RECT r = view->GetDisplay(c.on == On::Mixer ? ModuleMixerOutput(part) : c.display)->GetRedrawRect();
        m_Cantara.ClearTrace();
        ASSERT_TRUE(PanelChooseItem(view, (r.left + r.right) / 2, (r.top + r.bottom) / 2, c.item));
        FlushModule();
        EXPECT_TRUE(m_Cantara.PartWritten(part, c.offset));
        EXPECT_EQ(c.held, m_Cantara.PartValue(part, c.offset));
        EXPECT_EQ(c.shown, text(On::Page, c.display));
        EXPECT_EQ(c.shown, text(On::SubPage, c.display));
        if (c.display == kModuleOutput)
            EXPECT_EQ(c.shown, text(On::Mixer, c.display));
    }
    if (CMiruvoView* page = open(On::Page))
        GrabWindow(page->parentWidget(), "module-song-part-settings");
    EXPECT_EQ(0u, m_Cantara.WrongChecksums());
}
