// The base of a window in the document area of a CMDIFrameWndEx: one tab of that area, labelled
// with the window's title. Closing the window (its tab's close button) deletes it unless its
// closeEvent refuses.
#pragma once

#include <QWidget>

#include "platform/ui/CWndT.h"

class CMDIFrameWndEx;

class CMDIChildWndEx : public CWndT<QWidget> {
public:
    CMDIChildWndEx();

    // The frame whose document area holds the window, or null.
    CMDIFrameWndEx* GetMDIFrame() const;
    // Makes the window the active tab of its frame.
    void MDIActivate();
};
