// Ties CWnd to a Qt widget class: CStatic is CWndT<QLabel>, CDialog is CWndT<QDialog>, a plain
// window CWndT<QWidget>. Paint events run OnEraseBkgnd (top-level windows) and OnPaint.
#pragma once

#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include "platform/gdi/CDC.h"
#include "platform/ui/CWnd.h"

template <class QtBase>
class CWndT : public QtBase, public CWnd {
public:
    explicit CWndT(QWidget* parent = nullptr) : QtBase(parent), CWnd(this) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        bool outerPainting = m_bPainting;
        m_bPainting = true;
        if (this->isWindow()) {
            QPainter painter(this);
            CDC dc(&painter);
            OnEraseBkgnd(&dc);
        }
        QPaintEvent* outer = m_pPaintEvent;
        m_pPaintEvent = event;
        OnPaint();
        m_pPaintEvent = outer;
        m_bPainting = outerPainting;
    }

    void DefaultPaint() override
    {
        if (m_pPaintEvent)
            QtBase::paintEvent(m_pPaintEvent);
    }

private:
    QPaintEvent* m_pPaintEvent = nullptr;
};

// The painter of a CPaintDC, made before its CDC base.
struct PaintDCPainter {
    explicit PaintDCPainter(QWidget* widget) : m_WidgetPainter(widget) {}
    QPainter m_WidgetPainter;
};

// A DC for painting a window in its OnPaint.
class CPaintDC : private PaintDCPainter, public CDC {
public:
    explicit CPaintDC(CWnd* window) : PaintDCPainter(window->GetWidget()), CDC(&m_WidgetPainter) {}
};
