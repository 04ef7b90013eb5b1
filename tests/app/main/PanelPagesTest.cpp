// The panel pages of the running program follow the operation mode: the pages of the mode open at
// start-up, a mode change keeps the pages the new mode still offers (the same windows), closes the
// others and opens the missing ones; changed settings close what is no longer valid; the arranger's
// code finds and redraws its pages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QMouseEvent>

#include "app/arranger/ArrangerPages.h"
#include "app/arranger/CArrangerApplication.h"
#include "app/ui/panel/CMiruvoView.h"
#include "platform/ui/CColourTabWidget.h"
#include "platform/ui/CMDIFrameWndEx.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/app/main/PanelPage.h"

namespace {

constexpr int kQL4m = 1;

// (view kind, part or subpage) of an instrument's open pages.
using Pages = std::set<std::pair<int, int>>;

PANEL_PAGE_TYPE Page(int kind, int part, int subPart, int id)
{
    PANEL_PAGE_TYPE page;
    PanelPageInit(&page);
    page.ViewKind = kind;
    page.Page = part;
    page.SubPart = subPart;
    page.InstrumentId = id;
    return page;
}

class PanelPagesTest : public ArrangerProgramTest {
protected:
    Pages OpenPages(int id)
    {
        Pages pages;
        for (const PANEL_DOCUMENT& document : m_App->GetPanelDocuments())
            if (document.Page.InstrumentId == id)
                pages.insert({document.Page.ViewKind, document.Page.Page});
        return pages;
    }
    CMiruvoDoc* DocumentOf(int kind, int part)
    {
        for (const PANEL_DOCUMENT& document : m_App->GetPanelDocuments())
            if (document.Page.InstrumentId == kQL4m && document.Page.ViewKind == kind && document.Page.Page == part)
                return document.Document;
        return nullptr;
    }
    // The closed windows deleted, as the event loop does.
    void Drop()
    {
        Settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    int Tabs() { return Frame()->GetDocumentArea()->count(); }
    // The colour of every page tab, in tab order (-1 for a tab without one).
    std::vector<long long> TabColours()
    {
        std::vector<long long> colours;
        CColourTabBar* bar = Frame()->GetDocumentArea()->GetTabBar();
        for (int i = 0; i < bar->count(); ++i) {
            COLORREF colour = 0;
            colours.push_back(bar->GetTabColour(i, &colour) ? static_cast<long long>(colour) : -1);
        }
        return colours;
    }
    // A click on the tab, as the mouse gives it, and the page it brings to the front drawn.
    void ClickTab(int index)
    {
        CColourTabBar* bar = Frame()->GetDocumentArea()->GetTabBar();
        const QPoint at = bar->tabRect(index).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(at), bar->mapToGlobal(QPointF(at)), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(bar, &event);
        }
        Settle();
        GrabWindow(Frame(), "tab-clicked");
        Settle();
    }
};

// A page of the arranger drawn whole at 100 %, as its window shows it.
QImage DrawnPage(CMiruvoView* view, const char* name)
{
    if (!view)
        return QImage();
    view->parentWidget()->resize(PANEL_WIDTH + 60, PANEL_HEIGHT + 60);
    for (int i = 0; i < 5; ++i) {
        PumpUIThread();
        QApplication::processEvents();
    }
    GrabWindow(view->parentWidget(), name);
    QImage image(view->viewport()->size(), QImage::Format_RGB32);
    view->viewport()->render(&image);
    return image;
}

struct PICTURE_POINT {
    int x, y;
};

// Two colours a look tells apart (not two rows of the face's gradient).
bool Distinct(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) > 24 || std::abs(qGreen(a) - qGreen(b)) > 24 ||
           std::abs(qBlue(a) - qBlue(b)) > 24;
}

} // namespace

TEST_F(PanelPagesTest, ThePagesFollowTheOperationMode)
{
    ASSERT_GT(QL().m_PartCount, 16);
    // Mode 0: the tone mixer, styles, effects, performances and setup, the pages of tone part 17.
    const Pages mode0{{4, 8}, {4, 7}, {4, 4}, {4, 6}, {4, 0}, {3, 16}, {2, 16}};
    EXPECT_EQ(OpenPages(kQL4m), mode0);
    EXPECT_EQ(Tabs(), static_cast<int>(mode0.size()));
    Grab("window-mode-0-pages");
    CMiruvoDoc* setup = DocumentOf(4, 8);
    CMiruvoDoc* effects = DocumentOf(4, 6);
    CMiruvoDoc* tonePart = DocumentOf(2, 16);
    ASSERT_TRUE(setup && effects && tonePart);

    // The style editor: the style mixer instead of the tone mixer, no styles and performances; the
    // pages that stay are the same windows.
    Command(ID_MODE_STYLE_EDITOR);
    Drop();
    const Pages mode2{{4, 8}, {4, 6}, {4, 1}, {3, 16}, {2, 16}};
    EXPECT_EQ(OpenPages(kQL4m), mode2);
    EXPECT_EQ(Tabs(), static_cast<int>(mode2.size()));
    EXPECT_EQ(DocumentOf(4, 8), setup);
    EXPECT_EQ(DocumentOf(4, 6), effects);
    EXPECT_EQ(DocumentOf(2, 16), tonePart);
    Grab("window-mode-2-pages");

    // The song editor has no tone parts: their pages close, the first song part's open.
    Command(ID_MODE_SONG_EDITOR);
    Drop();
    const Pages mode5{{4, 8}, {4, 6}, {4, 5}, {3, 0}, {2, 0}};
    EXPECT_EQ(OpenPages(kQL4m), mode5);
    EXPECT_EQ(Tabs(), static_cast<int>(mode5.size()));
    EXPECT_EQ(DocumentOf(4, 8), setup);
    EXPECT_EQ(m_Vexa.Boxes().Count(), 0u);
}

// Each page's tab keeps the colour of its own page, however often the user goes through the tabs
// (the last page opened is a part page, whose colour is red).
TEST_F(PanelPagesTest, EveryTabKeepsTheColourOfItsPage)
{
    const std::vector<long long> start = TabColours();
    ASSERT_EQ(start.size(), 7u);
    EXPECT_GE(std::set<long long>(start.begin(), start.end()).size(), 4u);
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < Tabs(); ++i) {
            ClickTab(i);
            EXPECT_EQ(Frame()->GetDocumentArea()->currentIndex(), i);
        }
    EXPECT_EQ(TabColours(), start);
    Grab("window-tab-colours");
}

// What a page covers because it does not apply leaves no mark: a cover looks like the section
// round it; a box the model lacks keeps its frame; the page's caption lies inside the page.
TEST_F(PanelPagesTest, CoveredPlacesBlendInAndCaptionsStayInside)
{
    CPanelWindows* panels = m_App->GetCommands()->GetPanels();
    struct BLEND {
        PICTURE_POINT inside;   // in the cover
        PICTURE_POINT outside;  // next to it, in the same section
    };
    // UP 1's Misc page: a tone part has neither a velocity range nor key fades.
    const QImage misc = DrawnPage(OpenPanelPage(panels, kQL4m, VIEW_KIND_PART_MISC, 16), "arranger-up1-misc");
    ASSERT_FALSE(misc.isNull());
    constexpr BLEND kMiscCovers[] = {
        {{40, 700}, {26, 700}}, {{150, 750}, {150, 760}}, {{455, 690}, {445, 690}}, {{645, 690}, {635, 690}}};
    for (const BLEND& b : kMiscCovers)
        EXPECT_EQ(misc.pixel(b.inside.x, b.inside.y), misc.pixel(b.outside.x, b.outside.y))
            << b.inside.x << ", " << b.inside.y;

    // The QL-4m has one tone MFX: the place of MFX 2 is an empty box with its frame, on the effects
    // page and on the tone mixer. The frame line lies between the covered inside and the page.
    struct FRAME {
        int page;
        PICTURE_POINT inside, frame, outside;
    };
    constexpr FRAME kFrames[] = {{ARRANGER_PAGE_EFFECTS, {370, 736}, {370, 741}, {370, 746}},
                                 {ARRANGER_PAGE_MIXER, {500, 550}, {500, 555}, {500, 560}}};
    for (const FRAME& f : kFrames) {
        SCOPED_TRACE("subpage " + std::to_string(f.page));
        const QImage page = DrawnPage(OpenPanelPage(panels, kQL4m, VIEW_KIND_INSTRUMENT_PAGE, f.page),
                                      f.page == ARRANGER_PAGE_EFFECTS ? "arranger-effects" : "arranger-tone-mixer");
        ASSERT_FALSE(page.isNull());
        const QRgb frame = page.pixel(f.frame.x, f.frame.y);
        EXPECT_TRUE(Distinct(frame, page.pixel(f.inside.x, f.inside.y)));
        EXPECT_TRUE(Distinct(frame, page.pixel(f.outside.x, f.outside.y)));
        // Above the title strip only the face and the panel's frame: every row one colour.
        for (int y = 0; y < 14; ++y)
            for (int x = 20; x < 200; ++x)
                ASSERT_EQ(page.pixel(x, y), page.pixel(600, y)) << x << ", " << y;
    }
}

TEST_F(PanelPagesTest, ChangedSettingsKeepOnlyValidPages)
{
    CMiruvoApp& app = m_App->m_App;
    const Pages mode0 = OpenPages(kQL4m);
    ASSERT_FALSE(mode0.empty());

    // A page of a sub-part the part does not have is not valid; the others are.
    app.OpenInstrumentWindow(Page(2, 16, 99, kQL4m));
    Drop();
    EXPECT_EQ(Tabs(), static_cast<int>(mode0.size()) + 1);
    app.CloseInvalidDocuments();
    Drop();
    EXPECT_EQ(OpenPages(kQL4m), mode0);
    EXPECT_EQ(Tabs(), static_cast<int>(mode0.size()));

    // The part windows now follow the selected part: the windows of single parts close.
    CWorkspaceSettings before(app.m_Settings);
    before.m_PartWindowMode = 2;
    app.m_Settings.m_PartWindowMode = 1;
    app.ApplyDisplaySettings(before, app.m_Settings);
    Drop();
    EXPECT_EQ(OpenPages(kQL4m), (Pages{{4, 8}, {4, 7}, {4, 4}, {4, 6}, {4, 0}}));

    // The arranger disabled: its windows close; enabled again: the pages of its mode open.
    const CWorkspaceSettings enabled(app.m_Settings);
    app.m_Settings.GetInstrumentSettings(kQL4m)->m_Enabled = 0;
    app.ApplyDisplaySettings(enabled, app.m_Settings);
    Drop();
    EXPECT_TRUE(OpenPages(kQL4m).empty());
    EXPECT_EQ(Tabs(), 0);
    const CWorkspaceSettings disabled(app.m_Settings);
    app.m_Settings.GetInstrumentSettings(kQL4m)->m_Enabled = 1;
    app.ApplyDisplaySettings(disabled, app.m_Settings);
    Drop();
    EXPECT_EQ(OpenPages(kQL4m), mode0);

    // Another mode in the settings: the pages follow it.
    const CWorkspaceSettings mode0Settings(app.m_Settings);
    app.m_Settings.m_OperationMode.store(OPERATION_MODE_SONG_EDITOR);
    app.ApplyDisplaySettings(mode0Settings, app.m_Settings);
    Drop();
    EXPECT_EQ(OpenPages(kQL4m), (Pages{{4, 8}, {4, 6}, {4, 5}, {3, 0}, {2, 0}}));
    app.m_Settings.m_OperationMode.store(OPERATION_MODE_STYLES_INSTRUMENT);
}

TEST_F(PanelPagesTest, TheArrangersCodeFindsAndRedrawsItsPages)
{
    CArrangerApplication* arrangerApp = &m_App->m_App;
    CMiruvoView* styles = arrangerApp->FindInstrumentView(kQL4m, 4, 4, -1);
    ASSERT_NE(styles, nullptr);
    EXPECT_EQ(arrangerApp->FindInstrumentView(kQL4m, 4, 5, -1), nullptr);  // not a page of mode 0
    m_App->m_App.InvalidatePageRect(kQL4m, 4, 4, -1, 10, 20, 30, 40);
    const RECT rect = styles->GetLastInvalidatedRect();
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 20);
    EXPECT_EQ(rect.right, 30);
    EXPECT_EQ(rect.bottom, 40);
    // Redrawn whole: by its page, and with the editor pages.
    arrangerApp->RedrawOrReopenDocument(Page(4, 4, -1, kQL4m));
    EXPECT_EQ(styles->GetLastInvalidatedRect().left, 0);
    EXPECT_EQ(styles->GetLastInvalidatedRect().right, PANEL_WIDTH - 1);
    m_App->m_App.InvalidatePageRect(kQL4m, 4, 4, -1, 10, 20, 30, 40);
    arrangerApp->RedrawEditorPages();
    EXPECT_EQ(styles->GetLastInvalidatedRect().left, 0);
    // A page that no window shows is not opened by a redraw.
    EXPECT_FALSE(m_App->m_App.RedrawOrReopen(Page(4, 5, -1, kQL4m)));
    EXPECT_EQ(arrangerApp->FindInstrumentView(kQL4m, 4, 5, -1), nullptr);
}
