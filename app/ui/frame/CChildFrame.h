// The frame of one panel window: a tab of the main window's document area. Creating, closing and
// switching between panel windows are the document area's.
#pragma once

#include "platform/ui/CMDIChildWndEx.h"

class CChildFrame : public CMDIChildWndEx {
public:
    CChildFrame();
};
