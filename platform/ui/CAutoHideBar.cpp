/*
 * Builds an edge strip with one button per pane and keeps three parallel vectors in step: the same
 * index gives a pane, its button and the toolbar action that holds the button. AddPane appends to
 * all three and shows the strip; RemovePane erases that index from all three and hides the strip
 * once it is empty. A destroyed pane removes its own button through a signal.
 */
#include "platform/ui/CAutoHideBar.h"

#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>

#include "platform/ui/CDockablePane.h"

namespace {

// A strip button; on the left and right strips its caption runs from top to bottom.
class CAutoHideButton : public QToolButton {
public:
    CAutoHideButton(bool vertical, QWidget* parent) : QToolButton(parent), m_bVertical(vertical)
    {
        setToolButtonStyle(Qt::ToolButtonTextOnly);
        setAutoRaise(false);
        setCheckable(true);
    }

    QSize sizeHint() const override
    {
        // A vertical button swaps the horizontal hint: 60 by 22 becomes 22 by 60, room for the
        // turned caption.
        QSize size = QToolButton::sizeHint();
        return m_bVertical ? size.transposed() : size;
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!m_bVertical) {
            QToolButton::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        QString text = option.text;
        // The style then draws only the frame and state; the caption would otherwise appear
        // unrotated as well.
        option.text.clear();
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
        // Moves the origin to the top right corner, so that after the quarter turn x runs down and
        // y runs left. For a button 22 wide and 60 high, the 60 by 22 text rectangle then covers
        // it exactly.
        painter.translate(width(), 0);
        painter.rotate(90);
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(QRect(0, 0, height(), width()), Qt::AlignCenter, text);
    }

private:
    bool m_bVertical;
};

Qt::ToolBarArea ToolBarAreaOf(Qt::DockWidgetArea edge)
{
    switch (edge) {
    case Qt::RightDockWidgetArea: return Qt::RightToolBarArea;
    case Qt::TopDockWidgetArea: return Qt::TopToolBarArea;
    case Qt::BottomDockWidgetArea: return Qt::BottomToolBarArea;
    default: return Qt::LeftToolBarArea;
    }
}

}  // namespace

CAutoHideBar::CAutoHideBar(Qt::DockWidgetArea edge, QWidget* parent) : QToolBar(parent), m_Edge(edge)
{
    setMovable(false);
    setFloatable(false);
    setAllowedAreas(ToolBarAreaOf(edge));
    bool vertical = edge == Qt::LeftDockWidgetArea || edge == Qt::RightDockWidgetArea;
    setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
    setContextMenuPolicy(Qt::PreventContextMenu);
    // A main window's popup menu lists toolbars by this action; hidden, it offers no way to switch
    // the strip off.
    toggleViewAction()->setVisible(false);
    hide();
}

void CAutoHideBar::AddPane(CDockablePane* pane)
{
    if (!pane || HasPane(pane))
        return;
    bool vertical = m_Edge == Qt::LeftDockWidgetArea || m_Edge == Qt::RightDockWidgetArea;
    auto* button = new CAutoHideButton(vertical, this);
    button->setText(pane->windowTitle());
    button->setIcon(pane->windowIcon());
    QObject::connect(button, &QToolButton::clicked, pane, [pane] { pane->Slide(!pane->IsSlidOut(), TRUE); });
    // When this signal arrives the pane is already partly destroyed, so RemovePane may only
    // compare the pointer, not use it. After an earlier removal it finds no match and changes no
    // entry.
    QObject::connect(pane, &QObject::destroyed, this, [this, pane] { RemovePane(pane); });
    m_Actions.push_back(addWidget(button));
    m_Panes.push_back(pane);
    m_Buttons.push_back(button);
    show();
}

void CAutoHideBar::RemovePane(CDockablePane* pane)
{
    for (size_t i = 0; i < m_Panes.size(); ++i) {
        if (m_Panes[i] != pane)
            continue;
        removeAction(m_Actions[i]);
        delete m_Actions[i];  // and the button it holds
        auto at = static_cast<std::ptrdiff_t>(i);
        m_Panes.erase(m_Panes.begin() + at);
        m_Buttons.erase(m_Buttons.begin() + at);
        m_Actions.erase(m_Actions.begin() + at);
        break;
    }
    if (m_Panes.empty())
        hide();
}

bool CAutoHideBar::HasPane(const CDockablePane* pane) const
{
    return GetButton(pane) != nullptr;
}

QToolButton* CAutoHideBar::GetButton(const CDockablePane* pane) const
{
    for (size_t i = 0; i < m_Panes.size(); ++i) {
        if (m_Panes[i] == pane)
            return m_Buttons[i];
    }
    return nullptr;
}
