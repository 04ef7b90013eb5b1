// Values on the panel pages of the started program with both simulated instruments and a song
// loaded: a value that the table does not hold (nothing sent or received it) reads "---" on every
// page, and the module's mixer strip shows the table its part page shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/arranger/ArrangerPages.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SoundModule.h"
#include "app/ui/panel/PanelDrawing.h"
#include "tests/app/main/BothInstrumentsProgram.h"

namespace {

constexpr int kModuleMixerStripKnobs = 4;  // reverb, chorus, pan, volume from the top
constexpr int kFirstSubPart = 0;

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
