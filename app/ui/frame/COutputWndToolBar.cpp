/*
 * Builds the monitor pane's fixed toolbar in one go: the button row is loaded first, with the pane
 * handed to the loader, and the icons are set afterwards on the actions that the loading made.
 */
#include "app/ui/frame/COutputWndToolBar.h"

#include "app/ui/frame/COutputWnd.h"
#include "app/ui/frame/FrameIcons.h"
#include "app/ui/frame/MainFrameIds.h"

COutputWndToolBar::COutputWndToolBar(COutputWnd* pane) : CToolBar(pane)
{
    setObjectName(QStringLiteral("MonitorToolBar"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    static const std::vector<UINT> buttons = {
        ID_MONITOR_MIDI_OUT, ID_MONITOR_MIDI_IN, ID_SEPARATOR, ID_OUTPUT_HIDE, ID_SEPARATOR, ID_OUTPUT_CLEAR,
        ID_OUTPUT_COLOURS_TOGGLE, ID_SEPARATOR, ID_OUTPUT_FORMAT_TOGGLE, ID_OUTPUT_AUTO_SCROLL_TOGGLE};
    LoadToolBar(IDR_OUTPUT_TOOLBAR, buttons, pane, &FrameCommandText);
    for (UINT id : GetButtonIds()) {
        // An id for which FindButton gives null is passed over.
        if (QAction* action = FindButton(id))
            action->setIcon(FrameIcon(id));
    }
}
