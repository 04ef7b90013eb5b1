// The view of a panel window: one instrument page drawn as a bitmap panel of 1200 x 800 units
// times the zoom, the page's controls (which it makes, owns and draws), and the mouse on them:
// knobs and faders follow drags, switches toggle, hot spots fire, value displays open their menus,
// a held button repeats, and every change is sent as the control's parameter message.
//
// The page's own content comes from its instrument: the QL arrangers' page code through the
// instrument's Forward... operations, the sound module's page from SoundModulePage. Those calls
// read the view's page (GetPage), its paint context (GetPaintDC) and its controls; a page mouse
// call passes (action, control index or id, value) as ForwardPageMouse's three numbers.
//
// The class is split by concern: CMiruvoView.cpp (object, controls, scaling, binding, drawing,
// auto-repeat), CMiruvoViewMouse.cpp (hit test, press, release, move, sending) and
// CMiruvoViewMenus.cpp (context menus and their commands).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QPointer>

#include "app/instruments/ParameterMessage.h"
#include "app/ui/panel/CPanelDisplay.h"
#include "app/ui/panel/CPanelFaderHorizontal.h"
#include "app/ui/panel/CPanelFaderVertical.h"
#include "app/ui/panel/CPanelHotSpot.h"
#include "app/ui/panel/CPanelKnob.h"
#include "app/ui/panel/CPanelSwitch.h"
#include "platform/ui/CScrollView.h"

class CInstrument;
class CInstrumentQL;
class CMiruvoDoc;
class CPanelWindows;
class QMenu;

// Kinds of IsActiveControl.
constexpr int PANEL_CONTROL_KNOB = 1;
constexpr int PANEL_CONTROL_DISPLAY = 2;
constexpr int PANEL_CONTROL_SWITCH = 3;
constexpr int PANEL_CONTROL_HOT_SPOT = 4;
constexpr int PANEL_CONTROL_VERTICAL_FADER = 5;
constexpr int PANEL_CONTROL_HORIZONTAL_FADER = 6;

// Actions of the page mouse routines.
constexpr int PANEL_ACTION_KNOB = 1;
constexpr int PANEL_ACTION_DISPLAY = 2;
constexpr int PANEL_ACTION_SWITCH = 3;
constexpr int PANEL_ACTION_HOT_SPOT = 4;

// Display types the view itself treats apart.
constexpr int PANEL_DISPLAY_SELECTOR_9 = 9;
constexpr int PANEL_DISPLAY_SELECTOR_10 = 10;
constexpr int PANEL_DISPLAY_SELECTOR_11 = 11;
constexpr int PANEL_DISPLAY_SOUND_BANK = 12;
constexpr int PANEL_DISPLAY_EFFECT_TYPE = 65;

// The size of a sound bank's picture while it is dragged (panel units).
constexpr int PANEL_DRAG_WIDTH = 100;
constexpr int PANEL_DRAG_HEIGHT = 122;

class CMiruvoView : public CScrollView {
public:
    CMiruvoView();
    ~CMiruvoView() override;

    // Takes the zoom, sets the scroll sizes, colours the tab.
    void OnInitialUpdate() override;

    // ---- Controls (made by the page layout) ------------------------------------------------------
    // Destroys the controls there are, then makes the given numbers of each kind for the panel set;
    // 0, or 1 when they cannot be had.
    int CreateControls(int panelSet, int switches, int horizontalFaders, int verticalFaders, int hotSpots,
                       int displays, int knobs);
    void DestroyControls();
    CPanelSwitch* GetSwitch(int index) const;
    CPanelFaderHorizontal* GetHorizontalFader(int index) const;
    CPanelFaderVertical* GetVerticalFader(int index) const;
    CPanelHotSpot* GetHotSpot(int index) const;
    CPanelKnob* GetKnob(int index) const;
    CPanelDisplay* GetDisplay(int index) const;
    int GetSwitchCount() const { return static_cast<int>(m_Switches.size()); }
    int GetHorizontalFaderCount() const { return static_cast<int>(m_HorizontalFaders.size()); }
    int GetVerticalFaderCount() const { return static_cast<int>(m_VerticalFaders.size()); }
    int GetHotSpotCount() const { return static_cast<int>(m_HotSpots.size()); }
    int GetKnobCount() const { return static_cast<int>(m_Knobs.size()); }
    int GetDisplayCount() const { return static_cast<int>(m_Displays.size()); }
    // Whether the control the mouse holds of a kind (PANEL_CONTROL_...) has that index.
    bool IsActiveControl(int index, int kind) const;
    // The controls the current mouse action holds (null: none).
    CPanelKnob* GetTrackedKnob() const { return m_pTrackedKnob; }
    CPanelDisplay* GetTrackedDisplay() const { return m_pTrackedDisplay; }
    CPanelSwitch* GetTrackedSwitch() const { return m_pTrackedSwitch; }
    CPanelHotSpot* GetTrackedHotSpot() const { return m_pTrackedHotSpot; }
    CPanelFaderHorizontal* GetTrackedHorizontalFader() const { return m_pTrackedHorizontalFader; }
    CPanelFaderVertical* GetTrackedVerticalFader() const { return m_pTrackedVerticalFader; }
    // 1: a press asks the page's own hit test first.
    void SetPageHitTest(int on) { m_PageHitTest = on; }

    // ---- Page, instrument, scaling ---------------------------------------------------------------
    double GetZoom() const { return m_Zoom; }
    // Null outputs are skipped; the id is the bound instrument's, INSTRUMENT_NONE without one.
    void GetPage(int* part, int* subPart, int* viewKind, int* instrumentId) const;
    int GetViewKind() const { return m_ViewKind; }
    int GetPart() const { return m_Part; }
    int GetSubPart() const { return m_SubPart; }
    BYTE IsLaidOut() const { return m_LaidOut; }
    CInstrument* GetInstrument() const { return m_pInstrument; }
    CInstrumentQL* GetArranger() const { return m_pArranger; }
    CInstrument* GetSoundModule() const { return m_pModule; }
    CMiruvoDoc* GetPanelDocument() const;
    CPanelWindows* GetWindows() const { return m_pWindows; }
    // The device context of the paint in progress (null outside a paint).
    CDC* GetPaintDC() const { return m_pPaintDC; }
    // Binds the view to its document's instrument and page and lays the page out, as the first
    // paint does; true when an instrument is bound.
    bool BindPage();
    // The panel point of a window point, and the window rectangle of a panel rectangle.
    CPoint PanelPoint(CPoint windowPoint) const;
    CRect WindowRect(int left, int top, int right, int bottom) const;
    // Repaints a panel area; a negative side means 0, 0, 1199 or 799. The last area asked for
    // (panel units) stays readable.
    void InvalidatePanelRect(int left, int top, int right, int bottom);
    void InvalidateControlRect(const RECT& rect);
    const RECT& GetLastInvalidatedRect() const { return m_LastInvalidated; }
    // The next paint binds and lays the page out again; the whole panel is repainted.
    void InvalidatePanel();
    // Another part of the same kind of page, without a new layout.
    void SetPart(int part, int subPart);
    // The windows' services are gone (they close before their windows).
    void DetachWindows() { m_pWindows = nullptr; }

    // ---- Sending and auto-repeat -----------------------------------------------------------------
    // Sends the parameter to the part it concerns and marks it as set by the user; false when the
    // instrument refused the message (nothing marked then).
    bool SendControlParameter(int id, int value, PARAMETER_MESSAGE_TYPE* message);
    // Steps the value at once and then every 100 ms while the mouse button is held on this view.
    void StartRepeat(std::int32_t* value, int mode, int up, int minimum, int maximum, int left, int top, int right,
                     int bottom);
    // One step in the mode (0 the last mode, -1 none); nothing unless this view repeats.
    void RepeatStep(int mode);
    // Ends this view's repeat (the button released, the view hidden or closed).
    void StopRepeat();
    bool IsRepeating() const;
    // The view that repeats, or null; the mode of the last step.
    static CMiruvoView* RepeatView();
    static int RepeatMode();

    // ---- Context menus (CMiruvoViewMenus.cpp) -----------------------------------------------------
    // Opens the menu of the code for the display's message at the window point; the display's
    // rectangles (panel units) are repainted when the command is done.
    void ShowContextMenu(int menuCode, const PARAMETER_MESSAGE_TYPE* message, CPoint windowPoint, const RECT& first,
                         const RECT* second = nullptr, const RECT* third = nullptr);
    // With menuId: the menu of the current menu code (0 none). Without: applies the item code,
    // then cleans up (highlight, rectangles, menu state).
    void DispatchMenuCommand(int code, int* menuId = nullptr);
    BOOL OnCmdMsg(UINT id) override;
    int GetMenuCode() const { return m_MenuCode; }
    const PARAMETER_MESSAGE_TYPE& GetMenuMessage() const { return m_MenuMessage; }
    // The menu shown last while it is open, else null.
    QMenu* GetOpenMenu() const;

    // Set by the page drawing: the display that shows the current choice of the selector displays
    // of types 10, 11 and 9 (-1 none); reset at every paint.
    std::int32_t m_SelectedDisplay10 = -1;
    std::int32_t m_SelectedDisplay11 = -1;
    std::int32_t m_SelectedDisplay9 = -1;

    // ---- Dragging a sound bank (sound module) ------------------------------------------------------
    bool IsDragging() const { return m_Dragging; }
    POINT GetDragPlace() const { return POINT{m_DragX, m_DragY}; }
    POINT GetDragMouse() const { return m_DragMouse; }

protected:
    void OnDraw(CDC* dc) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnTimer(UINT_PTR id) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Mouse (CMiruvoViewMouse.cpp).
    void HitTestControls(CPoint point, CPoint windowPoint, bool press, bool faders, bool switches, bool hotSpots,
                         bool displays, bool knobs);
    void ReleaseControls(bool faders, bool knob, bool display, bool switchToo, bool hotSpot);
    void ReleaseAll() { ReleaseControls(true, true, true, true, true); }
    int PageMouse(int action, int index, int value, int* slot = nullptr);
    // PageMouse; false when the page laid its controls out anew meanwhile: the controls the caller
    // held are gone then.
    bool PageMouseKeepsControls(int action, int index, int value, int* slot = nullptr);
    bool IsSoundModulePage() const;
    void BeginBankDrag(CPanelDisplay* display, CPoint point);
    void MoveBankDrag(CPoint point);
    void EndBankDrag(CPoint point);
    void InvalidateDisplay(const CPanelDisplay* display);

    // Drawing (CMiruvoView.cpp).
    void DrawBackground(CDC* dc);
    void DrawBadge(CDC* dc);
    void DrawControls(CDC* dc);
    const CBitmap* PageBackground() const;

    // Menus (CMiruvoViewMenus.cpp).
    void CleanUpMenu();
    void SendMenuValue(int part, int subPart, int code);

    CPanelWindows* m_pWindows = nullptr;
    std::int32_t m_Part = -1;
    std::int32_t m_SubPart = -1;
    std::int32_t m_ViewKind = -1;
    UINT_PTR m_RepeatTimer = 0;
    CInstrument* m_pInstrument = nullptr;
    CInstrumentQL* m_pArranger = nullptr;
    CInstrument* m_pModule = nullptr;
    bool m_Bound = false;
    CDC* m_pPaintDC = nullptr;
    BYTE m_LaidOut = 0;
    // Counts the destructions of the controls (a new layout or the view's end).
    std::uint32_t m_Layouts = 0;
    std::vector<std::unique_ptr<CPanelSwitch>> m_Switches;
    std::vector<std::unique_ptr<CPanelFaderHorizontal>> m_HorizontalFaders;
    std::vector<std::unique_ptr<CPanelFaderVertical>> m_VerticalFaders;
    std::vector<std::unique_ptr<CPanelHotSpot>> m_HotSpots;
    std::vector<std::unique_ptr<CPanelKnob>> m_Knobs;
    std::vector<std::unique_ptr<CPanelDisplay>> m_Displays;
    CPanelSwitch* m_pTrackedSwitch = nullptr;
    CPanelFaderHorizontal* m_pTrackedHorizontalFader = nullptr;
    CPanelFaderVertical* m_pTrackedVerticalFader = nullptr;
    CPanelHotSpot* m_pTrackedHotSpot = nullptr;
    CPanelDisplay* m_pTrackedDisplay = nullptr;
    CPanelKnob* m_pTrackedKnob = nullptr;
    std::int32_t m_PageHitTest = 0;
    std::int32_t m_MenuCode = -1;
    PARAMETER_MESSAGE_TYPE m_MenuMessage;
    RECT m_MenuRects[3]{};
    std::int32_t m_MenuRectCount = 0;
    QPointer<QMenu> m_pMenu;
    double m_Zoom = 1.0;
    std::int32_t* m_pRepeatValue = nullptr;
    std::int32_t m_RepeatStep = 0;
    std::int32_t m_RepeatMinimum = 0;
    std::int32_t m_RepeatMaximum = 0;
    RECT m_RepeatRect{0, 0, 1200, 800};
    RECT m_LastInvalidated{};
    // The bank being dragged: the picture's place and where on it the mouse took hold.
    bool m_Dragging = false;
    std::int32_t m_DragX = 0;
    std::int32_t m_DragY = 0;
    std::int32_t m_DragGrabX = 0;
    std::int32_t m_DragGrabY = 0;
    CPoint m_DragMouse;
};
