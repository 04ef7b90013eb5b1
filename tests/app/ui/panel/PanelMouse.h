// The mouse on a panel view in panel units (converted with the view's zoom and scroll position),
// as its viewport gets it, and the item of a context menu it opened.
#pragma once

#include <functional>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>

#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/PanelDrawing.h"

inline QPoint PanelWindowPoint(CMiruvoView* view, int x, int y)
{
    const CPoint scroll = view->GetScrollPosition();
    return QPoint(PanelScale(x, view->GetZoom()) - scroll.x, PanelScale(y, view->GetZoom()) - scroll.y);
}

inline void PanelPressAt(CMiruvoView* view, QPoint window)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(window), view->viewport()->mapToGlobal(QPointF(window)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &press);
}

inline void PanelReleaseAt(CMiruvoView* view, QPoint window)
{
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(window), view->viewport()->mapToGlobal(QPointF(window)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &release);
}

inline void PanelMove(CMiruvoView* view, int x, int y)
{
    const QPoint window = PanelWindowPoint(view, x, y);
    QMouseEvent move(QEvent::MouseMove, QPointF(window), view->viewport()->mapToGlobal(QPointF(window)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
}

// A move with no button held.
inline void PanelPlainMove(CMiruvoView* view, int x, int y)
{
    const QPoint window = PanelWindowPoint(view, x, y);
    QMouseEvent move(QEvent::MouseMove, QPointF(window), view->viewport()->mapToGlobal(QPointF(window)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
}

inline void PanelPress(CMiruvoView* view, int x, int y)
{
    PanelPressAt(view, PanelWindowPoint(view, x, y));
}

inline void PanelRelease(CMiruvoView* view, int x, int y)
{
    PanelReleaseAt(view, PanelWindowPoint(view, x, y));
}

// Drags the knob as the mouse does: a press dx panel units beside its centre, a move of dy (up for
// a negative dy), the release there; `between` runs after the press and after the move.
inline void PanelDragKnob(CMiruvoView* view, const CPanelKnob* knob, int dx, int dy,
                          const std::function<void()>& between = {})
{
    int x = 0, y = 0, w = 0, h = 0;
    knob->GetBounds(&x, &y, &w, &h);
    const int cx = x + w / 2 + dx;
    const int cy = y + h / 2;
    PanelPress(view, cx, cy);
    if (between)
        between();
    PanelMove(view, cx, cy + dy);
    if (between)
        between();
    PanelRelease(view, cx, cy + dy);
}

inline void PanelClick(CMiruvoView* view, int x, int y)
{
    PanelPress(view, x, y);
    PanelRelease(view, x, y);
}

// The action of an item of the menu with the text (submenus searched), or null.
inline QAction* PanelMenuItem(QMenu* menu, const QString& text)
{
    if (!menu)
        return nullptr;
    for (QAction* action : menu->actions()) {
        if (action->menu()) {
            if (QAction* found = PanelMenuItem(action->menu(), text))
                return found;
        } else if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

// A press at (x, y) opens the display's menu, the release goes to the open menu, and the item with
// the text is chosen; false when no menu opened or it has no such item (the menu is closed then).
inline bool PanelChooseItem(CMiruvoView* view, int x, int y, const QString& text)
{
    PanelPress(view, x, y);
    QMenu* menu = view->GetOpenMenu();
    PanelRelease(view, x, y);
    QAction* action = PanelMenuItem(menu, text);
    if (!action) {
        if (menu)
            menu->close();
        return false;
    }
    action->trigger();
    menu->close();
    return true;
}

// Chooses the item in the menu of the display (pressed at its centre).
inline bool ChooseInDisplayMenu(CMiruvoView* view, const CPanelDisplay* display, const QString& item)
{
    if (!display)
        return false;
    const RECT& area = display->GetRedrawRect();
    return PanelChooseItem(view, (area.left + area.right) / 2, (area.top + area.bottom) / 2, item);
}
