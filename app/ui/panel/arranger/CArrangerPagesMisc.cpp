// CArrangerPages: the part page "Misc": the part's signal flow (equalizer, dry level, chorus and
// reverb sends, output switch, the MFX, chorus and reverb with their levels), the MFX, chorus and
// reverb sections, the key range with its bar on the keyboard and the velocity range. The page's
// background shows every box; what does not apply to the part is painted over.
#include "app/ui/panel/arranger/CArrangerPages.h"

#include <algorithm>

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/PanelDrawing.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CPen.h"

namespace {

// The whole signal flow diagram. Controls that reroute it use this as a redraw area, since
// switching an effect changes lines and boxes far from the control itself.
constexpr RECT kSignalFlow{30, 70, 1173, 370};
// The four entries must stay consecutive and in this order: the mouse code reaches them as
// kKeysLower + k, with knob 1 + k belonging to entry 145 + k.
constexpr int kKeysLower = 145;
constexpr int kKeysFadeLower = 146;
constexpr int kKeysFadeUpper = 147;
constexpr int kKeysUpper = 148;
// The chorus box's second knob: the reverb and chorus boxes' knobs start at 13, two a box.
constexpr int kChorusSecondKnob = 16;

void SetBoxFont(CPanelDisplay* display, int height)
{
    display->SetFont(100, 150, 255, 245, 245, 0, height);
}

void SetBoxFont(CPanelKnob* knob, int height)
{
    knob->SetFont(100, 150, 255, 245, 245, 0, height);
}

// Also makes the display visible, so hiding what does not apply to the part is left to
// ArrangerBindMiscPage, which has to run after the layout.
void Place(CPanelDisplay* display, int left, int top, int right, int bottom, int textX, int textY, int height)
{
    display->SetArea(left, top, right, bottom);
    display->SetTextPosition(textX, textY);
    SetBoxFont(display, height);
    display->SetVisible(1);
}

// A key range value as the part plays it: unset, the entry's default (the whole range).
int KeysValue(int value, int entry)
{
    return value >= 0 && value <= 127 ? value : Controller4Parts[entry].Default & 0xFF;
}

// Sends a knob with its current value as the view sends a control; a table value counts as set by
// the user.
void SendKnob(CMiruvoView* view, CPanelKnob* knob)
{
    // A null knob is ignored, which lets callers pass the result of GetKnob straight in.
    if (!knob)
        return;
    knob->SetActive(true);
    view->SendControlParameter(knob->GetMessageId(), knob->GetValue(), knob->GetMessage());
}

} // namespace

// ---- Layout -----------------------------------------------------------------------------------------

void CArrangerPages::ArrangerPartMiscPageLayout(CInstrumentQL* arranger, CMiruvoView* view)
{
    LayoutMiscPage(arranger, view);
}

// Places the page's controls with ranges and defaults; visibility and messages that depend on the
// part follow in ArrangerBindMiscPage. Returns 1 when there is no full page to lay out, 0
// otherwise.
int CArrangerPages::LayoutMiscPage(CInstrumentQL* arranger, CMiruvoView* view)
{
    // Must start as null: after a strip layout that reports non-zero, this pointer alone tells a
    // part with a header-only page from no part at all.
    CInstrumentPart* part = nullptr;
    if (ArrangerPartStripLayout(arranger, view, &part, nullptr) != 0 || !part) {
        // The drum part's page has its header only, bound as on the other pages.
        if (part)
            ArrangerRefreshPartStrip(arranger, view);
        return 1;
    }
    // Knobs 5 to 9 in the order offset, lower, fade lower, fade upper, upper, the same order as in
    // the binding's table. The offset rests at 64, the middle of its range; the limits default to
    // the full range 0 to 127.
    static constexpr int kVelocityX[5] = {55, 115, 167, 219, 271};
    static constexpr int kVelocityDefaults[5] = {64, 0, 0, 127, 127};
    for (int k = 0; k < 5; ++k) {
        CPanelKnob* knob = view->GetKnob(5 + k);
        if (!knob)
            continue;
        const int x = kVelocityX[k];
        knob->SetRange(0, 127);
        knob->SetDefault(kVelocityDefaults[k]);
        knob->SetDisplayType(k == 0 ? 64 : 1);
        knob->SetPosition(x, 705, 22);
        SetBoxFont(knob, 21);
        knob->SetTextRect(x - 23, 729, x + 22, 753, x - 15, 730);
        knob->SetValueTextMode(1, 1);
        knob->SetVisible(1);
    }
    // Knobs 1 to 4: lower, fade lower, fade upper, upper. The texts of the first two stand left of
    // their knob and those of the last two right of it.
    static constexpr POINT kKeyCentres[4] = {{407, 675}, {536, 675}, {672, 675}, {793, 675}};
    static constexpr int kKeyText[4] = {329, 461, 702, 824};
    static constexpr int kKeyDefaults[4] = {0, 0, 127, 127};
    for (int k = 0; k < 4; ++k) {
        CPanelKnob* knob = view->GetKnob(1 + k);
        if (!knob)
            continue;
        knob->SetRange(0, 127);
        knob->SetDisplayType(58);
        knob->SetDefault(kKeyDefaults[k]);
        knob->SetPosition(kKeyCentres[k].x, kKeyCentres[k].y, 22);
        SetBoxFont(knob, 21);
        knob->SetTextRect(kKeyText[k], 678, kKeyText[k] + 50, 702, kKeyText[k] + 5, 678);
        // This strip is the key range bar, which is drawn around y 713. Turning one of these knobs
        // must redraw it, since the bar is no control of its own.
        knob->SetExtraRedrawRect(326, 710, 873, 716);
        knob->SetValueTextMode(1, 1);
        knob->SetVisible(1);
    }
    if (CPanelDisplay* display = view->GetDisplay(17)) {
        Place(display, 85, 126, 141, 146, 85, 126, 17);
        display->SetRange(0, arranger->m_PartCount);
        display->SetDisplayType(35);
        display->SetMenuCode(PANEL_MENU_CODE_PART);
        display->SetSecondRect(1, 1, 1200, 800);
    }
    if (CPanelDisplay* display = view->GetDisplay(18)) {
        Place(display, 45, 155, 138, 175, 45, 155, 17);
        display->SetMenuCode(PANEL_MENU_CODE_OPEN_MAIN_PAGE);
    }
    // Knobs 17 to 19 are the dry level, the chorus send and the reverb send, one below the other,
    // 86 units apart.
    static constexpr int kLevelY[3] = {151, 237, 323};
    for (int k = 0; k < 3; ++k) {
        CPanelKnob* knob = view->GetKnob(17 + k);
        if (!knob)
            continue;
        knob->SetRange(0, 127);
        knob->SetDefault(100);
        knob->SetDisplayType(1);
        knob->SetPosition(407, kLevelY[k], 22);
        SetBoxFont(knob, 21);
        knob->SetTextRect(339, kLevelY[k] + 3, 377, kLevelY[k] + 23, 341, kLevelY[k] + 4);
        knob->SetValueTextMode(1, 1);
        knob->SetVisible(1);
    }
    if (CPanelDisplay* display = view->GetDisplay(25)) {
        Place(display, 479, 115, 517, 137, 483, 119, 17);
        display->SetRange(0, 3);
        display->SetValueTextMode(1, 1);
        display->SetMenuCode(PANEL_MENU_CODE_PART_OUTPUT);
        display->SetDisplayType(38);
        display->SetSecondRect(430, 87, 1060, 140);
    }
    if (CPanelDisplay* display = view->GetDisplay(19)) {
        Place(display, 180, 155, 275, 173, 183, 157, 17);
        display->SetValueTextMode(1, 1);
        display->SetRange(0, 1);
        display->SetDisplayType(68);
        display->SetMenuCode(PANEL_MENU_CODE_EQ_SWITCH);
        // The second rectangle is the equalizer's box in the signal flow, where the drawing puts
        // another picture while it is off; the third is the equalizer section below.
        display->SetSecondRect(40, 110, 305, 240);
        display->SetThirdRect(30, 375, 300, 635);
    }
    struct SEND_KNOB {
        int Index;
        POINT Centre;
        RECT Text;
        RECT Extra;
    };
    // The numbers do not follow the height on the page: 20 is the MFX's dry level at the top, 22
    // its chorus level in the middle and 21 its reverb level below. Extra is the place of the knob
    // with the same value in the MFX box.
    static constexpr SEND_KNOB kSends[3] = {
        {20, {789, 135}, {721, 138, 759, 158}, {380, 410, 434, 500}},
        {21, {643, 305}, {575, 308, 613, 328}, {430, 410, 494, 500}},
        {22, {643, 220}, {575, 223, 613, 243}, {480, 410, 554, 500}},
    };
    for (const SEND_KNOB& s : kSends) {
        CPanelKnob* knob = view->GetKnob(s.Index);
        if (!knob)
            continue;
        knob->SetRange(0, 127);
        knob->SetDefault(100);
        knob->SetDisplayType(1);
        SetBoxFont(knob, 21);
        knob->SetValueTextMode(1, 1);
        knob->SetPosition(s.Centre.x, s.Centre.y, 22);
        knob->SetTextRect(s.Text.left, s.Text.top, s.Text.right, s.Text.bottom, s.Text.left + 2, s.Text.top + 2);
        knob->SetExtraRedrawRect(s.Extra.left, s.Extra.top, s.Extra.right, s.Extra.bottom);
        knob->SetVisible(1);
    }
    if (CPanelDisplay* display = view->GetDisplay(20)) {
        Place(display, 628, 110, 668, 130, 635, 112, 17);
        display->SetRange(0, 127);
        display->SetValueTextMode(1, 1);
        display->SetDisplayType(5);
        display->SetMenuCode(PANEL_MENU_CODE_MFX_ASSIGNMENT);
        display->SetSecondRect(kSignalFlow.left, kSignalFlow.top, kSignalFlow.right, kSignalFlow.bottom);
        display->SetThirdRect(325, 380, 535, 550);
    }
    if (CPanelDisplay* display = view->GetDisplay(21)) {
        Place(display, 576, 138, 668, 158, 578, 140, 17);
        // A fixed range for the MFX types, while the chorus and reverb displays below get theirs
        // from the type table in the binding.
        display->SetRange(0, 83);
        display->SetValueTextMode(1, 1);
        display->SetDisplayType(42);
        display->SetSecondRect(385, 380, 535, 550);
    }
    if (CPanelDisplay* display = view->GetDisplay(22)) {
        Place(display, 723, 243, 816, 263, 725, 245, 17);
        // A first range only; the binding replaces it with the number of types in the table of the
        // effect that the part uses.
        display->SetRange(0, 7);
        display->SetValueTextMode(1, 1);
        display->SetSecondRect(625, 420, 770, 450);
    }
    if (CPanelDisplay* display = view->GetDisplay(23)) {
        Place(display, 870, 328, 963, 348, 873, 330, 17);
        display->SetRange(0, 7);
        display->SetValueTextMode(1, 1);
        display->SetSecondRect(865, 420, 1010, 450);
    }
    struct LEVEL_KNOB {
        int Index;
        POINT Centre;
        RECT Text;
        POINT At;
        RECT Extra;
    };
    // Knob 24 is the reverb's level and 23 the chorus's. Their extra rectangles lie in the reverb
    // and chorus boxes below, where the same level has a second knob that must be redrawn with
    // this one.
    static constexpr LEVEL_KNOB kLevels[2] = {
        {24, {1072, 326}, {1005, 328, 1044, 348}, {1007, 330}, {870, 460, 925, 560}},
        {23, {935, 241}, {868, 243, 906, 263}, {870, 245}, {630, 460, 690, 560}},
    };
    for (const LEVEL_KNOB& l : kLevels) {
        CPanelKnob* knob = view->GetKnob(l.Index);
        if (!knob)
            continue;
        knob->SetRange(0, 127);
        knob->SetDefault(100);
        knob->SetDisplayType(1);
        knob->SetPosition(l.Centre.x, l.Centre.y, 22);
        SetBoxFont(knob, 21);
        knob->SetTextRect(l.Text.left, l.Text.top, l.Text.right, l.Text.bottom, l.At.x, l.At.y);
        knob->SetValueTextMode(1, 1);
        knob->SetExtraRedrawRect(l.Extra.left, l.Extra.top, l.Extra.right, l.Extra.bottom);
        knob->SetVisible(1);
    }
    if (CPanelDisplay* display = view->GetDisplay(24)) {
        Place(display, 1003, 243, 1041, 263, 1005, 245, 17);
        // Three choices: 0 past the reverb, 1 into the reverb, 2 both, as the drawing of the
        // chorus's path shows.
        display->SetRange(0, 2);
        display->SetValueTextMode(1, 1);
        display->SetMenuCode(PANEL_MENU_CODE_CHORUS_OUTPUT);
        display->SetDisplayType(69);
        display->SetSecondRect(650, 230, 1060, 315);
    }
    ArrangerRefreshPartStrip(arranger, view);
    return 0;
}

// ---- Binding -------------------------------------------------------------------------------------------

int CArrangerPages::ArrangerBindMiscPage(CInstrumentQL* arranger, CMiruvoView* view, const ARRANGER_PART_STATE& state)
{
    // The drum part has no controls below the header, so nothing is bound for it. The page kind is
    // tested because another page gives these control numbers to other values.
    if (!arranger || !view || view->GetViewKind() != VIEW_KIND_PART_MISC || !state.Part || !state.Part->GetPartLut() ||
        state.Drum)
        return 1;
    const int part = state.Index;
    const int table = TableOf(state.SubPart);
    const bool selected = !state.Unselected;
    // Decides where a change is sent: a tone part uses its own block and address for the values it
    // shares with the tone, other parts use the arranger's part block with their channel.
    const bool tone = state.Tone;
    const int c = state.Channel;
    const bool mfx = state.MfxKey != 0;
    const bool chorusOn = IsEffectOn(arranger, state.ChorusKey);
    const bool reverbOn = IsEffectOn(arranger, state.ReverbKey);

    // The reverb box comes first: display 15 and knobs 13 and 14. The chorus box lies 235 units to
    // its left with display 16 and knobs 15 and 16. The redraw areas set below rely on this
    // numbering.
    ArrangerReverbChorusLayout(arranger, 789, 377, -235, tone, 4, 15, 13, 2, view);
    // Switching the reverb or chorus changes the signal flow, so both switches redraw the diagram
    // as well as themselves.
    for (int i = 4; i <= 5; ++i)
        if (CPanelSwitch* item = view->GetSwitch(i))
            item->m_Rects[0] = kSignalFlow;
    // Knobs 13 and 15 show the same levels as knobs 24 and 23 in the signal flow, and displays 15
    // and 16 the same types as displays 23 and 22. Their extra rectangles keep the counterpart up
    // to date.
    if (CPanelKnob* knob = view->GetKnob(15))
        knob->SetExtraRedrawRect(865, 210, 970, 270);
    if (CPanelKnob* knob = view->GetKnob(13))
        knob->SetExtraRedrawRect(1000, 295, 1100, 355);
    if (CPanelDisplay* display = view->GetDisplay(16))
        display->SetSecondRect(720, 240, 815, 265);
    if (CPanelDisplay* display = view->GetDisplay(15))
        display->SetSecondRect(869, 327, 962, 347);

    // The changes to switch 3 and to the box's knobs must come after this call, because it lays
    // those controls out.
    ArrangerMfxBoxLayout(arranger, 318, 393, state.MfxKey, 1, 14, 10, 0, 3, view);
    if (CPanelSwitch* item = view->GetSwitch(3))
        item->SetVisible(0);
    // For knobs 10, 11 and 12 of the MFX box: the places of knobs 20, 21 and 22 in the signal
    // flow. The send knobs point back the same way in their own extra rectangles.
    static constexpr RECT kMfxExtra[3] = {{715, 110, 820, 165}, {570, 270, 675, 325}, {570, 190, 675, 245}};
    for (int k = 0; k < 3; ++k) {
        if (CPanelKnob* knob = view->GetKnob(10 + k)) {
            knob->SetExtraRedrawRect(kMfxExtra[k].left, kMfxExtra[k].top, kMfxExtra[k].right, kMfxExtra[k].bottom);
            knob->SetVisible(mfx ? 1 : 0);
        }
    }
    if (CPanelHotSpot* spot = view->GetHotSpot(0))
        spot->SetVisible(mfx ? 1 : 0);
    if (CPanelDisplay* display = view->GetDisplay(14)) {
        display->SetSecondRect(kSignalFlow.left, kSignalFlow.top, kSignalFlow.right, kSignalFlow.bottom);
        display->SetVisible(mfx ? 1 : 0);
    }

    // The part's own values.
    struct PART_KNOB {
        int Index;
        int Entry;
        int Address;  // of the arranger's part block (24 00 c a)
        bool AllParts;
    };
    // The addresses pair the limits before the fades, unlike the knobs: lower 29, upper 30, then
    // fade lower 31 and fade upper 32, and likewise 33 to 36 for the velocity. AllParts marks what
    // a tone part has too.
    static constexpr PART_KNOB kKnobs[9] = {{1, kKeysLower, 29, true},
                                            {2, kKeysFadeLower, 31, false},
                                            {3, kKeysFadeUpper, 32, false},
                                            {4, kKeysUpper, 30, true},
                                            {5, PART_PARAMETER_VELOCITY_OFFSET, 28, false},
                                            {6, PART_PARAMETER_VELOCITY_LOWER, 33, false},
                                            {7, PART_PARAMETER_VELOCITY_FADE_LOWER, 35, false},
                                            {8, PART_PARAMETER_VELOCITY_FADE_UPPER, 36, false},
                                            {9, PART_PARAMETER_VELOCITY_UPPER, 34, false}};
    for (const PART_KNOB& k : kKnobs) {
        CPanelKnob* knob = view->GetKnob(k.Index);
        if (!knob)
            continue;
        knob->BindPart(arranger, part, table, k.Entry);
        // A tone part's key limits belong to its tone block, so these two knobs change their
        // message while their entry stays the same.
        if (tone && (k.Index == 1 || k.Index == 4))
            knob->SetMessage(400, state.Block, state.Address, k.Address, 0, 569);
        else
            knob->SetMessage(351, 24, 0, c, k.Address, 569);
        // A tone part keeps the two key limits and loses the fades and all velocity knobs. A part
        // shown as a whole loses all nine.
        knob->SetVisible(selected && (k.AllParts || !tone) ? 1 : 0);
    }
    // The signal flow's levels show on the part as a whole too (its active table, as the mixer's).
    if (CPanelKnob* knob = view->GetKnob(17)) {
        knob->BindPart(arranger, part, table, PART_PARAMETER_LEVEL_DRY);
        knob->SetMessage(351, 24, 0, c, 38, 569);
        knob->SetVisible(1);
    }
    if (CPanelKnob* knob = view->GetKnob(18)) {
        knob->BindPart(arranger, part, table, 93);
        // For a tone part this is the message of the Main page's chorus fader, offset 33 and entry
        // 93; otherwise the level has its own address, 39, in the arranger's part block. The
        // reverb below does the same with 34 and 40.
        if (tone)
            knob->SetMessage(402, state.Block, state.Address, 33, -1, 93);
        else
            knob->SetMessage(351, 24, 0, c, 39, 569);
        knob->SetVisible(chorusOn ? 1 : 0);
    }
    if (CPanelKnob* knob = view->GetKnob(19)) {
        knob->BindPart(arranger, part, table, 91);
        if (tone)
            knob->SetMessage(402, state.Block, state.Address, 34, -1, 91);
        else
            knob->SetMessage(351, 24, 0, c, 40, 569);
        knob->SetVisible(reverbOn ? 1 : 0);
    }
    if (CPanelDisplay* display = view->GetDisplay(19)) {
        display->BindPart(arranger, part, table, PART_PARAMETER_EQ_ENABLED);
        display->SetMessage(450, 24, 0, c, 68, 569);
        display->SetVisible(selected ? 1 : 0);
    }
    // Asks whether the part has an MFX assigned, not whether its block exists, which is what mfx
    // tells. Without an assignment there is no output choice to show.
    const bool module = PartValue(arranger, part, state.SubPart, PART_PARAMETER_EFFECT_MODULE, 0) != 0;
    if (CPanelDisplay* display = view->GetDisplay(25)) {
        display->BindPart(arranger, part, table, PART_PARAMETER_OUTPUT_PORT);
        display->SetMessage(351, 24, 0, c, 41, 569);
        display->SetVisible(selected && module ? 1 : 0);
    }
    if (CPanelDisplay* display = view->GetDisplay(20)) {
        // While the part goes to a direct output no MFX shows, as on the Main page and the mixers.
        display->BindPart(arranger, part, table, PART_PARAMETER_EFFECT_MODULE);
        display->BindOverridePart(arranger, part, table, PART_PARAMETER_OUTPUT_PORT);
        // The display shows a value but sends none itself, so it gets an empty message in place of
        // one left from an earlier binding.
        display->SetMessage(PARAMETER_KIND_NONE, 0, 0, 0, 0, -1);
        display->SetVisible(1);
    }
    if (CPanelDisplay* display = view->GetDisplay(21)) {
        // Without an MFX the binding is removed and not just hidden, so the display cannot keep
        // reading the block of an earlier part.
        if (mfx)
            display->BindEffect(arranger, state.MfxKey, PANEL_EFFECT_TYPE);
        else
            display->Unbind();
        display->SetMenuCode(state.MfxSlotCode);
        display->SetMessage(PARAMETER_KIND_NONE, 0, 0, 0, 0, -1);
        display->SetVisible(mfx ? 1 : 0);
    }
    // The MFX's levels after it, to the chorus and to the reverb.
    struct MFX_KNOB {
        int Index;
        int Parameter;
        bool Shown;
    };
    // Parameter 1 is the level to the chorus and 2 the level to the reverb, so knob 22 comes
    // before 21. A level whose target effect is off is hidden, while the dry level needs only the
    // MFX itself.
    const MFX_KNOB mfxKnobs[3] = {{20, 0, true}, {22, 1, chorusOn}, {21, 2, reverbOn}};
    PARAMETER_MESSAGE_TYPE mfxMessage;
    if (mfx) {
        if (CEffectUnit* unit = arranger->GetEffectBlockByType(state.MfxKey)) {
            // The message is copied under the data lock and the lock ends with this block, so the
            // knobs are set up without holding it.
            auto data = arranger->LockData();
            mfxMessage = unit->m_Messages[1];
        }
    }
    for (const MFX_KNOB& m : mfxKnobs) {
        CPanelKnob* knob = view->GetKnob(m.Index);
        if (!knob)
            continue;
        if (mfx) {
            knob->BindEffect(arranger, state.MfxKey, m.Parameter);
            // Each knob gets its own copy, which keeps the unit's address fields and changes the
            // kind and the parameter. Value4 counts from 1: parameter 2, the reverb level, is sent
            // as 3.
            PARAMETER_MESSAGE_TYPE message = mfxMessage;
            message.Kind = 376;
            message.Value4 = m.Parameter + 1;
            message.Id = 569;
            knob->CopyMessage(&message);
        } else {
            knob->Unbind();
        }
        knob->SetVisible(mfx && m.Shown ? 1 : 0);
    }
    // The chorus and reverb boxes name every type of their unit's table.
    auto typeRange = [arranger](CPanelDisplay* display, int key) {
        // Starts at 0 so that a key without a table gives the range 0 to 0 and not a negative end.
        // A table of 8 types gives 0 to 7.
        int count = 0;
        arranger->GetEffectTypeTable(key, &count);
        display->SetRange(0, std::max(count - 1, 0));
    };
    if (CPanelDisplay* display = view->GetDisplay(22)) {
        display->BindEffect(arranger, state.ChorusKey, PANEL_EFFECT_TYPE);
        typeRange(display, state.ChorusKey);
        // Display type and menu must change together: the tone's effects and the song's have
        // separate lists, and the shown name has to match the one in the menu.
        display->SetDisplayType(tone ? 74 : 76);
        display->SetMenuCode(tone ? PANEL_MENU_CODE_TONE_CHORUS_TYPE : PANEL_MENU_CODE_SONG_CHORUS_TYPE);
        display->SetMessage(PARAMETER_KIND_NONE, 0, 0, 0, 0, -1);
        display->SetVisible(chorusOn ? 1 : 0);
    }
    if (CPanelDisplay* display = view->GetDisplay(23)) {
        display->BindEffect(arranger, state.ReverbKey, PANEL_EFFECT_TYPE);
        typeRange(display, state.ReverbKey);
        display->SetDisplayType(tone ? 73 : 75);
        display->SetMenuCode(tone ? PANEL_MENU_CODE_TONE_REVERB_TYPE : PANEL_MENU_CODE_SONG_REVERB_TYPE);
        display->SetMessage(PARAMETER_KIND_NONE, 0, 0, 0, 0, -1);
        display->SetVisible(reverbOn ? 1 : 0);
    }
    if (CPanelKnob* knob = view->GetKnob(23)) {
        // Bound to the mirrored parameter instead of a fixed index, because the place of the level
        // depends on the effect's type; MirroredIndex gives a negative value when a type has none.
        knob->BindEffect(arranger, state.ChorusKey, PANEL_EFFECT_MIRROR_A);
        if (tone)
            knob->SetMessage(376, 24, 0, 4, 1, 569);
        else
            knob->SetMessage(401, 64, 1, 58, 0, 569);
        knob->SetVisible(chorusOn ? 1 : 0);
    }
    if (CPanelKnob* knob = view->GetKnob(24)) {
        knob->BindEffect(arranger, state.ReverbKey, PANEL_EFFECT_MIRROR_A);
        if (tone)
            knob->SetMessage(376, 24, 0, 6, 1, 569);
        else
            knob->SetMessage(401, 64, 1, 51, 0, 569);
        knob->SetVisible(reverbOn ? 1 : 0);
    }
    if (CPanelDisplay* display = view->GetDisplay(24)) {
        // The chorus's output is part of its type message on the instrument: the menu's choice goes
        // out with it.
        display->BindEffect(arranger, state.ChorusKey, 1);
        PARAMETER_MESSAGE_TYPE message;
        if (CEffectUnit* unit = arranger->GetEffectBlockByType(QL_CODE_TONE_CHORUS)) {
            // The copy is taken under the lock; after that the kind and id are replaced, and the
            // address fields stay those of the tone chorus.
            auto data = arranger->LockData();
            message = unit->m_Messages[1];
        }
        message.Kind = 372;
        message.Id = -1;
        display->CopyMessage(&message);
        display->SetVisible(selected && chorusOn ? 1 : 0);
    }
    for (int index : {17, 18})
        if (CPanelDisplay* display = view->GetDisplay(index))
            display->SetVisible(1);
    return 0;
}

// ---- Drawing -------------------------------------------------------------------------------------------

void CArrangerPages::ArrangerPartMiscPageDraw(CInstrumentQL* arranger, CMiruvoView* view)
{
    CDC* dc = view ? view->GetPaintDC() : nullptr;
    ARRANGER_PART_STATE state;
    if (!arranger || !dc || !GetPartState(arranger, view, &state))
        return;
    // ArrangerBindMiscPage refuses the drum part as well, so there is nothing below the header to
    // draw.
    if (state.Drum) {
        // The header only.
        ArrangerPartStripDraw(arranger, dc, view, nullptr, nullptr, nullptr);
        return;
    }
    CString partName;
    CString soundName;
    // The names are fetched now but written further down, because the equalizer's picture would
    // paint over them.
    ArrangerPartStripDraw(arranger, dc, view, nullptr, &partName, &soundName);
    const int part = state.Index;
    const int sub = state.SubPart;
    // The short line piece at 529, 125 stays visible only for output 0 with an MFX block. In the
    // other cases it is covered, and the long line at the top stays instead.
    const int output = PartValue(arranger, part, sub, PART_PARAMETER_OUTPUT_PORT, 0);
    // Without an MFX block the signal flow shows the path without MFX.
    const bool module = state.MfxKey != 0;
    // The output line.
    if (output != 0)
        Cover(dc, view, 529, 125, 38, 15);
    else if (module)
        Cover(dc, view, 529, 87, 628, 13);
    else
        Cover(dc, view, 529, 125, 38, 15);
    // The pictures overlap, so their order counts: this one reaches down into the chorus and
    // reverb rows, and the pictures for a switched-off chorus or reverb must be painted over it
    // afterwards.
    if (!module) {
        Picture(dc, view, 36, 453, 72, 260, 267);
        Cover(dc, view, 710, 100, 419, 80);
        Cover(dc, view, 710, 315, 149, 15);
    }
    if (!IsEffectOn(arranger, state.ReverbKey))
        Picture(dc, view, 38, 298, 271, 853, 90);
    if (!IsEffectOn(arranger, state.ChorusKey)) {
        Picture(dc, view, 37, 295, 184, 835, 87);
        if (!module)
            Cover(dc, view, 535, 170, 10, 130);
    }
    // The path from the tone chorus into the reverb.
    const bool toneChorus = IsEffectOn(arranger, QL_CODE_TONE_CHORUS);
    const bool toneReverb = IsEffectOn(arranger, QL_CODE_TONE_REVERB);
    int chorusOutput = 0;
    if (CEffectUnit* unit = arranger->GetEffectBlockByType(QL_CODE_TONE_CHORUS)) {
        // The parameter is read under the data lock. Without a chorus block the value stays 0,
        // which hides the path.
        auto data = arranger->LockData();
        chorusOutput = unit->GetParameter(1);
    }
    // With output 0 the path into the reverb is covered. With 1 it shows and the chorus's direct
    // way out is covered below, and with 2 both stay. The path also needs both effects switched
    // on.
    if (!toneChorus || !toneReverb || chorusOutput == 0 || !state.Tone) {
        Cover(dc, view, 830, 275, 250, 10);
        Cover(dc, view, 1050, 255, 25, 25);
        Cover(dc, view, 835, 275, 25, 35);
    }
    if (toneChorus && chorusOutput == 1 && state.Tone)
        Cover(dc, view, 1050, 230, 80, 15);
    // The picture covers x 38 to 304 and y 119 to 231, which includes the places of the two names
    // written after it.
    if (!IsEqualizerOn(arranger, part, sub))
        Picture(dc, view, 39, 38, 119, 266, 112);
    Text(dc, view, partName, 89, 126, 17, 400, ARRANGER_TEXT);
    Text(dc, view, soundName, 47, 154, 17, 400, ARRANGER_TEXT);
    if (!module)
        Cover(dc, view, 322, 402, 218, 148);
    // The chorus box's second knob, hidden while the chorus type has no second level.
    if (CPanelKnob* knob = view->GetKnob(kChorusSecondKnob); knob && MirroredIndex(arranger, state.ChorusKey, 1) < 0)
        CoverKnob(dc, view, knob);
    // Covers the velocity section and the two fade knobs' labels in the background, matching the
    // knobs that the binding hides for a tone part.
    if (!state.Unselected && state.Tone) {
        Cover(dc, view, 30, 670, 270, 85);
        Cover(dc, view, 450, 643, 130, 62);
        Cover(dc, view, 640, 643, 130, 62);
    }

    // The key range on the keyboard.
    const double z = view->GetZoom();
    // An unset or unknown entry comes back as -1 and is turned into its default, so the bar is
    // drawn over the whole range and not from a negative key.
    auto keys = [&](int entry) { return KeysValue(PartValue(arranger, part, sub, entry, -1), entry); };
    const int upper = keys(kKeysUpper);
    // The upper limit wins when the two cross, as in the mouse code: lower 60 with upper 48 is
    // drawn as 48 to 48.
    const int lower = std::min(keys(kKeysLower), upper);
    // A tone part has no fades, so they coincide with the limits and no fade pieces result. For
    // others they are held within the limits: lower 36 with fade lower 20 gives 36.
    int fadeLower = lower;
    int fadeUpper = upper;
    if (!state.Tone) {
        fadeLower = std::max(keys(kKeysFadeLower), lower);
        fadeUpper = std::min(upper, keys(kKeysFadeUpper));
    }
    const int y = static_cast<int>(713 * z);
    // The 128 keys share 545.5 units starting at 327.5, and start and distance are rounded down
    // separately. At zoom 1, key 64 lies at 327 + 272 = 599 and key 127 at 868.
    auto keyX = [z](int v) { return static_cast<int>(327.5 * z) + static_cast<int>(v * 545.5 * z / 128); };
    const int right = static_cast<int>(873 * z);
    // A small zoom would round the width down to 0, so one pixel is the least.
    const int width = std::max(1, static_cast<int>(5 * z));
    auto line = [dc, y, width](int style, COLORREF colour, int from, int to) {
        CPen pen(style, width, colour);
        // The old pen is put back before the lambda ends, because the new one is destroyed there
        // and must not be selected into the device context at that moment.
        CPen* previous = dc->SelectObject(&pen);
        dc->MoveTo(from, y);
        dc->LineTo(to, y);
        dc->SelectObject(previous);
    };
    const bool faded = fadeLower > lower || fadeUpper < upper;
    // With lower 36, fade lower 48, fade upper 84 and upper 96 the bar is dark to 36, grey to 48,
    // white to 84, grey to 96 and dark to the end. Without a fade the white part is drawn alone.
    if (faded) {
        if (lower > 0)
            line(PS_SOLID, RGB(20, 20, 20), keyX(0), keyX(lower));
        if (upper < 127)
            line(PS_SOLID, RGB(20, 20, 20), keyX(upper), right);
        if (!state.Tone) {
            if (lower < fadeLower)
                line(PS_DOT, RGB(120, 120, 120), keyX(lower), keyX(fadeLower));
            if (fadeUpper < upper)
                line(PS_DOT, RGB(120, 120, 120), keyX(fadeUpper), keyX(upper));
        }
    }
    // Fades that meet or cross leave no stretch at full level, so there is no white line then.
    if (fadeLower < fadeUpper)
        line(PS_SOLID, RGB(255, 255, 255), keyX(fadeLower), keyX(fadeUpper));
}

// ---- Mouse ---------------------------------------------------------------------------------------------

int CArrangerPages::ArrangerPartMiscPageMouse(CInstrumentQL* arranger, CMiruvoView* view, int action, int index,
                                              int value)
{
    (void)value;
    ARRANGER_PART_STATE state;
    if (!arranger || !view || view->GetViewKind() != VIEW_KIND_PART_MISC || !GetPartState(arranger, view, &state) ||
        state.Drum)
        return 0;
    if (action == PANEL_ACTION_KNOB) {
        CPanelKnob* knob = view->GetKnob(index);
        if (!knob)
            return 0;
        // The four key knobs are handled together because moving one limit can push the others.
        // The values are read back from the part's table and not from the knobs.
        if (index >= 1 && index <= 4) {
            CPanelKnob* lower = view->GetKnob(1);
            CPanelKnob* fadeLower = view->GetKnob(2);
            CPanelKnob* fadeUpper = view->GetKnob(3);
            CPanelValue values[4];
            for (int k = 0; k < 4; ++k)
                values[k].BindPart(arranger, state.Index, TableOf(state.SubPart), kKeysLower + k);
            // 0 lower, 1 fade lower, 2 fade upper, 3 upper; an unset one is its default.
            int stored[4];
            int v[4];
            for (int k = 0; k < 4; ++k) {
                // One value that cannot be read ends the handling before anything has been written
                // or sent, so the four stay consistent.
                if (!values[k].Read(&stored[k]))
                    return 0;
                v[k] = KeysValue(stored[k], kKeysLower + k);
            }
            auto redraw = [view](CPanelKnob* k) {
                if (!k)
                    return;
                // The knob and its number have separate rectangles, and a value changed here was
                // not turned by the user, so both have to be redrawn by hand.
                view->InvalidateControlRect(k->GetRedrawRect());
                view->InvalidateControlRect(k->GetTextRect());
            };
            // The upper limit is kept and the lower one gives way: 60 and 48 become 48 and 48.
            // This comes first because the fades are then held to the corrected lower limit.
            if (v[3] < v[0]) {
                v[0] = v[3];
                redraw(lower);
            }
            if (state.Tone) {
                v[1] = v[0];
                v[2] = v[3];
            } else {
                // A fade is pushed to the limit it passed: limits 40 and 100 with fades 30 and 127
                // give fades 40 and 100. The two fades are not compared with each other.
                if (v[1] < v[0]) {
                    v[1] = v[0];
                    redraw(fadeLower);
                }
                if (v[3] < v[2]) {
                    v[2] = v[3];
                    redraw(fadeUpper);
                }
            }
            // The table holds what goes out.
            for (int k = 0; k < 4; ++k)
                if (v[k] != stored[k])
                    values[k].Write(v[k]);
            // Sent after the writing, because SendKnob takes the value from the bound knob. Both
            // limits go out whichever was turned, since either may have changed; the fades follow
            // for parts that have them.
            SendKnob(view, lower);
            SendKnob(view, view->GetKnob(4));
            if (!state.Tone) {
                SendKnob(view, fadeLower);
                SendKnob(view, fadeUpper);
            }
            return 0;
        }
        // The tone parts' reverb and chorus levels go out through the effect routine.
        if (state.Tone && (index == 14 || index == 16))
            return 0;
        view->SendControlParameter(knob->GetMessageId(), knob->GetValue(), knob->GetMessage());
        return 0;
    }
    if (action == PANEL_ACTION_DISPLAY) {
        // These displays change what the page has to show, so everything is bound again. Display
        // 14, the MFX box's type, goes through the effect update instead.
        if (index == 0 || index == 1 || index == 17 || index == 20 || index == 22 || index == 23)
            ArrangerRefreshPartStrip(arranger, view);
        else if (index == 14)
            arranger->UpdatePartEffect(AppOf(view), view, state.Index, state.SubPart, 1, true);
        return 0;
    }
    if (action == PANEL_ACTION_SWITCH && (index == 4 || index == 5)) {
        // Rebinding comes first, so that the repaint finds the knobs and types of a switched
        // effect already shown or hidden.
        ArrangerRefreshPartStrip(arranger, view);
        view->InvalidatePanelRect(kSignalFlow.left, kSignalFlow.top, kSignalFlow.right, kSignalFlow.bottom);
    }
    return 0;
}
