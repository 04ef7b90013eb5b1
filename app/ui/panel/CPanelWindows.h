// The panel windows of the program: the document template (frame CChildFrame, document
// CMiruvoDoc, view CMiruvoView), opening a window for a page and giving open windows another page,
// the tab colour of the window in front, the zoom of the panels, and what the pages ask of the
// program (its dialogs, its favourites file). The program makes one with its application and its
// main window, after both; the views find it through their document.
//
// Everything here runs on the user-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/instruments/ParameterMessage.h"
#include "platform/base/CString.h"
#include "platform/gdi/GdiTypes.h"

class CArrangerPages;
class CDocTemplate;
class CInstrument;
class CInstrumentApplication;
class CInstrumentPart;
class CInstrumentQL;
class CMDIFrameWndEx;
class CMiruvoDoc;
class CMiruvoView;
class CWorkspaceSettings;

// The resource of the panel windows' document template.
constexpr UINT IDR_PANEL_DOCUMENT = 131;

class CPanelWindows {
public:
    CPanelWindows(CInstrumentApplication* app, CMDIFrameWndEx* mainFrame);
    ~CPanelWindows();
    CPanelWindows(const CPanelWindows&) = delete;
    CPanelWindows& operator=(const CPanelWindows&) = delete;

    // The program's panel windows (the last one made), or null.
    static CPanelWindows* Current();

    CInstrumentApplication* GetApplication() const { return m_pApp; }
    CMDIFrameWndEx* GetMainFrame() const { return m_pMainFrame; }
    CDocTemplate* GetDocTemplate() const { return m_pTemplate.get(); }
    CInstrument* FindInstrument(int id) const;
    CInstrumentQL* FindArrangerQL(int id) const;
    CWorkspaceSettings* GetSettings() const;
    int GetOperationMode() const;

    // The zoom of panel windows opened from now on (the settings' display scale at first).
    double GetZoom() const { return m_Zoom; }
    void SetZoom(double zoom) { m_Zoom = zoom > 0.0 ? zoom : 1.0; }

    // Opens a new window for the page (nothing for pages other than subpages while the part window
    // mode is 2 or more), gives it the page and colours its tab. Null when none was opened.
    CMiruvoDoc* OpenInstrumentWindow(const PANEL_PAGE_TYPE& page);
    // Gives every matching window the page (null: every window its own page again) and lays the
    // part pages out anew; a page that no window shows gets a new window. The number of windows
    // that matched.
    int UpdateDocument(const PANEL_PAGE_TYPE* page);
    // The page as the Misc page (arrangers) and as the Main page of its part.
    void UpdatePartDocuments(const PANEL_PAGE_TYPE& page);
    // Opens or brings forward the page.
    void OpenInstrumentPage(int instrumentId, int viewKind, int part, int subPart);
    // The part pages of the instrument whose sub-part their part no longer has show the part as a
    // whole again (title and layout anew); the number of pages moved.
    int LeaveMissingSubParts(int instrumentId);
    // Gives the document (null: the first whose page is not set) the page; false when none.
    bool SetDocumentPage(const PANEL_PAGE_TYPE& page, CMiruvoDoc* document);
    // Activates the view's window (when given) and colours the active tab.
    void ActivateViewTab(COLORREF colour, CMiruvoView* view);
    // The colour of the tab of a page: the instrument's for the kind and part, grey without one.
    COLORREF PageColour(const PANEL_PAGE_TYPE& page) const;

    std::vector<CMiruvoDoc*> GetDocuments() const;
    // The view of the first window with that instrument, kind, part and sub-part (-1: any).
    CMiruvoView* FindInstrumentView(int instrumentId, int viewKind, int part, int subPart) const;
    // The page a view shows; false without a view.
    bool GetViewPage(CMiruvoView* view, PANEL_PAGE_TYPE* page) const;
    // Closes the windows of an instrument (its instrument page only when asked).
    void CloseInstrumentDocuments(int instrumentId, bool withInstrumentView);
    // Closes the windows of the document.
    void CloseDocument(CMiruvoDoc* document);
    // Whether the document's windows have been closed (the document goes once they are deleted).
    bool IsClosing(CMiruvoDoc* document) const;
    // The document's view in an open window; null when it has none.
    CMiruvoView* GetView(CMiruvoDoc* document) const;
    // Repaints every panel window.
    void RedrawAll();

    // The page of the window in front (its kind and subpage choose the tab colour), and the page
    // handed to a window being made.
    PANEL_PAGE_TYPE m_CurrentPage;
    PANEL_PAGE_TYPE m_PendingPage;

    // What the pages ask of the program. Without a function the dialogs count as cancelled and
    // nothing is written.
    // The bank filter and the favourite filter of a part: a copy of the part's switches, as many as
    // the part has (the dialogs edit at most 39 and 5 of them); true after OK.
    std::function<bool(CInstrumentPart* part, std::int32_t* switches, int count)> m_BankFilterDialog;
    std::function<bool(CInstrumentPart* part, std::int32_t* switches, int count)> m_FavoriteFilterDialog;
    // "Sound Mode" of the arranger's tone, song and style parts: true when the modes were sent and
    // stored.
    std::function<bool(CInstrumentQL* arranger)> m_SoundModeDialog;
    // The styles subpage's filter and tempo dialogs over the arranger's style control: the tempo
    // range, the time signatures and the tempo variations; true after OK, the values stored.
    std::function<bool(CInstrumentQL* arranger)> m_StyleTempoDialog;
    std::function<bool(CInstrumentQL* arranger)> m_StyleMeasureDialog;
    std::function<bool(CInstrumentQL* arranger)> m_TempoChangeDialog;
    // The expansion slot for a bank row: the slot 0 to 3, -1 when cancelled.
    std::function<int(CInstrument* module, int bankRow)> m_ExpansionSlotDialog;
    // The part initialisation of an instrument (its part labels of the label argument), modal.
    std::function<void(CInstrument* instrument, int labelArgument)> m_PartInitDialog;
    // Writes the favourite ratings (Favorites.mvd) after a sound's rating changed.
    std::function<void(int instrumentId, int soundIndex)> m_WriteFavorites;
    // The MFX parameter editor of an arranger's effect block (its key: 2, 8, 114, 116, 118 an MFX,
    // 4 and 6 the tone parts' chorus and reverb, 122 and 120 the song and style parts'), modal with
    // the title; values holds the block's 40 parameters. The editor sends its changes while it is
    // open. True after OK with the editor's values in values; false when cancelled (the page then
    // restores the block and sends it whole).
    std::function<bool(CInstrumentQL* arranger, int effectKey, CMiruvoView* view, const CString& title,
                       std::int32_t values[40])>
        m_MfxParameterDialog;
    // The arranger's setup page: Local Control (the 16 channel flags and the part group, 1 song or
    // 2 style parts: true after OK) and the channel messages (kind 0 reset all controllers, 1 all
    // sounds off; the dialog sends them).
    std::function<bool(CInstrumentQL* arranger, int local[16], int* group)> m_LocalControlDialog;
    std::function<void(CInstrumentQL* arranger, int kind)> m_ChannelMessagesDialog;

private:
    // Closes the windows for whose page kind and instrument closes gives true.
    void CloseDocuments(const std::function<bool(int kind, int instrumentId)>& closes);
    CInstrumentApplication* m_pApp;
    CMDIFrameWndEx* m_pMainFrame;
    std::unique_ptr<CDocTemplate> m_pTemplate;
    // The arranger's pages, installed for the arranger's page dispatch while these windows exist.
    std::unique_ptr<CArrangerPages> m_pArrangerPages;
    double m_Zoom = 1.0;
};
