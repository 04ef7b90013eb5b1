/*
 * Finds a document window's frame by walking up its parents at each call, so no stored frame
 * pointer has to follow a change of parent.
 */
#include "platform/ui/CMDIChildWndEx.h"

#include "platform/ui/CMDIFrameWndEx.h"

CMDIChildWndEx::CMDIChildWndEx()
{
    setAttribute(Qt::WA_DeleteOnClose);
}

CMDIFrameWndEx* CMDIChildWndEx::GetMDIFrame() const
{
    for (QWidget* parent = parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* frame = dynamic_cast<CMDIFrameWndEx*>(parent))
            return frame;
    }
    return nullptr;
}

void CMDIChildWndEx::MDIActivate()
{
    if (CMDIFrameWndEx* frame = GetMDIFrame())
        frame->MDIActivate(this);
}
