// The knobs of the effect boxes in the started program with the simulated QL-4m: on the effects
// page, the style parts' mixer and a song part's Misc page, each knob shows the value the arranger
// holds for the parameter its caption names, and turning it with the mouse changes that parameter
// on the arranger and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "app/arranger/ArrangerPages.h"
#include "app/shared/OperationMode.h"
#include "app/instruments/CInstrumentPart.h"
#include "data/panel/Panel.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/app/ui/panel/PanelMouse.h"

namespace {

// The effect blocks a box shows.
enum class Box { Mfx, ToneReverb, ToneChorus, SongReverb, SongChorus };

// A parameter of a block as the arranger's effect types order it, with the caption a panel gives it
// and its address: the MFX and the tone parts' reverb and chorus at 18 00 (block) (address) of the
// arranger's own data, the reverb's parameters from 1 on as four nibbles (for the types up to
// Stage 2); the song and style parts' reverb and chorus in the GS block 40 01.
struct PARAMETER {
    const char* caption;
    int parameter;
    BYTE address;
    bool nibbles = false;
};
constexpr PARAMETER kMfxParameters[3] = {{"LEVEL", 0, 0x01}, {"CHORUS", 1, 0x02}, {"REVERB", 2, 0x03}};
constexpr PARAMETER kToneReverbParameters[2] = {{"LEVEL", 0, 0x01}, {"TIME", 1, 0x03, true}};
// From Hall 1 on the reverb's parameters start four bytes further.
constexpr int kFirstHall = 4;
constexpr PARAMETER kToneHallParameters[2] = {{"LEVEL", 0, 0x01}, {"TIME", 1, 0x07, true}};
constexpr PARAMETER kToneChorusParameters[1] = {{"LEVEL", 0, 0x01}};
constexpr PARAMETER kSongReverbParameters[5] = {
    {"LEVEL", 0, 0x33}, {"TIME", 1, 0x34}, {"FEEDBACK", 2, 0x35}, {"PRE DELAY", 3, 0x37}, {"PRE-LPF", 4, 0x32}};
constexpr PARAMETER kSongChorusParameters[8] = {{"LEVEL", 0, 0x3A},     {"DEPTH", 1, 0x3E}, {"FEEDBACK", 2, 0x3B},
                                                {"DELAY", 3, 0x3C},     {"RATE", 4, 0x3D},  {"PRE-LPF", 5, 0x39},
                                                {"TO REVERB", 6, 0x3F}, {"TO DELAY", 7, 0x40}};

template <size_t N>
const PARAMETER* Named(const PARAMETER (&list)[N], const std::string& caption)
{
    for (const PARAMETER& p : list)
        if (caption == p.caption)
            return &p;
    return nullptr;
}

const PARAMETER* NamedIn(Box box, const std::string& caption, int toneReverbType)
{
    switch (box) {
    case Box::Mfx:
        return Named(kMfxParameters, caption);
    case Box::ToneReverb:
        return toneReverbType >= kFirstHall ? Named(kToneHallParameters, caption)
                                            : Named(kToneReverbParameters, caption);
    case Box::ToneChorus:
        return Named(kToneChorusParameters, caption);
    case Box::SongReverb:
        return Named(kSongReverbParameters, caption);
    case Box::SongChorus:
        return Named(kSongChorusParameters, caption);
    }
    return nullptr;
}

bool InGsBlock(Box box)
{
    return box == Box::SongReverb || box == Box::SongChorus;
}

// A knob of a page: the box it belongs to and its place in the box (its caption from the picture),
// or, in the Misc page's signal flow, the parameter its caption there names.
struct KNOB {
    const char* what;
    int index;
    Box box;
    int key;
    int place;               // in the box, left to right; -1: the caption below
    const char* caption = nullptr;
};

std::string CaptionOf(const KNOB& k)
{
    if (k.place < 0)
        return k.caption;
    switch (k.box) {
    case Box::Mfx:
        return PANEL_MFX_KNOB_CAPTIONS[k.place];
    case Box::ToneReverb:
    case Box::SongReverb:
        return PANEL_REVERB_KNOB_CAPTIONS[k.place];
    case Box::ToneChorus:
    case Box::SongChorus:
        return PANEL_CHORUS_KNOB_CAPTIONS[k.place];
    }
    return "";
}

struct PAGE {
    const char* what;
    int kind;
    int part;
    std::vector<KNOB> knobs;
    const char* shot;
    std::vector<int> hidden = {};  // knobs its blocks do not use
    int toneReverbType = -1;       // the type chosen for the tone reverb first; -1 as it is
};

// The knobs of the three style MFX boxes laid out with six slots a row from the knob base.
std::vector<KNOB> StyleMfxKnobs(int base)
{
    std::vector<KNOB> knobs;
    static constexpr int kKeys[3] = {QL_CODE_MFX_A, QL_CODE_MFX_B, QL_CODE_MFX_C};
    static constexpr int kSlots[3] = {3, 4, 5};
    static const char* const kNames[3] = {"MFX A", "MFX B", "MFX C"};
    for (int m = 0; m < 3; ++m)
        for (int k = 0; k < 3; ++k)
            knobs.push_back({kNames[m], base + 6 * k + kSlots[m], Box::Mfx, kKeys[m], k});
    return knobs;
}

std::vector<KNOB> ReverbChorusKnobs(int base)
{
    return {{"reverb", base, Box::SongReverb, QL_CODE_SONG_REVERB, 0},
            {"reverb", base + 1, Box::SongReverb, QL_CODE_SONG_REVERB, 1},
            {"chorus", base + 2, Box::SongChorus, QL_CODE_SONG_CHORUS, 0},
            {"chorus", base + 3, Box::SongChorus, QL_CODE_SONG_CHORUS, 1}};
}

// The effects page's boxes of the tone parts: MFX 1, and the reverb and chorus, whose chorus types
// have no second level.
std::vector<KNOB> ToneKnobs()
{
    return {{"MFX 1", 0, Box::Mfx, QL_CODE_MFX_1, 0},
            {"MFX 1", 6, Box::Mfx, QL_CODE_MFX_1, 1},
            {"MFX 1", 12, Box::Mfx, QL_CODE_MFX_1, 2},
            {"tone reverb", 42, Box::ToneReverb, QL_CODE_TONE_REVERB, 0},
            {"tone reverb", 43, Box::ToneReverb, QL_CODE_TONE_REVERB, 1},
            {"tone chorus", 44, Box::ToneChorus, QL_CODE_TONE_CHORUS, 0}};
}

std::vector<KNOB> Join(std::vector<KNOB> a, const std::vector<KNOB>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The Misc page's knobs: its MFX box and reverb and chorus boxes, and the levels in its signal
// flow.
std::vector<KNOB> MiscKnobs(int mfx)
{
    const std::vector<KNOB> knobs = {
        {"MFX box", 10, Box::Mfx, mfx, 0},
        {"MFX box", 11, Box::Mfx, mfx, 1},
        {"MFX box", 12, Box::Mfx, mfx, 2},
        {"signal flow: MFX level", 20, Box::Mfx, mfx, -1, "LEVEL"},
        {"signal flow: MFX to chorus", 22, Box::Mfx, mfx, -1, "CHORUS"},
        {"signal flow: MFX to reverb", 21, Box::Mfx, mfx, -1, "REVERB"},
        {"signal flow: chorus level", 23, Box::SongChorus, QL_CODE_SONG_CHORUS, -1, "LEVEL"},
        {"signal flow: reverb level", 24, Box::SongReverb, QL_CODE_SONG_REVERB, -1, "LEVEL"},
    };
    return Join(knobs, ReverbChorusKnobs(13));
}

class EffectKnobsTest : public ArrangerProgramTest {
protected:
    CInstrumentApplication* App() { return &m_App->m_App; }

    // Distinct values in every parameter of the block, sent to the arranger as the configuration
    // sends a block.
    void GiveValues(int key, int first)
    {
        CEffectUnit* unit = QL().GetEffectBlockByType(key);
        ASSERT_NE(nullptr, unit);
        {
            auto data = QL().LockData();
            for (int p = 0; p < 8; ++p)
                unit->SetParameter(p, first + p);
        }
        QL().SendEffect(key, -1, true, true, 0, App(), 0, nullptr);
    }

    // The parameter's bytes holding the value, as the peer's memory lines.
    std::vector<std::string> Lines(const KNOB& k, const PARAMETER& p, int value)
    {
        std::vector<BYTE> bytes{static_cast<BYTE>(value)};
        if (p.nibbles) {
            const int v = value + 0x8000;
            bytes = {static_cast<BYTE>(v >> 12 & 0x0F), static_cast<BYTE>(v >> 8 & 0x0F),
                     static_cast<BYTE>(v >> 4 & 0x0F), static_cast<BYTE>(v & 0x0F)};
        }
        std::vector<std::string> lines;
        char line[40];
        for (size_t i = 0; i < bytes.size(); ++i) {
            const unsigned address = p.address + static_cast<unsigned>(i);
            if (InGsBlock(k.box))
                std::snprintf(line, sizeof(line), "gs 40 01 %02X %02X", address, static_cast<unsigned>(bytes[i]));
            else
                std::snprintf(line, sizeof(line), "own 18 00 %02X %02X %02X", static_cast<unsigned>(k.key), address,
                              static_cast<unsigned>(bytes[i]));
            lines.push_back(line);
        }
        return lines;
    }
    // The value the arranger holds for the parameter; -1 when nothing came.
    int Held(const KNOB& k, const PARAMETER& p)
    {
        auto byte = [&](int i) {
            const BYTE address = static_cast<BYTE>(p.address + i);
            return InGsBlock(k.box) ? m_QL.GsByte(0x40, 0x01, address)
                                    : m_QL.OwnByte(0x18, 0x00, static_cast<BYTE>(k.key), address);
        };
        if (!p.nibbles)
            return byte(0);
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            if (byte(i) < 0)
                return -1;
            value = value << 4 | byte(i);
        }
        return value - 0x8000;
    }

    // Turns the knob up by steps with the mouse, as the user drags it: a move up.
    void Turn(CMiruvoView* view, CPanelKnob* knob, int steps)
    {
        int x = 0, y = 0, w = 0, h = 0;
        knob->GetBounds(&x, &y, &w, &h);
        const int cx = x + w / 2;
        const int cy = y + h / 2;
        PanelPress(view, cx + 5, cy + steps / 2);
        Settle();
        PanelMove(view, cx + 5, cy + steps / 2 - steps);
        Settle();
        PanelRelease(view, cx + 5, cy + steps / 2 - steps);
        Settle();
    }

    // Distinct values in the blocks the pages show, the part given an MFX, then each page's knobs
    // read and turned.
    void CheckKnobs(int part, int mfx, const std::vector<PAGE>& pages)
    {
        QL().m_Parts[part]->SetControllerValue(PART_PARAMETER_EFFECT_MODULE, -1, mfx, false);
        int first = 10;
        for (int key : {QL_CODE_MFX_1, QL_CODE_TONE_REVERB, QL_CODE_TONE_CHORUS, QL_CODE_MFX_A, QL_CODE_MFX_B,
                        QL_CODE_MFX_C, QL_CODE_SONG_REVERB, QL_CODE_SONG_CHORUS}) {
            GiveValues(key, first);
            first += 10;
        }
        Flush();
        for (const PAGE& page : pages) {
            SCOPED_TRACE(page.what);
            if (page.toneReverbType >= 0) {
                // As the type display's menu chooses it.
                QL().SelectEffectType(QL_CODE_TONE_REVERB, -1, page.toneReverbType, true, true, true, nullptr, App(),
                                      1);
                Flush();
            }
            const int toneReverbType = QL().GetEffectUnit(QL_UNIT_TONE_REVERB).m_Type;
            CMiruvoView* view = OpenPage(page.kind, page.part);
            ASSERT_NE(nullptr, view);
            for (int hidden : page.hidden) {
                ASSERT_NE(nullptr, view->GetKnob(hidden));
                EXPECT_FALSE(view->GetKnob(hidden)->IsVisible()) << hidden;
            }
            for (const KNOB& k : page.knobs) {
                const std::string caption = CaptionOf(k);
                SCOPED_TRACE(std::string(k.what) + ", knob " + std::to_string(k.index) + " \"" + caption + "\"");
                const PARAMETER* p = NamedIn(k.box, caption, toneReverbType);
                ASSERT_NE(nullptr, p);
                CPanelKnob* knob = view->GetKnob(k.index);
                ASSERT_NE(nullptr, knob);
                ASSERT_TRUE(knob->IsVisible());
                const int held = Held(k, *p);
                ASSERT_GE(held, 0);
                EXPECT_EQ(held, knob->GetValue());

                const std::set<std::string> before = Memory();
                Turn(view, knob, 6);
                Flush();
                EXPECT_EQ(held + 6, Held(k, *p));
                EXPECT_EQ(held + 6, knob->GetValue());
                // Only the parameter's bytes changed.
                const std::vector<std::string> lines = Lines(k, *p, held + 6);
                std::vector<std::string> changed;
                for (const std::string& line : Memory())
                    if (!before.count(line))
                        changed.push_back(line);
                EXPECT_FALSE(changed.empty());
                for (const std::string& line : changed)
                    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), line)) << line;
            }
            GrabWindow(view, page.shot);
        }
        EXPECT_EQ(0u, m_QL.WrongChecksums());
    }

    std::set<std::string> Memory()
    {
        const std::vector<std::string> lines = m_QL.MemoryLines();
        return std::set<std::string>(lines.begin(), lines.end());
    }
};

} // namespace

TEST_F(EffectKnobsTest, EachEffectKnobShowsAndTurnsTheParameterItsCaptionNames)
{
    // A style part (not the drums) playing through MFX B.
    const int part = 4;
    ASSERT_EQ(PART_KIND_STYLE, QL().m_Parts[part]->m_Kind.load());
    CheckKnobs(part, QL_CODE_MFX_B,
               {{"effects page, song and style parts", VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_EFFECTS,
                 Join(StyleMfxKnobs(0), ReverbChorusKnobs(46)), "effects-page-knobs"},
                {"effects page, tone parts", VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_EFFECTS, ToneKnobs(),
                 "effects-page-tone-knobs", {45}},
                {"effects page, tone parts, a hall reverb", VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_EFFECTS,
                 ToneKnobs(), "effects-page-tone-hall-knobs", {45}, kFirstHall},
                {"mixer of the style parts", VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_STYLE_MIXER,
                 Join(StyleMfxKnobs(96), ReverbChorusKnobs(118)), "style-mixer-knobs"},
                {"Misc page of a style part", VIEW_KIND_PART_MISC, part, MiscKnobs(QL_CODE_MFX_B),
                 "style-part-misc-knobs"}});
}

class EffectKnobsSongsTest : public EffectKnobsTest {
protected:
    int StartMode() const override { return OPERATION_MODE_SONGS_INSTRUMENT; }
};

TEST_F(EffectKnobsSongsTest, EachEffectKnobOfASongPartShowsAndTurnsTheParameterItsCaptionNames)
{
    const int part = 3;
    ASSERT_EQ(PART_KIND_SONG, QL().m_Parts[part]->m_Kind.load());
    CheckKnobs(part, QL_CODE_MFX_C,
               {{"Misc page of a song part", VIEW_KIND_PART_MISC, part, MiscKnobs(QL_CODE_MFX_C),
                 "song-part-misc-knobs"}});
}
