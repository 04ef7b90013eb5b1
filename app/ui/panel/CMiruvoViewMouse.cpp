// CMiruvoView: hit test, press, release and move, and sending a control's parameter.
#include "app/ui/panel/CMiruvoView.h"

#include <algorithm>

#include <QMenu>

#include "app/arranger/ArrangerPages.h"
#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SoundModule.h"
#include "app/ui/panel/CPanelWindows.h"
#include "app/ui/panel/PanelArranger.h"
#include "app/ui/panel/SoundModulePage.h"

namespace {

// Highest id MarkDefined accepts as an index into DefinedFlags, itself included. Ids above it,
// such as the 354 and 355 that SendControlParameter treats apart, are sent without leaving a mark.
constexpr int kLastPartParameter = 169;

// What a control's binding held before the mouse changed it.
struct HELD_VALUE {
    // A copy of the control's binding, so the old value can be written back without asking the
    // control again.
    CPanelValue Binding;
    // False when the binding could not be read. SendOrTakeBack then has no old value and leaves
    // the new one standing, even after a refusal.
    bool Known = false;
    int Value = 0;
};

// Has to run before Toggle or Drag, as at each call below: read afterwards, the binding could
// already hold the new value and there would be nothing to go back to.
HELD_VALUE HeldBefore(const CPanelValue& binding)
{
    HELD_VALUE held{binding};
    held.Known = held.Binding.Read(&held.Value);
    return held;
}

// The defined flags of a part parameter in the part's table and its active sub-part's, as they
// were before a control marked them.
struct DEFINED_MARKS {
    // Null means that nothing was marked, which turns TakeBackMarks into a no-op.
    PART_LUT* Lut = nullptr;
    int Entry = -1;
    // Stays -1 when the table has no valid active sub-part; then the default table's flag is the
    // one mark to take back.
    int SubPart = -1;
    BYTE Default = 0;
    BYTE Active = 0;
};

// Marks the parameter as set by the user, in the part's table and its active sub-part's: before
// its message leaves, since the input thread that passes the message on maps it by that mark.
DEFINED_MARKS MarkDefined(CInstrumentPart* part, int entry)
{
    DEFINED_MARKS marks;
    // A missing part, an id outside 0 to 169 or a part without a table gives empty marks. The
    // caller may still send; it just has no flags to restore.
    PART_LUT* lut = part && entry >= 0 && entry <= kLastPartParameter ? part->GetPartLut() : nullptr;
    if (!lut)
        return marks;
    // One lock covers reading the old flags and setting the new ones, so both tables change as one
    // step. It ends with this function, so the send that follows runs without it.
    CPartLutLock lock(lut);
    marks.Lut = lut;
    marks.Entry = entry;
    marks.Default = lut->DefaultSubPart.DefinedFlags[entry];
    lut->DefaultSubPart.DefinedFlags[entry] = 1;
    // The active index is checked against the count and the array before it is used, and is then
    // stored in the marks, because another sub-part may be active by the time the flags are
    // restored.
    if (lut->SubPartCount > 0 && lut->ActiveSubPart >= 0 && lut->ActiveSubPart < lut->SubPartCount && lut->SubParts) {
        marks.SubPart = lut->ActiveSubPart;
        marks.Active = lut->SubParts[marks.SubPart].DefinedFlags[entry];
        lut->SubParts[marks.SubPart].DefinedFlags[entry] = 1;
    }
    return marks;
}

// A parameter the instrument refused is not the user's: its flags are as before.
void TakeBackMarks(const DEFINED_MARKS& marks)
{
    if (!marks.Lut)
        return;
    // The table was unlocked during the send. The recorded sub-part is therefore checked against
    // the present count again: a mark on sub-part 2 is dropped if the table now has only 2
    // sub-parts (0 and 1). The recorded index is used, not the one active now.
    CPartLutLock lock(marks.Lut);
    marks.Lut->DefaultSubPart.DefinedFlags[marks.Entry] = marks.Default;
    if (marks.SubPart >= 0 && marks.SubPart < marks.Lut->SubPartCount && marks.Lut->SubParts)
        marks.Lut->SubParts[marks.SubPart].DefinedFlags[marks.Entry] = marks.Active;
}

// Sends the control's new value; a value the instrument refused goes back to what the control
// held, so that the page shows what the instrument holds.
void SendOrTakeBack(CMiruvoView* view, HELD_VALUE held, int id, int value, PARAMETER_MESSAGE_TYPE* message)
{
    // SendControlParameter also returns true when there was nothing to send, so a control without
    // a message keeps its new value. The write-back goes to the binding; the flags have by then
    // been restored by SendControlParameter itself.
    if (!view->SendControlParameter(id, value, message) && held.Known)
        held.Binding.Write(held.Value);
}

} // namespace

int CMiruvoView::PageMouse(int action, int index, int value, int* slot)
{
    // Reset first, so a caller reads -1 when there is no instrument, and also when the action goes
    // to ForwardPageMouse, which is not given the slot.
    if (slot)
        *slot = -1;
    if (!m_pInstrument)
        return 0;
    if (IsSoundModulePage())
        return SoundModulePageMouse(m_pInstrument, action, m_ViewKind, m_Part, m_SubPart, index, value, this, slot);
    // A page action hits no control of the page's own hit test (-1).
    return m_pInstrument->ForwardPageMouse(m_pWindows ? m_pWindows->GetApplication() : nullptr, this, action, index,
                                           static_cast<UINT>(value), -1);
}

// Runs a page action and tells whether the controls survived it. The action may lay the page out
// anew, which destroys the knobs, switches and displays; on false the caller must not touch a
// control pointer it got before the call. The page's own result is dropped.
bool CMiruvoView::PageMouseKeepsControls(int action, int index, int value, int* slot)
{
    const std::uint32_t layout = m_Layouts;
    PageMouse(action, index, value, slot);
    return layout == m_Layouts;
}

void CMiruvoView::InvalidateDisplay(const CPanelDisplay* display)
{
    // Null is accepted, so callers can pass on a display they looked up. The second and third
    // areas are tested independently of each other.
    if (!display)
        return;
    InvalidateControlRect(display->GetRedrawRect());
    if (display->HasSecondRect())
        InvalidateControlRect(display->GetSecondRect());
    if (display->HasThirdRect())
        InvalidateControlRect(display->GetThirdRect());
}

// Each flag picks a group to let go. The pointers of a chosen group are cleared in any case, but
// only a highlighted control is repainted. Switches and hot spots are dropped without a repaint.
void CMiruvoView::ReleaseControls(bool faders, bool knob, bool display, bool switchToo, bool hotSpot)
{
    if (faders) {
        // The areas are read while the fader is still highlighted, since whether its value text
        // shows may depend on the highlight.
        if (m_pTrackedHorizontalFader && m_pTrackedHorizontalFader->IsHighlighted()) {
            InvalidateControlRect(m_pTrackedHorizontalFader->GetRedrawRect());
            if (m_pTrackedHorizontalFader->IsValueTextShown())
                InvalidateControlRect(m_pTrackedHorizontalFader->GetTextRect());
            m_pTrackedHorizontalFader->SetHighlighted(0);
        }
        if (m_pTrackedVerticalFader && m_pTrackedVerticalFader->IsHighlighted()) {
            InvalidateControlRect(m_pTrackedVerticalFader->GetRedrawRect());
            if (m_pTrackedVerticalFader->IsValueTextShown())
                InvalidateControlRect(m_pTrackedVerticalFader->GetTextRect());
            m_pTrackedVerticalFader->SetHighlighted(0);
        }
        m_pTrackedHorizontalFader = nullptr;
        m_pTrackedVerticalFader = nullptr;
    }
    if (knob) {
        if (m_pTrackedKnob && m_pTrackedKnob->IsHighlighted()) {
            // The value text goes with the highlight: its area is repainted with the knob.
            const bool textShown = m_pTrackedKnob->IsValueTextShown();
            m_pTrackedKnob->SetHighlighted(0);
            InvalidateControlRect(m_pTrackedKnob->GetRedrawRect());
            if (textShown)
                InvalidateControlRect(m_pTrackedKnob->GetTextRect());
        }
        m_pTrackedKnob = nullptr;
    }
    if (display) {
        if (m_pTrackedDisplay && m_pTrackedDisplay->IsHighlighted()) {
            m_pTrackedDisplay->SetHighlighted(0);
            InvalidateControlRect(m_pTrackedDisplay->GetRedrawRect());
        }
        m_pTrackedDisplay = nullptr;
        // Letting go of the display also ends a bank drag. A caller that still has to finish the
        // drag must do so first, as OnLButtonUp does with EndBankDrag.
        m_Dragging = false;
    }
    if (switchToo)
        m_pTrackedSwitch = nullptr;
    if (hotSpot)
        m_pTrackedHotSpot = nullptr;
}

// Looks for the control under the mouse in a fixed order: knobs, faders, switches, hot spots,
// displays. The first hit ends the search, so a knob lying over a display wins. The flags let
// press and release ask for different groups: OnLButtonDown leaves out the switches, OnLButtonUp
// the knobs and faders.
void CMiruvoView::HitTestControls(CPoint point, CPoint windowPoint, bool press, bool faders, bool switches,
                                  bool hotSpots, bool displays, bool knobs)
{
    if (!m_pInstrument)
        return;
    // The tracked switch and hot spot are kept here; each is cleared further down, when its own
    // group is searched without a hit.
    ReleaseControls(true, true, true, false, false);
    CInstrumentApplication* app = m_pWindows ? m_pWindows->GetApplication() : nullptr;
    if (press && IsSoundModulePage())
        SoundModulePagePress(this, point);
    if (m_PageHitTest == 1 && press) {
        // The page fills in the area it wants repainted; left still at -1 means none. Whatever it
        // answers, the search through the controls goes on.
        PANEL_RECT redraw{-1, -1, -1, -1};
        if (m_pInstrument->ForwardPageHitTest(app, this, point.x, point.y, &redraw) >= 0 && redraw.left >= 0)
            InvalidatePanelRect(redraw.left, redraw.top, redraw.right, redraw.bottom);
    }
    if (knobs) {
        for (auto& knob : m_Knobs) {
            if (!knob->IsVisible() || !knob->HitTest(point))
                continue;
            ReleaseAll();
            m_pTrackedKnob = knob.get();
            knob->SetHighlighted(1);
            InvalidateControlRect(knob->GetRedrawRect());
            if (knob->IsValueTextShown())
                InvalidateControlRect(knob->GetTextRect());
            return;
        }
    }
    if (faders) {
        for (auto& fader : m_HorizontalFaders) {
            if (!fader->IsVisible() || !fader->HitTest(point))
                continue;
            ReleaseAll();
            m_pTrackedHorizontalFader = fader.get();
            fader->SetHighlighted(1);
            return;
        }
        for (auto& fader : m_VerticalFaders) {
            if (!fader->IsVisible() || !fader->HitTest(point))
                continue;
            ReleaseAll();
            m_pTrackedVerticalFader = fader.get();
            fader->SetHighlighted(1);
            return;
        }
    }
    if (switches) {
        for (auto& item : m_Switches) {
            if (!item->IsVisible() || !item->HitTest(point))
                continue;
            // The Misc page hears of the switch before it is tracked, with the value it has before
            // toggling. If the page is laid out anew by that, the item is gone and nothing is
            // tracked, so the release toggles nothing.
            if (m_ViewKind == VIEW_KIND_PART_MISC &&
                !PageMouseKeepsControls(PANEL_ACTION_SWITCH, item->GetIndex(), item->GetValue()))
                return;
            ReleaseAll();
            m_pTrackedSwitch = item.get();
            return;
        }
        // No switch under the mouse: without this, OnLButtonUp would toggle one left from an
        // earlier hit.
        m_pTrackedSwitch = nullptr;
    }
    if (hotSpots) {
        for (auto& spot : m_HotSpots) {
            // A hot spot answers to one event only: with FiresOnPress set it is skipped on
            // release, without it on press. Its action runs right here in the hit test, not later
            // in the button handlers.
            if ((spot->FiresOnPress() != 0) != press || !spot->IsVisible() || !spot->HitTest(point))
                continue;
            if (!PageMouseKeepsControls(PANEL_ACTION_HOT_SPOT, spot->GetIndex(), spot->GetId()))
                return;
            ReleaseAll();
            m_pTrackedHotSpot = spot.get();
            return;
        }
        m_pTrackedHotSpot = nullptr;
    }
    if (!displays)
        return;
    CPanelDisplay* hit = nullptr;
    for (auto& display : m_Displays) {
        if (display->HitTest(point, m_ViewKind, m_Part)) {
            hit = display.get();
            break;
        }
    }
    ReleaseAll();
    if (!hit)
        return;
    const int type = hit->GetDisplayType();
    if (type == PANEL_DISPLAY_SELECTOR_9 || type == PANEL_DISPLAY_SELECTOR_10 || type == PANEL_DISPLAY_SELECTOR_11) {
        if (!press)
            return;
        // The choice may show another page in this view (a sub-part, a part): the display and the
        // binding are not used after it.
        const bool refreshPane = type == PANEL_DISPLAY_SELECTOR_10 && hit->RefreshesPartPane();
        // Instrument, part and selected index are read before the action, which may change all of
        // them. The old index is needed to repaint the display that loses the selection, the old
        // part to refresh the right pane.
        const int instrumentId = m_pInstrument->m_TypeId;
        const int part = m_Part;
        const int selected = type == PANEL_DISPLAY_SELECTOR_9    ? m_SelectedDisplay9
                             : type == PANEL_DISPLAY_SELECTOR_10 ? m_SelectedDisplay10
                                                                 : m_SelectedDisplay11;
        if (PageMouseKeepsControls(PANEL_ACTION_DISPLAY, hit->GetIndex(), hit->GetValue())) {
            InvalidateDisplay(hit);
            if (CPanelDisplay* previous = GetDisplay(selected))
                InvalidateDisplay(previous);
        } else {
            // The layout changed, so neither the display hit nor the previous one can be asked for
            // its area; four times -1 repaints the whole panel.
            InvalidatePanelRect(-1, -1, -1, -1);
        }
        if (refreshPane && app)
            app->UpdatePartPane(instrumentId, part);
        return;
    }
    // These types are handled by the page alone. No display stays tracked, so OnLButtonUp sends no
    // parameter for them.
    if (type == 48 || type == 49 || type == 50) {
        PageMouse(PANEL_ACTION_DISPLAY, hit->GetIndex(), hit->GetValue());
        return;
    }
    if (press && hit->GetMenuCode() != PANEL_MENU_CODE_NONE) {
        // A negative code other than PANEL_MENU_CODE_NONE, or a hidden display, takes the press
        // without opening a menu or being tracked.
        if (hit->GetMenuCode() < 0 || !hit->IsVisible())
            return;
        hit->SetHighlighted(1);
        // Tracked before the menu opens, because CleanUpMenu finds the display through this
        // pointer to remove the highlight once an item has been applied.
        m_pTrackedDisplay = hit;
        InvalidateControlRect(hit->GetRedrawRect());
        ShowContextMenu(hit->GetMenuCode(), hit->GetMessage(), windowPoint, hit->GetRedrawRect(),
                        hit->HasSecondRect() ? &hit->GetSecondRect() : nullptr,
                        hit->HasThirdRect() ? &hit->GetThirdRect() : nullptr);
        return;
    }
    // Tracking is all that happens here. On a press it lets OnLButtonDown start a bank drag; on a
    // release it lets OnLButtonUp send the display's value.
    m_pTrackedDisplay = hit;
}

void CMiruvoView::OnLButtonDown(UINT flags, CPoint windowPoint)
{
    const CPoint point = PanelPoint(windowPoint);
    // Hot spots that fire on press are looked for on these two instrument pages only; elsewhere a
    // press passes them by.
    const bool hotSpots =
        m_ViewKind == VIEW_KIND_INSTRUMENT_PAGE && (m_Part == ARRANGER_PAGE_MIXER || m_Part == ARRANGER_PAGE_STYLES);
    HitTestControls(point, windowPoint, true, true, false, hotSpots, true, true);
    if (IsSoundModulePage() && m_pTrackedDisplay && m_pTrackedDisplay->GetDisplayType() == PANEL_DISPLAY_SOUND_BANK)
        BeginBankDrag(m_pTrackedDisplay, point);
    CScrollView::OnLButtonDown(flags, windowPoint);
}

void CMiruvoView::OnLButtonUp(UINT flags, CPoint windowPoint)
{
    const CPoint point = PanelPoint(windowPoint);
    // A context menu that is open takes the release (it is modal for the view).
    if (m_pMenu && m_pMenu->isVisible())
        return;
    // The release ends this view's repeat, wherever the mouse is: the view holds the mouse while
    // its button repeats.
    if (IsRepeating()) {
        StopRepeat();
        ReleaseControls(true, true, false, false, false);
        return;
    }
    // The release ends the drag: the knob or fader let go has passed on each value it took while
    // it was dragged, and no knob is taken anew by the release.
    ReleaseControls(true, true, false, false, false);
    // Has to come before HitTestControls, which lets go of the tracked display and clears
    // m_Dragging: the dragged bank would be lost before it reached its slot.
    if (IsSoundModulePage())
        EndBankDrag(point);
    HitTestControls(point, windowPoint, false, false, true, true, true, false);
    if (CPanelSwitch* item = m_pTrackedSwitch) {
        // Read before Toggle, so that a refused value can be put back.
        const HELD_VALUE held = HeldBefore(item->GetBinding());
        item->Toggle();
        if (m_pInstrument && !PageMouseKeepsControls(PANEL_ACTION_SWITCH, item->GetIndex(), 0)) {
            CScrollView::OnLButtonUp(flags, windowPoint);
            return;
        }
        // A negative bottom marks an entry of the rectangle list that the switch does not use.
        for (const RECT& rect : item->m_Rects) {
            if (rect.bottom >= 0)
                InvalidateControlRect(rect);
        }
        // Without a message kind, the page action above was the switch's whole effect.
        if (item->GetMessageKind() != PARAMETER_KIND_NONE)
            SendOrTakeBack(this, held, item->GetMessageId(), item->GetValue(), item->GetMessage());
        m_pTrackedSwitch = nullptr;
    }
    if (CPanelDisplay* display = m_pTrackedDisplay) {
        if (IsSoundModulePage() && display->GetDisplayType() == PANEL_DISPLAY_SOUND_BANK) {
            int slot = -1;
            // The slot is chosen in a modal dialog, meanwhile the page may be laid out anew: then
            // its display is gone, and the release ends here.
            if (!PageMouseKeepsControls(PANEL_ACTION_DISPLAY, display->GetIndex(), display->GetValue(), &slot)) {
                CScrollView::OnLButtonUp(flags, windowPoint);
                return;
            }
            SoundModuleAssignSlot(m_pInstrument, this, display, slot);
            display->SetHighlighted(0);
            InvalidateDisplay(display);
        } else {
            InvalidateDisplay(display);
            // The display's value was not changed by the mouse, so there is nothing to take back
            // and the result is ignored. A message id of -1 sends nothing.
            SendControlParameter(display->GetMessageId(), display->GetValue(), display->GetMessage());
        }
    }
    CScrollView::OnLButtonUp(flags, windowPoint);
}

void CMiruvoView::OnMouseMove(UINT flags, CPoint windowPoint)
{
    const CPoint point = PanelPoint(windowPoint);
    // A move without the button held drags nothing: a drag whose release this view did not get
    // ends here.
    if (!(flags & MK_LBUTTON))
        ReleaseControls(true, true, false, false, false);
    if (CPanelFaderHorizontal* fader = m_pTrackedHorizontalFader) {
        // Taken before Drag moves the fader: both the place it leaves and the one it reaches have
        // to be repainted.
        const RECT before = fader->GetRedrawRect();
        const HELD_VALUE held = HeldBefore(fader->GetBinding());
        if (fader->Drag(point)) {
            SendOrTakeBack(this, held, fader->GetMessageId(), fader->GetValue(), fader->GetMessage());
            InvalidateControlRect(before);
            InvalidateControlRect(fader->GetRedrawRect());
            InvalidateControlRect(fader->GetTextRect());
        }
    }
    if (CPanelFaderVertical* fader = m_pTrackedVerticalFader) {
        const RECT before = fader->GetRedrawRect();
        const HELD_VALUE held = HeldBefore(fader->GetBinding());
        if (fader->Drag(point)) {
            SendOrTakeBack(this, held, fader->GetMessageId(), fader->GetValue(), fader->GetMessage());
            InvalidateControlRect(before);
            InvalidateControlRect(fader->GetRedrawRect());
            InvalidateControlRect(fader->GetTextRect());
        }
    }
    if (CPanelKnob* knob = m_pTrackedKnob) {
        const HELD_VALUE held = HeldBefore(knob->GetBinding());
        if (knob->Drag(point.x, point.y)) {
            const int kind = knob->GetMessageKind();
            // Knobs of these kinds, and all knobs of the Misc page, are handled by the page; the
            // others send their own parameter and go back to the held value when it is refused.
            if (kind == PARAMETER_KIND_NONE || kind == 378 || kind == 379 || m_ViewKind == VIEW_KIND_PART_MISC) {
                // After a new layout the knob no longer exists, so the repaint below must be
                // skipped.
                if (!PageMouseKeepsControls(PANEL_ACTION_KNOB, knob->GetIndex(), knob->GetValue())) {
                    CScrollView::OnMouseMove(flags, windowPoint);
                    return;
                }
            } else {
                SendOrTakeBack(this, held, knob->GetMessageId(), knob->GetValue(), knob->GetMessage());
            }
            InvalidateControlRect(knob->GetRedrawRect());
            InvalidateControlRect(knob->GetTextRect());
            if (knob->HasExtraRect())
                InvalidateControlRect(knob->GetExtraRect());
        }
    }
    if (m_Dragging)
        MoveBankDrag(point);
    CScrollView::OnMouseMove(flags, windowPoint);
}

// ---- Dragging a sound bank ---------------------------------------------------------------------------

void CMiruvoView::BeginBankDrag(CPanelDisplay* display, CPoint point)
{
    int x = 0;
    int y = 0;
    display->GetTextPosition(&x, &y);
    display->SetHighlighted(1);
    m_DragX = x;
    m_DragY = y;
    // The distance from the picture's corner to the mouse, kept for the whole drag so the picture
    // does not jump. With the text at 100, 40 and a press at 112, 45 it is 12, 5; a move to 130,
    // 60 then puts the picture at 118, 55.
    m_DragGrabX = point.x - x;
    m_DragGrabY = point.y - y;
    m_DragMouse = point;
    m_Dragging = true;
    InvalidateDisplay(display);
}

void CMiruvoView::MoveBankDrag(CPoint point)
{
    // The highlight set by BeginBankDrag is the sign that this display is the one being dragged.
    if (!m_pTrackedDisplay || !m_pTrackedDisplay->IsHighlighted())
        return;
    const int x = point.x - m_DragGrabX;
    const int y = point.y - m_DragGrabY;
    m_DragMouse = point;
    if (x == m_DragX && y == m_DragY)
        return;
    // The old place is repainted without the picture, the new one with it (at the next paint).
    InvalidatePanelRect(m_DragX, m_DragY, m_DragX + PANEL_DRAG_WIDTH, m_DragY + PANEL_DRAG_HEIGHT);
    m_DragX = x;
    m_DragY = y;
    // Clamped because negative coordinates can carry a meaning of their own (-1 four times is the
    // whole panel). A picture at x = -5 is repainted from 0.
    InvalidatePanelRect(std::max(0, x), std::max(0, y), std::max(0, x + PANEL_DRAG_WIDTH),
                        std::max(0, y + PANEL_DRAG_HEIGHT));
    // The slots under the mouse change their look as the picture passes.
    InvalidatePanelRect(SOUND_MODULE_SLOT_AREA.left, SOUND_MODULE_SLOT_AREA.top, SOUND_MODULE_SLOT_AREA.right,
                        SOUND_MODULE_SLOT_AREA.bottom);
}

// Runs on each release on a sound module page, with or without a drag, so every step checks its
// own condition. A drop outside the slots assigns nothing but still clears the picture and the
// highlight.
void CMiruvoView::EndBankDrag(CPoint point)
{
    CPanelDisplay* display = m_pTrackedDisplay;
    if (display && display->IsHighlighted()) {
        int slot = -1;
        if (SoundModuleFindSlot(display, point, &slot))
            SoundModuleAssignSlot(m_pInstrument, this, display, slot);
    }
    if (m_Dragging) {
        // Repaints the picture's last place with a margin of 10 on each side, cut off at 0: with
        // m_DragX at 4 the area starts at 0, not at -6.
        InvalidatePanelRect(std::max(0, m_DragX - 10), std::max(0, m_DragY - 10),
                            std::max(0, m_DragX + PANEL_DRAG_WIDTH + 10), std::max(0, m_DragY + PANEL_DRAG_HEIGHT + 10));
        m_Dragging = false;
    }
    // The highlight goes last, as the slot search above relies on it. The pointer itself stays set
    // until HitTestControls releases it.
    if (display && display->IsHighlighted()) {
        display->SetHighlighted(0);
        InvalidateDisplay(display);
    }
}

// ---- Sending ------------------------------------------------------------------------------------------

bool CMiruvoView::SendControlParameter(int id, int value, PARAMETER_MESSAGE_TYPE* message)
{
    // Nothing to send counts as success, otherwise callers would put the old value back.
    if (!m_pInstrument || id == -1)
        return true;
    ParameterMessageSetWord(message, 1);
    CInstrumentApplication* app = m_pWindows ? m_pWindows->GetApplication() : nullptr;
    // -1 means no part: no flags are marked and the value goes out through SendPartParameterFull.
    // It stays so on instrument pages without a case below, and on the arranger mixer for ids that
    // name no part.
    int part = -1;
    int subPart = m_SubPart;
    switch (m_ViewKind) {
    case VIEW_KIND_PART_MAIN:
    case VIEW_KIND_PART_MISC:
        part = m_Part;
        break;
    case VIEW_KIND_INSTRUMENT_PAGE:
        if (IsSoundModulePage() && m_Part == SOUND_MODULE_PAGE_MIXER) {
            // The module's mixer addresses its chosen part, as a whole.
            part = SoundModuleGetMixerPart(m_Part);
            subPart = -1;
            break;
        }
        switch (m_Part) {
        case ARRANGER_PAGE_MIXER:
            // For id 354 the message is set anew as 413 while the id passed on stays 354 and no
            // part is addressed. For 355 the message itself carries the part.
            if (message && id == 354)
                ParameterMessageSet(message, 413, -1, -1, -1, -1, -1);
            else if (message && id == 355)
                part = message->Value4;
            else if (message && (message->Kind == PARAMETER_KIND_PART_EQUALIZER ||
                                 message->Kind == PARAMETER_KIND_PART_EQUALIZER_SWITCH))
                part = ArrangerStyleListPosition(m_pArranger, m_Part);  // the strip pressed
            break;
        case ARRANGER_PAGE_STYLE_MIXER:
        case ARRANGER_PAGE_SONG_MIXER:
        case ARRANGER_PAGE_SONG_PARTS:
            part = ArrangerStyleListPosition(m_pArranger, m_Part);
            break;
        case ARRANGER_PAGE_STYLES:
            part = 0;
            break;
        case ARRANGER_PAGE_PERFORMANCES:
            // The performance-selection channel stands for the part.
            part = m_pArranger ? m_pArranger->m_PerformanceChannel.load() : -1;
            break;
        default:
            break;
        }
        break;
    default:
        return true;
    }
    CInstrumentPart* partObject = part >= 0 && part < m_pInstrument->m_PartCount && m_pInstrument->m_Parts
                                      ? m_pInstrument->m_Parts[part]
                                      : nullptr;
    // The id doubles as the entry in the part's table. Without a part object the marks stay empty.
    const DEFINED_MARKS marks = MarkDefined(partObject, id);
    bool sent = true;
    if (partObject && !m_pInstrument->IsTonePart(part, nullptr)) {
        sent = m_pInstrument->ApplyPartParameter(partObject, part, subPart, id, value, message, app, nullptr, 0);
    } else {
        // SendPartParameterFull is used without a result, so a refusal is seen from the counter: 4
        // before and 5 after means the value was refused, 4 and 4 that it was accepted.
        const unsigned refused = CInstrument::RefusedParameterCount();
        m_pInstrument->SendPartParameterFull(part, subPart, id, value, nullptr, message, app);
        sent = CInstrument::RefusedParameterCount() == refused;
    }
    // Only the flags are restored here. Putting the value back is left to the caller, which alone
    // knows what the control held.
    if (!sent)
        TakeBackMarks(marks);
    return sent;
}
