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
