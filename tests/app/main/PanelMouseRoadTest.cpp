// The mouse on the panel pages of the started program with the simulated instruments: a click on
// a selector display (a song part's sub-part cell, a sound of the list) shows what it chose and
// ends nothing; the release ends the drag of every knob, so that a move without the button sends
// nothing; and a knob turns up when dragged up wherever the mouse took hold of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/SoundModule.h"
#include "tests/app/main/BothInstrumentsProgram.h"
#include "tests/app/main/GmDrumSong.h"
#include "tests/app/main/PanelControlSteps.h"
#include "tests/app/main/SoundModuleProgram.h"

namespace {

std::string Hex(const std::vector<std::vector<BYTE>>& messages)
{
    std::string text;
    for (const std::vector<BYTE>& m : messages) {
        for (BYTE b : m) {
            char hex[4];
            std::snprintf(hex, sizeof(hex), "%02X ", b);
            text += hex;
        }
        text += "| ";
    }
    return text;
}

// ---- A click on a selector display ------------------------------------------------------------------

class SelectorClickTest : public BothInstrumentsProgramTest {
protected:
    CMiruvoView* Open(int instrumentId, int kind, int part, int subPart = -1)
    {
        CMiruvoView* view = OpenPanelPage(m_App->GetCommands()->GetPanels(), instrumentId, kind, part, subPart);
        Settle();
        return view;
    }
    // The visible selector displays of the page that hold a choice (a sub-part, a sound).
    static std::vector<int> Selectors(CMiruvoView* view)
    {
        std::vector<int> found;
        for (int i = 0; i < view->GetDisplayCount(); ++i) {
            CPanelDisplay* d = view->GetDisplay(i);
            const int type = d->GetDisplayType();
            if (d->IsVisible() && d->GetValue() >= 0 &&
                (type == PANEL_DISPLAY_SELECTOR_9 || type == PANEL_DISPLAY_SELECTOR_10 ||
                 type == PANEL_DISPLAY_SELECTOR_11))
                found.push_back(i);
        }
        return found;
    }
};

} // namespace

// A song on each instrument: Part 1's page lists its sub-parts; a click on the cell of sub-part A
// shows Part 1-A, and a click on each sound of that page's list gives the instrument that sound.
TEST_F(SelectorClickTest, ASubPartCellOfASongPartShowsTheSubPartAndEverySoundOfItsListReachesTheInstrument)
{
    for (const auto& [name, id] : {std::pair<const char*, int>{"QL", INSTRUMENT_QL_4M},
                                   std::pair<const char*, int>{"Cantara", INSTRUMENT_SOUND_MODULE}}) {
        SCOPED_TRACE(name);
        LoadGmFileFor(WriteEightTrackGmSong(m_Vexa), name);
        CInstrument& instrument = id == INSTRUMENT_SOUND_MODULE ? Module() : static_cast<CInstrument&>(QL());
        const int part = Player().GetSong()->m_Tracks[0].m_PartIndex;
        ASSERT_GE(instrument.GetSubPartCount(part), 1);
        CMiruvoView* view = Open(id, VIEW_KIND_PART_MAIN, part);
        ASSERT_NE(nullptr, view);
        ASSERT_EQ(-1, view->GetSubPart());
        // The one cell of the list of sub-parts: sub-part A.
        const std::vector<int> cells = Selectors(view);
        ASSERT_EQ(1u, cells.size());
        ASSERT_EQ(0, view->GetDisplay(cells[0])->GetValue());
        ASSERT_TRUE(PanelSelectorStep(view, view->GetDisplay(cells[0])).Made);
        CPanelWindows* panels = m_App->GetCommands()->GetPanels();
        const int instrumentId = id;
        ASSERT_TRUE(
            SettleUntil([&] { return panels->FindInstrumentView(instrumentId, VIEW_KIND_PART_MAIN, part, 0); }));
        view = panels->FindInstrumentView(id, VIEW_KIND_PART_MAIN, part, 0);
        ASSERT_TRUE(view->BindPage());
        EXPECT_EQ(0, view->GetSubPart());

        // Part 1-A's list of sounds: each one clicked becomes the sub-part's sound on the instrument.
        const size_t sounds = Selectors(view).size();
        ASSERT_GT(sounds, 0u);
        for (size_t k = 0; k < sounds; ++k) {
            view = Open(id, VIEW_KIND_PART_MAIN, part, 0);
            ASSERT_NE(nullptr, view);
            const std::vector<int> list = Selectors(view);
            ASSERT_LT(k, list.size());
            CPanelDisplay* display = view->GetDisplay(list[k]);
            // The arranger's list holds the sounds' keys, the module's their numbers.
            const SOUND_TYPE* sound = id == INSTRUMENT_SOUND_MODULE ? instrument.GetSound(display->GetValue())
                                                                    : instrument.FindSoundByKey(display->GetValue(), true);
            ASSERT_NE(nullptr, sound);
            SCOPED_TRACE(std::string("sound ") + sound->Name);
            ASSERT_TRUE(PanelSelectorStep(view, display).Made);
            const std::string chosen = sound->Name;
            WaitUntil([this] { FlushBoth(); }, [&] { return HeldSoundName(instrumentId, part) == chosen; });
            EXPECT_EQ(HeldSoundName(id, part), chosen);
        }
    }
    EXPECT_EQ(0u, m_QL.WrongChecksums());
    EXPECT_EQ(0u, m_Cantara.WrongChecksums());
}

// ---- The release ends the drag ------------------------------------------------------------------------

namespace {

// Play Styles: the tone parts and the style parts.
class KnobReleaseTest : public ArrangerProgramTest {};

constexpr int kUp1 = 16;

} // namespace

// UP 1 Misc and a style part's Misc: each knob pressed, dragged up 15 units (down near its top)
// and let go, then the mouse moved 60 units down-left without a button: the knob is let go, and the
// move sends the arranger nothing. The button goes up over the view (the view gets the release) or
// outside the window (the view gets no release: the first move without the button ends the drag).
TEST_F(KnobReleaseTest, AReleaseLetsEveryKnobOfAMiscPageGoAndAPlainMoveSendsNothing)
{
    const int style = FirstStylePart();
    ASSERT_LT(style, QL().m_PartCount);
    auto quiet = [this] { ASSERT_TRUE(PanelQuiet([this] { Flush(); }, {&m_QL})); };
    for (const bool overView : {true, false}) {
        SCOPED_TRACE(overView ? "released over the view" : "released outside the window");
        for (int part : {kUp1, style}) {
            SCOPED_TRACE("part " + std::to_string(part));
            CMiruvoView* view = OpenPage(VIEW_KIND_PART_MISC, part);
            ASSERT_NE(nullptr, view);
            int dragged = 0;
            for (int i = 0; i < view->GetKnobCount(); ++i) {
                CPanelKnob* knob = view->GetKnob(i);
                if (!knob->IsVisible() || !knob->IsBound())
                    continue;
                SCOPED_TRACE("knob " + std::to_string(i));
                const POINT c = PanelKnobCentre(knob);
                const int dy = knob->GetValue() > knob->GetMaximum() - 15 ? 15 : -15;
                PanelPress(view, c.x, c.y);
                ASSERT_EQ(knob, view->GetTrackedKnob());
                PanelMove(view, c.x, c.y + dy);
                if (overView) {
                    PanelRelease(view, c.x, c.y + dy);
                    EXPECT_EQ(nullptr, view->GetTrackedKnob());
                    EXPECT_FALSE(knob->IsHighlighted());
                }
                quiet();
                ++dragged;
                const std::vector<std::string> held = m_QL.MemoryLines();
                m_QL.ClearTrace();
                for (int step = 1; step <= 6; ++step)
                    PanelPlainMove(view, c.x - 10 * step, c.y + dy + 10 * step);
                EXPECT_EQ(nullptr, view->GetTrackedKnob());
                EXPECT_FALSE(knob->IsHighlighted());
                quiet();
                EXPECT_TRUE(PanelSettingMessages(m_QL.Received()).empty()) << Hex(m_QL.Received());
                EXPECT_TRUE(m_QL.Written().empty()) << ::testing::PrintToString(m_QL.Written());
                EXPECT_EQ(held, m_QL.MemoryLines());
            }
            EXPECT_GE(dragged, 10);
            if (overView)
                GrabWindow(view, part == kUp1 ? "up1-misc-after-release" : "style-part-misc-after-release");
        }
    }
}

// ---- Knobs turn up when dragged up ------------------------------------------------------------------

namespace {

// The module alone, in the Sound Module mode and in Editor Songs.
class ModuleKnobDirectionTest : public SoundModuleProgramTest, public ::testing::WithParamInterface<int> {
protected:
    int StartMode() const override { return GetParam(); }

    CMiruvoView* Open(int kind, int page)
    {
        return OpenPanelPage(Panels(), INSTRUMENT_SOUND_MODULE, kind, page);
    }
    // The module's last value of the controller that the knob's part value is, after a drag by dy
    // units taken at the offset from the knob's centre, once it is the expected one or a generous
    // while has passed.
    int Dragged(CMiruvoView* view, CPanelKnob* knob, POINT offset, int dy, int expected)
    {
        const POINT c = PanelKnobCentre(knob);
        const POINT at{c.x + offset.x, c.y + offset.y};
        PanelPress(view, at.x, at.y);
        EXPECT_EQ(knob, view->GetTrackedKnob());
        PanelMove(view, at.x, at.y + dy);
        PanelRelease(view, at.x, at.y + dy);
        const int part = knob->GetBinding().GetPart();
        const int controller = knob->GetBinding().GetEntry();
        const DWORD deadline = timeGetTime() + 10000;
        while (m_Cantara.Controller(part, controller) != expected && timeGetTime() < deadline) {
            Settle();
            QThread::msleep(2);
        }
        return m_Cantara.Controller(part, controller);
    }
};

} // namespace

// Part 01's tone knobs and every knob of the mixer, each taken left and right of its centre, above
// and below it: a drag down lowers the controller the module holds, a drag up raises it.
TEST_P(ModuleKnobDirectionTest, EveryKnobOfTheModulesPagesTurnsUpWhenDraggedUp)
{
    struct PAGE {
        const char* what;
        int kind, page;
    };
    for (const PAGE& page : {PAGE{"Part 01", VIEW_KIND_PART_MAIN, 0},
                             PAGE{"Mixer", VIEW_KIND_INSTRUMENT_PAGE, SOUND_MODULE_PAGE_MIXER}}) {
        SCOPED_TRACE(page.what);
        CMiruvoView* view = Open(page.kind, page.page);
        ASSERT_NE(nullptr, view);
        int turned = 0;
        for (int i = 0; i < view->GetKnobCount(); ++i) {
            CPanelKnob* knob = view->GetKnob(i);
            if (!knob->IsVisible() || !knob->IsBound())
                continue;
            SCOPED_TRACE("knob " + std::to_string(i) + ", controller " +
                         std::to_string(knob->GetBinding().GetEntry()));
            for (POINT offset : {POINT{-8, -8}, POINT{8, -8}, POINT{-8, 8}, POINT{8, 8}}) {
                SCOPED_TRACE(::testing::Message() << "taken at " << offset.x << ", " << offset.y);
                // Down first from the upper half, up first from the lower half.
                int expected = knob->GetValue();
                for (int dy : expected > 63 ? std::vector<int>{12, -7} : std::vector<int>{-7, 12}) {
                    expected = std::clamp(expected - dy, 0, 127);
                    EXPECT_EQ(expected, Dragged(view, knob, offset, dy, expected)) << (dy < 0 ? "up" : "down");
                }
            }
            ++turned;
        }
        EXPECT_GE(turned, 12);
    }
    EXPECT_EQ(0u, m_Cantara.WrongChecksums());
}

INSTANTIATE_TEST_SUITE_P(Modes, ModuleKnobDirectionTest,
                         ::testing::Values(OPERATION_MODE_SOUND_MODULE, OPERATION_MODE_SONG_EDITOR),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == OPERATION_MODE_SOUND_MODULE ? std::string("SoundModule")
                                                                             : std::string("EditorSongs");
                         });
