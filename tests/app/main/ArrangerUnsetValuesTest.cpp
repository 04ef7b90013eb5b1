// Values of an arranger part that nothing has set yet (its table's unset byte), in the started
// program with the simulated QL-4m: the style mixer shows them as unset, as the sound module's
// pages do, not as raw numbers.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>

#include "app/arranger/ArrangerPages.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/ui/panel/PanelDrawing.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/app/ui/panel/PanelMouse.h"

namespace {

constexpr int kDrums = 9;  // the style mixer's first strip, selected as the page opens
// The table rows of the controllers the mixer shows.
constexpr int kVolume = 7;
constexpr int kPan = 10;
constexpr int kReverb = 91;
constexpr int kChorus = 93;

// The selected part's volume, pan, reverb and chorus in the page's detail line.
constexpr RECT kDetailValues[4] = {{448, 32, 488, 57}, {528, 32, 578, 57}, {607, 32, 663, 57}, {705, 32, 750, 57}};

class ArrangerUnsetValuesTest : public ArrangerProgramTest {
protected:
    // The pixels of the page's text colour in each of the detail line's values, as drawn now.
    static std::vector<int> DetailInk(CMiruvoView* view)
    {
        const QImage image = RenderPanel(view);
        std::vector<int> ink;
        for (const RECT& r : kDetailValues)
            ink.push_back(CountPanelPixels(image, view, r, [](const QColor& c) {
                return c.blue() > 200 && c.red() < 160 && c.green() > 110;
            }));
        return ink;
    }
    // Entries of the part's default table defined with a value, or (LUT_UNSET) as the table holds
    // them before anything set them.
    void Define(int part, std::initializer_list<int> entries, BYTE value)
    {
        PART_LUT* lut = QL().m_Parts[part]->GetPartLut();
        ASSERT_NE(nullptr, lut);
        CPartLutLock lock(lut);
        for (int entry : entries) {
            lut->DefaultSubPart.DefinedValues[entry] = value;
            lut->DefaultSubPart.DefinedFlags[entry] = value == LUT_UNSET ? 0 : 1;
        }
    }
};

} // namespace

TEST_F(ArrangerUnsetValuesTest, TheStyleMixerShowsValuesNothingSetAsUnset)
{
    CMiruvoView* mixer = OpenPage(VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_STYLE_MIXER);
    ASSERT_NE(nullptr, mixer);
    ASSERT_EQ(kDrums, QL().GetStyleListPosition(ARRANGER_PAGE_STYLE_MIXER));
    // The detail line with three digits each (the pan at L34), then with nothing set: three dashes
    // take far less ink than three digits.
    Define(kDrums, {kPan}, 30);
    const std::vector<int> set = DetailInk(mixer);
    Define(kDrums, {kVolume, kPan, kReverb, kChorus}, LUT_UNSET);
    const std::vector<int> unset = DetailInk(mixer);
    const char* const names[4] = {"volume", "pan", "reverb", "chorus"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_GT(set[i], 0) << names[i];
        EXPECT_LT(unset[i] * 2, set[i]) << names[i];
    }
    struct Case {
        const char* what;
        int knob;
    };
    // The strip's chorus, reverb and pan knobs.
    const Case cases[] = {{"chorus", kDrums}, {"reverb", kDrums + 32}, {"pan", kDrums + 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPanelKnob* knob = mixer->GetKnob(c.knob);
        ASSERT_NE(nullptr, knob);
        ASSERT_TRUE(knob->IsVisible());
        EXPECT_STREQ(PANEL_UNSET_TEXT, knob->GetText(&QL()).GetString());
    }
    // A part whose values are set shows them.
    CPanelKnob* bassPan = mixer->GetKnob(1 + 64);
    ASSERT_NE(nullptr, bassPan);
    EXPECT_NE(std::string(PANEL_UNSET_TEXT), bassPan->GetText(&QL()).GetString());

    // Held, the pan knob shows its text in the detail line.
    int x = 0, y = 0, width = 0, height = 0;
    mixer->GetKnob(kDrums + 64)->GetBounds(&x, &y, &width, &height);
    PanelPress(mixer, x + width / 2, y + height / 2);
    Settle();
    Grab("style-mixer-unset");
    PanelRelease(mixer, x + width / 2, y + height / 2);
    Settle();
    GrabWindow(mixer, "style-mixer-unset-page");
}
