// CArrangerPages: the effect blocks as boxes of panel controls, the effects section of the
// instrument subpages, and the effect routine every action on the part pages and on subpages 0, 1,
// 2 and 6 passes, which opens the MFX parameter editor.
#include "app/ui/panel/arranger/CArrangerPages.h"

#include <array>
#include <functional>
#include <vector>

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/CPanelWindows.h"
#include "platform/base/MessageBox.h"

namespace {

// Text size of the MFX, reverb and chorus knobs and of the channel display.
constexpr int kBoxFont = 22;
// The effect type names are longer than the values: a smaller font shows them whole.
constexpr int kTypeFont = 18;
// The slots of the MFX blocks in the shared control arrays: MFX 1, MFX 2, (none), MFX A, B, C.
constexpr int kSlotKeys[6] = {QL_CODE_MFX_1, QL_CODE_MFX_2, 0, QL_CODE_MFX_A, QL_CODE_MFX_B, QL_CODE_MFX_C};

// Turns a block key into its place in kSlotKeys, so QL_CODE_MFX_A gives 3. Reverb and chorus keys
// are not in the table and give -1.
int SlotOf(int key)
{
    // Slot 2 is a gap filled with 0, so key 0 would match it. The extra test makes "no key" return
    // -1 instead of slot 2.
    for (int slot = 0; slot < 6; ++slot)
        if (kSlotKeys[slot] == key && key != 0)
            return slot;
    return -1;
}

void BoxFont(CPanelDisplay* display)
{
    display->SetFont(100, 150, 255, 245, 245, 0, kBoxFont);
}

void TypeFont(CPanelDisplay* display)
{
    display->SetFont(100, 150, 255, 245, 245, 0, kTypeFont);
}

void BoxFont(CPanelKnob* knob)
{
    knob->SetFont(100, 150, 255, 245, 245, 0, kBoxFont);
}

// The type message of a block with another kind and value 4, id 569.
PARAMETER_MESSAGE_TYPE TypeMessage(CInstrumentQL* arranger, int key, int kind, int value4)
{
    // Starts from an initialised message, so a missing block still yields a usable one. If the
    // block exists, its own type message is copied under the data lock and just the kind, the id
    // and perhaps Value4 are replaced.
    PARAMETER_MESSAGE_TYPE message;
    ParameterMessageInit(&message);
    if (CEffectUnit* unit = arranger->GetEffectBlockByType(key)) {
        auto data = arranger->LockData();
        message = unit->m_Messages[1];
    }
    message.Kind = kind;
    // A negative value4 keeps what the block's message already carried. The second knobs of the
    // tone reverb and chorus pass -1 for this.
    if (value4 >= 0)
        message.Value4 = value4;
    message.Id = 569;
    return message;
}

void StoreRect(CInstrumentQL* arranger, CMiruvoView* view, int key, const PANEL_RECT& rect)
{
    // The rectangle of the subpage that shows the block; part pages keep none.
    if (view->GetViewKind() != VIEW_KIND_INSTRUMENT_PAGE)
        return;
    // The rectangle is kept per subpage number, so one block can have a different place on the
    // mixer and on the effects page.
    if (CEffectUnit* unit = arranger->GetEffectBlockByType(key)) {
        auto data = arranger->LockData();
        unit->SetControlRect(view->GetPart(), rect);
    }
}

// The block of a subpage's action (-1 none) and whether the knob is the block's level knob.
struct EFFECT_CHOICE {
    // Stays -1 when the control belongs to no block. The effect routine then returns 1 without
    // touching any block.
    int Key = -1;
    bool LevelKnob = false;
    bool NoEditor = false;
};

// Maps a control index of a subpage back to the block it edits. The numbers mirror the bases that
// ArrangerEffectsSectionLayout passes to the two box layouts, so a base changed there must be
// changed here as well.
EFFECT_CHOICE ChooseOnSubpage(int subpage, int action, int index)
{
    EFFECT_CHOICE choice;
    // The index less the first control of the group is the slot. With first 65, display 66 gives
    // slot 1, MFX 2, while display 67 falls in the gap and gives -1. Indexes outside the six slots
    // leave the key as it was.
    auto slot = [&](int first) {
        const int s = index - first;
        if (s >= 0 && s < 6)
            choice.Key = kSlotKeys[s] != 0 ? kSlotKeys[s] : -1;
    };
    switch (subpage) {
    case ARRANGER_PAGE_MIXER:
        // These are the second knobs of the two boxes. The pair starts at knob 114 and each box
        // takes two, so reverb has 114 and 115, chorus 116 and 117.
        if (action == PANEL_ACTION_KNOB && (index == 115 || index == 117)) {
            choice.Key = index == 115 ? QL_CODE_TONE_REVERB : QL_CODE_TONE_CHORUS;
            choice.LevelKnob = true;
        } else if (action == PANEL_ACTION_DISPLAY) {
            slot(65);
        } else if (action == PANEL_ACTION_SWITCH) {
            slot(64);
        } else if (action == PANEL_ACTION_HOT_SPOT) {
            // Hot spots 0 to 5 follow the MFX slots and 6 and 7 are the reverb and chorus pair.
            // Slots 3 to 5 are -1 because this subpage lays out no MFX A, B or C.
            static constexpr int kSpots[8] = {QL_CODE_MFX_1, QL_CODE_MFX_2, -1, -1, -1, -1, QL_CODE_TONE_REVERB,
                                              QL_CODE_TONE_CHORUS};
            if (index >= 0 && index < 8)
                choice.Key = kSpots[index];
        }
        break;
    case ARRANGER_PAGE_STYLE_MIXER:
    case ARRANGER_PAGE_SONG_MIXER:
        if (action == PANEL_ACTION_DISPLAY) {
            slot(65);
        } else if (action == PANEL_ACTION_SWITCH) {
            slot(64);
        } else if (action == PANEL_ACTION_HOT_SPOT) {
            // The pair sits at 8 and 9 here, not at 6 and 7, because the layout passes 8 as the
            // hot spot base for the song blocks.
            static constexpr int kSpots[10] = {-1, -1, -1, QL_CODE_MFX_A, QL_CODE_MFX_B, QL_CODE_MFX_C,
                                               -1, -1, QL_CODE_SONG_REVERB, QL_CODE_SONG_CHORUS};
            if (index >= 0 && index < 10)
                choice.Key = kSpots[index];
        }
        break;
    case ARRANGER_PAGE_EFFECTS:
        // Knobs 43 and 45 are the second knobs of the tone pair, whose base on this page is 42.
        // The song pair's knobs, 46 to 49, are not chosen here and leave the key at -1.
        if (action == PANEL_ACTION_KNOB && (index == 43 || index == 45)) {
            choice.Key = index == 43 ? QL_CODE_TONE_REVERB : QL_CODE_TONE_CHORUS;
            choice.LevelKnob = true;
        } else if (action == PANEL_ACTION_DISPLAY) {
            slot(0);
        } else if (action == PANEL_ACTION_SWITCH) {
            slot(0);
        } else if (action == PANEL_ACTION_HOT_SPOT) {
            if (index >= 0 && index < 6)
                slot(0);
            else if (index >= 6 && index <= 9)
                choice.Key = std::array<int, 4>{QL_CODE_TONE_REVERB, QL_CODE_TONE_CHORUS, QL_CODE_SONG_REVERB,
                                                QL_CODE_SONG_CHORUS}[static_cast<size_t>(index - 6)];
        }
        break;
    default:
        break;
    }
    return choice;
}

// The section layout of one subpage: the MFX boxes of its keys, then a reverb and chorus pair.
struct MFX_BOX {
    // A key of 0 marks an unused entry, which the section layout skips.
    int Key;
    // The origin the controls are placed from, not the frame's edge: the frame begins 8 pixels
    // further right.
    int X;
    int Y;
};

// The frame each box is drawn in, round its controls: an MFX box laid out at (x, y), a reverb or
// chorus box whose controls start at bx.
constexpr int kMfxFrameLeft = 8;
constexpr int kMfxFrameRight = 225;
constexpr int kMfxFrameHeight = 172;
constexpr int kEffectFrameLeft = -8;
constexpr int kEffectFrameRight = 209;
constexpr int kEffectFrameHeight = 180;
// The MFX columns of the effects page reach down to the page's foot.
constexpr int kColumnHeight = 450;

// Gives the frame of an MFX box from its layout origin. For MFX 2 on the tone mixer, origin (397,
// 382), it runs from 405 to 622 across and from 382 to 554 down.
PANEL_RECT MfxFrame(int x, int y, int height = kMfxFrameHeight)
{
    return PANEL_RECT{x + kMfxFrameLeft, y, x + kMfxFrameRight, y + height};
}

// Where the boxes of the subpages lie: the tone mixer's MFX boxes side by side between the tone
// list and the strips, its reverb and chorus below them; the style mixer's MFX A over MFX C, MFX
// B left of C; the effects page in columns.
constexpr MFX_BOX kToneMixerMfx[2] = {{QL_CODE_MFX_1, 174, 382}, {QL_CODE_MFX_2, 397, 382}};
// The reverb layout adds 10 and the frame takes 8 off, so the reverb frame starts at 182, the same
// left edge as the MFX 1 frame above it (174 + 8). The step of 223 equals the distance between the
// two MFX boxes, which keeps the second column in line too.
constexpr int kToneMixerEffectsX = 180;
constexpr int kToneMixerEffectsY = 566;
constexpr int kToneMixerEffectsStep = 223;
constexpr MFX_BOX kStyleMixerMfx[3] = {{QL_CODE_MFX_A, 292, 212}, {QL_CODE_MFX_B, 43, 386}, {QL_CODE_MFX_C, 292, 386}};
constexpr MFX_BOX kEffectsToneMfx[2] = {{QL_CODE_MFX_1, 22, 290}, {QL_CODE_MFX_2, 253, 290}};
constexpr MFX_BOX kEffectsStyleMfx[3] = {{QL_CODE_MFX_A, 490, 290}, {QL_CODE_MFX_B, 721, 290}, {QL_CODE_MFX_C, 952, 290}};

} // namespace

// ---- Boxes ------------------------------------------------------------------------------------------

void CArrangerPages::ArrangerMfxBoxLayout(CInstrumentQL* arranger, int x, int y, int key, int count,
                                          int displayBase, int knobBase, int hotSpotBase, int switchBase,
                                          CMiruvoView* view)
{
    // Keys without an MFX slot, such as reverb and chorus, end the method here. Their boxes come
    // from ArrangerReverbChorusLayout.
    int offset = SlotOf(key);
    if (!arranger || !view || offset < 0)
        return;
    // A count of 1 means the control arrays hold one box, so the bases are used directly whatever
    // the block's slot. Otherwise the slot picks the control within each group of count controls.
    if (count == 1)
        offset = 0;
    StoreRect(arranger, view, key,
              MfxFrame(x, y, view->GetPart() == ARRANGER_PAGE_EFFECTS ? kColumnHeight : kMfxFrameHeight));

    // Each control is fetched on its own and skipped if the view has none at that index, so a view
    // may lack some of them.
    if (CPanelDisplay* type = view->GetDisplay(displayBase + offset)) {
        type->SetMenuCode(MfxSlotCode(key));
        type->SetDisplayType(42);
        TypeFont(type);
        type->SetTextPosition(x + 72, y + 130);
        type->BindEffect(arranger, key, PANEL_EFFECT_TYPE);
        type->SetValueTextMode(1, 1);
        // Value4 is 0 for the type, and the knobs below use the parameter number plus one, so
        // parameter 0 does not collide with the type.
        const PARAMETER_MESSAGE_TYPE message = TypeMessage(arranger, key, 376, 0);
        type->CopyMessage(&message);
        type->SetRange(0, 83);
        type->SetArea(x + 69, y + 126, x + 215, y + 152);
        type->SetVisible(1);
    }

    // Parameters 0, 2 and 1 of the block, left to right.
    static constexpr int kParameters[3] = {0, 2, 1};
    static constexpr int kLeft[3] = {69, 120, 171};
    static constexpr int kRight[3] = {112, 173, 210};
    for (int k = 0; k < 3; ++k) {
        // Knobs are grouped by column, with count knobs in each. With base 96, count 6 and MFX B
        // in slot 4, the three knobs are 100, 106 and 112. The last possible index is 113, just
        // before the tone mixer's reverb knobs.
        CPanelKnob* knob = view->GetKnob(knobBase + k * count + offset);
        if (!knob)
            continue;
        const int cx = x + 89 + 51 * k;
        knob->SetPosition(cx, y + 48, 22);
        // The binding uses the parameter number, not the column: the middle knob edits parameter 2
        // and the right one parameter 1.
        knob->BindEffect(arranger, key, kParameters[k]);
        const PARAMETER_MESSAGE_TYPE message = TypeMessage(arranger, key, 376, kParameters[k] + 1);
        knob->CopyMessage(&message);
        knob->SetRange(0, 127);
        knob->SetDisplayType(1);
        knob->SetValueTextMode(1, 1);
        BoxFont(knob);
        knob->SetTextRect(x + kLeft[k], y + 76, x + kRight[k], y + 98, x + 74 + 51 * k, y + 78);
        knob->SetVisible(1);
    }

    // This is the spot that opens the parameter editor. On the subpages its index is the slot
    // itself, which ChooseOnSubpage relies on.
    if (CPanelHotSpot* spot = view->GetHotSpot(hotSpotBase + offset)) {
        spot->SetArea(x + 11, y + 127, x + 50, y + 152);
        spot->SetVisible(1);
    }

    if (CPanelSwitch* item = view->GetSwitch(switchBase + offset)) {
        if (count == 1) {
            item->SetDrawMode(2, 0);
            item->SetGeometry(x + 11, y + 59, x + 50, y + 84, x + 2, y + 9, 35, -1);
        } else {
            item->SetDrawMode(0, 1);
            item->SetGeometry(x + 11, y + 59, x + 50, y + 84, x + 11, y + 57, -1, 40);
        }
        item->SetValues(1, 0);
        item->BindEffect(arranger, key, PANEL_EFFECT_ON);
        // The same rectangle as the type display's area above, so the two have to be moved
        // together.
        item->m_Rects[1] = RECT{x + 69, y + 126, x + 215, y + 152};
        PARAMETER_MESSAGE_TYPE message;
        ParameterMessageInit(&message);
        if (CEffectUnit* unit = arranger->GetEffectBlockByType(key)) {
            // Message 0 of the block is its on/off message, where TypeMessage starts from message
            // 1. The copy is taken under the lock and then changed locally, so the block's own
            // message stays as it is.
            auto data = arranger->LockData();
            message = unit->m_Messages[0];
        }
        message.Kind = 370;
        message.Id = 569;
        item->CopyMessage(&message);
        item->SetVisible(1);
    }
}

void CArrangerPages::ArrangerReverbChorusLayout(CInstrumentQL* arranger, int x, int y, int step, bool tone,
                                                int switchBase, int displayBase, int knobBase, int hotSpotBase,
                                                CMiruvoView* view)
{
    if (!arranger || !view)
        return;
    // From here on x is where the controls start. The frame reaches 8 pixels left of it, so it
    // begins 2 pixels right of the x the caller gave.
    x += 10;
    for (int i = 0; i < 2; ++i) {
        const bool reverb = i == 0;
        const int bx = x + i * step;
        // The two flags pick one of four blocks. The tone and song pairs share the same geometry
        // and differ in keys, messages, menu codes and whether the switch can be clicked.
        const int key = tone ? (reverb ? QL_CODE_TONE_REVERB : QL_CODE_TONE_CHORUS)
                             : (reverb ? QL_CODE_SONG_REVERB : QL_CODE_SONG_CHORUS);
        StoreRect(arranger, view, key,
                  PANEL_RECT{bx + kEffectFrameLeft, y, bx + kEffectFrameRight, y + kEffectFrameHeight});

        if (CPanelSwitch* item = view->GetSwitch(switchBase + i)) {
            item->SetDrawMode(0, 1);
            item->SetGeometry(bx, y + 45, bx + 40, y + 68, bx, y + 44, -1, 40);
            item->SetValues(1, 0);
            item->BindEffect(arranger, key, PANEL_EFFECT_ON);
            // The song and style parts' blocks have no switch on the instrument: they are always on,
            // and their switch shows that without taking a click.
            if (tone)
                item->SetMessage(376, 1, 0, 0, reverb ? 55 : 54, 569);
            else
                item->SetMessage(PARAMETER_KIND_NONE, 0, 0, 0, 0, -1);
            item->SetClickable(tone ? 1 : 0);
            item->SetVisible(1);
        }
        if (CPanelHotSpot* spot = view->GetHotSpot(hotSpotBase + i)) {
            spot->SetArea(bx + 2, y + 146, bx + 38, y + 167);
            spot->SetVisible(1);
        }
        if (CPanelDisplay* type = view->GetDisplay(displayBase + i)) {
            type->SetMenuCode(tone ? (reverb ? PANEL_MENU_CODE_TONE_REVERB_TYPE : PANEL_MENU_CODE_TONE_CHORUS_TYPE)
                                   : (reverb ? PANEL_MENU_CODE_SONG_REVERB_TYPE : PANEL_MENU_CODE_SONG_CHORUS_TYPE));
            type->SetDisplayType(tone ? (reverb ? 73 : 74) : (reverb ? 75 : 76));
            type->BindEffect(arranger, key, PANEL_EFFECT_TYPE);
            TypeFont(type);
            type->SetTextPosition(bx + 70, y + 48);
            type->SetValueTextMode(1, 1);
            type->SetArea(bx + 66, y + 44, bx + 206, y + 71);
            type->SetSecondRect(bx + 60, y + 74, bx + 205, y + 175);
            // Each type display addresses its own block's type.
            if (tone)
                type->SetMessage(376, 24, 0, reverb ? 6 : 4, 0, 569);
            else
                type->SetMessage(401, 64, 1, reverb ? 48 : 56, 0, 569);
            type->SetVisible(1);
        }
        for (int k = 0; k < 2; ++k) {
            // Two knobs per box: with base 114, reverb takes 114 and 115 and chorus 116 and 117.
            // ChooseOnSubpage and ArrangerEffectsSectionDraw name the second ones by number, so
            // this order must hold.
            CPanelKnob* knob = view->GetKnob(knobBase + 2 * i + k);
            if (!knob)
                continue;
            // The knobs are bound to the block's mirrored parameters instead of fixed parameter
            // numbers.
            const int member = k == 0 ? PANEL_EFFECT_MIRROR_A : PANEL_EFFECT_MIRROR_B;
            knob->SetPosition(bx + (k == 0 ? 95 : 170), y + 122, 22);
            knob->BindEffect(arranger, key, member);
            knob->SetDisplayType(1);
            knob->SetRange(0, 127);
            BoxFont(knob);
            if (k == 0)
                knob->SetTextRect(bx + 69, y + 148, bx + 124, y + 172, bx + 82, y + 150);
            else
                knob->SetTextRect(bx + 144, y + 148, bx + 199, y + 172, bx + 157, y + 150);
            knob->SetValueTextMode(1, 1);
            if (tone && k == 0) {
                knob->SetMessage(376, 24, 0, reverb ? 6 : 4, 1, 569);
            } else if (tone) {
                // The view hands these to the page: the effect routine sends them.
                const PARAMETER_MESSAGE_TYPE message = TypeMessage(arranger, key, reverb ? 378 : 379, -1);
                knob->CopyMessage(&message);
            } else {
                knob->SetMessage(401, 64, 1, k == 0 ? (reverb ? 51 : 58) : (reverb ? 52 : 62), 0, 569);
            }
            // A negative index means the block has no parameter mirrored in this place, so the
            // knob is hidden.
            knob->SetVisible(MirroredIndex(arranger, key, k) >= 0 ? 1 : 0);
        }
    }
}

// ---- Section ------------------------------------------------------------------------------------------

void CArrangerPages::ArrangerEffectsSectionLayout(CInstrumentQL* arranger, CMiruvoView* view)
{
    if (!arranger || !view || view->GetViewKind() != VIEW_KIND_INSTRUMENT_PAGE)
        return;
    // The counts decide how many boxes get their controls. Boxes beyond them are not laid out
    // here, and ArrangerEffectsCovers supplies frames to paint over in their place.
    const int tones = arranger->m_ToneMfxCount;
    const int styles = arranger->m_SongMfxCount;
    // Lays out the first n entries in list order, so two style blocks give MFX A and B but not C.
    // The limit of 3 keeps a larger count inside the array, and the key test drops the padding
    // entry of the tone lists.
    auto boxes = [&](const std::array<MFX_BOX, 3>& list, int n, int displays, int knobs, int spots, int switches) {
        for (int k = 0; k < n && k < 3; ++k)
            if (list[static_cast<size_t>(k)].Key != 0)
                ArrangerMfxBoxLayout(arranger, list[static_cast<size_t>(k)].X, list[static_cast<size_t>(k)].Y,
                                     list[static_cast<size_t>(k)].Key, 6, displays, knobs, spots, switches, view);
    };
    switch (view->GetPart()) {
    case ARRANGER_PAGE_MIXER:
        boxes({kToneMixerMfx[0], kToneMixerMfx[1], MFX_BOX{0, 0, 0}}, tones, 65, 96, 0, 64);
        ArrangerReverbChorusLayout(arranger, kToneMixerEffectsX, kToneMixerEffectsY, kToneMixerEffectsStep, true, 70,
                                   71, 114, 6, view);
        break;
    case ARRANGER_PAGE_STYLE_MIXER:
    case ARRANGER_PAGE_SONG_MIXER:
        boxes({kStyleMixerMfx[0], kStyleMixerMfx[1], kStyleMixerMfx[2]}, styles, 65, 96, 0, 64);
        ArrangerReverbChorusLayout(arranger, 43, 560, 249, false, 70, 73, 118, 8, view);
        break;
    case ARRANGER_PAGE_EFFECTS: {
        // On this page the MFX blocks own controls 0 to 5, and knobs 0 to 17. The pairs follow:
        // switches and hot spots 6 to 9, displays 60 to 63 and knobs 42 to 49. Display 64 is left
        // for the channel.
        boxes({kEffectsToneMfx[0], kEffectsToneMfx[1], MFX_BOX{0, 0, 0}}, tones, 0, 0, 0, 0);
        ArrangerReverbChorusLayout(arranger, 25, 101, 232, true, 6, 60, 42, 6, view);
        boxes({kEffectsStyleMfx[0], kEffectsStyleMfx[1], kEffectsStyleMfx[2]}, styles, 0, 0, 0, 0);
        ArrangerReverbChorusLayout(arranger, 492, 101, 232, false, 8, 62, 46, 8, view);
        if (CPanelDisplay* channel = view->GetDisplay(64)) {
            channel->SetArea(291, 28, 339, 52);
            channel->SetRange(0, 15);
            channel->SetTextPosition(298, 29);
            channel->SetDisplayType(2);
            channel->SetMenuCode(PANEL_MENU_CODE_PERFORMANCE_CHANNEL);
            channel->SetValueTextMode(1, 1);
            BoxFont(channel);
            channel->BindAtomic(&arranger->m_PerformanceChannel);
            channel->SetVisible(1);
        }
        break;
    }
    default:
        break;
    }
}

void CArrangerPages::ArrangerEffectsSectionDraw(CInstrumentQL* arranger, CMiruvoView* view)
{
    // Needs the view's paint DC, so it does nothing when called outside painting.
    CDC* dc = view ? view->GetPaintDC() : nullptr;
    if (!arranger || !dc || view->GetViewKind() != VIEW_KIND_INSTRUMENT_PAGE)
        return;
    const int subpage = view->GetPart();
    for (const PANEL_RECT& cover : ArrangerEffectsCovers(arranger, subpage))
        Cover(dc, view, cover.left, cover.top, cover.right - cover.left, cover.bottom - cover.top);
    // -1 means the subpage has no tone pair. The style and song mixers keep it and skip both knob
    // steps.
    int reverbKnob = -1;
    int chorusKnob = -1;
    if (subpage == ARRANGER_PAGE_MIXER) {
        reverbKnob = 115;
        chorusKnob = 117;
    } else if (subpage == ARRANGER_PAGE_EFFECTS) {
        reverbKnob = 43;
        chorusKnob = 45;
    }
    if (CPanelKnob* knob = reverbKnob >= 0 ? view->GetKnob(reverbKnob) : nullptr) {
        // Index 1 is the second mirrored parameter, the one the level knob sets. The check is
        // repeated at each draw, so the knob follows the block as it is now and not as it was at
        // layout.
        if (MirroredIndex(arranger, QL_CODE_TONE_REVERB, 1) >= 0) {
            knob->BindEffect(arranger, QL_CODE_TONE_REVERB, PANEL_EFFECT_MIRROR_B);
            knob->SetVisible(1);
        }
    }
    if (CPanelKnob* knob = chorusKnob >= 0 ? view->GetKnob(chorusKnob) : nullptr) {
        // Hiding the knob does not remove what is already painted at its place, so that is covered
        // as well.
        if (MirroredIndex(arranger, QL_CODE_TONE_CHORUS, 1) < 0) {
            knob->SetVisible(0);
            CoverKnob(dc, view, knob);
        } else {
            knob->SetVisible(1);
            knob->BindEffect(arranger, QL_CODE_TONE_CHORUS, PANEL_EFFECT_MIRROR_B);
        }
    }
}

// Returns the frames of the boxes the arranger has no block for, and an empty list for other
// subpages or a null arranger. It uses the same MfxFrame and positions as the layout, so cover and
// box coincide.
std::vector<PANEL_RECT> CArrangerPages::ArrangerEffectsCovers(CInstrumentQL* arranger, int subpage)
{
    std::vector<PANEL_RECT> covers;
    if (!arranger)
        return covers;
    // With one tone block the second tone box is covered. With fewer than three style blocks the
    // box of MFX C is.
    const bool oneTone = arranger->m_ToneMfxCount == 1;
    const bool fewStyles = arranger->m_SongMfxCount < 3;
    switch (subpage) {
    case ARRANGER_PAGE_MIXER:
        if (oneTone)
            covers.push_back(MfxFrame(kToneMixerMfx[1].X, kToneMixerMfx[1].Y));
        break;
    case ARRANGER_PAGE_STYLE_MIXER:
    case ARRANGER_PAGE_SONG_MIXER:
        if (fewStyles)
            covers.push_back(MfxFrame(kStyleMixerMfx[2].X, kStyleMixerMfx[2].Y));
        break;
    case ARRANGER_PAGE_EFFECTS:
        if (oneTone)
            covers.push_back(MfxFrame(kEffectsToneMfx[1].X, kEffectsToneMfx[1].Y, kColumnHeight));
        if (fewStyles)
            covers.push_back(MfxFrame(kEffectsStyleMfx[2].X, kEffectsStyleMfx[2].Y, kColumnHeight));
        break;
    default:
        break;
    }
    return covers;
}

// ---- Effect routine -------------------------------------------------------------------------------------

int CArrangerPages::ArrangerEditMfxParameters(CInstrumentQL* arranger, CMiruvoView* view, int action, int index,
                                              int value)
{
    // The result is 1 when no block is concerned, 2 when the view is neither a part page nor an
    // instrument page, and 0 once a block was found, even if nothing had to be sent or opened.
    if (!arranger || !view)
        return 1;
    const int kind = view->GetViewKind();
    if (!IsPartViewKind(kind) && kind != VIEW_KIND_INSTRUMENT_PAGE)
        return 2;
    CInstrumentApplication* app = AppOf(view);

    EFFECT_CHOICE choice;
    if (IsPartViewKind(kind)) {
        ARRANGER_PART_STATE state;
        if (!GetPartState(arranger, view, &state))
            return 1;
        if (kind == VIEW_KIND_PART_MAIN && action == PANEL_ACTION_HOT_SPOT && index >= 1 && index <= 4)
            return 1;  // the list's paging spots open no editor
        // On this page a tone part's knobs 14 and 16 are the level knobs of reverb and chorus.
        // They are tested before indexes 2 and 3, which pick the same blocks for other controls.
        if (kind == VIEW_KIND_PART_MISC && state.Tone && action == PANEL_ACTION_KNOB && (index == 14 || index == 16)) {
            choice.Key = index == 14 ? QL_CODE_TONE_REVERB : QL_CODE_TONE_CHORUS;
            choice.LevelKnob = true;
        } else if (kind == VIEW_KIND_PART_MISC && index == 2) {
            choice.Key = state.ReverbKey;
        } else if (kind == VIEW_KIND_PART_MISC && index == 3) {
            choice.Key = state.ChorusKey;
        } else {
            // Any other control of a part page counts as belonging to the part's MFX block. A part
            // without one has key 0, which becomes -1 and ends the routine below.
            choice.Key = state.MfxKey != 0 ? state.MfxKey : -1;
        }
    } else {
        choice = ChooseOnSubpage(view->GetPart(), action, index);
    }
    CEffectUnit* unit = choice.Key > 0 ? arranger->GetEffectBlockByType(choice.Key) : nullptr;
    if (!unit)
        return 1;

    // The type's sign follows the on byte.
    bool on;
    // A switched-off block keeps its type as a negative number: type 5 becomes -5 when off and 5
    // again when on, so the choice survives. Type 0 has no sign and stays 0. This runs for every
    // action on a found block, before the action itself is looked at.
    int type;
    {
        auto data = arranger->LockData();
        on = unit->m_Valid != 0;
        if (on && unit->m_Type < 0)
            unit->m_Type = -unit->m_Type;
        else if (!on && unit->m_Type > 0)
            unit->m_Type = -unit->m_Type;
        type = unit->m_Type;
    }

    if (action == PANEL_ACTION_KNOB) {
        // Other knobs need nothing beyond the sign update above.
        if (!choice.LevelKnob)
            return 0;
        int parameter;
        {
            auto data = arranger->LockData();
            // The level is whichever parameter the block mirrors second. A negative index means
            // there is none, and then nothing is stored or sent.
            parameter = unit->m_MirroredIndexes[1];
            if (parameter >= 0)
                unit->SetParameter(parameter, value);
        }
        // Sent after the lock's scope has ended, using the index read inside it.
        if (parameter >= 0)
            arranger->SendEffectParameter(unit, choice.Key, nullptr, parameter, view, app, 2);
        return 0;
    }
    if (action != PANEL_ACTION_HOT_SPOT)
        return 0;

    auto box = [app](const char* text) {
        if (app)
            app->ShowMessageBox(text, MB_OK | MB_ICONINFORMATION);
        else
            AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
    };
    // Applies to MFX blocks alone. A reverb or chorus that is off has a negative type as well, yet
    // goes on to the editor.
    if (IsMfxKey(choice.Key) && type <= 0) {
        if (!on)
            box("MFX is disabled.\nNot possible to edit its paras!");
        else if (type == 0)
            box("\"Thru\" has no further parameters to edit!");
        else
            box("Unknown type of MFX.\nNo further parameters to edit!");
        return 0;
    }
    CPanelWindows* windows = WindowsOf(view);
    if (!windows || !windows->m_MfxParameterDialog)
        return 0;

    // Two copies are taken in one locked pass: the editor works on values, while saved keeps the
    // state to return to if it is cancelled.
    std::int32_t saved[EFFECT_PARAMETERS];
    std::int32_t values[EFFECT_PARAMETERS];
    {
        auto data = arranger->LockData();
        for (int p = 0; p < EFFECT_PARAMETERS; ++p)
            saved[p] = values[p] = unit->GetParameter(p);
    }
    int count = 0;
    const EFFECT_TYPE_RECORD* table = arranger->GetEffectTypeTable(choice.Key, &count);
    CString title;
    // The type is checked against the table before it is used as an index. A reverb that is off,
    // with type -3 for example, gets the general title.
    if (table && type >= 0 && type < count)
        title.Format("%s: Edit Parameter", table[type].Name);
    else
        title = "Edit MFX Parameter";

    // The editor runs without the data lock: it sends its changes while it is open.
    const bool ok = windows->m_MfxParameterDialog(arranger, choice.Key, view, title, values);
    {
        auto data = arranger->LockData();
        // Both outcomes write the full set back: the edited values when confirmed, the earlier
        // ones when cancelled.
        const std::int32_t* kept = ok ? values : saved;
        for (int p = 0; p < EFFECT_PARAMETERS; ++p)
            unit->SetParameter(p, kept[p]);
    }
    // The editor has already sent its changes, so after a cancel the restored block must be sent
    // again or the receiver would keep the rejected values.
    if (!ok)
        arranger->SendEffect(choice.Key, -1, true, true, 0, app, 0, nullptr);
    view->InvalidatePanelRect(-1, -1, -1, -1);
    return 0;
}
