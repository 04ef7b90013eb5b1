#include "platform/ui/CDockablePane.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QGuiApplication>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include "platform/gdi/Text1252.h"
#include "platform/ui/CAutoHideBar.h"
#include "platform/ui/CMDIFrameWndEx.h"

namespace {

// How often a pane made to float by a drag looks whether the drag has ended, in milliseconds.
constexpr int kDragPoll = 50;

} // namespace

// Where an auto-hidden pane shows when it is slid out: a panel over the frame's contents next to
// the strip of its edge, with the pane's caption, a pin button (auto-hide off) and a close button.
class CAutoHidePanel : public QFrame {
public:
    CAutoHidePanel(CDockablePane* pane, CMDIFrameWndEx* frame) : QFrame(frame), m_pPane(pane), m_pFrame(frame)
    {
        setObjectName(pane->objectName() + QStringLiteral("AutoHide"));
        setFrameShape(QFrame::StyledPanel);
        setFrameShadow(QFrame::Raised);
        setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(this);
        // The margin is the grip of the inner edge.
        layout->setContentsMargins(kGrip, kGrip, kGrip, kGrip);
        layout->setSpacing(2);
        auto* caption = new QHBoxLayout;
        caption->setContentsMargins(4, 0, 0, 0);
        m_pTitle = new QLabel(pane->windowTitle(), this);
        caption->addWidget(m_pTitle, 1);
        auto* pin = new QToolButton(this);
        pin->setAutoRaise(true);
        pin->setText(QStringLiteral("\u25BC"));  // a pin pointing down: dock the pane
        pin->setToolTip(QStringLiteral("Auto Hide"));
        QObject::connect(pin, &QToolButton::clicked, this, [this] { m_pPane->SetAutoHideMode(FALSE, m_pPane->GetAutoHideEdge()); });
        caption->addWidget(pin);
        if (pane->m_bCloseButton) {
            auto* close = new QToolButton(this);
            close->setAutoRaise(true);
            close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
            close->setToolTip(QStringLiteral("Close"));
            QObject::connect(close, &QToolButton::clicked, this, [this] { m_pPane->OnPressCloseButton(); });
            caption->addWidget(close);
        }
        layout->addLayout(caption);
        frame->installEventFilter(this);
        setMouseTracking(true);
        hide();
    }

    void TakeContent(QWidget* content)
    {
        if (!content)
            return;
        content->setParent(this);
        static_cast<QVBoxLayout*>(layout())->addWidget(content, 1);
        content->show();
    }

    void SetTitle(const QString& title) { m_pTitle->setText(title); }

    // The panel's place, slid out, next to the strip of the pane's edge.
    QRect TargetRect() const
    {
        Qt::DockWidgetArea edge = m_pPane->GetAutoHideEdge();
        CAutoHideBar* bar = m_pFrame->GetAutoHideBar(edge);
        if (QLayout* frameLayout = m_pFrame->layout())
            frameLayout->activate();
        QRect area = m_pFrame->centralWidget() ? m_pFrame->centralWidget()->geometry() : m_pFrame->rect();
        QRect strip = bar->isVisible() ? bar->geometry() : QRect();
        bool vertical = edge == Qt::LeftDockWidgetArea || edge == Qt::RightDockWidgetArea;
        QSize minimum = m_pPane->minimumSize();
        // The content's own need, with the panel's frame and margins around it.
        const QMargins margins = contentsMargins() + layout()->contentsMargins();
        const int need = m_pPane->SlideOutNeed(vertical);
        const int needed = need > 0 ? need + (vertical ? margins.left() + margins.right() : margins.top() + margins.bottom()) : 0;
        int limit = vertical ? std::max(120, m_pFrame->width() * 2 / 3) : std::max(80, m_pFrame->height() * 2 / 3);
        int extent = std::clamp(std::max({m_pPane->m_AutoHideExtent, vertical ? minimum.width() : minimum.height(), needed}), 80, limit);
        switch (edge) {
        case Qt::RightDockWidgetArea: {
            int right = strip.isValid() ? strip.left() : m_pFrame->width();
            int top = strip.isValid() ? strip.top() : area.top();
            int height = strip.isValid() ? strip.height() : area.height();
            return QRect(right - extent, top, extent, height);
        }
        case Qt::TopDockWidgetArea: {
            int top = strip.isValid() ? strip.bottom() + 1 : area.top();
            return QRect(area.left(), top, area.width(), extent);
        }
        case Qt::BottomDockWidgetArea: {
            int bottom = strip.isValid() ? strip.top() : area.bottom() + 1;
            return QRect(area.left(), bottom - extent, area.width(), extent);
        }
        default: {
            int left = strip.isValid() ? strip.right() + 1 : 0;
            int top = strip.isValid() ? strip.top() : area.top();
            int height = strip.isValid() ? strip.height() : area.height();
            return QRect(left, top, extent, height);
        }
        }
    }

    // The slid-in form of the target: a sliver at the edge.
    QRect CollapsedRect() const
    {
        QRect target = TargetRect();
        switch (m_pPane->GetAutoHideEdge()) {
        case Qt::RightDockWidgetArea: return QRect(target.right(), target.top(), 1, target.height());
        case Qt::TopDockWidgetArea: return QRect(target.left(), target.top(), target.width(), 1);
        case Qt::BottomDockWidgetArea: return QRect(target.left(), target.bottom(), target.width(), 1);
        default: return QRect(target.left(), target.top(), 1, target.height());
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_pFrame && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) &&
            isVisible() && m_pPane->IsSlidOut() && !(m_pPane->m_pAnimation && m_pPane->m_pAnimation->state() == QAbstractAnimation::Running))
            setGeometry(TargetRect());
        return QFrame::eventFilter(watched, event);
    }

protected:
    // The inner edge (the one away from the strip) drags the panel's extent.
    bool OnInnerEdge(const QPoint& at) const
    {
        switch (m_pPane->GetAutoHideEdge()) {
        case Qt::RightDockWidgetArea: return at.x() < kGrip;
        case Qt::TopDockWidgetArea: return at.y() >= height() - kGrip;
        case Qt::BottomDockWidgetArea: return at.y() < kGrip;
        default: return at.x() >= width() - kGrip;
        }
    }
    bool Vertical() const
    {
        return m_pPane->GetAutoHideEdge() == Qt::LeftDockWidgetArea || m_pPane->GetAutoHideEdge() == Qt::RightDockWidgetArea;
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        m_Dragging = event->button() == Qt::LeftButton && OnInnerEdge(event->position().toPoint());
        if (!m_Dragging) {
            QFrame::mousePressEvent(event);
            return;
        }
        m_DragFrom = event->globalPosition().toPoint();
        m_DragExtent = Vertical() ? width() : height();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_Dragging) {
            QPoint at = event->position().toPoint();
            if (OnInnerEdge(at))
                setCursor(Vertical() ? Qt::SizeHorCursor : Qt::SizeVerCursor);
            else
                unsetCursor();
            QFrame::mouseMoveEvent(event);
            return;
        }
        // The extent grows by the way the pointer went away from the strip.
        QPoint moved = event->globalPosition().toPoint() - m_DragFrom;
        int extent;
        switch (m_pPane->GetAutoHideEdge()) {
        case Qt::RightDockWidgetArea: extent = m_DragExtent - moved.x(); break;
        case Qt::TopDockWidgetArea: extent = m_DragExtent + moved.y(); break;
        case Qt::BottomDockWidgetArea: extent = m_DragExtent - moved.y(); break;
        default: extent = m_DragExtent + moved.x(); break;
        }
        // The width the user leaves is the width of the next slide; what the frame's size cut
        // off is not.
        m_pPane->m_AutoHideExtent = std::max(extent, 80);
        setGeometry(TargetRect());
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!m_Dragging)
            QFrame::mouseReleaseEvent(event);
        m_Dragging = false;
    }

private:
    static constexpr int kGrip = 5;  // pixels of the inner edge that drag it
    CDockablePane* m_pPane;
    CMDIFrameWndEx* m_pFrame;
    QLabel* m_pTitle;
    bool m_Dragging = false;
    QPoint m_DragFrom;      // where the drag began (global)
    int m_DragExtent = 0;   // the extent then
};

CDockablePane::CDockablePane()
{
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget* oldFocus, QWidget* newFocus) { OnFocusChanged(oldFocus, newFocus); });
    // A floating pane is a window of its own: the window system does not tie it to the frame's
    // window, so that minimising it leaves the frame where it is.
    QObject::connect(this, &QDockWidget::topLevelChanged, this, [this](bool floating) {
        if (floating)
            MakeFloatingWindowOwn();
    });
}

void CDockablePane::MakeFloatingWindowOwn()
{
    if (!isFloating() || m_bAutoHide)
        return;
    // A drag that made the pane float holds the mouse: the window is made anew once it ends.
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        QTimer::singleShot(kDragPoll, this, [this] { MakeFloatingWindowOwn(); });
        return;
    }
    // Qt makes a floating pane a tool window, which the X11 window managers keep with the frame's
    // window group (transient for it, of the utility type) and minimise with it: a plain window,
    // with the hints the pane had, is one of its own.
    const Qt::WindowFlags flags = windowFlags();
    const bool retype = (flags & Qt::WindowType_Mask) == Qt::Tool;
    const bool shown = isVisible();
    const QRect frame = geometry();
    if (retype)
        setWindowFlags((flags & ~Qt::WindowType_Mask) | Qt::Window);
    winId();
    if (QWindow* window = windowHandle())
        window->setTransientParent(nullptr);
    if (retype) {
        setGeometry(frame);
        if (shown)
            show();
    }
}

CDockablePane::~CDockablePane()
{
    // The strips forget the pane by its destroyed signal.
    if (m_pAnimation)
        m_pAnimation->stop();
    delete m_pPanel.data();  // with the content it holds while auto-hidden
}

BOOL CDockablePane::CreatePane(CMDIFrameWndEx* frame, const char* caption, UINT paneId, const char* objectName, QSize size,
                               bool closeButton)
{
    if (!frame || m_pFrame)
        return FALSE;
    m_pFrame = frame;
    m_nPaneId = paneId;
    m_bCloseButton = closeButton;
    setParent(frame);
    setObjectName(QString::fromLatin1(objectName ? objectName : ""));
    setWindowTitle(FromWindows1252(caption));
    QDockWidget::DockWidgetFeatures features = QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable;
    if (closeButton)
        features |= QDockWidget::DockWidgetClosable;
    setFeatures(features);
    setAllowedAreas(Qt::AllDockWidgetAreas);
    if (size.isValid())
        resize(size);
    m_InitialSize = size;
    m_AutoHideExtent = size.isValid() ? size.width() : 200;
    m_pPanel = new CAutoHidePanel(this, frame);
    m_pAnimation = new QPropertyAnimation(m_pPanel, "geometry", m_pPanel);
    m_pAnimation->setDuration(150);
    QObject::connect(m_pAnimation, &QPropertyAnimation::finished, m_pPanel, [this] {
        if (!IsSlidOut())
            m_pPanel->hide();
    });
    QObject::connect(this, &QWidget::windowTitleChanged, m_pPanel, [this](const QString& title) {
        m_pPanel->SetTitle(title);
        for (CAutoHideBar* bar : m_pFrame->findChildren<CAutoHideBar*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (QToolButton* button = bar->GetButton(this))
                button->setText(title);
        }
    });
    MarkCreated(false);
    hide();
    return TRUE;
}

void CDockablePane::SetContent(QWidget* content)
{
    m_pContent = content;
    if (m_bAutoHide && m_pPanel)
        m_pPanel->TakeContent(content);
    else
        setWidget(content);
}

void CDockablePane::SetMinSize(QSize size)
{
    setMinimumSize(size);
}

void CDockablePane::SetAutoHideMode(BOOL on, Qt::DockWidgetArea edge)
{
    if (!m_pFrame || !m_pPanel)
        return;
    if (edge != Qt::LeftDockWidgetArea && edge != Qt::RightDockWidgetArea && edge != Qt::TopDockWidgetArea &&
        edge != Qt::BottomDockWidgetArea)
        edge = Qt::LeftDockWidgetArea;
    if (on) {
        if (m_bAutoHide) {
            if (edge != m_Edge) {
                m_pFrame->GetAutoHideBar(m_Edge)->RemovePane(this);
                m_Edge = edge;
                m_pFrame->GetAutoHideBar(edge)->AddPane(this);
                if (m_bSlidOut)
                    m_pPanel->setGeometry(m_pPanel->TargetRect());
            }
            return;
        }
        bool vertical = edge == Qt::LeftDockWidgetArea || edge == Qt::RightDockWidgetArea;
        // A pane squeezed in its dock area keeps the extent it was made with: slid out it opens
        // readable; the user sizes it on the panel's inner edge.
        if (m_bSized && isVisible()) {
            int initial = m_InitialSize.isValid() ? (vertical ? m_InitialSize.width() : m_InitialSize.height()) : 0;
            m_AutoHideExtent = std::max(vertical ? width() : height(), initial);
        }
        if (isFloating())
            setFloating(false);
        m_bAutoHide = true;
        m_bSlidOut = false;
        m_Edge = edge;
        m_pFrame->removeDockWidget(this);
        m_pPanel->TakeContent(m_pContent);
        m_pFrame->GetAutoHideBar(edge)->AddPane(this);
    } else {
        if (!m_bAutoHide)
            return;
        m_pAnimation->stop();
        m_pPanel->hide();
        m_bAutoHide = false;
        m_bSlidOut = false;
        m_pFrame->GetAutoHideBar(m_Edge)->RemovePane(this);
        m_Edge = edge;
        if (m_pContent)
            setWidget(m_pContent);
        m_pFrame->addDockWidget(edge, this);
        show();
    }
    NotifyVisibility();
}

void CDockablePane::Slide(BOOL slideOut, BOOL useTimer)
{
    if (!m_bAutoHide || !m_pPanel)
        return;
    m_pAnimation->stop();
    if (slideOut) {
        m_pFrame->SlideInOthers(m_Edge, this);
        m_bSlidOut = true;
        QRect target = m_pPanel->TargetRect();
        m_pPanel->raise();
        if (useTimer) {
            m_pPanel->setGeometry(m_pPanel->CollapsedRect());
            m_pPanel->show();
            m_pAnimation->setStartValue(m_pPanel->geometry());
            m_pAnimation->setEndValue(target);
            m_pAnimation->start();
        } else {
            m_pPanel->setGeometry(target);
            m_pPanel->show();
        }
    } else {
        m_bSlidOut = false;
        if (useTimer && m_pPanel->isVisible()) {
            m_pAnimation->setStartValue(m_pPanel->geometry());
            m_pAnimation->setEndValue(m_pPanel->CollapsedRect());
            m_pAnimation->start();  // hides the panel when it ends
        } else {
            m_pPanel->hide();
        }
    }
    NotifyVisibility();
}

void CDockablePane::ShowPane(BOOL show, BOOL /*delay*/, BOOL activate)
{
    if (m_bAutoHide) {
        Slide(show, FALSE);
        if (show && activate && m_pContent)
            m_pContent->setFocus();
        return;
    }
    setVisible(show != FALSE);
    if (show && activate) {
        raise();
        if (m_pContent)
            m_pContent->setFocus();
    }
}

BOOL CDockablePane::IsPaneVisible() const
{
    return m_bAutoHide ? m_bSlidOut : !isHidden();
}

void CDockablePane::OnPressCloseButton()
{
    if (!m_pFrame || !m_pFrame->OnCloseDockingPane(this))
        return;
    if (m_bAutoHide)
        Slide(FALSE, FALSE);
    else
        hide();
}

void CDockablePane::closeEvent(QCloseEvent* event)
{
    // The frame decides; a pane never closes by itself.
    event->ignore();
    OnPressCloseButton();
}

void CDockablePane::showEvent(QShowEvent* event)
{
    CWndT<QDockWidget>::showEvent(event);
    NotifyVisibility();
}

void CDockablePane::resizeEvent(QResizeEvent* event)
{
    CWndT<QDockWidget>::resizeEvent(event);
    if (isVisible() && !m_bAutoHide)
        m_bSized = true;
}

void CDockablePane::hideEvent(QHideEvent* event)
{
    CWndT<QDockWidget>::hideEvent(event);
    NotifyVisibility();
}

void CDockablePane::NotifyVisibility()
{
    if (m_pFrame && m_bAutoHide) {
        if (QToolButton* button = m_pFrame->GetAutoHideBar(m_Edge)->GetButton(this))
            button->setChecked(m_bSlidOut);
    }
    bool visible = IsPaneVisible() != FALSE;
    if (visible == m_bLastVisible)
        return;
    m_bLastVisible = visible;
    OnPaneVisibilityChanged(visible);
}

void CDockablePane::OnFocusChanged(QWidget* oldFocus, QWidget* newFocus)
{
    // A slid-out pane slides in when the focus moves from it to another window part.
    if (!IsSlidOut() || !m_pPanel || !oldFocus || !newFocus)
        return;
    if (!m_pPanel->isAncestorOf(oldFocus) || m_pPanel->isAncestorOf(newFocus))
        return;
    if (QToolButton* button = m_pFrame->GetAutoHideBar(m_Edge)->GetButton(this); button == newFocus)
        return;
    if (newFocus->window() != m_pFrame)
        return;  // a dialog or box over the frame
    Slide(FALSE, TRUE);
}
