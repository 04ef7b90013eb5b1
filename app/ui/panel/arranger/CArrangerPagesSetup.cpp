// CArrangerPages: subpage 8, the arranger's setup: sound mode, part initialisation, channel
// messages and local control, the receive switches and channels of the tone, style and song parts,
// the General MIDI and GS system messages, the system and tone controller assignments, split and
// Harmovia, the mastering equalizer and compressor, master volume, tune and transpose.
#include "app/ui/panel/arranger/CArrangerPages.h"

#include <algorithm>

#include "app/arranger/CInstrumentQL.h"
#include "app/arranger/Mastering.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/CPanelWindows.h"
#include "platform/gdi/CDC.h"

namespace {

// Control indexes are counted separately per control type, so a number can occur twice: 0 is both
// a switch (kHarmoviaSwitch) and a display (kHarmoviaMode), and 4 is the compressor's switch as
// well as the equalizer's preset display. kHarmoviaPart is a part number of the arranger, not a
// control.
constexpr int kHarmoviaSwitch = 0;
constexpr int kEqualizerSwitch = 3;
constexpr int kCompressorSwitch = 4;
constexpr int kMasteringEqSwitch = 5;
constexpr int kMasteringCompSwitch = 6;
constexpr int kHarmoviaMode = 0;
constexpr int kEqualizerPreset = 4;
constexpr int kCompressorPreset = 9;
constexpr int kToneControllersFlag = 18;
constexpr int kHarmoviaPart = 22;

// A hot spot's index in the view, which is also the number ArrangerSetupPageMouse receives for it,
// and the rectangle it answers in.
struct SPOT {
    int Index;
    RECT Area;
};
// The rows need not follow index order, since the layout looks a spot up by its Index. The 23 rows
// use the indexes 0 to 22 once each. A new row also needs a case or a kGroupSpots row for the
// mouse handler, which otherwise returns 1 for it.
constexpr SPOT kSpots[] = {
    {6, {59, 110, 99, 135}},    {22, {190, 110, 230, 135}}, {7, {282, 110, 320, 135}},
    {8, {347, 110, 385, 135}},  {5, {412, 110, 459, 135}},  {2, {282, 332, 320, 357}},
    {0, {282, 376, 320, 401}},  {1, {347, 376, 385, 401}},  {3, {412, 332, 459, 357}},
    {4, {412, 376, 459, 401}},  {9, {347, 194, 385, 219}},  {10, {347, 241, 385, 266}},
    {11, {412, 241, 459, 266}}, {17, {59, 194, 99, 219}},   {18, {59, 241, 99, 266}},
    {20, {125, 194, 165, 219}}, {19, {125, 241, 165, 266}}, {21, {190, 241, 230, 266}},
    {12, {59, 332, 99, 357}},   {13, {59, 376, 99, 401}},   {15, {125, 332, 165, 357}},
    {14, {125, 376, 165, 401}}, {16, {190, 376, 230, 401}},
};

// The receive hot spots: the part group (0 song, 1 style, 2 tone), the receive value, whether the
// receive channels are set too, and the message kind with its fourth value.
struct GROUP_SPOT {
    int Index;
    int Group;
    int Rx;
    bool InitChannels;
    int Kind;
    int Value4;
};
// Rows for the spots 9 to 21. Spots 12 and 15 make the same change to the tables, style receive
// off, and differ just in the message, kind 420 with 24 against kind 419 with 0. Spots 17 and 20
// are such a pair for the tone parts.
constexpr GROUP_SPOT kGroupSpots[] = {
    {9, 0, 0, false, 422, 0},  {10, 0, 1, false, 422, 0}, {11, 0, 1, true, 422, 0},
    {12, 1, 0, false, 420, 24}, {13, 1, 1, false, 420, 24}, {15, 1, 0, false, 419, 0},
    {14, 1, 1, false, 419, 0}, {16, 1, 1, true, 419, 0},  {17, 2, 0, false, 417, 24},
    {18, 2, 1, false, 417, 24}, {20, 2, 0, false, 416, 0}, {19, 2, 1, false, 416, 0},
    {21, 2, 1, true, 416, 210569},
};

void Font17(CPanelDisplay* d)
{
    d->SetFont(100, 150, 255, 245, 245, 0, 17);
}

void Font22(CPanelDisplay* d)
{
    d->SetFont(100, 150, 255, 245, 245, 0, 22);
}

// Places a knob, makes it visible and hands it back so that the caller can bind it. Null means
// that the view has no knob of that index, and the callers then skip it.
CPanelKnob* PlaceKnob(CMiruvoView* view, int index, int x, int y, int height, const RECT& text, int textX, int textY)
{
    CPanelKnob* knob = view->GetKnob(index);
    if (!knob)
        return nullptr;
    knob->SetPosition(x, y, 22);
    knob->SetFont(100, 150, 255, 245, 245, 0, height);
    knob->SetTextRect(text.left, text.top, text.right, text.bottom, textX, textY);
    knob->SetValueTextMode(1, 1);
    knob->SetVisible(1);
    return knob;
}

// Whether both bytes of the equalizer (or the compressor) are on, and its mastering byte.
void MasteringState(CInstrumentQL* arranger, bool compressor, bool* mastering, bool* both)
{
    // The lock is held until the return, so the two bytes are read as a matching pair and not
    // across a change made under the same lock.
    auto data = arranger->LockData();
    const BYTE section = compressor ? arranger->m_MasteringCompressor.SectionSwitch
                                    : arranger->m_MasteringEqualizer.SectionSwitch;
    // Switch counts just while SectionSwitch is 1. With SectionSwitch 0 and Switch 1 both results
    // are false; with 1 and 0 mastering is true and both is false.
    const BYTE on = compressor ? arranger->m_MasteringCompressor.Switch : arranger->m_MasteringEqualizer.Switch;
    *mastering = section == 1;
    *both = section == 1 && on == 1;
}

// Reads the mode under the data lock and returns a copy. The page shows the tone controllers for 1
// and draws a picture in their place for 0.
int ToneControlMode(CInstrumentQL* arranger)
{
    auto data = arranger->LockData();
    return arranger->m_ToneControlMode;
}

// The receive switches (and channels) of a part group in the default tables.
void SetGroupReceive(CInstrumentQL* arranger, int group, int rx, bool initChannels)
{
    for (int p = 0; p < arranger->m_PartCount; ++p) {
        // A missing part array or an empty slot is passed over and the walk goes on.
        CInstrumentPart* part = arranger->m_Parts ? arranger->m_Parts[p] : nullptr;
        if (!part)
            continue;
        // Group 0 picks the song parts and 1 the style parts; any other number counts as tone.
        const bool member = group == 0 ? arranger->IsSongPart(p)
                            : group == 1 ? arranger->IsStylePart(p)
                                         : arranger->IsTonePart(p, nullptr);
        if (!member)
            continue;
        PART_LUT* lut = part->GetPartLut();
        if (!lut)
            continue;
        // Song parts have receive and channel entries of their own, while style and tone parts
        // share the other pair.
        const int rxEntry = group == 0 ? PART_PARAMETER_RX_SONG : PART_PARAMETER_RX_STYLE_TONE;
        const int channelEntry = group == 0 ? PART_PARAMETER_CHANNEL_SONG : PART_PARAMETER_CHANNEL_STYLE_TONE;
        // A tone part's number is mapped to a channel; for a song or style part the number is the
        // channel. Song part 5 gets channel 5, while a song part numbered 16 or more would get its
        // receive switch but no channel, because of the 0 to 15 test below.
        const int channel = group == 2 ? CInstrumentQL::MapTonePartToChannel(p) : p;
        // Taken anew for each part, as it guards one part's table. A value and its defined flag
        // change together under it, so another holder of the lock does not meet one without the
        // other.
        CPartLutLock lock(lut);
        lut->DefaultSubPart.DefinedValues[rxEntry] = static_cast<BYTE>(rx);
        lut->DefaultSubPart.DefinedFlags[rxEntry] = 1;
        if (initChannels && channel >= 0 && channel <= 15) {
            lut->DefaultSubPart.DefinedValues[channelEntry] = static_cast<BYTE>(channel);
            lut->DefaultSubPart.DefinedFlags[channelEntry] = 1;
        }
    }
}

} // namespace

// Places the page's controls, binds them to the arranger's values and gives them their messages. A
// control the view lacks is skipped without affecting the rest. Much is shown here regardless of
// the switches, and ArrangerSetupVisibility settles the mastering sections and tone controllers at
// the end.
void CArrangerPages::ArrangerSetupPageLayout(CInstrumentQL* arranger, CMiruvoView* view)
{
    if (!arranger || !view)
        return;
    for (const SPOT& s : kSpots) {
        if (CPanelHotSpot* spot = view->GetHotSpot(s.Index)) {
            spot->SetArea(s.Area.left, s.Area.top, s.Area.right, s.Area.bottom);
            spot->SetFiresOnPress(0);
            spot->SetVisible(1);
        }
    }
    const bool toneControllers = ToneControlMode(arranger) == 1;
    for (int d = 0; d < 4; ++d) {
        // The text line of row d: 502, 533, 564 and 595. System controller d and tone controller d
        // share a row, in the displays 10 + d and 14 + d.
        const int e = 502 + 31 * d;
        if (CPanelDisplay* display = view->GetDisplay(10 + d)) {
            display->BindArrangerInt(arranger, &arranger->m_SystemControllers[d]);
            display->SetMessage(349, 2, 0, 0, 32 + d, 569);
            display->SetMenuCode(PANEL_MENU_CODE_SYSTEM_CONTROLLER);
            display->SetDisplayType(61);
            display->SetArea(85, e - 6, 236, e + 18);
            display->SetRange(0, 97);
            display->SetTextPosition(93, e);
            display->SetValueTextMode(1, 1);
            Font17(display);
            display->SetVisible(1);
        }
        if (CPanelDisplay* display = view->GetDisplay(14 + d)) {
            display->BindArrangerInt(arranger, &arranger->m_ToneControllers[d]);
            // The fifth argument tells the values apart: 74 to 77 for the tone controllers, 32 to
            // 35 for the system controllers and 36 for the mode display below.
            display->SetMessage(349, 24, 0, 0, 74 + d, 569);
            display->SetMenuCode(PANEL_MENU_CODE_TONE_CONTROLLER);
            display->SetDisplayType(62);
            display->SetArea(319, e - 6, 470, e + 18);
            display->SetRange(0, 101);
            display->SetTextPosition(327, e);
            display->SetValueTextMode(1, 1);
            Font17(display);
            // ArrangerSetupVisibility makes the same choice again after a change of mode, so both
            // places must test for the same mode.
            display->SetVisible(toneControllers ? 1 : 0);
        }
    }
    if (CPanelDisplay* display = view->GetDisplay(kToneControllersFlag)) {
        display->SetArea(370, 462, 470, 488);
        display->SetTextPosition(380, 468);
        // This rectangle encloses the four tone controller displays, which reach from 319 to 470
        // across and from 496 to 613 down, the area that a change of mode alters.
        display->SetSecondRect(265, 495, 480, 620);
        display->BindArrangerInt(arranger, &arranger->m_ToneControlMode);
        display->SetMenuCode(PANEL_MENU_CODE_TONE_CONTROL_MODE);
        display->SetDisplayType(63);
        display->SetRange(0, 1);
        display->SetValueTextMode(1, 1);
        Font17(display);
        display->SetMessage(349, 2, 0, 0, 36, 569);
        display->SetVisible(1);
    }
    if (CPanelDisplay* display = view->GetDisplay(19)) {
        display->SetArea(210, 462, 236, 488);
        display->SetTextPosition(212, 468);
        // Bound through BindAtomic and not as an arranger integer like its neighbours, and given
        // message id 0 in place of a message.
        display->BindAtomic(&arranger->m_PerformanceLists.m_PerformanceChannel);
        display->SetRange(0, 15);
        display->SetDisplayType(2);
        display->SetMenuCode(PANEL_MENU_CODE_PERFORMANCE_CHANNEL);
        display->SetValueTextMode(1, 1);
        Font17(display);
        display->SetMessageId(0);
        display->SetVisible(1);
    }
    if (CPanelKnob* knob = PlaceKnob(view, 0, 1137, 453, 17, {1107, 479, 1171, 507}, 1112, 485)) {
        knob->BindArrangerInt(arranger, &arranger->m_MasterTune);
        knob->SetRange(4360, 4440);
        knob->SetDisplayType(77);
        knob->SetMessage(403, 64, 0, 0, -1, 569);
    }
    if (CPanelKnob* knob = PlaceKnob(view, 2, 1137, 696, 22, {1110, 727, 1169, 755}, 1120, 729)) {
        knob->BindArrangerInt(arranger, &arranger->m_Transpose);
        // The range reaches 24 steps either way from 64.
        knob->SetRange(40, 88);
        knob->SetDisplayType(64);
        knob->SetMessage(401, 64, 0, 5, -1, 569);
    }
    if (CPanelDisplay* display = view->GetDisplay(1)) {
        display->SetArea(1110, 580, 1169, 606);
        display->SetTextPosition(1115, 582);
        display->SetRange(0, 2);
        display->SetValueTextMode(1, 1);
        Font22(display);
        display->BindArrangerInt(arranger, &arranger->m_TransposeMode);
        display->SetDisplayType(45);
        display->SetMenuCode(PANEL_MENU_CODE_TRANSPOSE_MODE);
        display->SetMessageId(0);
        display->SetVisible(1);
    }
    if (CPanelSwitch* item = view->GetSwitch(kHarmoviaSwitch)) {
        item->SetDrawMode(0, 1);
        item->SetGeometry(206, 687, 246, 709, 206, 686, -1, 42);
        // No message is set here. ArrangerSetupPageMouse sends message 413 for the Harmovia part
        // when this switch is used.
        item->BindArranger7Bit(arranger, &arranger->m_HarmonyStatus);
        item->SetVisible(1);
    }
    if (CPanelDisplay* display = view->GetDisplay(kHarmoviaMode)) {
        display->SetArea(199, 732, 326, 759);
        display->SetTextPosition(204, 734);
        display->SetRange(0, 17);
        display->SetValueTextMode(1, 1);
        Font22(display);
        display->BindArrangerInt(arranger, &arranger->m_HarmonyType);
        display->SetDisplayType(44);
        display->SetMenuCode(PANEL_MENU_CODE_HARMONY_TYPE);
        // Id 0 again: a new choice is followed up in the mouse handler, by notice 7.
        display->SetMessageId(0);
        display->SetVisible(1);
    }
    if (CPanelKnob* knob = PlaceKnob(view, 3, 363, 706, 22, {333, 734, 397, 756}, 340, 735)) {
        int block = 0, address = 0;
        // A failed lookup may have filled in one of the two numbers, so both go back to 0 before
        // they are put into the message.
        if (!arranger->GetPartAddress(kHarmoviaPart, nullptr, &block, &address))
            block = address = 0;
        knob->BindPart(arranger, kHarmoviaPart, PANEL_SUBPART_DEFAULT, 7);
        knob->SetMessage(402, block, address, 25, -1, 7);
        knob->SetRange(0, 127);
        // PlaceKnob has just shown the knob, so this must come after it. Parts count from 0, so an
        // arranger with 22 parts or fewer has no part 22 and the knob is hidden.
        if (kHarmoviaPart >= arranger->m_PartCount)
            knob->SetVisible(0);
    }
    if (CPanelKnob* knob = PlaceKnob(view, 4, 437, 706, 22, {405, 734, 469, 756}, 412, 735)) {
        knob->BindArrangerInt(arranger, &arranger->m_HarmonyThreshold);
        knob->SetRange(0, 127);
    }
    // The rows hold pointers into this arranger, so the table is built on each call and cannot be
    // a constant like kSpots.
    const struct {
        int Index;
        RECT Hit;
        int ImageX, ImageY;
        BYTE* Value;
    } splits[2] = {{1, {40, 687, 78, 709}, 39, 686, &arranger->m_SplitOn},
                   {2, {40, 735, 78, 759}, 39, 735, &arranger->m_HoldLeft}};
    for (const auto& s : splits) {
        if (CPanelSwitch* item = view->GetSwitch(s.Index)) {
            item->SetDrawMode(0, 1);
            item->SetGeometry(s.Hit.left, s.Hit.top, s.Hit.right, s.Hit.bottom, s.ImageX, s.ImageY, -1, 42);
            item->BindArrangerByte(arranger, s.Value);
            item->SetVisible(1);
        }
    }
    if (CPanelKnob* knob = PlaceKnob(view, 5, 134, 706, 22, {105, 734, 164, 756}, 112, 734)) {
        knob->BindArrangerByte(arranger, &arranger->m_SplitNote);
        knob->SetRange(0, 127);
        knob->SetDisplayType(46);
    }
    if (CPanelFaderVertical* fader = view->GetVerticalFader(0)) {
        // The fader edits entry 7 of the second wide record and not a plain member. An entry is a
        // value with a defined flag, so both bytes are bound together.
        SUBPART_LUT* record = &arranger->m_WideRecords[1];
        fader->SetCapSize(24, 40);
        fader->SetRange(0, 127);
        fader->BindArrangerByte(arranger, &record->DefinedValues[7], &record->DefinedFlags[7]);
        fader->SetTrack(139, 310, 1138);
        fader->SetFont(100, 150, 255, 245, 245, 0, 22);
        fader->SetTextRect(1111, 325, 1168, 354, 1113, 326);
        fader->SetValueTextMode(1, 1);
        fader->SetMessage(401, 64, 0, 4, -1, 569);
        fader->SetVisible(1);
    }
    MASTERING_EQUALIZER& eq = arranger->m_MasteringEqualizer;
    MASTERING_COMPRESSOR& comp = arranger->m_MasteringCompressor;
    // The mastering switches: while off their picture tells that the instrument runs the section.
    const struct {
        int Index;
        RECT Hit;
        int Picture, X;
        RECT Redraw;
        BYTE* Value;
    } masters[2] = {{kMasteringEqSwitch, {612, 47, 650, 69}, 43, 504, {500, 100, 780, 580}, &eq.SectionSwitch},
                    {kMasteringCompSwitch, {672, 47, 710, 69}, 45, 804, {800, 100, 1082, 780}, &comp.SectionSwitch}};
    // These two switches are bound to SectionSwitch, and ArrangerSetupVisibility leaves them
    // alone. They therefore stay on the page while their section is off and can turn it on again.
    for (const auto& m : masters) {
        if (CPanelSwitch* item = view->GetSwitch(m.Index)) {
            item->SetDrawMode(2, 1);
            item->SetGeometry(m.Hit.left, m.Hit.top, m.Hit.right, m.Hit.bottom, m.X, 109, m.Picture, 278);
            // Set to the area of the section, because the switch shows and hides many controls
            // outside its own geometry.
            item->m_Rects[0] = m.Redraw;
            item->BindArrangerByte(arranger, m.Value);
            item->SetVisible(1);
        }
    }
    // Compressor.
    if (CPanelSwitch* item = view->GetSwitch(kCompressorSwitch)) {
        // Its visibility is not set here: ArrangerSetupVisibility shows this switch while the
        // compressor's SectionSwitch is 1.
        item->SetDrawMode(2, 0);
        item->SetLitWhileOn();
        item->SetGeometry(817, 129, 863, 155, 798, 81, 44, 289);
        item->BindArrangerByte(arranger, &comp.Switch);
        // In the 350 messages the fifth argument tells the mastering values apart. The controls of
        // this page use 1 to 31 once each, for example 1 for the compressor preset, 12 for this
        // switch and 13 to 27 for the band knobs. A further control must not reuse one of them.
        item->SetMessage(350, 2, 0, 2, 12, 569);
    }
    if (CPanelDisplay* display = view->GetDisplay(kCompressorPreset)) {
        display->SetDisplayType(23);
        display->SetRange(0, 7);
        display->BindArrangerInt(arranger, &comp.ValueA);
        display->SetArea(904, 129, 1073, 156);
        display->SetTextPosition(906, 131);
        display->SetValueTextMode(1, 1);
        Font22(display);
        display->SetMenuCode(PANEL_MENU_CODE_COMPRESSOR_PRESET);
        display->SetMessage(350, 2, 0, 2, 1, 569);
    }
    // A mastering knob: the arranger value it edits, its range and display type, its centre, the
    // height and place of its text, and the number that marks its value in the message.
    struct KNOB {
        int Index;
        std::int32_t* Value;
        int Minimum, Maximum, Type;
        POINT Centre;
        int Height;
        RECT Text;
        POINT TextAt;
        int Code;
    };
    const KNOB compressorKnobs[4] = {
        {8, &comp.ValueC, 6, 24, 20, {908, 204}, 22, {820, 211, 876, 655}, {822, 213}, 30},
        {9, &comp.ValueB, 0, 127, 0, {1038, 204}, 22, {960, 211, 1006, 655}, {970, 213}, 31},
        {25, &comp.ValueE, 0, 9, 33, {941, 696}, 17, {916, 725, 1169, 753}, {918, 732}, 28},
        {26, &comp.ValueD, 0, 10, 34, {1009, 696}, 17, {984, 725, 1237, 753}, {986, 732}, 29},
    };
    // Serves the compressor and equalizer knobs alike. It captures by reference, which holds
    // because it is called just within this function.
    auto placeKnob = [&](const KNOB& k) {
        if (CPanelKnob* knob = PlaceKnob(view, k.Index, k.Centre.x, k.Centre.y, k.Height, k.Text, k.TextAt.x,
                                         k.TextAt.y)) {
            knob->BindArrangerInt(arranger, k.Value);
            knob->SetRange(k.Minimum, k.Maximum);
            knob->SetDisplayType(k.Type);
            knob->SetMessage(350, 2, 0, 2, k.Code, 569);
        }
    };
    for (const KNOB& k : compressorKnobs)
        placeKnob(k);
    // The upper limits of a band's five values, the same for the three bands; the lower limit is
    // 0.
    static constexpr int kBandMaximum[5] = {100, 100, 36, 13, 48};
    for (int b = 0; b < 3; ++b) {
        for (int p = 0; p < 5; ++p) {
            // Bands are columns 70 apart and values are rows 74 apart. Band 2, value 3 gives knob
            // 23, display type 27, the centre 1049, 523 and message number 26.
            const KNOB k{10 + 5 * b + p,
                         &comp.Bands[b][p],
                         0,
                         kBandMaximum[p],
                         24 + p,
                         {909 + 70 * b, 301 + 74 * p},
                         17,
                         {884 + 70 * b, 325 + 74 * p, 934 + 70 * b, 347 + 74 * p},
                         {886 + 70 * b, 326 + 74 * p},
                         13 + 5 * b + p};
            placeKnob(k);
        }
    }
    // Equalizer.
    if (CPanelSwitch* item = view->GetSwitch(kEqualizerSwitch)) {
        item->SetDrawMode(2, 0);
        item->SetLitWhileOn();
        item->SetGeometry(517, 129, 564, 155, 500, 81, 42, 292);
        item->BindArrangerByte(arranger, &eq.Switch);
        item->SetMessage(350, 2, 0, 2, 2, 569);
    }
    if (CPanelDisplay* display = view->GetDisplay(kEqualizerPreset)) {
        display->SetDisplayType(21);
        display->SetRange(0, 7);
        display->BindArrangerInt(arranger, &eq.Preset);
        display->SetArea(602, 129, 773, 156);
        display->SetTextPosition(605, 131);
        display->SetValueTextMode(1, 1);
        Font22(display);
        display->SetMenuCode(PANEL_MENU_CODE_EQUALIZER_PRESET);
        display->SetSecondRect(500, 81, 792, 505);
        // Id 0, unlike the compressor's preset display, which has a message: the mouse handler
        // loads the chosen equalizer preset and then calls MasteringEqualizerSend.
        display->SetMessageId(0);
    }
    const KNOB equalizerKnobs[2] = {
        {6, &eq.ValueB, 6, 24, 20, {608, 204}, 22, {520, 211, 576, 655}, {522, 213}, 10},
        {7, &eq.ValueA, 0, 127, 0, {738, 204}, 22, {650, 211, 706, 655}, {670, 213}, 11},
    };
    for (const KNOB& k : equalizerKnobs)
        placeKnob(k);
    const struct {
        int Top, Bottom, X;
        RECT Text;
        POINT TextAt;
        int Code;
    } faders[3] = {{295, 415, 611, {585, 424, 634, 452}, {589, 425}, 4},
                   {295, 415, 679, {653, 424, 703, 446}, {663, 425}, 6},
                   {293, 417, 748, {721, 424, 772, 446}, {731, 425}, 9}};
    // The equalizer has the faders 1 to 3, since fader 0 is the one bound to the wide record
    // above.
    for (int i = 0; i < 3; ++i) {
        CPanelFaderVertical* fader = view->GetVerticalFader(1 + i);
        if (!fader)
            continue;
        fader->SetCapSize(24, 46);
        fader->SetRange(0, 30);
        // The middle of the range, with 15 steps left either way.
        fader->SetDefault(15);
        fader->SetDisplayType(15);
        fader->BindArrangerInt(arranger, &eq.BandSecond[i]);
        fader->SetTrack(faders[i].Top, faders[i].Bottom, faders[i].X);
        fader->SetFont(100, 150, 255, 245, 245, 0, 22);
        fader->SetTextRect(faders[i].Text.left, faders[i].Text.top, faders[i].Text.right, faders[i].Text.bottom,
                           faders[i].TextAt.x, faders[i].TextAt.y);
        fader->SetValueTextMode(1, 0);
        fader->SetMessage(350, 2, 0, 2, faders[i].Code, 569);
    }
    // Maximum is the last choice of a range that starts at 0, and Fixed is a position inside that
    // range, such as 2 within 0 to 8 in the first row. The first three rows edit BandFirst, the
    // companion of the BandSecond values on the faders.
    const struct {
        int Index, Type, Maximum, Fixed;
        std::int32_t* Value;
        RECT Area;
        POINT TextAt;
        int Menu, Code;
    } displays[4] = {
        {5, 31, 8, 2, &eq.BandFirst[0], {594, 461, 633, 480}, {599, 461}, PANEL_MENU_CODE_MASTER_EQ_LOW_FREQ, 3},
        {6, 30, 16, 8, &eq.BandFirst[1], {653, 461, 701, 480}, {656, 461}, PANEL_MENU_CODE_MASTER_EQ_MID_FREQ, 5},
        {7, 29, 10, 1, &eq.BandFirst[2], {721, 461, 769, 480}, {725, 461}, PANEL_MENU_CODE_MASTER_EQ_HIGH_FREQ, 8},
        {8, 32, 4, 0, &eq.ValueC, {517, 381, 566, 401}, {528, 381}, PANEL_MENU_CODE_MASTER_EQ_MID_Q, 7}};
    for (const auto& d : displays) {
        CPanelDisplay* display = view->GetDisplay(d.Index);
        if (!display)
            continue;
        display->SetDisplayType(d.Type);
        display->SetRange(0, d.Maximum);
        display->SetFixedValue(d.Fixed);
        display->BindArrangerInt(arranger, d.Value);
        display->SetPage(view);
        display->SetArea(d.Area.left, d.Area.top, d.Area.right, d.Area.bottom);
        display->SetTextPosition(d.TextAt.x, d.TextAt.y);
        display->SetValueTextMode(1, 1);
        Font22(display);
        display->SetMenuCode(d.Menu);
        display->SetMessage(350, 2, 0, 2, d.Code, 569);
    }
    // This must stay last. PlaceKnob has shown the mastering knobs whatever their switches say,
    // and the mastering faders and displays have not been given a visibility yet.
    ArrangerSetupVisibility(arranger, view);
}

// Shows or hides what depends on the mastering switches and the tone control mode. It runs at the
// end of the layout and again when one of these changes. Both arguments are used unchecked, so a
// caller must have tested them, as the layout and the mouse handler do.
void CArrangerPages::ArrangerSetupVisibility(CInstrumentQL* arranger, CMiruvoView* view)
{
    bool mastering = false, both = false;
    MasteringState(arranger, false, &mastering, &both);
    // A section's own switch needs just SectionSwitch, while its other controls need Switch as
    // well. With SectionSwitch 1 and Switch 0 the user sees the switch alone and can turn the
    // section on with it.
    if (CPanelSwitch* item = view->GetSwitch(kEqualizerSwitch))
        item->SetVisible(mastering ? 1 : 0);
    if (CPanelDisplay* display = view->GetDisplay(kEqualizerPreset))
        display->SetVisible(both ? 1 : 0);
    for (int i : {6, 7}) {
        if (CPanelKnob* knob = view->GetKnob(i))
            knob->SetVisible(both ? 1 : 0);
    }
    for (int i = 1; i <= 3; ++i) {
        if (CPanelFaderVertical* fader = view->GetVerticalFader(i))
            fader->SetVisible(both ? 1 : 0);
    }
    for (int i = 5; i <= 8; ++i) {
        if (CPanelDisplay* display = view->GetDisplay(i))
            display->SetVisible(both ? 1 : 0);
    }
    // Overwrites the two results, so the equalizer's controls must be finished before this line.
    MasteringState(arranger, true, &mastering, &both);
    if (CPanelSwitch* item = view->GetSwitch(kCompressorSwitch))
        item->SetVisible(mastering ? 1 : 0);
    if (CPanelDisplay* display = view->GetDisplay(kCompressorPreset))
        display->SetVisible(both ? 1 : 0);
    // The compressor's single knobs. The loop after this one takes its band knobs, numbered 10 + 5
    // * b + p in the layout and so 10 to 24.
    for (int i : {8, 9, 25, 26}) {
        if (CPanelKnob* knob = view->GetKnob(i))
            knob->SetVisible(both ? 1 : 0);
    }
    for (int i = 10; i <= 24; ++i) {
        if (CPanelKnob* knob = view->GetKnob(i))
            knob->SetVisible(both ? 1 : 0);
    }
    const bool tone = ToneControlMode(arranger) == 1;
    for (int i = 14; i <= 17; ++i) {
        if (CPanelDisplay* display = view->GetDisplay(i))
            display->SetVisible(tone ? 1 : 0);
    }
}

void CArrangerPages::ArrangerSetupPageDraw(CInstrumentQL* arranger, CMiruvoView* view)
{
    CDC* dc = view ? view->GetPaintDC() : nullptr;
    if (!arranger || !dc)
        return;
    // The picture fills the place of the tone controller displays, which are hidden unless the
    // mode is 1.
    if (ToneControlMode(arranger) == 0)
        Picture(dc, view, 46, 265, 495, 214, 128);
}

// Does what a control's own binding and message leave undone. It returns 1 for a hot spot it does
// not know and 0 otherwise, null arguments included. The value argument is not used, as the
// handlers read the arranger's state instead.
int CArrangerPages::ArrangerSetupPageMouse(CInstrumentQL* arranger, CMiruvoView* view, int action, int index,
                                           int value)
{
    if (!arranger || !view)
        return 0;
    CInstrumentApplication* app = AppOf(view);
    CPanelWindows* windows = WindowsOf(view);
    (void)value;
    if (action == PANEL_ACTION_HOT_SPOT) {
        // Kind 0 stands for nothing to send. Spots 0 to 4 replace the message and break out to the
        // send below, while the other spots return from within their case.
        PARAMETER_MESSAGE_TYPE message = ParameterMessageMake(0);
        switch (index) {
        case 0:
        case 1:
        case 2:
            // The last value does not follow the order of the spots: spot 0 sends 1, spot 1 sends
            // 3 and spot 2 sends 2.
            message = ParameterMessageMake(801, 126, 127, 9, index == 0 ? 1 : index == 1 ? 3 : 2);
            break;
        case 3:
        case 4:
            // Spots 3 and 4 share this message and differ in its last value, 0 and 127.
            message = ParameterMessageMake(802, 64, 0, 127, index == 3 ? 0 : 127);
            break;
        case 5: {
            // Starting values for the dialog, which receives both for changing. If it returns
            // false, or there is no such dialog, nothing is stored or sent.
            int local[16] = {};
            int group = 1;
            if (!windows || !windows->m_LocalControlDialog || !windows->m_LocalControlDialog(arranger, local, &group))
                return 0;
            ArrangerSendLocalControl(arranger, local, group, app);
            return 0;
        }
        case 6:
            if (windows && windows->m_SoundModeDialog)
                windows->m_SoundModeDialog(arranger);
            return 0;
        case 7:
        case 8:
            // Spots 7 and 8 open the same dialog, with 0 and 1.
            if (windows && windows->m_ChannelMessagesDialog)
                windows->m_ChannelMessagesDialog(arranger, index - 7);
            return 0;
        case 22:
            if (windows && windows->m_PartInitDialog)
                windows->m_PartInitDialog(arranger, OperationModeOf(view));
            return 0;
        default: {
            // Searched by Index because the rows are not in index order: 15 stands before 14. The
            // cases above have taken 0 to 8 and 22.
            const GROUP_SPOT* spot = std::find_if(std::begin(kGroupSpots), std::end(kGroupSpots),
                                                  [index](const GROUP_SPOT& s) { return s.Index == index; });
            if (spot == std::end(kGroupSpots))
                return 1;
            if (arranger->m_PartCount <= 0 || !arranger->m_Parts)
                return 0;
            // The tables must be set first. The message built in the job carries a kind and a
            // fourth value but no receive value, so the new setting is found in the tables alone.
            SetGroupReceive(arranger, spot->Group, spot->Rx, spot->InitChannels);
            // Plain copies, which the job captures by value so that it does not refer to this
            // call's variables.
            const int kind = spot->Kind;
            const int value4 = spot->Value4;
            // The group's send shows its own progress.
            arranger->RunJob(
                [arranger, kind, value4, app] {
                    PARAMETER_MESSAGE_TYPE group = ParameterMessageMake(kind, 0, 0, 0, value4);
                    arranger->SendPartParameterFull(-1, -1, -1, -1, nullptr, &group, app);
                },
                "Receive switches");
            arranger->MarkAllPartsModified();
            return 0;
        }
        }
        // Reached from spots 0 to 4, the cases that filled in the message.
        if (message.Kind != 0)
            arranger->SendPartParameterFull(-1, -1, -1, 0, nullptr, &message, app);
        return 0;
    }
    if (action == PANEL_ACTION_SWITCH) {
        switch (index) {
        case kHarmoviaSwitch: {
            PARAMETER_MESSAGE_TYPE message = ParameterMessageMake(413);
            arranger->SendPartParameterFull(kHarmoviaPart, -1, -1, 0, nullptr, &message, app);
            if (app)
                app->ShowNotice(6, 0, arranger->m_TypeId);
            break;
        }
        // The section switch and the inner switch share these steps: visibility first, then the
        // settings if both bytes are on, then the repaint. Turning either one off sends nothing
        // from here but still repaints the area.
        case kEqualizerSwitch:
        case kMasteringEqSwitch: {
            ArrangerSetupVisibility(arranger, view);
            bool mastering = false, both = false;
            MasteringState(arranger, false, &mastering, &both);
            if (both)
                MasteringEqualizerSend(arranger, app);
            InvalidatePanelRect(view, 500, 81, 792, 580);
            break;
        }
        case kCompressorSwitch:
        case kMasteringCompSwitch: {
            ArrangerSetupVisibility(arranger, view);
            bool mastering = false, both = false;
            // Passing true picks the compressor's two bytes; the steps are otherwise those of the
            // equalizer.
            MasteringState(arranger, true, &mastering, &both);
            if (both)
                MasteringCompressorSend(arranger, app);
            InvalidatePanelRect(view, 798, 81, 1090, 780);
            break;
        }
        default:
            break;
        }
        return 0;
    }
    if (action == PANEL_ACTION_DISPLAY) {
        if (index == kHarmoviaMode && app) {
            app->ShowNotice(7, 0, arranger->m_TypeId);
        } else if (index == kEqualizerPreset) {
            {
                // The preset number is read and its values are filled in under one lock, so the
                // number cannot change in between. The inner block ends the lock before the send,
                // which this function therefore does not cover with it.
                auto data = arranger->LockData();
                MasteringEqualizerPreset(&arranger->m_MasteringEqualizer, arranger->m_MasteringEqualizer.Preset);
            }
            MasteringEqualizerSend(arranger, app);
            InvalidatePanelRect(view, 500, 81, 792, 505);
        } else if (index == kToneControllersFlag) {
            ArrangerSetupVisibility(arranger, view);
            // Takes in the mode display at the top, from 462 to 488, and the tone controllers
            // beneath it, down to 613.
            InvalidatePanelRect(view, 265, 462, 480, 620);
        }
    }
    return 0;
}

// Records the local control state of 16 channels under the bit of one group and then sends it as a
// job. The group number doubles as the mask: 1 is bit 0 and 2 is bit 1 of a channel's flags.
void CArrangerPages::ArrangerSendLocalControl(CInstrumentQL* arranger, const int local[16], int group,
                                              CInstrumentApplication* app)
{
    // As a mask, 3 would change both groups at once and 0 neither, so numbers other than 1 and 2
    // are turned away before the flags are touched.
    if (group != 1 && group != 2) {
        if (app) {
            app->ShowProgressDialog(true);
            app->ShowProgressDialog(false);
        }
        return;
    }
    {
        auto data = arranger->LockData();
        for (int c = 0; c < 16; ++c) {
            // The other group's bit is kept. With group 2, flags of 1 become 3 for a nonzero local
            // value, and flags of 3 go back to 1 for a zero.
            if (local[c] != 0)
                arranger->m_ChannelFlags[c] = static_cast<BYTE>(arranger->m_ChannelFlags[c] | group);
            else
                arranger->m_ChannelFlags[c] = static_cast<BYTE>(arranger->m_ChannelFlags[c] & ~group);
        }
    }
    // The flags must be stored before this. The job captures group but not local, which is the
    // caller's array and may be gone when the job runs.
    arranger->RunJob(
        [arranger, group, app] {
            if (app)
                app->ShowProgressDialog(true);
            // These steps move the progress display from 1 to 16 with a pause after each; the
            // sending is the single call that follows.
            for (int c = 0; c < 16; ++c) {
                if (app)
                    app->UpdateProgressDialog(c + 1, 16);
                CInstrumentQL::Pause(25);
            }
            arranger->SendLocalControl(group, app);
            if (app)
                app->ShowProgressDialog(false);
        },
        "Local Control");
}
