// What the settings dialogs decide, apart from their windows: the screen-size presets and the
// factor of "User defined", the arranger choice of the global settings, the controllers' box
// texts, and the device check of the instrument and controller settings.
#pragma once

#include "platform/base/CString.h"

class CWorkspaceSettings;

// The screen sizes in the order of their list, with their presets.
struct SCREEN_SIZE_ITEM {
    const char* Text;
    int Preset;
};
constexpr int SCREEN_SIZE_ITEMS = 7;
extern const SCREEN_SIZE_ITEM ScreenSizeItems[SCREEN_SIZE_ITEMS];
// The preset whose factor the user types.
constexpr int SCREEN_SIZE_USER_DEFINED = 4;

// The factor as shown ("%.2lf").
CString ScreenSizeFactorText(double factor);
// The per cent of a typed factor, rounded to the nearest (1.15 is 115); false for a text that is
// no number or lies outside 0.5 to 2.0.
bool ScreenSizeFactorPercent(const char* text, int* percent);

// The arranger list: item data 15000 + the model id (QL-3, QL-4m, QL-6 in this order), then none.
constexpr int ARRANGER_ITEM_OFFSET = 15000;
constexpr int ARRANGER_ITEM_NONE = 14880;
constexpr int ARRANGER_ITEMS = 4;
extern const int ArrangerItems[ARRANGER_ITEMS];
// The item of the first enabled QL of the settings (QL-4m, QL-3, QL-6), none without one.
int ArrangerItemOfSettings(const CWorkspaceSettings& settings);
// Enables exactly the QL of the item (none: all three disabled).
void SelectArrangerItem(CWorkspaceSettings* settings, int item);

// The check box of controller number (1 to 3): the first 32 characters of its name, or
// "Controller %d" without one.
CString ControllerBoxText(const CString& name, int number);

// Errors of the settings dialogs' device check.
constexpr int SETTINGS_DEVICES_OK = 0;
constexpr int SETTINGS_DEVICES_OUT_MISSING = 1;  // OUT missing (or both)
constexpr int SETTINGS_DEVICES_IN_MISSING = 2;

struct SETTINGS_DEVICE_CHECK {
    int Error = SETTINGS_DEVICES_OK;
    const char* Text = nullptr;  // the box, none without an error
};
// The check when the user confirms (OK: the longer texts that ask for a choice) or cancels.
SETTINGS_DEVICE_CHECK CheckSettingsDevices(bool outMissing, bool inMissing, bool confirming);
// The check of a controller (IN only, one text for OK and Cancel).
SETTINGS_DEVICE_CHECK CheckControllerDevice(bool inMissing);
