/*
 * Runs the main window's tabbed document area and places docking panes at its edges. A window
 * enters through AddChildFrame, which has its title watched from then on, and both the tab's close
 * button and CloseAllChildFrames end in CloseChildFrame. A change of the current tab reaches
 * OnDocumentTabChanged, which keeps the close buttons and the window list button in step. Strips
 * for auto-hidden panes are made on first use and then found again by edge, and a pane leaves
 * auto-hide mode before it is docked or tabbed.
 */
#include "platform/ui/CMDIFrameWndEx.h"

#include <QEvent>
#include <QMenu>
#include <QTabBar>
#include <QToolButton>

#include "platform/ui/CAutoHideBar.h"
#include "platform/ui/CColourTabWidget.h"
#include "platform/ui/CDockablePane.h"
#include "platform/ui/CMDIChildWndEx.h"

namespace {

// Keeps a window's tab label equal to its title.
class CTitleWatcher : public QObject {
public:
    // The tab widget is the watcher's parent, so the watcher is deleted along with it.
    explicit CTitleWatcher(CColourTabWidget* tabs) : QObject(tabs), m_pTabs(tabs) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowTitleChange) {
            auto* widget = static_cast<QWidget*>(watched);
            int index = m_pTabs->indexOf(widget);
            // The index is looked up at each event because tabs can be moved. A closed window that
            // still waits for its deletion has no tab any more and gives -1.
            if (index >= 0)
                m_pTabs->setTabText(index, widget->windowTitle());
        }
        // The event is only observed: it goes on to the window in either case.
        return QObject::eventFilter(watched, event);
    }

private:
    CColourTabWidget* m_pTabs;
};

}  // namespace

// The button takes m_pDocuments as its parent, which relies on m_pDocuments being declared, and so
// initialised, before m_pDocumentMenu.
CMDIFrameWndEx::CMDIFrameWndEx() : m_pDocuments(new CColourTabWidget(this)), m_pDocumentMenu(new QToolButton(m_pDocuments))
{
    m_pDocuments->setObjectName(QStringLiteral("DocumentArea"));
    m_pDocuments->setDocumentMode(true);
    m_pDocuments->setTabsClosable(true);
    m_pDocuments->setMovable(true);
    m_pDocuments->setElideMode(Qt::ElideRight);
    m_pDocuments->setUsesScrollButtons(true);
    setCentralWidget(m_pDocuments);

    // The list of the open windows at the right of the tabs.
    m_pDocumentMenu->setAutoRaise(true);
    m_pDocumentMenu->setArrowType(Qt::DownArrow);
    m_pDocumentMenu->setPopupMode(QToolButton::InstantPopup);
    m_pDocumentMenu->setMenu(new QMenu(m_pDocumentMenu));
    m_pDocumentMenu->setEnabled(false);
    // The menu is filled each time it is about to open, so it need not follow tabs that are added,
    // closed, moved or renamed.
    QObject::connect(m_pDocumentMenu->menu(), &QMenu::aboutToShow, m_pDocumentMenu, [this] { UpdateDocumentMenu(); });
    m_pDocuments->setCornerWidget(m_pDocumentMenu, Qt::TopRightCorner);

    // QTabWidget only reports the click on a close button and removes nothing itself, so the
    // closing is done here.
    QObject::connect(m_pDocuments, &QTabWidget::tabCloseRequested, m_pDocuments, [this](int index) {
        if (QWidget* page = m_pDocuments->widget(index))
            CloseChildFrame(page);
    });
    QObject::connect(m_pDocuments, &QTabWidget::currentChanged, m_pDocuments, [this](int index) { OnDocumentTabChanged(index); });
    m_pTitleWatcher = new CTitleWatcher(m_pDocuments);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks);
}

CMDIFrameWndEx::~CMDIFrameWndEx() = default;

void CMDIFrameWndEx::AddChildFrame(CMDIChildWndEx* child)
{
    if (!child)
        return;
    child->installEventFilter(m_pTitleWatcher);
    int index = m_pDocuments->addTab(child, child->windowTitle());
    child->MarkCreated(true);
    m_pDocuments->setCurrentIndex(index);
    // setCurrentIndex sends no signal when the tab is already current, as the first tab is right
    // after addTab. The direct call updates the buttons in that case too; a second run does no
    // harm.
    OnDocumentTabChanged(index);
}

CMDIChildWndEx* CMDIFrameWndEx::MDIGetActive() const
{
    // Null without tabs, and also when the current page is not a CMDIChildWndEx.
    return dynamic_cast<CMDIChildWndEx*>(m_pDocuments->currentWidget());
}

void CMDIFrameWndEx::MDIActivate(CMDIChildWndEx* child)
{
    int index = m_pDocuments->indexOf(child);
    if (index >= 0)
        m_pDocuments->setCurrentIndex(index);
}

std::vector<CMDIChildWndEx*> CMDIFrameWndEx::GetChildFrames() const
{
    std::vector<CMDIChildWndEx*> children;
    for (int i = 0; i < m_pDocuments->count(); ++i) {
        // Pages of other classes are skipped, so a position in the result need not equal the tab
        // index.
        if (auto* child = dynamic_cast<CMDIChildWndEx*>(m_pDocuments->widget(i)))
            children.push_back(child);
    }
    return children;
}

BOOL CMDIFrameWndEx::CloseChildFrame(QWidget* child)
{
    int index = child ? m_pDocuments->indexOf(child) : -1;
    // close() runs the window's closeEvent, which may refuse. A null pointer or a window without a
    // tab here gives FALSE as well.
    if (index < 0 || !child->close())
        return FALSE;
    // An accepted close deletes the window only later, so the tab is taken away here. The index is
    // looked up again because the closeEvent may have changed the tabs: if it closed tab 0 while
    // this window was tab 2, the window is now tab 1.
    index = m_pDocuments->indexOf(child);
    if (index >= 0)
        m_pDocuments->removeTab(index);
    return TRUE;
}

void CMDIFrameWndEx::CloseAllChildFrames()
{
    // Goes through a separate list of the windows, because each closing shifts the tab indices. A
    // window that refuses stays, and the loop goes on with the next.
    for (CMDIChildWndEx* child : GetChildFrames())
        CloseChildFrame(child);
}

void CMDIFrameWndEx::OnDocumentTabChanged(int index)
{
    // Only the active tab shows its close button.
    QTabBar* bar = m_pDocuments->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
        // The style decides on which side the close button sits, so both are tried; a side without
        // a button gives null.
        for (auto side : {QTabBar::LeftSide, QTabBar::RightSide}) {
            if (QWidget* button = bar->tabButton(i, side))
                button->setVisible(i == index);
        }
    }
    // After the last tab has gone the index is -1 and the bar is empty, which disables the list
    // button.
    m_pDocumentMenu->setEnabled(bar->count() > 0);
}

void CMDIFrameWndEx::UpdateDocumentMenu()
{
    QMenu* menu = m_pDocumentMenu->menu();
    // Clearing deletes the actions the menu owns, and their connections with them.
    menu->clear();
    for (int i = 0; i < m_pDocuments->count(); ++i) {
        QAction* action = menu->addAction(m_pDocuments->tabText(i));
        action->setCheckable(true);
        action->setChecked(i == m_pDocuments->currentIndex());
        QWidget* page = m_pDocuments->widget(i);
        // The page is captured instead of its index, so the entry still finds the window after a
        // move of the tabs. The pointer is only compared, and a page no longer in the area changes
        // nothing.
        QObject::connect(action, &QAction::triggered, m_pDocuments, [this, page] {
            int index = m_pDocuments->indexOf(page);
            if (index >= 0)
                m_pDocuments->setCurrentIndex(index);
        });
    }
}

void CMDIFrameWndEx::EnableAutoHidePanes(Qt::DockWidgetAreas edges)
{
    for (auto edge : {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea, Qt::TopDockWidgetArea, Qt::BottomDockWidgetArea}) {
        // Called for its effect: it makes the strip if the edge has none yet.
        if (edges & edge)
            GetAutoHideBar(edge);
    }
}

CAutoHideBar* CMDIFrameWndEx::GetAutoHideBar(Qt::DockWidgetArea edge)
{
    for (CAutoHideBar* bar : m_AutoHideBars) {
        if (bar->GetEdge() == edge)
            return bar;
    }
    auto* bar = new CAutoHideBar(edge, this);
    static const char* const names[] = {"AutoHideLeft", "AutoHideRight", "AutoHideTop", "AutoHideBottom"};
    // One number picks both the object name and the toolbar area. The top edge gives 2, so
    // AutoHideTop and TopToolBarArea; a value other than right, top or bottom counts as left. The
    // order must match names.
    int which = edge == Qt::RightDockWidgetArea ? 1 : edge == Qt::TopDockWidgetArea ? 2 : edge == Qt::BottomDockWidgetArea ? 3 : 0;
    bar->setObjectName(QString::fromLatin1(names[which]));
    Qt::ToolBarArea area = which == 1 ? Qt::RightToolBarArea
                           : which == 2 ? Qt::TopToolBarArea
                           : which == 3 ? Qt::BottomToolBarArea
                                        : Qt::LeftToolBarArea;
    addToolBar(area, bar);
    bar->hide();
    m_AutoHideBars.push_back(bar);
    return bar;
}

void CMDIFrameWndEx::DockPane(CDockablePane* pane, Qt::DockWidgetArea edge)
{
    if (!pane)
        return;
    // The pane leaves its auto-hide strip first, so that it is not on the strip and docked at
    // once.
    if (pane->IsAutoHideMode())
        pane->SetAutoHideMode(FALSE, edge);
    addDockWidget(edge, pane);
    pane->show();
    // The pane's first size, across the edge.
    if (pane->m_InitialSize.isValid() && !pane->m_bSized) {
        // At the left and right edges the size across the edge is the width, otherwise the height:
        // an initial size of 200 by 150 gives a width of 200 at the left, but a height of 150 at
        // the bottom. A pane with m_bSized set is not resized.
        bool vertical = edge == Qt::LeftDockWidgetArea || edge == Qt::RightDockWidgetArea;
        resizeDocks({pane}, {vertical ? pane->m_InitialSize.width() : pane->m_InitialSize.height()},
                    vertical ? Qt::Horizontal : Qt::Vertical);
    }
}

void CMDIFrameWndEx::AttachPaneAsTab(CDockablePane* pane, CDockablePane* groupPane)
{
    if (!pane || !groupPane || pane == groupPane)
        return;
    // A pane coming out of auto-hide mode is given the edge of the group it is about to join.
    if (pane->IsAutoHideMode())
        pane->SetAutoHideMode(FALSE, dockWidgetArea(groupPane));
    tabifyDockWidget(groupPane, pane);
    pane->show();
    pane->raise();
}

void CMDIFrameWndEx::SlideInOthers(Qt::DockWidgetArea edge, const CDockablePane* except)
{
    for (CAutoHideBar* bar : m_AutoHideBars) {
        if (bar->GetEdge() != edge)
            continue;
        for (CDockablePane* pane : bar->GetPanes()) {
            // With a null exception every slid-out pane at the edge goes in.
            if (pane != except && pane->IsSlidOut())
                pane->Slide(FALSE, FALSE);
        }
    }
}

BOOL CMDIFrameWndEx::OnCloseDockingPane(CDockablePane* /*pane*/)
{
    return TRUE;
}
