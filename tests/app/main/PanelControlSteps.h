// The controls of a panel page worked as the user works them, one step each: a knob or fader
// pressed, moved by one step and released; a switch or a selector display clicked; a display's
// menu opened and another item chosen. Each step tells whether it could be made and, if not, why.
#pragma once

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <QAction>
#include <QMenu>

#include "app/instruments/CInstrument.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/PanelMenus.h"
#include "tests/app/ui/panel/PanelMouse.h"
#include "tests/peers/CInstrumentPeer.h"

// A data request (the maker's RQ1, GS or the instrument's own, or the universal identity request):
// it asks, it sets nothing. The program asks the arranger its status on its own, now and then.
inline bool PanelIsRequest(const std::vector<BYTE>& m)
{
    constexpr BYTE kRequest = 0x11;
    if (m.size() < 5 || m[0] != 0xF0)
        return false;
    if (m[1] == 0x7E)
        return m.size() > 4 && m[3] == 0x06 && m[4] == 0x01;
    return (m[3] == 0x42 && m[4] == kRequest) || (m.size() > 6 && m[3] == 0x00 && m[4] == 0x00 && m[6] == kRequest);
}

// The messages that are no data requests.
inline std::vector<std::vector<BYTE>> PanelSettingMessages(const std::vector<std::vector<BYTE>>& messages)
{
    std::vector<std::vector<BYTE>> setting;
    for (const std::vector<BYTE>& m : messages)
        if (!PanelIsRequest(m))
            setting.push_back(m);
    return setting;
}

// Flushes until a flush brings the peers nothing more, within the time: what the program passes on
// over more than one thread (a part value through an input thread, a send that a post to the
// user-interface thread makes) has arrived then. The status requests that the program sends on its
// own timer do not count. False when the peers kept receiving.
inline bool PanelQuiet(const std::function<void()>& flush, const std::vector<const CInstrumentPeer*>& peers,
                       int milliseconds = 30000)
{
    auto received = [&peers] {
        size_t count = 0;
        for (const CInstrumentPeer* peer : peers)
            count += PanelSettingMessages(peer->Received()).size();
        return count;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    size_t before = received();
    for (;;) {
        flush();
        const size_t after = received();
        if (after == before)
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        before = after;
    }
}

// What a step did: made, or the reason it could not be made.
struct PANEL_STEP {
    bool Made = false;
    std::string Note;
    POINT At{0, 0};  // where the mouse was released
};

enum class PanelControl { Knob, HorizontalFader, VerticalFader, Switch, Display };

// Whether a visible control of a kind that a press takes before kind (knobs, then faders, then
// displays) lies under the point.
inline bool PanelTakenBefore(CMiruvoView* view, PanelControl kind, POINT p)
{
    if (kind == PanelControl::Knob)
        return false;
    for (int i = 0; i < view->GetKnobCount(); ++i) {
        CPanelKnob* knob = view->GetKnob(i);
        int x = 0, y = 0, w = 0, h = 0;
        knob->GetBounds(&x, &y, &w, &h);
        // The knob's hit square is its radius round the centre (3 units inside its bounds).
        if (knob->IsVisible() && p.x >= x + 3 && p.x <= x + w - 3 && p.y >= y + 3 && p.y <= y + h - 3)
            return true;
    }
    if (kind == PanelControl::HorizontalFader || kind == PanelControl::VerticalFader)
        return false;
    auto capUnder = [&](const RECT& r) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; };
    for (int i = 0; i < view->GetHorizontalFaderCount(); ++i)
        if (view->GetHorizontalFader(i)->IsVisible() && capUnder(view->GetHorizontalFader(i)->GetRedrawRect()))
            return true;
    for (int i = 0; i < view->GetVerticalFaderCount(); ++i)
        if (view->GetVerticalFader(i)->IsVisible() && capUnder(view->GetVerticalFader(i)->GetRedrawRect()))
            return true;
    return false;
}

// A point of the rectangle, nearest its centre, where hits holds and no control that a press
// takes first lies; false when there is none.
inline bool PanelFreePoint(CMiruvoView* view, PanelControl kind, RECT r, const std::function<bool(POINT)>& hits,
                           POINT* found)
{
    const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    const int reach = std::max(r.right - r.left, r.bottom - r.top) / 2 + 1;
    for (int d = 0; d <= reach; ++d) {
        for (int dy = -d; dy <= d; ++dy) {
            for (int dx = -d; dx <= d; ++dx) {
                if (std::max(std::abs(dx), std::abs(dy)) != d)
                    continue;
                const POINT p{centre.x + dx, centre.y + dy};
                if (hits(p) && !PanelTakenBefore(view, kind, p)) {
                    *found = p;
                    return true;
                }
            }
        }
    }
    return false;
}

// The centre of the knob (panel units).
inline POINT PanelKnobCentre(const CPanelKnob* knob)
{
    int x = 0, y = 0, w = 0, h = 0;
    knob->GetBounds(&x, &y, &w, &h);
    return POINT{x + w / 2, y + h / 2};
}

// A click at the point found; the note why not without one.
inline PANEL_STEP PanelClickStep(CMiruvoView* view, bool found, POINT p)
{
    PANEL_STEP step;
    if (!found) {
        step.Note = "no free point of it to click";
        return step;
    }
    PanelClick(view, p.x, p.y);
    step.Made = true;
    step.At = p;
    return step;
}

// Press at the knob's centre, a move of one unit up (down at its maximum), the release there.
inline PANEL_STEP PanelKnobStep(CMiruvoView* view, CPanelKnob* knob)
{
    PANEL_STEP step;
    if (!knob->IsBound()) {
        step.Note = "bound to no value: it does not turn";
        return step;
    }
    const POINT c = PanelKnobCentre(knob);
    PanelPress(view, c.x, c.y);
    if (view->GetTrackedKnob() != knob) {
        PanelRelease(view, c.x, c.y);
        step.Note = "a press at its centre does not take it";
        return step;
    }
    const int dy = knob->GetValue() >= knob->GetMaximum() ? 1 : -1;
    PanelMove(view, c.x, c.y + dy);
    PanelRelease(view, c.x, c.y + dy);
    step.Made = true;
    step.At = POINT{c.x, c.y + dy};
    return step;
}

// Press on the fader's cap, a move of one step along its track, the release there; the other
// way when the first one changes nothing (the fader at its end).
template <class FADER>
PANEL_STEP PanelFaderStep(CMiruvoView* view, FADER* fader, bool horizontal)
{
    PANEL_STEP step;
    if (!fader->IsBound() || fader->GetScale() <= 0.0) {
        step.Note = "bound to no value or without a track: it does not move";
        return step;
    }
    const PanelControl kind = horizontal ? PanelControl::HorizontalFader : PanelControl::VerticalFader;
    const POINT cap = fader->GetCapCentre();
    POINT p;
    if (!PanelFreePoint(view, kind, RECT{cap.x - 2, cap.y - 2, cap.x + 2, cap.y + 2},
                        [](POINT) { return true; }, &p)) {
        step.Note = "its cap lies under a knob";
        return step;
    }
    PanelPress(view, p.x, p.y);
    const bool taken = horizontal ? static_cast<void*>(view->GetTrackedHorizontalFader()) == fader
                                  : static_cast<void*>(view->GetTrackedVerticalFader()) == fader;
    if (!taken) {
        PanelRelease(view, p.x, p.y);
        step.Note = "a press on its cap does not take it";
        return step;
    }
    const int units = std::max(1, static_cast<int>(std::ceil(fader->GetScale())));
    int before = -1;
    fader->GetBinding().Read(&before);
    // Up or right raises the value.
    POINT to = horizontal ? POINT{p.x + units, p.y} : POINT{p.x, p.y - units};
    PanelMove(view, to.x, to.y);
    int after = -1;
    fader->GetBinding().Read(&after);
    if (after == before) {
        to = horizontal ? POINT{p.x - units, p.y} : POINT{p.x, p.y + units};
        PanelMove(view, to.x, to.y);
    }
    PanelRelease(view, to.x, to.y);
    step.Made = true;
    step.At = to;
    return step;
}

// Drags a vertical fader up by so many steps of its value (down for negative steps), taken at a free
// point of its cap; false when the press does not take it.
inline bool PanelSlideFader(CMiruvoView* view, CPanelFaderVertical* fader, int steps)
{
    const POINT cap = fader->GetCapCentre();
    POINT p;
    if (!PanelFreePoint(view, PanelControl::VerticalFader, RECT{cap.x - 2, cap.y - 2, cap.x + 2, cap.y + 2},
                        [](POINT) { return true; }, &p))
        return false;
    PanelPress(view, p.x, p.y);
    if (view->GetTrackedVerticalFader() != fader) {
        PanelRelease(view, p.x, p.y);
        return false;
    }
    const int units = std::max(1, static_cast<int>(std::ceil(fader->GetScale())));
    PanelMove(view, p.x, p.y - steps * units);
    PanelRelease(view, p.x, p.y - steps * units);
    return true;
}

// A click on the switch where no other control takes the press.
inline PANEL_STEP PanelSwitchStep(CMiruvoView* view, CPanelSwitch* item)
{
    // The hit rectangle is searched round the pictures' places and then over the panel.
    std::vector<RECT> areas{item->GetStatePlace(), item->GetBackgroundRect(), item->GetStateRect(),
                            RECT{0, 0, PANEL_WIDTH - 1, PANEL_HEIGHT - 1}};
    POINT p{0, 0};
    bool found = false;
    for (const RECT& r : areas) {
        if (r.right < 0 || r.bottom < 0)
            continue;
        if (PanelFreePoint(view, PanelControl::Switch, r, [item](POINT q) { return item->HitTest(q); }, &p)) {
            found = true;
            break;
        }
    }
    // A display under the switch would take the press; the switch takes the release.
    return PanelClickStep(view, found, p);
}

// The point where a press takes the display; false when there is none.
inline bool PanelDisplayPoint(CMiruvoView* view, CPanelDisplay* display, POINT* p)
{
    return PanelFreePoint(view, PanelControl::Display, display->GetRedrawRect(),
                          [view, display](POINT q) {
                              if (!display->HitTest(q, view->GetViewKind(), view->GetPart()))
                                  return false;
                              // The first display that answers takes it.
                              for (int i = 0; i < display->GetIndex(); ++i)
                                  if (view->GetDisplay(i)->HitTest(q, view->GetViewKind(), view->GetPart()))
                                      return false;
                              return true;
                          },
                          p);
}

// A click on a selector display.
inline PANEL_STEP PanelSelectorStep(CMiruvoView* view, CPanelDisplay* display)
{
    POINT p{0, 0};
    const bool found = PanelDisplayPoint(view, display, &p);
    return PanelClickStep(view, found, p);
}

inline std::string PanelItemText(const QAction* action)
{
    return action->text().remove(QLatin1Char('&')).trimmed().toStdString();
}

// The first item that can be chosen and is not the one shown, neither by its text nor by its code
// (an item of the value shown: "MFX Out" for "MFX"), in the menu's order (submenus searched); items
// that open a window ("...") are left.
inline QAction* PanelOtherItem(QMenu* menu, const std::string& shown, int value)
{
    if (!menu)
        return nullptr;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isEnabled())
            continue;
        if (action->menu()) {
            if (QAction* found = PanelOtherItem(action->menu(), shown, value))
                return found;
            continue;
        }
        const std::string text = PanelItemText(action);
        int code = 0;
        if (text.empty() || text == shown || text.find("...") != std::string::npos ||
            (PanelMenuCodeOfCommand(static_cast<UINT>(action->data().toInt()), &code) && code == value))
            continue;
        return action;
    }
    return nullptr;
}

// A press on the display opens its menu; the release; an item of another value than the one shown
// is chosen. The chosen item's text goes to the note.
inline PANEL_STEP PanelMenuStep(CMiruvoView* view, CPanelDisplay* display, CInstrument* instrument,
                                const std::function<void()>& settle)
{
    PANEL_STEP step;
    POINT p;
    if (!PanelDisplayPoint(view, display, &p)) {
        step.Note = "no free point of it to press";
        return step;
    }
    const std::string shown = display->GetText(instrument).GetString();
    const int value = display->GetValue();
    PanelPress(view, p.x, p.y);
    QMenu* menu = view->GetOpenMenu();
    PanelRelease(view, p.x, p.y);  // the open menu takes it
    step.At = p;
    if (!menu) {
        step.Note = "a press opens no menu";
        return step;
    }
    QAction* item = PanelOtherItem(menu, shown, value);
    if (!item) {
        menu->close();
        settle();
        step.Note = "its menu offers no other choice";
        return step;
    }
    step.Note = "chose \"" + PanelItemText(item) + "\"";
    item->trigger();
    menu->close();
    settle();
    step.Made = true;
    return step;
}
