// The base of a document's view: a window with a drawing area (the viewport of a scroll area) that
// paints through OnDraw with a device context, and hands mouse buttons, moves and size changes to
// its handlers in client coordinates. It belongs to one document (CDocument) and sits in a frame
// window (a CMDIChildWndEx of the document area), which its document template made with it.
#pragma once

#include <QAbstractScrollArea>

#include "platform/gdi/CDC.h"
#include "platform/gdi/CPoint.h"
#include "platform/ui/CWndT.h"

class CDocument;
class CMDIChildWndEx;

// Mouse-button states of the handlers' flags.
constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;

class CView : public CWndT<QAbstractScrollArea> {
public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    // The frame window that holds the view, or null.
    CMDIChildWndEx* GetParentFrame() const;
    // Repaints a client area (a null rectangle: all of it).
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);

    // Called once after the view, its frame and its document are made.
    virtual void OnInitialUpdate() {}

protected:
    // Draws the view; the device context is in the coordinates of the drawing (scrolled views
    // shift it by the scroll position).
    virtual void OnDraw(CDC* dc) = 0;
    virtual void OnLButtonDown(UINT /*flags*/, CPoint /*point*/) {}
    virtual void OnLButtonUp(UINT /*flags*/, CPoint /*point*/) {}
    virtual void OnMouseMove(UINT /*flags*/, CPoint /*point*/) {}
    virtual void OnSize(UINT /*type*/, int /*cx*/, int /*cy*/) {}
    // The offset of the drawing's origin in client coordinates (0, 0 unless scrolled).
    virtual QPoint DrawingOffset() const { return QPoint(0, 0); }

    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class CDocument;
    static UINT FlagsOf(const QMouseEvent* event);
    void PaintViewport(QPaintEvent* event);

    CDocument* m_pDocument = nullptr;
};
