// The images of the main window's commands (toolbar buttons, menus), of the panes and of the MIDI
// monitor's rows, drawn in code at every size asked for.
#pragma once

#include <QIcon>

#include "platform/base/Types.h"

// The image of a command id (MainFrameIds.h, the application's commands), or of an icon id
// (IDI_...); a null icon for an id without one.
QIcon FrameIcon(UINT id);
// The 8-bit text of a command of the toolbars: its tool tip and label; "" for an unknown id.
const char* FrameCommandText(UINT id);
