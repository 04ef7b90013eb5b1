// A docking pane of a CMDIFrameWndEx: a Qt dock widget that can also be in auto-hide mode. An
// auto-hidden pane leaves the dock layout and is hidden; a button on the strip at its edge of the
// frame (CAutoHideBar) slides it out over the frame's other contents and in again. Sliding out one
// pane slides in the others of the same edge; a pane that is slid out slides in again when the
// keyboard focus leaves it. The pane's close requests go to the frame (OnCloseDockingPane), which
// decides whether it closes. A floating pane is a window of its own, minimised apart from the frame.
#pragma once

#include <QDockWidget>
#include <QPointer>

#include "platform/base/CString.h"
#include "platform/ui/CWndT.h"

class CMDIFrameWndEx;
class CAutoHidePanel;
class QPropertyAnimation;

class CDockablePane : public CWndT<QDockWidget> {
public:
    CDockablePane();
    ~CDockablePane() override;

    // Makes the pane a pane of the frame: its caption (8-bit), its pane id (panes may share one),
    // its object name (unique per frame: the layout tells the panes apart by it), its initial size
    // and whether its caption has a close button. The pane is not docked yet (DockPane).
    BOOL CreatePane(CMDIFrameWndEx* frame, const char* caption, UINT paneId, const char* objectName, QSize size,
                    bool closeButton);
    // The content of the pane (owned by it).
    void SetContent(QWidget* content);
    QWidget* GetContent() const { return m_pContent; }
    UINT GetPaneId() const { return m_nPaneId; }
    CMDIFrameWndEx* GetFrame() const { return m_pFrame; }
    void SetMinSize(QSize size);

    // Auto-hide mode at an edge (Qt::LeftDockWidgetArea ...). Switching it on takes the pane out
    // of the dock layout, hidden, with its button on the edge's strip; off docks it at the edge
    // again, shown.
    void SetAutoHideMode(BOOL on, Qt::DockWidgetArea edge);
    BOOL IsAutoHideMode() const { return m_bAutoHide; }
    Qt::DockWidgetArea GetAutoHideEdge() const { return m_Edge; }
    // In auto-hide mode: slides the pane out (shown) or in (hidden), at once or animated by a
    // timer; the pane's state changes at once either way. Nothing outside auto-hide mode.
    void Slide(BOOL slideOut, BOOL useTimer);
    BOOL IsSlidOut() const { return m_bAutoHide && m_bSlidOut; }
    // Shows or hides the pane: slides it in auto-hide mode, else shows or hides it in the layout;
    // activate brings it to the front of its tab group and gives it the focus.
    void ShowPane(BOOL show, BOOL delay, BOOL activate);
    // The pane's own visibility: slid out in auto-hide mode, else shown in the layout or floating
    // (the frame's own visibility aside).
    BOOL IsPaneVisible() const;
    BOOL IsFloating() const { return !m_bAutoHide && isFloating(); }
    BOOL IsDocked() const { return !m_bAutoHide && !isFloating(); }

    // The caption's close button was pressed (docked, floating or slid out): asks the frame.
    virtual void OnPressCloseButton();

protected:
    // Called when IsPaneVisible changes.
    virtual void OnPaneVisibilityChanged(bool /*visible*/) {}
    // What the content needs when slid out: its width at the left or right edge (vertical), its
    // height at the top or bottom; 0 nothing of its own. The panel opens at least that large, as
    // far as the frame has room.
    virtual int SlideOutNeed(bool /*vertical*/) const { return 0; }

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend class CAutoHidePanel;
    void NotifyVisibility();
    void OnFocusChanged(QWidget* oldFocus, QWidget* newFocus);
    // Makes the floating pane a window of its own for the window system (see the constructor).
    void MakeFloatingWindowOwn();

    CMDIFrameWndEx* m_pFrame = nullptr;
    UINT m_nPaneId = 0;
    QPointer<QWidget> m_pContent;
    QPointer<CAutoHidePanel> m_pPanel;  // a child of the frame, which may go first
    QPointer<QPropertyAnimation> m_pAnimation;
    Qt::DockWidgetArea m_Edge = Qt::LeftDockWidgetArea;
    int m_AutoHideExtent = 0;  // width (height at the top and bottom) when slid out
    bool m_bAutoHide = false;
    bool m_bSlidOut = false;
    bool m_bLastVisible = false;
    bool m_bCloseButton = false;
    bool m_bSized = false;  // the pane had a size on the screen (docked or floating)
    QSize m_InitialSize;
    friend class CMDIFrameWndEx;
};
