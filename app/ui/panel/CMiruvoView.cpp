/*
 * Binds a panel window to its document's page, lays out and owns the page's controls, paints them
 * and runs the auto-repeat of a held button. The first paint calls BindPage, which copies the page
 * from the document and has the instrument or the sound module lay out the controls; later paints
 * reuse that until InvalidatePanel drops the binding. Each paint goes from the background through
 * the page's own drawing to the controls. The repeating view and its mode are kept in globals
 * shared by all views, so one view at most repeats at a time.
 */
#include "app/ui/panel/CMiruvoView.h"

#include <QHideEvent>
#include <QMenu>

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/PartLut.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/ui/panel/CMiruvoDoc.h"
#include "app/ui/panel/CPanelWindows.h"
#include "app/ui/panel/PanelArranger.h"
#include "app/ui/panel/SoundModulePage.h"
#include "platform/gdi/CBitmap.h"

namespace {

// The view whose button repeats, and the mode of the last step.
CMiruvoView* g_RepeatView = nullptr;
// Survives the end of a repeat, as StopRepeat does not reset it; mode 0 in RepeatStep picks it up
// again.
int g_RepeatMode = -1;

constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kRepeatPeriod = 100;
// The configuration bit of the style tempo.
constexpr int kSendStyleTempo = 0x1000000;

// Gives null for a negative index or one past the end, so the getters can be called with an
// unchecked index.
template <class T>
T* At(const std::vector<std::unique_ptr<T>>& controls, int index)
{
    return index >= 0 && index < static_cast<int>(controls.size()) ? controls[static_cast<size_t>(index)].get()
                                                                    : nullptr;
}

// Appends count controls, each with an index equal to its position in the vector, which is what
// the getters and IsActiveControl rely on. A count of 0 or less succeeds and makes nothing. When
// memory runs out the result is false and the controls made so far stay in the vector.
template <class T>
bool Make(std::vector<std::unique_ptr<T>>& controls, int count, int panelSet, const CMiruvoView* view)
{
    if (count <= 0)
        return true;
    try {
        controls.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            controls.push_back(std::make_unique<T>());
            T* control = controls.back().get();
            control->SetPanelSet(panelSet);
            control->SetIndex(i);
            control->SetPage(view);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace

CMiruvoView::CMiruvoView() : m_pWindows(CPanelWindows::Current())
{
    ParameterMessageInit(&m_MenuMessage);
    setMouseTracking(true);
}

CMiruvoView::~CMiruvoView()
{
    // The repeat ends first: the global pointer would otherwise still name this view after it is
    // gone, and the viewport could keep the mouse.
    StopRepeat();
    // The QPointer turns null by itself when the menu has been deleted elsewhere, so the menu is
    // not deleted twice.
    if (m_pMenu)
        delete m_pMenu.data();
    DestroyControls();
}

// ---- Object and controls --------------------------------------------------------------------------

void CMiruvoView::OnInitialUpdate()
{
    CScrollView::OnInitialUpdate();
    m_Zoom = m_pWindows ? m_pWindows->GetZoom() : 1.0;
    SetScrollSizes(MM_TEXT, SIZE{PanelScale(PANEL_WIDTH, m_Zoom), PanelScale(PANEL_HEIGHT, m_Zoom)}, SIZE{550, 350},
                   SIZE{10, 10});
    ScrollToPosition(POINT{0, 0});
    if (!m_pWindows)
        return;
    // The view is not bound yet, so the tab colour comes from the page the windows hold as
    // current. BindPage sets it again from the view's own page. An unknown instrument falls back
    // to the GM one, and without that to grey.
    const PANEL_PAGE_TYPE& current = m_pWindows->m_CurrentPage;
    CInstrument* instrument = m_pWindows->FindInstrument(current.InstrumentId);
    if (!instrument)
        instrument = m_pWindows->FindInstrument(INSTRUMENT_GM);
    const COLORREF colour = instrument ? instrument->GetColour(current.ViewKind, current.Page) : 0x7F7F7F;
    m_pWindows->ActivateViewTab(colour, this);
}

// Replaces all controls, so pointers obtained from the getters before this call are invalid
// afterwards. The kinds are made in turn and the first failure skips the rest; what was already
// made remains until the next DestroyControls.
int CMiruvoView::CreateControls(int panelSet, int switches, int horizontalFaders, int verticalFaders, int hotSpots,
                                int displays, int knobs)
{
    DestroyControls();
    if (!Make(m_Switches, switches, panelSet, this) || !Make(m_HorizontalFaders, horizontalFaders, panelSet, this) ||
        !Make(m_VerticalFaders, verticalFaders, panelSet, this) || !Make(m_HotSpots, hotSpots, panelSet, this) ||
        !Make(m_Displays, displays, panelSet, this) || !Make(m_Knobs, knobs, panelSet, this))
        return 1;
    return 0;
}

void CMiruvoView::DestroyControls()
{
    // A changed count tells a caller that the control pointers it held across a call are gone.
    ++m_Layouts;
    // The tracked pointers refer to objects the vectors own, so they are cleared together with
    // them, and a bank drag, which draws from the tracked display, ends too.
    m_pTrackedSwitch = nullptr;
    m_pTrackedHorizontalFader = nullptr;
    m_pTrackedVerticalFader = nullptr;
    m_pTrackedHotSpot = nullptr;
    m_pTrackedDisplay = nullptr;
    m_pTrackedKnob = nullptr;
    m_Dragging = false;
    m_Switches.clear();
    m_HorizontalFaders.clear();
    m_VerticalFaders.clear();
    m_HotSpots.clear();
    m_Knobs.clear();
    m_Displays.clear();
}

CPanelSwitch* CMiruvoView::GetSwitch(int index) const
{
    return At(m_Switches, index);
}

CPanelFaderHorizontal* CMiruvoView::GetHorizontalFader(int index) const
{
    return At(m_HorizontalFaders, index);
}

CPanelFaderVertical* CMiruvoView::GetVerticalFader(int index) const
{
    return At(m_VerticalFaders, index);
}

CPanelHotSpot* CMiruvoView::GetHotSpot(int index) const
{
    return At(m_HotSpots, index);
}

CPanelKnob* CMiruvoView::GetKnob(int index) const
{
    return At(m_Knobs, index);
}

CPanelDisplay* CMiruvoView::GetDisplay(int index) const
{
    return At(m_Displays, index);
}

bool CMiruvoView::IsActiveControl(int index, int kind) const
{
    switch (kind) {
    case PANEL_CONTROL_KNOB:
        return m_pTrackedKnob && m_pTrackedKnob->GetIndex() == index;
    case PANEL_CONTROL_DISPLAY:
        return m_pTrackedDisplay && m_pTrackedDisplay->GetIndex() == index;
    case PANEL_CONTROL_SWITCH:
        return m_pTrackedSwitch && m_pTrackedSwitch->GetIndex() == index;
    case PANEL_CONTROL_HOT_SPOT:
        return m_pTrackedHotSpot && m_pTrackedHotSpot->GetIndex() == index;
    case PANEL_CONTROL_VERTICAL_FADER:
        return m_pTrackedVerticalFader && m_pTrackedVerticalFader->GetIndex() == index;
    case PANEL_CONTROL_HORIZONTAL_FADER:
        return m_pTrackedHorizontalFader && m_pTrackedHorizontalFader->GetIndex() == index;
    default:
        return false;
    }
}

// ---- Page, binding, scaling -----------------------------------------------------------------------

CMiruvoDoc* CMiruvoView::GetPanelDocument() const
{
    return dynamic_cast<CMiruvoDoc*>(GetDocument());
}

void CMiruvoView::GetPage(int* part, int* subPart, int* viewKind, int* instrumentId) const
{
    if (part)
        *part = m_Part;
    if (subPart)
        *subPart = m_SubPart;
    if (viewKind)
        *viewKind = m_ViewKind;
    if (instrumentId)
        *instrumentId = m_pInstrument ? m_pInstrument->m_TypeId : INSTRUMENT_NONE;
}

// Does its work once per binding. When the document, its instrument or the windows are not there
// it returns false with m_Bound still unset, so the next paint tries again.
bool CMiruvoView::BindPage()
{
    if (m_Bound)
        return m_pInstrument != nullptr;
    CMiruvoDoc* document = GetPanelDocument();
    CInstrument* instrument = document ? document->GetInstrument() : nullptr;
    if (!document || !instrument || !m_pWindows)
        return false;
    const int id = instrument->m_TypeId;
    // The instrument the windows list under this id is preferred; the document's pointer serves
    // when the lookup finds none.
    m_pInstrument = m_pWindows->FindInstrument(id);
    if (!m_pInstrument)
        m_pInstrument = instrument;
    m_pArranger = m_pWindows->FindArrangerQL(id);
    m_pModule = m_pWindows->FindInstrument(INSTRUMENT_SOUND_MODULE);
    SetWindowText(document->GetPageTitle());
    // The page must be copied before the layout, because the layout code reads it from the view.
    document->GetPage(&m_Part, &m_SubPart, &m_ViewKind, nullptr);
    // Set before the layout, so that a BindPage call made during it returns at once and does not
    // lay the page out a second time.
    m_Bound = true;
    if (IsSoundModulePage())
        SoundModulePageLayout(this);
    else
        m_pInstrument->ForwardPageLayout(m_pWindows->GetApplication(), this);
    m_LaidOut = 1;
    // The view's own page colours its tab, whichever page was opened last.
    m_pWindows->ActivateViewTab(m_pInstrument->GetColour(m_ViewKind, m_Part), this);
    return true;
}

// Compares with the module pointer BindPage looked up, so it is false before binding and after
// InvalidatePanel.
bool CMiruvoView::IsSoundModulePage() const
{
    return m_pInstrument && m_pInstrument == m_pModule && m_pInstrument->m_TypeId == INSTRUMENT_SOUND_MODULE;
}

// Adds the scroll position before dividing by the zoom: at zoom 2 with a scroll of 50, window x
// 100 becomes panel x 75. A zoom of 0 or less counts as 1, which avoids a division by zero.
CPoint CMiruvoView::PanelPoint(CPoint windowPoint) const
{
    const CPoint scroll = GetScrollPosition();
    const double z = m_Zoom > 0.0 ? m_Zoom : 1.0;
    return CPoint(static_cast<int>((windowPoint.x + scroll.x) / z), static_cast<int>((windowPoint.y + scroll.y) / z));
}

// The reverse order of PanelPoint: the panel units are scaled first, then the scroll position,
// which is in window pixels, is taken off.
CRect CMiruvoView::WindowRect(int left, int top, int right, int bottom) const
{
    const CPoint scroll = GetScrollPosition();
    return CRect(PanelScale(left, m_Zoom) - scroll.x, PanelScale(top, m_Zoom) - scroll.y,
                 PanelScale(right, m_Zoom) - scroll.x, PanelScale(bottom, m_Zoom) - scroll.y);
}

void CMiruvoView::InvalidatePanelRect(int left, int top, int right, int bottom)
{
    if (left < 0)
        left = 0;
    if (top < 0)
        top = 0;
    if (right < 0)
        right = PANEL_WIDTH - 1;
    if (bottom < 0)
        bottom = PANEL_HEIGHT - 1;
    // Kept after the negative sides are replaced, so a call with four times -1 is remembered as 0,
    // 0, 1199, 799.
    m_LastInvalidated = RECT{left, top, right, bottom};
    CRect rect = WindowRect(left, top, right, bottom);
    // The right and bottom units themselves are part of the area.
    const int unit = PanelScale(1, m_Zoom) + 1;
    rect.right += unit;
    rect.bottom += unit;
    InvalidateRect(&rect, TRUE);
}

void CMiruvoView::InvalidateControlRect(const RECT& rect)
{
    InvalidatePanelRect(rect.left, rect.top, rect.right, rect.bottom);
}

// Drops the pointers and the binding but leaves the controls and the page numbers; the controls
// are replaced when the next paint's BindPage runs the layout.
void CMiruvoView::InvalidatePanel()
{
    m_pInstrument = nullptr;
    m_pArranger = nullptr;
    m_pModule = nullptr;
    m_Bound = false;
    InvalidatePanelRect(0, 0, PANEL_WIDTH - 1, PANEL_HEIGHT - 1);
}

void CMiruvoView::SetPart(int part, int subPart)
{
    m_Part = part;
    m_SubPart = subPart;
    // The document is kept in step, since a later BindPage copies part and sub-part back from it.
    if (CMiruvoDoc* document = GetPanelDocument())
        document->SetPart(part, subPart);
}

void CMiruvoView::OnSize(UINT type, int cx, int cy)
{
    CScrollView::OnSize(type, cx, cy);
    raise();
    UpdateWindow();
}

// ---- Drawing --------------------------------------------------------------------------------------

const CBitmap* CMiruvoView::PageBackground() const
{
    const int set = PanelSetOf(m_pInstrument);
    int index = -1;
    switch (m_ViewKind) {
    case VIEW_KIND_INSTRUMENT:
        index = 0;
        break;
    case VIEW_KIND_PART_MAIN:
    case VIEW_KIND_PART_MISC: {
        PART_LUT* lut = nullptr;
        if (m_pInstrument->GetPartLut(&lut, m_Part) != 0 || !lut)
            return nullptr;
        bool drum;
        int subParts;
        {
            // The lock covers just the reading of the two values; the choice below works on the
            // copies.
            CPartLutLock lock(lut);
            drum = lut->DrumFlag != 0;
            subParts = lut->SubPartCount;
        }
        // The misc page is decided by the drum flag alone. For the main page, a part with
        // sub-parts but none chosen gets picture 2, drum or not; with one chosen it is 4 for a
        // drum part and 3 otherwise.
        if (m_ViewKind == VIEW_KIND_PART_MISC)
            index = drum ? 6 : 5;
        else if (subParts <= 0)
            index = drum ? 4 : 1;
        else if (m_SubPart < 0)
            index = 2;
        else
            index = drum ? 4 : 3;
        break;
    }
    case VIEW_KIND_INSTRUMENT_PAGE: {
        static constexpr int kSubpages[9] = {11, 12, 13, 10, 9, 7, 8, 14, 15};
        // The page number is the table index, so page 3 takes picture 10. Numbers outside 0 to 8
        // leave the index at -1 and give null.
        if (m_Part >= 0 && m_Part <= 8)
            index = kSubpages[m_Part];
        break;
    }
    default:
        break;
    }
    return index >= 0 ? PanelBackground(set, index) : nullptr;
}

void CMiruvoView::DrawBackground(CDC* dc)
{
    PanelStretchBitmap(dc, PageBackground(), 0, 0, PanelScale(PANEL_WIDTH, m_Zoom), PanelScale(PANEL_HEIGHT, m_Zoom));
}

void CMiruvoView::DrawBadge(CDC* dc)
{
    int picture = -1;
    if (m_pInstrument->m_TypeId == INSTRUMENT_QL_6)
        picture = 29;
    else if (m_pInstrument->m_TypeId == INSTRUMENT_QL_3)
        picture = 30;
    if (picture < 0)
        return;
    // The whole picture, whatever its size, fills the badge's place.
    PanelStretchBitmap(dc, PanelModule(picture), PanelScale(908, m_Zoom), PanelScale(25, m_Zoom),
                       PanelScale(263, m_Zoom), PanelScale(37, m_Zoom));
}

// The order sets what lies on top: faders first, then displays and knobs, the switches last. Hot
// spots are not drawn here.
void CMiruvoView::DrawControls(CDC* dc)
{
    for (auto& fader : m_HorizontalFaders) {
        if (fader->IsVisible())
            fader->Draw(dc, m_pInstrument, this);
    }
    for (auto& fader : m_VerticalFaders) {
        if (fader->IsVisible())
            fader->Draw(dc, m_pInstrument, this);
    }
    for (auto& display : m_Displays) {
        if (!display->IsVisible())
            continue;
        // The effect type must be set as the format argument before Draw, as it depends on the
        // arranger and the display's message.
        if (display->GetDisplayType() == PANEL_DISPLAY_EFFECT_TYPE && m_pArranger)
            display->SetFormatArgument(ArrangerEffectType(m_pArranger, display->GetMessage()));
        display->Draw(dc, m_pInstrument, this);
    }
    for (auto& knob : m_Knobs) {
        if (knob->IsVisible())
            knob->Draw(dc, m_pInstrument, this);
    }
    for (auto& item : m_Switches) {
        if (!item->IsVisible())
            continue;
        const int mode = item->GetDrawMode();
        const int on = item->IsOn();
        // Draw mode 0 draws the switch in either state, mode 1 only while it is on, and mode 2
        // while it is off, or also while on when IsLitWhileOn says so. Any other mode draws
        // nothing.
        if (mode == 0 || (mode == 1 && on == 1) || (mode == 2 && (on == 0 || item->IsLitWhileOn())))
            item->Draw(dc, this);
    }
}

void CMiruvoView::OnDraw(CDC* dc)
{
    // Set before binding and cleared at the end, because the page code called in between fetches
    // the context through GetPaintDC.
    m_pPaintDC = dc;
    BindPage();
    // Reset ahead of the page drawing, which sets them anew, so a choice from an earlier paint
    // does not linger.
    m_SelectedDisplay10 = -1;
    m_SelectedDisplay11 = -1;
    m_SelectedDisplay9 = -1;
    CWorkspaceSettings* settings = m_pWindows ? m_pWindows->GetSettings() : nullptr;
    // Settings are null without windows, so this test also guards the use of m_pWindows in the
    // page drawing below.
    if (m_pInstrument && settings && settings->GetInstrumentSettings(m_pInstrument->m_TypeId)) {
        DrawBackground(dc);
        DrawBadge(dc);
        if (IsSoundModulePage())
            SoundModulePageDraw(dc, this);
        else
            m_pInstrument->ForwardPageDraw(m_pWindows->GetApplication(), this);
        DrawControls(dc);
        // Drawn after the controls so that the dragged picture lies over them.
        if (m_Dragging && m_pTrackedDisplay)
            SoundModuleDrawDragImage(m_pTrackedDisplay->GetValue(), dc, m_DragX, m_DragY, m_DragMouse.x,
                                     m_DragMouse.y, this);
    }
    m_pPaintDC = nullptr;
}

// ---- Auto-repeat ----------------------------------------------------------------------------------

CMiruvoView* CMiruvoView::RepeatView()
{
    return g_RepeatView;
}

int CMiruvoView::RepeatMode()
{
    return g_RepeatMode;
}

bool CMiruvoView::IsRepeating() const
{
    return g_RepeatView == this;
}

// Any value of up other than 1 steps downwards. The value pointer is kept and written at every
// step, so it must stay valid until StopRepeat.
void CMiruvoView::StartRepeat(std::int32_t* value, int mode, int up, int minimum, int maximum, int left, int top,
                              int right, int bottom)
{
    // One repeat at a time: a repeat started here ends the one of another window.
    if (g_RepeatView && g_RepeatView != this)
        g_RepeatView->StopRepeat();
    m_RepeatRect = RECT{left, top, right, bottom};
    m_pRepeatValue = value;
    m_RepeatStep = up == 1 ? 1 : -1;
    m_RepeatMinimum = minimum;
    m_RepeatMaximum = maximum;
    // Must be set before RepeatStep, which does nothing for a view that is not the repeating one.
    g_RepeatView = this;
    // The release ends the repeat wherever the mouse is then: this view holds the mouse meanwhile.
    if (viewport()->isVisible())
        viewport()->grabMouse();
    RepeatStep(mode);
}

// Takes one step and arms the timer for the next; OnTimer comes back with mode 0, which continues
// in the last mode. With a maximum of 100, a value of 99 goes to 100 and then stays there, while
// the timer, the repaint and the tempo message go on until the repeat is stopped.
void CMiruvoView::RepeatStep(int mode)
{
    if (mode == 0)
        mode = g_RepeatMode;
    if (mode == -1)
        return;
    // The mode is recorded even when the call then ends because this view does not repeat.
    g_RepeatMode = mode;
    if (g_RepeatView != this || m_RepeatStep == 0 || !m_pRepeatValue)
        return;
    const int value = PanelLoad(m_pRepeatValue);
    if (m_RepeatStep == 1 && value < m_RepeatMaximum)
        PanelStore(m_pRepeatValue, value + 1);
    else if (m_RepeatStep == -1 && value > m_RepeatMinimum)
        PanelStore(m_pRepeatValue, value - 1);
    // Mode 1 also sends the configuration with the style tempo bit, after the value is stored.
    if (mode == 1 && m_pArranger && m_pInstrument)
        m_pInstrument->SendConfiguration(kSendStyleTempo, -1, -1, 0, m_pWindows ? m_pWindows->GetApplication() : nullptr,
                                         0, nullptr, 0);
    InvalidatePanelRect(m_RepeatRect.left, m_RepeatRect.top, m_RepeatRect.right, m_RepeatRect.bottom);
    m_RepeatTimer = SetTimer(kRepeatTimer, kRepeatPeriod);
}

// Can be called at any time and repeatedly: the timer is ended only if one runs, and the global
// and the mouse are given up only if this view holds them, so another view's repeat goes on
// undisturbed.
void CMiruvoView::StopRepeat()
{
    if (m_RepeatTimer) {
        KillTimer(m_RepeatTimer);
        m_RepeatTimer = 0;
    }
    if (g_RepeatView == this) {
        g_RepeatView = nullptr;
        if (QWidget::mouseGrabber() == viewport())
            viewport()->releaseMouse();
    }
}

void CMiruvoView::OnTimer(UINT_PTR id)
{
    if (id != kRepeatTimer)
        return;
    // A tick that arrives when this view no longer repeats ends its own timer instead of stepping
    // the value.
    if (g_RepeatView != this) {
        StopRepeat();
        return;
    }
    RepeatStep(0);
}

void CMiruvoView::hideEvent(QHideEvent* event)
{
    // A hidden view would otherwise go on changing the value and holding the mouse.
    StopRepeat();
    CScrollView::hideEvent(event);
}
