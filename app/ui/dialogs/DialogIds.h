// Dialog and control ids of the song workspace's dialogs.
#pragma once

#include "platform/base/Types.h"

// "Select Instrument": the instrument a song or style is loaded for.
constexpr UINT IDD_INSTRUMENT_SELECT = 663;
constexpr int IDC_INSTRUMENT_COMBO = 1022;

// "Style Filter: Measure" / "Select the Measure": one time signature (radio buttons) or a set of
// them (check boxes), in the order 4/4, 3/4, 2/4, 12/8, 6/8, 2/2, 5/4.
constexpr UINT IDD_MEASURE = 619;
constexpr int MEASURE_COUNT = 7;
constexpr int IDC_MEASURE_RADIO[MEASURE_COUNT] = {1005, 1006, 1007, 1008, 1009, 1430, 1011};
constexpr int IDC_MEASURE_CHECK[MEASURE_COUNT] = {1222, 1223, 1224, 1225, 1226, 1228, 1229};

// "Original Instrument": the instrument a loaded song or style was made for.
constexpr UINT IDD_INSTRUMENT_ORIGINAL = 662;
constexpr int IDC_ORIGINAL_COMBO = 1022;
constexpr int IDC_ORIGINAL_GROUP = 1645;
constexpr int IDC_ORIGINAL_TEXT = 1384;
// The picture strip of its combo box: eight 24 x 23 icons.
constexpr UINT IDB_INSTRUMENT_ICONS = 755;

// "Confirm the modifications": the style parts and element range a freeze covers. Check boxes in
// the order of the style parts (Drums, Bass, ACC 1 to ACC 6); radio buttons from the one element
// to all elements.
constexpr UINT IDD_STYLE_FREEZE = 816;
constexpr int IDC_FREEZE_TRACK[8] = {1056, 1279, 1280, 1281, 1282, 1283, 1284, 1285};
constexpr int IDC_FREEZE_RANGE[4] = {1019, 1020, 1021, 1022};
