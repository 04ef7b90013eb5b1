// The context menus of the panel displays as data: each menu's items with the codes they give,
// the command ids that carry the codes, and the menus shown as Qt popup menus whose items run the
// view's command of their id.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/ui/panel/PanelMenuCodes.h"
#include "platform/base/Types.h"

class QMenu;
class QWidget;

struct PANEL_MENU_ENTRY {
    enum class Type { Item, Separator, Popup };
    Type Kind = Type::Item;
    std::string Text;        // 8-bit
    int Code = 0;            // the item code of an item
    bool Enabled = true;
    bool Greyed = false;     // shown greyed but still chosen by its command
    std::vector<PANEL_MENU_ENTRY> Children;  // the items of a popup
};

struct PANEL_MENU {
    int Id = 0;
    std::vector<PANEL_MENU_ENTRY> Entries;
};

// Where the arranger's names come from (empty functions: no names).
struct PANEL_MENU_NAMES {
    // The reverb type names of the tone parts' reverb in type order.
    std::function<std::vector<std::string>()> ToneReverbTypes;
    // The chorus type names of the tone parts' chorus in type order.
    std::function<std::vector<std::string>()> ToneChorusTypes;
    // The MFX types by submenu: for each submenu caption the type numbers and names it lists.
    std::function<std::vector<std::pair<int, std::string>>(const char* group)> MfxTypes;
    // The MFX type at the end of the top level of menu 565 (0: none) and its name.
    std::function<std::pair<int, std::string>()> LastMfxType;
};

// The menu of an id with its items (menus 561, 565 and 567 take the names given); empty Entries for
// an id that names no menu.
PANEL_MENU PanelBuildMenu(int menuId, const PANEL_MENU_NAMES& names = {});
// Fills the five parameter items of menu 764 with the names of control slots 1 to 5 (empty: none):
// items 1 to 4 greyed without a name, item 5 never chosen (greyed with a name, disabled without).
// False when no slot has a name (no menu is shown then).
bool PanelFillSlotMenu(PANEL_MENU* menu, const std::string names[5]);
// Every menu id of the tables.
const std::vector<int>& PanelMenuIds();

// The item code of a command id (false: not a menu command).
bool PanelMenuCodeOfCommand(UINT id, int* code);
// The command id that an item of the menu carries for its code (menu 764 has ids of its own).
UINT PanelMenuCommandOfCode(int menuId, int code);

// A popup menu of the entries, owned by parent; each item runs command(id of its code).
QMenu* PanelMakeQMenu(const PANEL_MENU& menu, QWidget* parent, const std::function<void(UINT)>& command);
// The captions of the MFX type submenus of menu 565, in their order.
const std::vector<const char*>& PanelMfxGroups();
