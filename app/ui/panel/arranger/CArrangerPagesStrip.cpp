// CArrangerPages: the strip both part pages carry: the header (part, receive channel, controller
// mode, sound, favourite grade), the part's equalizer, the MFX type field with its parameter
// button, and the controller section; its layout, its binding to the part's values, its drawing,
// and the refresh that binds a part page anew.
#include "app/ui/panel/arranger/CArrangerPages.h"

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SoundRecord.h"
#include "app/shared/OperationMode.h"
#include "app/ui/panel/CMiruvoView.h"
#include "platform/gdi/CDC.h"

namespace {

void SetBoxFont(CPanelDisplay* display, int height)
{
    display->SetFont(100, 150, 255, 245, 245, 0, height);
}

// Also shows the display, so a control placed by the layout is visible until ArrangerBindPartStrip
// decides on it.
void PlaceDisplay(CPanelDisplay* display, int left, int top, int right, int bottom, int textX, int textY)
{
    display->SetArea(left, top, right, bottom);
    display->SetTextPosition(textX, textY);
    display->SetVisible(1);
}

// The equalizer: its gain faders and its displays. Each sends the part's whole equalizer block (its
// eight values from PART_PARAMETER_EQ_ENABLED on), which starts at the switch's address.
constexpr int kGainEntries[3] = {PART_PARAMETER_EQ_LOW_GAIN, PART_PARAMETER_EQ_MID_GAIN, PART_PARAMETER_EQ_HIGH_GAIN};
// In the order of the displays 4 to 7 and of kEqualizer in the layout, so the two lists must
// change together.
constexpr int kEqualizerEntries[4] = {PART_PARAMETER_EQ_LOW_FREQ, PART_PARAMETER_EQ_MID_FREQ,
                                      PART_PARAMETER_EQ_HIGH_FREQ, PART_PARAMETER_EQ_MID_Q};
// Goes into the messages of the equalizer's switch, faders and displays alike.
constexpr int kEqualizerBlock = 68;

} // namespace

// Places the strip for the view's part and leaves the values to ArrangerBindPartStrip. It returns
// 0 when the strip is laid out in full, and 1 when there is no part to show or when the drum
// part's Misc page ends after the header. The part and tone results are optional.
int CArrangerPages::ArrangerPartStripLayout(CInstrumentQL* arranger, CMiruvoView* view, CInstrumentPart** part,
                                            bool* tone)
{
    // Cleared first, so that the early returns below leave the caller with null and false and not
    // with old values.
    if (part)
        *part = nullptr;
    if (tone)
        *tone = false;
    if (!arranger || !view)
        return 1;
    const int index = view->GetPart();
    // The view's part number may lie outside this arranger or name an empty slot, so it is tested
    // before it serves as an index.
    if (index < 0 || index >= arranger->m_PartCount || !arranger->m_Parts || !arranger->m_Parts[index])
        return 1;
    // Filled in before the drum test, so a return of 1 for the drum part's Misc page still hands
    // back the part and its tone state.
    if (part)
        *part = arranger->m_Parts[index];
    if (tone)
        *tone = arranger->IsTonePart(index, nullptr);
    const bool main = view->GetViewKind() == VIEW_KIND_PART_MAIN;

    // The displays 0 to 3 form the header. They are placed ahead of the drum test because the drum
    // part's Misc page shows them too.
    CPanelDisplay* display = view->GetDisplay(0);
    if (display) {
        PlaceDisplay(display, 88, 30, 154, 54, 88, 30);
        display->SetRange(0, 15);
        display->SetDisplayType(35);
        display->SetMenuCode(PANEL_MENU_CODE_PART);
        display->SetSecondRect(1, 1, 1200, 800);
    }
    if ((display = view->GetDisplay(1))) {
        PlaceDisplay(display, 245, 30, 280, 54, 250, 31);
        display->SetRange(0, 15);
        display->SetValueTextMode(1, 1);
        SetBoxFont(display, 22);
        display->SetDisplayType(2);
        display->SetMenuCode(PANEL_MENU_CODE_CHANNEL);
    }
    if ((display = view->GetDisplay(2))) {
        PlaceDisplay(display, 318, 30, 366, 54, 325, 31);
        display->SetSecondRect(425, 580, 580, 675);
        display->SetRange(0, 1);
        display->SetValueTextMode(1, 1);
        SetBoxFont(display, 22);
        display->SetDisplayType(51);
        display->SetMenuCode(PANEL_MENU_CODE_CONTROLLER_MODE);
    }
    if ((display = view->GetDisplay(3))) {
        PlaceDisplay(display, 715, 28, 746, 54, 715, 28);
        display->SetRange(1, 5);
        display->SetSecondRect(30, 5, 1160, 320);
        display->SetDisplayType(52);
        display->SetMenuCode(PANEL_MENU_CODE_FAVORITE_RANK);
    }

    // The drum part has no Misc page content.
    PART_LUT* lut = nullptr;
    bool drum = false;
    // A result of 0 counts as success. Without a table drum stays false and the part is laid out
    // like the others. The lock lasts just for the reading of the flag.
    if (arranger->GetPartLut(&lut, index) == 0 && lut) {
        CPartLutLock lock(lut);
        drum = lut->DrumFlag == 1;
    }
    if (!main && drum)
        return 1;

    if ((display = view->GetDisplay(14))) {
        PlaceDisplay(display, 170, 564, 348, 590, 173, 565);
        display->SetDisplayType(42);
        display->SetRange(0, 83);
        display->SetValueTextMode(1, 1);
        SetBoxFont(display, 22);
        display->SetMessageId(569);
    }
    if (CPanelHotSpot* spot = view->GetHotSpot(0)) {
        if (main)
            spot->SetArea(358, 562, 400, 587);
        else
            spot->SetArea(329, 521, 367, 544);
        spot->SetVisible(1);
    }
    // Picture 27 is provisional: ArrangerBindPartStrip gives the geometry again, with picture 34
    // for a tone part.
    if (CPanelSwitch* item = view->GetSwitch(0)) {
        item->SetDrawMode(2, 0);
        item->SetLitWhileOn();
        if (main)
            item->SetGeometry(910, 408, 955, 435, 895, 345, 27, -1);
        else
            item->SetGeometry(38, 439, 83, 466, 23, 376, 27, -1);
        item->SetVisible(1);
    }
    // These are Misc page coordinates. On the main page the equalizer stands 872 further right and
    // 31 higher, so the first text box starts at 978, 527 instead of 106, 558.
    static constexpr int kMiscText[3][6] = {{106, 558, 155, 586, 110, 559},
                                            {174, 558, 224, 580, 184, 559},
                                            {242, 558, 293, 580, 252, 559}};
    for (int k = 0; k < 3; ++k) {
        CPanelFaderVertical* fader = view->GetVerticalFader(k);
        if (!fader)
            continue;
        fader->SetRange(0, 30);
        fader->SetDefault(15);
        fader->SetDisplayType(15);
        fader->SetCapSize(24, 46);
        fader->SetValueTextMode(1, 1);
        fader->SetFont(100, 150, 255, 245, 245, 0, 22);
        const int dx = main ? 872 : 0;
        const int dy = main ? -31 : 0;
        const int* t = kMiscText[k];
        fader->SetTextRect(t[0] + dx, t[1] + dy, t[2] + dx, t[3] + dy, t[4] + dx, t[5] + dy);
        fader->SetVisible(1);
    }
    struct EQUALIZER_DISPLAY {
        int Type;
        int Maximum;
        int Fixed;
        int Menu;
        RECT Area;
        POINT Text;
    };
    // Each range is its menu's: the arranger's six low and seven high frequencies.
    static constexpr EQUALIZER_DISPLAY kEqualizer[4] = {
        {16, 5, 0, PANEL_MENU_CODE_EQ_LOW_FREQ, {115, 595, 154, 614}, {120, 595}},
        {17, 16, 8, PANEL_MENU_CODE_EQ_MID_FREQ, {174, 595, 222, 614}, {177, 595}},
        {18, 6, 1, PANEL_MENU_CODE_EQ_HIGH_FREQ, {242, 595, 290, 614}, {246, 595}},
        {19, 4, 0, PANEL_MENU_CODE_EQ_MID_Q, {38, 515, 87, 535}, {49, 515}},
    };
    // The fourth display's place on the main page is written out in numbers but follows the same
    // shift: 38 + 872 = 910 and 515 - 31 = 484. Moving the equalizer means changing those numbers
    // as well.
    for (int k = 0; k < 4; ++k) {
        if (!(display = view->GetDisplay(4 + k)))
            continue;
        const EQUALIZER_DISPLAY& e = kEqualizer[k];
        if (!main)
            PlaceDisplay(display, e.Area.left, e.Area.top, e.Area.right, e.Area.bottom, e.Text.x, e.Text.y);
        else if (k < 3)
            PlaceDisplay(display, e.Area.left + 872, e.Area.top - 31, e.Area.right + 872, e.Area.bottom - 31,
                         e.Text.x + 872, e.Text.y - 31);
        else
            PlaceDisplay(display, 910, 484, 959, 504, 921, 484);
        display->SetDisplayType(e.Type);
        display->SetRange(0, e.Maximum);
        display->SetFixedValue(e.Fixed);
        display->SetMenuCode(e.Menu);
        display->SetValueTextMode(1, 1);
        SetBoxFont(display, 22);
    }

    // The controller section.
    struct CONTROLLER_DISPLAY {
        int Index;
        int Type;
        int Minimum;
        int Maximum;
        RECT Area;
        POINT Text;
        int Font;
        int Menu;
    };
    // These stand at the same place on both pages. ArrangerBindPartStrip lists the same five
    // indexes, and a display added here needs a row there too, or it would be shown without a
    // value.
    static constexpr CONTROLLER_DISPLAY kControllers[5] = {
        {8, 70, 0, 7, {903, 649, 1011, 678}, {906, 652}, 22, PANEL_MENU_CODE_AFTERTOUCH},
        {12, 64, -60, 68, {1125, 649, 1167, 678}, {1128, 652}, 22, PANEL_MENU_CODE_OCTAVE_SHIFT},
        {13, 54, 0, 95, {1022, 649, 1064, 678}, {1032, 652}, 22, PANEL_MENU_CODE_C1_CONTROLLER},
        {11, 37, 0, 2, {966, 733, 1008, 762}, {968, 739}, 20, PANEL_MENU_CODE_HOLD_PEDAL},
        {9, 56, 0, 1, {1074, 649, 1115, 678}, {1076, 651}, 20, PANEL_MENU_CODE_MONO_POLY},
    };
    for (const CONTROLLER_DISPLAY& c : kControllers) {
        if (!(display = view->GetDisplay(c.Index)))
            continue;
        PlaceDisplay(display, c.Area.left, c.Area.top, c.Area.right, c.Area.bottom, c.Text.x, c.Text.y);
        display->SetDisplayType(c.Type);
        display->SetRange(c.Minimum, c.Maximum);
        display->SetValueTextMode(1, 1);
        SetBoxFont(display, c.Font);
        display->SetMenuCode(c.Menu);
    }
    if (CPanelKnob* knob = view->GetKnob(0)) {
        knob->SetRange(0, 127);
        knob->SetDisplayType(1);
        knob->SetPosition(1143, 743, 22);
        knob->SetFont(100, 150, 255, 245, 245, 0, 21);
        knob->SetTextRect(1073, 733, 1115, 762, 1080, 739);
        knob->SetValueTextMode(1, 1);
        knob->SetVisible(1);
    }
    if (CPanelSwitch* item = view->GetSwitch(2)) {
        item->SetDrawMode(0, 1);
        // On is 127 and off is 0, in line with the 127 passed when this switch is bound to entry
        // 65.
        item->SetValues(127, 0);
        item->SetGeometry(1024, 733, 1064, 762, 1024, 735, -1, 42);
        item->SetVisible(1);
    }
    if (CPanelSwitch* item = view->GetSwitch(1)) {
        item->SetDrawMode(0, 1);
        item->SetGeometry(909, 733, 949, 762, 909, 735, -1, 42);
        // Set once here, as it holds nothing that depends on the part; the binding step later
        // changes just this switch's value and visibility.
        item->SetMessage(402, 64, 16, 14, -1, 569);
        item->SetVisible(1);
    }
    return 0;
}

// Binds a part page anew, first the header and strip, then the page's own controls. It returns 1
// if the view is not a part page, if the part's state cannot be had, if the strip fails to bind,
// or after the header of the drum part's Misc page. Otherwise the page's own result is passed on.
int CArrangerPages::ArrangerRefreshPartStrip(CInstrumentQL* arranger, CMiruvoView* view)
{
    if (!arranger || !view)
        return 1;
    const int kind = view->GetViewKind();
    if (!IsPartViewKind(kind))
        return 1;
    // Gathered once and handed to the binding methods, so that they work on the same part and
    // sub-part.
    ARRANGER_PART_STATE state;
    if (!GetPartState(arranger, view, &state))
        return 1;
    // The drum part's Misc page shows only the header: the part, its channel and controller mode.
    if (kind == VIEW_KIND_PART_MISC && state.Drum) {
        BindPartHeader(arranger, view, state);
        return 1;
    }
    // A part without an MFX goes to its direct output: 1 for a tone part, 3 for the others.
    if (!state.ModuleNamesBlock) {
        // A refresh can thus change the part's data and not just the page: the output port is
        // rewritten here each time such a part is shown.
        if (PART_LUT* lut = state.Part->GetPartLut()) {
            const BYTE port = state.Tone ? 1 : 3;
            CPartLutLock lock(lut);
            // The selected sub-part is taken if its number is in range, otherwise the table that
            // PartLutGetSubPart gives for -1. With two sub-parts, 0 and 1 pass, while 2 and -1
            // take the second way.
            SUBPART_LUT* chosen = state.SubPart >= 0 && state.SubPart < lut->SubPartCount && lut->SubParts
                                      ? &lut->SubParts[state.SubPart]
                                      : PartLutGetSubPart(lut, -1);
            // The default table gets the port too, and the flags mark it as defined in both.
            // Should both pointers name one table, the second pass repeats the same bytes.
            for (SUBPART_LUT* table : {chosen, &lut->DefaultSubPart}) {
                table->DefinedValues[PART_PARAMETER_OUTPUT_PORT] = port;
                table->DefinedFlags[PART_PARAMETER_OUTPUT_PORT] = 1;
            }
        }
    }
    if (ArrangerBindPartStrip(arranger, view, state) != 0)
        return 1;
    return kind == VIEW_KIND_PART_MAIN ? ArrangerBindMainPage(arranger, view, state)
                                       : ArrangerBindMiscPage(arranger, view, state);
}

// Used alone for the drum part's Misc page and as the first step of the whole strip, so it must
// not rely on controls outside the header. Display 0 receives the part number as a plain value,
// while displays 1 and 2 are bound to the part's tables.
void CArrangerPages::BindPartHeader(CInstrumentQL* arranger, CMiruvoView* view, const ARRANGER_PART_STATE& state)
{
    const int part = state.Index;
    if (CPanelDisplay* display = view->GetDisplay(0))
        display->SetValue(part);
    if (CPanelDisplay* display = view->GetDisplay(1)) {
        // The channel the part receives on: its default table holds it, not the sub-parts.
        display->BindPart(arranger, part, PANEL_SUBPART_DEFAULT, CInstrumentPart::RxChannelEntry(state.Part->m_Kind));
        display->SetMessage(402, state.Block, state.Address, 2, -1, 569);
    }
    // Unlike the channel, the controller mode follows the selected sub-part, by way of TableOf.
    if (CPanelDisplay* display = view->GetDisplay(2))
        display->BindPart(arranger, part, TableOf(state.SubPart), PART_PARAMETER_CONTROLLER_MODE);
}

// Ties the strip to the tables of the state's part and sub-part, builds the messages from its
// addresses and decides what is visible. Places come from the layout, except for the fader tracks
// and the equalizer switch, which are set here.
int CArrangerPages::ArrangerBindPartStrip(CInstrumentQL* arranger, CMiruvoView* view,
                                          const ARRANGER_PART_STATE& state)
{
    if (!arranger || !view || !state.Part)
        return 1;
    const int part = state.Index;
    const int table = TableOf(state.SubPart);
    // The common condition for the controls below the header. The equalizer's faders and displays
    // also need the equalizer to be on, and the MFX type needs its effect to be on.
    const bool shown = !state.Unselected && !state.Drum;
    const bool main = view->GetViewKind() == VIEW_KIND_PART_MAIN;
    const bool equalizer = IsEqualizerOn(arranger, part, state.SubPart);

    BindPartHeader(arranger, view, state);

    struct BOUND_DISPLAY {
        int Index;
        int Entry;
        int Kind;
        int Values[4];
    };
    // Entry is the table value to show, Kind and Values make up the message. The hold pedal has no
    // message kind: the loop gives it an empty message and leaves its zeros unread.
    const BOUND_DISPLAY displays[5] = {
        {8, PART_PARAMETER_AFTERTOUCH, 406, {state.Block, state.Address + 16, 32, 27}},
        {9, PART_PARAMETER_MONO_POLY, 402, {state.Block, state.Address, 19, -1}},
        {11, PART_PARAMETER_HOLD_PEDAL, PARAMETER_KIND_NONE, {0, 0, 0, 0}},
        // In the part's own block, which a tone part shares with the channel part it plays on.
        {12, PART_PARAMETER_OCTAVE_SHIFT, 351, {24, 0, state.Channel, 27}},
        {13, PART_PARAMETER_C1, 402, {state.Block, state.Address, 31, -1}},
    };
    for (const BOUND_DISPLAY& d : displays) {
        CPanelDisplay* display = view->GetDisplay(d.Index);
        if (!display)
            continue;
        display->BindPart(arranger, part, table, d.Entry);
        if (d.Kind == PARAMETER_KIND_NONE)
            display->SetMessage(PARAMETER_KIND_NONE, 0, 0, 0, 0, -1);
        else
            display->SetMessage(d.Kind, d.Values[0], d.Values[1], d.Values[2], d.Values[3], 569);
        display->SetVisible(shown ? 1 : 0);
    }
    if (CPanelSwitch* item = view->GetSwitch(1)) {
        item->BindPart7Bit(arranger, part, table, PART_PARAMETER_EXPRESSION_PEDAL);
        item->SetVisible(shown ? 1 : 0);
    }
    if (CPanelSwitch* item = view->GetSwitch(2)) {
        // Portamento is a controller: on is 127.
        item->BindPart7Bit(arranger, part, table, 65, 127);
        // The last argument repeats the entry being bound, 65 here and 5 for the knob below. The
        // two must stay equal, or the control would show one value and send another.
        item->SetMessage(176, 0, 0, 0, 0, 65);
        item->SetVisible(shown ? 1 : 0);
    }
    if (CPanelKnob* knob = view->GetKnob(0)) {
        knob->BindPart(arranger, part, table, 5);
        knob->SetMessage(176, 0, 0, 0, 0, 5);
        knob->SetVisible(shown ? 1 : 0);
    }
    // A key of 0 means that the part has no MFX.
    const bool mfx = state.MfxKey != 0;
    if (CPanelDisplay* type = view->GetDisplay(14)) {
        // Hidden while the effect is off, though still bound below. The hot spot further down
        // needs just the key, so it stays available then.
        type->SetVisible(shown && mfx && IsEffectOn(arranger, state.MfxKey) ? 1 : 0);
        type->SetMenuCode(state.MfxSlotCode);
        type->SetSecondRect(475, 135, 570, 160);
        if (mfx) {
            type->BindEffect(arranger, state.MfxKey, PANEL_EFFECT_TYPE);
            PARAMETER_MESSAGE_TYPE message;
            // The unit's second message is copied under the lock, and the changes below go into
            // the copy, so the unit's own message is left alone. Without a unit, the fields not
            // set below keep their initial state.
            if (CEffectUnit* unit = arranger->GetEffectBlockByType(state.MfxKey)) {
                auto data = arranger->LockData();
                message = unit->m_Messages[1];
            }
            message.Kind = 376;
            message.ValueWord = 1;
            message.Id = 569;
            type->CopyMessage(&message);
        } else {
            // Otherwise the display would go on referring to the effect of the part shown before.
            type->Unbind();
        }
    }
    if (CPanelHotSpot* spot = view->GetHotSpot(0))
        spot->SetVisible(shown && mfx ? 1 : 0);
    if (CPanelSwitch* item = view->GetSwitch(0)) {
        item->BindPart7Bit(arranger, part, table, PART_PARAMETER_EQ_ENABLED);
        // The picture depends on the kind of part, so the geometry is given again whenever a part
        // is bound. Its positions must match those in the layout.
        const int picture = state.Tone ? 34 : 27;
        if (main)
            item->SetGeometry(910, 408, 955, 435, 895, 345, picture, -1);
        else
            item->SetGeometry(38, 439, 83, 466, 23, 376, picture, -1);
        // A song or style part's switch goes alone: its gains and frequencies stay as held.
        item->SetMessage(PARAMETER_KIND_PART_EQUALIZER_SWITCH, 24, 0, state.Channel, kEqualizerBlock, 569);
        // Must follow SetMessage, since it changes the message which that call has just set.
        ParameterMessageSetWord(item->GetMessage(), 1);
        if (!main)
            item->m_Rects[0] = RECT{40, 110, 305, 240};
        // Shown even while the equalizer is off, as it is the control that turns it on.
        item->SetVisible(shown ? 1 : 0);
    }
    // The tracks keep the layout's shift between the pages: 132 + 872 = 1004 across and 413 - 31 =
    // 382 down.
    static constexpr int kMainX[3] = {1004, 1072, 1140};
    static constexpr int kMiscX[3] = {132, 200, 268};
    for (int k = 0; k < 3; ++k) {
        CPanelFaderVertical* fader = view->GetVerticalFader(k);
        if (!fader)
            continue;
        // Fader k edits the gain at place k of kGainEntries, so low, middle and high run from left
        // to right on both pages.
        fader->BindPart(arranger, part, table, kGainEntries[k]);
        if (main)
            fader->SetTrack(382, 530, kMainX[k]);
        else
            fader->SetTrack(413, 561, kMiscX[k]);
        fader->SetMessage(450, 24, 0, state.Channel, kEqualizerBlock, 569);
        fader->SetVisible(equalizer && shown ? 1 : 0);
    }
    for (int k = 0; k < 4; ++k) {
        CPanelDisplay* display = view->GetDisplay(4 + k);
        if (!display)
            continue;
        display->BindPart(arranger, part, table, kEqualizerEntries[k]);
        display->SetMessage(450, 24, 0, state.Channel, kEqualizerBlock, 569);
        display->SetVisible(equalizer && shown ? 1 : 0);
    }
    return 0;
}

// Draws the texts of the header and hands back what it drew. The part result is cleared at the
// start, but the two names are written just when there is something to write, so a caller should
// start them empty.
void CArrangerPages::ArrangerPartStripDraw(CInstrumentQL* arranger, CDC* dc, CMiruvoView* view,
                                           CInstrumentPart** part, CString* partName, CString* soundName)
{
    if (part)
        *part = nullptr;
    ARRANGER_PART_STATE state;
    if (!arranger || !dc || !view || !GetPartState(arranger, view, &state))
        return;
    if (part)
        *part = state.Part;
    const COLORREF colour = view->IsActiveControl(0, PANEL_CONTROL_DISPLAY) ? ARRANGER_HIGHLIGHT : ARRANGER_TEXT;
    const int mode = OperationModeOf(view);
    CString longName;
    CString shortName;
    // Indexes count from 0 and the number passed here from 1, so index 0 is passed as 1.
    arranger->FormatPartName(mode, &longName, &shortName, false, state.Index + 1, state.SubPart);
    const bool through = ModeFlag(mode, MODE_FLAG_MAP_CONTROLLERS);
    const bool hasSubParts = arranger->GetSubPartCount(state.Index) > 0;
    // The short name needs both the mode flag and sub-parts; in the other cases the long one is
    // used.
    const CString& name = through && hasSubParts ? shortName : longName;
    // Roughly centres the name on 105 by moving it 4 to the left per character: three characters
    // start at 93, six at 81.
    Text(dc, view, name, 105 - 4 * name.GetLength(), 31, 22, 700, colour);
    if (partName)
        *partName = name;

    // A part with sub-parts but none selected has no single sound to name, so sound, grade,
    // program and category are left out.
    if (!(state.SubPart < 0 && hasSubParts)) {
        if (const SOUND_TYPE* sound = arranger->FindPartSound(state.Index, state.SubPart)) {
            bool defined = false;
            // Called for the defined result, and the value itself is dropped. A program that is
            // not defined for this selection is drawn in the dark colour.
            PartValue(arranger, state.Index, state.SubPart, PART_PARAMETER_PROGRAM, 0, &defined);
            CString text;
            RecordGetName(sound, &text);
            // The name ends before the program number.
            TextInRoom(dc, view, text, 448, 31, 22, 700, defined ? ARRANGER_TEXT : ARRANGER_DARK_TEXT, 630 - 448 - 6);
            if (soundName)
                *soundName = text;
            CString grade;
            grade.Format("%d", SoundGetFavoriteRank(sound));
            Text(dc, view, grade, 720, 31, 22, 700, colour);
            CString program;
            // Padded to three digits, so program 7 reads "PC: 007".
            program.Format("PC: %03d", sound->Patch.Program);
            Text(dc, view, program, 630, 30, 12, 400, colour);
            CString category;
            SoundGetCategoryName(sound, &category);
            Text(dc, view, category, 630, 41, 12, 400, colour);
        }
    }
    // The same condition as in ArrangerBindPartStrip, worked out again at each draw, so that a
    // change of the equalizer switch shows without a new binding. The two places must agree, or
    // the controls would change between binding and drawing.
    const bool shown = !state.Unselected && !state.Drum && IsEqualizerOn(arranger, state.Index, state.SubPart);
    for (int k = 0; k < 3; ++k)
        if (CPanelFaderVertical* fader = view->GetVerticalFader(k))
            fader->SetVisible(shown ? 1 : 0);
    for (int k = 0; k < 4; ++k)
        if (CPanelDisplay* display = view->GetDisplay(4 + k))
            display->SetVisible(shown ? 1 : 0);
}
