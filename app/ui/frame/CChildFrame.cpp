/*
 * Makes a panel's frame paint its background in the palette's Base colour.
 */
#include "app/ui/frame/CChildFrame.h"

CChildFrame::CChildFrame()
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}
