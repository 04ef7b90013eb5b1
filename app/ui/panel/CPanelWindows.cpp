/*
 * Opens panel windows, hands pages to them, and finds, colours and closes them. OpenInstrumentPage
 * builds a page and passes it on to UpdateDocument, which gives it to the matching windows and
 * falls back to OpenInstrumentWindow when none matches. No list of windows is kept here: the
 * operations ask the document template for its documents and the documents for their pages.
 * Documents receive this object with SetPage, so the destructor has to make the views that remain
 * forget it.
 */
#include "app/ui/panel/CPanelWindows.h"

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/OperationMode.h"
#include "app/ui/frame/CChildFrame.h"
#include "app/ui/panel/CMiruvoDoc.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/PanelDrawing.h"
#include "app/ui/panel/arranger/CArrangerPages.h"
#include "platform/ui/CColourTabWidget.h"
#include "platform/ui/CDocTemplate.h"
#include "platform/ui/CMDIChildWndEx.h"
#include "platform/ui/CMDIFrameWndEx.h"

namespace {

// Not owned. Set by the constructor and cleared by the destructor only if it still points to that
// same object, so an older object cannot remove a newer one.
CPanelWindows* g_Current = nullptr;

constexpr COLORREF kGrey = 0x7F7F7F;

} // namespace

CPanelWindows::CPanelWindows(CInstrumentApplication* app, CMDIFrameWndEx* mainFrame)
    : m_pApp(app), m_pMainFrame(mainFrame)
{
    PanelPageInit(&m_CurrentPage);
    PanelPageInit(&m_PendingPage);
    // The factories carry no page or services; OpenInstrumentWindow supplies both through SetPage
    // once the document exists.
    m_pTemplate = std::make_unique<CDocTemplate>(
        IDR_PANEL_DOCUMENT, [] { return new CMiruvoDoc(); }, [] { return new CChildFrame(); },
        [] { return new CMiruvoView(); });
    if (CWorkspaceSettings* settings = GetSettings())
        SetZoom(settings->m_DisplayScale);
    PanelPicturesInit();
    m_pArrangerPages = std::make_unique<CArrangerPages>();
    SetArrangerPageRoutines(m_pArrangerPages.get());
    g_Current = this;
}

CPanelWindows::~CPanelWindows()
{
    // The windows that are still open stay with the main window; they forget these services.
    for (CMiruvoDoc* document : GetDocuments()) {
        for (CView* view : document->GetViews()) {
            if (auto* panel = dynamic_cast<CMiruvoView*>(view))
                panel->DetachWindows();
        }
    }
    if (g_Current == this)
        g_Current = nullptr;
    // Runs in the destructor's body, before the member frees the pages, so no pointer to freed
    // pages stays installed; routines installed by someone else are left alone.
    if (GetArrangerPageRoutines() == m_pArrangerPages.get())
        SetArrangerPageRoutines(nullptr);
}

CPanelWindows* CPanelWindows::Current()
{
    return g_Current;
}

CInstrument* CPanelWindows::FindInstrument(int id) const
{
    return m_pApp ? m_pApp->FindInstrument(id) : nullptr;
}

CInstrumentQL* CPanelWindows::FindArrangerQL(int id) const
{
    return ::FindArrangerQL(m_pApp, id);
}

CWorkspaceSettings* CPanelWindows::GetSettings() const
{
    return m_pApp ? m_pApp->GetWorkspaceSettings() : nullptr;
}

int CPanelWindows::GetOperationMode() const
{
    return m_pApp ? m_pApp->GetOperationMode() : OPERATION_MODE_STYLES_INSTRUMENT;
}

COLORREF CPanelWindows::PageColour(const PANEL_PAGE_TYPE& page) const
{
    const CInstrument* instrument = FindInstrument(page.InstrumentId);
    return instrument ? instrument->GetColour(page.ViewKind, page.Page) : kGrey;
}

CMiruvoDoc* CPanelWindows::OpenInstrumentWindow(const PANEL_PAGE_TYPE& page)
{
    const CWorkspaceSettings* settings = GetSettings();
    if (page.ViewKind != VIEW_KIND_INSTRUMENT_PAGE && settings && settings->m_PartWindowMode >= 2)
        return nullptr;
    // Set before the template opens the window, because the new document gets no page of its own
    // until SetPage below.
    m_PendingPage = page;
    m_CurrentPage = page;
    auto* document = dynamic_cast<CMiruvoDoc*>(m_pTemplate->OpenDocumentFile(m_pMainFrame));
    if (!document)
        return nullptr;
    document->SetPage(page, this);
    ActivateViewTab(PageColour(page), nullptr);
    SetDocumentPage(page, document);
    return document;
}

int CPanelWindows::UpdateDocument(const PANEL_PAGE_TYPE* page)
{
    if (!m_pMainFrame)
        return 0;
    const CWorkspaceSettings* settings = GetSettings();
    // In mode 1 part windows follow the request: a window showing part 0 is switched to a
    // requested part 2 of the same instrument and kind. In other modes that window would not
    // match.
    const bool followPart = settings && settings->m_PartWindowMode == 1;
    int matched = 0;
    for (CMiruvoDoc* document : GetDocuments()) {
        PANEL_PAGE_TYPE own;
        PanelPageInit(&own);
        int id = INSTRUMENT_NONE;
        document->GetPage(&own.Page, &own.SubPart, &own.ViewKind, &id);
        own.InstrumentId = id;
        own.Extra = static_cast<std::int32_t>(document->GetExtra());
        if (page) {
            if (own.ViewKind != page->ViewKind || own.InstrumentId != page->InstrumentId)
                continue;
            const bool anyPart = followPart && IsPartViewKind(page->ViewKind);
            if (!anyPart && (own.Page != page->Page || own.SubPart != page->SubPart))
                continue;
        }
        // Counts documents before their frames are looked at; the count decides below whether a
        // new window is opened.
        ++matched;
        const PANEL_PAGE_TYPE& given = page ? *page : own;
        document->SetPage(given, this);
        for (CView* view : document->GetViews()) {
            auto* panel = dynamic_cast<CMiruvoView*>(view);
            CMDIChildWndEx* frame = view->GetParentFrame();
            if (!panel || !frame)
                continue;
            // A closed window's frame is no longer in the document area and must not be activated
            // again.
            if (m_pMainFrame->GetDocumentArea()->indexOf(frame) < 0)
                continue;
            m_pMainFrame->MDIActivate(frame);
            if (IsPartViewKind(given.ViewKind))
                panel->InvalidatePanel();
        }
    }
    if (page && page->ViewKind != VIEW_KIND_INSTRUMENT_PAGE && m_pApp)
        m_pApp->RefreshLookUpTableDialog();
    if (matched == 0 && page)
        OpenInstrumentWindow(*page);
    return matched;
}

void CPanelWindows::UpdatePartDocuments(const PANEL_PAGE_TYPE& page)
{
    PANEL_PAGE_TYPE part = page;
    if (const CInstrument* instrument = FindInstrument(page.InstrumentId); instrument && instrument->IsArranger()) {
        part.ViewKind = VIEW_KIND_PART_MISC;
        UpdateDocument(&part);
    }
    // Main is handled last, so for an arranger its window ends up in front of the Misc one.
    part.ViewKind = VIEW_KIND_PART_MAIN;
    UpdateDocument(&part);
}

void CPanelWindows::OpenInstrumentPage(int instrumentId, int viewKind, int part, int subPart)
{
    PANEL_PAGE_TYPE page;
    PanelPageInit(&page);
    page.InstrumentId = instrumentId;
    page.ViewKind = viewKind;
    page.Page = part;
    page.SubPart = subPart;
    const CInstrument* instrument = FindInstrument(instrumentId);
    const bool arranger = instrument && instrument->IsArranger();
    // Either kind updates both of an arranger's part pages, since UpdatePartDocuments sets the
    // kind itself. A Misc request for another instrument matches neither branch and does nothing.
    if (viewKind == VIEW_KIND_PART_MAIN || (viewKind == VIEW_KIND_PART_MISC && arranger))
        UpdatePartDocuments(page);
    else if (viewKind != VIEW_KIND_PART_MISC)
        UpdateDocument(&page);
}

int CPanelWindows::LeaveMissingSubParts(int instrumentId)
{
    CInstrument* instrument = FindInstrument(instrumentId);
    if (!instrument)
        return 0;
    int moved = 0;
    for (CMiruvoDoc* document : GetDocuments()) {
        if (document->GetInstrument() != instrument)
            continue;
        PANEL_PAGE_TYPE page;
        PanelPageInit(&page);
        page.InstrumentId = instrumentId;
        document->GetPage(&page.Page, &page.SubPart, &page.ViewKind, nullptr);
        // With 3 sub-parts left, a page on sub-part 3 or above is moved and one on 0 to 2 stays. A
        // negative sub-part already shows the whole part.
        if (!IsPartViewKind(page.ViewKind) || page.SubPart < 0 ||
            page.SubPart < instrument->GetSubPartCount(page.Page))
            continue;
        page.SubPart = -1;
        // Carried over because the page was freshly initialised and GetPage does not return Extra;
        // SetPage would otherwise receive the initial value.
        page.Extra = document->GetExtra();
        document->SetPage(page, this);
        for (CView* view : document->GetViews()) {
            if (auto* panel = dynamic_cast<CMiruvoView*>(view))
                panel->InvalidatePanel();
        }
        ++moved;
    }
    return moved;
}

bool CPanelWindows::SetDocumentPage(const PANEL_PAGE_TYPE& page, CMiruvoDoc* document)
{
    if (!document) {
        for (CMiruvoDoc* candidate : GetDocuments()) {
            if (!candidate->IsPageSet()) {
                document = candidate;
                break;
            }
        }
    }
    if (!document)
        return false;
    document->SetPage(page, this);
    return true;
}

void CPanelWindows::ActivateViewTab(COLORREF colour, CMiruvoView* view)
{
    if (!m_pMainFrame)
        return;
    // Activation must come first: the index read below is that of the front tab, so a view's own
    // tab is coloured only once it is in front.
    if (view) {
        if (CMDIChildWndEx* frame = view->GetParentFrame())
            m_pMainFrame->MDIActivate(frame);
    }
    CColourTabWidget* tabs = m_pMainFrame->GetDocumentArea();
    const int index = tabs ? tabs->currentIndex() : -1;
    if (index >= 0)
        tabs->GetTabBar()->SetTabColour(index, colour);
}

std::vector<CMiruvoDoc*> CPanelWindows::GetDocuments() const
{
    // A fresh copy of the list, which lets callers close documents while they loop over the
    // result.
    std::vector<CMiruvoDoc*> documents;
    for (CDocument* document : m_pTemplate->GetDocuments()) {
        if (auto* panel = dynamic_cast<CMiruvoDoc*>(document))
            documents.push_back(panel);
    }
    return documents;
}

CMiruvoView* CPanelWindows::FindInstrumentView(int instrumentId, int viewKind, int part, int subPart) const
{
    for (CMiruvoDoc* document : GetDocuments()) {
        if (!document->IsPageSet())
            continue;
        int p = -1, s = -1, k = 0, id = INSTRUMENT_NONE;
        document->GetPage(&p, &s, &k, &id);
        // A wanted sub-part of -1 matches any window of the part, not just one that shows the part
        // as a whole.
        if (id != instrumentId || k != viewKind || p != part || (subPart != -1 && s != subPart))
            continue;
        // A match whose window is already closed is passed over and the search goes on.
        if (CMiruvoView* view = GetView(document))
            return view;
    }
    return nullptr;
}

bool CPanelWindows::GetViewPage(CMiruvoView* view, PANEL_PAGE_TYPE* page) const
{
    if (!view || !page)
        return false;
    PanelPageInit(page);
    int id = INSTRUMENT_NONE;
    view->GetPage(&page->Page, &page->SubPart, &page->ViewKind, &id);
    page->InstrumentId = id;
    return true;
}

void CPanelWindows::CloseInstrumentDocuments(int instrumentId, bool withInstrumentView)
{
    CloseDocuments([instrumentId, withInstrumentView](int kind, int id) {
        // Without withInstrumentView the page of kind VIEW_KIND_INSTRUMENT alone stays open; the
        // instrument's other windows close either way.
        return id == instrumentId && (kind != VIEW_KIND_INSTRUMENT || withInstrumentView);
    });
}

void CPanelWindows::CloseDocuments(const std::function<bool(int kind, int instrumentId)>& closes)
{
    if (!m_pMainFrame)
        return;
    for (CMiruvoDoc* document : GetDocuments()) {
        int kind = VIEW_KIND_NONE, id = INSTRUMENT_NONE;
        document->GetPage(nullptr, nullptr, &kind, &id);
        if (!closes(kind, id))
            continue;
        // The document may be gone after this call, so nothing later in the loop may use it.
        CloseDocument(document);
    }
}

void CPanelWindows::CloseDocument(CMiruvoDoc* document)
{
    if (!m_pMainFrame || !document)
        return;
    // Gathered first, because closing a frame can change the document's list of views while it is
    // being walked.
    std::vector<CMDIChildWndEx*> frames;
    for (CView* view : document->GetViews()) {
        if (CMDIChildWndEx* frame = view->GetParentFrame())
            frames.push_back(frame);
    }
    for (CMDIChildWndEx* frame : frames)
        m_pMainFrame->CloseChildFrame(frame);
}

bool CPanelWindows::IsClosing(CMiruvoDoc* document) const
{
    // A document with no views at all has no closed window, so it does not count as closing.
    if (!document || document->GetViews().empty())
        return false;
    return GetView(document) == nullptr;
}

CMiruvoView* CPanelWindows::GetView(CMiruvoDoc* document) const
{
    if (!document || !m_pMainFrame)
        return nullptr;
    for (CView* view : document->GetViews()) {
        auto* panel = dynamic_cast<CMiruvoView*>(view);
        CMDIChildWndEx* frame = view->GetParentFrame();
        // Membership in the document area is what marks a window as open; a closed frame can still
        // exist with its view.
        if (panel && frame && m_pMainFrame->GetDocumentArea()->indexOf(frame) >= 0)
            return panel;
    }
    return nullptr;
}

void CPanelWindows::RedrawAll()
{
    for (CMiruvoDoc* document : GetDocuments()) {
        for (CView* view : document->GetViews()) {
            // Unlike UpdateDocument this does not look at the frames, so views whose window has
            // left the document area are repainted too.
            if (auto* panel = dynamic_cast<CMiruvoView*>(view))
                panel->InvalidatePanelRect(-1, -1, -1, -1);
        }
    }
}
