/*
 * Turns choices and typed texts of the settings dialogs into stored values and back, without
 * touching a window. The arranger functions translate between list item data and the model in the
 * settings, and the device checks return an error code with the text to show. Nothing is kept here
 * between calls.
 */
#include "app/application/SettingsDialogRules.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/InstrumentIds.h"

// The presets do not follow the list positions: the first line carries 5, the third 0. Look up the
// preset of a selected line here instead of using its index.
const SCREEN_SIZE_ITEM ScreenSizeItems[SCREEN_SIZE_ITEMS] = {
    {" 2400 x 1600 Pixel", 5}, {" 1800 x 1200 Pixel", 6}, {" 1200 x  800 Pixel", 0}, {" 1024 x  768 Pixel", 1},
    {"  800 x  600 Pixel", 2}, {"  600 x  400 Pixel", 3}, {" User defined  ", 4},
};

// The order shown differs from the order of the ids: 15002, 15001, 15003, then 14880 for none.
const int ArrangerItems[ARRANGER_ITEMS] = {ARRANGER_ITEM_OFFSET + 2, ARRANGER_ITEM_OFFSET + 1,
                                           ARRANGER_ITEM_OFFSET + 3, ARRANGER_ITEM_NONE};

CString ScreenSizeFactorText(double factor)
{
    CString text;
    text.Format("%.2lf", factor);
    return text;
}

bool ScreenSizeFactorPercent(const char* text, int* percent)
{
    if (!text)
        return false;
    std::string trimmed(text);
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t'))
        trimmed.pop_back();
    char* end = nullptr;
    const double factor = std::strtod(trimmed.c_str(), &end);
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    // A blank text, trailing letters, and "inf" or "nan" are refused here. The finite test is
    // needed because a NaN would pass both range comparisons. On false the caller's percent keeps
    // its value.
    if (trimmed.empty() || !end || *end != '\0' || !std::isfinite(factor) || factor < 0.5 || factor > 2.0)
        return false;
    // Rounding matters: 1.15 * 100.0 is slightly below 115 in binary, and a plain cast would give
    // 114.
    if (percent)
        *percent = static_cast<int>(std::lround(factor * 100.0));
    return true;
}

int ArrangerItemOfSettings(const CWorkspaceSettings& settings)
{
    const int model = settings.GetActiveQLModel();
    return model >= 1 && model <= 3 ? ARRANGER_ITEM_OFFSET + model : ARRANGER_ITEM_NONE;
}

void SelectArrangerItem(CWorkspaceSettings* settings, int item)
{
    if (settings)
        settings->SelectQLModel(item == ARRANGER_ITEM_NONE ? INSTRUMENT_NONE : item - ARRANGER_ITEM_OFFSET);
}

CString ControllerBoxText(const CString& name, int number)
{
    CString text;
    if (name.IsEmpty())
        text.Format("Controller %d", number);
    else
        text = name.Left(32);
    return text;
}

SETTINGS_DEVICE_CHECK CheckSettingsDevices(bool outMissing, bool inMissing, bool confirming)
{
    SETTINGS_DEVICE_CHECK check;
    // Both missing must be tested first, or the text for OUT alone would appear; the code is the
    // same for both.
    if (outMissing && inMissing) {
        check.Error = SETTINGS_DEVICES_OUT_MISSING;
        check.Text = confirming ? "MIDI devices not selected.\nError in configuration!\n\nPlease select the MIDI "
                                  "devices\nbefore you continue!"
                                : "MIDI devices not selected.\nError in configuration!";
    } else if (outMissing) {
        check.Error = SETTINGS_DEVICES_OUT_MISSING;
        check.Text = confirming ? "MIDI OUT device not selected.\nError in configuration!\n\nPlease select a MIDI OUT "
                                  "device!"
                                : "MIDI OUT device not selected.\nError in configuration!";
    } else if (inMissing) {
        check.Error = SETTINGS_DEVICES_IN_MISSING;
        check.Text = confirming ? "MIDI IN device not selected.\nError in configuration!\n\nPlease select a MIDI IN "
                                  "device!"
                                : "MIDI IN device not selected.\nError in configuration!";
    }
    return check;
}

SETTINGS_DEVICE_CHECK CheckControllerDevice(bool inMissing)
{
    SETTINGS_DEVICE_CHECK check;
    if (inMissing) {
        check.Error = SETTINGS_DEVICES_IN_MISSING;
        check.Text = "MIDI IN device not selected.\nError in configuration!\n\nPlease select a MIDI IN device!";
    }
    return check;
}
