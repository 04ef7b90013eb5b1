// The arranger's pages as the panel windows show them: the page routines (layout, drawing and
// mouse of each page) and the few view services the arranger's page dispatch needs. The panel
// windows install their routines; without them the dispatch creates no controls and draws
// nothing.
#pragma once

#include "platform/base/Types.h"

class CDC;
struct PANEL_RECT;
class CInstrumentQL;
class CMiruvoView;

// The panel controls a page needs (CMiruvoView::CreateControls).
struct PANEL_CONTROL_COUNTS {
    int Switches = 0;
    int HorizontalFaders = 0;
    int VerticalFaders = 0;
    int HotSpots = 0;
    int ValueDisplays = 0;
    int Knobs = 0;

    bool operator==(const PANEL_CONTROL_COUNTS&) const = default;
};

// The counts of a page: view kind 2 and 3 the part pages, 4 the instrument pages by subpage; all 0
// for any other page.
PANEL_CONTROL_COUNTS ArrangerPageControlCounts(int viewKind, int subpage);

// Arranger subpages of view kind 4.
constexpr int ARRANGER_PAGE_MIXER = 0;
constexpr int ARRANGER_PAGE_STYLE_MIXER = 1;  // the mixer of the style parts
constexpr int ARRANGER_PAGE_SONG_MIXER = 2;   // the mixer of the song parts
constexpr int ARRANGER_PAGE_STYLES = 4;
constexpr int ARRANGER_PAGE_SONG_PARTS = 5;
constexpr int ARRANGER_PAGE_EFFECTS = 6;
constexpr int ARRANGER_PAGE_PERFORMANCES = 7;
constexpr int ARRANGER_PAGE_SETUP = 8;

// The subpages that show the mixer strips.
constexpr bool IsArrangerMixerPage(int subpage)
{
    return subpage == ARRANGER_PAGE_MIXER || subpage == ARRANGER_PAGE_STYLE_MIXER ||
           subpage == ARRANGER_PAGE_SONG_MIXER || subpage == ARRANGER_PAGE_SONG_PARTS;
}

class CArrangerPageRoutines {
public:
    virtual ~CArrangerPageRoutines() = default;

    // ---- View services ---------------------------------------------------------------------
    // Allocates the view's panel controls; nonzero when memory runs out.
    virtual int CreateControls(CMiruvoView* view, CInstrumentQL* arranger, const PANEL_CONTROL_COUNTS& counts) = 0;
    // The view's font and a transparent text background on the device context.
    virtual void PrepareDeviceContext(CDC* dc, CMiruvoView* view) = 0;
    // Redraws a rectangle of the 1200 x 800 panel (scaled to the view's zoom).
    virtual void InvalidatePanelRect(CMiruvoView* view, int left, int top, int right, int bottom) = 0;

    // ---- Layout ----------------------------------------------------------------------------
    virtual void ArrangerPartMainPageLayout(CInstrumentQL* arranger, CMiruvoView* view) = 0;
    virtual void ArrangerPartMiscPageLayout(CInstrumentQL* arranger, CMiruvoView* view) = 0;
    virtual void ArrangerMainPageLayout(CInstrumentQL* arranger, CMiruvoView* view) = 0;
    virtual void ArrangerEffectsSectionLayout(CInstrumentQL* arranger, CMiruvoView* view) = 0;
    // All strips (part -1), or only the strip that shows the part.
    virtual void ArrangerMixerStripsLayout(CInstrumentQL* arranger, CMiruvoView* view, int part) = 0;
    virtual void ArrangerStylesPageLayout(CInstrumentQL* arranger, CMiruvoView* view) = 0;
    virtual void ArrangerPerformancePageLayout(CInstrumentQL* arranger, CMiruvoView* view) = 0;
    virtual void ArrangerSetupPageLayout(CInstrumentQL* arranger, CMiruvoView* view) = 0;

    // ---- Drawing ---------------------------------------------------------------------------
    virtual void ArrangerPartMainPageDraw(CInstrumentQL* arranger, CMiruvoView* view) = 0;
    virtual void ArrangerPartMiscPageDraw(CInstrumentQL* arranger, CMiruvoView* view) = 0;
    virtual void ArrangerMainPageDraw(CInstrumentQL* arranger, CMiruvoView* view) = 0;
    virtual void ArrangerEffectsSectionDraw(CInstrumentQL* arranger, CMiruvoView* view) = 0;
    virtual void ArrangerMixerStripsDraw(CInstrumentQL* arranger, CMiruvoView* view) = 0;
    virtual void ArrangerStylesPageDraw(CInstrumentQL* arranger, CMiruvoView* view) = 0;
    virtual void ArrangerPerformancePageDraw(CInstrumentQL* arranger, CMiruvoView* view) = 0;
    virtual void ArrangerSetupPageDraw(CInstrumentQL* arranger, CMiruvoView* view) = 0;

    // ---- Mouse: the action (1 a knob changed, 2 a value chosen on a display, 3 a switch, 4 a hot
    // spot), the control's index and its value ------------------------------------------------
    virtual int ArrangerPartMainPageMouse(CInstrumentQL* arranger, CMiruvoView* view, int action, int index,
                                          int value) = 0;
    virtual int ArrangerPartMiscPageMouse(CInstrumentQL* arranger, CMiruvoView* view, int action, int index,
                                          int value) = 0;
    virtual int ArrangerMainPageMouse(CInstrumentQL* arranger, CMiruvoView* view, int action, int index,
                                      int value) = 0;
    virtual int ArrangerEditMfxParameters(CInstrumentQL* arranger, CMiruvoView* view, int action, int index,
                                          int value) = 0;
    virtual int ArrangerStylesPageMouse(CInstrumentQL* arranger, CMiruvoView* view, int action, int index,
                                        int value) = 0;
    virtual int ArrangerPerformancePageMouse(CInstrumentQL* arranger, CMiruvoView* view, int action, int index,
                                             int value) = 0;
    virtual int ArrangerSetupPageMouse(CInstrumentQL* arranger, CMiruvoView* view, int action, int index,
                                       int value) = 0;
    // A press at a panel point of a mixer subpage: selects the strip under it; the strip's entry (a
    // part, 28 the master, 29 the style volume) or -1. When a selection changed, *redraw (when
    // given) is the panel rectangle to repaint, else its left side is -1.
    virtual int ArrangerMixerControlMouse(CInstrumentQL* arranger, CMiruvoView* view, int x, int y,
                                          PANEL_RECT* redraw) = 0;
    // Binds a part page anew to its part's tables and effect blocks; 0 when it did.
    virtual int ArrangerRefreshPartStrip(CInstrumentQL* arranger, CMiruvoView* view) = 0;
};

// Installs the panel's routines (null: none) and returns the previous ones.
CArrangerPageRoutines* SetArrangerPageRoutines(CArrangerPageRoutines* routines);
CArrangerPageRoutines* GetArrangerPageRoutines();
