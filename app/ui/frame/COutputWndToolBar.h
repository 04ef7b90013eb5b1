// The toolbar of the MIDI monitor pane (661): the monitor switches, hide, clear, colours, number
// format and auto-scroll. Its buttons' states come from the pane that owns it.
#pragma once

#include "platform/ui/CToolBar.h"

class COutputWnd;

class COutputWndToolBar : public CToolBar {
public:
    explicit COutputWndToolBar(COutputWnd* pane);
};
