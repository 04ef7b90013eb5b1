// CMiruvoApp: the panel documents and their pages. Which pages of an instrument are open follows
// its operation mode; they open at the entry of a mode, stay or close when the mode changes, and
// are redrawn, found and reopened by their page. The windows themselves are the UI's
// (CAppWindows); everything here runs on the user-interface thread.
#include <algorithm>
#include <cstring>

#include "app/application/AppWindows.h"
#include "app/application/CMiruvoApp.h"
#include "app/arranger/ArrangerPages.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/shared/OperationMode.h"
#include "app/shared/TaskState.h"
#include "app/songs/CEditorStyle.h"
#include "platform/base/Log.h"
#include "platform/thread/UIThread.h"

namespace {

// The subpages in the order they open.
constexpr int kSubpageOrder[] = {8, 7, 4, 6, 3, 0, 1, 2, 5};
constexpr int kMaskParts = 32;

// PanelPageInit runs first so that the fields not set here, such as SubPart, hold their initial
// values. Matches and the window code read the whole page, so a field left unset would make the
// page compare wrongly.
PANEL_PAGE_TYPE Page(int kind, int part, int id)
{
    PANEL_PAGE_TYPE page;
    PanelPageInit(&page);
    page.ViewKind = kind;
    page.Page = part;
    page.InstrumentId = id;
    return page;
}

// A null mask allows everything. With a mask, a part outside 0 to 31 is refused, which also keeps
// the column index inside the row; kind is not checked, so callers pass only valid view kinds.
bool MaskAllows(const DISPLAY_MASK* mask, int kind, int part)
{
    return !mask || (part >= 0 && part < kMaskParts && mask->Rows[kind][part] != 0);
}

// A subPart of -1 stands for any sub part, but only on the asking side: a document whose own
// SubPart is -1 is not found by asking for sub part 0.
bool Matches(const PANEL_PAGE_TYPE& page, int id, int kind, int part, int subPart)
{
    return page.InstrumentId == id && page.ViewKind == kind && page.Page == part &&
           (subPart == -1 || page.SubPart == subPart);
}

// Whether a part page of an arranger's part fits the mode's Part View: a tone part while the mode has
// the arranger's tone parts, a style part in the modes of the style parts, a song part in the modes
// of the song parts. A part that the mode leaves unused is left to the page table.
bool PartPageFitsPartView(CInstrument* arranger, int mode, int part, CWorkspaceSettings* settings,
                          CInstrumentApplication* app)
{
    // The mode indexes OperationModeTable further down, and a part slot may be null, so both are
    // checked before either is used. An invalid mode or a missing part fits no Part View.
    if (!IsValidOperationMode(mode) || part < 0 || part >= arranger->m_PartCount || !arranger->m_Parts ||
        !arranger->m_Parts[part])
        return false;
    const int kind = arranger->m_Parts[part]->GetKind();
    if (kind == PART_KIND_OTHER)
        return true;
    if (kind == PART_KIND_TONE)
        return OperationModeTable[mode].ToneParts && arranger->IsArrangerModeActive(settings, app);
    // A part that fails this test is not refused yet: it still reaches the song test below.
    if (arranger->IsStylePart(part) && (mode == OPERATION_MODE_STYLES_THRU || mode == OPERATION_MODE_STYLE_EDITOR))
        return true;
    return kind == PART_KIND_SONG && (mode == OPERATION_MODE_SONGS_THRU || mode == OPERATION_MODE_SONG_EDITOR ||
                                      mode == OPERATION_MODE_SOUND_MODULE);
}

} // namespace

// Every window of this class is opened through here. From m_PartWindowMode 2 on, only instrument
// pages open; part pages and the instrument view are dropped without notice, so a caller cannot
// tell from the call whether a window appeared.
void CMiruvoApp::OpenInstrumentWindow(const PANEL_PAGE_TYPE& page)
{
    if (!m_pWindows)
        return;
    if (page.ViewKind != VIEW_KIND_INSTRUMENT_PAGE && m_Settings.m_PartWindowMode >= 2)
        return;
    m_pWindows->OpenPanelWindow(page);
}

// Opens the supported subpages first, then the part pages, then the instrument view if asked.
// force skips the test for an enabled instrument. Nothing here checks whether a page is open
// already: the caller closes the old documents beforehand or passes a mask whose cells are cleared
// for the pages that stay.
void CMiruvoApp::OpenInstrumentViews(int id, bool force, bool openInstrumentView, const DISPLAY_MASK* mask)
{
    CInstrument* instrument = FindInstrument(id);
    if (!instrument || (!force && !m_Settings.IsInstrumentEnabled(id)))
        return;
    // The part of the part pages: the mode's first part of its kind.
    const int mode = GetOperationMode();
    // 16 is the start value for an arranger outside the modes below. The limits further down make
    // it fit: an arranger with 16 parts gets min(16, 15) = 15, an instrument that is no QL
    // arranger gets 0, and one without parts gets -1, which skips the part pages.
    int part = 16;
    if (mode == OPERATION_MODE_STYLE_EDITOR)
        part = 9;
    else if (mode == OPERATION_MODE_SONG_EDITOR || mode == OPERATION_MODE_SOUND_MODULE ||
             mode == OPERATION_MODE_CONTROLLERS)
        part = 0;
    if (!instrument->IsArrangerQL() && part >= 16)
        part = 0;
    part = std::min(part, instrument->m_PartCount - 1);
    const bool logging = m_Logging.load();
    if (logging)
        LogWrite(LogCategory::General, "  Open Views of %s %s started\n", instrument->m_MakerName.GetString(),
                 instrument->m_ModelName.GetString());
    for (int subpage : kSubpageOrder)
        if (instrument->SupportsFeature(&m_Settings, subpage) && MaskAllows(mask, VIEW_KIND_INSTRUMENT_PAGE, subpage))
            OpenInstrumentWindow(Page(VIEW_KIND_INSTRUMENT_PAGE, subpage, id));
    if (part >= 0) {
        if (instrument->IsArranger() && MaskAllows(mask, VIEW_KIND_PART_MISC, part))
            OpenInstrumentWindow(Page(VIEW_KIND_PART_MISC, part, id));
        if (MaskAllows(mask, VIEW_KIND_PART_MAIN, part))
            OpenInstrumentWindow(Page(VIEW_KIND_PART_MAIN, part, id));
    }
    if (openInstrumentView && MaskAllows(mask, VIEW_KIND_INSTRUMENT, 0))
        OpenInstrumentWindow(Page(VIEW_KIND_INSTRUMENT, 0, id));
    if (logging)
        LogWrite(LogCategory::General, "  Open Views of %s %s done\n", instrument->m_MakerName.GetString(),
                 instrument->m_ModelName.GetString());
}

// Works in two passes. The first walks the open documents of the instrument, closes those the mode
// does not want, redraws the others and clears their cells in the mask. The second hands the mask
// to OpenInstrumentViews, which opens what is still set, so a page that stayed open is not opened
// twice.
void CMiruvoApp::UpdateAllDisplays(int id, bool openInstrumentView)
{
    CInstrument* instrument = FindInstrument(id);
    if (!instrument || !m_pWindows)
        return;
    const char* family = instrument->m_MakerName.GetString();
    const char* model = instrument->m_ModelName.GetString();
    const bool logging = m_Logging.load();
    if (logging) {
        LogWrite(LogCategory::General, "  Update all displays of %s %s \n", family, model);
        LogWrite(LogCategory::General, "  Loop the displays of %s %s and decide if the display must be opened \n",
                 family, model);
    }
    DISPLAY_MASK mask;
    // memset sets each byte to 1, not each cell, so a cell wider than a byte does not hold the
    // number 1. That is enough here because MaskAllows tests only for a value other than 0.
    std::memset(&mask, 1, sizeof mask);
    for (const PANEL_DOCUMENT& document : m_pWindows->GetPanelDocuments()) {
        const PANEL_PAGE_TYPE& page = document.Page;
        if (page.InstrumentId != id)
            continue;
        if (logging)
            LogWrite(LogCategory::General, "    Display of kind %d, part %d, instrument %d\n", page.ViewKind, page.Page,
                     page.InstrumentId);
        bool wanted = false;
        if (page.ViewKind == VIEW_KIND_INSTRUMENT)
            wanted = openInstrumentView;
        else if (IsPartViewKind(page.ViewKind))
            // An arranger's part that plays in the mode but that its Part View does not list (the
            // parts the instrument controls itself) gives its place to the mode's first part.
            wanted = instrument->HasPageForMode(&page, page.Page, this) &&
                     (!instrument->IsArrangerQL() ||
                      PartPageFitsPartView(instrument, GetOperationMode(), page.Page, &m_Settings, this));
        else if (page.ViewKind == VIEW_KIND_INSTRUMENT_PAGE)
            wanted = instrument->SupportsFeature(&m_Settings, page.Page);
        if (logging)
            LogWrite(LogCategory::General, "      - Update display %d of %s %s: %s \n", page.ViewKind, family, model,
                     wanted ? "Show" : "Hide");
        // A wanted page whose document has lost its view is closed too. Its mask cell stays set,
        // so the call at the end opens it afresh.
        if (!wanted || !document.View) {
            m_pWindows->ClosePanelDocument(document.Document);
            continue;
        }
        m_pWindows->RedrawPanelDocument(document.Document, -1, -1, -1, -1);
        // The page is open: it is not opened again (a part page that follows the part: none of
        // its kind).
        if (IsPartViewKind(page.ViewKind) && m_Settings.m_PartWindowMode == 1)
            std::memset(mask.Rows[page.ViewKind], 0, sizeof mask.Rows[page.ViewKind]);
        else if (page.Page >= 0 && page.Page < kMaskParts)
            mask.Rows[page.ViewKind][page.Page] = 0;
    }
    if (logging)
        LogWrite(LogCategory::General, " Open displays of %s %s not yet opened\n", family, model);
    // force is true, so an instrument that is not enabled would get its pages as well; callers
    // decide beforehand whether it should have them, as ApplyDisplaySettings does.
    OpenInstrumentViews(id, true, openInstrumentView, &mask);
}

void CMiruvoApp::CloseInstrumentDocuments(int id, bool withInstrumentView)
{
    if (!m_pWindows)
        return;
    for (const PANEL_DOCUMENT& document : m_pWindows->GetPanelDocuments())
        if (document.Page.InstrumentId == id && (withInstrumentView || document.Page.ViewKind != VIEW_KIND_INSTRUMENT))
            m_pWindows->ClosePanelDocument(document.Document);
}

// Closes the documents of disabled instruments too, but reopens only enabled ones, and none while
// the initial configuration is pending. The instrument view is left alone by the close, and
// therefore is not asked for again when the pages are reopened.
void CMiruvoApp::ReopenInstrumentViews(int id)
{
    for (int i = 0; i < InstrumentListSize(); ++i) {
        const int instrumentId = m_InstrumentList[i]->m_TypeId;
        if (id != INSTRUMENT_ANY && id != instrumentId)
            continue;
        CloseInstrumentDocuments(instrumentId, false);
        if (m_Settings.IsInstrumentEnabled(instrumentId) && !m_InitialConfigPending)
            OpenInstrumentViews(instrumentId, false, false, nullptr);
    }
}

void CMiruvoApp::CloseDisabledDocuments()
{
    for (int i = 0; i < InstrumentListSize(); ++i) {
        const int id = m_InstrumentList[i]->m_TypeId;
        if (!m_Settings.IsInstrumentEnabled(id))
            CloseInstrumentDocuments(id, false);
    }
}

void CMiruvoApp::ClosePartWindows(int id)
{
    if (!m_pWindows)
        return;
    for (const PANEL_DOCUMENT& document : m_pWindows->GetPanelDocuments()) {
        const PANEL_PAGE_TYPE& page = document.Page;
        if ((id == INSTRUMENT_ANY || page.InstrumentId == id) && IsPartViewKind(page.ViewKind))
            m_pWindows->ClosePanelDocument(document.Document);
    }
}

// Only part pages have their numbers checked; for other kinds an enabled instrument is enough. A
// subPart of -1 means the part as a whole. GetSubPartCount is asked only after the part has passed
// its range test.
bool CMiruvoApp::IsPageValid(int part, int subPart, int kind, int id)
{
    CInstrument* instrument = FindInstrument(id);
    if (!instrument || !m_Settings.IsInstrumentEnabled(id))
        return false;
    if (IsPartViewKind(kind))
        return part >= 0 && part < instrument->m_PartCount &&
               (subPart == -1 || (subPart >= 0 && subPart < instrument->GetSubPartCount(part)));
    return true;
}

void CMiruvoApp::CloseInvalidDocuments()
{
    if (!m_pWindows)
        return;
    for (const PANEL_DOCUMENT& document : m_pWindows->GetPanelDocuments()) {
        const PANEL_PAGE_TYPE& page = document.Page;
        if (!IsPageValid(page.Page, page.SubPart, page.ViewKind, page.InstrumentId))
            m_pWindows->ClosePanelDocument(document.Document);
    }
    // The mark is cleared before the update, not after it, so that a change marked while the pane
    // is being updated is not lost. The same order is kept wherever the Part View is updated in
    // this class.
    m_PartPaneDirty.store(0);
    m_pWindows->UpdatePartView();
}

// Compares two states of the settings and touches only what differs. UpdateAllDisplays decides
// from m_Settings and GetOperationMode(), not from the after argument, so the new settings must
// already be in force when this is called. An instrument that is enabled both before and after is
// updated only when the mode changed.
void CMiruvoApp::ApplyDisplaySettings(const CWorkspaceSettings& before, const CWorkspaceSettings& after)
{
    const bool modeChanged = before.m_OperationMode.load() != after.m_OperationMode.load();
    for (int id = 0; id <= 3; ++id) {
        const bool was = before.IsInstrumentEnabled(id);
        const bool is = after.IsInstrumentEnabled(id);
        if (is && (!was || modeChanged))
            UpdateAllDisplays(id, false);
        else if (!is && was)
            CloseInstrumentDocuments(id, true);
    }
    // Comes after the loop, so the part pages that the loop has kept or opened are closed as well.
    if (before.m_PartWindowMode != 1 && after.m_PartWindowMode == 1)
        ClosePartWindows(INSTRUMENT_ANY);
    if (before.m_SongMode != after.m_SongMode && m_pWindows) {
        m_PartPaneDirty.store(0);
        m_pWindows->UpdatePartView();
    }
}

void CMiruvoApp::InvalidatePageRect(int id, int kind, int part, int subPart, int left, int top, int right, int bottom)
{
    if (!m_pWindows)
        return;
    for (const PANEL_DOCUMENT& document : m_pWindows->GetPanelDocuments())
        if (document.View && Matches(document.Page, id, kind, part, subPart))
            m_pWindows->RedrawPanelDocument(document.Document, left, top, right, bottom);
}

// Gives the first match that has a view; a document without one is passed over, so nullptr does
// not prove that no document of the page exists.
CMiruvoView* CMiruvoApp::FindInstrumentView(int id, int viewKind, int part, int subPart)
{
    if (!m_pWindows)
        return nullptr;
    for (const PANEL_DOCUMENT& document : m_pWindows->GetPanelDocuments())
        if (document.View && Matches(document.Page, id, viewKind, part, subPart))
            return document.View;
    return nullptr;
}

// The result tells whether a document of the page was found, not whether a window is open now:
// OpenInstrumentWindow may still refuse the reopening. OpenEditorView relies on this and opens the
// page itself only after false.
bool CMiruvoApp::RedrawOrReopen(const PANEL_PAGE_TYPE& page)
{
    if (!m_pWindows)
        return false;
    bool matched = false;
    for (const PANEL_DOCUMENT& document : m_pWindows->GetPanelDocuments()) {
        if (!Matches(document.Page, page.InstrumentId, page.ViewKind, page.Page, page.SubPart))
            continue;
        matched = true;
        if (document.View) {
            m_pWindows->RedrawPanelDocument(document.Document, -1, -1, -1, -1);
        } else {
            m_pWindows->ClosePanelDocument(document.Document);
            OpenInstrumentWindow(page);
        }
    }
    return matched;
}

void CMiruvoApp::RedrawEditorPages()
{
    if (!m_pWindows)
        return;
    for (const PANEL_DOCUMENT& document : m_pWindows->GetPanelDocuments())
        if (document.View && document.Page.ViewKind == VIEW_KIND_INSTRUMENT_PAGE &&
            (document.Page.Page == ARRANGER_PAGE_STYLES || document.Page.Page == ARRANGER_PAGE_PERFORMANCES))
            m_pWindows->RedrawPanelDocument(document.Document, -1, -1, -1, -1);
}

// Gives -1 outside the two editor modes; callers take a negative value as nothing to do.
int CMiruvoApp::EditorSubpage(int mode)
{
    switch (mode) {
    case OPERATION_MODE_SONG_EDITOR:
        return ARRANGER_PAGE_SONG_PARTS;
    case OPERATION_MODE_STYLE_EDITOR:
        return ARRANGER_PAGE_STYLE_MIXER;
    default:
        return -1;
    }
}

// In the song editor the instrument is marked as modified, in the style editor the arranger gets a
// refresh flag, and both happen before RefreshViews so that the redraw finds them set. An unknown
// id refreshes the subpage of any instrument.
void CMiruvoApp::RefreshEditorPage(int instrumentId, int)
{
    const int subpage = EditorSubpage(GetOperationMode());
    if (subpage < 0)
        return;
    CInstrument* instrument = FindInstrument(instrumentId);
    if (subpage == ARRANGER_PAGE_SONG_PARTS && instrument)
        instrument->m_Modified.store(1);
    else if (CInstrumentQL* arranger = FindArrangerQL(instrumentId))
        arranger->SetRefreshFlag(QL_REFRESH_STYLE_PARTS, true);
    RefreshViews(VIEW_KIND_INSTRUMENT_PAGE, subpage, instrument ? instrumentId : INSTRUMENT_ANY);
}

void CMiruvoApp::OpenEditorView()
{
    const int subpage = EditorSubpage(GetOperationMode());
    CInstrumentQL* arranger = GetActiveArrangerQL();
    if (subpage < 0 || !arranger)
        return;
    PANEL_PAGE_TYPE page;
    PanelPageInit(&page);
    page.ViewKind = VIEW_KIND_INSTRUMENT_PAGE;
    page.Page = subpage;
    page.InstrumentId = arranger->m_TypeId;
    if (!RedrawOrReopen(page))
        OpenInstrumentWindow(page);
}

void CMiruvoApp::OnRedrawViews()
{
    if (!m_pWindows || !m_pWindows->HasMainWindow())
        return;
    for (const PANEL_DOCUMENT& document : m_pWindows->GetPanelDocuments())
        if (document.View)
            m_pWindows->RedrawPanelDocument(document.Document, -1, -1, -1, -1);
    m_PartPaneDirty.store(0);
    m_pWindows->UpdatePartView();
    CEditorStyle* style = m_EditorPlayer.GetStyle();
    m_EditorPlayer.UpdateEditorViews(m_EditorPlayer.GetSong(),
                                     style ? style->GetCurrentElement(nullptr, nullptr, nullptr) : nullptr, style,
                                     nullptr);
    m_TrackTablePanesDirty.store(0);
    m_pWindows->UpdateTrackPane(DISPLAY_PANE_CODE);
    m_pWindows->UpdateTablePane(DISPLAY_PANE_CODE);
    // fetch_or keeps a bit that was set since the clear above, where a store would wipe it: 0
    // becomes 2, 1 becomes 3.
    m_TrackTablePanesDirty.fetch_or(2);
}

// May be called from outside the user-interface thread, since the work is posted there. The task
// state is tested when the posted call runs, not when it is queued, so a redraw that was waiting
// when the program began to close is dropped.
void CMiruvoApp::RequestRedraw()
{
    UIThreadPost([this] {
        if (m_TaskState.load() != TASK_CLOSING)
            OnRedrawViews();
    });
}

// Both marks are set before the windows are asked to refresh, and they stay set when there are no
// windows yet. The 3 sets bits 1 and 2 together.
void CMiruvoApp::RefreshEditorsAndPanes()
{
    m_PartPaneDirty.store(1);
    m_TrackTablePanesDirty.store(3);
    if (m_pWindows)
        m_pWindows->RefreshEditorsAndPanes();
}
