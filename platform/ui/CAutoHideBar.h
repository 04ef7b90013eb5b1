// The strip at one edge of a CMDIFrameWndEx that holds a button for each pane auto-hidden at that
// edge; pressing a button slides its pane out, or in when it is out. The strip hides while it has
// no buttons.
#pragma once

#include <vector>

#include <QToolBar>

class CDockablePane;
class QToolButton;

class CAutoHideBar : public QToolBar {
public:
    CAutoHideBar(Qt::DockWidgetArea edge, QWidget* parent);

    Qt::DockWidgetArea GetEdge() const { return m_Edge; }
    void AddPane(CDockablePane* pane);
    void RemovePane(CDockablePane* pane);
    bool HasPane(const CDockablePane* pane) const;
    const std::vector<CDockablePane*>& GetPanes() const { return m_Panes; }
    // The button of the pane, or null.
    QToolButton* GetButton(const CDockablePane* pane) const;

private:
    Qt::DockWidgetArea m_Edge;
    std::vector<CDockablePane*> m_Panes;
    std::vector<QToolButton*> m_Buttons;
    std::vector<QAction*> m_Actions;  // the buttons' places on the strip
};
