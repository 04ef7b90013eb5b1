// The base of a main window with a tabbed document area and docking panes (Qt's main window):
//   - the document area: one tab per CMDIChildWndEx, a close button on the active tab only, a
//     button at the right of the tabs that lists the open windows, and a colour per tab;
//   - docking panes (CDockablePane) at its edges, which can float, be grouped as tabs, and be
//     auto-hidden on a strip at an edge (CAutoHideBar).
#pragma once

#include <vector>

#include <QMainWindow>

#include "platform/gdi/GdiTypes.h"
#include "platform/ui/CWndT.h"

class CAutoHideBar;
class CColourTabWidget;
class CDockablePane;
class CMDIChildWndEx;
class QToolButton;

class CMDIFrameWndEx : public CWndT<QMainWindow> {
public:
    CMDIFrameWndEx();
    ~CMDIFrameWndEx() override;

    // Document area.
    CColourTabWidget* GetDocumentArea() const { return m_pDocuments; }
    // Adds the window as a tab (its title the label) and activates it; the area owns it.
    void AddChildFrame(CMDIChildWndEx* child);
    CMDIChildWndEx* MDIGetActive() const;
    void MDIActivate(CMDIChildWndEx* child);
    // The windows in tab order.
    std::vector<CMDIChildWndEx*> GetChildFrames() const;
    // Closes the window when it agrees (its closeEvent); its tab goes at once, the window is
    // deleted later. FALSE when it refused.
    BOOL CloseChildFrame(QWidget* child);
    // Closes every window that agrees to close.
    void CloseAllChildFrames();

    // Docking.
    // Makes the strips of the edges given, for panes in auto-hide mode.
    void EnableAutoHidePanes(Qt::DockWidgetAreas edges);
    // The strip of an edge; made when needed.
    CAutoHideBar* GetAutoHideBar(Qt::DockWidgetArea edge);
    // Docks the pane at the edge (shown).
    void DockPane(CDockablePane* pane, Qt::DockWidgetArea edge);
    // Puts the pane as a tab into the group of the other pane, and makes it the group's front tab.
    void AttachPaneAsTab(CDockablePane* pane, CDockablePane* groupPane);
    // Slides in the other auto-hidden panes at the edge.
    void SlideInOthers(Qt::DockWidgetArea edge, const CDockablePane* except);
    // A pane's close button: TRUE lets the pane close (hide). The base lets it.
    virtual BOOL OnCloseDockingPane(CDockablePane* pane);

private:
    void OnDocumentTabChanged(int index);
    void UpdateDocumentMenu();

    CColourTabWidget* m_pDocuments;
    QToolButton* m_pDocumentMenu;
    QObject* m_pTitleWatcher;  // keeps the tab labels equal to the windows' titles
    std::vector<CAutoHideBar*> m_AutoHideBars;
};
