// CArrangerPages: subpage 0's own section: the style control (start/stop, variations, intros,
// endings, fill-ins, sync start, bass inversion, tempo), the selected style's measure and category,
// and the tone list. The style control works in the operation modes that play styles; in
// the others its controls hide and the section is covered. The effects section and the mixer
// strips of the subpage are their own routines'.
#include "app/ui/panel/arranger/CArrangerPages.h"

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/shared/OperationMode.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/CPanelWindows.h"
#include "platform/gdi/CDC.h"

namespace {

constexpr int kVariationSwitch = 72;
constexpr int kIntroSwitch = 76;
constexpr int kEndingSwitch = 80;
constexpr int kAutoFillSwitch = 84;
constexpr int kHalfBarSwitch = 85;
constexpr int kBassSwitch = 86;
constexpr int kSyncSwitch = 87;
constexpr int kSyncStopSwitch = 88;
constexpr int kTempoUp = 16;
constexpr int kTempoDown = 17;
constexpr int kStartStop = 18;
// Displays, switches and hot spots are numbered apart from one another: display 82 is the style's
// name field, while switch 82 is the third ending (80 + 2).
constexpr int kStyleDisplay = 82;

// The place in the table is the variation's number and the entry is the code to send. The third
// switch (74) sends 8, and it lights when m_Variation is 2, so codes and numbers must not be mixed
// up.
constexpr int kVariationCodes[4] = {0, 1, 8, 9};
constexpr int kIntroCodes[4] = {66, 67, 64, 65};
constexpr int kEndingCodes[4] = {74, 75, 72, 73};
// Used both as the hot spots' ids and as the program number the mouse handler sends for spots 10
// to 15. Every entry is below 128, as a MIDI data byte has to be.
constexpr int kFillInIds[6] = {96, 98, 97, 88, 99, 89};
constexpr RECT kFillInSpots[6] = {{170, 201, 226, 267}, {230, 201, 286, 267}, {290, 201, 346, 267},
                                  {170, 304, 226, 370}, {230, 304, 286, 370}, {290, 304, 346, 370}};

// The tone list: displays 75 to 81 (77 not placed) and the tone parts they show and open.
constexpr int kToneDisplays[6] = {75, 76, 78, 79, 80, 81};
// Runs parallel to kToneDisplays, so both tables must keep the same length and order: display 79
// is the fifth entry and shows part 21.
constexpr int kToneParts[6] = {16, 17, 18, 21, 19, 23};
// Indexed by display number less 75, so this table keeps an entry (part 20) for display 77, which
// is not placed. Without that entry, displays 78 to 81 would open the wrong parts.
constexpr int kOpenedParts[7] = {16, 17, 20, 18, 21, 19, 23};

// The configuration groups the switches send: the style control (variation and auto fill-in) and
// the sync start.
constexpr int kSendStyleControl = 0x40000;
constexpr int kSendSync = 0x400000;

// The first switch of each row: variations, intros, endings. The other three follow at steps of 60
// pixels, so the fourth variation spans 542 to 596.
constexpr RECT kSwitchRows[3] = {{362, 96, 416, 162}, {362, 201, 418, 267}, {362, 304, 418, 370}};
constexpr RECT kRowRedraw[3] = {{362, 94, 618, 163}, {361, 199, 598, 268}, {361, 302, 598, 371}};

// The style control works while the arranger plays styles, in the instrument or via MIDI THRU.
bool PlaysStyles(const CMiruvoView* view)
{
    const int mode = CArrangerPages::OperationModeOf(view);
    return mode == OPERATION_MODE_STYLES_INSTRUMENT || mode == OPERATION_MODE_STYLES_THRU;
}

// The key of the sound a tone part plays (the instrument's answer, as its strip names it), -1 for
// none.
int PlayingKey(CInstrumentQL* arranger, int part)
{
    // The result of the search is not looked at. The key starts as -1, so a search that writes
    // nothing leaves the value for "no sound", which the tone displays accept as the lower end of
    // their range.
    int key = -1;
    arranger->FindPartSound(part, -1, &key);
    return key;
}

// Sets up a switch that is not bound to any arranger byte: both of its values are the same code,
// and its lit state is set by ArrangerMainPageDraw from the style control's data. The hit area
// begins two pixels below the y passed in.
void StateSwitch(CPanelSwitch* item, int x, int y, int right, int bottom, int code, const RECT& redraw)
{
    item->SetState(0);
    item->SetValues(code, code);
    item->SetMessageId(353);
    item->SetStyle(3);
    item->SetDrawMode(0, 1);
    item->SetGeometry(x, y + 2, right, bottom, x, y, -1, 56);
    // The whole row is redrawn with the switch, because lighting one of the four puts another one
    // out.
    item->m_Rects[0] = redraw;
}

} // namespace

// Places and binds the section's controls. What can change later without a new layout, such as
// visibility, lit states and the tone keys, is set again by ArrangerMainPageDraw, so a change to
// those rules has to be made in both methods.
void CArrangerPages::ArrangerMainPageLayout(CInstrumentQL* arranger, CMiruvoView* view)
{
    if (!arranger || !view)
        return;
    CArrangerControl& c = arranger->m_Control;
    const bool shown = PlaysStyles(view);
    const int* codes[3] = {kVariationCodes, kIntroCodes, kEndingCodes};
    const int firsts[3] = {kVariationSwitch, kIntroSwitch, kEndingSwitch};
    for (int row = 0; row < 3; ++row) {
        const RECT& hit = kSwitchRows[row];
        for (int i = 0; i < 4; ++i) {
            CPanelSwitch* item = view->GetSwitch(firsts[row] + i);
            if (!item)
                continue;
            // StateSwitch adds 2 to the y it is given, so passing top - 2 puts the hit area back
            // on the row's own top: for the variations 94 goes in and 96 comes out.
            StateSwitch(item, hit.left + 60 * i, hit.top - 2, hit.right + 60 * i, hit.bottom, codes[row][i],
                        kRowRedraw[row]);
            item->SetVisible(shown ? 1 : 0);
        }
    }
    for (int i = 0; i < 6; ++i) {
        if (CPanelHotSpot* spot = view->GetHotSpot(10 + i)) {
            spot->SetArea(kFillInSpots[i].left, kFillInSpots[i].top, kFillInSpots[i].right, kFillInSpots[i].bottom);
            spot->SetId(kFillInIds[i]);
            spot->SetVisible(shown ? 1 : 0);
        }
    }
    if (CPanelHotSpot* spot = view->GetHotSpot(kStartStop)) {
        spot->SetArea(93, 96, 149, 162);
        spot->SetId(250);
        // Start/stop stays visible in every operation mode. The loop in ArrangerMainPageDraw that
        // hides the hot spots ends at 17, one before this one.
        spot->SetVisible(1);
    }
    // The two sync switches: each redraws the other's indicator. Both states show their image,
    // lit or unlit as the other switches of the section.
    struct SYNC {
        int Index, Left;
        BYTE* Value;
        RECT Other;
    };
    // Each entry carries the area around the other switch: sync start at x 33 redraws 91 to 151,
    // where its partner at 93 stands. This is needed because the mouse handler clears the
    // partner's byte on a press.
    const SYNC syncs[2] = {{kSyncSwitch, 33, &c.m_SyncStart, {91, 199, 151, 218}},
                           {kSyncStopSwitch, 93, &c.m_SyncStartStop, {31, 199, 91, 218}}};
    for (const SYNC& s : syncs) {
        CPanelSwitch* item = view->GetSwitch(s.Index);
        if (!item)
            continue;
        item->SetStyle(3);
        item->SetDrawMode(0, 1);
        item->SetGeometry(s.Left, 201, s.Left + 56, 267, s.Left, 201, -1, 56);
        item->m_Rects[0] = s.Other;
        item->BindArrangerByte(arranger, s.Value);
        item->SetVisible(shown ? 1 : 0);
    }
    struct BYTE_SWITCH {
        int Index, Left;
        BYTE* Value;
    };
    const BYTE_SWITCH bytes[3] = {{kBassSwitch, 170, &c.m_BassInversion},
                                  {kAutoFillSwitch, 230, &c.m_FillInAuto},
                                  {kHalfBarSwitch, 290, &c.m_FillInHalfBar}};
    for (const BYTE_SWITCH& b : bytes) {
        CPanelSwitch* item = view->GetSwitch(b.Index);
        if (!item)
            continue;
        item->SetStyle(3);
        item->SetDrawMode(0, 1);
        item->SetGeometry(b.Left, 96, b.Left + 56, 162, b.Left, 94, -1, 56);
        item->BindArrangerByte(arranger, b.Value);
        if (b.Index == kBassSwitch)
            item->SetMessage(412, 0x20000, 0, 0, 0, 569);
        item->SetVisible(shown ? 1 : 0);
    }
    // The order follows the hot spot numbers, not the screen: spot 16 (up) takes the right-hand
    // rectangle at 130 and spot 17 (down) the left-hand one at 40.
    const RECT tempo[2] = {{130, 302, 157, 368}, {40, 302, 67, 368}};
    for (int i = 0; i < 2; ++i) {
        if (CPanelHotSpot* spot = view->GetHotSpot(kTempoUp + i)) {
            spot->SetArea(tempo[i].left, tempo[i].top, tempo[i].right, tempo[i].bottom);
            // The mouse handler answers these spots with StartRepeat, so the action has to come
            // when the button goes down, not when it is released.
            spot->SetFiresOnPress(1);
            spot->SetVisible(shown ? 1 : 0);
        }
    }
    if (CPanelDisplay* style = view->GetDisplay(kStyleDisplay); style && shown) {
        style->SetDisplayType(50);
        style->SetRange(0, 2000);
        style->BindArrangerInt(arranger, &c.m_SelectedIndex);
        style->SetFormatArgument(PanelLoad(&c.m_SelectedKind));
        style->SetArea(28, 420, 160, 451);
        style->SetFont(100, 150, 255, 245, 245, 0, 17);
        style->SetTextPosition(30, 425);
        style->SetValueTextMode(1, 1);
        style->SetMenuCode(PANEL_MENU_CODE_NONE);
        style->SetMessageId(0);
        style->SetVisible(1);
    }
    // The rows start at 573.3 and grow by 28.3, with 3 more before the rows of parts 18, 19 and 23.
    double top = 573.3;
    for (int i = 0; i < 6; ++i) {
        if (kToneParts[i] == 18 || kToneParts[i] == 19 || kToneParts[i] == 23)
            top += 3.0;
        CPanelDisplay* display = view->GetDisplay(kToneDisplays[i]);
        // The running position stays fractional and is cut to whole pixels per row, so rounding
        // does not add up. Part 16 spans 573 to 601, part 17 601 to 629, and part 18, after its
        // extra 3, 632 to 661.
        const int y = static_cast<int>(top);
        const int bottom = static_cast<int>(top + 28.3);
        // Advanced before the null check, so a display that does not exist still takes up its row
        // and the rows below keep their places.
        top += 28.3;
        if (!display)
            continue;
        display->SetDisplayType(48);
        display->SetRange(-1, 2147483647);
        display->SetValue(PlayingKey(arranger, kToneParts[i]));
        display->SetArea(28, y, 172, bottom);
        display->SetTextPosition(28 + 15, y + 1);
        display->SetFont(100, 150, 255, 245, 245, 0, 14);
        display->SetValueTextMode(1, 1);
        display->SetMenuCode(PANEL_MENU_CODE_NONE);
        display->SetMessageId(0);
        display->SetVisible(1);
    }
}

void CArrangerPages::ArrangerMainPageDraw(CInstrumentQL* arranger, CMiruvoView* view)
{
    CDC* dc = view ? view->GetPaintDC() : nullptr;
    if (!arranger || !dc)
        return;
    CArrangerControl& c = arranger->m_Control;
    const bool shown = PlaysStyles(view);
    // The section's controls follow the operation mode at each drawing.
    for (int i = kVariationSwitch; i <= kSyncStopSwitch; ++i) {
        if (CPanelSwitch* item = view->GetSwitch(i))
            item->SetVisible(shown ? 1 : 0);
    }
    for (int i = 10; i <= kTempoDown; ++i) {
        if (CPanelHotSpot* spot = view->GetHotSpot(i))
            spot->SetVisible(shown ? 1 : 0);
    }
    // Refreshed before the exit for modes without styles, since the tone list stays in use there.
    // These displays are filled by value and not bound, so a changed sound shows up through this
    // loop.
    for (int i = 0; i < 6; ++i) {
        if (CPanelDisplay* display = view->GetDisplay(kToneDisplays[i]))
            display->SetValue(PlayingKey(arranger, kToneParts[i]));
    }
    if (!shown) {
        if (CPanelDisplay* style = view->GetDisplay(kStyleDisplay))
            style->SetVisible(0);
        Cover(dc, view, 1100, 80, 69, 674);
        Cover(dc, view, 25, 95, 580, 280);
        Cover(dc, view, 110, 74, 495, 40);
        return;
    }
    int variation, intro, ending, tempo;
    BYTE introArmed, endingArmed;
    // The selected style's measure and category, taken under the lock (the processing thread
    // selects styles).
    bool haveStyle = false;
    CString measure, category;
    {
        // The lock covers just the copying into locals, and the drawing that follows uses these
        // copies. The style pointer must not be used after this block, as the styles may change
        // once the lock is released.
        auto data = arranger->LockData();
        if (const STYLE_TYPE* style = c.GetSelectedStyle(arranger)) {
            haveStyle = true;
            // A style with a zero in its time signature leaves the text empty, and the drawing
            // below then skips the measure but still writes the category.
            if (style->Numerator > 0 && style->Denominator > 0)
                measure.Format("%d/%d", style->Numerator, style->Denominator);
            StyleGetCategoryName(style, &category);
        }
        variation = c.m_Variation;
        intro = c.m_IntroVariation;
        ending = c.m_EndingVariation;
        introArmed = c.m_IntroArmed;
        endingArmed = c.m_EndingArmed;
        tempo = c.m_Tempo;
        if (CPanelDisplay* style = view->GetDisplay(kStyleDisplay)) {
            // The style's kind chooses its list (the name of an external selection is its own).
            style->SetFormatArgument(c.m_SelectedKind);
            // The display is bound by the layout only in a mode that plays styles. If the layout
            // ran in another mode, the display has no value or position yet and has to stay
            // hidden.
            if (style->IsBound())
                style->SetVisible(1);
        }
    }
    if (haveStyle) {
        if (!measure.IsEmpty())
            Text(dc, view, measure, 30, 475, 17, FW_NORMAL, ARRANGER_TEXT);
        Text(dc, view, category, 68, 475, 17, FW_NORMAL, ARRANGER_TEXT);
    }
    if (tempo > 0) {
        CString text;
        text.Format("%3d", tempo);
        // "%3d" pads a two-digit tempo with a leading blank, so the starting point differs by 6
        // pixels: 96 starts at 80 and 120 at 74.
        Text(dc, view, text, tempo < 100 ? 80 : 74, 310, 34, FW_BOLD, ARRANGER_TEXT);
    }
    // The variation's switch lights by number alone, while an intro or ending must also be armed.
    // With m_IntroVariation 2 and m_IntroArmed 1, switch 78 lights; once disarmed, none of the
    // intros does.
    for (int i = 0; i < 4; ++i) {
        if (CPanelSwitch* item = view->GetSwitch(kVariationSwitch + i))
            item->SetState(variation == i ? 1 : 0);
        if (CPanelSwitch* item = view->GetSwitch(kIntroSwitch + i))
            item->SetState(introArmed == 1 && intro == i ? 1 : 0);
        if (CPanelSwitch* item = view->GetSwitch(kEndingSwitch + i))
            item->SetState(endingArmed == 1 && ending == i ? 1 : 0);
    }
}

int CArrangerPages::ArrangerMainPageMouse(CInstrumentQL* arranger, CMiruvoView* view, int action, int index,
                                          int value)
{
    if (!arranger || !view)
        return 0;
    CInstrumentApplication* app = AppOf(view);
    CArrangerControl& c = arranger->m_Control;
    if (action == PANEL_ACTION_HOT_SPOT) {
        if (index >= 10 && index <= 15) {
            int channel;
            {
                auto data = arranger->LockData();
                channel = c.m_StyleChannel;
            }
            // A style channel outside 0 to 15 sends nothing. Combined with the status byte below,
            // it would spill out of the lower four bits and make a different MIDI message.
            if (channel < 0 || channel > 15)
                return 0;
            MIDI_MESSAGE change;
            change.Length = 2;
            // A MIDI program change, two bytes long: on channel value 9 the status is 0xC9, and
            // hot spot 13 sends program 88.
            change.Data[0] = static_cast<BYTE>(0xC0 | channel);
            change.Data[1] = static_cast<BYTE>(kFillInIds[index - 10]);
            arranger->SendMessage(&change, 0, -1, -1, 0);
        } else if (index == kTempoUp || index == kTempoDown) {
            view->StartRepeat(&c.m_Tempo, 1, index == kTempoUp ? 1 : 0, 40, 240, 72, 304, 126, 344);
        } else if (index == kStartStop) {
            PARAMETER_MESSAGE_TYPE message;
            {
                auto data = arranger->LockData();
                if (c.m_MainPageValue == 1) {
                    message.Kind = 252;
                    c.m_MainPageValue = 0;
                } else if (c.m_MainPageValue == 0) {
                    message.Kind = 250;
                    c.m_MainPageValue = 1;
                }
            }
            arranger->SendPartParameterFull(-1, -1, -1, 0, nullptr, &message, app);
        }
        return 0;
    }
    if (action == PANEL_ACTION_SWITCH) {
        if (index >= kVariationSwitch && index < kVariationSwitch + 4) {
            // Also while an intro or ending is armed: the variation it leads to.
            arranger->SendArrangerCommand(view, kVariationCodes[index - kVariationSwitch], app);
        } else if (index >= kIntroSwitch && index < kEndingSwitch + 4) {
            // Intros and endings share this branch because their switches are adjacent, 76 to 79
            // and 80 to 83. Switch 82 gives 6 % 4 = 2, and as it is not below 80 it takes
            // kEndingCodes[2], which is 72.
            const int i = (index - kIntroSwitch) % 4;
            arranger->SendArrangerCommand(view, index < kEndingSwitch ? kIntroCodes[i] : kEndingCodes[i], app);
        } else if (index == kAutoFillSwitch) {
            arranger->SendConfiguration(kSendStyleControl, -1, -1, 0, app, 0, nullptr, 0);
        } else if (index == kSyncSwitch || index == kSyncStopSwitch) {
            {
                // The two sync modes exclude each other: pressing one clears the other's byte.
                // This is done before the configuration is sent, so that the group does not go out
                // with both set.
                auto data = arranger->LockData();
                (index == kSyncSwitch ? c.m_SyncStartStop : c.m_SyncStart) = 0;
            }
            arranger->SendConfiguration(kSendSync, -1, -1, 0, app, 0, nullptr, 0);
        }
        return 0;
    }
    if (action == PANEL_ACTION_DISPLAY) {
        CPanelWindows* windows = WindowsOf(view);
        if (!windows)
            return 0;
        if (index == kStyleDisplay) {
            windows->OpenInstrumentPage(arranger->m_TypeId, VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_STYLES, -1);
        } else if (index >= 75 && index <= 81) {
            const int part = kOpenedParts[index - 75];
            // A click on a tone opens two windows for the same part, its miscellaneous page and
            // then its main page.
            windows->OpenInstrumentPage(arranger->m_TypeId, VIEW_KIND_PART_MISC, part, -1);
            windows->OpenInstrumentPage(arranger->m_TypeId, VIEW_KIND_PART_MAIN, part, -1);
        }
    }
    (void)value;
    return 0;
}
