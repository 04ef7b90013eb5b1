/*
 * Answers Win32 queries for system colours and dialog units from Qt's current palette and font.
 * Both functions first check for a GUI application and use fixed or default values without one, so
 * they also work in a process that has no windows.
 */
#include "platform/ui/SystemMetrics.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPalette>

#include <algorithm>

#include "platform/ui/UiTypes.h"

COLORREF GetSysColor(int index)
{
    // The cast gives null both without an application and with a plain QCoreApplication; a default
    // palette then serves.
    QPalette palette = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::palette() : QPalette();
    switch (index) {
    case COLOR_WINDOW: return FromQColor(palette.color(QPalette::Active, QPalette::Base));
    case COLOR_WINDOWTEXT: return FromQColor(palette.color(QPalette::Active, QPalette::Text));
    case COLOR_HIGHLIGHT: return FromQColor(palette.color(QPalette::Active, QPalette::Highlight));
    case COLOR_HIGHLIGHTTEXT: return FromQColor(palette.color(QPalette::Active, QPalette::HighlightedText));
    case COLOR_BTNFACE: return FromQColor(palette.color(QPalette::Active, QPalette::Button));
    // Grey text is the one colour taken from the disabled group.
    case COLOR_GRAYTEXT: return FromQColor(palette.color(QPalette::Disabled, QPalette::Text));
    case COLOR_BTNTEXT: return FromQColor(palette.color(QPalette::Active, QPalette::ButtonText));
    default: return RGB(0, 0, 0);
    }
}

LONG GetDialogBaseUnits()
{
    // The shift binds before the OR: width 8 and height 16 give 0x00100008.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 8 | 16 << 16;
    QFontMetrics metrics(QApplication::font());
    int width = std::max(1, metrics.averageCharWidth());
    int height = std::max(1, metrics.height());
    // A width of 7 and a height of 15 pack to 0x000F0007.
    return static_cast<LONG>((width & 0xFFFF) | (height & 0xFFFF) << 16);
}
