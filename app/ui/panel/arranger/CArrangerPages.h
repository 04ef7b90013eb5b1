// The QL arranger's panel pages as the arranger's page dispatch calls them (CArrangerPageRoutines):
// the part pages "Main" and "Misc" with their shared part strip, the effects section of the
// instrument subpages with the effect routine that opens the MFX parameter editor, and the mixer
// strips of subpages 0, 1, 2 and 5. The panel windows make one and install it.
//
// The class is split by page: CArrangerPages.cpp (the view services, the drawing and binding
// helpers the pages share, the controls of the grid pages),
// CArrangerPagesEffects.cpp (effect boxes, effects section, effect routine),
// CArrangerPagesMixer.cpp (mixer strips, detail line, strip selection), CArrangerPagesMain.cpp
// (the part's Main page), CArrangerPagesStrip.cpp (the part strip both part pages carry),
// CArrangerPagesMisc.cpp (the part's Misc page), CArrangerPagesStyleControl.cpp (subpage 0's style
// control and tone list), CArrangerPagesStyles.cpp (subpage 4), CArrangerPagesPerformances.cpp
// (subpage 7) and CArrangerPagesSetup.cpp (subpage 8).
//
// Controls bind by name: a part value to its part, sub-part and entry (CPanelValue::BindPart), an
// effect value to its block's key; nothing keeps an address into a look-up table. Effect values
// change under the arranger's data lock, which is never held across a dialog. Everything runs on
// the user-interface thread.
#pragma once

#include <cstdint>
#include <vector>

#include "app/arranger/ArrangerPages.h"
#include "platform/base/CString.h"
#include "platform/gdi/GdiTypes.h"

class CFont;
class CInstrument;
class CPerformanceLists;
class CInstrumentApplication;
class CInstrumentPart;
class CPanelKnob;
class CPanelWindows;
struct SUBPART_LUT;

// Text colours of the arranger's pages.
constexpr COLORREF ARRANGER_TEXT = RGB(100, 150, 255);
constexpr COLORREF ARRANGER_HIGHLIGHT = RGB(245, 245, 0);
constexpr COLORREF ARRANGER_DARK_TEXT = RGB(50, 75, 127);

// The picture of the Panel library's modules that covers what does not apply (a black patch).
constexpr int ARRANGER_COVER = 32;

// What a part page's binding knows of its part (the part strip's page conditions and effect
// blocks).
struct ARRANGER_PART_STATE {
    CInstrumentPart* Part = nullptr;
    int Index = -1;
    int SubPart = -1;
    // CInstrument::HasSubParts: 2 a sub-part is shown, 1 the part as a whole while it has
    // sub-parts (unselected), 0 none.
    int SubPartState = 0;
    bool Unselected = false;
    bool Drum = false;
    bool Tone = false;
    // The part's chorus and reverb blocks (the tone parts' or the song and style parts'), its MFX
    // block (0 none) and the MFX slot code of menus 14 to 18 (0 none). While the part goes to a
    // direct output, an MFX module of the other part kind's blocks gives it no MFX block.
    int ChorusKey = 0;
    int ReverbKey = 0;
    int MfxKey = 0;
    int MfxSlotCode = 0;
    // The MFX module value names a block (whatever the output).
    bool ModuleNamesBlock = false;
    // The part's address: block 0x40 or 0x50 and its address byte; c = its channel part + 32.
    int Block = 0;
    int Address = 0;
    int Channel = 0;
};

class CArrangerPages : public CArrangerPageRoutines {
public:
    CArrangerPages() = default;
    ~CArrangerPages() override = default;
    CArrangerPages(const CArrangerPages&) = delete;
    CArrangerPages& operator=(const CArrangerPages&) = delete;

    // ---- View services -------------------------------------------------------------------------
    // The controls of the counts, all hidden: a page shows what it places.
    int CreateControls(CMiruvoView* view, CInstrumentQL* arranger, const PANEL_CONTROL_COUNTS& counts) override;
    void PrepareDeviceContext(CDC* dc, CMiruvoView* view) override;
    void InvalidatePanelRect(CMiruvoView* view, int left, int top, int right, int bottom) override;

    // ---- Dispatched routines -------------------------------------------------------------------
    void ArrangerPartMainPageLayout(CInstrumentQL* arranger, CMiruvoView* view) override;
    void ArrangerPartMiscPageLayout(CInstrumentQL* arranger, CMiruvoView* view) override;
    void ArrangerMainPageLayout(CInstrumentQL* arranger, CMiruvoView* view) override;
    void ArrangerEffectsSectionLayout(CInstrumentQL* arranger, CMiruvoView* view) override;
    void ArrangerMixerStripsLayout(CInstrumentQL* arranger, CMiruvoView* view, int part) override;
    void ArrangerStylesPageLayout(CInstrumentQL* arranger, CMiruvoView* view) override;
    void ArrangerPerformancePageLayout(CInstrumentQL* arranger, CMiruvoView* view) override;
    void ArrangerSetupPageLayout(CInstrumentQL* arranger, CMiruvoView* view) override;

    void ArrangerPartMainPageDraw(CInstrumentQL* arranger, CMiruvoView* view) override;
    void ArrangerPartMiscPageDraw(CInstrumentQL* arranger, CMiruvoView* view) override;
    void ArrangerMainPageDraw(CInstrumentQL* arranger, CMiruvoView* view) override;
    void ArrangerEffectsSectionDraw(CInstrumentQL* arranger, CMiruvoView* view) override;
    void ArrangerMixerStripsDraw(CInstrumentQL* arranger, CMiruvoView* view) override;
    void ArrangerStylesPageDraw(CInstrumentQL* arranger, CMiruvoView* view) override;
    void ArrangerPerformancePageDraw(CInstrumentQL* arranger, CMiruvoView* view) override;
    void ArrangerSetupPageDraw(CInstrumentQL* arranger, CMiruvoView* view) override;

    int ArrangerPartMainPageMouse(CInstrumentQL* arranger, CMiruvoView* view, int action, int index,
                                  int value) override;
    int ArrangerPartMiscPageMouse(CInstrumentQL* arranger, CMiruvoView* view, int action, int index,
                                  int value) override;
    int ArrangerMainPageMouse(CInstrumentQL* arranger, CMiruvoView* view, int action, int index, int value) override;
    // 0 handled, 1 the action belongs to no effect block, 2 a view of another kind than 2, 3, 4.
    int ArrangerEditMfxParameters(CInstrumentQL* arranger, CMiruvoView* view, int action, int index,
                                  int value) override;
    int ArrangerStylesPageMouse(CInstrumentQL* arranger, CMiruvoView* view, int action, int index,
                                int value) override;
    int ArrangerPerformancePageMouse(CInstrumentQL* arranger, CMiruvoView* view, int action, int index,
                                     int value) override;
    int ArrangerSetupPageMouse(CInstrumentQL* arranger, CMiruvoView* view, int action, int index,
                               int value) override;
    int ArrangerMixerControlMouse(CInstrumentQL* arranger, CMiruvoView* view, int x, int y,
                                  PANEL_RECT* redraw) override;
    int ArrangerRefreshPartStrip(CInstrumentQL* arranger, CMiruvoView* view) override;

    // ---- Effect boxes (CArrangerPagesEffects.cpp) ----------------------------------------------
    // One MFX box at (x, y) for the block of the key (2, 8, 114, 116, 118; another key lays out
    // nothing). With a box count of 1 (a part page's single box) every control takes its base
    // index; otherwise the base plus the block's slot, so that the boxes share the arrays.
    void ArrangerMfxBoxLayout(CInstrumentQL* arranger, int x, int y, int key, int count, int displayBase, int knobBase,
                              int hotSpotBase, int switchBase, CMiruvoView* view);
    // The reverb box and, step to the right, the chorus box of the tone parts (tone) or of the song
    // and style parts.
    void ArrangerReverbChorusLayout(CInstrumentQL* arranger, int x, int y, int step, bool tone, int switchBase,
                                    int displayBase, int knobBase, int hotSpotBase, CMiruvoView* view);

    // ---- Mixer (CArrangerPagesMixer.cpp) ---------------------------------------------------------
    void ArrangerMixerDetailDraw(CInstrumentQL* arranger, CDC* dc, CMiruvoView* view);

    // ---- Part strip (CArrangerPagesStrip.cpp) ----------------------------------------------------
    // Places the strip's controls; 1 for a part that does not exist, or after the header on the
    // drum part's Misc page.
    int ArrangerPartStripLayout(CInstrumentQL* arranger, CMiruvoView* view, CInstrumentPart** part, bool* tone);
    int ArrangerBindPartStrip(CInstrumentQL* arranger, CMiruvoView* view, const ARRANGER_PART_STATE& state);
    // The header's part, receive channel and controller mode.
    void BindPartHeader(CInstrumentQL* arranger, CMiruvoView* view, const ARRANGER_PART_STATE& state);
    // Draws the header; the part (null when it does not exist) and the part and sound names drawn.
    void ArrangerPartStripDraw(CInstrumentQL* arranger, CDC* dc, CMiruvoView* view, CInstrumentPart** part,
                               CString* partName, CString* soundName);

    // ---- Part pages (CArrangerPagesMain.cpp, CArrangerPagesMisc.cpp) -----------------------------
    int ArrangerBindMainPage(CInstrumentQL* arranger, CMiruvoView* view, const ARRANGER_PART_STATE& state);
    int ArrangerBindMiscPage(CInstrumentQL* arranger, CMiruvoView* view, const ARRANGER_PART_STATE& state);

    // ---- Subpages (CArrangerPagesStyles.cpp, CArrangerPagesPerformances.cpp, CArrangerPagesSetup.cpp)
    // Switch 49 of the styles page: on, the performance-based styles of the loaded list built anew
    // with its information box (the switch cleared when there are none); off, they are dropped.
    void ArrangerShowPerformanceStyles(CInstrumentQL* arranger, CInstrumentApplication* app);
    // The current set-up written over performance s of the loaded list, keeping its name; 0 done.
    static int ArrangerWritePerformance(CInstrumentQL* arranger, int s, CInstrumentApplication* app);
    // The list's name: the one the arranger reported (name mode), the file's (list mode).
    static CString PerformanceListName(const CPerformanceLists& lists);
    // The setup page's mastering and tone-controller controls shown as their switches say.
    void ArrangerSetupVisibility(CInstrumentQL* arranger, CMiruvoView* view);
    // Local Control of the 16 channels into the group's bit (1 song, 2 style parts) of the channel
    // flags, then sent by a job with progress; another group sends nothing.
    static void ArrangerSendLocalControl(CInstrumentQL* arranger, const int local[16], int group,
                                         CInstrumentApplication* app);

    // ---- The grid pages' controls (CArrangerPages.cpp) ---------------------------------------------
    // Displays first to first + 34 as the 5 x 7 grid of a list page, of the display type, empty.
    static void PlaceGrid(CMiruvoView* view, int first, int type, const RECT& second, const RECT& third);
    // Hot spots 0 to 3: page back, page forward, first page, last page.
    static void PlaceNavigation(CMiruvoView* view);
    // The filter-kind switches first (single) and first + 1 (several) between top and bottom.
    static void PlaceFilterSwitches(CMiruvoView* view, int first, int top, int bottom);
    // Their states by the filter kind: first lit in kind 1, first + 1 in kind 2.
    static void SetFilterSwitches(CMiruvoView* view, int first, int kind);
    // Switches first to first + 27: the two rows of 14 selector buttons.
    static void PlaceButtonGrid(CMiruvoView* view, int first, int state, BYTE visible);
    // States of selector switches 0 to 27 (switch k stands for entry k + offset): kind 1 the
    // selected entry, kind 2 the entries whose flag is 1, kind 0 all on (allOnWithoutFilter) or
    // all hidden.
    static void SetGridSwitches(CMiruvoView* view, int kind, int selected, const std::int32_t* flags, int count,
                                int offset, bool allOnWithoutFilter);

    // ---- Helpers the pages share (CArrangerPages.cpp) --------------------------------------------
    // The part page's state of the view's part and sub-part; false when the part or its tables
    // cannot be had.
    static bool GetPartState(CInstrumentQL* arranger, CMiruvoView* view, ARRANGER_PART_STATE* state);
    // A defined value of an entry in the part's chosen table (the sub-part's, else the active
    // one's, else the default one), or fallback; its defined flag into *defined.
    static int PartValue(CInstrumentQL* arranger, int part, int subPart, int entry, int fallback,
                         bool* defined = nullptr);
    // Whether the part's equalizer is switched on; a switch not read yet (unset) counts as off.
    static bool IsEqualizerOn(CInstrumentQL* arranger, int part, int subPart);
    // The sub-part of a binding to the view's chosen table.
    static int TableOf(int subPart);
    // Reads members of an effect block under the data lock.
    static bool IsEffectOn(CInstrumentQL* arranger, int key);
    static int EffectType(CInstrumentQL* arranger, int key);
    static int MirroredIndex(CInstrumentQL* arranger, int key, int k);
    // The MFX slot code (14 to 18) of a key, 0 for none.
    static int MfxSlotCode(int key);
    static bool IsMfxKey(int key);
    static CInstrumentApplication* AppOf(const CMiruvoView* view);
    static CPanelWindows* WindowsOf(const CMiruvoView* view);
    static int OperationModeOf(const CMiruvoView* view);

    // The places of the effect blocks a subpage covers because the arranger lacks them.
    static std::vector<PANEL_RECT> ArrangerEffectsCovers(CInstrumentQL* arranger, int subpage);

    // Drawing at the view's zoom, in panel units.
    static CFont* Font(int height, int weight, double zoom, int width = 0, int escapement = 0);
    static void Text(CDC* dc, const CMiruvoView* view, const CString& text, int x, int y, int height, int weight,
                     COLORREF colour);
    // The same within a width (panel units) before the next text: smaller down to three quarters
    // of the height, and beyond that cut with "...".
    static void TextInRoom(CDC* dc, const CMiruvoView* view, const CString& text, int x, int y, int height, int weight,
                           COLORREF colour, int room);
    static void Picture(CDC* dc, const CMiruvoView* view, int module, int x, int y, int width, int height);
    static void Cover(CDC* dc, const CMiruvoView* view, int x, int y, int width, int height);
    // The cover over a knob the page hides, with its label above and its value field below.
    static void CoverKnob(CDC* dc, const CMiruvoView* view, const CPanelKnob* knob);

private:
    int LayoutMainPage(CInstrumentQL* arranger, CMiruvoView* view);
    int LayoutMiscPage(CInstrumentQL* arranger, CMiruvoView* view);
    void FillSoundList(CInstrumentQL* arranger, CMiruvoView* view, const ARRANGER_PART_STATE& state);
    void ApplyFollowRules(CInstrumentQL* arranger, const ARRANGER_PART_STATE& state);
    void SetListSwitches(CMiruvoView* view, const ARRANGER_PART_STATE& state);
};
