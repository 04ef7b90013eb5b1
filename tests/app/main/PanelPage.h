// A panel page of an instrument in the started program: opened, its window sized so that the
// whole page shows, laid out and drawn once.
#pragma once

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/CPanelValue.h"
#include "app/ui/panel/CPanelWindows.h"
#include "app/ui/panel/PanelDrawing.h"
#include "platform/thread/UIThread.h"

// Null when the page cannot be had.
inline CMiruvoView* OpenPanelPage(CPanelWindows* panels, int instrumentId, int kind, int part, int subPart = -1)
{
    if (!panels)
        return nullptr;
    panels->OpenInstrumentPage(instrumentId, kind, part, subPart);
    for (int i = 0; i < 5; ++i) {
        PumpUIThread();
        QApplication::processEvents();
    }
    CMiruvoView* view = panels->FindInstrumentView(instrumentId, kind, part, subPart);
    if (view) {
        view->parentWidget()->resize(1300, 900);
        view->BindPage();
        QImage image(view->viewport()->size(), QImage::Format_RGB32);
        view->viewport()->render(&image);
    }
    return view;
}

// A press and release of the left button at a panel point of the view, as the mouse gives them.
inline void ClickPanel(CMiruvoView* view, int x, int y)
{
    const CPoint scroll = view->GetScrollPosition();
    const QPoint at(PanelScale(x, view->GetZoom()) - scroll.x, PanelScale(y, view->GetZoom()) - scroll.y);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(at), view->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    }
}

// The view's viewport drawn anew, as the user sees it now.
inline QImage RenderPanel(CMiruvoView* view)
{
    view->InvalidatePanel();
    QApplication::processEvents();
    QImage image(view->viewport()->size(), QImage::Format_RGB32);
    view->viewport()->render(&image);
    return image;
}

// The pixels of a panel rectangle of the drawn view for which the test holds.
template <typename Test>
int CountPanelPixels(const QImage& image, CMiruvoView* view, const RECT& r, Test test)
{
    const CPoint scroll = view->GetScrollPosition();
    const double z = view->GetZoom();
    int count = 0;
    for (int y = PanelScale(r.top, z) - scroll.y; y < PanelScale(r.bottom, z) - scroll.y; ++y)
        for (int x = PanelScale(r.left, z) - scroll.x; x < PanelScale(r.right, z) - scroll.x; ++x)
            count += image.valid(x, y) && test(image.pixelColor(x, y)) ? 1 : 0;
    return count;
}

// The value of a part's table entry as the pages read it (the table the part plays); -1 when it
// cannot be read.
inline int PartTableValue(CInstrument* instrument, int part, int entry)
{
    CPanelValue value;
    value.BindPart(instrument, part, PANEL_SUBPART_ACTIVE, entry);
    int v = -1;
    value.Read(&v);
    return v;
}
