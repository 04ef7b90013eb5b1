// The context menus of the Part, Track and Table View panes: their items by menu id, and the menu
// made for a command target (items bound to its command table, their states from its update
// handlers).
#pragma once

#include <vector>

#include "platform/base/Types.h"

class CCmdTarget;
class QMenu;
class QWidget;

struct VIEW_MENU_ITEM {
    UINT Id;           // 0: a separator, or a submenu when Text is set
    const char* Text;
    int Level;         // 0 the menu, 1 inside the submenu opened by the last Id 0 item with text
};

// The items of a menu id; empty for an unknown id.
std::vector<VIEW_MENU_ITEM> GetViewMenuItems(UINT menuId);
// A menu of the id whose items run the target's commands; its states are updated before it is
// returned. Owned by parent (deleted when closed). Null for an unknown id.
QMenu* MakeViewMenu(UINT menuId, CCmdTarget* target, QWidget* parent);
