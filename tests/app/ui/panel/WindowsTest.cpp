// The panel windows of the program: opening a window for a page, its tab colour, giving open
// windows another page by the part window mode, finding and closing the windows of an instrument.
#include "tests/app/ui/panel/PanelTestSupport.h"

#include <QApplication>

#include "app/shared/CWorkspaceSettings.h"

namespace {

// Starts from PanelPageInit, so a field that has no argument here keeps the value that call gives
// it. Parts count from 0, and -1 for subPart asks for the part itself.
PANEL_PAGE_TYPE PageOf(int viewKind, int part, int subPart = -1, int id = INSTRUMENT_SOUND_MODULE)
{
    PANEL_PAGE_TYPE page;
    PanelPageInit(&page);
    page.ViewKind = viewKind;
    page.Page = part;
    page.SubPart = subPart;
    page.InstrumentId = id;
    return page;
}

int TabCount(CMDIFrameWndEx* frame)
{
    return frame->GetDocumentArea()->count();
}

} // namespace

// Opens one window per kind of page and checks the title and colour of its tab. Titles count parts
// from 1, so part 2 must read "Part 03".
TEST_F(PanelTest, AWindowOpensForAPageAndItsTabTakesThePagesColour)
{
    PrepareModule();
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_SOUND_MODULE);
    struct Case {
        int kind;
        int part;
        const char* title;
        COLORREF colour;
    };
    const Case cases[] = {
        {2, 2, "Part 03", m_Module.m_Colours[2]},
        {1, 0, "Cantara 2", m_Module.m_Colours[1]},
        {4, 3, "Expansion", m_Module.m_Colours[9]},
    };
    for (const Case& c : cases) {
        // Windows of earlier cases stay open, so each case compares with its own starting count:
        // the third begins at 2 and must end at 3.
        const int before = TabCount(m_Frame.get());
        CMiruvoDoc* document = m_Windows->OpenInstrumentWindow(PageOf(c.kind, c.part));
        ASSERT_NE(nullptr, document) << c.title;
        EXPECT_EQ(before + 1, TabCount(m_Frame.get()));
        CColourTabWidget* tabs = m_Frame->GetDocumentArea();
        // The new window is expected to be the current tab; the title and the colour are both read
        // through currentIndex().
        EXPECT_EQ(QString(c.title), tabs->tabText(tabs->currentIndex()));
        COLORREF colour = 0;
        ASSERT_TRUE(tabs->GetTabBar()->GetTabColour(tabs->currentIndex(), &colour)) << c.title;
        EXPECT_EQ(c.colour, colour) << c.title;
    }
    // A page of no instrument has a grey tab.
    EXPECT_EQ(COLORREF(0x7F7F7F), m_Windows->PageColour(PageOf(2, 0, -1, 77)));
}

// With mode 2, kinds 2 and 1 must return null and add no tab, while kind 4 still opens a window.
// The tab count is checked as well as the pointer, so a window made but not returned would show.
TEST_F(PanelTest, PartWindowModeTwoOpensOnlySubpages)
{
    PrepareModule();
    m_App.m_Settings.m_PartWindowMode = 2;
    EXPECT_EQ(nullptr, m_Windows->OpenInstrumentWindow(PageOf(2, 0)));
    EXPECT_EQ(nullptr, m_Windows->OpenInstrumentWindow(PageOf(1, 0)));
    EXPECT_EQ(0, TabCount(m_Frame.get()));
    EXPECT_NE(nullptr, m_Windows->OpenInstrumentWindow(PageOf(4, 3)));
    EXPECT_EQ(1, TabCount(m_Frame.get()));
}

// UpdateDocument returns how many open windows took the page. A result of 0 for a given page means
// none did, and a new window must then have been opened for it. Mode 1 lets the open part window
// change to the other part; mode 0 leaves it alone.
TEST_F(PanelTest, UpdateDocumentGivesMatchingWindowsThePageOrOpensOne)
{
    PrepareModule();
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_SOUND_MODULE);
    struct Case {
        int partWindowMode;
        bool followed;  // the window of part 3 now shows part 6
    };
    for (const Case& c : {Case{1, true}, Case{0, false}}) {
        // Both cases run in one fixture, so the windows of the first must be gone before the
        // second counts tabs. Qt holds back deferred deletions until their events are delivered,
        // which the next line forces.
        m_Frame->CloseAllChildFrames();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(m_Windows->GetDocuments().empty());
        m_App.m_Settings.m_PartWindowMode = c.partWindowMode;

        CMiruvoView* view = Open(2, 2);
        ASSERT_NE(nullptr, view);
        ASSERT_TRUE(view->IsLaidOut());

        // The page a window shows: the window is given it again and lays it out anew.
        EXPECT_EQ(1, m_Windows->UpdateDocument(nullptr));
        // The view gives up its instrument when it is handed a page again. It has to be bound anew
        // before the next step, or the following update would start from an unbound view.
        EXPECT_EQ(nullptr, view->GetInstrument());
        ASSERT_TRUE(view->BindPage());
        const PANEL_PAGE_TYPE same = PageOf(2, 2);
        EXPECT_EQ(1, m_Windows->UpdateDocument(&same));
        EXPECT_EQ(1, TabCount(m_Frame.get()));

        // Another part of the instrument.
        ASSERT_TRUE(view->BindPage());
        const PANEL_PAGE_TYPE other = PageOf(2, 5);
        const int matched = m_Windows->UpdateDocument(&other);
        EXPECT_EQ(c.followed ? 1 : 0, matched) << c.partWindowMode;
        // In mode 1 the only window changes its page, so one tab remains. In mode 0 it keeps part
        // 2 and a second tab appears for part 5.
        EXPECT_EQ(c.followed ? 1 : 2, TabCount(m_Frame.get()));
        int part = -1;
        // GetPage fills only what is asked for; the values not wanted are passed as null.
        view->GetPanelDocument()->GetPage(&part, nullptr, nullptr, nullptr);
        EXPECT_EQ(c.followed ? 5 : 2, part);
        EXPECT_STREQ(c.followed ? "Part 06" : "Part 03", view->GetPanelDocument()->GetTitle().GetString());
        // A view for part 5 must exist in both modes. Only the pointer tells whether it is the old
        // window with a new page or a second window.
        CMiruvoView* shown = m_Windows->FindInstrumentView(INSTRUMENT_SOUND_MODULE, 2, 5, -1);
        ASSERT_NE(nullptr, shown);
        EXPECT_EQ(c.followed, shown == view);

        // A subpage never follows: it gets a window of its own.
        const PANEL_PAGE_TYPE expansion = PageOf(4, 3);
        EXPECT_EQ(0, m_Windows->UpdateDocument(&expansion));
        // One tab more than before in either mode: 1 + 1 = 2 when the window followed, 2 + 1 = 3
        // when it did not.
        EXPECT_EQ(c.followed ? 2 : 3, TabCount(m_Frame.get()));
        EXPECT_NE(nullptr, m_Windows->FindInstrumentView(INSTRUMENT_SOUND_MODULE, 4, 3, -1));
    }
}

// The second argument of CloseInstrumentDocuments decides whether the instrument page, kind 1,
// closes too. With false three of the four windows go and that page stays; with true it goes as
// well.
TEST_F(PanelTest, AnInstrumentsWindowsCloseWithOrWithoutItsInstrumentPage)
{
    PrepareModule();
    m_App.m_Settings.m_PartWindowMode = 0;
    ASSERT_NE(nullptr, m_Windows->OpenInstrumentWindow(PageOf(1, 0)));
    ASSERT_NE(nullptr, m_Windows->OpenInstrumentWindow(PageOf(2, 0)));
    ASSERT_NE(nullptr, m_Windows->OpenInstrumentWindow(PageOf(2, 1)));
    ASSERT_NE(nullptr, m_Windows->OpenInstrumentWindow(PageOf(4, 3)));
    EXPECT_EQ(4, TabCount(m_Frame.get()));

    // Another instrument's windows stay.
    m_Windows->CloseInstrumentDocuments(INSTRUMENT_QL_4M, true);
    // Deferred deletions are carried out before each count, so a window still waiting for its
    // deletion cannot blur the result.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(4, TabCount(m_Frame.get()));

    m_Windows->CloseInstrumentDocuments(INSTRUMENT_SOUND_MODULE, false);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(1, TabCount(m_Frame.get()));
    ASSERT_EQ(1u, m_Windows->GetDocuments().size());
    int kind = 0;
    m_Windows->GetDocuments().front()->GetPage(nullptr, nullptr, &kind, nullptr);
    EXPECT_EQ(1, kind);

    m_Windows->CloseInstrumentDocuments(INSTRUMENT_SOUND_MODULE, true);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(0, TabCount(m_Frame.get()));
    EXPECT_TRUE(m_Windows->GetDocuments().empty());
}

// Binding fails only for the unknown instrument 77. The other pages name parts without controls;
// they bind, yet hold no display, switch or knob.
TEST_F(PanelTest, PagesOfMissingPartsOrInstrumentsDrawNothingAndIgnoreTheMouse)
{
    PrepareModule();
    m_App.m_Settings.m_PartWindowMode = 0;
    struct Case {
        int kind;
        int part;
        int id;
        bool bound;
    };
    for (const Case& c : {Case{2, 20, INSTRUMENT_SOUND_MODULE, true}, Case{3, -1, INSTRUMENT_SOUND_MODULE, true},
                          Case{4, 11, INSTRUMENT_SOUND_MODULE, true}, Case{2, 0, 77, false}}) {
        CMiruvoDoc* document = m_Windows->OpenInstrumentWindow(PageOf(c.kind, c.part, -1, c.id));
        ASSERT_NE(nullptr, document);
        auto* view = dynamic_cast<CMiruvoView*>(document->GetFirstView());
        ASSERT_NE(nullptr, view);
        EXPECT_EQ(c.bound, view->BindPage()) << c.kind << "/" << c.part;
        EXPECT_EQ(0, view->GetDisplayCount() + view->GetSwitchCount() + view->GetKnobCount());
        // Drawing, mouse and parameter calls have no expectation of their own: they must simply
        // return on a view without controls. The menu code of -1 afterwards shows that the press
        // opened no menu.
        Render(view);
        Press(view, 600, 400);
        Move(view, 610, 410);
        Release(view, 600, 400);
        view->SendControlParameter(7, 100, nullptr);
        EXPECT_EQ(-1, view->GetMenuCode());
    }
}

TEST_F(PanelTest, AWindowClosedWithItsMenuOpenLeavesNothingBehind)
{
    PrepareModule();
    CMiruvoView* view = Open(2, 0);
    ASSERT_NE(nullptr, view);
    bool opened = false;
    // Presses the middle of visible displays that have a menu code until one opens a menu. The
    // condition on opened ends the loop there, so no further press can close that menu again.
    for (int i = 0; i < view->GetDisplayCount() && !opened; ++i) {
        CPanelDisplay* display = view->GetDisplay(i);
        if (display->GetMenuCode() <= 0 || !display->IsVisible())
            continue;
        const RECT area = display->GetRedrawRect();
        Press(view, (area.left + area.right) / 2, (area.top + area.bottom) / 2);
        opened = view->GetOpenMenu() != nullptr;
    }
    // Without an open menu the rest would pass while testing nothing, so the test stops here.
    ASSERT_TRUE(opened);
    m_Frame->CloseAllChildFrames();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Runs the events still queued after the deletions, so that one aimed at a destroyed menu or
    // view would show up within this test.
    QApplication::processEvents();
    EXPECT_TRUE(m_Windows->GetDocuments().empty());
}
