// The frame, pane and tab pieces that Qt lacks: per-tab colours, docking panes with auto-hide on a
// strip at an edge, toolbars of command ids, and the tabbed document area.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QToolButton>

#include "platform/ui/Ui.h"
#include "tests/support/UiTestApp.h"

namespace {

// Keeps the notifications in the order they arrive, so a test can compare the whole sequence and
// catch a surplus or missing one, which a look at the final state would not show.
class CCountingPane : public CDockablePane {
public:
    std::vector<bool> m_Changes;

protected:
    void OnPaneVisibilityChanged(bool visible) override { m_Changes.push_back(visible); }
};

// Tests address the panes by index, so the set-up order matters: 0 and 1 share the left edge, 2 is
// alone on the right, and the close rule below names index 2.
class CTestFrame : public CMDIFrameWndEx {
public:
    CTestFrame()
    {
        resize(1000, 700);
        EnableAutoHidePanes(Qt::AllDockWidgetAreas);
        for (int i = 0; i < 3; ++i) {
            auto* pane = new CCountingPane;
            std::string name = "Pane" + std::to_string(i);
            // The last argument is false for Pane0 alone. CloseRequestsGoToTheFrame relies on it:
            // Pane0 lacks the closable feature, Pane1 has it.
            pane->CreatePane(this, name.c_str(), 100, name.c_str(), QSize(300, 200), i != 0);
            auto* content = new QLineEdit;
            pane->SetContent(content);
            m_Panes.push_back(pane);
        }
        DockPane(m_Panes[0], Qt::LeftDockWidgetArea);
        DockPane(m_Panes[1], Qt::LeftDockWidgetArea);
        DockPane(m_Panes[2], Qt::RightDockWidgetArea);
        show();
        // Lets Qt handle the pending show and layout events, so that the tests start from settled
        // visibility and geometry.
        QApplication::processEvents();
    }

    // Notes the request before answering, so refused ones are recorded too. TRUE lets the pane
    // close; this happens for index 2 alone, which gives the tests both outcomes in one frame.
    BOOL OnCloseDockingPane(CDockablePane* pane) override
    {
        m_Closing.push_back(pane);
        return pane == m_Panes[2];
    }

    std::vector<CCountingPane*> m_Panes;
    std::vector<CDockablePane*> m_Closing;
};

class CRefusingChild : public CMDIChildWndEx {
protected:
    // An ignored close event makes Qt keep the widget open, which is how this child turns down
    // CloseChildFrame.
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

class CTarget : public CCmdTarget {
public:
    std::vector<UINT> m_Commands;
    bool m_ComboEnabled = false;

    BOOL OnCmdMsg(UINT id) override
    {
        m_Commands.push_back(id);
        return TRUE;
    }
    BOOL OnUpdateCmdUI(CCmdUI* ui) override
    {
        // Command 20 becomes a combo box in the toolbar test. Its state hangs on a flag so that
        // the test can flip it between two updates.
        if (ui->m_nID == 20) {
            ui->Enable(m_ComboEnabled);
            return TRUE;
        }
        // For the remaining ids: 10 comes out enabled and unchecked, 11 disabled, 12 enabled and
        // checked.
        ui->Enable(ui->m_nID != 11);
        ui->SetCheck(ui->m_nID == 12);
        return TRUE;
    }
};

}  // namespace

TEST(ColourTabBar, ColoursStayWithTheirTabsAndArePainted)
{
    CColourTabWidget tabs;
    tabs.resize(400, 120);
    for (const char* label : {"General", "QL-4m", "Cantara-2"})
        tabs.addTab(new QWidget, QString::fromLatin1(label));
    CColourTabBar* bar = tabs.GetTabBar();
    bar->SetTabColour(1, RGB(0, 90, 200));
    bar->SetTabColour(2, RGB(250, 240, 100));
    // With three tabs the valid indexes are 0 to 2. The colour for 7 must be dropped, not kept for
    // a later tab; the lookup of 7 below has to fail.
    bar->SetTabColour(7, RGB(1, 1, 1));  // no such tab
    COLORREF colour = 0;
    EXPECT_FALSE(bar->GetTabColour(0, &colour));
    EXPECT_FALSE(bar->GetTabColour(7, &colour));
    EXPECT_TRUE(bar->GetTabColour(1, &colour));
    EXPECT_EQ(colour, RGB(0, 90, 200));

    tabs.show();
    QApplication::processEvents();
    QImage image = bar->grab().toImage();
    // Four pixels are cut from each side to leave the tab's border out of the count. The rectangle
    // is in bar coordinates, which match the image's pixels at a device pixel ratio of 1.
    QRect blue = bar->tabRect(1).adjusted(4, 4, -4, -4);
    int bluePixels = 0;
    for (int y = blue.top(); y <= blue.bottom(); ++y)
        for (int x = blue.left(); x <= blue.right(); ++x)
            bluePixels += image.pixel(x, y) == qRgb(0, 90, 200);
    // Half the area is enough, because the label is painted over the colour and takes some of its
    // pixels.
    EXPECT_GT(bluePixels, blue.width() * blue.height() / 2);

    // Removing a tab moves the colours with the tabs behind it.
    tabs.removeTab(0);
    // The old tab 1 is now index 0 and still blue; the old tab 2 is index 1. Clearing index 0 must
    // therefore leave a colour at index 1.
    EXPECT_TRUE(bar->GetTabColour(0, &colour));
    EXPECT_EQ(colour, RGB(0, 90, 200));
    bar->ClearTabColour(0);
    EXPECT_FALSE(bar->GetTabColour(0, &colour));
    EXPECT_TRUE(bar->GetTabColour(1, &colour));
}

TEST(DockablePane, AutoHideTakesThePaneOutToItsStripAndSlidesIt)
{
    CTestFrame frame;
    CCountingPane& pane = *frame.m_Panes[0];
    EXPECT_TRUE(pane.IsPaneVisible());
    EXPECT_TRUE(pane.IsDocked());
    CAutoHideBar* left = frame.GetAutoHideBar(Qt::LeftDockWidgetArea);
    EXPECT_TRUE(left->isHidden());

    pane.SetAutoHideMode(TRUE, Qt::LeftDockWidgetArea);
    EXPECT_TRUE(pane.IsAutoHideMode());
    EXPECT_FALSE(pane.IsPaneVisible());
    EXPECT_FALSE(pane.IsDocked());
    EXPECT_TRUE(pane.isHidden());
    ASSERT_TRUE(left->HasPane(&pane));
    EXPECT_FALSE(left->isHidden());
    EXPECT_EQ(left->GetButton(&pane)->text(), QStringLiteral("Pane0"));

    // Out at once, over the frame next to the strip; the content goes with it.
    pane.Slide(TRUE, FALSE);
    QApplication::processEvents();
    EXPECT_TRUE(pane.IsSlidOut());
    EXPECT_TRUE(pane.IsPaneVisible());
    // While slid out, the content has a parent other than the pane. The assertion comes first
    // because the checks on the panel would otherwise measure the pane itself.
    QWidget* panel = pane.GetContent()->parentWidget();
    ASSERT_NE(panel, &pane);
    EXPECT_TRUE(panel->isVisible());
    // QRect::right() is left + width - 1, the last column inside the strip. A strip at 0 with
    // width 24 ends at 23, so the panel must start at 24.
    EXPECT_EQ(panel->geometry().left(), left->geometry().right() + 1);
    EXPECT_TRUE(left->GetButton(&pane)->isChecked());

    // A second pane of the edge slides the first in.
    CCountingPane& other = *frame.m_Panes[1];
    other.SetAutoHideMode(TRUE, Qt::LeftDockWidgetArea);
    other.Slide(TRUE, TRUE);  // with the timer: the state changes at once
    EXPECT_TRUE(other.IsSlidOut());
    EXPECT_FALSE(pane.IsSlidOut());
    EXPECT_FALSE(panel->isVisible());

    // The strip's button toggles its pane.
    left->GetButton(&pane)->click();
    EXPECT_TRUE(pane.IsSlidOut());
    EXPECT_FALSE(other.IsSlidOut());
    left->GetButton(&pane)->click();
    EXPECT_FALSE(pane.IsSlidOut());

    // Off: docked at the edge asked for, shown, its button gone; an empty strip hides.
    pane.SetAutoHideMode(FALSE, Qt::BottomDockWidgetArea);
    other.SetAutoHideMode(FALSE, Qt::LeftDockWidgetArea);
    QApplication::processEvents();
    EXPECT_TRUE(pane.IsPaneVisible());
    EXPECT_EQ(frame.dockWidgetArea(&pane), Qt::BottomDockWidgetArea);
    // The content that moved to the panel must be back as the dock widget's own widget.
    EXPECT_EQ(pane.widget(), pane.GetContent());
    EXPECT_FALSE(left->HasPane(&pane));
    EXPECT_TRUE(left->isHidden());
    // In order: shown with the frame, hidden by auto-hide, slid out, pushed in by the other pane,
    // out and in by the two clicks, shown again when docked at the bottom.
    EXPECT_EQ(pane.m_Changes, (std::vector<bool>{true, false, true, false, true, false, true}));
}

TEST(DockablePane, AutoHideMovesBetweenEdgesAndOutsideSlideDoesNothing)
{
    CTestFrame frame;
    CCountingPane& pane = *frame.m_Panes[2];
    pane.Slide(FALSE, FALSE);  // not auto-hidden: nothing
    EXPECT_TRUE(pane.IsPaneVisible());
    pane.SetAutoHideMode(TRUE, Qt::RightDockWidgetArea);
    pane.Slide(TRUE, FALSE);
    // The edge changes while the pane is out. Its button has to leave the right strip for the top
    // one, and the pane stays slid out.
    pane.SetAutoHideMode(TRUE, Qt::TopDockWidgetArea);
    EXPECT_EQ(pane.GetAutoHideEdge(), Qt::TopDockWidgetArea);
    EXPECT_FALSE(frame.GetAutoHideBar(Qt::RightDockWidgetArea)->HasPane(&pane));
    EXPECT_TRUE(frame.GetAutoHideBar(Qt::TopDockWidgetArea)->HasPane(&pane));
    EXPECT_TRUE(pane.IsSlidOut());
    // ShowPane slides an auto-hidden pane.
    pane.ShowPane(FALSE, FALSE, FALSE);
    EXPECT_FALSE(pane.IsPaneVisible());
    EXPECT_TRUE(pane.IsAutoHideMode());
    // A floating pane that goes auto-hide docks first.
    CCountingPane& floating = *frame.m_Panes[1];
    floating.setFloating(true);
    EXPECT_TRUE(floating.IsFloating());
    floating.SetAutoHideMode(TRUE, Qt::LeftDockWidgetArea);
    // isFloating is Qt's own state and IsFloating the pane's; both are checked because they must
    // agree after the change.
    EXPECT_FALSE(floating.isFloating());
    EXPECT_FALSE(floating.IsFloating());
}

TEST(DockablePane, CloseRequestsGoToTheFrame)
{
    CTestFrame frame;
    // Pane0 has no closable feature, yet close() called from code still reaches the frame, so the
    // refusal has to come from OnCloseDockingPane.
    frame.m_Panes[0]->close();
    frame.m_Panes[2]->close();
    EXPECT_EQ(frame.m_Closing, (std::vector<CDockablePane*>{frame.m_Panes[0], frame.m_Panes[2]}));
    EXPECT_TRUE(frame.m_Panes[0]->IsPaneVisible());  // refused
    EXPECT_FALSE(frame.m_Panes[2]->IsPaneVisible());
    EXPECT_FALSE(frame.m_Panes[0]->features() & QDockWidget::DockWidgetClosable);
    EXPECT_TRUE(frame.m_Panes[1]->features() & QDockWidget::DockWidgetClosable);
    // Slid out, its panel's close button asks the frame as well.
    CCountingPane& pane = *frame.m_Panes[2];
    // This pane was closed a moment ago and can still go to auto-hide. The frame accepts its
    // closing, so the button's request ends with the pane slid in.
    pane.SetAutoHideMode(TRUE, Qt::RightDockWidgetArea);
    pane.Slide(TRUE, FALSE);
    pane.OnPressCloseButton();
    EXPECT_FALSE(pane.IsSlidOut());
}

TEST(DockablePane, FocusLeavingASlidOutPaneSlidesItIn)
{
    CTestFrame frame;
    // Qt reports keyboard focus for widgets of the active window, so the frame has to be active
    // before hasFocus can hold.
    frame.activateWindow();
    CCountingPane& pane = *frame.m_Panes[0];
    pane.SetAutoHideMode(TRUE, Qt::LeftDockWidgetArea);
    pane.ShowPane(TRUE, FALSE, TRUE);
    QApplication::processEvents();
    // The pane must hold the focus first; otherwise moving it to Pane2 would not count as leaving.
    ASSERT_TRUE(pane.GetContent()->hasFocus());
    frame.m_Panes[2]->GetContent()->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(pane.IsSlidOut());
}

TEST(ToolBar, ButtonsAreCommandsOfTheTargetAndControlsKeepTheirIds)
{
    CTarget target;
    CToolBar toolbar;
    // Without a target the toolbar has nobody to send commands to, and loading is refused.
    EXPECT_FALSE(toolbar.LoadToolBar(5, {10}, nullptr));
    // Four commands and two separators give six actions, while GetButtonIds lists the four
    // commands. The name callback has a text for 10 and an empty one for the others.
    ASSERT_TRUE(toolbar.LoadToolBar(128, {10, ID_SEPARATOR, 11, 12, ID_SEPARATOR, 20}, &target,
                                    [](UINT id) { return id == 10 ? "New" : ""; }));
    EXPECT_EQ(toolbar.GetResourceId(), 128u);
    EXPECT_EQ(toolbar.GetButtonIds(), (std::vector<UINT>{10, 11, 12, 20}));
    EXPECT_EQ(toolbar.actions().size(), 6);
    EXPECT_EQ(toolbar.FindButton(10)->text(), QStringLiteral("New"));

    auto* combo = new QComboBox;
    // The control takes over the place and id of the button, so the id list below is unchanged.
    EXPECT_TRUE(toolbar.ReplaceButton(20, combo));
    // No button has id 99, so this combo is not taken. Its parent is the toolbar, which deletes
    // it.
    EXPECT_FALSE(toolbar.ReplaceButton(99, new QComboBox(&toolbar)));
    EXPECT_EQ(toolbar.FindControl(20), combo);
    EXPECT_EQ(toolbar.GetButtonIds(), (std::vector<UINT>{10, 11, 12, 20}));

    toolbar.UpdateCommandStates();
    EXPECT_TRUE(toolbar.FindButton(10)->isEnabled());
    EXPECT_FALSE(toolbar.FindButton(11)->isEnabled());
    EXPECT_TRUE(toolbar.FindButton(12)->isChecked());
    EXPECT_FALSE(combo->isEnabled());
    target.m_ComboEnabled = true;
    // The flag alone changes nothing; the control follows when the target is asked again.
    toolbar.UpdateCommandStates();
    EXPECT_TRUE(combo->isEnabled());

    toolbar.FindButton(12)->trigger();
    EXPECT_EQ(target.m_Commands, (std::vector<UINT>{12}));
    toolbar.SetButtonVisible(10, false);
    EXPECT_FALSE(toolbar.IsButtonVisible(10));
    EXPECT_TRUE(toolbar.IsButtonVisible(11));
    // An unknown id counts as not visible.
    EXPECT_FALSE(toolbar.IsButtonVisible(99));
}

TEST(DocumentArea, WindowsAreTabsWithACloseButtonOnTheActiveOne)
{
    CTestFrame frame;
    auto* first = new CMDIChildWndEx;
    first->setWindowTitle(QStringLiteral("One"));
    auto* second = new CRefusingChild;
    second->setWindowTitle(QStringLiteral("Two"));
    frame.AddChildFrame(first);
    frame.AddChildFrame(second);
    CColourTabWidget* tabs = frame.GetDocumentArea();
    ASSERT_EQ(tabs->count(), 2);
    // The child added last becomes the active one.
    EXPECT_EQ(frame.MDIGetActive(), second);
    EXPECT_EQ(second->GetMDIFrame(), &frame);
    QTabBar* bar = tabs->tabBar();
    // isVisibleTo asks about the button relative to the bar, so the answer does not depend on the
    // frame being on screen.
    EXPECT_FALSE(bar->tabButton(0, QTabBar::RightSide)->isVisibleTo(bar));
    EXPECT_TRUE(bar->tabButton(1, QTabBar::RightSide)->isVisibleTo(bar));
    first->MDIActivate();
    EXPECT_EQ(frame.MDIGetActive(), first);
    EXPECT_TRUE(bar->tabButton(0, QTabBar::RightSide)->isVisibleTo(bar));

    second->setWindowTitle(QStringLiteral("Two (modified)"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Two (modified)"));

    EXPECT_FALSE(frame.CloseChildFrame(second));  // it refuses
    EXPECT_EQ(tabs->count(), 2);
    // Emitting the signal takes the path of a press on the button. Index 0 is the child that
    // accepts closing; the refusing one remains.
    Q_EMIT tabs->tabCloseRequested(0);  // the close button of the first
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_EQ(frame.GetChildFrames(), (std::vector<CMDIChildWndEx*>{second}));
}
