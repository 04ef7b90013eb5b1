/*
 * Turns Qt events on the viewport into calls of the view's own handlers. Paint events go through
 * PaintViewport, which shifts the painter by DrawingOffset and calls OnDraw. Mouse events reach
 * the button and move handlers in unshifted client coordinates, then go on to the base class. A
 * resize is passed on as OnSize. On destruction the view takes itself off its document.
 */
#include "platform/ui/CView.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include "platform/ui/CDocument.h"
#include "platform/ui/CMDIChildWndEx.h"

CView::CView()
{
    setFrameShape(QFrame::NoFrame);
    // Without tracking Qt sends moves only while a button is held.
    viewport()->setMouseTracking(true);
}

CView::~CView()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

CMDIChildWndEx* CView::GetParentFrame() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* frame = dynamic_cast<CMDIChildWndEx*>(w))
            return frame;
    }
    return nullptr;
}

void CView::InvalidateRect(const RECT* rect, BOOL)
{
    if (!rect) {
        viewport()->update();
        return;
    }
    if (rect->right > rect->left && rect->bottom > rect->top)
        viewport()->update(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
}

bool CView::viewportEvent(QEvent* event)
{
    // Returning true here keeps the base class from handling the paint as well.
    if (event->type() == QEvent::Paint) {
        PaintViewport(static_cast<QPaintEvent*>(event));
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void CView::PaintViewport(QPaintEvent* event)
{
    // Restoring the earlier value rather than false keeps the flag up for an outer paint when
    // paints nest.
    bool outer = m_bPainting;
    m_bPainting = true;
    QPainter painter(viewport());
    painter.setClipRegion(event->region());
    const QPoint offset = DrawingOffset();
    painter.translate(offset);
    CDC dc(&painter);
    OnDraw(&dc);
    m_bPainting = outer;
}

UINT CView::FlagsOf(const QMouseEvent* event)
{
    // On a release Qt has already dropped the released button from buttons(), so OnLButtonUp gets
    // flags without MK_LBUTTON.
    UINT flags = 0;
    if (event->buttons() & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (event->buttons() & Qt::RightButton)
        flags |= MK_RBUTTON;
    return flags;
}

void CView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(FlagsOf(event), CPoint(event->position().toPoint()));
    QAbstractScrollArea::mousePressEvent(event);
}

void CView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(FlagsOf(event), CPoint(event->position().toPoint()));
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void CView::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(FlagsOf(event), CPoint(event->position().toPoint()));
    QAbstractScrollArea::mouseMoveEvent(event);
}

void CView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The viewport is the client area, so space taken by scroll bars is not counted.
    OnSize(0, viewport()->width(), viewport()->height());
}
